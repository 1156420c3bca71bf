/*
 * Keeps the process's skin library behind an atomic pointer. GetSkinLibrary returns the installed
 * one, or, while none is set, a static library whose every call returns FALSE or null.
 */
#include "shell/framework/skin_library.h"

#include <atomic>

namespace {

class NoSkinLibrary : public SkinLibrary {
public:
    BOOL LoadSkin(const char*, int) override { return FALSE; }
    BOOL ChangeSkin(const char*, int) override { return FALSE; }
    BOOL EndSkin() override { return FALSE; }
    BOOL SkinFrame(HWND, int) override { return FALSE; }
    BOOL PrepareButton(HWND, int) override { return FALSE; }
    BOOL BeforeHideChild(HWND) override { return FALSE; }
    HBITMAP GetBitmapRes(const char*) override { return nullptr; }
    BOOL SetBackgroundDC(HWND, HDC) override { return FALSE; }
    BOOL SetDialogEraseBkgnd(HWND, BOOL) override { return FALSE; }
};

NoSkinLibrary g_noSkin;
// SetSkinLibrary(nullptr) stores null here, which sends later calls back to g_noSkin.
std::atomic<SkinLibrary*> g_library{nullptr};

}  // namespace

SkinLibrary& GetSkinLibrary() {
    SkinLibrary* library = g_library.load();
    return library ? *library : g_noSkin;
}

void SetSkinLibrary(SkinLibrary* library) { g_library.store(library); }
