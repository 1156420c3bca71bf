/*
 * Moves pixels between a PixelBuffer of 32-bit pixels and a caller's byte buffer holding 2, 3 or 4
 * bytes per pixel with its own row stride. ConvertFrom32 and ConvertTo32 check that byte buffer
 * with ShapeFits, copy only the overlap of the two sizes, and go row by row. The 32-bit side is
 * read or written as rows of exactly width pixels with no gap between them.
 */
#include "engine/render/surface_convert.h"

#include <algorithm>
#include <cstring>

// Rounds the row's bits up to a multiple of 16 and returns them as bytes. For example, width 3 at
// 24 bits is 72 bits, and (72 + 15) / 16 = 5 words, so 10 bytes; the 64-bit product cannot
// overflow.
int DdbRowBytes(int width, int bitsPerPixel) {
    if (width <= 0 || bitsPerPixel <= 0) return 0;
    const int64_t bits = static_cast<int64_t>(width) * bitsPerPixel;
    return static_cast<int>((bits + 15) / 16 * 2);
}

namespace {

// True when stride covers width * bpp and stride * height fits in bytes. For example, 10 x 4 at 3
// bytes needs a stride of at least 30, and at 30 it needs 120 bytes.
bool ShapeFits(int width, int height, int bpp, int stride, size_t bytes) {
    if (width <= 0 || height <= 0) return false;
    if (static_cast<int64_t>(stride) < static_cast<int64_t>(width) * bpp) return false;
    return static_cast<uint64_t>(stride) * static_cast<uint64_t>(height) <= bytes;
}

}  // namespace

void ConvertRowFrom32(const uint32_t* s, int count, int dstBytesPerPixel, uint8_t* row) {
    switch (dstBytesPerPixel) {
        case 2:
            for (int x = 0; x < count; ++x) {
                // Low byte first.
                const uint16_t c = PixelTo565(s[x]);
                row[2 * x] = static_cast<uint8_t>(c);
                row[2 * x + 1] = static_cast<uint8_t>(c >> 8);
            }
            break;
        case 3:
            for (int x = 0; x < count; ++x) {
                // Blue, green, red: the low three bytes of 0xAARRGGBB, with alpha dropped.
                row[3 * x] = static_cast<uint8_t>(s[x]);
                row[3 * x + 1] = static_cast<uint8_t>(s[x] >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(s[x] >> 16);
            }
            break;
        default:
            std::memcpy(row, s, static_cast<size_t>(count) * 4);
            break;
    }
}

bool ConvertFrom32(const PixelBuffer& src, int dstBytesPerPixel, uint8_t* dst, int dstWidth, int dstHeight,
                   int dstStride, size_t dstBytes) {
    if (!src.pixels || src.bytes_per_pixel != 4 || !dst) return false;
    if (dstBytesPerPixel < 2 || dstBytesPerPixel > 4) return false;
    if (!ShapeFits(dstWidth, dstHeight, dstBytesPerPixel, dstStride, dstBytes)) return false;
    const int w = std::min(src.width, dstWidth);
    const int h = std::min(src.height, dstHeight);
    const uint32_t* in = src.Pixels32();
    // Every destination row is written. Rows below the overlap, or every row when no column
    // overlaps, are zeroed whole.
    for (int y = 0; y < dstHeight; ++y) {
        uint8_t* row = dst + static_cast<size_t>(y) * dstStride;
        if (y >= h || w <= 0) {
            std::memset(row, 0, dstStride);
            continue;
        }
        // With src 5 wide, dst 8 wide at 2 bytes and stride 16, 10 bytes are converted and the
        // other 6 are zeroed.
        ConvertRowFrom32(in + static_cast<size_t>(y) * src.width, w, dstBytesPerPixel, row);
        const size_t used = static_cast<size_t>(w) * dstBytesPerPixel;
        std::memset(row + used, 0, dstStride - used);
    }
    return true;
}

bool ConvertTo32(const uint8_t* src, int srcBytesPerPixel, int srcWidth, int srcHeight, int srcStride,
                 size_t srcBytes, PixelBuffer* dst) {
    if (!src || !dst || !dst->pixels || dst->bytes_per_pixel != 4) return false;
    if (srcBytesPerPixel < 2 || srcBytesPerPixel > 4) return false;
    if (!ShapeFits(srcWidth, srcHeight, srcBytesPerPixel, srcStride, srcBytes)) return false;
    const int w = std::min(srcWidth, dst->width);
    const int h = std::min(srcHeight, dst->height);
    uint32_t* out = dst->Pixels32();
    // Destination pixels outside the overlap keep their values; 3-byte pixels come back with alpha
    // 0.
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = src + static_cast<size_t>(y) * srcStride;
        uint32_t* d = out + static_cast<size_t>(y) * dst->width;
        switch (srcBytesPerPixel) {
            case 2:
                for (int x = 0; x < w; ++x)
                    d[x] = PixelFrom565(static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8)));
                break;
            case 3:
                for (int x = 0; x < w; ++x)
                    d[x] = row[3 * x] | (row[3 * x + 1] << 8) | (static_cast<uint32_t>(row[3 * x + 2]) << 16);
                break;
            default:
                std::memcpy(d, row, static_cast<size_t>(w) * 4);
                break;
        }
    }
    return true;
}
