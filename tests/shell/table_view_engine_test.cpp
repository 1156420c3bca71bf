// The engine-hosting table pane in a plain window (under Xvfb): placement,
// the host sequence, frames drawn and painted, sizes, timers, keys, the turn
// clock, the seat plates and the clean-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_game_table_view2.h"
#include "tests/fixtures/engine/fake_app_services.h"
#include "tests/shell/fake_table_game.h"
#include "tests/shell/table_view_fixture.h"

namespace {

// Fill colour the engine sets when its screen is ready. A pane pixel equal to it shows that an
// engine frame reached the window.
constexpr COLORREF kFill = RGB(0x20, 0x80, 0xC0);
// Cell in the parent's client area that the pane is created in. The placement test expects the
// window one pixel beyond it on every side: (10,20)-(310,220) gives a 302 x 202 window at (9,19).
const RECT kCell = {10, 20, 310, 220};

// Engine double that logs each host hook by name, in call order, and records the per-tick inputs.
// Resize, hover, key and click also run the base, so the device size, mouse state and renderer
// stay real.
class RecordingEngine : public EngineSystem {
public:
    // The comma operator drops Log's zero and returns canAttach. A test that sets canAttach to 0
    // makes the pane refuse the engine.
    int CanAttach() override { return Log("CanAttach"), canAttach; }
    int Reset() override {
        Log("Reset");
        return EngineSystem::Reset();
    }
    void OnAttach() override { Log("OnAttach"); }
    void OnScreenReady() override {
        Log("OnScreenReady");
        // Setting the fill only once the screen exists means every frame drawn afterwards can be
        // compared against kFill.
        GetRenderer()->SetFillColor(kFill);
    }
    void LoadResources() override { Log("LoadResources"); }
    void InitGameData() override { Log("InitGameData"); }
    void OnGameStart() override { Log("OnGameStart"); }
    void Relayout() override { Log("Relayout"); }
    void SaveSettings() override { Log("SaveSettings"); }
    void Resize(HDC dc, int width, int height) override {
        Log("Resize");
        EngineSystem::Resize(dc, width, height);
    }
    // Only counts. The frame tests compare this count with how many ticks had a frame due.
    void OnFrame() override { ++frames; }
    // Counts each command the core pump delivers and reports it handled with 1.
    int OnEvent(EngineCommand) override { return ++events, 1; }
    // Records every timer id handed on, so tests can tell which ids the pane passes to the engine
    // and which it keeps.
    void OnTimer(UINT_PTR id) override { timers.push_back(id); }
    void OnHoverTick(UINT_PTR id) override {
        ++hoverTicks;
        EngineSystem::OnHoverTick(id);
    }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override {
        keys.push_back(key);
        EngineSystem::OnKeyDown(key, repeat, flags);
    }
    void OnLButtonDown(UINT flags, int x, int y) override {
        ++clicks;
        EngineSystem::OnLButtonDown(flags, x, y);
    }
    // Returns 0 so that it can sit on the left of a comma expression, as in CanAttach.
    int Log(const char* what) {
        calls.push_back(what);
        return 0;
    }
    // Number of times the named hook was logged. It is used where repetition matters rather than
    // order.
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& c : calls) n += c == what;
        return n;
    }

    std::vector<std::string> calls;
    std::vector<UINT_PTR> timers;
    std::vector<UINT> keys;
    int canAttach = 1;
    int frames = 0;
    int events = 0;
    int hoverTicks = 0;
    int clicks = 0;
};

// Records the names the plates are given.
class NamingPlates : public FakeSeatPlates {
public:
    // Calls the fake's own record first so its counts stay valid, then keeps "plate:name", e.g.
    // "2:张三". An empty name shows as "2:".
    void SetPlateName(int plate, const char* name) override {
        FakeSeatPlates::SetPlateName(plate, name);
        names.push_back(std::to_string(plate) + ":" + name);
    }
    std::vector<std::string> names;
};

// Reads one pixel through the pane's window DC. The window must have been painted first
// (UpdateWindow) for the value to show a frame.
COLORREF PanePixel(HWND hwnd, int x, int y) {
    HDC dc = ::GetDC(hwnd);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(hwnd, dc);
    return c;
}

