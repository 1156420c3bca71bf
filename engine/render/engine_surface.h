// An off-screen drawing surface: a memory DC with a 32-bit top-down DIB
// section selected, and the pixel view of that section.
#pragma once

#include <windows.h>

#include "engine/render/pixel_buffer.h"

struct EngineSurface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ displaced = nullptr;  // what the DC held before the bitmap
    PixelBuffer pixels = {};      // null pixels for a 0-size surface
};

// (Re)creates the surface compatible with `target` (null: the screen) at
// width x height. A 0 or negative dimension leaves a DC with no bitmap.
bool CreateEngineSurface(EngineSurface* surface, HDC target, int width, int height);
// Restores the displaced bitmap and deletes the bitmap and the DC.
void DestroyEngineSurface(EngineSurface* surface);
