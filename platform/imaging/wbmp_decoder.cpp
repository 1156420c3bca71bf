// WBMP (type 0) decoding: 1 bit per pixel, 1 = white.
#include "platform/imaging/format_decoders.h"

namespace imaging {
namespace detail {

namespace {

// Multi-byte integer: 7 bits per byte, high bit = more follows.
bool ReadMultiByte(const uint8_t* data, size_t size, size_t& pos, uint32_t& value) {
    // At most 5 bytes are read, and a fifth byte with its high bit set fails. Example: 0x81 0x00
    // gives 128.
    value = 0;
    for (int i = 0; i < 5; ++i) {
        if (pos >= size) return false;
        uint8_t b = data[pos++];
        value = (value << 7) | (b & 0x7f);
        if (!(b & 0x80)) return true;
    }
    return false;
}

}  // namespace

DecodeStatus DecodeWbmp(const uint8_t* data, size_t size, DecodedImage& out) {
    size_t pos = 0;
    uint32_t type = 0, width = 0, height = 0;
    if (!ReadMultiByte(data, size, pos, type) || type != 0) return Corrupt("WBMP type not supported");
    if (pos >= size) return Corrupt("WBMP header cut short");
    uint8_t fixed = data[pos++];
    // Only bits 0x20 and 0x40 of the fixed header may be set.
    if (fixed & 0x9f) return Corrupt("WBMP header damaged");
    // Extension headers (bit 0x80 of the fixed header) are refused above.
    if (!ReadMultiByte(data, size, pos, width) || !ReadMultiByte(data, size, pos, height))
        return Corrupt("WBMP header cut short");
    if (width == 0 || height == 0) return Corrupt("WBMP size is 0");
    if (width > static_cast<uint32_t>(kMaxImageSide) || height > static_cast<uint32_t>(kMaxImageSide))
        return TooLarge("WBMP dimensions over the limit");
    // Each row starts on a byte boundary, so width 10 takes 2 bytes.
    size_t stride = (static_cast<size_t>(width) + 7) / 8;
    // stride is at least 1 here, and every row must be present before anything is allocated.
    if ((size - pos) / stride < height) return Corrupt("WBMP pixel data cut short");
    int w = static_cast<int>(width), h = static_cast<int>(height);
    if (!out.Reset(w, h, true, false) || !out.AddFrame()) return TooLarge("WBMP dimensions over the limit");
    out.SetPalette({{0, 0, 0}, {255, 255, 255}});
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = data + pos + stride * static_cast<size_t>(y);
        uint8_t* dst = out.Row(y);
        // The leftmost pixel is the byte's high bit; index 1 is white in the palette set above.
        for (int x = 0; x < w; ++x) dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return {};
}

}  // namespace detail
}  // namespace imaging
