// Play for offline seats: the stagger of the start by view order, the draw
// and discard requests for the seat at the clock, the clock tick's countdown
// and hand-over, and the looker-on who never plays. The timers are driven by
// calling OnTimer; nothing waits for a real timer.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"
#include "tests/fixtures/engine/fake_app_services.h"

namespace {

int32_t Get32(const std::vector<uint8_t>& body, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, body.data() + offset, 4);
    return v;
}

struct Sent {
    int id;
    std::vector<uint8_t> body;
};

// Records what is posted; every request is accepted.
class RecordingRequester : public GameRequester {
public:
    std::vector<Sent> sent;
    std::vector<int> passesFor;

    int SendRequest(std::string*, int, const void*, uint32_t, int* code, void*, uint32_t, uint32_t*,
                    bool) override {
        if (code) *code = kReplyAccepted;
        return 1;
    }
    int Send229080(std::string*, const void*) override { return kReplyAccepted; }
    int Send229000(std::string*, const void*, void*) override { return 1; }
    int Send229060(std::string*, const void*, void*) override { return 1; }
    int Send229015(std::string*, const void*, void*) override { return 1; }
    int Send229025(std::string*, const void*, int*) override { return 1; }
    int Send229030(std::string*, const void*, int*) override { return 1; }
    int SendRequest64(std::string*, int, const void*, void*, int*) override { return 1; }
    int Send221080GetCode(std::string*, const void*, uint32_t) override { return kReplyAccepted; }
    int Post221080(std::string*, const void* body, uint32_t size) override {
        const uint8_t* p = static_cast<const uint8_t*>(body);
        sent.push_back({221080, std::vector<uint8_t>(p, p + size)});
        return 1;
    }
    int Post229000(std::string*, const void* body) override {
        const uint8_t* p = static_cast<const uint8_t*>(body);
        sent.push_back({229000, std::vector<uint8_t>(p, p + kBody229000)});
        return 1;
    }
    int Post229005(std::string*, const void*) override { return 1; }
    int Post229010(std::string*, const void*) override { return 1; }
    int Post229020(std::string*, const void*) override { return 1; }
    int Post229500(int) override { return 1; }
    int AskLookCard() override { return 1; }
    int SendShao(std::string*, const void*, int*) override { return 1; }
    int Send229571(std::string*, const void*, int*) override { return 1; }
    int SendTan(std::string*, const void*, int*) override { return 1; }
    int SendTanFengPass() override { return 1; }
    int SendTanFengPassFor(int chair) override {
        passesFor.push_back(chair);
        return 1;
    }
};

