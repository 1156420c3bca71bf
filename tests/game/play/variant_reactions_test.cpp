// The variant's reactions: the round's start and result, discards with the
// own claim options, draws, kongs, system notices and the wait for a table.
#include <gtest/gtest.h>

#include "tests/game/reaction_fixture.h"

namespace {

class VariantReactionTest : public ::testing::Test, public ReactionTable {
protected:
    // 221170: discarding chair, tile, option words of chairs 0..3.
    static BodyBuilder Discard(int chair, int tile, std::vector<int> words) {
        BodyBuilder b(96);
        b.Put(4, chair).Put(84, tile).PutList(24, words);
        return b;
    }
};

TEST_F(VariantReactionTest, DiscardOfAnotherSeatShowsTheTileAndOffersTheClaims) {
    // Own hand: a pair of 五万 (4, 13) and 六万 七万 (5, 6).
    PutHand(scene_, kViewOwn, {4, 13, 5, 6});
    PutHand(scene_, 0, {200, 200, 200}, true);
    scene_.SetPointTo(0);
    const BodyBuilder b = Discard(1, 22, {0x1 | 0x4 | 0x20, 0, 0, 0});  // 五万 by chair 1 (view 0)
    scene_.OnDiscardNotify(b.data(), b.size());
    EXPECT_EQ(1, scene_.Big(0)->InUse);
    EXPECT_EQ(22, scene_.Big(0)->Face);
    EXPECT_EQ(1, scene_.Big(0)->nFace);
    EXPECT_EQ(0, scene_.Hand(0, 0)->InUse);         // the drawn-tile place
    EXPECT_EQ(6, scene_.GetClockState().nPointTo);  // view 0 to the own seat
    EXPECT_EQ(4, scene_.GetClockState().countdown);
    EXPECT_TRUE(scene_.Has("resource 29103/0"));
    EXPECT_TRUE(scene_.Has("tile voice 22 0"));
    const ClaimOption* peng = scene_.GetClaimOption(kClaimPeng);
    EXPECT_EQ(1, peng->enabled);
    EXPECT_EQ(2, peng->count);
    EXPECT_EQ(1, peng->chair);
    EXPECT_EQ(22, peng->tile);
    // The seat before the own seat: 吃 candidates (五万 六万 or 六万 七万 pairs).
    EXPECT_GT(scene_.GetClaimOption(kClaimChi)->count, 0);
    EXPECT_EQ(0, scene_.GetClaimOption(kClaimKong)->count);  // no 韶 of 五万
    const int want[] = {0, 1, 0, 1, 0, 1};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(want[i], scene_.buttons[i]) << i;
}

TEST_F(VariantReactionTest, ChiOnlyFromTheSeatBeforeAndKongOnlyOntoAnAddableShao) {
    struct Case {
        int chair;     // discarder
        bool shaoKey;  // 五万 is an own 韶 of an earlier turn
        bool laidThisTurn;
        bool chi, kong;
    };
    const Case cases[] = {
        {1, false, false, true, false},
        {2, false, false, false, false},  // the other seat: its next seat is not the own
        {2, true, false, false, true},
        {2, true, true, false, false},  // laid in this turn: not yet
    };
    for (const Case& c : cases) {
        PutHand(scene_, kViewOwn, {5, 6});
        const int shao[] = {4, 13, 22};  // a laid 韶 of 五万
        for (int i = 19; i <= 21; ++i) {
            TileRecord* r = scene_.Hand(kViewOwn, i);
            r->InUse = 1;
            r->MeldMark = 6;
            r->Face = shao[i - 19];
        }
        scene_.SetShaoKeys(c.shaoKey ? std::vector<int>{5} : std::vector<int>{},
                           c.laidThisTurn ? std::vector<int>{5} : std::vector<int>{});
        const BodyBuilder b = Discard(c.chair, 31, {0x1 | 0x2 | 0x4, 0, 0, 0});  // 五万 (31)
        scene_.OnDiscardNotify(b.data(), b.size());
        EXPECT_EQ(c.chi, scene_.GetClaimOption(kClaimChi)->count > 0) << c.chair;
        EXPECT_EQ(c.kong, scene_.GetClaimOption(kClaimKong)->count == 3) << c.chair << c.laidThisTurn;
    }
}

TEST_F(VariantReactionTest, QuickPassAndTheOwnEcho) {
    SetHeader(kHeaderQuickPass, 1);
    struct Case {
        int pointTo;
        int countdown;
        bool optionsCleared;
    };
    // Nobody may claim: with the own seat next the claim window shortens to
    // 1 s; otherwise the options are cleared and the buttons switched off.
    const Case cases[] = {{6, 1, false}, {0, 4, true}};
    for (const Case& c : cases) {
        PutHand(scene_, kViewOwn, {4, 13});
        scene_.GetClaimOption(kClaimPeng)->enabled = 1;
        scene_.buttons[kClaimPeng] = 1;
        // Chair 1's discard: the clock turns to the own seat (6); chair 2's to view 0.
        const BodyBuilder b = Discard(c.pointTo == 6 ? 1 : 2, 22, {0, 0, 0, 0});
        scene_.OnDiscardNotify(b.data(), b.size());
        EXPECT_EQ(c.countdown, scene_.GetClockState().countdown);
        EXPECT_EQ(c.optionsCleared ? 0 : 1, scene_.GetClaimOption(kClaimPeng)->enabled);
        EXPECT_EQ(c.optionsCleared ? 0 : 1, scene_.buttons[kClaimPeng]);
    }
    // The own discard, already shown when the request was answered.
    PutHand(scene_, kViewOwn, {4, 13});
    scene_.events.clear();
    const BodyBuilder own = Discard(0, 22, {0, 0, 0, 0});
    scene_.OnDiscardNotify(own.data(), own.size());
    EXPECT_EQ(std::vector<std::string>{"stop timers"}, scene_.events);
    EXPECT_EQ(0, scene_.Big(kViewOwn)->InUse);
}

TEST_F(VariantReactionTest, DrawMovesTheUnclaimedDiscardAndClearsTheWallPlace) {
    PutHand(scene_, 0, {200, 200});
    scene_.Big(2)->InUse = 1;  // the discard of view 2, which plays before view 0
    scene_.Big(2)->Face = 17;
    scene_.Big(2)->nFace = 1;
    scene_.SetPointTo(6);
    scene_.OnDrawNotify(BodyBuilder(32).Put(0, 1).Put(4, 200).Put(8, 40).data(), 32);
    EXPECT_EQ(0, scene_.Big(2)->InUse);
    EXPECT_EQ(17, scene_.Discard(2, 0)->Face);
    EXPECT_EQ(1, scene_.Discard(2, 0)->InUse);
    EXPECT_TRUE(scene_.Has("resource 29104/17"));
    EXPECT_EQ(1, scene_.Hand(0, 0)->InUse);
    EXPECT_EQ(0, scene_.Wall(40)->InUse);
    EXPECT_EQ(1, scene_.Warning());
    EXPECT_EQ(8, scene_.GetClockState().countdown);
    EXPECT_EQ(0, scene_.GetClockState().nPointTo);

    // The own draw of the flower tile swaps it at once.
    scene_.events.clear();
    scene_.OnDrawNotify(BodyBuilder(32).Put(0, 0).Put(4, 36).Put(8, 41).data(), 32);
    EXPECT_EQ((std::vector<std::string>{"stop timers", "flower swap 0"}), scene_.events);
    EXPECT_EQ(1, scene_.Wall(41)->InUse);
    // A wall place outside the wall is not touched.
    scene_.OnDrawNotify(BodyBuilder(32).Put(0, 2).Put(4, 200).Put(8, -5).data(), 32);
    EXPECT_EQ(1, scene_.Hand(2, 0)->InUse);
}

TEST_F(VariantReactionTest, KongsLayAndSetTheCountdown) {
    struct Case {
        int id;
        const char* lay;
        const char* voice;
        int countdown;
    };
    const Case cases[] = {
        // Voice indexes 4 and 6 say gang0, index 3 gang1.
        {229195, "lay exposed 0", "voice gang0 0", 8},
        {229199, "lay added 0", "voice gang0 0", 8},
        {229197, "lay concealed 0", "voice gang1 0", 23},  // 3 s more
    };
    for (const Case& c : cases) {
        scene_.events.clear();
        scene_.SetWallInUse(1);
        scene_.SetCountdownValue(20);
        scene_.Big(2)->InUse = 1;
        BodyBuilder b(64);
        b.Put(12, 1).Put(16, 2).PutList(20, {40, 41, 42, 43}).Put(40, 50).Put(44, 60);
        scene_.OnKongNotify(c.id, b.data(), b.size());
        EXPECT_TRUE(scene_.Has(c.lay)) << c.id;
        EXPECT_TRUE(scene_.Has(c.voice)) << c.id;
        EXPECT_EQ(c.countdown, scene_.GetClockState().countdown) << c.id;
        EXPECT_EQ(0, scene_.Wall(60)->InUse);
        EXPECT_EQ(c.id == 229195 ? 0 : 1, scene_.Big(2)->InUse);
    }
    // Any other id: only the common last step.
    scene_.events.clear();
    scene_.SetWallInUse(1);
    BodyBuilder b(64);
    b.Put(12, 1).PutList(20, {40, 41, 42, 43}).Put(44, 61);
    scene_.OnKongNotify(229100, b.data(), b.size());
    EXPECT_EQ(0, scene_.Wall(61)->InUse);
    EXPECT_FALSE(scene_.Has("lay exposed 0"));
}

TEST_F(VariantReactionTest, OfflineAndBackAndOtherNotices) {
    scene_.OnSystemNotify(BodyBuilder(32).Put(12, 1).Put(16, 2).data(), 32);
    EXPECT_EQ(1, scene_.IsSeatOffline(0));
    scene_.OnSystemNotify(BodyBuilder(32).Put(12, 1).Put(16, 1).data(), 32);
    EXPECT_EQ(0, scene_.IsSeatOffline(0));
    ASSERT_EQ(2u, app_.chatLines.size());
    // The name cannot open a tag of the chat's mark-up.
    EXPECT_EQ("<c=255>[系统]<c=4953725>Li<e=l<c=4953725>>断线!\r\n", app_.chatLines[0]);
    EXPECT_EQ("<c=255>[系统]<c=4953725>Li<e=l<c=4953725>>重新回到了游戏!\r\n", app_.chatLines[1]);
    // Own chair (view 3) and a chair without a seat: a line, no flag.
    scene_.OnSystemNotify(BodyBuilder(32).Put(12, 0).Put(16, 7).data(), 32);
    scene_.OnSystemNotify(BodyBuilder(32).Put(12, 9).Put(16, 7).data(), 32);
    EXPECT_EQ(4u, app_.chatLines.size());
    for (int v = 0; v < 3; ++v) EXPECT_EQ(0, scene_.IsSeatOffline(v));
    // Another type is ignored.
    scene_.OnSystemNotify(BodyBuilder(32).Put(12, 1).Put(16, 5).data(), 32);
    EXPECT_EQ(4u, app_.chatLines.size());
}

TEST_F(VariantReactionTest, RoundStartAndResult) {
    scene_.ClearRoundRunning();
    scene_.OnRoundStart();
    EXPECT_EQ(1, scene_.IsRoundRunning());
    EXPECT_TRUE(scene_.Has("start control 0"));
    EXPECT_TRUE(scene_.Has("dice"));
    EXPECT_FALSE(scene_.Has("close settlement 1"));
    EXPECT_EQ(0u, scene_.GetMoveHistory().Count());
    EXPECT_EQ(0, scene_.GetMoveHistory().GetSequence());

    struct Case {
        int winner, discarder;
        const char* sound;
    };
    const Case cases[] = {
        {-1, -1, "sound liuju.wav 3"},
        {1, -1, "sound zimo.wav 0"},
        {2, 1, "sound hu1.wav 2"},
    };
    for (const Case& c : cases) {
        scene_.events.clear();
        BodyBuilder b(kRoundResultSize);
        b.Put(680, c.winner).Put(676, c.discarder);
        scene_.OnRoundResult(b.data(), b.size());
        EXPECT_TRUE(scene_.Has(c.sound)) << c.sound;
        EXPECT_TRUE(scene_.Has("plates cleared"));
        EXPECT_TRUE(scene_.Has("start control 1"));
        EXPECT_EQ("settlement", scene_.events.back());
    }
    // A looker-on's round start closes the dialog; its result shows no start control.
    app_.lookingOn = 1;
    scene_.events.clear();
    scene_.OnRoundStart();
    EXPECT_TRUE(scene_.Has("close settlement 1"));
    scene_.events.clear();
    BodyBuilder b(kRoundResultSize);
    b.Put(680, -1);
    scene_.OnRoundResult(b.data(), b.size());
    EXPECT_FALSE(scene_.Has("start control 1"));
}

// A seat that went offline in one round is played again by its player in
// the next, and after a restore its flag comes from the server anew.
TEST_F(VariantReactionTest, TheRoundStartAndTheRestoreForgetTheOfflineSeats) {
    struct Case {
        const char* what;
        void (*run)(ReactionScene&);
    };
    const Case cases[] = {
        {"round start", [](ReactionScene& s) { s.OnRoundStart(); }},
        {"restore", [](ReactionScene& s) { s.ResetRound(); }},
    };
    for (const Case& c : cases) {
        scene_.ClearRoundRunning();
        scene_.SetOffline(0, 1);
        scene_.SetOffline(2, 1);
        c.run(scene_);
        for (int v = 0; v < 3; ++v) EXPECT_EQ(0, scene_.IsSeatOffline(v)) << c.what << ", view " << v;
    }
}

TEST_F(VariantReactionTest, WaitForTableAndTimeOver) {
    scene_.OnWaitForTable();
    EXPECT_EQ((std::vector<std::string>{"start control 0", "plates cleared", "wait animation"}),
              scene_.events);
    scene_.events.clear();
    scene_.SetCountdownValue(5);
    scene_.OnTimeOverNotify();
    EXPECT_EQ(0, scene_.GetClockState().countdown);
    EXPECT_EQ(std::vector<std::string>{"time-out"}, scene_.events);
}

// A running round restored from a 7180-byte game state: the 韶 sets of the
// own seat and of another seat, the own hand and the keys that 补 completes.
TEST_F(VariantReactionTest, RestoreOfARunningRoundLaysTheShaoSets) {
    std::vector<uint8_t> state(kGameSnapshotSize, 0);
    auto put = [&state](size_t at, int32_t v) { std::memcpy(state.data() + at, &v, 4); };
    put(44, 0);      // dealer
    put(52, 0);      // the own chair plays
    put(56, 0x101);  // running, discard phase
    put(72, 8);
    put(156, 4);
    put(128, 20);  // wall head
    put(152, 30);  // next tile drawn from the head
    // Round state at 196: the own hand count and tiles.
    put(196 + 0, 5);
    const int own[] = {1, 10, 19, 2, 11};
    for (int i = 0; i < 5; ++i) put(208 + 4 * i, own[i]);
    put(208 + 4 * 5, -1);
    // 韶 entries (7 ints, 6 per chair) at 6252, counts at 6240: chair 0 and chair 1.
    const int ownShao[] = {0, 9, 18};      // 一万
    const int otherShao[] = {40, 49, 58};  // 五条
    for (int k = 0; k < 3; ++k) {
        put(6252 + 168 * 0 + 4 * k, ownShao[k]);
        put(6252 + 168 * 1 + 4 * k, otherShao[k]);
    }
    put(6240 + 4 * 0, 1);
    put(6240 + 4 * 1, 1);
    std::memcpy(profile_.GetRoundStart(), state.data(), state.size());
    scene_.SetRestoring(1);  // as the game start does for a running round
    scene_.ResetRound();
    // Each set: faces +20 (entry 2), +24 (entry 0), +28 (entry 1) at places 21, 20, 19.
    const int ownFaces[] = {18, 0, 9};
    const int otherFaces[] = {58, 40, 49};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ownFaces[k], scene_.Hand(kViewOwn, 21 - k)->Face);
        EXPECT_EQ(6, scene_.Hand(kViewOwn, 21 - k)->MeldMark);
        EXPECT_EQ(otherFaces[k], scene_.Hand(0, 21 - k)->Face);
        EXPECT_EQ(6, scene_.Hand(0, 21 - k)->MeldMark);
        EXPECT_EQ(0, scene_.Hand(0, 21 - k)->nFace);
    }
    EXPECT_EQ(1, scene_.GetShaoKeys()[0]);
    // Laid before this turn: 补 may complete it now.
    EXPECT_EQ(-1, scene_.GetShaoKeysThisTurn()[0]);
    EXPECT_EQ(1, scene_.IsAddableShaoKey(1));
    EXPECT_EQ(0, scene_.IsRestoringLayout());
    EXPECT_EQ(1, scene_.IsRoundRunning());
}

}  // namespace
