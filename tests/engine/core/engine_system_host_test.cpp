// The engine in a real host window (under Xvfb): the host sequence, screen
// set-up, input gating, stretching and read-back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/fixtures/engine/engine_test_host.h"
#include "tests/fixtures/engine/fake_app_services.h"

namespace {

// RGB() puts red in the low byte, so RGB(0x20, 0x80, 0xC0) is 0xC08020 as a COLORREF. The
// back-buffer and window read-backs return red in the high byte, so pixel checks compare against
// kFillRgb, never kFill.
constexpr COLORREF kFill = RGB(0x20, 0x80, 0xC0);  // 0x00BBGGRR
constexpr uint32_t kFillRgb = 0x2080C0;            // as read back, 0x00RRGGBB

// Logs lifecycle callbacks in the order they arrive, counts frames, hover ticks and moves, and
// keeps timer ids and click points. The input and hover overrides record first and then call
// EngineSystem, so the engine's own mouse handling still runs.
class RecordingScene : public EngineSystem {
public:
    // The comma operator logs first and then returns canAttach. Setting canAttach to 0 refuses the
    // attach while the call is still recorded.
    int CanAttach() override { return log("CanAttach"), canAttach; }
    int Reset() override {
        log("Reset");
        return EngineSystem::Reset();
    }
    void OnAttach() override { log("OnAttach"); }
    void OnScreenReady() override {
        log("OnScreenReady");
        // Every frame drawn after screen set-up fills with kFill, and the pixel checks in this
        // file depend on that.
        GetRenderer()->SetFillColor(kFill);
    }
    void LoadResources() override { log("LoadResources"); }
    void InitGameData() override { log("InitGameData"); }
    void OnGameStart() override { log("OnGameStart"); }
    void Relayout() override { log("Relayout"); }
    void OnFrame() override { ++frames; }
    void SaveSettings() override { log("SaveSettings"); }
    void OnTimer(UINT_PTR id) override { timers.push_back(id); }
    void OnMouseEnter() override { log("OnMouseEnter"); }
    void OnMouseLeave() override {
        log("OnMouseLeave");
        EngineSystem::OnMouseLeave();
    }
    void OnHoverTick(UINT_PTR id) override {
        ++hoverTicks;
        // Forwarding keeps the engine's hover handling in the path, so enter and leave
        // notifications still come from the engine.
        EngineSystem::OnHoverTick(id);
    }
    void OnLButtonDown(UINT flags, int x, int y) override {
        clicks.push_back({x, y});
        // Without the base call the engine's mouse state would not see the press.
        EngineSystem::OnLButtonDown(flags, x, y);
    }
    void OnMouseMove(UINT flags, int x, int y) override {
        ++moves;
        EngineSystem::OnMouseMove(flags, x, y);
    }