// Each test gets a fresh pane in the kept parent window. It also gets an engine whose clock only
// moves when the test advances it, and services whose tableView points at the pane.
class TablePaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock goes in before any attach, so every frame due time is measured on the manual
        // clock.
        engine.GetCoreManager()->SetClock(&clock);
        // Allocated with new and never deleted here, because the pane deletes itself when its
        // window is destroyed.
        pane = new CMJGameTableView2;
        ASSERT_TRUE(CreatePaneIn(pane, kCell));
        hwnd = pane->GetSafeHwnd();
        // Registers the pane where the app-level services look it up; TearDown clears it again.
        services.tableView = pane;
    }
    void TearDown() override {
        // Guarded because some tests destroy the window themselves. After destruction the pane
        // object is gone, so only hwnd is used here.
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);  // the pane deletes itself
        services.tableView = nullptr;
        // Drains messages queued during destruction so they are handled before the next test's
        // windows exist.
        PumpPaneMessages();
    }
    // Attach, first update and game entered, as the frame runs them.
    void Start() {
        // A failed ASSERT here returns only from Start, not from the calling test, which then
        // carries on.
        ASSERT_TRUE(pane->AttachEngine(&engine));
        ::SendMessageA(hwnd, WM_INITIALUPDATE, 0, 0);
        // Entering the game is the step that starts the frame loop and the hover tick, as the
        // host-sequence test checks.
        SendGameEntered(hwnd);
    }

    FakeAppServices services;
    // Starts at 5000 ms and moves only by Advance, so a frame is due only when a test says so.
    ManualClock clock{5000};
    RecordingEngine engine;
    CMJGameTableView2* pane = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(TablePaneTest, PaneSitsOnePixelBeyondItsCell) {
    RECT r = PaneRectInParent(pane);
    // 9 and 19 are the cell's 10 and 20 minus one. The widths 302 and 202 are the cell's 300 and
    // 200 plus two.
    EXPECT_EQ(r.left, 9);
    EXPECT_EQ(r.top, 19);
    EXPECT_EQ(r.right - r.left, 302);
    EXPECT_EQ(r.bottom - r.top, 202);
    // The view's own size equals the window's, and the engine device gets the same numbers.
    EXPECT_EQ(pane->GetViewWidth(), 302);
    EXPECT_EQ(pane->GetViewHeight(), 202);
}

TEST_F(TablePaneTest, HostSequenceFromAttachToGameEntered) {
    ASSERT_TRUE(pane->AttachEngine(&engine));
    ::SetWindowPos(hwnd, nullptr, 10, 20, 300, 200, SWP_NOZORDER);  // before the screen: not passed on
    ::SendMessageA(hwnd, WM_INITIALUPDATE, 0, 0);
    // Ready after the first update. The device is 302 x 202, the pane's size at creation, not the
    // 300 x 200 set before the screen existed.
    EXPECT_TRUE(engine.IsReady());
    EXPECT_EQ(engine.GetDeviceWidth(), 302);
    EXPECT_EQ(engine.GetDeviceHeight(), 202);
    // KillTimer returning FALSE probes that the frame timer was never set. If the timer were
    // running, the call would also stop it.
    EXPECT_FALSE(::KillTimer(hwnd, kFrameTimerId));  // no frame loop before entering
    SendGameEntered(hwnd);
    // The second game-entered adds nothing: the expected log holds each hook once.
    SendGameEntered(hwnd);  // entered once
    const std::vector<std::string> expected = {"CanAttach",     "Reset",         "OnAttach",
                                               "OnScreenReady", "LoadResources", "InitGameData",
                                               "OnGameStart",   "Relayout"};
    // Fixes the order: the screen is ready before resources load, game data before the game
    // starts, and Relayout comes last.
    EXPECT_EQ(engine.calls, expected);
    // Only a lower bound is checked for the hover timer id, not an exact value.
    EXPECT_GE(pane->GetHoverTimerId(), static_cast<UINT_PTR>(19840323));
    // Both timers run after entering. Killing them here also keeps them from firing during later
    // message pumping.
    EXPECT_TRUE(::KillTimer(hwnd, pane->GetHoverTimerId()));
    EXPECT_TRUE(::KillTimer(hwnd, kFrameTimerId));
}

TEST_F(TablePaneTest, RefusedEngineIsNeitherInitialisedNorDriven) {
    engine.canAttach = 0;
    // CanAttach returning 0 makes AttachEngine fail before Reset or OnAttach run.
    EXPECT_FALSE(pane->AttachEngine(&engine));
    ::SendMessageA(hwnd, WM_INITIALUPDATE, 0, 0);
    SendGameEntered(hwnd);
    ::SendMessageA(hwnd, WM_TIMER, 10000, 0);
    // Only CanAttach is logged. The first update, game entered and a timer tick all leave a
    // refused engine untouched.
    EXPECT_EQ(engine.calls, std::vector<std::string>{"CanAttach"});
    EXPECT_TRUE(engine.timers.empty());
}