// A table pane with a real (hidden) window for the timers and the clock timer 10000.
class TimerPane : public TableHostPane {
public:
    TimerPane() { window = CreateWindowA("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr); }
    ~TimerPane() override { DestroyWindow(window); }
    void KillTimers() override {}
    void StartClockTimer() override {}
    void RestartClockTimer() override {}
    UINT_PTR GetClockTimerId() const override { return 10000; }
    HWND GetPaneWindow() const override { return window; }
    HWND window;
};

class OfflineApp : public FakeAppServices {
public:
    RecordingRequester requester;
    TimerPane pane;
    int playing = 1;
    int standAlone = 0;

    OfflineApp() {
        header = RequestHeader{1001, 7, 3, 0};
        tableView = &pane;
        for (int c = 0; c < 3; ++c) seats[c].userId = 2000 + c;
    }
    GameRequester* GetRequester() override { return &requester; }
    int IsGamePlaying() override { return playing; }
    int IsStandAloneMode() override { return standAlone; }
};

// Records the stagger periods and the hand-overs to the own turn's steps.
class OfflineScene : public GameTableScene {
public:
    std::vector<UINT> staggers;
    int timeouts = 0;
    int autoSteps = 0;
    int clockDraws = 0;

    OfflineScene() { SetPlayerCount(3); }
    void StartSeatPlayTimer(UINT milliseconds) override {
        if (!m_offlineTimer) staggers.push_back(milliseconds);
        GameTableScene::StartSeatPlayTimer(milliseconds);
    }
    void OnTurnTimeout() override { ++timeouts; }
    void AutoPlayStep() override { ++autoSteps; }
    void DrawTurnClock() override { ++clockDraws; }

    void PointAt(int view) { m_clock.nPointTo = 2 * view; }
    void SetCountdown(int seconds, int warning) {
        m_clock.countdown = seconds;
        m_clock.warning = warning;
    }
    int Countdown() const { return m_clock.countdown; }
    void SetDrawnTile(int view, int inUse) { m_hands[view][0].InUse = inUse; }
    void SetTimeouts(int n) { m_timeoutCount = n; }
};

class OfflinePlayTest : public ::testing::Test {
protected:
    // One tick of the turn clock and of the scene's own timers.
    void Tick() { scene.OnTimer(10000); }
    void Fire(UINT_PTR id) { scene.OnTimer(id); }
    std::vector<int> SentIds() const {
        std::vector<int> ids;
        for (const Sent& s : app.requester.sent) ids.push_back(s.id);
        return ids;
    }

    OfflineApp app;
    OfflineScene scene;
};

TEST_F(OfflinePlayTest, TheStartIsStaggeredByTheSeatsBefore) {
    struct Case {
        const char* name;
        int offline[3];
        int view;
        UINT stagger;  // 0: played at once
    };
    const Case cases[] = {
        {"next seat offline", {1, 0, 0}, 0, 0},
        {"previous seat offline, next online", {0, 0, 1}, 2, 9000},
        {"both offline, previous seat", {1, 0, 1}, 2, 6000},
        {"both offline, next seat", {1, 0, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.StopTurnTimers();
        scene.staggers.clear();
        for (int v = 0; v < 3; ++v) scene.SetSeatOffline(v, c.offline[v]);
        scene.PointAt(c.view);
        scene.SetCountdown(10, 0);
        Tick();
        EXPECT_EQ(scene.Countdown(), 9);
        EXPECT_EQ(scene.GetOfflinePlayPending(), 1);
        if (c.stagger) {
            EXPECT_EQ(scene.staggers, std::vector<UINT>{c.stagger});
            EXPECT_EQ(scene.GetSeatPlayTimer(), 9u);
            EXPECT_EQ(scene.GetOfflineTimer(0), 0u);
        } else {
            EXPECT_TRUE(scene.staggers.empty());
            EXPECT_EQ(scene.GetOfflineTimer(0), 10u);
        }
        // Scheduled once per turn.
        Tick();
        EXPECT_LE(scene.staggers.size(), 1u);
        EXPECT_EQ(scene.timeouts, 0);
    }
    // An online seat whose time ran out: (3a + 2) s.
    const struct {
        int view;
        UINT stagger;
    } slow[] = {{0, 5000}, {2, 11000}};
    for (const auto& s : slow) {
        scene.StopTurnTimers();
        scene.staggers.clear();
        for (int v = 0; v < 3; ++v) scene.SetSeatOffline(v, 0);
        scene.PointAt(s.view);
        scene.ScheduleSeatPlay(app.pane.window);
        EXPECT_EQ(scene.staggers, std::vector<UINT>{s.stagger});
    }
    // The own seat is never played for.
    scene.StopTurnTimers();
    scene.staggers.clear();
    scene.PointAt(kViewOwn);
    scene.ScheduleSeatPlay(app.pane.window);
    EXPECT_EQ(scene.GetOfflinePlayPending(), 0);
    EXPECT_TRUE(scene.staggers.empty());
}

TEST_F(OfflinePlayTest, AnOfflineSeatIsDrawnAndDiscardedForAfterItsWait) {
    scene.SetSeatOffline(kViewPrev, 1);  // chair 2 of own chair 0
    scene.PointAt(kViewPrev);
    scene.SetCountdown(15, 0);
    Tick();
    ASSERT_EQ(scene.staggers, std::vector<UINT>{9000});
    Fire(10);  // not running yet
    Fire(11);
    EXPECT_TRUE(app.requester.sent.empty());

    // The wait ends: without a drawn tile the draw timer runs, every second.
    Fire(9);
    EXPECT_EQ(scene.GetSeatPlayTimer(), 0u);
    EXPECT_EQ(scene.GetOfflineTimer(0), 10u);
    Fire(10);
    Fire(10);
    EXPECT_EQ(SentIds(), (std::vector<int>{229000, 229000}));
    const std::vector<uint8_t>& draw = app.requester.sent[0].body;
    ASSERT_EQ(draw.size(), 96u);
    const int32_t drawHead[] = {2002, 7, 3, 2, 0, 3, 0, 1001};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Get32(draw, 4 * i), drawHead[i]) << "offset " << 4 * i;
    for (size_t i = 32; i < 96; ++i) EXPECT_EQ(draw[i], 0) << i;

    // The seat's draw arrives: the turn timers stop; the next tick schedules
    // the discard after the same wait.
    scene.SetDrawnTile(kViewPrev, 1);
    scene.StopTurnTimers();
    Fire(10);
    Fire(9);
    EXPECT_EQ(app.requester.sent.size(), 2u);
    Tick();
    EXPECT_EQ(scene.staggers, (std::vector<UINT>{9000, 9000}));
    Fire(9);
    EXPECT_EQ(scene.GetOfflineTimer(1), 11u);
    Fire(10);  // the seat has its tile: no draw
    Fire(11);
    EXPECT_EQ(SentIds(), (std::vector<int>{229000, 229000, 221080}));
    const std::vector<uint8_t>& discard = app.requester.sent[2].body;
    ASSERT_EQ(discard.size(), 104u);
    const int32_t discardHead[] = {2002, 7, 3, 2, 1, 3, 0, 1001};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Get32(discard, 4 * i), discardHead[i]) << "offset " << 4 * i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(discard.data() + 32)), app.machineId);
    EXPECT_EQ(Get32(discard, 100), 0);  // the server picks the tile

