// The turn clock: the hand's turn from seat to seat over the engine's manual
// clock, the countdown with its warning sounds per seat, and its drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/core_manager.h"
#include "engine/core/engine_command.h"
#include "engine/entities/picture_entity.h"
#include "tests/game/scene_fixture.h"
#include "tests/fixtures/engine/engine_test_host.h"

namespace {

const UINT_PTR kClockTimer = 10000;
// Round-start header fields.
const size_t kCurrentChairAt = 52;
const size_t kStateWordAt = 56;
const size_t kDiscardSecondsAt = 72;
const size_t kClaimSecondsAt = 156;
const int kDiscardPhaseBit = 0x100;

void PutInt(uint8_t* at, int32_t v) { std::memcpy(at, &v, 4); }

class ClockApp : public SceneTestApp {
public:
    int standAlone = 0;
    int IsStandAloneMode() override { return standAlone; }
};

// The table pane's clock timer, counted.
class ClockPane : public FakeTablePane {
public:
    int starts = 0;
    void StartClockTimer() override { ++starts; }
    UINT_PTR GetClockTimerId() const override { return kClockTimer; }
};

class ClockScene : public TestScene {
public:
    std::vector<int> steps;  // the frame shown after each hand step
    int rebinds = 0;
    int timeouts = 0;
    int autoSteps = 0;
    int schedules = 0;

    void QV_Moveing(int* frames) override {
        TestScene::QV_Moveing(frames);
        steps.push_back(GetClockState().shownFrame);
    }
    void RebindTileControls() override {
        ++rebinds;
        TestScene::RebindTileControls();
    }
    void OnTurnTimeout() override { ++timeouts; }
    void AutoPlayStep() override { ++autoSteps; }
    void ScheduleSeatPlay(HWND) override { ++schedules; }

    Entity* ClockSprite(int i) { return Sprite(m_clockSpriteIds[i]); }
    int SourceX(int i) {
        SinglePictureData* data = BitSingle::Data(ClockSprite(i));
        return data ? data->sourceX : -1;
    }
    void SetWarning(int on) { m_clock.warning = on; }
    void SetVisible(int on) { m_clock.visible = on; }
    void SetShownFrame(int f) { m_clock.shownFrame = f; }
    void SetTimeouts(int n) { m_timeoutCount = n; }
    void SetOffline(int view, int on) { m_offlineSeat[view] = on; }
};

class TurnClockTest : public ::testing::Test {
protected:
    TurnClockTest() : host_(744, 600) {
        app_.header.chair = 0;  // chair 1 sits at view 0, chair 2 at view 2
        app_.profile = &profile_;
        app_.tableView = &pane_;
        scene_.SetPlayerCount(3);
        scene_.GetCoreManager()->SetClock(&clock_);
        host_.Attach(&scene_);
        host_.FirstUpdate();
        host_.EnterGame();
        scene_.CreateClockSprites();
        liveBlocks_ = CommandDataLiveCount();
    }
    ~TurnClockTest() override {
        scene_.Cleanup();
        scene_.GetCoreManager()->SetClock(nullptr);
        app_.tableView = nullptr;
        app_.profile = nullptr;
    }

    void Header(size_t offset, int value) { PutInt(profile_.GetRoundStart() + offset, value); }
    // The round's turn: whose it is, the phase and the two times.
    void Turn(int chair, bool discardPhase, int discardSeconds, int claimSeconds) {
        Header(kCurrentChairAt, chair);
        Header(kStateWordAt, discardPhase ? kDiscardPhaseBit : 0);
        Header(kDiscardSecondsAt, discardSeconds);
        Header(kClaimSecondsAt, claimSeconds);
    }
    // Runs the engine 100 ms at a time; each step's command is pumped by the
    // following tick.
    void RunEngine(int periods) {
        for (int i = 0; i < periods; ++i) {
            clock_.Advance(100);
            host_.Tick();
            host_.Tick();
        }
    }
    void TickClock(int times) {
        for (int i = 0; i < times; ++i) scene_.OnTimer(kClockTimer);
    }