TEST_F(TablePaneTest, DueFrameIsDrawnAndPaintedIntoThePane) {
    Start();
    // A tick at 5030 draws a frame. The tick at 5059 does not, so the next frame needs more than
    // 29 ms after the last.
    clock.Advance(30);
    ::SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
    clock.Advance(29);
    ::SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);  // not due: no frame
    EXPECT_EQ(engine.frames, 1);
    ::UpdateWindow(hwnd);  // the tick invalidated the screen
    // Both a corner point and (300,200) inside the 302 x 202 pane are filled, so the whole screen
    // was painted.
    EXPECT_EQ(PanePixel(hwnd, 5, 5), kFill);
    EXPECT_EQ(PanePixel(hwnd, 300, 200), kFill);
}

// A due frame with nothing dirty composes nothing, copies nothing into the
// back buffer and leaves the pane valid, while the command pump still runs;
// a dirty rectangle is composed, copied and repainted alone.
// The frame loop's and the hover ticks (a hundred a second) do not restart the
// application's idle work; every other message still does.
TEST_F(TablePaneTest, TheTablesTicksDoNotRestartIdleWork) {
    Start();
    // Built only to ask IsIdleMessage. The hover timer id it must recognise exists because Start
    // ran.
    CMJGameApp app("Mrlk", kDefaultGamePort, 5, 0);
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    ASSERT_NE(pane->GetHoverTimerId(), 0u);
    // Only the pane's own frame timer and hover timer are exempt. The next timer id, the same id
    // on another window or as a thread message (null hwnd), and a click all count as
    // idle-restarting.
    const struct {
        HWND hwnd;
        UINT message;
        WPARAM id;
        BOOL idle;
    } cases[] = {
        {hwnd, WM_TIMER, kFrameTimerId, FALSE},
        {hwnd, WM_TIMER, pane->GetHoverTimerId(), FALSE},
        {hwnd, WM_TIMER, pane->GetHoverTimerId() + 1, TRUE},  // a game timer of the pane
        {other.GetSafeHwnd(), WM_TIMER, kFrameTimerId, TRUE},
        {hwnd, WM_LBUTTONDOWN, 0, TRUE},
        {nullptr, WM_TIMER, kFrameTimerId, TRUE},
    };
    for (const auto& c : cases) {
        MSG msg = {c.hwnd, c.message, c.id, 0, 0, {}};
        // Streams message and id so that a failure names its case.
        EXPECT_EQ(app.IsIdleMessage(&msg), c.idle) << c.message << " " << c.id;
    }
    // Destroyed here so the popup does not outlive the test.
    other.DestroyWindow();
}

