// The owner-drawn menu measured and painted in its two looks (colours from a
// seam, not the system's), the gradient's bands, and the sliding popups
// driven by hand through their timer seam.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/controls/gradient_fill.h"
#include "shell/controls/hyperlink.h"
#include "shell/controls/icon_menu.h"
#include "shell/controls/popup_notify_dlg.h"
#include "shell/mahjong/look_card_request_dlg.h"
#include "shell/mahjong/mj_game_app.h"

namespace {

// ---- menus

MenuColours g_colours;
// TestColours hands back whatever g_colours holds when the menu asks, so a test switches the look
// just by assigning g_colours before it paints. SetUp installs it as the colour source and
// TearDown removes it.
MenuColours TestColours() { return g_colours; }

// These are palettes that the paint tests copy into g_colours. Painted pixels are compared against
// their named members and never against system colours, so the results do not depend on the
// machine's theme.
constexpr MenuColours kClassic = {0xC0C0C0, 0xC0C0C0, 0x000000, 0x800000,
                                  0xFFFFFF, 0xFFFFFF, 0x808080, 0xE0E0E0};
constexpr MenuColours kFlat = {0xF8F8F8, 0xD8D8D8, 0x000000, 0x0000C0,
                               0xFFFFFF, 0xFFFFFF, 0x808080, 0xE0E0E0};

// A 24-bit surface the items are painted on.
class Surface {
public:
    // The surface is filled black before anything is drawn, so any pixel the menu leaves untouched
    // reads back as 0, and the tests use 0 to mean "nothing painted here".
    Surface(int w, int h) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        // A negative height makes the DIB top-down, so At(x, y) counts y downward from the top,
        // just like the RECTs passed to Paint.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        dc_ = ::CreateCompatibleDC(nullptr);
        // The bits pointer is not requested because pixels are only ever read back through
        // GetPixel on the DC.
        bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        // The previous bitmap is kept so the destructor can select it back first, since a bitmap
        // cannot be deleted while it is still selected into a DC.
        old_ = ::SelectObject(dc_, bitmap_);
        RECT all = {0, 0, w, h};
        ::FillRect(dc_, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
    ~Surface() {
        ::SelectObject(dc_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    // The surface is 24-bit, so a painted COLORREF comes back unchanged and exact equality against
    // the palette values holds.
    COLORREF At(int x, int y) const { return ::GetPixel(dc_, x, y); }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// The fixture builds a popup with three entries: text item 11 at position 0, an entry with id 0
// and no text at position 1 (measured and painted as a separator), and item 12 at position 2,
// which carries an icon.
class MenuPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMenuColourSource(&TestColours);
        // Because this assertion is in SetUp, a failure here aborts the test before any of the
        // painting steps run.
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendItem(MF_STRING, 11, "文字");
        menu.AppendItem(MF_STRING, 0, nullptr);
        menu.AppendItem(MF_STRING, 12, "图标");
        // a two-colour 16 x 15 icon from an image list
        icons.Create(16, 15, ILC_COLOR24 | ILC_MASK, 1, 1);
        // The picture is painted solid green and then copied into a separate bitmap, because the
        // image list takes a bitmap that is not selected into any DC and the surface's own bitmap
        // stays selected.
        Surface picture(16, 15);
        RECT all = {0, 0, 16, 15};
        HBRUSH green = ::CreateSolidBrush(0x00FF00);
        ::FillRect(picture.dc(), &all, green);
        ::DeleteObject(green);
        HBITMAP bitmap = ::CreateCompatibleBitmap(picture.dc(), 16, 15);
        HDC copy = ::CreateCompatibleDC(picture.dc());
        HGDIOBJ old = ::SelectObject(copy, bitmap);
        ::BitBlt(copy, 0, 0, 16, 15, picture.dc(), 0, 0, SRCCOPY);
        ::SelectObject(copy, old);
        ::DeleteDC(copy);
        ::ImageList_AddMasked(icons, bitmap, 0xFF00FF);
        ::DeleteObject(bitmap);
        // This attaches image 0 of the list to command 12, which makes position 2 the only entry
        // with an icon.
        menu.SetItemIcon(nullptr, 12, &icons, 0);
    }
    void TearDown() override {
        SetMenuColourSource(nullptr);
        menu.DestroyMenu();
    }
    // Paint builds the DRAWITEMSTRUCT that WM_DRAWITEM would deliver for an owner-drawn menu and
    // calls DrawItem directly, so no window or message loop is needed. itemData carries the record
    // pointer that DrawItem reads.
    void Paint(Surface& s, int position, UINT state, const RECT& r) {
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_MENU;
        item.itemID = menu.GetMenuItemID(position);
        item.itemState = state;
        item.hwndItem = reinterpret_cast<HWND>(menu.m_hMenu);
        item.hDC = s.dc();
        item.rcItem = r;
        item.itemData = reinterpret_cast<ULONG_PTR>(menu.GetRecord(position));
        menu.DrawItem(&item);
    }
    CIconMenu menu;
    CImageList icons;
};

// The expected widths and heights come from system metrics and the menu font rather than fixed
// numbers, so the expectations hold under any DPI or theme.
TEST_F(MenuPaintTest, MeasuresSeparatorsAndItems) {
    MEASUREITEMSTRUCT m = {};
    m.CtlType = ODT_MENU;
    m.itemData = reinterpret_cast<ULONG_PTR>(menu.GetRecord(1));
    menu.MeasureItem(&m);
    EXPECT_EQ(m.itemWidth, 0u);
    // A separator has zero width and half the height of a normal menu bar row.
    EXPECT_EQ(int(m.itemHeight), ::GetSystemMetrics(SM_CYMENU) / 2);
    m.itemData = reinterpret_cast<ULONG_PTR>(menu.GetRecord(0));
    menu.MeasureItem(&m);
    // The item height is the larger of the menu row height and the icon height plus 4. The casts
    // are there because itemHeight is unsigned while the metrics are int.
    EXPECT_EQ(int(m.itemHeight), std::max(::GetSystemMetrics(SM_CYMENU), kMenuIconHeight + 4));
    EXPECT_GE(int(m.itemHeight), 19);
    // width = text + 2 x icon width + 1, the text in the regular menu font
    LOGFONTW lf;
    // The text width is measured independently with the font GetMenuFont reports. If the menu
    // measured with a different font, the width check below would fail.
    ASSERT_TRUE(GetMenuFont(&lf, false));
    HDC dc = ::GetDC(nullptr);
    HFONT font = ::CreateFontIndirectW(&lf);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, L"文字", 2, &size);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(nullptr, dc);
    // For example, text 24 pixels wide with an icon width of 16 gives 24 + 32 + 1 = 57: one
    // icon-wide column on each side of the text plus one pixel.
    EXPECT_EQ(int(m.itemWidth), size.cx + 2 * kMenuIconWidth + 1);
}

TEST_F(MenuPaintTest, ClassicLookBarsAndEdges) {
    g_colours = kClassic;
    const int W = kMenuIconWidth;
    // The item rectangle is 180 by 22 pixels with its top-left corner at (10, 5). Right and bottom
    // are exclusive, so (189, 26) is the last pixel inside it.
    const RECT r = {10, 5, 190, 27};
    {
        Surface s(200, 40);
        // Without an icon, the selection bar fills the whole rectangle from corner to corner. One
        // pixel outside it on the left must stay black.
        Paint(s, 0, ODS_SELECTED, r);  // no icon: the bar covers the item
        EXPECT_EQ(s.At(11, 6), kClassic.highlight);
        EXPECT_EQ(s.At(189, 26), kClassic.highlight);
        EXPECT_EQ(s.At(9, 6), 0u);  // nothing outside
    }
    {
        Surface s(200, 40);
        // With an icon, the first W + 5 columns keep the face colour and the highlight starts at
        // left + W + 5.
        Paint(s, 2, ODS_SELECTED, r);  // an icon: its column keeps the face colour
        EXPECT_EQ(s.At(10, 26), kClassic.btnFace);
        EXPECT_EQ(s.At(10 + W + 4, 26), kClassic.btnFace);
        EXPECT_EQ(s.At(10 + W + 5, 26), kClassic.highlight);
        // dy centres a box H + 4 pixels tall in the 22-pixel row. For example, H = 15 gives (22 -
        // 15 - 4) / 2 = 1.
        int dy = (22 - kMenuIconHeight - 4) / 2;
        // The icon box is raised: its top-left pixel is in the highlight colour and its
        // bottom-right pixel, at (left + W + 3, top + dy + H + 3), is in the shadow colour. The
        // icon itself starts 2 pixels in from the box.
        EXPECT_EQ(s.At(10, 5 + dy), kClassic.btnHighlight);  // raised edge
        EXPECT_EQ(s.At(10 + W + 3, 5 + dy + kMenuIconHeight + 3), kClassic.btnShadow);
        EXPECT_EQ(s.At(10 + 2 + 5, 5 + dy + 2 + 5), 0x00FF00u);  // the icon
    }
    {
        Surface s(200, 40);
        // The tick is seven columns, each exactly three pixels tall. Their top rows follow
        // start[], offset 4,4 inside a check box at (left + 1, top + dy + 2). For example, column
        // 0 covers rows by + 6 to by + 8 and column 6 covers by + 4 to by + 6.
        Paint(s, 0, ODS_CHECKED, r);  // the tick in the check box
        int dy = (22 - kMenuIconHeight - 4) / 2;
        int bx = 10 + 1, by = 5 + dy + 2;
        const int start[7] = {2, 3, 4, 3, 2, 1, 0};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(s.At(bx + 4 + i, by + 4 + start[i]), kClassic.menuText) << i;
            EXPECT_EQ(s.At(bx + 4 + i, by + 4 + start[i] + 2), kClassic.menuText) << i;
            // The pixel just below each stroke must not be text-coloured, which pins the stroke
            // height at three.
            EXPECT_NE(s.At(bx + 4 + i, by + 4 + start[i] + 3), kClassic.menuText) << i;
        }
        // Inside the check box, away from the tick, the box background is light3d.
        EXPECT_EQ(s.At(bx + 2, by + 2), kClassic.light3d);
    }
    {
        Surface s(200, 40);
        // A separator gets a shorter 8-pixel row, and its left part shows the face colour.
        Paint(s, 1, 0, RECT{10, 5, 190, 13});  // separator
        EXPECT_EQ(s.At(12, 6), kClassic.btnFace);
    }
}

TEST_F(MenuPaintTest, FlatLookBoxesAndNoSelectionWhenDisabled) {
    g_colours = kFlat;
    const int W = kMenuIconWidth;
    const RECT r = {10, 5, 190, 27};
    // blend moves each channel toward 255 by the fraction f and truncates. For example, a channel
    // of 0 with f = 0.7 gives int(178.5) = 178, and a channel of 255 stays 255.
    auto blend = [](COLORREF c, double f) {
        auto ch = [f](int v) { return int(v + (255 - v) * f); };
        return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
    };
    // S is the selection fill the flat look is expected to use: the highlight colour moved 70% of
    // the way toward white.
    const COLORREF S = blend(kFlat.highlight, 0.7);
    {
        Surface s(200, 40);
        // In the flat look, the icon column keeps the face colour even when the item has no icon,
        // and the menu colour starts at left + W + 5.
        Paint(s, 0, 0, r);
        EXPECT_EQ(s.At(11, 6), kFlat.btnFace);  // the icon column
        EXPECT_EQ(s.At(10 + W + 4, 6), kFlat.btnFace);
        EXPECT_EQ(s.At(10 + W + 5, 6), kFlat.menu);
    }
    {
        Surface s(200, 40);
        Paint(s, 0, ODS_SELECTED, r);
        // A selected flat item has a one-pixel frame in the highlight colour at both outer
        // corners, filled with S inside.
        EXPECT_EQ(s.At(10, 5), kFlat.highlight);  // the frame
        EXPECT_EQ(s.At(189, 26), kFlat.highlight);
        EXPECT_EQ(s.At(12, 7), S);  // the selection fill
        EXPECT_EQ(s.At(150, 20), S);
    }
    {
        Surface s(200, 40);
        // ODS_GRAYED overrides ODS_SELECTED, so the item shows neither frame nor fill and paints
        // exactly like an unselected one.
        Paint(s, 0, ODS_SELECTED | ODS_GRAYED, r);  // disabled: never selected
        EXPECT_EQ(s.At(10, 5), kFlat.btnFace);
        EXPECT_EQ(s.At(150, 6), kFlat.menu);
    }
    {
        Surface s(200, 40);
        // When an item is checked and has an icon, the flat look draws a box with a highlight
        // frame starting at (11, 5) and an inside blended 85% toward white.
        Paint(s, 2, ODS_CHECKED, r);  // icon and check: a light box framed in F
        EXPECT_EQ(s.At(11, 5), kFlat.highlight);
        EXPECT_EQ(s.At(12, 6), blend(kFlat.highlight, 0.85));
    }
    {
        Surface s(200, 40);
        // A flat separator keeps the face colour over the icon column, and the menu colour appears
        // past left + W + 6.
        Paint(s, 1, 0, RECT{10, 5, 190, 13});
        EXPECT_EQ(s.At(11, 6), kFlat.btnFace);
        EXPECT_EQ(s.At(10 + W + 6, 6), kFlat.menu);
    }
}

TEST_F(MenuPaintTest, EditsKeepRecordsInPositionOrder) {
    CIconMenu tree;
    ASSERT_TRUE(tree.LoadMenu(130));
    // The submenu must come back as a CIconMenu, because the record checks below run on it.
    auto* popup = dynamic_cast<CIconMenu*>(tree.GetSubMenu(0));
    ASSERT_NE(popup, nullptr);
    popup->RemoveItem(1904, MF_BYCOMMAND);
    // The removed command is put back before command 1902. After these edits, the record list must
    // still match the Win32 items one for one, in the same order.
    EXPECT_TRUE(popup->InsertItem(1902, MF_BYCOMMAND, 1904, ""));
    ASSERT_EQ(popup->GetRecordCount(), popup->GetMenuItemCount());
    for (int i = 0; i < popup->GetRecordCount(); ++i)
        EXPECT_EQ(popup->GetRecord(i)->command, popup->GetMenuItemID(i)) << i;
    // Inserting before a command the menu does not have is expected to fail.
    EXPECT_FALSE(popup->InsertItem(4242, MF_BYCOMMAND, 5, "x"));
    int before = popup->GetRecordCount();
    // A position past the end is expected to remove nothing and to leave the record count
    // unchanged.
    popup->RemoveItem(99, MF_BYPOSITION);
    EXPECT_EQ(popup->GetRecordCount(), before);
    tree.DestroyMenu();
}

// A disabled icon is embossed: the shadow colour where the icon is, the
// highlight edge one pixel below and to the right of it. The form through a
// monochrome DIB section paints the same pixels.
TEST_F(MenuPaintTest, DisabledIconsAreEmbossedAlikeInBothForms) {
    g_colours = kClassic;
    const int W = kMenuIconWidth, H = kMenuIconHeight;
    const RECT r = {10, 5, 190, 27};
    // (x, y) is the icon's top-left pixel, 2 pixels inside the box, which is vertically centred
    // exactly as in the classic test.
    const int x = 10 + 2, y = 5 + (22 - H - 4) / 2 + 2;
    Surface device(200, 40), dib(200, 40);
    Paint(device, 2, ODS_GRAYED, r);
    // The flag is set only between the two paints, so the first surface shows the device-bitmap
    // form and the second shows the DIB-section form.
    menu.embossWithDib_ = true;
    Paint(dib, 2, ODS_GRAYED, r);
    for (Surface* s : {&device, &dib}) {
        SCOPED_TRACE(s == &dib ? "DIB section" : "device bitmaps");
        EXPECT_EQ(s->At(x, y), kClassic.btnShadow);
        EXPECT_EQ(s->At(x + W - 1, y + H - 1), kClassic.btnShadow);
        // The highlight copy is shifted one pixel right and down, so it shows at (x + W, y + 1)
        // and (x + 1, y + H). The pixel at (x + W, y) lies outside both copies and keeps the face
        // colour.
        EXPECT_EQ(s->At(x + W, y + 1), kClassic.btnHighlight);
        EXPECT_EQ(s->At(x + 1, y + H), kClassic.btnHighlight);
        EXPECT_EQ(s->At(x + W, y), kClassic.btnFace);
        EXPECT_EQ(s->At(x - 1, y), kClassic.btnFace);
    }
    // Beyond the sampled points, every pixel of the item rectangle must match between the two
    // forms.
    int differ = 0;
    for (int py = r.top; py < r.bottom; ++py)
        for (int px = r.left; px < r.right; ++px) differ += device.At(px, py) != dib.At(px, py);
    EXPECT_EQ(differ, 0);
}

// The image index of a command's button on a toolbar resource (menu_toolbar.rc:
// 100, separator, 101, 102), looked up on a toolbar child of the main window.
TEST(MenuToolbarTest, ButtonsGiveTheirImageIndexAboveZero) {
    // The CWinApp object is there for the MFC calls below. The popup main window is the parent for
    // the toolbar that the lookup creates.
    CWinApp app("MenuToolbarTest");
    CWnd main;
    ASSERT_TRUE(
        main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    CIconMenu menu;
    struct Case {
        UINT_PTR command;
        int resource;
        bool found;
        // Index starts at 7, a value no lookup here returns, so an unchanged 7 shows that nothing
        // was written.
        int index;  // from 7
    } cases[] = {
        {102, 4711, true, 2},  {101, 4711, true, 1},  {100, 4711, true, 7},
        {999, 4711, false, 7}, {102, 4712, false, 7},
    };
    // The main window is set only now, and the lookup expects to find it through the application.
    app.m_pMainWnd = &main;
    for (const Case& c : cases) {
        int index = 7;
        EXPECT_EQ(menu.LoadToolbarImageIndex(c.command, c.resource, &index), c.found) << c.command;
        EXPECT_EQ(index, c.index) << c.command;
    }
    // The toolbar is gone again.
    EXPECT_EQ(::GetWindow(main.m_hWnd, GW_CHILD), nullptr);
    // Without a main window there is no toolbar to ask.
    app.m_pMainWnd = nullptr;
    int index = 7;
    EXPECT_FALSE(menu.LoadToolbarImageIndex(102, 4711, &index));
    EXPECT_EQ(index, 7);
    main.DestroyWindow();
}

// ---- gradient

TEST(GradientTest, BandsFollowTheStops) {
    // With stops a, a, b over 120 pixels, each of the two segments gets 60 pixels. The flat first
    // segment collapses into one band 60 pixels wide.
    const COLORREF a = RGB(0, 128, 128), b = RGB(255, 255, 255);
    CGradientFill fill;
    const COLORREF popup[3] = {a, a, b};
    fill.SetColours(3, popup);
    GradientBands bands;
    fill.BuildSegmentBands(bands, 120, 0, 120, kGradientNoLimit);
    ASSERT_GE(bands.size(), 2u);
    EXPECT_EQ(bands[0].colour, a);
    EXPECT_EQ(bands[0].width, 60);
    EXPECT_EQ(bands[1].colour, a);  // the lower half starts at its first colour
    int total = 0;
    for (const GradientBand& band : bands) total += band.width;
    EXPECT_EQ(total, 120);
    // At most 61 bands fit: one for the flat half plus no more than 60 one-pixel steps in the
    // other half.
    EXPECT_LE(bands.size(), 61u);

    const COLORREF grey[2] = {RGB(0, 0, 0), RGB(255, 255, 255)};
    fill.SetColours(2, grey);
    // The vector is cleared before each reuse so that only the new build's bands are counted.
    bands.clear();
    fill.BuildSegmentBands(bands, 100, 0, 100, kGradientNoLimit);
    // Black to white over 100 pixels changes colour on every pixel, so it yields 100 bands of
    // width 1.
    ASSERT_EQ(bands.size(), 100u);
    for (const GradientBand& band : bands) EXPECT_EQ(band.width, 1);
    EXPECT_EQ(bands[0].colour, RGB(0, 0, 0));
    EXPECT_EQ(bands[50].colour, RGB(127, 127, 127));  // 50 x 2.55, truncated

    const COLORREF same[2] = {a, a};
    fill.SetColours(2, same);
    bands.clear();
    // Two equal stops produce no steps at all, so one band covers the whole 80 pixels.
    fill.BuildSegmentBands(bands, 80, 0, 80, kGradientNoLimit);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].width, 80);
}

