// The operate strip: its buttons' layout, the skin's button size and
// background, and what the buttons do.
#include <gtest/gtest.h>

#include "shell/framework/game_frame_messages.h"
#include "shell/framework/skin_manager.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_operate_view.h"
#include "tests/shell/table_view_fixture.h"

namespace {

struct SizedSkinManager : CGameSkinManager {
    int GetDlgBarButtonWidth() const override { return width; }
    int GetDlgBarButtonHeight() const override { return height; }
    int width = 0;
    int height = 0;
};

class OperateApp : public CMJGameApp {
public:
    OperateApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) {}
    CGameSkinManager* GetSkinManager() override { return &skins; }
    void ShowSettingsDialog() override { ++settingsShown; }
    SizedSkinManager skins;
    int settingsShown = 0;
};

// A hidden main window that counts WM_CLOSE.
int g_closes = 0;
LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        ++g_closes;
        return 0;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND MakeMainWindow()
{
    static const char* cls = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &MainProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "OperateTestMain";
        ::RegisterClassA(&wc);
        return "OperateTestMain";
    }();
    return ::CreateWindowExA(0, cls, "main", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
}

class OperateViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_closes = 0;
        main.Attach(MakeMainWindow());
        app.m_pMainWnd = &main;
        view = new CMJOperateView;
        ASSERT_TRUE(CreatePaneIn(view, RECT{0, 0, 300, 40}));
        ::SendMessageA(view->GetSafeHwnd(), WM_INITIALUPDATE, 0, 0);   // binds the buttons
    }
    void TearDown() override
    {
        if (view) ::DestroyWindow(view->GetSafeHwnd());
        app.m_pMainWnd = nullptr;
        ::DestroyWindow(main.Detach());
    }
    RECT ButtonRect(int index)
    {
        RECT r = {};
        ::GetWindowRect(view->Button(index).GetSafeHwnd(), &r);
        ::MapWindowPoints(nullptr, view->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    void Click(UINT id)
    {
        ::SendMessageA(view->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(view->GetSafeHwnd(), id)));
    }
    // The colour an erase leaves at (x, y) of a white memory DC.
    COLORREF ErasedPixel(int x, int y)
    {
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 8, 8);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        RECT all = {0, 0, 8, 8};
        ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::SendMessageA(view->GetSafeHwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
        COLORREF c = ::GetPixel(memory, x, y);
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(nullptr, screen);
        return c;
    }

    OperateApp app;
    CWnd main;
    CMJOperateView* view = nullptr;
    PaneSkinLibrary skin;
};

TEST_F(OperateViewTest, ButtonsAreLaidOutInARowWithEqualGaps)
{
    struct Case {
        int cx, cy, w, h;
        int x[4];
        int y;
    };
    // gap = (cx - 4w) / 5, y = (cy - h) / 2, toward zero
    const Case cases[] = {
        {300, 40, 50, 36, {20, 90, 160, 230}, 2},
        {180, 40, 50, 36, {-4, 42, 88, 134}, 2},    // narrower than four buttons
        {302, 42, 30, 20, {36, 102, 168, 234}, 11},
    };
    for (const Case& c : cases) {
        app.skins.width = c.w;
        app.skins.height = c.h;
        view->LoadSkin();
        view->LayoutButtons(c.cx, c.cy);
        for (int i = 0; i < kOperateButtonCount; ++i) {
            RECT r = ButtonRect(i);
            EXPECT_EQ(r.left, c.x[i]) << c.cx << " button " << i;
            EXPECT_EQ(r.top, c.y);
            EXPECT_EQ(r.right - r.left, c.w);
            EXPECT_EQ(r.bottom - r.top, c.h);
        }
    }
}

TEST_F(OperateViewTest, ASkinWithoutAButtonSizeKeepsTheButtonsUsable)
{
    app.skins.width = 0;
    app.skins.height = 0;
    view->LoadSkin();
    EXPECT_EQ(view->GetButtonWidth(), kDefaultOperateButtonWidth);
    EXPECT_EQ(view->GetButtonHeight(), kDefaultOperateButtonHeight);
    // A resize lays the strip out again: 302 x 42 after the pane's inflation.
    ::SetWindowPos(view->GetSafeHwnd(), nullptr, 0, 0, 400, 60, SWP_NOZORDER);
    RECT r = ButtonRect(3);
    EXPECT_EQ(r.left, 3 * 50 + 4 * ((402 - 200) / 5));
    EXPECT_EQ(r.right - r.left, 50);
}

TEST_F(OperateViewTest, BackgroundIsTheSkinBitmapTiledElseBlack)
{
    EXPECT_EQ(ErasedPixel(3, 3), RGB(0, 0, 0));   // no "OperateBK": the engine pane's colour 0

    // A 2 x 2 bitmap: red, green / blue, white, repeated from the origin.
    HDC screen = ::GetDC(nullptr);
    HBITMAP tile = ::CreateCompatibleBitmap(screen, 2, 2);
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(memory, tile);
    ::SetPixel(memory, 0, 0, RGB(255, 0, 0));
    ::SetPixel(memory, 1, 0, RGB(0, 255, 0));
    ::SetPixel(memory, 0, 1, RGB(0, 0, 255));
    ::SetPixel(memory, 1, 1, RGB(255, 255, 255));
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    skin.bitmaps[kOperateBackgroundBitmap] = tile;
    view->LoadSkin();
    EXPECT_EQ(view->GetBackgroundBitmap(), tile);
    EXPECT_EQ(ErasedPixel(4, 0), RGB(255, 0, 0));
    EXPECT_EQ(ErasedPixel(5, 0), RGB(0, 255, 0));
    EXPECT_EQ(ErasedPixel(6, 3), RGB(0, 0, 255));
    ::DeleteObject(tile);
}

TEST_F(OperateViewTest, SettingsOpensTheDialogSpareDoesNothingExitClosesTheMainWindow)
{
    Click(kSettingsButtonId);
    EXPECT_EQ(app.settingsShown, 1);
    Click(kSpareButtonId);
    EXPECT_EQ(app.settingsShown, 1);
    EXPECT_EQ(g_closes, 0);
    Click(kExitButtonId);
    EXPECT_EQ(g_closes, 1);
    ::SendMessageA(view->GetSafeHwnd(), WM_GAME_ENTERED, 0, 0);   // nothing
    EXPECT_EQ(g_closes, 1);
}

}  // namespace