    // Returns 0 so it fits in a comma expression like the one in CanAttach.
    int log(const char* what) {
        calls.push_back(what);
        return 0;
    }
    std::vector<std::string> calls;
    std::vector<UINT_PTR> timers;
    std::vector<POINT> clicks;
    // Starts at 1 so Attach goes ahead unless a test sets it to 0.
    int canAttach = 1;
    int frames = 0;
    int hoverTicks = 0;
    int moves = 0;
};

class HostTest : public ::testing::Test {
protected:
    // The engine reaches the window through services.tableView. The scene uses the manual clock,
    // so time moves only through clock.Advance, starting at 1000.
    void SetUp() override {
        services.tableView = &host;
        scene.GetCoreManager()->SetClock(&clock);
        // Stops each test early if the host window could not be created.
        ASSERT_TRUE(host.ok());
    }
    FakeAppServices services;
    // Members are destroyed in reverse order. The host window goes first, while the scene, clock
    // and services it uses still exist.
    ManualClock clock{1000};
    RecordingScene scene;
    EngineTestHost host{320, 240};
};

TEST_F(HostTest, SequenceFromAttachToGameStart) {
    // Attach logs CanAttach, Reset and OnAttach. FirstUpdate brings OnScreenReady. EnterGame
    // brings the resource, data, game-start and Relayout calls.
    ASSERT_TRUE(host.Attach(&scene));
    host.FirstUpdate();
    host.EnterGame();
    const std::vector<std::string> expected = {"CanAttach",     "Reset",         "OnAttach",
                                               "OnScreenReady", "LoadResources", "InitGameData",
                                               "OnGameStart",   "Relayout"};
    EXPECT_EQ(scene.calls, expected);
    EXPECT_TRUE(scene.IsReady());
    EXPECT_EQ(scene.GetDeviceWidth(), host.clientWidth());
    EXPECT_EQ(scene.GetLogicalWidth(), host.clientWidth());
    // A nonzero id shows the hover timer was started once the game began.
    EXPECT_NE(host.hoverTimerId(), 0u);
}

TEST_F(HostTest, RefusedAttachDoesNothingMore) {
    scene.canAttach = 0;
    EXPECT_FALSE(host.Attach(&scene));
    // A refused attach stops right after CanAttach. No Reset or OnAttach follows, and no mouse
    // controller is made.
    EXPECT_EQ(scene.calls, std::vector<std::string>{"CanAttach"});
    EXPECT_EQ(scene.GetMouseController(), nullptr);
}

TEST_F(HostTest, DeferredScreenComesWithTheGameAndWithoutRelayout) {
    host.Attach(&scene);
    // FirstUpdate(true) holds back the screen set-up, so the scene is not ready until EnterGame
    // builds the screen.
    host.FirstUpdate(true);
    EXPECT_FALSE(scene.IsReady());
    host.EnterGame();
    EXPECT_TRUE(scene.IsReady());
    // begin() + 3 skips the three entries Attach writes. What remains has no Relayout, unlike the
    // immediate path.
    const std::vector<std::string> tail(scene.calls.begin() + 3, scene.calls.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"OnScreenReady", "LoadResources", "InitGameData", "OnGameStart"}));
}

TEST_F(HostTest, InputReachesTheEngineOnlyAfterTheScreen) {
    host.Attach(&scene);
    // MAKELPARAM packs x in the low word and y in the high word. Both messages here are sent
    // before the screen exists, and both are dropped.
    host.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    host.Send(WM_MOUSEMOVE, 0, MAKELPARAM(11, 21));
    EXPECT_TRUE(scene.clicks.empty());
    EXPECT_EQ(scene.moves, 0);
    host.FirstUpdate();
    host.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    host.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(12, 22));  // a press too
    host.Send(WM_MOUSEMOVE, 0, MAKELPARAM(30, 40));
    // The plain press and the double click each arrive as OnLButtonDown, giving two clicks. The
    // second one is at x 12.
    ASSERT_EQ(scene.clicks.size(), 2u);
    EXPECT_EQ(scene.clicks[1].x, 12);
    EXPECT_EQ(scene.moves, 1);
    EXPECT_EQ(scene.GetMouseController()->GetState().x, 30);
    EXPECT_EQ(scene.GetMouseController()->GetState().y, 40);
}

TEST_F(HostTest, FramesAreGatedAndDrawnIntoTheBackBuffer) {
    host.Attach(&scene);
    host.FirstUpdate();
    host.EnterGame();
    // 30 ms is one full animation interval, so this Tick draws a frame.
    clock.Advance(30);
    EXPECT_TRUE(host.Tick());
    EXPECT_EQ(host.BackBufferPixel(0, 0), kFillRgb);
    // Checking opposite corners shows the fill covers the whole back buffer.
    EXPECT_EQ(host.BackBufferPixel(host.clientWidth() - 1, host.clientHeight() - 1), kFillRgb);
    clock.Advance(29);
    // 29 ms after the last frame is one short of the interval, so Tick draws nothing and frames
    // stays at 1.
    EXPECT_FALSE(host.Tick());
    EXPECT_EQ(scene.frames, 1);
    // The paint shows the back buffer in the window.
    host.Paint();
    EXPECT_EQ(host.WindowPixel(5, 5), kFillRgb);
    // Logical and device sizes are equal here, so the frame goes out straight from the back
    // buffer.
    EXPECT_EQ(scene.GetOutput(), EngineSystem::Output::BackBuffer);
    std::string png = "engine_host_frame.png";
    EXPECT_TRUE(host.SaveBackBufferPng(png));
    // The file is written to the working directory and removed once the save has been checked.
    DeleteFileA(png.c_str());
}