    ClockApp app_;
    CGameProfile profile_;
    ClockPane pane_;
    ManualClock clock_{1000};
    ClockScene scene_;
    EngineTestHost host_;
    long liveBlocks_ = 0;
};

TEST_F(TurnClockTest, HandTurnsThroughItsPicturesOnePer100Ms) {
    ASSERT_TRUE(host_.ok());
    struct Case {
        int from, to;
        std::vector<int> frames;
    };
    // Distance 4 turns backwards, 6 through position 7, 2 one step either way.
    const Case cases[] = {
        {6, 0, {7, 0}},       {0, 6, {7, 6}},       {2, 6, {1, 0, 7, 6}}, {4, 2, {3, 2}},
        {0, 4, {7, 6, 5, 4}}, {6, 2, {5, 4, 3, 2}}, {0, 2, {1, 2}},       {4, 6, {5, 6}},
        {4, 0, {3, 2, 1, 0}}, {2, 0, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        scene_.steps.clear();
        scene_.SetVisible(1);
        scene_.SetShownFrame(c.from);
        scene_.SetPointTo(c.from);
        scene_.QV_MoveClockHand(c.from, c.to);
        EXPECT_EQ(c.to, scene_.GetClockState().nPointTo);
        EXPECT_EQ(1, scene_.HasClockHandMoved());
        // One picture per 100 ms, then the request has ended.
        for (size_t i = 0; i < c.frames.size(); ++i) {
            RunEngine(1);
            ASSERT_EQ(i + 1, scene_.steps.size());
            EXPECT_EQ(c.frames[i], scene_.steps[i]);
            EXPECT_EQ(76 * c.frames[i], scene_.SourceX(1));
        }
        RunEngine(3);
        EXPECT_EQ(c.frames.size(), scene_.steps.size());
        EXPECT_EQ(0, scene_.GetCoreManager()->GetRequestCount());
        EXPECT_EQ(liveBlocks_, CommandDataLiveCount());
    }
}

TEST_F(TurnClockTest, TurnsInARowFollowEachOther) {
    ASSERT_TRUE(host_.ok());
    // Both turns run in the clock's sequence: the second starts after the first.
    scene_.SetVisible(1);
    scene_.SetShownFrame(6);
    scene_.QV_MoveClockHand(6, 0);
    scene_.QV_MoveClockHand(0, 4);
    EXPECT_EQ(4, scene_.GetClockState().nPointTo);
    RunEngine(12);
    EXPECT_EQ((std::vector<int>{7, 0, 7, 6, 5, 4}), scene_.steps);
    EXPECT_EQ(4, scene_.GetClockState().shownFrame);
    EXPECT_EQ(liveBlocks_, CommandDataLiveCount());
}

TEST_F(TurnClockTest, HandThatDoesNotTurn) {
    ASSERT_TRUE(host_.ok());
    // The same position: pointed at, rebound at the own seat, no turn, the
    // moved flag as it was.
    scene_.SetPointTo(6);
    scene_.QV_MoveClockHand(6, 6);
    EXPECT_EQ(6, scene_.GetClockState().nPointTo);
    EXPECT_EQ(1, scene_.rebinds);
    EXPECT_EQ(0, scene_.HasClockHandMoved());
    EXPECT_EQ(0, scene_.GetCoreManager()->GetRequestCount());
    // Odd positions and odd distances point the hand without a picture.
    scene_.SetShownFrame(2);
    scene_.QV_MoveClockHand(2, 5);
    EXPECT_EQ(5, scene_.GetClockState().nPointTo);
    scene_.QV_MoveClockHand(5, 0);
    RunEngine(5);
    EXPECT_TRUE(scene_.steps.empty());
    EXPECT_EQ(2, scene_.GetClockState().shownFrame);
    // A position outside the sheet is refused and changes nothing.
    for (int bad : {-2, 8, 200}) {
        scene_.SetPointTo(4);
        scene_.QV_MoveClockHand(4, bad);
        EXPECT_EQ(4, scene_.GetClockState().nPointTo) << bad;
    }
    RunEngine(5);
    EXPECT_TRUE(scene_.steps.empty());
}

TEST_F(TurnClockTest, StepShowsTheFirstFrameLeft) {
    struct Case {
        std::vector<int> list;
        int shown;   // -1: nothing shown
        int struck;  // entry made -1
    };
    const Case cases[] = {
        {{3, 2}, 3, 0},
        {{-1, 5, 4}, 5, 1},
        {{8, 1}, 0, 0},           // 8 is position 0
        {{9, -3, 100, 6}, 6, 3},  // entries outside 0..8 are skipped
        {{}, -1, -1},
    };
    for (const Case& c : cases) {
        int frames[10];
        for (int i = 0; i < 10; ++i) frames[i] = i < static_cast<int>(c.list.size()) ? c.list[i] : -1;
        int expected[10];
        std::memcpy(expected, frames, sizeof frames);
        if (c.struck >= 0) expected[c.struck] = -1;
        scene_.SetShownFrame(1);
        scene_.QV_Moveing(frames);
        EXPECT_EQ(c.shown < 0 ? 1 : c.shown, scene_.GetClockState().shownFrame);
        EXPECT_EQ(0, std::memcmp(expected, frames, sizeof frames));
    }
    scene_.QV_Moveing(nullptr);
    EXPECT_EQ(1, scene_.GetClockState().shownFrame);
}

TEST_F(TurnClockTest, StartPointsAtTheSeatWhoseTurnItIs) {
    ASSERT_TRUE(host_.ok());
    struct Case {
        int chair;
        bool discardPhase;
        int position;
        int countdown;
    };
    // Own chair 0 at view 3, chair 1 at view 0, chair 2 at view 2.
    const Case cases[] = {
        {0, true, 6, 15},
        {1, true, 0, 15},
        {2, false, 4, 8},
        {0, false, 6, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chair);
        scene_.ResetTableDisplay();
        scene_.rebinds = 0;
        pane_.starts = 0;
        Turn(c.chair, c.discardPhase, 15, 8);
        scene_.StartTurnClock();
        EXPECT_EQ(1, pane_.starts);
        const TurnClockState& s = scene_.GetClockState();
        EXPECT_EQ(1, s.visible);
        EXPECT_EQ(1, s.warning);
        EXPECT_EQ(c.position, s.nPointTo);
        EXPECT_EQ(c.position, s.shownFrame);
        EXPECT_EQ(c.countdown, s.countdown);
        EXPECT_EQ(c.position == 6 ? 1 : 0, scene_.rebinds);
    }
    // After the hand moved, a second start keeps its place and countdown.
    scene_.QV_MoveClockHand(6, 4);
    scene_.SetCountdown(3);
    Turn(1, true, 15, 8);
    scene_.StartTurnClock();
    EXPECT_EQ(4, scene_.GetClockState().nPointTo);
    EXPECT_EQ(3, scene_.GetClockState().countdown);
    EXPECT_EQ(1, scene_.GetClockState().warning);
}

TEST_F(TurnClockTest, CurrentChairWithoutASeatKeepsTheHandOnItsSheet) {
    ASSERT_TRUE(host_.ok());
    for (int chair : {-1, 3, 7, 100000}) {
        SCOPED_TRACE(chair);
        scene_.ResetTableDisplay();
        scene_.SetPointTo(2);
        scene_.SetShownFrame(2);
        Turn(chair, true, 12, 8);
        scene_.StartTurnClock();
        EXPECT_EQ(2, scene_.GetClockState().nPointTo);
        EXPECT_EQ(2, scene_.GetClockState().shownFrame);
        EXPECT_EQ(12, scene_.GetClockState().countdown);
        scene_.DrawTurnClock();
        EXPECT_EQ(76 * 2, scene_.SourceX(1));
    }
}

TEST_F(TurnClockTest, CountdownWarnsFromFiveAndHandsOverAtZeroPerSeat) {
    ASSERT_TRUE(host_.ok());
    struct Case {
        int chair;
        int view;
        bool offline;
        int seconds;
        int warning;
    };
    const Case cases[] = {
        {0, 3, false, 8, 1}, {1, 0, false, 7, 1}, {2, 2, false, 3, 1},
        {1, 0, true, 7, 1},  {2, 2, true, 6, 1},  {0, 3, false, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chair " << c.chair << " offline " << c.offline);
        scene_.ResetTableDisplay();
        scene_.SetOffline(0, 0);
        scene_.SetOffline(2, 0);
        if (c.offline) scene_.SetOffline(c.view, 1);
        scene_.timeouts = scene_.schedules = scene_.autoSteps = 0;
        app_.sounds.clear();
        Turn(c.chair, true, c.seconds, 8);
        scene_.StartTurnClock();
        scene_.SetWarning(c.warning);
        // Every tick counts down; from 5 to 0 each plays 29000 + the new count.
        std::vector<std::pair<int, unsigned>> sounds;
        for (int k = 1; k <= c.seconds; ++k) {
            const int left = c.seconds - k;
            if (c.warning && left < 6) sounds.emplace_back(29000 + left, 1u);
        }
        TickClock(c.seconds);
        EXPECT_EQ(0, scene_.GetCountdown());
        EXPECT_EQ(sounds, app_.sounds);
        // An offline seat is played for on every tick; an online turn runs out once.
        EXPECT_EQ(c.offline ? c.seconds : 0, scene_.schedules);
        EXPECT_EQ(c.offline ? 0 : 1, scene_.timeouts);
        // At 0 further ticks change nothing.
        TickClock(3);
        EXPECT_EQ(0, scene_.GetCountdown());
        EXPECT_EQ(sounds, app_.sounds);
        EXPECT_EQ(c.offline ? 0 : 1, scene_.timeouts);
        EXPECT_EQ(0, scene_.autoSteps);
    }
}

TEST_F(TurnClockTest, TicksThatAreNotTheClocksOrAreInStandAloneMode) {
    ASSERT_TRUE(host_.ok());
    Turn(0, true, 4, 8);
    scene_.StartTurnClock();
    scene_.OnTimer(kClockTimer + 1);
    scene_.OnTimer(9);
    EXPECT_EQ(4, scene_.GetCountdown());
    app_.standAlone = 1;
    TickClock(2);
    EXPECT_EQ(4, scene_.GetCountdown());
    EXPECT_TRUE(app_.sounds.empty());
    app_.standAlone = 0;
    // With the third time-out in a row every tick runs one auto-play step,
    // the countdown at 0 or not.
    scene_.SetTimeouts(3);
    TickClock(6);
    EXPECT_EQ(6, scene_.autoSteps);
    EXPECT_EQ(0, scene_.GetCountdown());
    scene_.SetTimeouts(2);
    TickClock(1);
    EXPECT_EQ(6, scene_.autoSteps);
}

TEST_F(TurnClockTest, ThePanesClockTimerTicksTheClock) {
    ASSERT_TRUE(host_.ok());
    // The hosting window's own timer: started by the clock, its WM_TIMER
    // reaches the tick; another timer of the window does not.
    app_.tableView = &host_;
    Turn(0, true, 9, 8);
    scene_.StartTurnClock();
    ASSERT_EQ(kClockTimer, host_.GetClockTimerId());
    KillTimer(host_.hwnd(), kClockTimer);  // the test sends the ticks itself
    host_.Send(WM_TIMER, kClockTimer, 0);
    host_.Send(WM_TIMER, kClockTimer, 0);
    host_.Send(WM_TIMER, 4321, 0);
    EXPECT_EQ(7, scene_.GetCountdown());
    app_.tableView = &pane_;
}

// Once the clock is shown, a tick's frame redraws the clock's sprites and
// nothing else, and the host repaints just that; the frames between ticks
// repaint nothing.
TEST_F(TurnClockTest, ASecondTickRedrawsOnlyTheClock) {
    ASSERT_TRUE(host_.ok());
    Turn(0, true, 20, 8);
    scene_.StartTurnClock();
    TickClock(1);  // shows the clock
    for (int i = 0; i < 3; ++i) {
        clock_.Advance(30);
        host_.Tick();
    }
    // An idle frame: nothing is repainted.
    ::ValidateRect(host_.hwnd(), nullptr);
    clock_.Advance(30);
    host_.Tick();
    RECT update = {};
    EXPECT_FALSE(::GetUpdateRect(host_.hwnd(), &update, FALSE));

    TickClock(1);
    EXPECT_EQ(18, scene_.GetCountdown());
    clock_.Advance(30);
    host_.Tick();
    // The clock's sprites: the group, its top-left one pixel inside the clock's rectangle.
    const RECT face = scene_.GetTurnClockRect();
    Entity* group = scene_.ClockSprite(0);
    ASSERT_NE(nullptr, group);
    const RECT clockRect = {face.left + 1, face.top + 1, face.left + 1 + group->GetWidth(),
                            face.top + 1 + group->GetHeight()};
    auto inClock = [&](const RECT& r) {
        RECT u;
        return ::UnionRect(&u, &r, &clockRect) && ::EqualRect(&u, &clockRect);
    };
    const std::vector<RECT>& dirty = scene_.GetRenderer()->GetDirtyRects();
    ASSERT_FALSE(dirty.empty());
    for (const RECT& r : dirty)
        EXPECT_TRUE(inClock(r)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    ASSERT_TRUE(::GetUpdateRect(host_.hwnd(), &update, FALSE));
    EXPECT_TRUE(inClock(update));
}

TEST_F(TurnClockTest, DrawingPlacesTheClockAndShowsItsCells) {
    ASSERT_TRUE(host_.ok());
    Entity* group = scene_.ClockSprite(0);
    ASSERT_NE(nullptr, group);
    scene_.DrawTurnClock();
    EXPECT_FALSE(group->IsVisible());
    // 76 x 76, 10 right of the centre area's left edge, centred in its height;
    // the group's top-left one pixel inside.
    RECT c;
    scene_.GetCentreRect(&c);
    const RECT r = scene_.GetTurnClockRect();
    EXPECT_EQ(c.left + 10, r.left);
    EXPECT_EQ(c.top + (c.bottom - c.top - 76) / 2, r.top);
    EXPECT_EQ(76, r.right - r.left);
    EXPECT_EQ(76, r.bottom - r.top);
    struct Case {
        int frame, countdown, tens, units;
    };
    const Case cases[] = {{6, 37, 3, 7}, {1, 5, 0, 5}, {0, 0, 0, 0}, {4, 99, 9, 9}, {2, 150, 9, 9}};
    for (const Case& k : cases) {
        scene_.SetVisible(1);
        scene_.SetShownFrame(k.frame);
        scene_.SetCountdown(k.countdown);
        scene_.DrawTurnClock();
        EXPECT_TRUE(group->IsVisible());
        EXPECT_EQ(r.left + 1, group->GetLeft());
        EXPECT_EQ(r.top + 1, group->GetTop());
        EXPECT_EQ(76 * k.frame, scene_.SourceX(1));
        EXPECT_EQ(13 * k.tens, scene_.SourceX(2));
        EXPECT_EQ(13 * k.units, scene_.SourceX(3));
    }
    scene_.SetCountdown(-4);
    EXPECT_EQ(0, scene_.GetCountdown());
    scene_.SetVisible(0);
    scene_.DrawTurnClock();
    EXPECT_FALSE(group->IsVisible());
}

}  // namespace
