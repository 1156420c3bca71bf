// The Mahjong layer's reactions: the own hand, the announcements, a flower
// replaced, the see-hand answer, the reveal at the round's end, and every
// body one byte short.
#include <gtest/gtest.h>

#include "tests/game/reaction_fixture.h"
#include "tests/fixtures/guarded_buffer.h"

namespace {

// Mixes ReactionTable into the gtest fixture; the test bodies below use its scene_ and app_
// members directly.
class ReactionTest : public ::testing::Test, public ReactionTable {};

// The hand body holds the chair at +4, a count at +8 and 4-byte TileIds from +12. The count is not
// what bounds the tiles shown: n = 99 with 32 tiles still shows 16. A body that ends before its
// count's tiles, with n = 5 and 3 tiles, shows nothing at all.
TEST_F(ReactionTest, HandNotifyPutsOnlyTheOwnHand) {
    struct Case {
        int chair;
        int n;
        size_t tiles;  // TileIds the body holds
        bool shown;
    };
    const Case cases[] = {
        {0, 5, 5, true},
        {1, 5, 5, false},   // another chair
        {0, 99, 32, true},  // the count is bounded by the list
        {0, 5, 3, false},   // the body ends before its tiles
    };
    for (const Case& c : cases) {
        scene_.LayoutHands();  // 17 standing places, none in use
        scene_.events.clear();
        // Each tile takes one 4-byte word after the 12-byte head, so 5 tiles make a 32-byte body
        // and 32 tiles make a 140-byte body.
        BodyBuilder b(12 + 4 * c.tiles);
        b.Put(4, c.chair).Put(8, c.n);
        // Faces run 40, 41, ..., so the expected list can be rebuilt from the index alone.
        for (size_t i = 0; i < c.tiles; ++i) b.Put(12 + 4 * i, int(40 + i));
        scene_.OnHandNotify(b.data(), b.size());
        if (!c.shown) {
            EXPECT_TRUE(HandFaces(scene_, kViewOwn).empty()) << c.chair;
            EXPECT_TRUE(scene_.events.empty());
            continue;
        }
        // For the 32-tile case, expect = 16 and the hand must read 40..55; for the 5-tile case it
        // reads 40..44.
        const size_t expect = c.tiles < 16 ? c.tiles : 16;  // standing places 1..16
        std::vector<int> faces;
        for (size_t i = 0; i < expect; ++i) faces.push_back(int(40 + i));
        EXPECT_EQ(faces, HandFaces(scene_, kViewOwn)) << c.n;
        // Every shown case must produce exactly these three events, in this order, and nothing
        // else.
        EXPECT_EQ((std::vector<std::string>{"sweep", "draw hand 3", "resource 29102/0"}), scene_.events);
    }
}

TEST_F(ReactionTest, AnnouncementsPlayTheirVoicesAndOfferTheRobbery) {
    // Only the field at +12 is set; the rest of the 32-byte body stays zero.
    scene_.OnPengNotify(BodyBuilder(32).Put(12, 1).data(), 32);
    EXPECT_EQ((std::vector<std::string>{"stop timers", "voice peng1 0"}), scene_.events);
    scene_.events.clear();
    scene_.SetCountdownValue(20);
    scene_.OnChiNotify(BodyBuilder(32).Put(12, 2).data(), 32);
    EXPECT_EQ((std::vector<std::string>{"stop timers", "voice chi1 2"}), scene_.events);
    // The chi announcement drops the countdown from 20 to 4.
    EXPECT_EQ(4, scene_.GetClockState().countdown);

    struct Case {
        int me;  // the own chair
        int looker;
        int kind;
        int words[3];  // option words of chairs 0..2 at +16 + 4 x chair
        const char* voice;
        int countdown;
        int offered;
    };
    // The offer is expected only when the own chair is not looking on and its own option word
    // carries 0x8. Kind 1 keeps the countdown at 20, while kind 2 cuts it to 4.
    const Case cases[] = {
        {0, 1, 2, {0x8, 0, 0}, "voice gang2 0", 4, 0},    // a looker-on is offered nothing
        {0, 0, 1, {0x8, 0, 0}, "voice gang2 0", 20, 1},   // kind 1 leaves the countdown
        {0, 0, 2, {0x1, 0, 0}, "voice gang2 0", 4, 0},    // no robbing bit
        {2, 0, 2, {0, 0, 0x8}, "voice gang2 2", 4, 1},    // the own word is the third
        {2, 0, 2, {0x8, 0x8, 0}, "voice gang2 2", 4, 0},  // the others' words are not the own
    };
    for (const Case& c : cases) {
        app_.header.chair = c.me;
        app_.lookingOn = c.looker;
        // Clears the claim option and every button before each case, so an offer left by an
        // earlier case cannot satisfy a later expectation.
        std::memset(scene_.GetClaimOption(kClaimHu), 0, sizeof(ClaimOption));
        for (int& b : scene_.buttons) b = 0;
        scene_.events.clear();
        scene_.SetCountdownValue(20);
        BodyBuilder b(32);
        // The gang body holds 1 at +0 and +4, the tile 77 at +8, the kind at +12, and one option
        // word per chair from +16. For me = 2, the own word is at +24.
        b.Put(0, 1).Put(4, 1).Put(8, 77).Put(12, c.kind).PutList(16, {c.words[0], c.words[1], c.words[2]});
        scene_.OnGangNotify(b.data(), b.size());
        EXPECT_EQ(std::vector<std::string>{c.voice}, scene_.events) << c.me;
        EXPECT_EQ(c.countdown, scene_.GetClockState().countdown);
        const ClaimOption* hu = scene_.GetClaimOption(kClaimHu);
        EXPECT_EQ(c.offered, hu->enabled) << "own chair " << c.me;
        EXPECT_EQ(c.offered, scene_.buttons[kClaimHu]);
        EXPECT_EQ(c.offered, scene_.buttons[kClaimPass]);
        // When the offer is made, the hu option carries chair 1, tile 77 and the case's kind.
        if (c.offered) {
            EXPECT_EQ(1, hu->chair);
            EXPECT_EQ(77, hu->tile);
            EXPECT_EQ(c.kind, hu->kongType);
        }
    }
}

TEST_F(ReactionTest, FlowerGoesToTheShownRowAndTheReplacementComesFromTheWall) {
    struct Case {
        bool visible;
        int replacement;
        int place;
        int pointTo;  // the clock at the end
        int countdown;
    };
    const Case cases[] = {
        {true, 50, 30, 0, 8},   // chair 1 (view 0) keeps the turn
        {false, 51, 31, 0, 8},  // a face-down hand still takes the replacement from the wall
        {true, -1, 30, 6, 4},   // no replacement: the clock goes on to the next seat
        {true, 52, 500, 0, 8},  // a wall place outside the wall marks nothing
    };
    for (const Case& c : cases) {
        // Each case rebuilds the shown rows, marks the wall in use and points the clock at 6. This
        // lets a clock left untouched, as in the no-replacement case, be told apart from one moved
        // to 0.
        scene_.LayoutShownRows();
        scene_.SetWallInUse(1);
        scene_.SetPointTo(6);
        scene_.events.clear();
        // The flower 36 is at hand place 0 of view 0. Faces of 200 form the face-down hand, which
        // must stay unchanged.
        PutHand(scene_, 0, c.visible ? std::vector<int>{36, 3, 4} : std::vector<int>{200, 200, 200});
        scene_.OnFlowerNotify(
            BodyBuilder(32).Put(12, 1).Put(16, 36).Put(20, c.replacement).Put(24, c.place).data(), 32);
        EXPECT_EQ(36, scene_.Shown(0, 0)->Face);
        EXPECT_EQ(1, scene_.Shown(0, 0)->InUse);
        EXPECT_EQ(c.pointTo, scene_.GetClockState().nPointTo);
        EXPECT_EQ(c.countdown, scene_.GetClockState().countdown);
        int cleared = 0;
        // Counts the cleared wall places among the 102. Exactly one must be cleared when a
        // replacement comes from a place below 102; place 500 clears none.
        for (int i = 0; i < 102; ++i) cleared += scene_.Wall(i)->InUse == 0;
        const bool marks = c.replacement != -1 && c.place < 102;
        EXPECT_EQ(marks ? 1 : 0, cleared) << c.replacement;
        if (marks) {
            EXPECT_EQ(0, scene_.Wall(c.place)->InUse);
        }
        if (c.visible) {
            std::vector<int> want = {3, 4};
            // The replacement takes the flower's front position: {36, 3, 4} becomes {50, 3, 4}.
            // Without a replacement it becomes {3, 4}.
            if (c.replacement != -1) want.insert(want.begin(), c.replacement);
            EXPECT_EQ(want, HandFaces(scene_, 0));
        } else {
            EXPECT_EQ((std::vector<int>{200, 200, 200}), HandFaces(scene_, 0));
        }
        // The voice is checked as the second event; the first event is not checked.
        EXPECT_EQ("voice hua1 0", scene_.events[1]);
    }
}

TEST_F(ReactionTest, SeeHandRefusalHidesTheWatchedHand) {
    struct Case {
        int looker;
        int chair, user, answer;
        bool hidden;
    };
    // Only the first case hides the hand: a looker-on, chair 0, user 1001 and answer 0. Changing
    // any one of these leaves the faces 5, 6, 7.
    const Case cases[] = {
        {1, 0, 1001, 0, true},  {1, 0, 1002, 0, false},  // another looker-on asked
        {1, 1, 1001, 0, false},                          // another chair
        {1, 0, 1001, 1, false},                          // allowed
        {0, 0, 1001, 0, false},                          // a player
    };
    for (const Case& c : cases) {
        app_.lookingOn = c.looker;
        scene_.events.clear();
        PutHand(scene_, kViewOwn, {5, 6, 7}, true);
        scene_.OnSeeHandAnswer(BodyBuilder(24).Put(12, c.chair).Put(16, c.user).Put(20, c.answer).data(), 24);
        const std::vector<int> want = c.hidden ? std::vector<int>{200, 200, 200} : std::vector<int>{5, 6, 7};
        EXPECT_EQ(want, HandFaces(scene_, kViewOwn)) << c.user;
        // The resource event appears exactly when the hand is hidden.
        EXPECT_EQ(c.hidden, scene_.Has("resource 29102/5"));
    }
}

TEST_F(ReactionTest, RoundResultRevealsEveryHand) {
    struct Case {
        int flags;
        int noSound;
        const char* winnerReveal;
    };
    const Case cases[] = {
        {0, 0, "reveal 0: 10 11 12"},                     // laid as received
        {kResultWinningTileApart, 1, "reveal 0: 10 12"},  // the winning tile taken out
    };
    for (const Case& c : cases) {
        scene_.events.clear();
        scene_.SetRoundRunning();
        PutHand(scene_, 2, {200, 200}, true);  // chair 2 holds a drawn tile
        PutHand(scene_, kViewOwn, {1, 2});
        BodyBuilder b(kRoundResultSize);
        // +0 holds the flags, +700 the no-sound switch, +664 (660 + 4 x chair 1) is set to 1, and
        // +684 holds the winning tile 11.
        b.Put(0, c.flags).Put(700, c.noSound).Put(660 + 4 * 1, 1).Put(684, 11);
        // Three TileLists of 32 ints each start at +844, 128 bytes apart. They are filled with -1
        // first, so every unused entry reads as the end.
        b.PutList(844, std::vector<int>(3 * 32, -1));  // three empty TileLists
        // Each list ends at its -1: chair 0 holds 1 2, and chair 1 holds 10 11 12. With
        // kResultWinningTileApart, the 11 is left out of chair 1's reveal, giving 10 12.
        b.PutList(844 + 128 * 0, {1, 2, -1}).PutList(844 + 128 * 1, {10, 11, 12, -1});
        b.PutList(844 + 128 * 2, {20, 21, 22, 23, -1});
        scene_.OnRoundResult(b.data(), b.size());
        EXPECT_EQ(c.noSound == 0, scene_.Has("resource 29106/0"));
        EXPECT_TRUE(scene_.Has("reveal 3: 1 2"));
        EXPECT_TRUE(scene_.Has("burst 0"));
        EXPECT_TRUE(scene_.Has(c.winnerReveal));
        EXPECT_TRUE(scene_.Has("winning 0 11"));
        EXPECT_TRUE(scene_.Has("reveal drawn 2: 20 21 22 23"));
        // After the result, the round is no longer running.
        EXPECT_EQ(0, scene_.IsRoundRunning());
    }
}

TEST_F(ReactionTest, MeldDoneLaysAndTakesTheClaimedTile) {
    scene_.Big(2)->InUse = 1;
    scene_.SetCountdownValue(1);
    BodyBuilder b(64);
    // The meld body holds 1 at +12 and 2 at +16, the meld tiles from +20 ended by -1 at +32, and
    // -1 at +40 for no replacement.
    b.Put(12, 1).Put(16, 2).PutList(20, {30, 31, 32, -1}).Put(40, -1);
    scene_.OnPengDoneNotify(b.data(), b.size());
    EXPECT_EQ((std::vector<std::string>{"stop timers", "lay peng 0", "draw hand 0", "draw big 2"}),
              scene_.events);
    // The claimed tile shown in big place 2 is taken away, while the countdown goes from 1 to 8
    // and the clock points to 0.
    EXPECT_EQ(0, scene_.Big(2)->InUse);
    EXPECT_EQ(8, scene_.GetClockState().countdown);
    EXPECT_EQ(0, scene_.GetClockState().nPointTo);
    // A tile outside the tile ids in any tile field of the meld record (the
    // meld's tiles +20..+32, the replacement tile +40) drops the notification.
    struct Note {
        const char* name;
        void (*feed)(ReactionScene&, const uint8_t*, size_t);
    };
    // Lambdas adapt each handler to one pointer type; the kong handler also gets its id 229195.
    const Note notes[] = {
        {"229185", [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnPengDoneNotify(b, n); }},
        {"229190", [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnChiDoneNotify(b, n); }},
        {"229195", [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnKongNotify(229195, b, n); }},
    };
    // The tile fields are the three meld tiles, the list end at +32 and the replacement at +40.
    // The good body accepts -1 in the last two.
    const size_t fields[] = {20, 24, 28, 32, 40};
    // kTileIdCount is the first id past the range; 999 and -2 lie further outside.
    const int outside[] = {kTileIdCount, 999, -2};
    for (const Note& note : notes) {
        BodyBuilder good(64);
        good.Put(12, 1).Put(16, 2).PutList(20, {30, 31, 32, -1}).Put(40, 33);
        scene_.events.clear();
        // The good body must act first, so that the silence of a bad body can only come from its
        // one changed tile.
        note.feed(scene_, good.data(), good.size());
        EXPECT_FALSE(scene_.events.empty()) << note.name << " with tiles in range acts";
        for (size_t field : fields) {
            for (int tile : outside) {
                // Copies the good body and changes a single field. This gives 5 fields x 3 values
                // for each of the 3 handlers, and every one of those feeds must leave no event.
                BodyBuilder bad = good;
                bad.Put(field, tile);
                scene_.events.clear();
                note.feed(scene_, bad.data(), bad.size());
                EXPECT_TRUE(scene_.events.empty()) << note.name << " +" << field << " = " << tile;
            }
        }
    }
}

// Every reaction fed a body one byte short of its least size changes nothing
// and reads nothing past the body.
TEST_F(ReactionTest, BodiesOneByteShortAreDropped) {
    // The own seat plays, so a full body would reach the paths that act.
    app_.lookingOn = 0;
    struct Case {
        const char* name;
        size_t least;
        void (*feed)(ReactionScene&, const uint8_t*, size_t);
    };
    const Case cases[] = {
        {"221200", 12, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnHandNotify(b, n); }},
        {"229170", 16, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnPengNotify(b, n); }},
        {"229175", 16, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnChiNotify(b, n); }},
        {"229180", 32, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnGangNotify(b, n); }},
        {"229210", 28, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnFlowerNotify(b, n); }},
        {"221160", 24, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnSeeHandAnswer(b, n); }},
        {"211080", kRoundResultSize,
         [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnRoundResult(b, n); }},
        {"229185", 44, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnPengDoneNotify(b, n); }},
        {"229190", 44, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnChiDoneNotify(b, n); }},
        {"221170", 88, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnDiscardNotify(b, n); }},
        {"229160", 12, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnDrawNotify(b, n); }},
        {"229195", 48, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnKongNotify(229195, b, n); }},
        {"229500", 24, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnSystemNotify(b, n); }},
        {"229565", 32, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnShaoNotify(b, n); }},
        {"229570", 168, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnTanNotify(b, n); }},
        {"229571", 180, [](ReactionScene& s, const uint8_t* b, size_t n) { s.OnTanTileNotify(b, n); }},
    };
    for (const Case& c : cases) {
        // A body that would act in full: own chair 0 or chair 1, tiles valid.
        BodyBuilder full(c.least);
        // Puts 1 into every whole word of the least size, which gives chair 1 and tile id 1
        // wherever a field is read.
        for (size_t at = 0; at + 4 <= c.least; at += 4) full.Put(at, 1);
        full.Put(8, 1);
        // Only least - 1 bytes are handed on. For 229180, with a least size of 32, that is 31
        // bytes, so the word at +28 is cut by one byte.
        GuardedBuffer guard(full.data(), c.least - 1);
        scene_.events.clear();
        app_.chatLines.clear();
        c.feed(scene_, static_cast<const uint8_t*>(guard.data()), c.least - 1);
        // Neither scene events nor chat lines may appear for any handler.
        EXPECT_TRUE(scene_.events.empty()) << c.name;
        EXPECT_TRUE(app_.chatLines.empty()) << c.name;
    }
}

}  // namespace
