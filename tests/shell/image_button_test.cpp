// The image button: its setters' results, the colour slots, the icon placed
// and drawn (centred, moved when pressed), hover tracking, the system colour
// change, disabling, double clicks, and the memory device context.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <vector>

#include "shell/controls/image_button.h"
#include "shell/controls/mem_dc.h"
#include "tests/shell/chat_fixtures.h"
#include "tests/shell/table_view_fixture.h"

namespace {

// A solid icon of one colour (its mask all opaque).
HICON SolidIcon(int size, COLORREF colour) {
    // Fills a screen-compatible colour bitmap, then deselects it before the icon is built, because
    // CreateIconIndirect cannot use a bitmap that is still selected into a DC.
    HDC screen = ::GetDC(nullptr);
    HBITMAP bits = ::CreateCompatibleBitmap(screen, size, size);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, bits);
    RECT r = {0, 0, size, size};
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    // An all-zero AND mask leaves every pixel of the colour bitmap showing. Monochrome rows are
    // padded to whole 16-bit words, so a 16-pixel icon needs 2 bytes per row, 32 bytes in all.
    std::vector<BYTE> zeros(size_t(size) * size_t((size + 15) / 16 * 2), 0);
    HBITMAP mask = ::CreateBitmap(size, size, 1, 1, zeros.data());
    ICONINFO info = {TRUE, DWORD(size / 2), DWORD(size / 2), mask, bits};
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(bits);
    ::DeleteObject(mask);
    return icon;
}

// Paints the button into a memory DC with the given item state; the pixels.
std::vector<COLORREF> Paint(CImageButton& button, UINT state, int w, int h) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    // DrawItem is called directly with a hand-built DRAWITEMSTRUCT, so no message loop or real
    // window size is involved; rcItem alone sets the painted area.
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hwndItem = button.m_hWnd;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, w, h};
    button.DrawItem(&item);
    // Pixels are read back row by row into index y * w + x, the layout BoxOf expects for the same
    // w.
    std::vector<COLORREF> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

// The bounding box of the pixels of a colour.
RECT BoxOf(const std::vector<COLORREF>& pixels, int w, COLORREF colour) {
    // The box starts inverted so the first matching pixel sets every edge; with no match, right
    // stays -1, which callers treat as "colour absent". Edges are exclusive: pixels at x 12 to 27
    // give left 12 and right 28.
    RECT box = {100000, 100000, -1, -1};
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] != colour) continue;
        int x = int(i % size_t(w)), y = int(i / size_t(w));
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
    return box;
}

class ImageButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both controls are children of the shared pane test parent; next is a tab stop, a place
        // for the focus to go when button is disabled.
        ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 50, 50), PaneTestParent(), 77));
        ASSERT_TRUE(next.Create("next", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(60, 10, 120, 40),
                                PaneTestParent(), 78));
    }
    void TearDown() override {
        button.DestroyWindow();
        next.DestroyWindow();
    }
    CImageButton button;
    CButton next;
};

