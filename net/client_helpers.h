// Drawing, measuring, sound and DPI helpers shared by the client shell and the
// table game.
#pragma once

#include <windows.h>

#include "base/sound_resource.h"

// Plays the "sound" resource id of the program from memory, asynchronously,
// without default sound and without stopping one that plays.
BOOL PlayWaveResource(UINT id);
// The same with the caller's flags plus SND_MEMORY | SND_NODEFAULT.
BOOL PlaySoundResource(UINT id, DWORD flags);

// Copies the source rectangle to the target except the pixels of the
// transparent colour. Leaves the target's background white, text black.
void BlitTransparent(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                     COLORREF transparent);

// Fills the rectangle with the bitmap repeated on a grid anchored at the DC's
// origin; a bitmap without width fills with the colour.
void TileBitmap(HDC dc, const RECT& rect, HBITMAP bitmap, COLORREF color);

SIZE GetTextSize(HDC dc, HFONT font, const char* text);

// value * LOGPIXELSX (Y) / 96 of the screen, toward zero; read once.
int ScaleByDpiX(int value);
int ScaleByDpiY(int value);
