// Converters between the 32-bit work buffer (0xAARRGGBB, no row padding) and
// the screen's pixel forms as the device-dependent bitmap calls lay them out:
// rows top to bottom, each padded to a whole number of 16-bit words.
// No Windows header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/render/pixel_buffer.h"

// Bytes of one row of a device-dependent bitmap: WORD-aligned.
int DdbRowBytes(int width, int bitsPerPixel);

// 0xAARRGGBB -> 5-6-5: top five, six and five bits of red, green, blue.
inline uint16_t PixelTo565(uint32_t p) {
    return static_cast<uint16_t>((((p >> 19) & 0x1F) << 11) | (((p >> 10) & 0x3F) << 5) | ((p >> 3) & 0x1F));
}
// 5-6-5 -> 0xAARRGGBB: each channel's bits at the top, low bits and alpha 0.
inline uint32_t PixelFrom565(uint16_t c) {
    return ((c & 0xF800u) << 8) | ((c & 0x07E0u) << 5) | ((c & 0x001Fu) << 3);
}

// One row of `count` 32-bit pixels written as 2, 3 or 4 bytes a pixel.
void ConvertRowFrom32(const uint32_t* src, int count, int dstBytesPerPixel, uint8_t* dst);

// Writes the 32-bit source into `dst` (dstStride bytes a row, dstBytes in
// all) as 2, 3 or 4 bytes per pixel. Rows and columns beyond either side
// are left out; padding bytes are zeroed. False when nothing could be
// written (null, not 32-bit, unknown form, a stride too small).
bool ConvertFrom32(const PixelBuffer& src, int dstBytesPerPixel, uint8_t* dst, int dstWidth, int dstHeight,
                   int dstStride, size_t dstBytes);

// Reads a screen-form image (2, 3 or 4 bytes per pixel, srcStride bytes a
// row) into the 32-bit destination: 5-6-5 pixels become 32-bit as above,
// 3- and 4-byte pixels are taken as B, G, R (, A). Rows and columns beyond
// either side are left out.
bool ConvertTo32(const uint8_t* src, int srcBytesPerPixel, int srcWidth, int srcHeight, int srcStride,
                 size_t srcBytes, PixelBuffer* dst);
