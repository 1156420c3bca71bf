// The stand-in skin library qvSkin.dll from the program folder: its exports
// by name and by ordinal, its bitmaps from the generated skins, and the
// button background it copies from the parent's background DC.
#include <gtest/gtest.h>

#include <windows.h>
#include <string>

#include "tests/fixtures/program_folder.h"

namespace {

using LoadFn = BOOL (*)(const char*, int);
using EndFn = BOOL (*)();
using WindowIntFn = BOOL (*)(HWND, int);
using WindowFn = BOOL (*)(HWND);
using BitmapFn = HBITMAP (*)(const char*);
using BackgroundFn = BOOL (*)(HWND, HDC);
using EraseFn = BOOL (*)(HWND, BOOL);

class SkinLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = BuiltProgramFolder();
        dll_ = LoadLibraryA((folder_ + "qvSkin.dll").c_str());
        if (!dll_) GTEST_SKIP() << "qvSkin.dll not built in the program folder";
        end_ = EndFn(GetProcAddress(dll_, MAKEINTRESOURCEA(2)));
        load_ = LoadFn(GetProcAddress(dll_, MAKEINTRESOURCEA(3)));
        change_ = LoadFn(GetProcAddress(dll_, MAKEINTRESOURCEA(5)));
        frame_ = WindowIntFn(GetProcAddress(dll_, MAKEINTRESOURCEA(12)));
        button_ = WindowIntFn(GetProcAddress(dll_, MAKEINTRESOURCEA(37)));
        hide_ = WindowFn(GetProcAddress(dll_, MAKEINTRESOURCEA(39)));
        bitmap_ = BitmapFn(GetProcAddress(dll_, "skinppGetBitmapRes"));
        background_ = BackgroundFn(GetProcAddress(dll_, "skinppSetBackgroundDC"));
        erase_ = EraseFn(GetProcAddress(dll_, "skinppSetDialogEraseBkgnd"));
    }
    void TearDown() override {
        if (end_) end_();
        if (dll_) FreeLibrary(dll_);
    }
    std::string Skin(const char* name) const { return folder_ + "skins\\" + name + "\\skin.ini"; }
    bool HaveSkins() const { return GetFileAttributesA(Skin("skin2").c_str()) != INVALID_FILE_ATTRIBUTES; }

    std::string folder_;
    HMODULE dll_ = nullptr;
    EndFn end_ = nullptr;
    LoadFn load_ = nullptr, change_ = nullptr;
    WindowIntFn frame_ = nullptr, button_ = nullptr;
    WindowFn hide_ = nullptr;
    BitmapFn bitmap_ = nullptr;
    BackgroundFn background_ = nullptr;
    EraseFn erase_ = nullptr;
};

