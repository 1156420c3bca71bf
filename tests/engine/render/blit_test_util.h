// Helpers shared by the blitter tests: the pixel arithmetic written out from
// the drawing rules (not taken from the code under test).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/render/blit_draw_image.h"
#include "engine/pictures/engine_image.h"
#include "engine/render/pixel_buffer.h"

namespace blit_test {

inline uint32_t Px(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}
inline uint32_t Ch(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// (s.c x a + t.c x (255 - a)) >> 8 on blue, green, red, with the given alpha byte.
inline uint32_t Mix(uint32_t s, uint32_t t, uint32_t a, uint32_t out_alpha) {
    uint32_t out = out_alpha << 24;
    for (int sh = 0; sh < 24; sh += 8) out |= ((Ch(s, sh) * a + Ch(t, sh) * (255 - a)) >> 8) << sh;
    return out;
}

// A COLORREF 0x00BBGGRR as a pixel colour.
inline uint32_t FromColorRef(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

struct Surface {
    std::vector<uint32_t> pixels;
    PixelBuffer buffer;
    Surface(int w, int h, uint32_t fill) : pixels(static_cast<size_t>(w) * h, fill) {
        buffer.pixels = reinterpret_cast<uint8_t*>(pixels.data());
        buffer.width = w;
        buffer.height = h;
        buffer.bytes_per_pixel = 4;
        buffer.color_key = 0xff00ff;
    }
    uint32_t* Pixels() { return pixels.data(); }
    uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * buffer.width + x]; }
};

// A picture over caller-owned bytes (not freed).
inline EngineImage Picture(std::vector<uint8_t>* bytes, int w, int h, uint32_t flags, uint16_t frames = 1) {
    EngineImage img;
    std::memset(&img, 0, sizeof(img));
    img.width = static_cast<uint16_t>(w);
    img.height = static_cast<uint16_t>(h);
    img.pixels = bytes->data();
    img.data_size = static_cast<uint32_t>(bytes->size());
    img.frame_count = frames;
    img.flags = flags;
    img.color_key = 0xff00ff;
    return img;
}

inline std::vector<uint8_t> Bytes32(const std::vector<uint32_t>& px) {
    std::vector<uint8_t> b(px.size() * 4);
    std::memcpy(b.data(), px.data(), b.size());
    return b;
}

inline BlitPlacement Place(int cx, int cy, int w, int h, double angle = 0, uint32_t flags = 0) {
    BlitPlacement p;
    std::memset(&p, 0, sizeof(p));
    p.angle = angle;
    p.view_x = p.x = cx;
    p.view_y = p.y = cy;
    p.width = w;
    p.height = h;
    p.draw_flags = flags;
    return p;
}

}  // namespace blit_test