    // The discard arrives: stopped timers ignore a late message.
    scene.StopTurnTimers();
    Fire(11);
    Fire(9);
    EXPECT_EQ(app.requester.sent.size(), 3u);
}

TEST_F(OfflinePlayTest, SeveralOfflineSeatsAreStaggered) {
    scene.SetSeatOffline(kViewNext, 1);
    scene.SetSeatOffline(kViewPrev, 1);
    // The next seat first: played at once.
    scene.PointAt(kViewNext);
    scene.SetCountdown(15, 0);
    Tick();
    Fire(10);
    EXPECT_EQ(SentIds(), (std::vector<int>{229000}));
    EXPECT_EQ(Get32(app.requester.sent[0].body, 0), 2001);
    scene.SetDrawnTile(kViewNext, 1);
    scene.StopTurnTimers();
    Tick();
    Fire(11);
    EXPECT_EQ(SentIds(), (std::vector<int>{229000, 221080}));
    // Then the previous seat, after 6 s (the next seat is offline too).
    scene.StopTurnTimers();
    scene.PointAt(kViewPrev);
    Tick();
    EXPECT_EQ(scene.staggers, std::vector<UINT>{6000});
    Fire(10);
    EXPECT_EQ(app.requester.sent.size(), 2u);
    Fire(9);
    Fire(10);
    ASSERT_EQ(SentIds(), (std::vector<int>{229000, 221080, 229000}));
    EXPECT_EQ(Get32(app.requester.sent[2].body, 0), 2002);
    EXPECT_EQ(Get32(app.requester.sent[2].body, 12), 2);
}

TEST_F(OfflinePlayTest, ALookerOnNeverPlaysOrPassesForAnybody) {
    app.lookingOn = 1;
    scene.SetSeatOffline(kViewNext, 1);
    scene.PointAt(kViewNext);
    scene.SetCountdown(15, 0);
    Tick();
    for (UINT_PTR id : {9, 10, 11, 3000}) Fire(id);
    EXPECT_TRUE(app.requester.sent.empty());
    EXPECT_TRUE(app.requester.passesFor.empty());
    // Nor while no game is being played.
    app.lookingOn = 0;
    app.playing = 0;
    for (UINT_PTR id : {9, 10, 11}) Fire(id);
    EXPECT_TRUE(app.requester.sent.empty());
}

TEST_F(OfflinePlayTest, TheTanFengPassForTheSeatAtTheClock) {
    scene.PointAt(kViewPrev);
    Fire(3000);
    EXPECT_EQ(app.requester.passesFor, std::vector<int>{2});
}

TEST_F(OfflinePlayTest, TheClockTickCountsDownWarnsAndHandsOver) {
    // The last seconds warn with 29000 + the countdown; 0 is the own time-out.
    scene.PointAt(kViewOwn);
    scene.SetCountdown(7, 1);
    for (int i = 0; i < 7; ++i) Tick();
    EXPECT_EQ(scene.Countdown(), 0);
    EXPECT_EQ(scene.clockDraws, 7);
    std::vector<std::pair<int, unsigned>> warnings;
    for (int n = 5; n >= 0; --n) warnings.push_back({29000 + n, 1u});
    EXPECT_EQ(app.sounds, warnings);
    EXPECT_EQ(scene.timeouts, 1);
    Tick();  // at 0 nothing counts any more
    EXPECT_EQ(scene.timeouts, 1);
    EXPECT_EQ(scene.autoSteps, 0);

    // Without the warning flag no sound; an offline seat is played for rather than timed out.
    app.sounds.clear();
    scene.PointAt(kViewNext);
    scene.SetSeatOffline(kViewNext, 1);
    scene.SetCountdown(1, 0);
    Tick();
    EXPECT_TRUE(app.sounds.empty());
    EXPECT_EQ(scene.timeouts, 1);
    EXPECT_EQ(scene.GetOfflinePlayPending(), 1);

    // Auto-play acts on every tick while the time-out counter is 3 or more.
    scene.SetTimeouts(3);
    Tick();
    Tick();
    EXPECT_EQ(scene.autoSteps, 2);

    // Another timer id, or the stand-alone mode: nothing.
    scene.OnTimer(10001);
    app.standAlone = 1;
    scene.SetCountdown(5, 1);
    Tick();
    EXPECT_EQ(scene.Countdown(), 5);
    EXPECT_EQ(scene.autoSteps, 2);
}

