// The deal and the flower round under the engine's manual clock: the scene's
// scheduled events in order and at their delays, the hands and shown rows
// they draw, and the data of every event released once.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/action_scene.h"
#include "engine/core/clock.h"
#include "engine/core/core_manager.h"
#include "game/scene/scene_event_ids.h"
#include "tests/fixtures/engine/engine_test_host.h"

namespace {

const uint32_t kStart = 1000;
const uint32_t kTickMs = 10;
// A delay starts one animation interval after it is posted, and its end is
// pumped at the next frame: never early, at most two frames late.
const int kFrameSlack = 2 * 30 + 10;

struct Seen {
    int code;
    int view;  // -1 without data
    uint32_t at;
    int boundHand[kSceneViews];  // hand places with a sprite when the event came
};

class DealScene : public ActionScene {
public:
    ManualClock* clock = nullptr;
    std::vector<Seen> seen;

    int OnScheduledEvent(EngineCommand command) override {
        Record(command);
        return ActionScene::OnScheduledEvent(command);
    }
    int OnVariantEvent(EngineCommand command) override {
        Record(command);
        return ActionScene::OnVariantEvent(command);
    }
    int AtOf(int code, int nth = 0) const {
        for (const Seen& s : seen)
            if (s.code == code && nth-- == 0) return static_cast<int>(s.at);
        return -1;
    }

private:
    void Record(const EngineCommand& c) {
        Seen s = {c.code, c.data ? *static_cast<const int*>(c.data) : -1, clock->NowMs() - kStart, {}};
        for (int v = 0; v < kSceneViews; ++v)
            for (int i = 0; i < kHandRecords; ++i)
                s.boundHand[v] += GetTileRecord(kRecordStanding, v, i)->nObject != 0;
        seen.push_back(s);
    }
};

class DealTest : public ::testing::Test {
protected:
    DealTest() : clock_(kStart), host_(744, 600) {
        app_.profile = &profile_;
        app_.requester = &requester_;
        app_.tableView = &host_;
        PutProfileInt(profile_, kProfileDealer, 0);  // the own chair deals
        PutProfileInt(profile_, kProfileCurrentChair, 0);
        scene_.clock = &clock_;
        scene_.GetCoreManager()->SetClock(&clock_);
        scene_.SetPlayerCount(3);
        scene_.FillLayout(0);
        scene_.createPoolsAtEntry = true;
        host_.Attach(&scene_);
        host_.FirstUpdate();
        host_.EnterGame();
        scene_.ResetTableDisplay();
    }
    ~DealTest() override {
        scene_.Cleanup();
        app_.tableView = nullptr;
        app_.profile = nullptr;
        app_.requester = nullptr;
    }
    void RunFor(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += kTickMs) {
            clock_.Advance(kTickMs);
            host_.Tick();
        }
    }
    int SoundCount(int id, unsigned flags) const {
        int n = 0;
        for (const auto& s : app_.sounds) n += s.first == id && s.second == flags;
        return n;
    }

    SceneTestApp app_;
    CGameProfile profile_;
    RecordingRequester requester_;
    ManualClock clock_;
    DealScene scene_;  // outlives the host, which cleans it up once more
    EngineTestHost host_;
};

TEST_F(DealTest, HandsSeatBySeatThenTheFlowerRoundAndTheFirstTurn) {
    ASSERT_TRUE(host_.ok());
    const long liveBefore = CommandDataLiveCount();
    scene_.Shown(2, 0).InUse = 1;  // only view 2 shows a tile
    scene_.Shown(2, 0).Face = 36;
    scene_.SendCommand(kEventDealStart, nullptr, 0, 0);
    RunFor(5000);

    // Deal steps from the dealer in turn order, 500 ms apart, then the flower round.
    std::vector<int> order;
    for (const Seen& s : scene_.seen) order.push_back(s.code);
    EXPECT_EQ(
        (std::vector<int>{kEventDealStart, kEventDealStep, kEventDealStep, kEventDealStep, kEventFlowerRound,
                          kEventShownRowStep, kEventFlowerRoundDone, kEventTanFengStart}),
        order);
    ASSERT_EQ(8u, scene_.seen.size());
    EXPECT_EQ(kViewOwn, scene_.seen[1].view);
    EXPECT_EQ(2, scene_.seen[2].view);
    EXPECT_EQ(0, scene_.seen[3].view);
    EXPECT_EQ(2, scene_.seen[5].view);
    // Each delay counts from the event that posted it.
    struct Gap {
        int code, nth, from, fromNth, after;
    };
    const Gap gaps[] = {{kEventDealStep, 1, kEventDealStep, 0, 500},
                        {kEventDealStep, 2, kEventDealStep, 0, 1000},
                        {kEventFlowerRound, 0, kEventDealStep, 0, 1500},
                        {kEventShownRowStep, 0, kEventFlowerRound, 0, 0},
                        {kEventFlowerRoundDone, 0, kEventFlowerRound, 0, 600},
                        {kEventTanFengStart, 0, kEventFlowerRoundDone, 0, 1000}};
    for (const Gap& g : gaps) {
        const int at = scene_.AtOf(g.code, g.nth) - scene_.AtOf(g.from, g.fromNth);
        EXPECT_GE(at, g.after) << g.code;
        EXPECT_LE(at, g.after + kFrameSlack) << g.code;
    }

    // Each step drew one more seat's hand: 17 tiles for the dealer, 16 for the others.
    const int drawnBefore[][kSceneViews] = {{0, 0, 0, 0}, {0, 0, 0, 17}, {0, 0, 16, 17}, {16, 0, 16, 17}};
    for (int step = 0; step < 4; ++step)
        for (int v = 0; v < kSceneViews; ++v)
            EXPECT_EQ(drawnBefore[step][v], scene_.seen[1 + step].boundHand[v]) << step << " " << v;
    EXPECT_NE(0, scene_.Shown(2, 0).nObject);

    // The dealer's hand holds the drawn-tile place too.
    for (int place = 0; place < kVariantHandSize; ++place) {
        EXPECT_EQ(1, scene_.Own(place).InUse) << place;
        for (int view : {0, 2}) {
            const TileRecord* r = scene_.GetTileRecord(kRecordStanding, view, place);
            EXPECT_EQ(place == 0 ? 0 : 1, r->InUse) << view << " " << place;
        }
    }
    EXPECT_EQ(3, SoundCount(29103, kSoundAsync));
    EXPECT_EQ(1, SoundCount(29103, 5));
    EXPECT_TRUE(scene_.Logged("start clock"));
    EXPECT_EQ(liveBefore, CommandDataLiveCount());
}

TEST_F(DealTest, AFlowerRoundWithoutShownTilesEndsAfter300Ms) {
    ASSERT_TRUE(host_.ok());
    scene_.SendCommand(kEventFlowerRound, nullptr, 0, 0);
    RunFor(1000);
    ASSERT_GE(scene_.seen.size(), 2u);
    EXPECT_EQ(kEventFlowerRound, scene_.seen[0].code);
    EXPECT_EQ(kEventFlowerRoundDone, scene_.seen[1].code);
    const int after = scene_.AtOf(kEventFlowerRoundDone) - scene_.AtOf(kEventFlowerRound);
    EXPECT_GE(after, 300);
    EXPECT_LE(after, 300 + kFrameSlack);
}

}  // namespace