TEST(GradientTest, DirectionPutsTheFirstStop) {
    Surface s(10, 40);
    CGradientFill fill;
    const COLORREF stops[2] = {RGB(255, 0, 0), RGB(0, 0, 255)};
    fill.SetColours(2, stops);
    // With bottom-to-top, the first stop (red) lands on the last row, and the top row is not pure
    // red.
    fill.direction_ = kGradientBottomToTop;
    RECT r = {0, 0, 10, 40};
    CDC* dc = CDC::FromHandle(s.dc());
    fill.Draw(dc, r, 0, -1, 0);
    EXPECT_EQ(s.At(5, 39), RGB(255, 0, 0));
    EXPECT_NE(s.At(5, 0), RGB(255, 0, 0));
    // The same surface is drawn over again, now with the first stop at row 0.
    fill.direction_ = kGradientTopToBottom;
    fill.Draw(dc, r, 0, -1, 0);
    EXPECT_EQ(s.At(5, 0), RGB(255, 0, 0));
}

// ---- popups

struct RecordingTimers : PopupTimers {
    // Start and Stop only record their calls and never schedule anything. The tests fire timers
    // themselves through Tick. A stop is stored with ms 0.
    void Start(HWND window, UINT_PTR id, UINT ms) override { started.push_back({window, id, ms}); }
    void Stop(HWND window, UINT_PTR id) override { stopped.push_back({window, id, 0}); }
    struct Call {
        HWND window;
        UINT_PTR id;
        UINT ms;
    };
    std::vector<Call> started, stopped;
};

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The popups are placed relative to the work area, so the expected positions are computed
        // from this same rectangle.
        SetPopupTimers(&timers);
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        // The open count is shared by all popups, so each test must begin with none left open from
        // an earlier one.
        ASSERT_EQ(CPopupNotifyDlg::GetOpenCount(), 0);
    }
    void TearDown() override { SetPopupTimers(nullptr); }
    // The loop stops as soon as the window is destroyed, so surplus ticks after a popup closes do
    // nothing. SendMessage runs the handler before returning, so the effect is visible right away.
    static void Tick(HWND popup, UINT_PTR id, int times) {
        for (int i = 0; i < times && ::IsWindow(popup); ++i) ::SendMessageA(popup, WM_TIMER, id, 0);
    }
    static RECT Where(HWND popup) {
        RECT r = {};
        ::GetWindowRect(popup, &r);
        return r;
    }
    RecordingTimers timers;
    RECT work = {};
};

