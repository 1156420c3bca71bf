// The skin library as the client calls it. The program installs the binding
// to qvSkin.dll at start; until then (and in tests) calls go to a library
// that paints nothing and has no bitmaps, which the client handles as a
// skin without bitmaps.
#pragma once
#include <windows.h>

class SkinLibrary {
public:
    virtual ~SkinLibrary() = default;
    virtual BOOL LoadSkin(const char* skinIniPath, int flags) = 0;    // ordinal 3
    virtual BOOL ChangeSkin(const char* skinIniPath, int flags) = 0;  // ordinal 5
    virtual BOOL EndSkin() = 0;                                       // ordinal 2
    virtual BOOL SkinFrame(HWND frame, int style) = 0;                // ordinal 12
    virtual BOOL PrepareButton(HWND button, int style) = 0;           // ordinal 37
    virtual BOOL BeforeHideChild(HWND child) = 0;                     // ordinal 39
    // Owned by the library: never freed by the caller.
    virtual HBITMAP GetBitmapRes(const char* name) = 0;
    virtual BOOL SetBackgroundDC(HWND window, HDC memoryDc) = 0;
    virtual BOOL SetDialogEraseBkgnd(HWND dialog, BOOL ownBackground) = 0;
};

constexpr int kSkinLoadFlags = 1;     // load and change
constexpr int kSkinFrameStyle = 128;  // ordinal 12
constexpr int kSkinButtonStyle = 0;   // ordinal 37

// The process's skin library; null restores the one that does nothing.
SkinLibrary& GetSkinLibrary();
void SetSkinLibrary(SkinLibrary* library);
