// The skinned splitter's layout rules and its tiling of bar bitmaps.
#include <gtest/gtest.h>

#include <windows.h>
#include <vector>

#include "shell/controls/skin_splitter_wnd.h"

namespace {

using Info = CSplitterWnd::CRowColInfo;

std::vector<int> Layout(std::vector<Info> info, int size, int gap = kSkinSplitterGap) {
    SkinLayoutRowCol(info.data(), int(info.size()), size, gap);
    std::vector<int> sizes;
    for (const Info& i : info) sizes.push_back(i.nCurSize);
    return sizes;
}

TEST(FrameSplitterTest, LayoutTable) {
    struct Case {
        std::vector<Info> info;  // min, ideal
        int size;
        std::vector<int> expected;
    } cases[] = {
        // 1000 wide less the two border pixels; the first column asks for 910
        {{{0, 910, 0}, {0, 0, 0}}, 998, {910, 998 - 910 - 5}},
        // four rows: 36, 140, 168 and the rest
        {{{0, 36, 0}, {0, 140, 0}, {0, 168, 0}, {0, 0, 0}}, 700, {36, 140, 168, 700 - 344 - 15}},
        // an ideal size below its minimum starts at 0
        {{{50, 40, 0}, {0, 0, 0}}, 200, {0, 195}},
        // a negative ideal size counts as 0; a negative total as nothing
        {{{0, -5, 0}, {0, 0, 0}}, 100, {0, 95}},
        {{{0, 10, 0}, {0, 0, 0}}, -20, {0, 0}},
        // a pane asking more than there is gets what is left, and the bar has no room
        {{{0, 300, 0}, {0, 0, 0}}, 200, {200 - 3, 0}},
        // what is left is below the last pane's minimum: the pane before grows by it plus 2
        {{{0, 100, 0}, {20, 0, 0}}, 115, {100 + 10 + 2, 0}},
        // just the gap left after the first pane: it takes it, less the gap minus 2
        {{{0, 100, 0}, {0, 0, 0}}, 105, {102, 0}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(Layout(cases[i].info, cases[i].size), cases[i].expected) << "case " << i;
}

TEST(FrameSplitterTest, BarBitmapIsTiledFromTheOrigin) {
    // A 5 x 8 bitmap whose pixel (x, y) has the colour RGB(x * 40, y * 30, 7).
    HDC screen = GetDC(nullptr);
    HDC source = CreateCompatibleDC(screen);
    HBITMAP tile = CreateCompatibleBitmap(screen, 5, 8);
    HGDIOBJ oldTile = SelectObject(source, tile);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 5; ++x) SetPixel(source, x, y, RGB(x * 40, y * 30, 7));
    SelectObject(source, oldTile);
    DeleteDC(source);

    HDC target = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 40, 60);
    HGDIOBJ oldCanvas = SelectObject(target, canvas);
    RECT fill = {0, 0, 40, 60};
    FillRect(target, &fill, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // two bars: one 5 high at y = 37, one at y = 50 starting at x = 3
    RECT bar1 = {0, 37, 40, 42}, bar2 = {3, 50, 40, 55};
    TileBitmap(target, bar1, tile);
    TileBitmap(target, bar2, tile);
    for (const RECT& bar : {bar1, bar2})
        for (int y = bar.top; y < bar.bottom; ++y)
            for (int x = bar.left; x < bar.right; ++x)
                ASSERT_EQ(GetPixel(target, x, y), RGB((x % 5) * 40, (y % 8) * 30, 7)) << x << "," << y;
    EXPECT_EQ(GetPixel(target, 0, 36), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(target, 0, 42), RGB(0, 0, 0));
    // a bitmap of no size draws nothing
    TileBitmap(target, fill, nullptr);
    EXPECT_EQ(GetPixel(target, 0, 0), RGB(0, 0, 0));
    SelectObject(target, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(target);
    DeleteObject(tile);
    ReleaseDC(nullptr, screen);
}

}  // namespace
