// The panes' common base: remembered sizes, no background erase, and the
// skin library told before a child is hidden.
#include <gtest/gtest.h>

#include "shell/framework/game_form_view.h"
#include "shell/framework/game_table_view.h"
#include "tests/shell/table_view_fixture.h"

namespace {

// Exposes the protected OnSize so the size rule can be called directly, with no window.
struct ProbeView : CGameFormView {
    ProbeView() : CGameFormView(kTablePaneTemplate) {}
    using CGameFormView::OnSize;
};

TEST(FormViewBaseTest, SizeIsKeptOnlyWhenNewAndNotZero) {
    ProbeView view;  // no window needed for the size rule
    struct Case {
        int cx, cy;
        BOOL changed;
        int width, height;
    };
    const Case cases[] = {
        {300, 200, TRUE, 300, 200}, {300, 200, FALSE, 300, 200},  // the same size again
        {0, 0, FALSE, 300, 200},                                  // minimised
        {0, 150, FALSE, 300, 200},  {301, 200, TRUE, 301, 200},
    };
    for (const Case& c : cases) {
        // TRUE only when the size differs and neither side is zero. 0 x 0 and 0 x 150 keep 300 x
        // 200; 301 x 200 replaces it.
        EXPECT_EQ(view.OnSize(SIZE_RESTORED, c.cx, c.cy), c.changed) << c.cx << "x" << c.cy;
        EXPECT_EQ(view.GetWidth(), c.width);
        EXPECT_EQ(view.GetHeight(), c.height);
    }
}

TEST(FormViewBaseTest, HidingAChildTellsTheSkinLibraryFirstAndEraseLeavesTheBackground) {
    PaneSkinLibrary skin;
    // Allocated with new because the view deletes itself when DestroyWindow runs at the end.
    auto* view = new CGameFormView(kTablePaneTemplate);
    ASSERT_TRUE(CreatePaneIn(view, RECT{0, 0, 200, 150}));
    HWND hwnd = view->GetSafeHwnd();
    CWnd* start = view->GetDlgItem(1800);
    ASSERT_NE(start, nullptr);
    // Showing tells the skin library nothing; only hiding is reported.
    view->ShowControl(start, SW_SHOW);
    EXPECT_TRUE(skin.hidden.empty());
    EXPECT_TRUE(start->IsWindowVisible());
    EXPECT_TRUE(view->ShowControl(start, SW_HIDE));  // it was visible
    ASSERT_EQ(skin.hidden.size(), 1u);
    EXPECT_EQ(skin.hidden[0].child, start->GetSafeHwnd());
    // The library saw the child while it was still visible, so it is told before the hide takes
    // effect.
    EXPECT_TRUE(skin.hidden[0].wasVisible);
    EXPECT_FALSE(start->IsWindowVisible());

    // WM_ERASEBKGND: TRUE, and nothing painted.
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 4, 4);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::SetPixel(memory, 1, 1, RGB(1, 2, 3));
    // TRUE claims the erase, and the marked pixel in the memory DC stays unchanged, so the base
    // paints nothing.
    EXPECT_EQ(::SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0), TRUE);
    EXPECT_EQ(::GetPixel(memory, 1, 1), RGB(1, 2, 3));
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    ::DestroyWindow(hwnd);
}

}  // namespace
