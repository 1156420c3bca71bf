// The own seat's requests byte for byte, and what each reply code of a
// discard or a claim does to the table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/game/action_scene.h"
#include "engine/core/core_manager.h"
#include "game/scene/scene_event_ids.h"

namespace {

// The two turn times written into the profile. An accepted discard resets the countdown to
// kClaimSeconds and a laid peng resets it to kDiscardSeconds, so the values must differ for the
// tests to tell which one was used.
const int kDiscardSeconds = 15;
const int kClaimSeconds = 8;

// Each test gets three players, dealer and current chair 0, and layout 0. left_ is read back from
// the scene after the layout is filled, so it always names the chair at view position 0.
class ActionTest : public ::testing::Test {
protected:
    ActionTest() {
        app_.profile = &profile_;
        app_.requester = &requester_;
        // This seat name comes back in the see-hand chat line that the last test expects.
        app_.SetSeatName(0, "Ann");
        PutProfileInt(profile_, kProfileDiscardSeconds, kDiscardSeconds);
        PutProfileInt(profile_, kProfileClaimSeconds, kClaimSeconds);
        PutProfileInt(profile_, kProfileDealer, 0);
        PutProfileInt(profile_, kProfileCurrentChair, 0);
        scene_.SetPlayerCount(3);
        scene_.FillLayout(0);
        left_ = scene_.ChairOfView(0);
    }
    // app_ holds the addresses of profile_ and requester_. Members are destroyed in reverse order
    // of declaration, so app_ outlives both. Clearing the pointers keeps app_ from holding
    // dangling ones while it is destroyed.
    ~ActionTest() override {
        app_.profile = nullptr;
        app_.requester = nullptr;
    }

    const RequestHeader& Me() const { return app_.header; }
    // Builds a 32-byte reply body: tile at offset 4, wall place at 8, option bits at 12. For
    // example, Reply(77, 5, 0x8) in the kong test makes 77 the replacement tile, clears wall place
    // 5 and offers 胡 on 77.
    std::vector<uint8_t> Reply(int tile, int wall, int options) {
        return BodyBytes(32).Int(4, tile).Int(8, wall).Int(12, options).bytes();
    }
    // A popped command with code 0 means the queue is empty; the discard test drains the queue
    // with this before acting.
    EngineCommand NextCommand() { return scene_.GetCoreManager()->PopCommand(); }