TEST_F(PopupTest, RisesAtTheWorkAreaCornerStaysAndGoes) {
    auto* first = new CPopupNotifyDlg;
    first->SetStaySeconds(10);
    // The default popup is 240 wide, per the expectations below, and its left edge sits 250 pixels
    // in from the right of the work area.
    EXPECT_EQ(first->GetLeft(), work.right - 250);
    ASSERT_TRUE(first->Show(kLookCardTemplate, nullptr));
    HWND one = first->GetSafeHwnd();
    ASSERT_EQ(timers.started.size(), 1u);
    EXPECT_EQ(timers.started[0].id, kPopupMoveTimer);
    // The only timer started by Show is the move timer, with a 20 ms period.
    EXPECT_EQ(timers.started[0].ms, 20u);
    auto* second = new CPopupNotifyDlg;
    // While one popup is open, a new one is placed 10 pixels further left.
    EXPECT_EQ(second->GetLeft(), work.right - 250 - 10);  // one is open
    second->SetSize(200, 122);
    ASSERT_TRUE(second->Show(kLookCardTemplate, nullptr));
    HWND two = second->GetSafeHwnd();
    EXPECT_EQ(CPopupNotifyDlg::GetOpenCount(), 2);

    // The popup rises 5 pixels per tick, so 23 ticks show 115 of its 120 pixels.
    Tick(one, kPopupMoveTimer, 23);
    RECT r = Where(one);
    EXPECT_EQ(r.bottom - r.top, 115);
    Tick(one, kPopupMoveTimer, 1);  // 24 ticks: the full height
    r = Where(one);
    EXPECT_EQ(r.left, work.right - 250);
    EXPECT_EQ(r.top, work.bottom - 120);
    EXPECT_EQ(r.bottom, work.bottom);
    EXPECT_EQ(r.right - r.left, 240);
    ASSERT_FALSE(timers.started.empty());
    // Once fully risen, it starts the stay timer with its stay time in milliseconds: 10 s gives
    // 10000.
    EXPECT_EQ(timers.started.back().id, kPopupStayTimer);
    EXPECT_EQ(timers.started.back().ms, 10000u);  // its stay time

    // 25 ticks of 5 pixels would be 125, so the last step is cut short to stop at exactly 122.
    Tick(two, kPopupMoveTimer, 25);  // 122 is no multiple of 5: the rise ends exactly at the height
    r = Where(two);
    EXPECT_EQ(r.top, work.bottom - 122);

    // After the stay timer fires, the popup sinks 5 pixels per tick. Sinking 120 pixels takes 24
    // ticks, and the 24th destroys the window.
    Tick(one, kPopupStayTimer, 1);  // the stay is over: it sinks
    Tick(one, kPopupMoveTimer, 23);
    EXPECT_TRUE(::IsWindow(one));
    Tick(one, kPopupMoveTimer, 1);
    EXPECT_FALSE(::IsWindow(one));
    EXPECT_EQ(CPopupNotifyDlg::GetOpenCount(), 1);

    // Closing during the rise sinks from where it is.
    second->StartClosing();
    // Sinking from 122 pixels needs 25 ticks, so the window still exists after 24.
    Tick(two, kPopupMoveTimer, 24);
    EXPECT_TRUE(::IsWindow(two));
    Tick(two, kPopupMoveTimer, 1);
    EXPECT_FALSE(::IsWindow(two));
    EXPECT_EQ(CPopupNotifyDlg::GetOpenCount(), 0);
}

