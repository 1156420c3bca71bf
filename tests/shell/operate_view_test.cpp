// The operate strip: its buttons' layout, the skin's button size and
// background, the pictures the skin library shows on its buttons, and what
// the buttons do.
#include <gtest/gtest.h>

#include <string>

#include "shell/framework/game_frame_messages.h"
#include "shell/framework/skin_manager.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_operate_view.h"
#include "tests/shell/e2e_fixture.h"
#include "tests/shell/table_view_fixture.h"

namespace {

// Width and height are plain fields so each test sets the button size the view reads; zero stands
// for a skin that names no size.
struct SizedSkinManager : CGameSkinManager {
    int GetDlgBarButtonWidth() const override { return width; }
    int GetDlgBarButtonHeight() const override { return height; }
    int width = 0;
    int height = 0;
};

// The application the view reaches: it supplies the sized skin manager and counts requests for the
// settings dialog instead of showing one.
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
// WM_CLOSE returns 0 without reaching DefWindowProcA, so the main window survives an exit click
// and g_closes tells how many closes were asked for.
LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        ++g_closes;
        return 0;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND MakeMainWindow() {
    // The static initializer runs once, so the class is registered only on the first call and
    // later windows reuse the name.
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

// Each test gets a fresh main window set as the application's m_pMainWnd and a view in a 300 x 40
// pane whose buttons are bound by WM_INITIALUPDATE.
class OperateViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_closes = 0;
        main.Attach(MakeMainWindow());
        app.m_pMainWnd = &main;
        view = new CMJOperateView;
        ASSERT_TRUE(CreatePaneIn(view, RECT{0, 0, 300, 40}));
        ::SendMessageA(view->GetSafeHwnd(), WM_INITIALUPDATE, 0, 0);  // binds the buttons
    }
    // m_pMainWnd is cleared before the main window goes, so the application never points at a CWnd
    // without a window. Detach hands the handle back first, so the CWnd no longer holds it when it
    // is destroyed.
    void TearDown() override {
        if (view) ::DestroyWindow(view->GetSafeHwnd());
        app.m_pMainWnd = nullptr;
        ::DestroyWindow(main.Detach());
    }
    // GetWindowRect gives screen coordinates; MapWindowPoints treats the RECT as two POINTs and
    // converts both corners into the view's client coordinates, the ones LayoutButtons works in.
    RECT ButtonRect(int index) {
        RECT r = {};
        ::GetWindowRect(view->Button(index).GetSafeHwnd(), &r);
        ::MapWindowPoints(nullptr, view->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // The button's own handle goes in lParam, as with a real BN_CLICKED notification.
    void Click(UINT id) {
        ::SendMessageA(view->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(view->GetSafeHwnd(), id)));
    }
    // The colour an erase leaves at (x, y) of a white memory DC.
    COLORREF ErasedPixel(int x, int y) {
        // The erase draws into an 8 x 8 bitmap filled white first, so any pixel the view does not
        // paint reads back white.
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

TEST_F(OperateViewTest, ButtonsAreLaidOutInARowWithEqualGaps) {
    // Pane size (cx, cy), skin button size (w, h), the expected left edge of each of the four
    // buttons and their shared top.
    struct Case {
        int cx, cy, w, h;
        int x[4];
        int y;
    };
    // gap = (cx - 4w) / 5, y = (cy - h) / 2, toward zero
    const Case cases[] = {
        {300, 40, 50, 36, {20, 90, 160, 230}, 2},
        {180, 40, 50, 36, {-4, 42, 88, 134}, 2},  // narrower than four buttons
        {302, 42, 30, 20, {36, 102, 168, 234}, 11},
    };
    // Traced: 300 wide with 50-wide buttons gives gap (300 - 200) / 5 = 20 and lefts 20, 90, 160,
    // 230. 180 wide gives gap -4, so the buttons overlap. 302 x 42 with 30 x 20 gives gap 182 / 5
    // = 36 and top (42 - 20) / 2 = 11.
    for (const Case& c : cases) {
        app.skins.width = c.w;
        app.skins.height = c.h;
        // LoadSkin must run after the size fields change and before LayoutButtons, since the
        // layout uses the size LoadSkin took from the skin manager.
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

TEST_F(OperateViewTest, ASkinWithoutAButtonSizeKeepsTheButtonsUsable) {
    app.skins.width = 0;
    app.skins.height = 0;
    view->LoadSkin();
    EXPECT_EQ(view->GetButtonWidth(), kDefaultOperateButtonWidth);
    EXPECT_EQ(view->GetButtonHeight(), kDefaultOperateButtonHeight);
    // A resize lays the strip out again: 302 x 42 after the pane's inflation.
    ::SetWindowPos(view->GetSafeHwnd(), nullptr, 0, 0, 400, 60, SWP_NOZORDER);
    RECT r = ButtonRect(3);
    // With 50-wide buttons: 3 * 50 + 4 * (202 / 5) = 150 + 4 * 40 = 310, three widths and four
    // gaps to the left of the fourth button.
    EXPECT_EQ(r.left, 3 * 50 + 4 * ((402 - 200) / 5));
    EXPECT_EQ(r.right - r.left, 50);
}

TEST_F(OperateViewTest, BackgroundIsTheSkinBitmapTiledElseBlack) {
    EXPECT_EQ(ErasedPixel(3, 3), RGB(0, 0, 0));  // no "OperateBK": the engine pane's colour 0

    // A 2 x 2 bitmap: red, green / blue, white, repeated from the origin.
    HDC screen = ::GetDC(nullptr);
    // The tile is deselected and its DC deleted before the view gets it, because a bitmap can be
    // selected into only one DC at a time.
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
    // LoadSkin reads the background from the fixture's skin library under this key, so the bitmap
    // must be stored before the call.
    skin.bitmaps[kOperateBackgroundBitmap] = tile;
    view->LoadSkin();
    EXPECT_EQ(view->GetBackgroundBitmap(), tile);
    // Tiling from the origin maps (x, y) to (x % 2, y % 2): (4, 0) is red, (5, 0) green, (6, 3) is
    // (0, 1) blue.
    EXPECT_EQ(ErasedPixel(4, 0), RGB(255, 0, 0));
    EXPECT_EQ(ErasedPixel(5, 0), RGB(0, 255, 0));
    EXPECT_EQ(ErasedPixel(6, 3), RGB(0, 0, 255));
    ::DeleteObject(tile);
}

// Settings raises the application's counter, spare changes neither counter, exit sends WM_CLOSE to
// the main window, and WM_GAME_ENTERED closes nothing more.
TEST_F(OperateViewTest, SettingsOpensTheDialogSpareDoesNothingExitClosesTheMainWindow) {
    Click(kSettingsButtonId);
    EXPECT_EQ(app.settingsShown, 1);
    Click(kSpareButtonId);
    EXPECT_EQ(app.settingsShown, 1);
    EXPECT_EQ(g_closes, 0);
    Click(kExitButtonId);
    EXPECT_EQ(g_closes, 1);
    ::SendMessageA(view->GetSafeHwnd(), WM_GAME_ENTERED, 0, 0);  // nothing
    EXPECT_EQ(g_closes, 1);
}

// The program folder's skin library, bound by its ordinals and names.
class ProgramSkinLibrary : public SkinLibrary {
public:
    // Three exports are looked up by ordinal and one by name. The library is registered only when
    // the module loads, and the overrides call the pointers directly, so callers check Bound
    // first.
    explicit ProgramSkinLibrary(const std::string& dll) : module_(::LoadLibraryA(dll.c_str())) {
        if (!module_) return;
        load_ = LoadFn(::GetProcAddress(module_, MAKEINTRESOURCEA(3)));
        end_ = EndFn(::GetProcAddress(module_, MAKEINTRESOURCEA(2)));
        frame_ = WindowIntFn(::GetProcAddress(module_, MAKEINTRESOURCEA(12)));
        bitmap_ = BitmapFn(::GetProcAddress(module_, "skinppGetBitmapRes"));
        SetSkinLibrary(this);
    }
    // The library is unregistered and its skin ended before FreeLibrary, so nothing calls into the
    // module after it is unloaded.
    ~ProgramSkinLibrary() override {
        SetSkinLibrary(nullptr);
        if (end_) end_();
        if (module_) ::FreeLibrary(module_);
    }
    bool Bound() const { return load_ && end_ && frame_ && bitmap_; }
    // Loading and changing a skin both go through the same export.
    BOOL LoadSkin(const char* path, int flags) override { return load_(path, flags); }
    BOOL ChangeSkin(const char* path, int flags) override { return load_(path, flags); }
    BOOL EndSkin() override { return end_(); }
    BOOL SkinFrame(HWND frame, int style) override { return frame_(frame, style); }
    // The remaining hooks return fixed values and never reach the module.
    BOOL PrepareButton(HWND, int) override { return FALSE; }
    BOOL BeforeHideChild(HWND) override { return TRUE; }
    HBITMAP GetBitmapRes(const char* name) override { return bitmap_(name); }
    BOOL SetBackgroundDC(HWND, HDC) override { return FALSE; }
    BOOL SetDialogEraseBkgnd(HWND, BOOL) override { return FALSE; }

private:
    using LoadFn = BOOL (*)(const char*, int);
    using EndFn = BOOL (*)();
    using WindowIntFn = BOOL (*)(HWND, int);
    using BitmapFn = HBITMAP (*)(const char*);
    HMODULE module_;
    LoadFn load_ = nullptr;
    EndFn end_ = nullptr;
    WindowIntFn frame_ = nullptr;
    BitmapFn bitmap_ = nullptr;
};

// A bitmap's pixels, top row first.
struct Pixels {
    // Row-major: the pixel at (x, y) is stored at y * width + x, the order in which ReadPixels
    // pushes them.
    int width = 0, height = 0;
    std::vector<COLORREF> at;
    COLORREF operator()(int x, int y) const { return at[size_t(y) * size_t(width) + size_t(x)]; }
};

// One GetPixel per pixel, each row left to right, rows from the top down.
Pixels ReadPixels(HDC dc, int width, int height) {
    Pixels p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.at.push_back(::GetPixel(dc, x, y));
    return p;
}

// A file that fails to load gives width 0, which the width > 2 assertion in the test reports.
Pixels FilePixels(const std::string& file) {
    Pixels p;
    HBITMAP bitmap = HBITMAP(::LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!bitmap) return p;
    BITMAP info = {};
    ::GetObjectA(bitmap, sizeof info, &info);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    p = ReadPixels(dc, info.bmWidth, info.bmHeight);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
    return p;
}

// What the button paints of itself (WM_PRINTCLIENT), over a white field.
Pixels PrintedPixels(HWND button) {
    // The button paints itself into a white bitmap of its client size, so unpainted pixels stay
    // white and the result can be compared pixel for pixel with a file.
    RECT client;
    ::GetClientRect(button, &client);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bits = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = ::SelectObject(dc, bits);
    ::FillRect(dc, &client, HBRUSH(::GetStockObject(WHITE_BRUSH)));
    ::SendMessageA(button, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT);
    Pixels p = ReadPixels(dc, client.right, client.bottom);
    ::SelectObject(dc, old);
    ::DeleteObject(bits);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return p;
}

// The generated skins give each of the four buttons a picture of the skin's
// button size ([BitmapResource] Button1001 to Button1004); in a skinned frame
// each button shows its own, moved a pixel right and down while pressed.
TEST(OperateStripPictures, EachButtonShowsItsPictureFromTheSkin) {
    const std::string program = BuiltProgramFolder();
    const std::string ini = program + "skins\\skin1\\skin.ini";
    ASSERT_TRUE(e2e::Exists(ini)) << "skins not generated";
    ProgramSkinLibrary library(program + "qvSkin.dll");
    ASSERT_TRUE(library.Bound());

    Pixels pictures[kOperateButtonCount];
    const UINT ids[kOperateButtonCount] = {kRulesButtonId, kSettingsButtonId, kSpareButtonId, kExitButtonId};
    for (int i = 0; i < kOperateButtonCount; ++i) {
        char key[16], file[MAX_PATH] = {};
        // The key is "Button" followed by the decimal id, which is how each button's picture file
        // is looked up in [BitmapResource].
        wsprintfA(key, "Button%u", ids[i]);
        ::GetPrivateProfileStringA("BitmapResource", key, "", file, sizeof file, ini.c_str());
        pictures[i] = FilePixels(program + "skins\\skin1\\" + file);
        ASSERT_GT(pictures[i].width, 2) << key;
        EXPECT_EQ(pictures[i].width, int(::GetPrivateProfileIntA("DLGBAR", "BTNWidth", 0, ini.c_str())));
        EXPECT_EQ(pictures[i].height, int(::GetPrivateProfileIntA("DLGBAR", "BTNHeight", 0, ini.c_str())));
    }
    // The first and last pictures differ, so a button showing another button's picture cannot pass
    // the comparison below.
    EXPECT_NE(pictures[0].at, pictures[3].at);

    OperateApp app;
    // The skin manager reports the pictures' size, so each button is exactly as large as its
    // picture.
    app.skins.width = pictures[0].width;
    app.skins.height = pictures[0].height;
    ASSERT_TRUE(library.LoadSkin(ini.c_str(), kSkinLoadFlags));
    CWnd frame;
    frame.CreateEx(0, AfxRegisterWndClass(0), "operate skin test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0,
                   0, 400, 200, nullptr, nullptr);
    ASSERT_TRUE(frame.GetSafeHwnd());
    app.m_pMainWnd = &frame;
    auto* view = new CMJOperateView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 40}, &frame,
                             AFX_IDW_PANE_FIRST, nullptr));
    ::SendMessageA(view->GetSafeHwnd(), WM_INITIALUPDATE, 0, 0);
    view->LoadSkin();
    view->LayoutButtons(300, 40);
    HWND first = view->Button(0).GetSafeHwnd();
    // Taken before SkinFrame so the comparisons at the end can show that skinning changed the look
    // and EndSkin restored it.
    const Pixels plain = PrintedPixels(first);  // before the frame is skinned: the control's own look
    library.SkinFrame(frame.GetSafeHwnd(), kSkinFrameStyle);

    for (int i = 0; i < kOperateButtonCount; ++i) {
        SCOPED_TRACE(i);
        HWND button = view->Button(i).GetSafeHwnd();
        const Pixels& want = pictures[i];
        Pixels shown = PrintedPixels(button);
        ASSERT_EQ(shown.width, want.width);
        ASSERT_EQ(shown.height, want.height);
        EXPECT_EQ(shown.at, want.at);
        ::SendMessageA(button, BM_SETSTATE, TRUE, 0);
        Pixels pressed = PrintedPixels(button);
        ::SendMessageA(button, BM_SETSTATE, FALSE, 0);
        // Each pixel of the picture must appear one pixel right and one down while pressed. The
        // last row and column are left out because they shift out of view; a 50 x 36 picture gives
        // total 49 * 35 = 1715.
        int moved = 0, total = 0;
        for (int y = 0; y + 1 < want.height; ++y)
            for (int x = 0; x + 1 < want.width; ++x, ++total) moved += pressed(x + 1, y + 1) == want(x, y);
        EXPECT_EQ(moved, total);
    }
    EXPECT_NE(plain.at, pictures[0].at);

    library.EndSkin();  // the buttons show their own look again
    EXPECT_EQ(PrintedPixels(first).at, plain.at);
    app.m_pMainWnd = nullptr;
    ::DestroyWindow(frame.Detach());
}

}  // namespace