TEST_F(HostTest, CommandsArePumpedOnEveryTickEvenWithoutAFrame) {
    // Counts every command the pump hands to OnEvent. It returns 1, which by the pump's rule frees
    // the command's data.
    struct Counting : RecordingScene {
        int OnEvent(EngineCommand) override { return ++events, 1; }
        int events = 0;
    };
    Counting counting;
    counting.GetCoreManager()->SetClock(&clock);
    // A second host window is used, and services.tableView is pointed at it. It is pointed back at
    // the fixture's host before returning, so teardown sees the fixture's own window.
    EngineTestHost other(100, 100);
    services.tableView = &other;
    other.Attach(&counting);
    other.FirstUpdate();
    other.EnterGame();
    clock.Advance(30);
    // This first Tick at +30 ms draws a frame, so the next Tick, with the clock unchanged, has no
    // frame due.
    other.Tick();
    counting.GetCoreManager()->PostCommand(210018, nullptr);
    EXPECT_FALSE(other.Tick());  // no frame due
    // The command still reached OnEvent, so the pump runs on every tick, not only on frame ticks.
    EXPECT_EQ(counting.events, 1);
    // Cleanup runs while the other window still exists. The window is declared after the scene, so
    // it is destroyed first.
    counting.Cleanup();
    services.tableView = &host;
}

TEST_F(HostTest, StretchOnlyWhenLogicalAndDeviceSizesDiffer) {
    host.Attach(&scene);
    host.FirstUpdate();
    host.EnterGame();
    clock.Advance(30);
    host.Tick();
    EXPECT_EQ(scene.GetOutput(), EngineSystem::Output::BackBuffer);

    // A fixed logical size half the device size goes through the stretch.
    RecordingScene fixed;
    fixed.GetCoreManager()->SetClock(&clock);
    EngineTestHost other(200, 160);
    services.tableView = &other;
    other.Attach(&fixed);
    // Set after Attach but before FirstUpdate, so the screen is built at 100 x 80 inside the 200 x
    // 160 window.
    fixed.SetFixedLogicalSize(100, 80);
    other.FirstUpdate();
    other.EnterGame();
    clock.Advance(30);
    other.Tick();
    EXPECT_EQ(fixed.GetLogicalWidth(), 100);
    EXPECT_EQ(fixed.GetDeviceWidth(), other.clientWidth());
    EXPECT_EQ(fixed.GetOutput(), EngineSystem::Output::Stretch);
    // The stretch surface scales with HALFTONE.
    EXPECT_EQ(GetStretchBltMode(fixed.GetStretchSurface().dc), HALFTONE);
    const PixelBuffer& stretched = fixed.GetStretchSurface().pixels;
    ASSERT_NE(stretched.pixels, nullptr);
    EXPECT_EQ(stretched.width, other.clientWidth());
    // Samples the middle row, two pixels from the right edge. A fill pixel there shows the
    // stretched image reaches the full device width.
    EXPECT_EQ(stretched.Pixels32()[static_cast<size_t>(stretched.height / 2) * stretched.width +
                                   stretched.width - 2] &
                  0xFFFFFF,
              kFillRgb);
    other.Paint();
    EXPECT_EQ(other.WindowPixel(other.clientWidth() - 3, other.clientHeight() - 3), kFillRgb);

    // Mouse points are scaled to the logical size.
    other.Send(WM_MOUSEMOVE, 0, MAKELPARAM(150, 99));
    EXPECT_EQ(fixed.GetMouseController()->GetState().x, 100 * 150 / other.clientWidth());
    EXPECT_EQ(fixed.GetMouseController()->GetState().y, 80 * 99 / other.clientHeight());
    fixed.Cleanup();
    services.tableView = &host;
}