    SceneTestApp app_;
    CGameProfile profile_;
    RecordingRequester requester_;
    ActionScene scene_;
    int left_ = -1;  // the chair at view position 0, who discards before me
};

// Every request the own seat can send is checked for its id and its exact body. Each ClaimOption
// here names left_, a claimed tile and its candidate tiles. Unused candidate slots are sent as -1,
// and a 吃 announcement sends only the first two of its four candidates.
TEST_F(ActionTest, RequestBodiesAreLaidOutByteForByte) {
    ClaimOption& peng = scene_.Claim(kClaimPeng);
    peng = ClaimOption{left_, 40, 2, {41, 42}, 1, 0};
    ClaimOption& chi = scene_.Claim(kClaimChi);
    chi = ClaimOption{left_, 50, 4, {48, 49, 51, 52}, 1, 0};
    ClaimOption& kong = scene_.Claim(kClaimKong);
    kong = ClaimOption{left_, 60, 3, {61, 62, 63}, 1, 0};
    ClaimOption& hu = scene_.Claim(kClaimHu);
    hu = ClaimOption{left_, 70, 0, {}, 1, 0};
    scene_.Claim(kClaimPass) = ClaimOption{left_, 80, 0, {}, 1, 0};
    const RequestHeader& h = Me();
    // The draw and discard bodies: the acting seat, then the own table, chair and user.
    auto seat = [&](size_t size) {
        return BodyBytes(size)
            .Int(0, h.userId)
            .Int(4, h.room)
            .Int(8, h.table)
            .Int(12, h.chair)
            .Int(20, h.table)
            .Int(24, h.chair)
            .Int(28, h.userId);
    };
    // Out-buffers that the Send calls take. Only the request sent is checked, not what they write
    // here.
    uint8_t body[64];
    uint8_t reply[48];
    const int others37[3] = {46, 55, 64};  // 二条's other copies
    struct Case {
        const char* name;
        std::function<void()> act;
        int id;
        std::vector<uint8_t> expected;
    };
    // Both kong announcements use id 229015 and differ in the int at offset 36: 1 for a discard's
    // kong by left_, 2 for an added kong by the own chair. The three 胡 requests share 229080 and
    // differ at offset 24: 2 for self-drawn, 1 for on a discard, 4 for robbing.
    const Case cases[] = {
        {"discard", [&] { scene_.SendDiscard(40); }, 221080,
         seat(108).Text(32, app_.machineId).Int(80, 1).Int(100, 1).Int(104, 40).bytes()},
        {"draw", [&] { scene_.SendDraw(reply); }, 229000, seat(96).bytes()},
        {"flower", [&] { scene_.SendFlower(36, reply); }, 229060,
         BodyBytes(44).Header(h).Int(16, 36).bytes()},
        {"peng announced", [&] { scene_.SendPengAnnounce(); }, 229010,
         BodyBytes(64).Header(h).Int(16, left_).Int(20, 40).Int(24, 41).Int(28, 42).Int(32, -1).bytes()},
        {"peng", [&] { scene_.SendPeng(body); }, 229025,
         BodyBytes(64).Header(h).Int(16, left_).Int(20, 40).Int(24, 41).Int(28, 42).Int(32, -1).bytes()},
        {"chi announced", [&] { scene_.SendChiAnnounce(); }, 229020,
         BodyBytes(64).Header(h).Int(16, left_).Int(20, 50).Int(24, 48).Int(28, 49).Int(32, -1).bytes()},
        {"chi with its pair",
         [&] {
             // The chosen pair replaces the candidates at offsets 24 and 28, while the claimed
             // tile 50 stays at offset 20.
             const int pair[2] = {49, 51};
             scene_.SendChi(pair, body);
         },
         229030,
         BodyBytes(64).Header(h).Int(16, left_).Int(20, 50).Int(24, 49).Int(28, 51).Int(32, -1).bytes()},
        {"kong announced", [&] { scene_.SendKongAnnounce(reply); }, 229015,
         BodyBytes(64)
             .Header(h)
             .Int(16, left_)
             .Int(20, 60)
             .Int(24, 61)
             .Int(28, 62)
             .Int(32, 63)
             .Int(36, 1)
             .bytes()},
        {"added kong announced", [&] { scene_.SendAddedKongAnnounce(37, others37); }, 229015,
         BodyBytes(64)
             .Header(h)
             .Int(16, h.chair)
             .Int(20, 37)
             .Int(24, 46)
             .Int(28, 55)
             .Int(32, 64)
             .Int(36, 2)
             .bytes()},
        {"kong of a discard", [&] { scene_.SendKongOnDiscard(body, reply); }, 229045,
         BodyBytes(64).Header(h).Int(16, left_).Int(20, 60).Int(24, 61).Int(28, 62).Int(32, 63).bytes()},
        {"concealed kong", [&] { scene_.SendConcealedKong(37, body, reply); }, 229047,
         BodyBytes(64).Header(h).Int(16, h.chair).Int(20, 37).Int(24, 46).Int(28, 55).Int(32, 64).bytes()},
        {"added kong", [&] { scene_.SendAddedKong(37, body, reply); }, 229049,
         BodyBytes(64).Header(h).Int(16, h.chair).Int(20, 37).Int(24, 46).Int(28, 55).Int(32, 64).bytes()},
        {"self-drawn hu", [&] { scene_.SendHuSelf(); }, 229080,
         BodyBytes(48).Header(h).Int(16, h.chair).Int(20, 70).Int(24, 2).bytes()},
        {"hu on a discard", [&] { scene_.SendHuOnDiscard(); }, 229080,
         BodyBytes(48).Header(h).Int(16, left_).Int(20, 70).Int(24, 1).bytes()},
        {"hu robbing an added kong",
         [&] {
             // hu is a reference into the scene's claim table. Setting kongType 2 turns offset 24
             // into 4 and adds the 2 at offset 28, and resetting it keeps later calls from seeing
             // it.
             hu.kongType = 2;
             scene_.SendHuOnDiscard();
             hu.kongType = 0;
         },
         229080, BodyBytes(48).Header(h).Int(16, left_).Int(20, 70).Int(24, 4).Int(28, 2).bytes()},
        {"pass", [&] { scene_.SendPass(); }, 229005,
         BodyBytes(40).Header(h).Int(16, left_).Int(20, 80).bytes()},
    };
    // sent is cleared per case so that index 0 is this case's request. The ASSERT stops the run if
    // an action sends no request or several.
    for (const Case& c : cases) {
        requester_.sent.clear();
        c.act();
        ASSERT_EQ(1u, requester_.sent.size()) << c.name;
        EXPECT_EQ(c.id, requester_.sent[0].id) << c.name;
        EXPECT_EQ(c.expected, requester_.sent[0].body) << c.name;
    }
}

// Only kReplyAccepted and kReplyRefused count as taken. Each case rebuilds the whole table state
// so that no case sees another's result.
TEST_F(ActionTest, DiscardIsShownOnlyWhenTheServerTookIt) {
    struct Case {
        int code;
        bool done;
    };
    // A local failure (not sent, time-out, disconnected) and a refusal leave the tile.
    const Case cases[] = {{kReplyAccepted, true},    {kReplyRefused, true},   {kReplyDiscardRefused, false},
                          {kReplySendFailed, false}, {kReplyTimedOut, false}, {kReplyDisconnected, false}};
    for (const Case& c : cases) {
        // DiscardTile(2) counts from place 0, which holds the drawn tile. In {40, 44, 30, 20} it
        // picks 30, the tile expected at body offset 104.
        scene_.SetOwnHand({44, 30, 20}, 40);
        scene_.Big(kViewOwn).InUse = 0;
        scene_.SetPointTo(kClockAtOwnSeat);
        scene_.SetWarning(1);
        scene_.SetCountdown(11);
        scene_.log.clear();
        scene_.SetMayDeclareOpening(1);
        // Drains commands left by earlier cases, so that the later NextCommand sees only what this
        // discard posted.
        while (NextCommand().code != 0) {}
        requester_.sent.clear();
        requester_.Answer(221080, c.code);

        EXPECT_EQ(c.code, scene_.DiscardTile(2)) << c.code;
        // The opening declaration is withdrawn whatever the reply code.
        EXPECT_EQ(0, scene_.MayDeclareOpening());
        ASSERT_EQ(1u, requester_.sent.size());
        EXPECT_EQ(30, ReadLE32(requester_.sent[0].body.data() + 104));
        // When taken, the drawn 40 fills the gap as {44, 40, 20}. The big tile shows 30, and the
        // clock hand moves from the own position 6 to 4. The countdown restarts at the claim time
        // with the warning off, and one shown-discard event is queued.
        if (c.done) {
            EXPECT_EQ((std::vector<int>{44, 40, 20}), scene_.OwnStanding()) << c.code;
            EXPECT_EQ(1, scene_.Big(kViewOwn).InUse);
            EXPECT_EQ(30, scene_.Big(kViewOwn).Face);
            EXPECT_EQ(1, scene_.Big(kViewOwn).nFace);
            EXPECT_TRUE(scene_.Logged("buttons off"));
            EXPECT_TRUE(scene_.Logged("clock 6>4"));
            EXPECT_EQ(kClaimSeconds, scene_.Countdown());
            EXPECT_EQ(0, scene_.Warning());
            EXPECT_EQ(kEventOwnDiscardShown, NextCommand().code);
        } else {
            EXPECT_EQ((std::vector<int>{40, 44, 30, 20}), scene_.OwnStanding()) << c.code;
            EXPECT_EQ(0, scene_.Big(kViewOwn).InUse);
            EXPECT_TRUE(scene_.log.empty()) << c.code;
            EXPECT_EQ(11, scene_.Countdown());
            EXPECT_EQ(1, scene_.Warning());
            EXPECT_EQ(kClockAtOwnSeat, scene_.PointTo());
            EXPECT_EQ(0, NextCommand().code);
        }
    }
}

// Each code of the peng request decides whether the meld is laid, or whether the claim stays
// pending with the wait state kWaitPeng.
TEST_F(ActionTest, PengRepliesDecideTheTable) {
    struct Case {
        int code;
        int pendingBefore;  // 1: a not-done reply came before, and the claim is sent again
        int pending, wait;
        bool laid;
    };
    const Case cases[] = {{kReplyAccepted, 0, 0, kWaitNone, true},
                          {kReplyAccepted, 1, 0, kWaitNone, true},
                          {kReplyAcceptedNotDone, 0, 1, kWaitPeng, false},
                          {kReplyRefused, 0, 0, kWaitNone, false}};
    for (const Case& c : cases) {
        scene_.SetOwnHand({41, 42, 20}, -1);
        scene_.Claim(kClaimPeng) = ClaimOption{left_, 40, 2, {41, 42}, 1, 0};
        // The discard shown at view 0. It is cleared only when the peng is laid.
        scene_.Big(0).InUse = 1;
        scene_.Big(0).Face = 40;
        scene_.SetClaimPending(c.pendingBefore);
        scene_.SetWaitState(c.pendingBefore ? kWaitPeng : kWaitNone);
        // Position 4 is where the hand points before a laid peng turns it to the own position 6
        // ("clock 4>6").
        scene_.SetPointTo(2 * 2);
        scene_.log.clear();
        scene_.layBodies.clear();
        requester_.sent.clear();
        requester_.Answer(229025, c.code);

        scene_.OnPengButton();
        // The announcement 229010 is sent before the peng 229025 on every press, whether or not a
        // not-done reply came before.
        EXPECT_EQ((std::vector<int>{229010, 229025}), requester_.Ids());
        EXPECT_TRUE(scene_.Logged("voice0@3"));
        EXPECT_TRUE(scene_.Logged("buttons off"));
        EXPECT_EQ(c.pending, scene_.IsClaimPending()) << c.code << " pending before " << c.pendingBefore;
        EXPECT_EQ(c.wait, scene_.GetWaitState()) << c.code << " pending before " << c.pendingBefore;
        EXPECT_EQ(c.laid, scene_.Logged("lay peng@3")) << c.code;
        EXPECT_EQ(c.laid ? 0 : 1, scene_.Big(0).InUse) << c.code;
        EXPECT_EQ(c.laid, scene_.Logged("clock 4>6")) << c.code;
        EXPECT_EQ(c.laid, scene_.Logged("recheck") && scene_.Logged("shao add")) << c.code;
        if (c.laid) {
            EXPECT_EQ(kDiscardSeconds, scene_.Countdown());
            // The lay step receives the very body that was sent as the peng request.
            EXPECT_EQ(requester_.sent[1].body, scene_.layBodies[0]);
        }
    }
}

TEST_F(ActionTest, KongOfADiscardWaitsForItsAnnouncementAndTakesAReplacement) {
    scene_.Claim(kClaimKong) = ClaimOption{left_, 60, 3, {61, 62, 63}, 1, 0};
    // A kong of a discard is sent only after its announcement is answered.
    scene_.SetPointTo(0);
    // A refused announcement sends no kong.
    requester_.Answer(229015, kReplyRefused);
    scene_.OnGangButton();
    EXPECT_EQ((std::vector<int>{229015}), requester_.Ids());
    EXPECT_TRUE(scene_.Logged("voice4@3"));

    requester_.sent.clear();
    scene_.SetOwnHand({10, 11, 12, 20}, -1);
    scene_.Big(0).InUse = 1;
    requester_.Answer(229045, kReplyAccepted, Reply(77, 5, 0x8));
    scene_.OnGangButton();
    EXPECT_EQ((std::vector<int>{229015, 229045}), requester_.Ids());
    ASSERT_EQ(1u, scene_.layBodies.size());
    // The replacement tile taken from the reply's offset 4 reaches the lay body at offset 40.
    EXPECT_EQ(77, ReadLE32(scene_.layBodies[0].data() + 40));  // the replacement tile
    EXPECT_EQ(0, scene_.Big(0).InUse);
    EXPECT_EQ(0, scene_.Own(0).InUse);
    EXPECT_EQ(kClockAtOwnSeat, scene_.PointTo());
    EXPECT_EQ(1, scene_.GetCoreManager()->GetRequestCount());  // the replacement, 200 ms on

    // The replacement step: place 0 takes the tile, the wall place goes, the 胡 option follows.
    scene_.Wall(5).InUse = 1;
    scene_.log.clear();
    const std::vector<uint8_t> reply = Reply(77, 5, 0x8);
    EngineCommand step;
    step.code = kEventKongReplacement;
    // The test copies the reply into the command and frees the copy itself once OnEvent returns.
    step.data = CopyCommandData(reply.data(), reply.size());
    EXPECT_EQ(1, scene_.OnEvent(step));
    FreeCommandData(step.data);
    EXPECT_EQ(1, scene_.Own(0).InUse);
    EXPECT_EQ(77, scene_.Own(0).Face);
    EXPECT_EQ(0, scene_.Wall(5).InUse);
    EXPECT_TRUE(scene_.Logged("button 4 on"));
    EXPECT_EQ(77, scene_.Claim(kClaimHu).tile);
}

// 37, 46, 55 and the drawn 64 are the four copies of one tile, so a kong of 37 uses the whole set.
TEST_F(ActionTest, OwnKongChoiceAndConcealedKong) {
    scene_.SetOwnHand({37, 46, 55, 20}, 64);
    scene_.SetPointTo(kClockAtOwnSeat);
    // 杠 twice on the own turn enters and leaves the choice without a request.
    scene_.OnGangButton();
    EXPECT_EQ(kWaitKong, scene_.GetWaitState());
    EXPECT_TRUE(scene_.Logged("mark kong"));
    EXPECT_TRUE(scene_.Logged("voice2@3"));
    // A locked place shows that leaving the choice undoes the locks.
    scene_.Own(2).Locked = 1;
    scene_.OnGangButton();
    EXPECT_EQ(kWaitNone, scene_.GetWaitState());
    EXPECT_EQ(0, scene_.Own(2).Locked);
    EXPECT_TRUE(requester_.sent.empty());

    // A concealed kong adds 3 seconds to the countdown and asks for the replacement.
    scene_.SetWaitState(kWaitKong);
    // The countdown starts at 7, so the expected 10 is 7 plus the 3 added seconds.
    scene_.SetCountdown(7);
    requester_.Answer(229047, kReplyAccepted, Reply(90, 9, 0));
    scene_.ConcealedKong(37);
    EXPECT_EQ(10, scene_.Countdown());
    EXPECT_EQ(kWaitNone, scene_.GetWaitState());
    EXPECT_TRUE(scene_.Logged("button 2 off"));
    ASSERT_EQ(1u, scene_.layBodies.size());
    EXPECT_EQ(90, ReadLE32(scene_.layBodies[0].data() + 40));
    EXPECT_EQ(0, scene_.Own(0).InUse);

    // A refused one leaves the choice as the cancel picture would.
    scene_.SetOwnHand({37, 46, 55, 20}, 64);
    scene_.SetWaitState(kWaitKong);
    scene_.Own(1).Raised = 1;
    scene_.layBodies.clear();
    requester_.Answer(229047, kReplyRefused);
    scene_.ConcealedKong(37);
    EXPECT_EQ(kWaitNone, scene_.GetWaitState());
    EXPECT_EQ(0, scene_.Own(1).Raised);
    EXPECT_TRUE(scene_.layBodies.empty());
}

// With no drawn tile, places 1 and 2 hold the candidates 48 and 49, and place 3 holds 20, which
// must stay locked.
TEST_F(ActionTest, ChiChoiceAndItsPair) {
    scene_.SetOwnHand({48, 49, 20}, -1);
    scene_.Claim(kClaimChi) = ClaimOption{left_, 50, 2, {48, 49}, 1, 0};
    scene_.SetPointTo(kClockAtOwnSeat);
    scene_.OnChiButton();
    EXPECT_EQ((std::vector<int>{229020}), requester_.Ids());
    EXPECT_EQ(kWaitChi, scene_.GetWaitState());
    EXPECT_EQ(0, scene_.Own(1).Locked);
    EXPECT_EQ(0, scene_.Own(2).Locked);
    EXPECT_EQ(1, scene_.Own(3).Locked);  // not a candidate
    EXPECT_TRUE(scene_.Logged("button 2 off") && scene_.Logged("button 5 off"));

    // One raised tile with exactly two candidates: the candidates are claimed.
    requester_.sent.clear();
    // Raising 49 alone is enough. The request carries both candidates, 48 at offset 24 and 49 at
    // offset 28.
    scene_.Own(2).Raised = 1;
    scene_.Big(0).InUse = 1;
    scene_.ChiClaim();
    ASSERT_EQ((std::vector<int>{229030}), requester_.Ids());
    EXPECT_EQ(48, ReadLE32(requester_.sent[0].body.data() + 24));
    EXPECT_EQ(49, ReadLE32(requester_.sent[0].body.data() + 28));
    EXPECT_EQ(kWaitNone, scene_.GetWaitState());
    EXPECT_TRUE(scene_.Logged("lay chi@3"));
    EXPECT_EQ(0, scene_.Big(0).InUse);

    // A pair that makes no 吃 with the tile sends nothing.
    requester_.sent.clear();
    // Raising 48 and 20 gives no run with 50, so no request is sent.
    scene_.SetOwnHand({48, 20, 10}, -1);
    scene_.Own(1).Raised = 1;
    scene_.Own(2).Raised = 1;
    scene_.ChiClaim();
    EXPECT_TRUE(requester_.sent.empty());

    // The cancel picture ends the choice and offers 过 again.
    scene_.SetWaitState(kWaitChi);
    scene_.log.clear();
    scene_.OnChiButton();
    EXPECT_EQ(kWaitNone, scene_.GetWaitState());
    EXPECT_TRUE(scene_.Logged("button 5 on"));
    EXPECT_TRUE(requester_.sent.empty());
}

TEST_F(ActionTest, HuPassAndStart) {
    ClaimOption& hu = scene_.Claim(kClaimHu);
    // The last but one field is enabled, and while it is 0 a press only turns the buttons off.
    hu = ClaimOption{left_, 70, 0, {}, 0, 0};
    scene_.OnHuButton();
    EXPECT_TRUE(scene_.Logged("buttons off"));
    EXPECT_TRUE(requester_.sent.empty());  // 胡 not offered
    hu.enabled = 1;
    // A not-done reply leaves the claim pending in kWaitHu.
    requester_.Answer(229080, kReplyAcceptedNotDone);
    scene_.OnHuButton();
    ASSERT_EQ((std::vector<int>{229080}), requester_.Ids());
    EXPECT_EQ(1, ReadLE32(requester_.sent[0].body.data() + 24));  // on a discard
    EXPECT_EQ(1, scene_.IsClaimPending());
    EXPECT_EQ(kWaitHu, scene_.GetWaitState());

    // 过 clears the choice; in the 摊风 phase it is the variant's pass.
    requester_.sent.clear();
    // One raised place lets the test see 过 clear the raise.
    scene_.SetOwnHand({20}, -1);
    scene_.Own(1).Raised = 1;
    scene_.OnPassButton();
    EXPECT_EQ(0, scene_.Own(1).Raised);
    // With the 摊风 state word, 过 sends 221070 instead of 229005. The start button then sends 201160
    // and plays sound 29010.
    PutProfileInt(profile_, kProfileStateWord, kStateTanFengPhase);
    scene_.OnPassButton();
    scene_.OnStartButton();
    EXPECT_EQ((std::vector<int>{229005, 221070, 201160}), requester_.Ids());
    EXPECT_EQ(29010, app_.sounds.back().first);
}

TEST_F(ActionTest, ALookerOnSendsNothingButTheSeeHandRequest) {
    // While looking on, every claim option is enabled, yet no button and no hand click sends a
    // request.
    app_.lookingOn = 1;
    scene_.SetOwnHand({kFaceDownTile, kFaceDownTile}, kFaceDownTile);
    scene_.SetPointTo(kClockAtOwnSeat);
    for (ClaimOption* c : {&scene_.Claim(kClaimPeng), &scene_.Claim(kClaimKong), &scene_.Claim(kClaimChi),
                           &scene_.Claim(kClaimHu)})
        *c = ClaimOption{left_, 40, 0, {}, 1, 0};
    // Place 1 of the own standing hand, the target of the click.
    EntitySlot slot = {};
    slot.kind = kRecordStanding;
    slot.view = kViewOwn;
    slot.index = 1;
    scene_.OnPengButton();
    scene_.OnGangButton();
    scene_.OnChiButton();
    scene_.OnHuButton();
    scene_.OnPassButton();
    scene_.OnHandTileClick(&slot);
    EXPECT_TRUE(requester_.sent.empty());

    // See-hand only while the round runs.
    scene_.RequestSeeHand();
    EXPECT_TRUE(requester_.sent.empty());
    PutProfileInt(profile_, kProfileStateWord, kStateRoundRunning);
    scene_.RequestSeeHand();
    EXPECT_EQ((std::vector<int>{221050}), requester_.Ids());
    ASSERT_EQ(1u, app_.chatLines.size());
    // The chat line carries the seat name set in the fixture.
    EXPECT_EQ(" <c=2906200>请求Ann给我看牌\r\n", app_.chatLines[0]);
    EXPECT_EQ((std::pair<int, unsigned>{29010, 5}), app_.sounds.back());
}

}  // namespace
