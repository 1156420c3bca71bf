/*
 * Checks CWaitBar's six-cell gradient and its motion: SetColors puts the main colour in cell 3 and
 * moves the other cells toward the second colour by their distance from cell 3, Rotate shifts the
 * pattern one cell in the direction SetForward chose, PaintStrip splits a rectangle into the
 * cells, and a kTimerId WM_TIMER rotates the bar and paints the subclassed window.
 */
#include <gtest/gtest.h>

#include "shell/controls/wait_bar.h"

namespace {

COLORREF Rgb(int r, int g, int b) { return RGB(r, g, b); }

}  // namespace

TEST(WaitBar, GradientOfTheWaitDialogDefaults) {
    CWaitBar bar;
    // Each channel steps by (second − main) / 3, truncated, giving (23, 26, 13), so cell 0, three
    // steps out, gets blue 26 + 39 = 65 rather than 66, and cells 2 and 4 share one step.
    bar.SetColors(0x1A462E, 0x429473);  // main (46, 70, 26), second (115, 148, 66)
    const COLORREF expected[6] = {Rgb(115, 148, 65), Rgb(92, 122, 52), Rgb(69, 96, 39),
                                  Rgb(46, 70, 26),   Rgb(69, 96, 39),  Rgb(92, 122, 52)};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bar.GetCellColor(i), expected[i]) << i;
    // Going forward, each colour moves up one cell with wrap: the main colour goes from cell 3 to
    // cell 4, and cell 0 takes what cell 5 had.
    bar.Rotate();
    EXPECT_EQ(bar.GetCellColor(4), Rgb(46, 70, 26));
    EXPECT_EQ(bar.GetCellColor(0), expected[5]);
    // Going backward, two rotations bring the main colour from cell 4 down to cell 2, and cell 0's
    // first colour ends in cell 5.
    bar.SetForward(false);
    bar.Rotate();
    bar.Rotate();
    EXPECT_EQ(bar.GetCellColor(2), Rgb(46, 70, 26));
    EXPECT_EQ(bar.GetCellColor(5), expected[0]);
}

TEST(WaitBar, ChannelsStopAtTheSecondColour) {
    struct Case {
        COLORREF main, second;
        COLORREF cell0, cell5;
    } cases[] = {
        {Rgb(10, 20, 30), Rgb(10, 20, 30), Rgb(10, 20, 30), Rgb(10, 20, 30)},       // equal colours
        {Rgb(200, 0, 100), Rgb(0, 200, 100), Rgb(2, 198, 100), Rgb(68, 132, 100)},  // steps 66, -66, 0
        {Rgb(2, 0, 0), Rgb(0, 0, 0), Rgb(2, 0, 0), Rgb(2, 0, 0)},                   // step 0 (2 / 3)
    };
    // The step truncates toward zero, so no cell passes the second colour: red 2 over black gives
    // −2 / 3 = 0, and every cell keeps the main colour.
    for (const Case& c : cases) {
        CWaitBar bar;
        bar.SetColors(c.main, c.second);
        EXPECT_EQ(bar.GetCellColor(3), c.main);
        EXPECT_EQ(bar.GetCellColor(0), c.cell0) << std::hex << c.main;
        EXPECT_EQ(bar.GetCellColor(5), c.cell5) << std::hex << c.main;
    }
}

TEST(WaitBar, PaintsSixCellsTheLastReachingTheEdge) {
    HDC screen = GetDC(nullptr);
    CDC dc;
    dc.Attach(CreateCompatibleDC(screen));
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 8);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = dc.SelectObject(bitmap);

    CWaitBar bar;
    bar.SetColors(Rgb(0, 0, 240), Rgb(0, 0, 0));  // cells 0..5: 0, 80, 160, 240, 160, 80 blue
    const int blue[6] = {0, 80, 160, 240, 160, 80};
    struct Case {
        int width;
        int cellWidth;
    } cases[] = {{62, 10}, {5, 0}};
    // At width 62 the cells are 10 pixels wide and cell 5 also takes 60..61, hence the clamp; at
    // width 5 they are 0 pixels wide and cell 5 fills the strip.
    for (const Case& c : cases) {
        dc.FillSolidRect(0, 0, 64, 8, Rgb(1, 2, 3));
        bar.PaintStrip(&dc, CRect(0, 0, c.width, 8));
        for (int x = 0; x < c.width; ++x) {
            int cell = c.cellWidth ? x / c.cellWidth : 5;
            if (cell > 5) cell = 5;
            EXPECT_EQ(dc.GetPixel(x, 4), Rgb(0, 0, blue[cell])) << "width " << c.width << " x " << x;
        }
        EXPECT_EQ(dc.GetPixel(c.width, 4), Rgb(1, 2, 3)) << "nothing beyond the strip";
    }
    // Vertically 20 / 6 = 3, so cell 2 spans rows 6..9 across the full width.
    CRect vertical = CWaitBar::CellRect(CRect(0, 0, 4, 20), 2, false);
    EXPECT_EQ(vertical, CRect(0, 6, 4, 9));
    dc.SelectObject(old);
    DeleteObject(bitmap);
    DeleteDC(dc.Detach());
}

TEST(WaitBar, TimerTickRotatesAndPaintsTheWindow) {
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 20, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 60, 10, parent, nullptr,
                                 nullptr, nullptr);
    CWaitBar bar;
    ASSERT_TRUE(bar.SubclassWindow(child));
    bar.SetColors(0x1A462E, 0x429473);
    bar.Start(200);
    bar.Start(100000);  // set again: one timer with the latest interval
    ::SendMessageA(child, WM_TIMER, CWaitBar::kTimerId, 0);
    // At 100 seconds the real timer does not fire during the test, so the sent WM_TIMER is the
    // only rotation.
    EXPECT_EQ(bar.GetCellColor(4), COLORREF(0x1A462E));
    HDC dc = GetDC(child);
    EXPECT_EQ(GetPixel(dc, 45, 5), COLORREF(0x1A462E));  // cell 4 spans 40..49
    ReleaseDC(child, dc);
    bar.Stop();
    bar.UnsubclassWindow();
    DestroyWindow(parent);
}
