/*
 * Draws pictures into a 32-bit destination buffer. Each public blit pairs a source format (32-bit
 * pixels, index-alpha pairs or index bytes) with a walker: ForEachUnrotated or ForEachRow32 for
 * clipped rectangles, ForEachRotated for 10-bit nearest-neighbour rotation, and ForEachSmooth for
 * 16.16 bilinear rotation. A rule built once per call from alpha and back colour decides each
 * pixel. g_level selects plain loops or SSE2, AVX2 or AVX-512 rows. ChooseBlitPath times the
 * levels and sets g_level and g_fast_level, which SetBlitFastPaths restores. Helpers also scale
 * rectangles and plot point lists.
 */
#include "engine/render/blit.h"

#include "engine/render/blit_simd.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Vector paths in use: 0 the plain loops, 1 SSE2, 2 AVX2, 3 AVX-512; the one
// SetBlitFastPaths(true) takes: the widest until ChooseBlitPath has measured.
int g_level = BlitCpuLevel();
int g_fast_level = BlitCpuLevel();
// -1 means no forced choice. ForceBlitPathChoice otherwise stores 1 or more.
int g_forced_choice = -1;

constexpr double kPi = 3.14159;  // the engine's angle constant
// Largest radius the 10-bit mapping turns (keeps dx * C + ey * S inside 32 bits).
constexpr int kMaxRotatedRadius = 1 << 19;