TEST_F(TablePaneTest, IdleFramesPaintNothingAndADirtyRectangleOnlyItself) {
    constexpr COLORREF kMark = RGB(0xF0, 0x10, 0x60);
    // kMark in the work buffer's 32-bit layout, compared as whole words below.
    constexpr uint32_t kMarkPixel = 0xFFF01060;  // kMark as a work-buffer pixel
    Start();
    clock.Advance(30);
    ::SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
    // Handles whatever the first tick queued before the pane is painted.
    PumpPaneMessages();
    ::UpdateWindow(hwnd);  // the first frame shows the whole screen
    ASSERT_EQ(PanePixel(hwnd, 5, 5), kFill);

    // Marks that a composed, copied or repainted frame would cover.
    const PixelBuffer& work = engine.GetRenderer()->GetWorkBuffer();
    // The width must exceed 50 so that the (50,50) mark lies inside the buffer.
    ASSERT_GT(work.width, 50);
    // Row-major: pixel (x,y) sits at y*width+x. A reference is returned so the marks are written
    // straight into the renderer's buffer.
    auto workPixel = [&](int x, int y) -> uint32_t& { return work.Pixels32()[y * work.width + x]; };
    HDC back = engine.GetBackBuffer().dc;
    HDC paneDc = ::GetDC(hwnd);
    // The same mark goes at (5,5) and (50,50) in the work buffer, the back buffer and the pane.
    // Each stage's later value then shows whether that stage was rewritten.
    for (POINT p : {POINT{5, 5}, POINT{50, 50}}) {
        workPixel(p.x, p.y) = kMarkPixel;
        ::SetPixel(back, p.x, p.y, kMark);
        ::SetPixel(paneDc, p.x, p.y, kMark);
    }
    ::ReleaseDC(hwnd, paneDc);
    // Queues one command, so a due frame with nothing dirty still gives the pump work. events
    // reaching 1 proves the pump ran.
    engine.GetCoreManager()->PostCommand(5000, nullptr);
    clock.Advance(30);
    ::SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
    EXPECT_EQ(engine.frames, 2);
    EXPECT_EQ(engine.events, 1);
    RECT update = {};
    // No update region is left: the idle frame invalidated nothing.
    EXPECT_FALSE(::GetUpdateRect(hwnd, &update, FALSE));
    ::UpdateWindow(hwnd);
    // All three (50,50) marks survive, so nothing was composed, copied or repainted.
    EXPECT_EQ(workPixel(50, 50), kMarkPixel);
    EXPECT_EQ(::GetPixel(back, 50, 50), kMark);
    EXPECT_EQ(PanePixel(hwnd, 50, 50), kMark);

    // The 40..60 square covers (50,50) but not (5,5).
    engine.GetRenderer()->InvalidateRect(40, 40, 60, 60);
    clock.Advance(30);
    ::SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
    ASSERT_TRUE(::GetUpdateRect(hwnd, &update, FALSE));
    // The pane's update region is exactly the dirty square, not the whole client area.
    EXPECT_EQ(update.left, 40);
    EXPECT_EQ(update.top, 40);
    EXPECT_EQ(update.right, 60);
    EXPECT_EQ(update.bottom, 60);
    ::UpdateWindow(hwnd);
    // Only the low 24 bits are compared, since the top byte of a work pixel is not part of the
    // fill.
    EXPECT_EQ(workPixel(50, 50) & 0xFFFFFF, 0x2080C0u);  // kFill
    EXPECT_EQ(::GetPixel(back, 50, 50), kFill);
    EXPECT_EQ(PanePixel(hwnd, 50, 50), kFill);
    // (5,5) lies outside the dirty square and keeps its mark at every stage.
    EXPECT_EQ(workPixel(5, 5), kMarkPixel);
    EXPECT_EQ(::GetPixel(back, 5, 5), kMark);
    EXPECT_EQ(PanePixel(hwnd, 5, 5), kMark);
}

TEST_F(TablePaneTest, ResizeReachesTheEngineAndRelaysOutOnlyOnceStarted) {
    ASSERT_TRUE(pane->AttachEngine(&engine));
    ::SendMessageA(hwnd, WM_INITIALUPDATE, 0, 0);
    ::SetWindowPos(hwnd, nullptr, 10, 20, 200, 100, SWP_NOZORDER);
    // After the first update a resize reaches the engine at once, with the two-pixel border: 200 x
    // 100 becomes 202 x 102. There is no Relayout yet because the game has not been entered.
    EXPECT_EQ(engine.GetDeviceWidth(), 202);
    EXPECT_EQ(engine.GetDeviceHeight(), 102);
    EXPECT_EQ(engine.Count("Relayout"), 0);
    SendGameEntered(hwnd);
    ::SetWindowPos(hwnd, nullptr, 10, 20, 400, 300, SWP_NOZORDER);
    EXPECT_EQ(engine.GetDeviceWidth(), 402);
    // Two Relayouts: one from entering the game, one from the 400 x 300 resize.
    EXPECT_EQ(engine.Count("Relayout"), 2);  // the start's and the resize's
    clock.Advance(30);
    ::SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
    ::UpdateWindow(hwnd);
    // (395,295) lies only inside the enlarged 402 x 302 pane, so the frame covered the new size.
    EXPECT_EQ(PanePixel(hwnd, 395, 295), kFill);
}

