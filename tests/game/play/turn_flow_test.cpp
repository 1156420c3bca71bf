// The own turn of this variant: the draw, the flower 一条 set aside for a
// replacement (again while replacements are flowers) and the hand-tile click.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/action_scene.h"

namespace {

// Writing two different timer lengths into the profile lets a test tell from Countdown which timer
// the scene chose: discard time after a replacement arrives, claim time when the wall gives none.
const int kDiscardSeconds = 15;
const int kClaimSeconds = 8;
// The four copies of 一条.
const int kFlowers[] = {36, 45, 54, 63};

// Every test starts with three players, a filled layout and every wall place in use, so a test can
// see exactly which wall places a reply clears.
class TurnFlowTest : public ::testing::Test {
protected:
    // The profile and requester are hooked into app_ before any test runs, so whatever the scene
    // reads through app_ finds these members.
    TurnFlowTest() {
        app_.profile = &profile_;
        app_.requester = &requester_;
        PutProfileInt(profile_, kProfileDiscardSeconds, kDiscardSeconds);
        PutProfileInt(profile_, kProfileClaimSeconds, kClaimSeconds);
        scene_.SetPlayerCount(3);
        scene_.FillLayout(0);
        scene_.LayoutWall();
        scene_.SetWallInUse(1);
    }
    // app_ is declared first and so is destroyed last, after profile_ and requester_; clearing its
    // pointers keeps it from holding addresses of members that are already gone.
    ~TurnFlowTest() override {
        app_.profile = nullptr;
        app_.requester = nullptr;
    }

    // Builds a 32-byte reply body with the tile at offset 4, the wall place at 8 and the options
    // at 12; for example Reply(50, 7) answers with tile 50 taken from wall place 7.
    static std::vector<uint8_t> Reply(int tile, int wall, int options = 0) {
        return BodyBytes(32).Int(4, tile).Int(8, wall).Int(12, options).bytes();
    }
    // The tiles of the flower requests, in order.
    std::vector<int> FlowersSent() const {
        // Only requests with id 229060 are kept; each body's little-endian int at offset 16 is
        // read, in the order the requests were sent.
        std::vector<int> tiles;
        for (const SentRequest& r : requester_.sent)
            if (r.id == 229060) tiles.push_back(ReadLE32(r.body.data() + 16));
        return tiles;
    }
    // A standing tile in the own view at hand place `place` showing `tile`; zero-initialising the
    // slot first leaves every other field 0.
    static EntitySlot SlotOf(int place, int tile) {
        EntitySlot slot = {};
        slot.kind = kRecordStanding;
        slot.view = kViewOwn;
        slot.index = place;
        slot.tile = tile;
        return slot;
    }