TEST_F(HostTest, SizeFollowsTheWindowAndIgnoresMinimising) {
    host.Attach(&scene);
    host.FirstUpdate();
    host.EnterGame();
    // Clearing the log leaves only what the resize itself causes.
    scene.calls.clear();
    // A restored resize to 200 x 100 sets device and logical size and reallocates the back buffer.
    // It brings exactly one Relayout.
    host.Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 100));
    EXPECT_EQ(scene.GetDeviceWidth(), 200);
    EXPECT_EQ(scene.GetLogicalHeight(), 100);
    EXPECT_EQ(scene.GetBackBuffer().pixels.width, 200);
    EXPECT_EQ(scene.calls, std::vector<std::string>{"Relayout"});
    // A minimise reports 0 x 0, and the engine keeps the previous 200-wide buffer instead of
    // shrinking it.
    host.Send(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    EXPECT_EQ(scene.GetDeviceWidth(), 200);
    EXPECT_EQ(scene.GetBackBuffer().pixels.width, 200);
}

TEST_F(HostTest, HoverEntersTicksAndLeavesOnce) {
    host.Attach(&scene);
    host.FirstUpdate();
    host.EnterGame();
    RECT r;
    // GetWindowRect gives screen coordinates. The cursor goes 5 pixels inside the top-left corner,
    // then 50 beyond the bottom-right.
    GetWindowRect(host.hwnd(), &r);
    scene.calls.clear();
    host.SetCursorPoint({r.left + 5, r.top + 5});
    host.HoverTick();
    host.HoverTick();
    host.SetCursorPoint({r.right + 50, r.bottom + 50});
    host.HoverTick();
    host.HoverTick();
    // Two ticks on each side give one enter and one leave. Repeated ticks on the same side add no
    // notification.
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"OnMouseEnter", "OnMouseLeave"}));
    // Only two of the four host ticks reach OnHoverTick.
    EXPECT_EQ(scene.hoverTicks, 2);
}

TEST_F(HostTest, OtherTimersGoToTheScene) {
    host.Attach(&scene);
    host.FirstUpdate();
    host.EnterGame();
    // 10000 is not the engine's own timer, so it goes to the scene's OnTimer unchanged.
    host.Send(WM_TIMER, 10000, 0);
    EXPECT_EQ(scene.timers, std::vector<UINT_PTR>{10000});
}

TEST_F(HostTest, CursorRequestAppliesTheChosenCursor) {
    host.Attach(&scene);
    host.FirstUpdate();
    // Laid out like a real WM_SETCURSOR lParam, with the hit-test code in the low word and the
    // mouse message in the high word.
    const LPARAM hit = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    // IDC_HAND is a resource id cast to a pointer. The arrow is set first, so finding the hand
    // afterwards shows the message handler applied the chosen cursor.
    scene.SetCursorByName(reinterpret_cast<const char*>(IDC_HAND));
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    // TRUE means the host handled the message and did not pass it on.
    EXPECT_EQ(host.Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(host.hwnd()), hit), TRUE);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
}