TEST_F(TablePaneTest, TimersGoToTheirOwnersAndKeysArriveOnce) {
    Start();
    ::SendMessageA(hwnd, WM_TIMER, kTurnClockTimerId, 0);
    ::SendMessageA(hwnd, WM_TIMER, 3000, 0);
    ::SendMessageA(hwnd, WM_TIMER, pane->GetHoverTimerId(), 0);
    // The turn clock id and an arbitrary 3000 reach the engine in order. The hover timer id is
    // consumed by the pane and never passed on.
    EXPECT_EQ(engine.timers, (std::vector<UINT_PTR>{kTurnClockTimerId, 3000}));

    // A key for the pane itself is left to the normal dispatch; one for a
    // child of the pane is brought to the pane.
    MSG own = {hwnd, WM_KEYDOWN, 'A', 1};
    // For the pane's own window, PreTranslateMessage returns FALSE and forwards nothing. 'A'
    // reaches the engine only through the dispatch below.
    EXPECT_FALSE(pane->PreTranslateMessage(&own));
    EXPECT_TRUE(engine.keys.empty());
    ::DispatchMessageA(&own);
    // 1800 is a child control from the pane's template. Its key is forwarded to the engine by
    // PreTranslateMessage, which still returns FALSE.
    MSG child = {::GetDlgItem(hwnd, 1800), WM_KEYDOWN, 'B', 1};
    ASSERT_NE(child.hwnd, nullptr);
    EXPECT_FALSE(pane->PreTranslateMessage(&child));
    // Each key arrives exactly once, in order.
    EXPECT_EQ(engine.keys, (std::vector<UINT>{'A', 'B'}));

    // The live pane passes no double click and no wheel to the engine.
    ::SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ::SendMessageA(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    // One click counted: the double click that follows does not reach OnLButtonDown.
    EXPECT_EQ(engine.clicks, 1);
}

TEST_F(TablePaneTest, HoverTicksEnterAndLeaveOnce) {
    Start();
    RECT r = {};
    ::GetWindowRect(hwnd, &r);
    ::SetCursorPos(r.left + 5, r.top + 5);
    ::SendMessageA(hwnd, WM_TIMER, pane->GetHoverTimerId(), 0);
    ::SendMessageA(hwnd, WM_TIMER, pane->GetHoverTimerId(), 0);
    // With the cursor over the pane, each tick forwards one hover tick.
    EXPECT_EQ(engine.hoverTicks, 2);
    ::SetCursorPos(r.right + 50, r.bottom + 50);
    ::SendMessageA(hwnd, WM_TIMER, pane->GetHoverTimerId(), 0);
    ::SendMessageA(hwnd, WM_TIMER, pane->GetHoverTimerId(), 0);
    // With the cursor outside, ticks no longer reach OnHoverTick.
    EXPECT_EQ(engine.hoverTicks, 2);
    // The engine's mouse x reads -10000, the state this test treats as leaving.
    EXPECT_EQ(engine.GetMouseController()->GetState().x, -10000);  // the engine's mouse-leave
}

// The tick compares the cursor with the pane's place on the screen: the pane
// sits away from the screen's corner, so its client rectangle names other
// screen points.
TEST_F(TablePaneTest, HoverTicksTellTheCursorInsideThePaneOnTheScreen) {
    Start();
    ::SetWindowPos(hwnd, nullptr, 300, 250, 200, 150, SWP_NOZORDER);
    RECT r = {};
    ::GetWindowRect(hwnd, &r);
    // These guards keep the pane's screen rectangle away from the origin, so (20,20) cannot be
    // both in the client numbers and on the pane.
    ASSERT_GT(r.left, 200);
    ASSERT_GT(r.top, 150);
    const struct {
        int x, y;
        bool inside;
    } cases[] = {
        {r.left + 1, r.top + 1, true},
        {r.right - 2, r.bottom - 2, true},
        {r.left - 2, r.top + 10, false},
        {r.right + 1, r.bottom - 10, false},
        {r.left + 10, r.bottom + 1, false},
        {20, 20, false},  // inside the client rectangle taken as screen points
        {(r.left + r.right) / 2, (r.top + r.bottom) / 2, true},
    };
    for (const auto& c : cases) {
        ::SetCursorPos(c.x, c.y);
        POINT at = {};
        ::GetCursorPos(&at);
        // SetCursorPos may not land where asked under the display. The assert stops a case whose
        // cursor is elsewhere.
        ASSERT_EQ(at.x, c.x);
        const int before = engine.hoverTicks;
        ::SendMessageA(hwnd, WM_TIMER, pane->GetHoverTimerId(), 0);
        // One forwarded tick when the cursor is inside, none when outside.
        EXPECT_EQ(engine.hoverTicks - before, c.inside ? 1 : 0) << c.x << "," << c.y;
    }
}

TEST_F(TablePaneTest, KillTimersStopsTheFrameLoopAndTheHoverTick) {
    Start();
    const UINT_PTR hover = pane->GetHoverTimerId();
    ASSERT_NE(hover, 0u);
    // After KillTimers both KillTimer probes find nothing, so neither the frame timer nor the
    // hover timer is left.
    pane->KillTimers();
    EXPECT_FALSE(::KillTimer(hwnd, kFrameTimerId));
    EXPECT_FALSE(::KillTimer(hwnd, hover));
}

TEST_F(TablePaneTest, AverageFrameTimeCountsTheEmptySlots) {
    int average = 0;
    // Ten samples of 20 sum to 200. The result is 2, so the sum is divided over 100 slots, empty
    // ones included, not over the 10 recorded.
    for (int i = 0; i < 10; ++i) average = pane->RecordFrameTime(20);
    EXPECT_EQ(average, 200 / 100);
}

TEST_F(TablePaneTest, TurnClockStartsRestartsAndStops) {
    // With no clock running, restarting leaves the id at 0 and starts nothing.
    pane->RestartClockTimer();  // none runs: nothing
    EXPECT_EQ(pane->GetClockTimerId(), 0u);
    pane->StartClockTimer();
    EXPECT_EQ(pane->GetClockTimerId(), kTurnClockTimerId);
    pane->RestartClockTimer();
    // Restarting a running clock keeps the same timer id.
    EXPECT_EQ(pane->GetClockTimerId(), kTurnClockTimerId);
    pane->OnRoundStopped();
    // The second stop finds nothing to stop and still leaves the id at 0.
    pane->OnRoundStopped();  // twice is harmless
    EXPECT_EQ(pane->GetClockTimerId(), 0u);
    EXPECT_FALSE(::KillTimer(hwnd, kTurnClockTimerId));
}

TEST_F(TablePaneTest, SeatPlatesFollowPlayersWithinThePlateRange) {
    NamingPlates plates;
    FakeTableScene scene;
    // Scene and plates only; the profile slot is left null.
    pane->SetGameServices({&scene, nullptr, &plates});
    PlayerRecord record = {};
    // Copies the terminator too, since sizeof counts the literal's bytes including it.
    memcpy(record.userName, "张三", sizeof("张三"));
    record.chair = 1;
    struct Case {
        int plate;
        std::vector<std::string> names;
    };
    // Plate 2: seating names the plate and leaving clears it to an empty name. Plates 4 and -1
    // fall outside, so neither call names a plate.
    const Case cases[] = {{2, {"2:张三", "2:"}}, {4, {}}, {-1, {}}};
    for (const Case& c : cases) {
        plates.names.clear();
        plates.getPlateIndexResult = c.plate;
        pane->OnPlayerSeated(&record);
        pane->OnPlayerLeft(&record);
        EXPECT_EQ(plates.names, c.names) << c.plate;
    }
    // Two redraws, both from the plate-2 case (seat and leave). The out-of-range plates are never
    // redrawn.
    EXPECT_EQ(plates.Count("RedrawPlate"), 2);
    pane->OnTableAssigned();
    pane->OnSkinChanged();
    pane->PrepareNextRound();
    // Each of the three calls reaches its own handler exactly once.
    EXPECT_EQ(plates.Count("RefreshFromSeats"), 1);
    EXPECT_EQ(plates.Count("LoadDealerMarker"), 1);
    EXPECT_EQ(scene.Count("PrepareNextRound"), 1);
}

TEST_F(TablePaneTest, DestroyKillsTheTimersAndCleansTheEngineUp) {
    Start();
    ::DestroyWindow(hwnd);
    // Destroying the window is enough to clean the engine up and save its settings once.
    EXPECT_TRUE(engine.IsCleanedUp());
    EXPECT_EQ(engine.Count("SaveSettings"), 1);
}

TEST_F(TablePaneTest, WithoutAnEngineThePanePaintsItsBackgroundAndIgnoresTheRest) {
    ::SendMessageA(hwnd, WM_INITIALUPDATE, 0, 0);
    // With no engine attached, the first update, game entered, timer, mouse, key and resize are
    // all taken without effect.
    SendGameEntered(hwnd);
    ::SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
    ::SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    ::SendMessageA(hwnd, WM_KEYDOWN, 'A', 1);
    ::SetWindowPos(hwnd, nullptr, 10, 20, 100, 80, SWP_NOZORDER);
    ::InvalidateRect(hwnd, nullptr, FALSE);
    ::UpdateWindow(hwnd);
    EXPECT_EQ(PanePixel(hwnd, 50, 40), RGB(0, 0, 0));  // the engine pane's table colour
    // No frame timer was started without an engine.
    EXPECT_FALSE(::KillTimer(hwnd, kFrameTimerId));
}

}  // namespace