    SceneTestApp app_;
    CGameProfile profile_;
    RecordingRequester requester_;
    ActionScene scene_;
};

// A click on the flower must send only the flower request and never a discard. Reply(50, 7) then
// puts 50 at the front of the hand, clears wall place 7 and restarts the discard timer on the own
// seat.
TEST_F(TurnFlowTest, ClickOnTheFlowerSetsItAsideForAReplacement) {
    EXPECT_EQ(1, scene_.IsFlowerTile(kFlowers[0]));
    scene_.SetOwnHand({40, 30, 20}, kFlowers[0]);
    scene_.SetPointTo(kClockAtOwnSeat);
    // Starting from a count of 2 makes the reset to 0 after the swap visible.
    scene_.SetTimeoutCount(2);
    requester_.Answer(229060, kReplyAccepted, Reply(50, 7));
    EntitySlot slot = SlotOf(0, kFlowers[0]);
    scene_.OnHandTileClick(&slot);
    EXPECT_EQ((std::vector<int>{229060}), requester_.Ids());  // never a discard
    EXPECT_EQ(0, scene_.TimeoutCount());
    EXPECT_EQ((std::vector<int>{kFlowers[0]}), scene_.ShownRow(kViewOwn));
    EXPECT_EQ((std::vector<int>{50, 40, 30, 20}), scene_.OwnStanding());
    EXPECT_EQ(0, scene_.Wall(7).InUse);
    EXPECT_EQ(1, scene_.pauses);
    EXPECT_TRUE(scene_.Logged("voice12@3"));
    EXPECT_EQ(kDiscardSeconds, scene_.Countdown());
    EXPECT_EQ(kClockAtOwnSeat, scene_.PointTo());
    EXPECT_EQ((std::pair<int, unsigned>{29104, 17}), app_.sounds.back());
}

// The requester hands out its queued answers in order: the draw gives a flower from wall place 3,
// and each flower request gives the next flower (places 4 and 5) until 22 from place 6 ends the
// run.
TEST_F(TurnFlowTest, ThreeFlowersDrawnInARowAreThreeSwaps) {
    scene_.SetOwnHand({40, 30, 20}, -1);
    // A discard of face 10 waits in Big(0); the draw must move it to discard row 0, place 0.
    scene_.Big(0).InUse = 1;
    scene_.Big(0).Face = 10;
    // The clock starts away from the own seat, so the draw's move to the own seat can be checked.
    scene_.SetPointTo(2 * 2);
    requester_.Answer(229000, kReplyAccepted, Reply(kFlowers[0], 3));
    requester_.Answer(229060, kReplyAccepted, Reply(kFlowers[1], 4));
    requester_.Answer(229060, kReplyAccepted, Reply(kFlowers[2], 5));
    requester_.Answer(229060, kReplyAccepted, Reply(22, 6, 0x8));
    // The draw must clear this turn's key for chair 0, which reads -1 afterwards.
    scene_.SetShaoKeyThisTurn(0, 11);

    EXPECT_EQ(1, scene_.DrawOwnTile());
    EXPECT_EQ((std::vector<int>{229000, 229060, 229060, 229060}), requester_.Ids());
    EXPECT_EQ((std::vector<int>{kFlowers[0], kFlowers[1], kFlowers[2]}), FlowersSent());
    EXPECT_EQ((std::vector<int>{kFlowers[0], kFlowers[1], kFlowers[2]}), scene_.ShownRow(kViewOwn));
    EXPECT_EQ((std::vector<int>{kDiscardSeconds, kDiscardSeconds, kDiscardSeconds}), scene_.countdowns);
    EXPECT_EQ(kClockAtOwnSeat, scene_.PointTo());
    EXPECT_EQ(3, scene_.pauses);
    std::vector<int> hand = scene_.OwnStanding();
    EXPECT_EQ(4u, hand.size());
    EXPECT_EQ(22, hand[0]);  // the last replacement is the drawn tile
    for (int wall : {3, 4, 5, 6}) EXPECT_EQ(0, scene_.Wall(wall).InUse) << wall;
    // The previous seat's discard went to its row; the 胡 option follows the last reply.
    EXPECT_EQ(0, scene_.Big(0).InUse);
    EXPECT_EQ(10, scene_.GetTileRecord(kRecordDiscard, 0, 0)->Face);
    EXPECT_TRUE(scene_.Logged("button 4 on"));
    EXPECT_EQ(-1, scene_.ShaoKeyThisTurn(0));
}

TEST_F(TurnFlowTest, FailedOrEmptyReplies) {
    // The wall gives no replacement: claim time, and the clock moves on.
    scene_.SetOwnHand({40, 30}, kFlowers[0]);
    scene_.SetPointTo(kClockAtOwnSeat);
    // A tile of -1 means the wall gave nothing: the flower stays shown, claim time runs instead of
    // discard time, and there is no pause.
    requester_.Answer(229060, kReplyAccepted, Reply(-1, 0));
    EXPECT_EQ(0, scene_.DiscardFlowerTile(0));
    EXPECT_EQ((std::vector<int>{kFlowers[0]}), scene_.ShownRow(kViewOwn));
    EXPECT_EQ(kClaimSeconds, scene_.Countdown());
    EXPECT_TRUE(scene_.Logged("clock 6>4"));
    EXPECT_EQ(0, scene_.pauses);

    // A refused flower or draw leaves the hand as it was.
    scene_.SetOwnHand({40, 30}, kFlowers[1]);
    // After a refusal the flower goes back to the front of the hand, and the shown row keeps only
    // the flower from the first part.
    requester_.Answer(229060, kReplyRefused);
    EXPECT_EQ(0, scene_.DiscardFlowerTile(0));
    EXPECT_EQ((std::vector<int>{kFlowers[1], 40, 30}), scene_.OwnStanding());
    EXPECT_EQ(1u, scene_.ShownRow(kViewOwn).size());
    // The answer is queued before the hand is set up, because it is only taken when DrawOwnTile
    // sends its request.
    requester_.Answer(229000, kReplyRefused);
    scene_.SetOwnHand({40, 30}, -1);
    EXPECT_EQ(0, scene_.DrawOwnTile());
    EXPECT_EQ(0, scene_.Own(0).InUse);

    // A wall place outside the wall is not taken.
    requester_.Answer(229000, kReplyAccepted, Reply(40, 5000));
    EXPECT_EQ(1, scene_.DrawOwnTile());
    for (int i = 0; i < kVariantWallSize; ++i) ASSERT_EQ(1, scene_.Wall(i).InUse) << i;
}

TEST_F(TurnFlowTest, AWallOfFlowersEndsWithTheWall) {
    scene_.SetOwnHand({40, 30}, kFlowers[0]);
    // Twice the wall size in answers are queued, so the stop must come from the scene's own limit
    // of kVariantWallSize requests and not from running out of answers.
    for (int i = 0; i < 2 * kVariantWallSize; ++i)
        requester_.Answer(229060, kReplyAccepted, Reply(kFlowers[i % 4], 0));
    EXPECT_EQ(1, scene_.DiscardFlowerTile(0));
    EXPECT_EQ(static_cast<size_t>(kVariantWallSize), requester_.sent.size());
}

TEST_F(TurnFlowTest, TanFengPhaseAndLockedTilesTakeNoClick) {
    scene_.SetOwnHand({40, 30}, 20);
    scene_.SetPointTo(kClockAtOwnSeat);
    // A locked tile and, after it, any tile during the 摊风 state must send nothing; only once the
    // state word is 0 does the same click send 221080.
    scene_.Own(1).Locked = 1;
    EntitySlot locked = SlotOf(1, 40);
    scene_.OnHandTileClick(&locked);
    PutProfileInt(profile_, kProfileStateWord, kStateTanFengPhase);
    EntitySlot loose = SlotOf(2, 30);
    scene_.OnHandTileClick(&loose);
    EXPECT_TRUE(requester_.sent.empty());
    PutProfileInt(profile_, kProfileStateWord, 0);
    scene_.SetShaoKeyThisTurn(2, 31);
    scene_.OnHandTileClick(&loose);
    EXPECT_EQ((std::vector<int>{221080}), requester_.Ids());
    EXPECT_EQ(-1, scene_.ShaoKeyThisTurn(2));  // a discard ends the turn's 韶 keys
}

}  // namespace
