/*
 * Binds the SkinLibrary interface to the skin DLL's exported functions. Each ImportedSkin override
 * passes its arguments straight to one qv or skinpp function and returns that function's result
 * unchanged. ImportedSkinLibrary hands out the single instance.
 */
#include "shell/final/skin_library_import.h"

#include "platform/skin/qvskin.h"

namespace {

class ImportedSkin : public SkinLibrary {
public:
    BOOL LoadSkin(const char* path, int flags) override { return qvLoadSkin(path, flags); }
    BOOL ChangeSkin(const char* path, int flags) override { return qvChangeSkin(path, flags); }
    BOOL EndSkin() override { return qvEndSkin(); }
    BOOL SkinFrame(HWND frame, int style) override { return qvSkinFrame(frame, style); }
    BOOL PrepareButton(HWND button, int style) override { return qvPrepareButton(button, style); }
    BOOL BeforeHideChild(HWND child) override { return qvBeforeHideChild(child); }
    HBITMAP GetBitmapRes(const char* name) override { return skinppGetBitmapRes(name); }
    BOOL SetBackgroundDC(HWND window, HDC dc) override { return skinppSetBackgroundDC(window, dc); }
    BOOL SetDialogEraseBkgnd(HWND dialog, BOOL own) override {
        return skinppSetDialogEraseBkgnd(dialog, own);
    }
};

}  // namespace

SkinLibrary& ImportedSkinLibrary() {
    // A function-local static, built on the first call and shared by every caller after that;
    // C++11 makes its construction thread-safe.
    static ImportedSkin library;
    return library;
}