// Pixel (x, y) (from the top) of a bitmap, as 0x00RRGGBB.
unsigned PixelOf(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

TEST_F(SkinLibraryTest, ExportsTheSixOrdinalsAndTheThreeNames) {
    for (void* fn : {(void*)end_, (void*)load_, (void*)change_, (void*)frame_, (void*)button_, (void*)hide_,
                     (void*)bitmap_, (void*)background_, (void*)erase_})
        EXPECT_NE(fn, nullptr);
    // the ordinal calls have no names to bind to
    for (const char* name :
         {"qvEndSkin", "qvLoadSkin", "qvChangeSkin", "qvSkinFrame", "qvPrepareButton", "qvBeforeHideChild"})
        EXPECT_EQ(GetProcAddress(dll_, name), nullptr) << name;
}

TEST_F(SkinLibraryTest, HandsOutTheSkinsBitmapsUntilTheSkinEnds) {
    if (!HaveSkins()) GTEST_SKIP() << "skins not generated";
    EXPECT_EQ(bitmap_("TableCloth"), nullptr);  // no skin yet
    ASSERT_TRUE(load_(Skin("skin1").c_str(), 1));
    HBITMAP cloth = bitmap_("TableCloth");
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(bitmap_("tablecloth"), cloth);  // names ignore case
    EXPECT_EQ(bitmap_("NoSuchBitmap"), nullptr);
    EXPECT_EQ(bitmap_("DlgBarBKLeftWidth"), nullptr);  // a number, not a bitmap
    BITMAP info = {};
    GetObjectA(cloth, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 64);
    EXPECT_EQ(info.bmHeight, 64);
    // the table cloth's first square is the skin's base colour (skin1 46,120,70; skin2 40,80,150)
    EXPECT_EQ(PixelOf(cloth, 0, 0), 0x2E7846u);
    EXPECT_NE(bitmap_("SplitterVerBK"), nullptr);
    EXPECT_NE(bitmap_("OperateBK"), nullptr);

    change_(Skin("skin2").c_str(), 1);
    HBITMAP cloth2 = bitmap_("TableCloth");
    ASSERT_NE(cloth2, nullptr);
    EXPECT_EQ(PixelOf(cloth2, 0, 0), 0x285096u);

    EXPECT_FALSE(load_("C:\\no\\such\\skin.ini", 1));
    EXPECT_EQ(bitmap_("TableCloth"), nullptr);
    ASSERT_TRUE(load_(Skin("skin1").c_str(), 1));
    end_();
    EXPECT_EQ(bitmap_("TableCloth"), nullptr);
}

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

TEST_F(SkinLibraryTest, ButtonsTakeTheirBackgroundFromTheParentsDcAndOwnBackgroundsAreLeftAlone) {
    if (!HaveSkins()) GTEST_SKIP() << "skins not generated";
    ASSERT_TRUE(load_(Skin("skin1").c_str(), 1));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "SkinTestParent";
    RegisterClassA(&wc);
    HWND parent = CreateWindowA("SkinTestParent", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_NE(parent, nullptr);
    HWND button = CreateWindowA("BUTTON", "", WS_CHILD | BS_OWNERDRAW, 30, 20, 40, 20, parent, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_NE(button, nullptr);

    // the parent's background: left half red, right half blue
    HDC screen = GetDC(nullptr);
    HDC back = CreateCompatibleDC(screen);
    HBITMAP backBits = CreateCompatibleBitmap(screen, 200, 100);
    HGDIOBJ oldBack = SelectObject(back, backBits);
    RECT left = {0, 0, 50, 100}, right = {50, 0, 200, 100};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(back, &left, red);
    FillRect(back, &right, blue);
    background_(parent, back);
    button_(button, 0);

    HDC target = CreateCompatibleDC(screen);
    HBITMAP targetBits = CreateCompatibleBitmap(screen, 40, 20);
    HGDIOBJ oldTarget = SelectObject(target, targetBits);
    EXPECT_EQ(SendMessageA(button, WM_ERASEBKGND, WPARAM(target), 0), 1);
    // the button sits at x 30..70 of the parent: its pixel 19 is red, 20 blue
    EXPECT_EQ(GetPixel(target, 19, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target, 20, 5), RGB(0, 0, 255));

    // a skinned frame is erased with the skin's frame colour (skin1: 200 230 190) ...
    SetPixel(target, 0, 0, RGB(1, 2, 3));
    frame_(parent, 128);
    EXPECT_EQ(SendMessageA(parent, WM_ERASEBKGND, WPARAM(target), 0), 1);
    EXPECT_EQ(GetPixel(target, 0, 0), RGB(200, 230, 190));
    // ... unless it paints its own background
    SetPixel(target, 0, 0, RGB(1, 2, 3));
    erase_(parent, TRUE);
    EXPECT_EQ(SendMessageA(parent, WM_ERASEBKGND, WPARAM(target), 0), 0);
    EXPECT_EQ(GetPixel(target, 0, 0), RGB(1, 2, 3));
    // a child about to be hidden is let go: no more copies from the parent
    hide_(button);
    RECT all = {0, 0, 40, 20};
    FillRect(target, &all, red);
    SendMessageA(button, WM_ERASEBKGND, WPARAM(target), 0);
    EXPECT_NE(GetPixel(target, 20, 5), RGB(0, 0, 255));

    SelectObject(target, oldTarget);
    DeleteObject(targetBits);
    DeleteDC(target);
    background_(parent, nullptr);
    DestroyWindow(parent);
    SelectObject(back, oldBack);
    DeleteObject(backBits);
    DeleteDC(back);
    DeleteObject(red);
    DeleteObject(blue);
    ReleaseDC(nullptr, screen);
}

}  // namespace
