/*
 * Copies each rectangle from the memory DC to the same spot on the target; null rects copies
 * nothing.
 */
#include "engine/render/blit_dirty_rects.h"

void BlitDirtyRects(HDC target, HDC memory, const RECT* rects, size_t count) {
    if (rects == nullptr) return;
    for (size_t i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        BitBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top, SRCCOPY);
    }
}