// The own time-out's steps, with the actions of the turn recorded.
class TimeoutScene : public GameTableScene {
public:
    std::vector<std::string> acts;
    int autoPlay = 0;
    int chiResult = 0;
    std::vector<uint8_t> tanBody;

    TimeoutScene() { SetPlayerCount(3); }
    void PointAt(int view) { m_clock.nPointTo = 2 * view; }
    void SetDrawnTile(int tile) { Stand(0, tile); }
    void Stand(int place, int tile) {
        m_hands[kViewOwn][place].InUse = 1;
        m_hands[kViewOwn][place].Standing = 1;
        m_hands[kViewOwn][place].Face = tile;
    }
    void SetBigTile(int view, int tile) {
        m_bigTiles[view].InUse = 1;
        m_bigTiles[view].Face = tile;
    }
    void SetWait(int state) { m_clock.waitState = state; }
    int Counter() const { return m_timeoutCount; }
    void SetCounter(int n) { m_timeoutCount = n; }
    const TurnClockState& Clock() const { return m_clock; }

    int IsAutoPlayOn() override { return autoPlay; }
    // The counter as the toggle sets it.
    void ToggleAutoPlay() override {
        autoPlay = !autoPlay;
        m_timeoutCount = autoPlay ? 3 : 0;
        acts.push_back(autoPlay ? "auto-play on" : "auto-play off");
    }
    void DisableAllButtons() override { acts.push_back("buttons off"); }
    int DiscardTile(int place) override {
        acts.push_back("discard " + std::to_string(place));
        return 1;
    }
    int DiscardFlowerTile(int place) override {
        acts.push_back("flower " + std::to_string(place));
        return 1;
    }
    void OnPassButton() override { acts.push_back("pass"); }
    void PengClaim() override { acts.push_back("peng"); }
    void HuClaim() override { acts.push_back("hu"); }
    void KongOnDiscard() override { acts.push_back("kong on discard"); }
    int ChiClaim() override {
        acts.push_back("chi");
        return chiResult;
    }
    int DrawOwnTile() override {
        acts.push_back("draw");
        return 1;
    }
    int SendTanConfirm(int tile, uint8_t* body) override {
        acts.push_back("tan confirm " + std::to_string(tile));
        tanBody.assign(body, body + kBody229570);
        return kReplyAccepted;
    }
    void SetWaitState(int value) override { m_clock.waitState = value; }
};

class TurnTimeoutTest : public ::testing::Test {
protected:
    TurnTimeoutTest() { app.profile = &profile; }
    std::vector<std::string> TimeOut() {
        scene.acts.clear();
        scene.OnTurnTimeout();
        return scene.acts;
    }
    class ProfileApp : public OfflineApp {
    public:
        CGameProfile* profile = nullptr;
        CGameProfile* GetGameProfile() override { return profile; }
    };
    ProfileApp app;
    CGameProfile profile;
    TimeoutScene scene;
};

using Acts = std::vector<std::string>;

TEST_F(TurnTimeoutTest, TheThirdOwnTimeOutSwitchesAutoPlayOnAndAFurtherOneOff) {
    scene.PointAt(kViewOwn);
    scene.SetDrawnTile(40);
    EXPECT_EQ(TimeOut(), (Acts{"buttons off", "discard 0"}));
    EXPECT_EQ(TimeOut(), (Acts{"buttons off", "discard 0"}));
    // A click in between starts the count again.
    scene.SetCounter(0);
    EXPECT_EQ(TimeOut(), (Acts{"buttons off", "discard 0"}));
    EXPECT_EQ(TimeOut(), (Acts{"buttons off", "discard 0"}));
    EXPECT_EQ(TimeOut(), (Acts{"buttons off", "discard 0", "auto-play on"}));
    EXPECT_EQ(scene.Counter(), 3);
    // The time-out toggles: one more while auto-play is on switches it off.
    EXPECT_EQ(TimeOut(), (Acts{"buttons off", "discard 0", "auto-play off"}));
    EXPECT_EQ(scene.autoPlay, 0);
    // The flower tile 一条 goes as a flower; the count starts again.
    scene.SetDrawnTile(36);
    EXPECT_EQ(TimeOut(), (Acts{"buttons off", "flower 0"}));
    EXPECT_EQ(scene.Counter(), 1);
}

