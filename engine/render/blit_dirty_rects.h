// Copies the finished frame's dirty rectangles from the memory DC to the target.
#pragma once

#include <windows.h>

#include <cstddef>

void BlitDirtyRects(HDC target, HDC memory, const RECT* rects, size_t count);
