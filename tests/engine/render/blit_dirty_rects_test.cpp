/*
 * Checks BlitDirtyRects on real GDI memory DCs. A red-filled source is copied onto a black target,
 * both 16 × 8 32-bit DIB sections, and only pixels inside the listed rectangles may turn red.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "engine/render/blit_dirty_rects.h"

namespace {

// Owns a memory DC with a top-down 32-bit DIB section selected into it. bits points at the pixels,
// with row y starting at y × w, so tests read them directly.
struct DibDc {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    DibDc(int w, int h, uint32_t fill) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;  // top-down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < w * h; ++i) bits[i] = fill;
    }
    // The old object is selected back before DeleteObject, because a bitmap still selected into a
    // DC is not deleted.
    ~DibDc() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

TEST(BlitDirtyRects, CopiesEachRectangleOnly) {
    const int w = 16, h = 8;
    DibDc memory(w, h, 0x00FF0000), target(w, h, 0x00000000);
    ASSERT_NE(memory.bits, nullptr);
    ASSERT_NE(target.bits, nullptr);
    const RECT rects[] = {{1, 1, 4, 3}, {10, 5, 16, 8}};
    BlitDirtyRects(target.dc, memory.dc, rects, 2);
    // GdiFlush completes any batched GDI drawing before the bits are read.
    GdiFlush();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool inside = false;
            for (const RECT& r : rects) inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            // Only the low 24 bits are compared, leaving the alpha byte out.
            ASSERT_EQ(target.bits[y * w + x] & 0xFFFFFF, inside ? 0xFF0000u : 0u) << x << "," << y;
        }
    BlitDirtyRects(target.dc, memory.dc, nullptr, 3);  // no list: nothing
}

}  // namespace