// Pixels are 0xAARRGGBB, so in memory the byte order is B, G, R, A.
inline uint32_t B(uint32_t p) { return p & 0xFF; }
inline uint32_t G(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t R(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t A(uint32_t p) { return p >> 24; }
inline uint32_t Max(uint32_t a, uint32_t b) { return a > b ? a : b; }

// (s.c * a + t.c * (255 - a)) >> 8 for blue, green, red; alpha byte 0.
// Red and blue share one multiply: each lane's sum is at most 255 * 255, so
// no carry crosses into the other.
inline uint32_t Mix3(uint32_t s, uint32_t t, uint32_t a) {
    const uint32_t n = 255 - a;
    const uint32_t rb = (((s & 0x00FF00FFu) * a + (t & 0x00FF00FFu) * n) >> 8) & 0x00FF00FFu;
    const uint32_t g = ((G(s) * a + G(t) * n) >> 8) << 8;
    return rb | g;
}

// COLORREF 0x00BBGGRR -> pixel colour 0x00RRGGBB (top byte dropped).
inline uint32_t ColorRefToPixel(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Palette entries are stored R, G, B. The result is 0x00RRGGBB with alpha 0, and callers OR in the
// alpha.
inline uint32_t PaletteColor(const uint8_t* pal, uint32_t i) {
    const uint8_t* e = pal + 3 * i;
    return static_cast<uint32_t>(e[2]) | (static_cast<uint32_t>(e[1]) << 8) |
           (static_cast<uint32_t>(e[0]) << 16);
}

// memcpy permits unaligned source addresses.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// a8 = (int)(alpha * 255); alphas far outside [0, 1] (and NaN) are held in
// a range where the conversion is defined.
inline int A8(double alpha) {
    if (!(alpha > -1e6)) alpha = alpha < 0 ? -1e6 : 0;
    if (alpha > 1e6) alpha = 1e6;
    return static_cast<int>(alpha * 255);
}

// The clip rectangle cut to the destination.
BlitRect Clip(const BlitArgs& a) {
    BlitRect c = a.clip;
    if (c.left < 0) c.left = 0;
    if (c.top < 0) c.top = 0;
    if (c.right > a.dst_width) c.right = a.dst_width;
    if (c.bottom > a.dst_height) c.bottom = a.dst_height;
    return c;
}

// Unrotated rectangle after clipping: destination corner, source corner, size.
struct Span {
    int x, y, sx, sy, w, h;
};

// Cuts the source rectangle to the source buffer (moving the destination
// with it), then the destination to the clip rectangle. False: nothing to draw.
bool ClipUnrotated(const BlitArgs& a, Span* s) {
    *s = {a.x, a.y, a.sx, a.sy, a.width, a.height};
    // A negative source corner moves the destination by the same amount and shrinks the span, e.g.
    // sx -3, x 10, width 20 become sx 0, x 13, width 17.
    if (s->sx < 0) {
        s->x -= s->sx;
        s->w += s->sx;
        s->sx = 0;
    }
    if (s->sy < 0) {
        s->y -= s->sy;
        s->h += s->sy;
        s->sy = 0;
    }
    if (s->w > a.src_width - s->sx) s->w = a.src_width - s->sx;
    if (s->h > a.src_height - s->sy) s->h = a.src_height - s->sy;
    const BlitRect c = Clip(a);
    if (s->x < c.left) {
        s->w -= c.left - s->x;
        s->sx += c.left - s->x;
        s->x = c.left;
    }
    if (s->x + s->w >= c.right) s->w = c.right - s->x;
    if (s->y < c.top) {
        s->h -= c.top - s->y;
        s->sy += c.top - s->y;
        s->y = c.top;
    }
    if (s->y + s->h >= c.bottom) s->h = c.bottom - s->y;
    // A span with no width or height left is fully clipped, and the walkers then draw nothing.
    return s->w > 0 && s->h > 0;
}

// Calls op(dst pixel, source x, source y) over the clipped rectangle.
template <class Op>
void ForEachUnrotated(const BlitArgs& a, Op op) {
    Span s;
    if (!ClipUnrotated(a, &s)) return;
    for (int j = 0; j < s.h; ++j) {
        uint32_t* d = a.dst + static_cast<ptrdiff_t>(s.y + j) * a.dst_width + s.x;
        for (int i = 0; i < s.w; ++i) op(d + i, s.sx + i, s.sy + j);
    }
}

// Geometry of the rotated square: half sizes and radius of the drawn size.
struct Square {
    int hw, hh, r;
};

// Half sizes round up, and r is the rounded half-diagonal, e.g. 30×40 gives hw 15, hh 20, r 25.
// The rotated walkers cover a square of side 2r, so any rotation of the rectangle fits inside it.
Square SquareOf(int width, int height) {
    Square q;
    q.hw = (width + 1) / 2;
    q.hh = (height + 1) / 2;
    q.r = 0;
    if (width > 0 && height > 0) {
        const int64_t s = static_cast<int64_t>(q.hw) * q.hw + static_cast<int64_t>(q.hh) * q.hh;
        q.r = static_cast<int>(std::sqrt(static_cast<double>(s)) + 0.5);
    }
    return q;
}

// Source columns/rows [ulo, uhi) x [vlo, vhi) of the rectangle that lie in
// the source buffer.
struct SrcRange {
    int ulo, uhi, vlo, vhi;
};

// Example: sx -2, width 10, src_width 6 give ulo 2 and uhi 8, so u runs 2 to 7 and source columns
// 0 to 5.
SrcRange RangeOf(const BlitArgs& a) {
    SrcRange g;
    g.ulo = a.sx < 0 ? -a.sx : 0;
    g.vlo = a.sy < 0 ? -a.sy : 0;
    g.uhi = a.width < a.src_width - a.sx ? a.width : a.src_width - a.sx;
    g.vhi = a.height < a.src_height - a.sy ? a.height : a.src_height - a.sy;
    return g;
}

// 10-bit nearest-neighbour mapping over the square of side 2r from the
// corner: dx = i - r, ey = r - j, u = ((dx * C + ey * S) >> 10) + hw,
// v = hh - ((ey * C - dx * S) >> 10). Calls op(dst pixel, sx + u, sy + v).
template <class Op>
void ForEachRotated(const BlitArgs& a, Op op) {
    // Non-finite angles draw nothing. C and S are cos and sin scaled by 1024 and truncated.
    if (!std::isfinite(a.angle)) return;
    const double rad = a.angle * kPi / 180;
    const int C = static_cast<int>(std::cos(rad) * 1024);
    const int S = static_cast<int>(std::sin(rad) * 1024);
    const Square q = SquareOf(a.width, a.height);
    const SrcRange g = RangeOf(a);
    const BlitRect c = Clip(a);
    if (q.r > kMaxRotatedRadius) return;
    const int side = 2 * q.r;
    // i and j are square coordinates relative to (x, y), limited to the part of the 2r square
    // inside the clip rectangle.
    int i0 = c.left - a.x, i1 = c.right - a.x, j0 = c.top - a.y, j1 = c.bottom - a.y;
    if (i0 < 0) i0 = 0;
    if (j0 < 0) j0 = 0;
    if (i1 > side) i1 = side;
    if (j1 > side) j1 = side;
    for (int j = j0; j < j1; ++j) {
        const int ey = q.r - j;
        const int dx0 = i0 - q.r;
        // nu and nv are computed once per row, then stepped by C and -S per pixel instead of
        // multiplied. Example at angle 0 with r 25 and hw 15: i 25 gives dx 0 and u 15, the
        // rectangle's centre column.
        int nu = dx0 * C + ey * S;
        int nv = ey * C - dx0 * S;
        uint32_t* d = a.dst + static_cast<ptrdiff_t>(a.y + j) * a.dst_width + a.x;
        for (int i = i0; i < i1; ++i, nu += C, nv -= S) {
            const int u = (nu >> 10) + q.hw;
            const int v = q.hh - (nv >> 10);
            // Square pixels that map outside the source rectangle, such as the square's corners,
            // are left as they are.
            if (u >= g.ulo && u < g.uhi && v >= g.vlo && v < g.vhi) op(d + i, a.sx + u, a.sy + v);
        }
    }
}

// 16.16 mapping of the smooth members: U = dx * C + ey * S + (w + 1) * 32768,
// V = dx * S - ey * C + (h + 1) * 32768, u = U >> 16, v = V >> 16.
// Calls op(dst pixel, u, v, U, V) for u, v inside the rectangle.
template <class Op>
void ForEachSmooth(const BlitArgs& a, Op op) {
    if (!std::isfinite(a.angle)) return;
    const double rad = a.angle * kPi / 180;
    const int64_t C = static_cast<int64_t>(std::cos(rad) * 65536);
    const int64_t S = static_cast<int64_t>(std::sin(rad) * 65536);
    const Square q = SquareOf(a.width, a.height);
    const SrcRange g = RangeOf(a);
    const BlitRect c = Clip(a);
    const int side = 2 * q.r;
    int i0 = c.left - a.x, i1 = c.right - a.x, j0 = c.top - a.y, j1 = c.bottom - a.y;
    if (i0 < 0) i0 = 0;
    if (j0 < 0) j0 = 0;
    if (i1 > side) i1 = side;
    if (j1 > side) j1 = side;
    for (int j = j0; j < j1; ++j) {
        const int64_t ey = q.r - j;
        const int64_t dx0 = i0 - q.r;
        // The (w + 1) * 32768 and (h + 1) * 32768 terms put the rectangle's centre at dx = ey = 0.
        // Across a row, U steps by C and V by S.
        int64_t U = dx0 * C + ey * S + static_cast<int64_t>(a.width + 1) * 32768;
        int64_t V = dx0 * S - ey * C + static_cast<int64_t>(a.height + 1) * 32768;
        uint32_t* d = a.dst + static_cast<ptrdiff_t>(a.y + j) * a.dst_width + a.x;
        for (int i = i0; i < i1; ++i, U += C, V += S) {
            const int u = static_cast<int>(U >> 16);
            const int v = static_cast<int>(V >> 16);
            if (u >= g.ulo && u < g.uhi && v >= g.vlo && v < g.vhi) {
                // U and V are passed in full, and Sample uses bits 8 to 15 of them as the bilinear
                // fraction.
                op(d + i, u, v, static_cast<uint32_t>(U), static_cast<uint32_t>(V), g);
            }
        }
    }
}

// Bilinear sample of the smooth members; fetch(x, y) gives a 32-bit pixel of
// the rectangle. On the border (u or v 0, u = w - 1, v = h - 1) the nearest pixel.
template <class Fetch>
uint32_t Sample(const BlitArgs& a, const SrcRange& g, int u, int v, uint32_t U, uint32_t V, Fetch fetch) {
    if (u == 0 || v == 0 || u >= a.width - 1 || v >= a.height - 1 || u + 1 >= g.uhi || v + 1 >= g.vhi) {
        return fetch(u, v);
    }
    // The weights come from the top 8 fraction bits, and the four always sum to 256. Example: fu
    // 128, fv 64 give k 32, w00 96, w10 96, w01 32, w11 32.
    const uint32_t fu = (U >> 8) & 0xFF, fv = (V >> 8) & 0xFF, k = fu * fv >> 8;
    const uint32_t w00 = 256 - fu - fv + k, w10 = fu - k, w01 = fv - k, w11 = k;
    const uint32_t p00 = fetch(u, v), p10 = fetch(u + 1, v), p01 = fetch(u, v + 1), p11 = fetch(u + 1, v + 1);
    uint32_t out = 0;
    // All four channels are weighted, alpha included. Each sum is at most 255 × 256, so after >> 8
    // it fits its byte.
    for (int sh = 0; sh < 32; sh += 8) {
        const uint32_t c = (w00 * ((p00 >> sh) & 0xFF) + w10 * ((p10 >> sh) & 0xFF) +
                            w01 * ((p01 >> sh) & 0xFF) + w11 * ((p11 >> sh) & 0xFF)) >>
                           8;
        out |= c << sh;
    }
    return out;
}

// ---- Pixel rules of the alpha family -------------------------------------

enum class AlphaMode { kNothing, kFullNoBack, kFullBack, kPartNoBack, kPartBack };

struct AlphaRule {
    AlphaMode mode;
    uint32_t e8;         // a8 for the partial modes
    uint32_t back;       // back colour as a pixel colour
    uint32_t threshold;  // back colour's top byte
    bool inclusive;      // threshold test threshold <= s.alpha (pairs) instead of <
    bool over_opaque;    // only where d.alpha = 255, d.alpha unchanged
};

// rotated: full alpha is alpha < 0 or alpha >= 1 (alpha 0 takes the partial
// rules with e = 0); otherwise alpha <= 0 or >= 1, and 0.0 without a back
// colour draws nothing.
AlphaRule MakeAlphaRule(const BlitArgs& a, bool rotated, bool inclusive, bool over_opaque) {
    AlphaRule r;
    const bool back = a.back_color != kNoBackColor;
    const bool full = rotated ? (a.alpha < 0 || a.alpha >= 1) : (a.alpha <= 0 || a.alpha >= 1);
    if (full) {
        r.mode =
            back ? AlphaMode::kFullBack : (a.alpha == 0.0 ? AlphaMode::kNothing : AlphaMode::kFullNoBack);
    } else {
        r.mode = back ? AlphaMode::kPartBack : AlphaMode::kPartNoBack;
    }
    // e8 is alpha × 255 truncated to a byte, e.g. 0.5 gives 127.
    r.e8 = static_cast<uint32_t>(A8(a.alpha)) & 0xFF;
    r.back = ColorRefToPixel(a.back_color);
    // The back colour's top byte is the source-alpha threshold a pixel must pass to be drawn over
    // the back colour. Its lower three bytes are the colour itself.
    r.threshold = a.back_color >> 24;
    r.inclusive = inclusive;
    r.over_opaque = over_opaque;
    return r;
}

// Without a back colour, the source blends onto the destination by its alpha (scaled by e8 in the
// partial modes), the result alpha is the larger of the two, and a clear destination takes the
// source outright. With a back colour, pixels past the threshold blend onto that colour and come
// out opaque. over_opaque writes only where the destination alpha is 255 and keeps it.
inline void ApplyAlpha(const AlphaRule& r, uint32_t* dp, uint32_t s) {
    const uint32_t d = *dp;
    const uint32_t sa = A(s), da = A(d);
    switch (r.mode) {
        case AlphaMode::kNothing:
            return;
        case AlphaMode::kFullNoBack:
            if (sa == 0) return;
            if (r.over_opaque) {
                if (da == 255) *dp = Mix3(s, d, sa) | (da << 24);
            } else if (da == 0) {
                *dp = s;
            } else {
                *dp = Mix3(s, d, sa) | (Max(da, sa) << 24);
            }
            return;
        case AlphaMode::kFullBack:
            // Pairs test threshold <= sa and 32-bit sources test sa > threshold. With threshold
            // 128, a source alpha of 128 is drawn only from pairs.
            if (r.inclusive ? r.threshold <= sa : sa > r.threshold) {
                if (!r.over_opaque)
                    *dp = Mix3(s, r.back, sa) | 0xFF000000u;
                else if (da == 255)
                    *dp = Mix3(s, r.back, sa) | (da << 24);
            }
            return;
        case AlphaMode::kPartNoBack: {
            if (sa == 0) return;
            // e = sa × e8 / 256, e.g. sa 200 and e8 127 give 99.
            const uint32_t e = (sa * r.e8) >> 8;
            if (r.over_opaque) {
                if (da == 255) *dp = Mix3(s, d, e) | (da << 24);
            } else if (da == 0) {
                *dp = (s & 0x00FFFFFFu) | (e << 24);
            } else {
                *dp = Mix3(s, d, e) | (Max(da, e) << 24);
            }
            return;
        }
        case AlphaMode::kPartBack:
            if (r.inclusive ? r.threshold <= sa : sa > r.threshold) {
                const uint32_t e = (sa * r.e8) >> 8;
                if (!r.over_opaque)
                    *dp = Mix3(s, r.back, e) | 0xFF000000u;
                else if (da == 255)
                    *dp = Mix3(s, r.back, e) | (da << 24);
            }
            return;
    }
}

// ---- Masked rule -----------------------------------------------------------

enum class MaskMode { kNothing, kCopy, kMix, kMixBack };

struct MaskRule {
    MaskMode mode;
    uint32_t a8;
    uint32_t back;
};

// Masked sources are all or nothing by their alpha byte. alpha >= 1 copies, <= 0 draws nothing,
// and anything between mixes by a8 onto the destination or the back colour.
MaskRule MakeMaskRule(const BlitArgs& a) {
    MaskRule m;
    m.a8 = static_cast<uint32_t>(A8(a.alpha)) & 0xFF;
    m.back = ColorRefToPixel(a.back_color);
    if (a.alpha >= 1)
        m.mode = MaskMode::kCopy;
    else if (a.alpha <= 0)
        m.mode = MaskMode::kNothing;
    else
        m.mode = a.back_color != kNoBackColor ? MaskMode::kMixBack : MaskMode::kMix;
    return m;
}

inline void ApplyMask(const MaskRule& m, uint32_t* dp, uint32_t s) {
    // Source alpha 0 marks transparency. Any other value counts as shape and is not used as a
    // weight.
    if (A(s) == 0) return;
    switch (m.mode) {
        case MaskMode::kNothing:
            return;
        case MaskMode::kCopy:
            *dp = s;
            return;
        case MaskMode::kMix:
            *dp = Mix3(s, *dp, m.a8) | 0xFF000000u;
            return;
        case MaskMode::kMixBack:
            *dp = Mix3(s, m.back, m.a8) | 0xFF000000u;
            return;
    }
}

// ---- Indexed (single byte) rule -------------------------------------------

struct IndexRule {
    MaskMode mode;  // kCopy: palette colour, alpha 255
    uint32_t a8;
    uint32_t back;
};

// Unlike the mask rule, negative alpha copies, and so does 0.0 when there is a back colour. Only
// exactly 0.0 without a back colour draws nothing.
IndexRule MakeIndexRule(const BlitArgs& a) {
    IndexRule r;
    const bool back = a.back_color != kNoBackColor;
    r.a8 = static_cast<uint32_t>(A8(a.alpha)) & 0xFF;
    r.back = ColorRefToPixel(a.back_color);
    if (a.alpha <= 0 || a.alpha >= 1)
        r.mode = (a.alpha == 0.0 && !back) ? MaskMode::kNothing : MaskMode::kCopy;
    else
        r.mode = back ? MaskMode::kMixBack : MaskMode::kMix;
    return r;
}

// c is a palette colour with alpha 0, and every written pixel is made opaque.
inline void ApplyIndex(const IndexRule& r, uint32_t* dp, uint32_t c) {
    switch (r.mode) {
        case MaskMode::kNothing:
            return;
        case MaskMode::kCopy:
            *dp = c | 0xFF000000u;
            return;
        case MaskMode::kMix:
            *dp = Mix3(c, *dp, r.a8) | 0xFF000000u;
            return;
        case MaskMode::kMixBack:
            *dp = Mix3(c, r.back, r.a8) | 0xFF000000u;
            return;
    }
}

// ---- Source fetchers -------------------------------------------------------

inline uint32_t Src32(const BlitArgs& a, int x, int y) {
    return Load32(a.src + (static_cast<ptrdiff_t>(y) * a.src_width + x) * 4);
}
inline const uint8_t* SrcPair(const BlitArgs& a, int x, int y) {
    return a.src + (static_cast<ptrdiff_t>(y) * a.src_width + x) * 2;
}
inline uint8_t SrcIndex(const BlitArgs& a, int x, int y) {
    return a.src[static_cast<ptrdiff_t>(y) * a.src_width + x];
}

// Hands whole clipped rows to row(d, s, n), which the vector row functions need, instead of
// calling back per pixel.
template <class RowFn>
void ForEachRow32(const BlitArgs& a, RowFn row) {
    Span s;
    if (!ClipUnrotated(a, &s)) return;
    for (int j = 0; j < s.h; ++j) {
        uint32_t* d = a.dst + static_cast<ptrdiff_t>(s.y + j) * a.dst_width + s.x;
        const uint32_t* src = reinterpret_cast<const uint32_t*>(
            a.src + (static_cast<ptrdiff_t>(s.sy + j) * a.src_width + s.sx) * 4);
        row(d, src, s.w);
    }
}

// Vector rows serve only the no-back-colour rules without over_opaque. Every other combination
// goes pixel by pixel through ApplyAlpha.
void Alpha32(const BlitArgs& a, bool over_opaque) {
    const AlphaRule r = MakeAlphaRule(a, false, false, over_opaque);
    if (r.mode == AlphaMode::kNothing) return;
    if (g_level > 0 && !over_opaque &&
        (r.mode == AlphaMode::kFullNoBack || r.mode == AlphaMode::kPartNoBack)) {
        const bool partial = r.mode == AlphaMode::kPartNoBack;
        const int level = g_level;
        ForEachRow32(a, [&](uint32_t* d, const uint32_t* s, int n) {
            // Each level draws as many pixels as it handles and returns that count, the next
            // narrower level continues from there, and the scalar loop finishes the tail. For
            // example, if AVX2 takes 16 of 21 and SSE2 4, the loop draws the last one.
            int done = 0;
            if (level >= 3) done = Alpha32RowAvx512(d, s, n, partial, r.e8);
            if (level >= 2) done += Alpha32RowAvx2(d + done, s + done, n - done, partial, r.e8);
            done += Alpha32RowSse2(d + done, s + done, n - done, partial, r.e8);
            for (; done < n; ++done) ApplyAlpha(r, d + done, s[done]);
        });
        return;
    }
    ForEachUnrotated(a, [&](uint32_t* d, int x, int y) { ApplyAlpha(r, d, Src32(a, x, y)); });
}

}  // namespace

// Off means plain loops. On restores g_fast_level, the level last chosen, which need not be the
// widest.
void SetBlitFastPaths(bool on) { g_level = on ? g_fast_level : 0; }
bool BlitFastPaths() { return g_level > 0; }

void SetBlitSimdLevel(int level) {
    if (level < 0) level = 0;
    // The level is clamped between 0 and what BlitCpuLevel reports, so asking for 3 where only
    // level 1 is supported gives 1.
    g_level = level < BlitCpuLevel() ? level : BlitCpuLevel();
}
int BlitSimdLevel() { return g_level; }
int BlitSimdSupported() { return BlitCpuLevel(); }
const char* BlitSimdName(int level) {
    switch (level) {
        case 0:
            return "plain loops";
        case 1:
            return "SSE2";
        case 2:
            return "AVX2";
        default:
            return "AVX-512";
    }
}

namespace {

// The chooser's rows, in the first-level data cache: 256 x 8 pixels of an
// alpha source, a keyed source and a destination, 8 KB each.
constexpr int kChoiceW = 256, kChoiceH = 8;
constexpr int kChoiceCalls = 16;   // blends and masked copies per sample
constexpr int kChoiceSamples = 7;  // per level, the best taken
// A wider level is taken only when it beats the narrower choice by more than
// this share: within the measurement's noise the narrower one serves as well.
constexpr double kChoiceMargin = 0.03;

// steady_clock never goes backwards, so differences between readings are usable durations.
double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Best time of each level from 1 to `supported` over the chooser's rows, in
// ns per pixel drawn. The levels take turns, so a busy moment hits them alike.
void TimeLevels(int supported, double* ns_per_px) {
    const int n = kChoiceW * kChoiceH;
    std::vector<uint32_t> alpha(n), keyed(n), dst(n);
    // A fixed seed makes every run time the same pixels.
    uint32_t x = 2463534242u;  // xorshift32
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int i = 0; i < n; ++i) {
        // The top half per-pixel alpha (a quarter clear, a quarter opaque, the
        // rest any); the bottom half sprites of 48 pixels: a clear margin, soft
        // edges, an opaque inside. The keyed source a quarter clear. The
        // destination opaque, as a frame is: blending keeps it so.
        const uint32_t c = next() & 0xFFFFFF, pick = next() % 4, col = static_cast<uint32_t>(i % 48);
        const uint32_t any = pick == 0 ? 0 : pick == 1 ? 255 : next() & 0xFF;
        // Sprite columns 0 to 7 and 40 to 47 are clear. Columns 8 to 11 and 36 to 39 are soft,
        // with alpha 60, 100, 140 or 180 by col mod 4. The rest are opaque.
        const uint32_t sprite = col < 8 || col >= 40 ? 0 : col < 12 || col >= 36 ? 60 + 40 * (col % 4) : 255;
        alpha[i] = ((i < n / 2 ? any : sprite) << 24) | c;
        keyed[i] = (pick == 0 ? 0 : 0xFF000000u) | c;
        dst[i] = 0xFF000000u | (next() & 0xFFFFFF);
    }
    BlitArgs a = {};
    a.dst = dst.data();
    a.dst_width = a.src_width = a.width = kChoiceW;
    a.dst_height = a.src_height = a.height = kChoiceH;
    a.clip = {0, 0, kChoiceW, kChoiceH};
    a.alpha = 1.0;
    a.back_color = kNoBackColor;
    double best[kBlitLevelSlots] = {1e9, 1e9, 1e9, 1e9};
    // Sample -1 runs every level once untimed. Each later sample times all levels in turn and
    // keeps each level's minimum.
    for (int sample = -1; sample < kChoiceSamples; ++sample) {  // the first warms each level up
        for (int level = 1; level <= supported; ++level) {
            // The timing sets g_level directly, and ChooseBlitPath overwrites it afterwards.
            g_level = level;
            const double t0 = Seconds();
            for (int k = 0; k < kChoiceCalls; ++k) {
                a.src = reinterpret_cast<const uint8_t*>(alpha.data());
                BlitAlpha32(a);
                a.src = reinterpret_cast<const uint8_t*>(keyed.data());
                BlitMasked32(a);
            }
            const double t = Seconds() - t0;
            if (sample >= 0 && t < best[level]) best[level] = t;
        }
    }
    for (int level = 1; level <= supported; ++level)
        ns_per_px[level] = best[level] * 1e9 / (2.0 * kChoiceCalls * n);
}

}  // namespace

// Starts from SSE2 (1) and moves to a wider level only when it is more than 3% faster than the
// current choice. Example: SSE2 at 0.50 ns and AVX2 at 0.49 keeps SSE2, since AVX2 needs under
// 0.485. AVX-512 is compared with whichever level is chosen by then.
int PickBlitLevel(const double* ns_per_px, int supported) {
    int chosen = 1;
    for (int level = 2; level <= supported && level < kBlitLevelSlots; ++level)
        if (ns_per_px[level] < ns_per_px[chosen] * (1 - kChoiceMargin)) chosen = level;
    return chosen;
}

// A negative value clears the forced choice, and 0 is raised to 1, so a forced choice never
// selects the plain loops.
void ForceBlitPathChoice(int level) { g_forced_choice = level < 0 ? -1 : level < 1 ? 1 : level; }

BlitPathChoice ChooseBlitPath() {
    const double t0 = Seconds();
    const int supported = BlitCpuLevel();
    BlitPathChoice c = {};
    // A forced level is clamped to what the CPU supports and skips the timing, leaving ns_per_px
    // all zero.
    if (g_forced_choice > 0) {
        c.level = g_forced_choice < supported ? g_forced_choice : supported;
        c.forced = true;
    } else {
        TimeLevels(supported, c.ns_per_px);
        c.level = PickBlitLevel(c.ns_per_px, supported);
    }
    // Both the current and the fast level take the choice, so a later SetBlitFastPaths(true)
    // returns to it.
    g_level = g_fast_level = c.level;
    c.ms = (Seconds() - t0) * 1e3;
    return c;
}

void BlitPathText(const BlitPathChoice& c, char* out, size_t size) {
    if (size == 0) return;
    if (c.forced) {
        std::snprintf(out, size, "%s (forced)", BlitSimdName(c.level));
        return;
    }
    char levels[96] = "";
    // The list stops at the first level with no time recorded. Levels that were not timed stay 0.
    for (int level = 1; level < kBlitLevelSlots && c.ns_per_px[level] > 0; ++level) {
        const size_t at = std::strlen(levels);
        std::snprintf(levels + at, sizeof levels - at, "%s%s %.3f", level == 1 ? "" : ", ",
                      BlitSimdName(level), c.ns_per_px[level]);
    }
    std::snprintf(out, size, "%s (ns per pixel: %s; %.1f ms)", BlitSimdName(c.level), levels, c.ms);
}

// The source alpha is scaled by a, so a of 255 gives sa × 255 / 256. A clear destination takes the
// colour with that alpha, and any other is blended by it.
void BlendPixel32(uint32_t* dp, uint32_t s, uint8_t a) {
    const uint32_t d = *dp;
    const uint32_t b = (A(s) * a) >> 8;
    if (A(d) == 0) {
        *dp = (s & 0x00FFFFFFu) | (b << 24);
    } else {
        *dp = Mix3(s, d, b) | (Max(b, 255 - b) << 24);
    }
}

void BlitAlpha32(const BlitArgs& a) { Alpha32(a, false); }
void BlitAlpha32OverOpaque(const BlitArgs& a) { Alpha32(a, true); }

void BlitAlpha32Rotated(const BlitArgs& a) {
    const AlphaRule r = MakeAlphaRule(a, true, false, false);
    if (r.mode == AlphaMode::kNothing) return;
    // At any vector level, the full no-back rule picks between computed results instead of
    // branching. Clear sources keep d and clear destinations take s, as in ApplyAlpha.
    if (g_level > 0 && r.mode == AlphaMode::kFullNoBack) {
        // The model rule without branches on the pixel values.
        ForEachRotated(a, [&](uint32_t* dp, int x, int y) {
            const uint32_t s = Src32(a, x, y), d = *dp;
            const uint32_t sa = A(s), da = A(d);
            const uint32_t mixed = Mix3(s, d, sa) | (Max(da, sa) << 24);
            const uint32_t onto = da == 0 ? s : mixed;
            *dp = sa == 0 ? d : onto;
        });
        return;
    }
    ForEachRotated(a, [&](uint32_t* d, int x, int y) { ApplyAlpha(r, d, Src32(a, x, y)); });
}

// The bilinear sample carries its own alpha, which BlendPixel32 scales by a8 before blending.
void BlitSmooth32(const BlitArgs& a) {
    const uint8_t a8 = static_cast<uint8_t>(A8(a.alpha));
    auto fetch = [&](int u, int v) { return Src32(a, a.sx + u, a.sy + v); };
    ForEachSmooth(a, [&](uint32_t* d, int u, int v, uint32_t U, uint32_t V, const SrcRange& g) {
        BlendPixel32(d, Sample(a, g, u, v, U, V, fetch), a8);
    });
}

void BlitMasked32(const BlitArgs& a) {
    const MaskRule m = MakeMaskRule(a);
    if (m.mode == MaskMode::kNothing) return;
    // Only full copies use the vector rows. The scalar tail repeats the same rule, copying
    // wherever the source alpha is not 0.
    if (g_level > 0 && m.mode == MaskMode::kCopy) {
        const int level = g_level;
        ForEachRow32(a, [level](uint32_t* d, const uint32_t* s, int n) {
            int done = 0;
            if (level >= 3) done = Masked32RowAvx512(d, s, n);
            if (level >= 2) done += Masked32RowAvx2(d + done, s + done, n - done);
            done += Masked32RowSse2(d + done, s + done, n - done);
            for (; done < n; ++done)
                if (A(s[done]) != 0) d[done] = s[done];
        });
        return;
    }
    ForEachUnrotated(a, [&](uint32_t* d, int x, int y) { ApplyMask(m, d, Src32(a, x, y)); });
}

void BlitMasked32Rotated(const BlitArgs& a) {
    const MaskRule m = MakeMaskRule(a);
    if (m.mode == MaskMode::kNothing) return;
    ForEachRotated(a, [&](uint32_t* d, int x, int y) { ApplyMask(m, d, Src32(a, x, y)); });
}

// Either path copies colour and alpha unchanged, with no key or alpha test.
void BlitCopy32(const BlitArgs& a) {
    if (g_level > 0) {
        ForEachRow32(
            a, [](uint32_t* d, const uint32_t* s, int n) { std::memcpy(d, s, static_cast<size_t>(n) * 4); });
        return;
    }
    ForEachUnrotated(a, [&](uint32_t* d, int x, int y) { *d = Src32(a, x, y); });
}

// Inverts the destination colour wherever the rotated source has non-zero alpha and makes that
// pixel opaque. The source colour is not used.
void InvertShape32(const BlitArgs& a) {
    ForEachRotated(a, [&](uint32_t* d, int x, int y) {
        if (A(Src32(a, x, y)) != 0) *d = (~*d & 0x00FFFFFFu) | 0xFF000000u;
    });
}

// The source is (index, alpha) pairs. The key index is skipped before the palette lookup, and the
// pair's alpha feeds the alpha rule with the inclusive threshold test.
void BlitIndexedAlpha(const BlitArgs& a) {
    const AlphaRule r = MakeAlphaRule(a, false, true, false);
    if (r.mode == AlphaMode::kNothing) return;
    ForEachUnrotated(a, [&](uint32_t* d, int x, int y) {
        const uint8_t* p = SrcPair(a, x, y);
        if (p[0] == a.color_key) return;
        ApplyAlpha(r, d, PaletteColor(a.palette, p[0]) | (static_cast<uint32_t>(p[1]) << 24));
    });
}

void BlitIndexedAlphaOverOpaque(const BlitArgs& a) {
    const AlphaRule r = MakeAlphaRule(a, false, true, true);
    if (r.mode == AlphaMode::kNothing) return;
    ForEachUnrotated(a, [&](uint32_t* d, int x, int y) {
        const uint8_t* p = SrcPair(a, x, y);
        if (p[0] == a.color_key) return;
        ApplyAlpha(r, d, PaletteColor(a.palette, p[0]) | (static_cast<uint32_t>(p[1]) << 24));
    });
}

void BlitIndexedAlphaRotated(const BlitArgs& a) {
    const AlphaRule r = MakeAlphaRule(a, true, true, false);
    if (r.mode == AlphaMode::kNothing) return;
    ForEachRotated(a, [&](uint32_t* d, int x, int y) {
        const uint8_t* p = SrcPair(a, x, y);
        if (p[0] == a.color_key) return;
        ApplyAlpha(r, d, PaletteColor(a.palette, p[0]) | (static_cast<uint32_t>(p[1]) << 24));
    });
}

void BlitIndexedAlphaSmooth(const BlitArgs& a) {
    const uint8_t a8 = static_cast<uint8_t>(A8(a.alpha));
    auto fetch = [&](int u, int v) {
        const uint8_t* p = SrcPair(a, a.sx + u, a.sy + v);
        return PaletteColor(a.palette, p[0]) | (static_cast<uint32_t>(p[1]) << 24);
    };
    ForEachSmooth(a, [&](uint32_t* d, int u, int v, uint32_t U, uint32_t V, const SrcRange& g) {
        BlendPixel32(d, Sample(a, g, u, v, U, V, fetch), a8);
    });
}

// The source is single index bytes. Pixels equal to the key are skipped, and the others go through
// the index rule.
void BlitIndexed(const BlitArgs& a) {
    const IndexRule r = MakeIndexRule(a);
    if (r.mode == MaskMode::kNothing) return;
    ForEachUnrotated(a, [&](uint32_t* d, int x, int y) {
        const uint8_t i = SrcIndex(a, x, y);
        if (i != a.color_key) ApplyIndex(r, d, PaletteColor(a.palette, i));
    });
}

void BlitIndexedRotated(const BlitArgs& a) {
    const IndexRule r = MakeIndexRule(a);
    if (r.mode == MaskMode::kNothing) return;
    ForEachRotated(a, [&](uint32_t* d, int x, int y) {
        const uint8_t i = SrcIndex(a, x, y);
        if (i != a.color_key) ApplyIndex(r, d, PaletteColor(a.palette, i));
    });
}

void BlitIndexedSmooth(const BlitArgs& a) {
    const uint8_t a8 = static_cast<uint8_t>(A8(a.alpha));
    auto fetch = [&](int u, int v) {
        return PaletteColor(a.palette, SrcIndex(a, a.sx + u, a.sy + v)) | 0xFF000000u;
    };
    ForEachSmooth(a, [&](uint32_t* d, int u, int v, uint32_t U, uint32_t V, const SrcRange& g) {
        BlendPixel32(d, Sample(a, g, u, v, U, V, fetch), a8);
    });
}

// pairs selects the (index, alpha) layout, where alpha 0 also counts as clear. Single index bytes
// count as opaque.
void InvertIndexedShape(const BlitArgs& a, bool pairs) {
    ForEachRotated(a, [&](uint32_t* d, int x, int y) {
        uint32_t index, alpha;
        if (pairs) {
            const uint8_t* p = SrcPair(a, x, y);
            index = p[0];
            alpha = p[1];
        } else {
            index = SrcIndex(a, x, y);
            alpha = 255;
        }
        if (index != a.color_key && alpha != 0) *d = (~*d & 0x00FFFFFFu) | 0xFF000000u;
    });
}

namespace {

// Shared body of the two scalers; bpp bytes per pixel (1, 2 or 4). Source
// columns are looked up once per call.
void ScaleInto(uint8_t* out, const uint8_t* src, int stride, int sx, int sy, int sw, int sh, int nw, int nh,
               int bpp) {
    // Nearest neighbour in 10-bit fixed point: step = (sw << 10) / nw, and the source column is (i
    // × step) >> 10, clamped to sw - 1. Example: sw 3 to nw 5 gives step 614 and columns 0, 0, 1,
    // 1, 2.
    const bool same = nw == sw && nh == sh;
    const int64_t step_x = same ? 1024 : (static_cast<int64_t>(sw) << 10) / nw;
    const int64_t step_y = same ? 1024 : (static_cast<int64_t>(sh) << 10) / nh;
    std::vector<int> column(static_cast<size_t>(nw));
    for (int i = 0; i < nw; ++i) {
        const int64_t u = (i * step_x) >> 10;
        column[i] = static_cast<int>(u > sw - 1 ? sw - 1 : u);
    }
    for (int j = 0; j < nh; ++j) {
        int64_t v = (j * step_y) >> 10;
        if (v > sh - 1) v = sh - 1;
        const uint8_t* row = src + (static_cast<ptrdiff_t>(sy + v) * stride + sx) * bpp;
        uint8_t* o = out + static_cast<ptrdiff_t>(j) * nw * bpp;
        // A row that maps to the same source row as the row before is copied from the output
        // already written. Example: enlarging 2 rows to 6 gives step 341, so rows 0 to 3 take
        // source row 0, rows 4 and 5 take row 1, and rows 1 to 3 and 5 are copies.
        if (j > 0 && v == static_cast<int64_t>(((j - 1) * step_y) >> 10)) {
            std::memcpy(o, o - static_cast<ptrdiff_t>(nw) * bpp, static_cast<size_t>(nw) * bpp);
            continue;
        }
        switch (bpp) {
            case 4: {
                const uint32_t* r = reinterpret_cast<const uint32_t*>(row);
                uint32_t* d = reinterpret_cast<uint32_t*>(o);
                for (int i = 0; i < nw; ++i) d[i] = r[column[i]];
                break;
            }
            case 2:
                for (int i = 0; i < nw; ++i) std::memcpy(o + 2 * i, row + 2 * column[i], 2);
                break;
            default:
                for (int i = 0; i < nw; ++i) o[i] = row[column[i]];
                break;
        }
    }
}

// Refuses empty sizes and outputs over kBlitMaxScaledBytes. The product is taken in 64 bits so it
// cannot wrap before the check.
bool ScaleFits(const uint8_t* src, int sw, int sh, int nw, int nh, int bpp) {
    return src != nullptr && nw > 0 && nh > 0 && sw > 0 && sh > 0 &&
           static_cast<uint64_t>(nw) * nh * bpp <= kBlitMaxScaledBytes;
}

uint8_t* Scale(const uint8_t* src, int stride, int sx, int sy, int sw, int sh, int nw, int nh, int bpp) {
    if (!ScaleFits(src, sw, sh, nw, nh, bpp)) return nullptr;
    uint8_t* out = new (std::nothrow) uint8_t[static_cast<size_t>(nw) * nh * bpp];
    if (out != nullptr) ScaleInto(out, src, stride, sx, sy, sw, sh, nw, nh, bpp);
    return out;
}

}  // namespace

uint8_t* ScalePixels32(const uint8_t* src, int src_stride, int sx, int sy, int sw, int sh, int new_width,
                       int new_height) {
    return Scale(src, src_stride, sx, sy, sw, sh, new_width, new_height, 4);
}

uint8_t* ScaleIndexed(const uint8_t* src, int src_stride, int sx, int sy, int sw, int sh, int new_width,
                      int new_height, uint32_t picture_flags) {
    // 0x8 is IMAGE_ALPHA, so pair pictures scale at 2 bytes per pixel and the others at 1.
    const int bpp = (picture_flags & 0x8) ? 2 : 1;
    uint8_t* out = Scale(src, src_stride, sx, sy, sw, sh, new_width, new_height, bpp);
    if (out == nullptr || bpp == 2) return out;
    // Single index bytes: the buffer is still new_width * new_height * 2 bytes.
    const size_t n = static_cast<size_t>(new_width) * new_height;
    // The single-byte result is copied into the front of a zeroed buffer twice its size, and the
    // first buffer is freed. A failed allocation returns null after that free.
    uint8_t* wide = new (std::nothrow) uint8_t[n * 2]();
    if (wide != nullptr) std::memcpy(wide, out, n);
    delete[] out;
    return wide;
}

bool ScaleRect(std::vector<uint8_t>* out, const uint8_t* src, int src_stride, int sx, int sy, int sw, int sh,
               int new_width, int new_height, int bytes_per_pixel) {
    if (!ScaleFits(src, sw, sh, new_width, new_height, bytes_per_pixel)) return false;
    const size_t bytes = static_cast<size_t>(new_width) * new_height * bytes_per_pixel;
    try {
        // The vector only grows, so a reused buffer keeps its size across calls. bad_alloc from
        // resize is reported as false.
        if (out->size() < bytes) out->resize(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ScaleInto(out->data(), src, src_stride, sx, sy, sw, sh, new_width, new_height, bytes_per_pixel);
    return true;
}

// Points are in area coordinates. Each must lie inside area, is then shifted by the origin into
// the destination, and is dropped if it falls outside. At full alpha an opaque point is written
// outright and other points blend by their own alpha. Below full alpha, the point's alpha is first
// scaled by a8. Every written pixel is opaque.
void DrawPointList(uint32_t* dst, int dst_width, int dst_height, int origin_x, int origin_y,
                   const BlitRect& area, const BlitPoint* points, size_t count, double alpha) {
    if (dst == nullptr || points == nullptr) return;
    const int a8 = A8(alpha);
    for (size_t k = 0; k < count; ++k) {
        const BlitPoint& p = points[k];
        if (p.x < area.left || p.x >= area.right || p.y < area.top || p.y >= area.bottom) continue;
        const int x = p.x - origin_x, y = p.y - origin_y;
        if (x < 0 || x >= dst_width || y < 0 || y >= dst_height) continue;
        uint32_t* d = dst + static_cast<ptrdiff_t>(y) * dst_width + x;
        const uint32_t pa = A(p.color);
        if (a8 >= 255) {
            *d = pa == 255 ? (p.color | 0xFF000000u) : (Mix3(p.color, *d, pa) | 0xFF000000u);
        } else {
            const uint32_t e = (pa * static_cast<uint32_t>(a8 & 0xFF)) >> 8;
            *d = Mix3(p.color, *d, e) | 0xFF000000u;
        }
    }
}