class AnswerApp : public CMJGameApp {
public:
    // The application object holds the roster and services that the look-card popup reads.
    AnswerApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) {}
};

// CountAnswers removes every pending WM_LOOKCARD_ANSWER for the window and appends its
// wParam/lParam pair. Because the messages are removed, a later call sees only answers posted
// after this one.
int CountAnswers(HWND window, std::vector<std::pair<WPARAM, LPARAM>>* answers) {
    MSG msg;
    int n = 0;
    while (::PeekMessageA(&msg, window, WM_LOOKCARD_ANSWER, WM_LOOKCARD_ANSWER, PM_REMOVE)) {
        answers->push_back({msg.wParam, msg.lParam});
        ++n;
    }
    return n;
}

TEST_F(PopupTest, LookCardPopupAnswersOnceAndNotAtAllWhenLeft) {
    AnswerApp app;
    app.Roster().ClearLookers();
    PlayerRecord looker;
    // The record is zeroed first so every field the popup reads is empty apart from the id and
    // name set here.
    std::memset(&looker, 0, sizeof looker);
    looker.userId = 301;
    SetFieldText(looker.userName, sizeof looker.userName, "看客");
    app.Roster().AddLooker(looker);
    CWnd answers;
    // The answers window only receives the posted answers. It has to exist so PeekMessage can
    // filter on its handle.
    answers.CreateEx(0, AfxRegisterWndClass(0), "answers", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);

    auto* popup = new CLookCardRequestDlg(&answers, &app.Roster(), &app.Services());
    popup->SetAsker(301);
    popup->SetSize(160, 80);
    ASSERT_TRUE(popup->Show(kLookCardTemplate, nullptr));
    HWND window = popup->GetSafeHwnd();
    char name[64] = {};
    ::GetDlgItemTextA(window, kLookCardNameId, name, sizeof name);
    EXPECT_STREQ(name, "看客");
    EXPECT_NE(::SendDlgItemMessageA(window, kLookCardPortraitId, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    // The labels' colours: the name white, the answers black; texts stand on the gradient.
    auto textColour = [&](UINT id) {
        HDC dc = ::CreateCompatibleDC(nullptr);
        LRESULT brush = ::SendMessageA(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(::GetDlgItem(window, id)));
        EXPECT_EQ(brush, reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH)));
        EXPECT_EQ(::GetBkMode(dc), TRANSPARENT);
        COLORREF c = ::GetTextColor(dc);
        ::DeleteDC(dc);
        return c;
    };
    EXPECT_EQ(textColour(kLookCardNameId), 0xFFFFFFu);
    EXPECT_EQ(textColour(kLookCardAgreeId), 0x000000u);
    // The three labels are hyperlinks: the answers with the hand cursor,
    // white under the mouse; the name white either way, with the normal cursor.
    auto label = [&](UINT id) {
        return dynamic_cast<CHyperLink*>(CWnd::FromHandlePermanent(::GetDlgItem(window, int(id))));
    };
    for (UINT id : {kLookCardNameId, kLookCardAgreeId, kLookCardRefuseId})
        ASSERT_NE(label(id), nullptr) << id;
    EXPECT_EQ(label(kLookCardNameId)->GetCursorHandle(), nullptr);
    EXPECT_NE(label(kLookCardAgreeId)->GetCursorHandle(), nullptr);
    // The refuse label has SS_NOTIFY so that clicks on it arrive as STN_CLICKED.
    EXPECT_NE(::GetWindowLongA(::GetDlgItem(window, kLookCardRefuseId), GWL_STYLE) & SS_NOTIFY, 0);
    for (UINT id : {kLookCardAgreeId, kLookCardNameId}) {
        ::SendMessageA(::GetDlgItem(window, int(id)), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        EXPECT_TRUE(label(id)->IsHovered()) << id;
        EXPECT_EQ(textColour(id), 0xFFFFFFu) << id;
        ::SendMessageA(::GetDlgItem(window, int(id)), WM_MOUSEMOVE, 0, MAKELPARAM(-50, -50));
        EXPECT_FALSE(label(id)->IsHovered()) << id;
    }
    EXPECT_EQ(textColour(kLookCardAgreeId), 0x000000u);
    // 16 ticks of 5 pixels raise the popup's full 80 pixels.
    Tick(window, kPopupMoveTimer, 16);
    auto click = [&](UINT id) {
        ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, STN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(window, id)));
    };
    // The first answer starts the sink. The later clicks arrive while it is sinking and are
    // expected to post nothing.
    click(kLookCardAgreeId);
    EXPECT_FALSE(popup->IsRising());
    click(kLookCardRefuseId);  // while it sinks
    click(kLookCardAgreeId);
    std::vector<std::pair<WPARAM, LPARAM>> got;
    EXPECT_EQ(CountAnswers(answers.GetSafeHwnd(), &got), 1);
    ASSERT_EQ(got.size(), 1u);
    // The answer carries the asker's id in wParam and 1 for agree in lParam.
    EXPECT_EQ(got[0].first, WPARAM(301));
    EXPECT_EQ(got[0].second, LPARAM(1));
    // Sinking 80 pixels takes 16 ticks, after which the window is gone.
    Tick(window, kPopupMoveTimer, 16);
    EXPECT_FALSE(::IsWindow(window));

    // Left alone: it rises, stays, sinks, and nothing is answered.
    popup = new CLookCardRequestDlg(&answers, &app.Roster(), &app.Services());
    popup->SetAsker(301);
    popup->SetSize(160, 80);
    // The stay time of 30 s shows up as the 30000 ms period of the stay timer.
    popup->SetStaySeconds(30);
    ASSERT_TRUE(popup->Show(kLookCardTemplate, nullptr));
    window = popup->GetSafeHwnd();
    Tick(window, kPopupMoveTimer, 16);
    EXPECT_EQ(timers.started.back().ms, 30000u);
    Tick(window, kPopupStayTimer, 1);
    Tick(window, kPopupMoveTimer, 16);
    EXPECT_FALSE(::IsWindow(window));
    got.clear();
    // A popup that closes when its stay timer runs out posts no answer.
    EXPECT_EQ(CountAnswers(answers.GetSafeHwnd(), &got), 0);
    answers.DestroyWindow();
}

}  // namespace
