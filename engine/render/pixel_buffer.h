// A pixel array and its shape: the renderer's work and background buffers,
// its screen-format conversion buffers, and the destination of the blitters.
#pragma once

#include <cstdint>

struct PixelBuffer {
    uint8_t* pixels;      // width x height pixels, rows top to bottom, no padding; owned by the holder
    int width;            // pixels per row (the row stride)
    int height;           // rows
    int bytes_per_pixel;  // 4 for 32-bit 0xAARRGGBB pixels (bytes B, G, R, A)
    uint32_t color_key;   // the work buffer's is 0xff00ff

    uint32_t* Pixels32() const { return reinterpret_cast<uint32_t*>(pixels); }
};
