// The skin library qvSkin.dll: paints frames and buttons from a skin's
// skin.ini and hands out the skin's bitmaps. Six calls are exported by
// ordinal only (qvskin.def); the client's import library binds them by
// ordinal, the three skinpp functions by name.
#pragma once
#include <windows.h>

#ifdef QVSKIN_BUILDING
#define QVSKIN_API extern "C" __declspec(dllexport)
#else
#define QVSKIN_API extern "C" __declspec(dllimport)
#endif

// ordinal 2: ends the skin (bitmaps freed, skinned windows released)
QVSKIN_API BOOL qvEndSkin();
// ordinal 3: loads a skin; flags 1 = skin the windows registered later
QVSKIN_API BOOL qvLoadSkin(const char* skinIniPath, int flags);
// ordinal 5: changes to another skin and repaints what is skinned
QVSKIN_API BOOL qvChangeSkin(const char* skinIniPath, int flags);
// ordinal 12: skins a frame window (style 128: caption and background) and
// the text-less push buttons inside it: each shows the skin's bitmap
// "Button<control id>" (stretched over it, moved by a pixel while pressed),
// or its usual look when the skin has none
QVSKIN_API BOOL qvSkinFrame(HWND frame, int style);
// ordinal 37: prepares a button (its background comes from its parent's background DC)
QVSKIN_API BOOL qvPrepareButton(HWND button, int style);
// ordinal 39: a child window is about to be hidden; the library lets go of it
QVSKIN_API BOOL qvBeforeHideChild(HWND child);

// A bitmap of the current skin by its name in [BitmapResource]; the library
// keeps it (never free it); null when the skin has none of that name.
QVSKIN_API HBITMAP skinppGetBitmapRes(const char* name);
// The memory DC holding window's background: its skinned buttons copy their
// background from it. A null DC forgets it.
QVSKIN_API BOOL skinppSetBackgroundDC(HWND window, HDC memoryDc);
// TRUE: the dialog paints its own background; the library never erases it.
QVSKIN_API BOOL skinppSetDialogEraseBkgnd(HWND dialog, BOOL ownBackground);