TEST_F(HostTest, DestroyCleansUpAndLateCallsDoNothing) {
    host.Attach(&scene);
    host.FirstUpdate();
    host.EnterGame();
    clock.Advance(30);
    host.Tick();
    host.Destroy();
    // Destroy kills the timers once, saves settings as the scene's last callback, and drops
    // readiness, output and every control.
    EXPECT_EQ(host.killTimersCalls(), 1);
    EXPECT_EQ(scene.calls.back(), "SaveSettings");
    EXPECT_FALSE(scene.IsReady());
    EXPECT_EQ(scene.GetOutput(), EngineSystem::Output::None);
    EXPECT_EQ(scene.GetCoreManager()->GetControlCount(), 0u);
    // A late paint and late input reach nothing.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(scene.Present(screen), 0);
    ReleaseDC(nullptr, screen);
    scene.OnLButtonDown(0, 1, 1);
    scene.OnMouseMove(0, 2, 2);
    scene.Draw();
    scene.InitScreen(nullptr, 10, 10);
    EXPECT_FALSE(scene.IsReady());
}

TEST_F(HostTest, DebugOverlayOutlinesTheDirtyRectangles) {
    host.Attach(&scene);
    host.FirstUpdate();
    host.EnterGame();
    // With dirty rectangles shown, frames go out through the overlay, not the back buffer.
    scene.SetShowDirtyRects(1);
    // Invalidating the whole screen makes sure the frame has at least one dirty rectangle to
    // outline.
    scene.GetRenderer()->InvalidateRect(scene.GetScreenRect());
    clock.Advance(30);
    ASSERT_TRUE(host.Tick());
    ASSERT_EQ(scene.GetOutput(), EngineSystem::Output::Overlay);
    ASSERT_FALSE(scene.GetRenderer()->GetDirtyRects().empty());
    const RECT d = scene.GetRenderer()->GetDirtyRects().front();
    const PixelBuffer& overlay = scene.GetOverlay().pixels;
    // The mask drops the top byte and keeps only the colour.
    auto at = [&](int x, int y) {
        return overlay.Pixels32()[static_cast<size_t>(y) * overlay.width + x] & 0xFFFFFF;
    };
    EXPECT_EQ(at(d.left + 1, d.top), 0x27FE2Du);                   // the pen, RGB 0x27 0xFE 0x2D
    // Two pixels in from the corner lies inside the outline, so it holds the frame's fill.
    EXPECT_EQ(at(d.left + 2, d.top + 2), kFillRgb);                // inside: the frame
    // The pen is drawn only on the overlay copy, so the back buffer keeps the plain frame.
    EXPECT_EQ(host.BackBufferPixel(d.left + 1, d.top), kFillRgb);  // the frame itself is untouched
    host.Paint();
    EXPECT_EQ(host.WindowPixel(d.left + 1, d.top), 0x27FE2Du);
}

// Rectangles as text, for comparing lists.
std::string Rects(const std::vector<RECT>& rects) {
    // Writes each rectangle as {left,top,right,bottom} with no separator. Lists compare as
    // strings, in order, and print readably on failure.
    std::string text;
    for (const RECT& r : rects)
        text += "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                "," + std::to_string(r.bottom) + "}";
    return text;
}