// In auto-play the time-out plays hand place 0 too, not the tile auto-play
// would choose.
TEST_F(TurnTimeoutTest, InAutoPlayTheTimeOutPlaysPlaceZero) {
    scene.LoadAiWeights();  // the defaults
    scene.PointAt(kViewOwn);
    // 五万 drawn beside 四万 六万 (a run) and a lone 九筒 at place 3, which
    // auto-play would discard.
    scene.SetDrawnTile(4);
    scene.Stand(1, 3);
    scene.Stand(2, 5);
    scene.Stand(3, 80);
    ASSERT_EQ(scene.ChooseDiscard(), 3);
    scene.autoPlay = 1;
    scene.SetCounter(3);
    EXPECT_EQ(TimeOut(), (Acts{"buttons off", "discard 0", "auto-play off"}));
}

TEST_F(TurnTimeoutTest, AChosenClaimIsCompleted) {
    struct Case {
        int wait;
        int chiResult;
        Acts acts;
        int pendingAfter;
    };
    const Case cases[] = {
        {kWaitPeng, 0, {"buttons off", "peng"}, 1},
        {kWaitHu, 0, {"buttons off", "hu"}, 0},
        {kWaitKong, 0, {"buttons off", "kong on discard"}, 0},
        {kWaitChi, 1, {"buttons off", "chi"}, 1},
        // A 吃 that fails: the player draws instead, with the discard time.
        {kWaitChi, 0, {"buttons off", "chi", "draw"}, 0},
    };
    std::vector<uint8_t> start(kRoundStartBodySize, 0);
    const int32_t discardSeconds = 15;
    std::memcpy(start.data() + 72, &discardSeconds, 4);
    profile.SetRoundStart(start.data(), start.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acts.back());
        scene.PointAt(kViewPrev);
        scene.SetWait(c.wait);
        scene.SetClaimPending(1);
        scene.chiResult = c.chiResult;
        EXPECT_EQ(TimeOut(), c.acts);
        EXPECT_EQ(scene.IsClaimPending(), c.pendingAfter);
    }
    EXPECT_EQ(scene.Clock().countdown, 15);
    EXPECT_EQ(scene.Clock().warning, 1);
    EXPECT_EQ(scene.GetWaitState(), kWaitNone);
}

TEST_F(TurnTimeoutTest, TheTanFengPhaseAndTheTanWait) {
    // In the 摊风 phase: the own seat passes, another seat is passed for 3 s later.
    profile.SetStateFlags(kStateRoundRunning | kStateTanFengPhase);
    scene.PointAt(kViewOwn);
    EXPECT_EQ(TimeOut(), (Acts{"buttons off", "pass"}));
    scene.PointAt(kViewNext);
    EXPECT_EQ(TimeOut(), (Acts{"buttons off"}));
    scene.OnTimer(3000);
    EXPECT_EQ(app.requester.passesFor, std::vector<int>{1});

    // The 摊 offer's wait runs out with the tile on show: a single-tile confirm.
    profile.SetStateFlags(kStateRoundRunning);
    scene.PointAt(kViewOwn);
    scene.SetWait(kWaitTan);
    scene.SetBigTile(kViewOwn, 120);
    EXPECT_EQ(TimeOut(), (Acts{"buttons off", "tan confirm 120"}));
    ASSERT_EQ(scene.tanBody.size(), 196u);
    EXPECT_EQ(Get32(scene.tanBody, 156), 0x8000);
    for (size_t i = 0; i < 196; ++i) {
        if (i < 156 || i >= 160) {
            EXPECT_EQ(scene.tanBody[i], 0) << i;
        }
    }
}

TEST_F(TurnTimeoutTest, ALookerOnOnlyLosesTheButtons) {
    app.lookingOn = 1;
    scene.PointAt(kViewOwn);
    scene.SetDrawnTile(40);
    EXPECT_EQ(TimeOut(), (Acts{"buttons off"}));
    EXPECT_EQ(scene.Counter(), 0);
}

}  // namespace