TEST_F(ImageButtonTest, SettersAnswerTheirResultCodes) {
    // Slots 6 and -1 are out of range, and an offset of 256 in either direction is refused while
    // 255 is allowed. Only pressed styles 0 and 1 exist: style 1 shifts by (0, 2) and style 0 by
    // (1, 1).
    EXPECT_EQ(button.SetColor(6, 0), CImageButton::kBadSlot);
    EXPECT_EQ(button.SetColor(-1, 0), CImageButton::kBadSlot);
    EXPECT_EQ(button.AdjustColor(6, 10), CImageButton::kBadSlot);
    EXPECT_EQ(button.AdjustColor(0, 256), CImageButton::kBadOffset);
    EXPECT_EQ(button.AdjustColor(0, -256), CImageButton::kBadOffset);
    EXPECT_EQ(button.SetPressedOffset(2), CImageButton::kBadPressedStyle);
    EXPECT_EQ(button.SetPressedOffset(1), CImageButton::kOk);
    EXPECT_EQ(button.GetPressedOffset(), CPoint(0, 2));
    EXPECT_EQ(button.SetPressedOffset(0), CImageButton::kOk);
    EXPECT_EQ(button.GetPressedOffset(), CPoint(1, 1));

    // white moved by -255 is black; the smallest room is used upwards, the nearest to zero downwards
    COLORREF c = 0;
    EXPECT_EQ(button.SetColor(0, RGB(255, 255, 255), FALSE), CImageButton::kOk);
    EXPECT_EQ(button.AdjustColor(0, -255, FALSE), CImageButton::kOk);
    button.GetColor(0, &c);
    EXPECT_EQ(c, RGB(0, 0, 0));
    // The whole colour moves by one amount, bounded by the tightest channel. Going up from (250,
    // 100, 0) by 20, only 5 fits in red, giving (255, 105, 5); going down from (250, 100, 30) by
    // 50, only 30 fits in blue, giving (220, 70, 0).
    button.SetColor(2, RGB(250, 100, 0), FALSE);
    button.AdjustColor(2, 20, FALSE);
    button.GetColor(2, &c);
    EXPECT_EQ(c, RGB(255, 105, 5));
    button.SetColor(2, RGB(250, 100, 30), FALSE);
    button.AdjustColor(2, -50, FALSE);
    button.GetColor(2, &c);
    EXPECT_EQ(c, RGB(220, 70, 0));

    // an invalid hot icon handle: 1 and no images
    EXPECT_EQ(button.SetIcon(reinterpret_cast<HICON>(INT_PTR(0x1234)), nullptr),
              CImageButton::kIconInfoFailed);
    // A failed SetIcon leaves no hot icon behind.
    EXPECT_EQ(button.GetHotIcon(), nullptr);
    EXPECT_EQ(button.SetIcon(SolidIcon(16, RGB(255, 0, 0)), nullptr), CImageButton::kOk);
    EXPECT_EQ(button.GetIconSize(0), CSize(16, 16));
    // a gray copy as the normal icon
    EXPECT_EQ(button.SetIcon(SolidIcon(16, RGB(255, 0, 0)), CImageButton::GrayIcon()), CImageButton::kOk);
    ASSERT_NE(button.GetNormalIcon(), nullptr);
    // Size index 0 reports the hot icon and index 1 the normal one, both 16 by 16 here.
    EXPECT_EQ(button.GetIconSize(1), CSize(16, 16));
    // the icon resource 152 of the program (tools/icongen)
    EXPECT_EQ(button.SetIcon(152, 0), CImageButton::kOk);
    EXPECT_NE(button.GetHotIcon(), nullptr);
    EXPECT_EQ(button.GetIconSize(0), CSize(16, 16));

    // the window became owner-drawn; a default push button is known as one
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, UINT(BS_OWNERDRAW));
    ::SendMessageA(button.m_hWnd, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // BM_SETSTYLE changes only the default flag the button keeps, while the owner-draw type stays.
    // WM_GETDLGCODE then reports a default or non-default push button to the dialog manager to
    // match.
    EXPECT_TRUE(button.IsDefault());
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, UINT(BS_OWNERDRAW));
    EXPECT_NE(::SendMessageA(button.m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
    ::SendMessageA(button.m_hWnd, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_FALSE(button.IsDefault());
    EXPECT_NE(::SendMessageA(button.m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON, 0);
}

TEST_F(ImageButtonTest, TheIconIsCentredAndMovesWhenPressed) {
    button.SetIcon(SolidIcon(16, RGB(255, 0, 0)), nullptr);
    button.SetColor(CImageButton::kBackNormal, RGB(255, 255, 255), FALSE);
    button.SetColor(CImageButton::kBackHot, RGB(0, 0, 0), FALSE);
    // Painted at 40 by 40, a 16-pixel icon sits at (40 - 16) / 2 = 12 on both axes.
    auto normal = Paint(button, 0, 40, 40);
    RECT icon = BoxOf(normal, 40, RGB(255, 0, 0));
    EXPECT_EQ(icon.left, 12);
    EXPECT_EQ(icon.top, 12);
    EXPECT_EQ(icon.right - icon.left, 16);
    EXPECT_EQ(normal[0], RGB(255, 255, 255));  // slot 2 behind it; a flat button draws no border
    // ODS_SELECTED shifts the icon by the default pressed offset of (1, 1), to 13.
    auto pressed = Paint(button, ODS_SELECTED, 40, 40);
    RECT moved = BoxOf(pressed, 40, RGB(255, 0, 0));
    EXPECT_EQ(moved.left, 13);
    EXPECT_EQ(moved.top, 13);
    EXPECT_EQ(pressed[0], RGB(0, 0, 0));  // hot background while pressed
    // disabled: the system's disabled look, no red left
    auto disabled = Paint(button, ODS_DISABLED, 40, 40);
    // A right edge of -1 means BoxOf found no red pixel at all.
    EXPECT_EQ(BoxOf(disabled, 40, RGB(255, 0, 0)).right, -1);
}

TEST_F(ImageButtonTest, HoverLightsAFlatButtonUntilTheMouseLeaves) {
    button.SetColor(CImageButton::kBackHot, RGB(0, 0, 0), FALSE);
    button.SetColor(CImageButton::kBackNormal, RGB(255, 255, 255), FALSE);
    CRect r;
    button.GetWindowRect(&r);
    ::SetCursorPos(r.left + 5, r.top + 5);
    ::SendMessageA(button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(button.IsHovered());
    EXPECT_EQ(Paint(button, 0, 40, 40)[0], RGB(0, 0, 0));
    ::SendMessageA(button.m_hWnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(button.IsHovered());
    EXPECT_EQ(Paint(button, 0, 40, 40)[0], RGB(255, 255, 255));
    // losing the focus or a cancel-mode ends the hot look too
    ::SendMessageA(button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(button.IsHovered());
    ::SendMessageA(button.m_hWnd, WM_CANCELMODE, 0, 0);
    EXPECT_FALSE(button.IsHovered());
    // with the left button held, a button not yet hovered stays as it is
    ::SendMessageA(button.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_FALSE(button.IsHovered());
}

TEST_F(ImageButtonTest, ASystemColourChangePutsTheSystemColoursBack) {
    button.SetColor(0, RGB(1, 2, 3), FALSE);
    button.SetColor(3, RGB(4, 5, 6), FALSE);
    ::SendMessageA(button.m_hWnd, WM_SYSCOLORCHANGE, 0, 0);
    COLORREF c = 0;
    button.GetColor(0, &c);
    EXPECT_EQ(c, ::GetSysColor(COLOR_BTNFACE));
    button.GetColor(3, &c);
    EXPECT_EQ(c, ::GetSysColor(COLOR_BTNTEXT));
}

TEST_F(ImageButtonTest, DisablingMovesTheFocusOnAndADoubleClickIsTwoClicks) {
    ::SetForegroundWindow(PaneTestParent()->m_hWnd);
    button.SetFocus();
    button.EnableWindow(FALSE);
    EXPECT_NE(::GetFocus(), button.m_hWnd);
    button.EnableWindow(TRUE);

    // the parent hears BN_CLICKED for each button press of a double click
    struct Parent : CWnd {
        int clicks = 0;
        BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
            if (LOWORD(wParam) == 91 && HIWORD(wParam) == BN_CLICKED) ++clicks;
            return CWnd::OnCommand(wParam, lParam);
        }
    } parent;
    const char* cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    ASSERT_TRUE(
        parent.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, CRect(200, 200, 300, 260), PaneTestParent(), 0));
    CImageButton clicked;
    ASSERT_TRUE(clicked.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 40), &parent, 91));
    // Messages go straight through MFC pretranslation and dispatch in the order a real double
    // click produces them: down, up, double-click, up, with MK_LBUTTON set only while the button
    // is held.
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
        MSG msg = {clicked.m_hWnd, m, m == WM_LBUTTONUP ? 0u : UINT(MK_LBUTTON), MAKELPARAM(10, 10)};
        if (!AfxPreTranslateMessage(&msg)) ::DispatchMessageA(&msg);
    }
    // Two BN_CLICKED notifications arrive, so the double-click message counts as a second press.
    EXPECT_EQ(parent.clicks, 2);
    clicked.DestroyWindow();
    parent.DestroyWindow();
}

TEST(MemDc, PaintsOffScreenAndPutsItBackAtItsPlace) {
    HDC screen = ::GetDC(nullptr);
    CDC target;
    target.Attach(::CreateCompatibleDC(screen));
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 120, 80);
    HGDIOBJ old = ::SelectObject(target.m_hDC, bitmap);
    // The target starts all white, so anything drawn on it too early would show.
    target.FillSolidRect(0, 0, 120, 80, RGB(255, 255, 255));
    {
        CRect r(50, 30, 90, 60);
        // The memory DC covers only r, so the fills below at target coordinates (50, 30) land at
        // its own origin.
        CMemDC memory(&target, r);
        EXPECT_TRUE(memory.IsOffScreen());
        // painted in the target's coordinates, not yet on the target
        memory.FillSolidRect(50, 30, 40, 30, RGB(0, 0, 255));
        memory.FillSolidRect(60, 40, 5, 5, RGB(255, 0, 0));
        // Until the memory DC is destroyed, the target still shows white under the drawing.
        EXPECT_EQ(target.GetPixel(61, 41), RGB(255, 255, 255));
    }
    // Leaving the scope copies r back. (50, 30) and (89, 59) lie inside it, while (49, 30) and
    // (90, 59) lie outside, because the right and bottom edges are exclusive.
    EXPECT_EQ(target.GetPixel(61, 41), RGB(255, 0, 0));
    EXPECT_EQ(target.GetPixel(50, 30), RGB(0, 0, 255));
    EXPECT_EQ(target.GetPixel(89, 59), RGB(0, 0, 255));
    EXPECT_EQ(target.GetPixel(49, 30), RGB(255, 255, 255));
    EXPECT_EQ(target.GetPixel(90, 59), RGB(255, 255, 255));
    ::SelectObject(target.m_hDC, old);
    ::DeleteObject(bitmap);
    target.DeleteDC();
    ::ReleaseDC(nullptr, screen);
}

}  // namespace