// What the host repaints after a frame: the frame's dirty rectangles cut to
// the screen, nothing after a frame that drew nothing, one box around many
// rectangles, the whole screen after a resize or with a debug overlay.
TEST_F(HostTest, ChangedRectsAreWhatTheFrameDrew) {
    host.Attach(&scene);
    host.FirstUpdate();
    host.EnterGame();
    const RECT screen = scene.GetScreenRect();
    scene.Draw();  // the fill colour set at the screen's set-up
    // The first Draw after set-up repaints everything, so the changed list is the whole screen.
    EXPECT_EQ(Rects(scene.TakeChangedRects()), Rects({screen}));
    SceneRenderer* renderer = scene.GetRenderer();
    struct Case {
        const char* what;
        std::vector<RECT> marked;  // even sizes: dirty exactly as marked
        std::vector<RECT> changed;
        int overlay;
    };
    std::vector<RECT> many;
    // Rectangle i spans x 12i to 12i+6 and y 2i to 2i+4. For i = 0 to 19 the box around them all
    // is {0, 0, 12*19+6 = 234, 2*19+4 = 42}.
    for (int i = 0; i < 20; ++i) many.push_back({12 * i, 2 * i, 12 * i + 6, 2 * i + 4});
    // The screen is 320 x 240, so {300,220,340,260} is cut to {300,220,320,240}.
    const Case cases[] = {
        {"nothing dirty", {}, {}, 0},
        {"one rectangle", {{40, 30, 60, 50}}, {{40, 30, 60, 50}}, 0},
        {"cut to the screen", {{300, 220, 340, 260}}, {{300, 220, 320, 240}}, 0},
        {"many: one box", many, {{0, 0, 234, 42}}, 0},
        // The frame's merge leaves {2,20,8,26} before {0,0,10,40}, which holds it
        // and takes its place; {36,26,64,54} takes the place of {40,30,60,50}.
        {"a later rectangle holding an earlier one takes its place",
         {{2, 20, 8, 26}, {0, 0, 10, 10}, {0, 30, 10, 40}, {40, 30, 60, 50}, {36, 26, 64, 54}},
         {{0, 0, 10, 40}, {36, 26, 64, 54}},
         0},
        {"debug overlay", {{40, 30, 60, 50}}, {screen}, 1},
    };
    for (const Case& c : cases) {
        scene.SetShowFrameTime(c.overlay);
        for (const RECT& r : c.marked) renderer->InvalidateRect(r);
        clock.Advance(30);
        scene.Draw();
        // c.what names the failing case in the message.
        EXPECT_EQ(Rects(scene.TakeChangedRects()), Rects(c.changed)) << c.what;
        // A second take right after the first must come back empty.
        EXPECT_TRUE(scene.TakeChangedRects().empty()) << c.what;  // taken once
    }
    scene.SetShowFrameTime(0);
    HDC dc = GetDC(host.hwnd());
    // A resize marks the whole new 200 x 100 screen as changed, whatever was dirty before.
    scene.Resize(dc, 200, 100);
    ReleaseDC(host.hwnd(), dc);
    EXPECT_EQ(Rects(scene.TakeChangedRects()), Rects({{0, 0, 200, 100}}));
}

TEST_F(HostTest, InvisibleMainWindowDrawsNothing) {
    host.Attach(&scene);
    host.FirstUpdate();
    host.EnterGame();
    clock.Advance(30);
    host.Tick();
    ASSERT_EQ(host.BackBufferPixel(1, 1), kFillRgb);
    // With the main window hidden, the red fill set below must not reach the back buffer on this
    // Tick.
    services.mainWindowVisible = false;
    clock.Advance(30);
    scene.GetRenderer()->SetFillColor(RGB(255, 0, 0));
    host.Tick();
    EXPECT_EQ(host.BackBufferPixel(1, 1), kFillRgb);
    services.mainWindowVisible = true;
    clock.Advance(30);
    host.Tick();
    // Once the window is visible again, the frame uses the red fill. RGB(255, 0, 0) reads back
    // with red in the high byte.
    EXPECT_EQ(host.BackBufferPixel(1, 1), 0xFF0000u);
}

TEST(HostTimers, FrameTimerIdZeroDrivesFrames) {
    FakeAppServices services;
    RecordingScene scene;  // the system clock
    // Timers mode drives frames from real window timers. No manual clock is set, so the scene runs
    // on the system clock.
    EngineTestHost host(120, 90, EngineTestHost::Mode::Timers);
    services.tableView = &host;
    ASSERT_TRUE(host.ok());
    host.Attach(&scene);
    host.FirstUpdate();
    host.EnterGame();
    // Real timers: wait for the first frames, bounded.
    DWORD start = GetTickCount();
    // Waits for at least two frames, pumping messages, but gives up after 3000 ms. Unsigned
    // subtraction of tick counts stays correct across a wrap.
    while (scene.frames < 2 && GetTickCount() - start < 3000) {
        host.PumpMessages();
        Sleep(5);
    }
    EXPECT_GE(scene.frames, 2);
    EXPECT_EQ(host.BackBufferPixel(3, 3), kFillRgb);
}

}  // namespace
