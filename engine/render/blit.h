// The blitter family: per-pixel loops that put 32-bit and indexed pictures
// into a 32-bit 0xAARRGGBB destination (bytes B, G, R, A). No Windows header.
//
// Rounding, everywhere: a channel mix is (s * a + d * (255 - a)) >> 8 of the
// unsigned sum (a shift, not a division by 255); the overall alpha factor is
// a8 = (int)(alpha * 255).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Back colour meaning "blend onto the destination" (a COLORREF, 0x00BBGGRR).
constexpr uint32_t kNoBackColor = 0xff00ff;

struct BlitRect {
    int left, top, right, bottom;
};

// The common parameters of the family members.
struct BlitArgs {
    uint32_t* dst;              // destination pixels
    int x, y;                   // destination top-left corner
    int dst_width, dst_height;  // dst_width is the row stride
    BlitRect clip;              // writes stay inside it (and inside the destination)
    const uint8_t* src;         // source pixels: 4 bytes, 2 (index, alpha) or 1 (index) per pixel
    int sx, sy;                 // source rectangle's corner
    int src_width, src_height;  // src_width is the row stride in pixels; src_height all rows
    int width, height;          // source rectangle's size
    double angle;               // degrees, rotating members
    const uint8_t* palette;     // indexed members: 256 R, G, B entries
    uint32_t color_key;         // indexed members: key index (256: none)
    double alpha;               // overall opacity, 1.0 opaque
    uint32_t back_color;        // COLORREF to blend onto, kNoBackColor for none; top byte a threshold
};

// 32-bit sources with per-pixel alpha.
void BlitAlpha32(const BlitArgs& a);
void BlitAlpha32OverOpaque(const BlitArgs& a);
void BlitAlpha32Rotated(const BlitArgs& a);
void BlitSmooth32(const BlitArgs& a);
// 32-bit sources whose alpha byte is a mask.
void BlitMasked32(const BlitArgs& a);
void BlitMasked32Rotated(const BlitArgs& a);
void BlitCopy32(const BlitArgs& a);  // plain row copy, alpha included
// Invert the destination under a 32-bit picture's shape (10-bit mapping).
void InvertShape32(const BlitArgs& a);
// Indexed sources: (index, alpha) pairs.
void BlitIndexedAlpha(const BlitArgs& a);
void BlitIndexedAlphaOverOpaque(const BlitArgs& a);
void BlitIndexedAlphaRotated(const BlitArgs& a);
void BlitIndexedAlphaSmooth(const BlitArgs& a);
// Indexed sources: one index byte per pixel.
void BlitIndexed(const BlitArgs& a);
void BlitIndexedRotated(const BlitArgs& a);
void BlitIndexedSmooth(const BlitArgs& a);
// Pairs (or single index bytes with pairs = false): invert under the shape.
void InvertIndexedShape(const BlitArgs& a, bool pairs);

// b = (s.alpha * a) >> 8; onto a transparent pixel the colour is copied with
// alpha b, otherwise mixed with alpha max(b, 255 - b).
void BlendPixel32(uint32_t* d, uint32_t s, uint8_t a);

// Nearest-neighbour scaling, 10-bit steps. New buffers (delete[]), every byte written;
// null when the new width or height is not above 0 or too large.
// ScalePixels32: 32-bit pixels, new_width * new_height * 4 bytes.
uint8_t* ScalePixels32(const uint8_t* src, int src_stride, int sx, int sy, int sw, int sh, int new_width,
                       int new_height);
// ScaleIndexed: new_width * new_height * 2 bytes; pairs with picture flag 0x8,
// single index bytes otherwise.
uint8_t* ScaleIndexed(const uint8_t* src, int src_stride, int sx, int sy, int sw, int sh, int new_width,
                      int new_height, uint32_t picture_flags);
// The same into a buffer the caller keeps (grown when too small), at
// bytes_per_pixel 4, 2 or 1; false when nothing is made.
bool ScaleRect(std::vector<uint8_t>* out, const uint8_t* src, int src_stride, int sx, int sy, int sw, int sh,
               int new_width, int new_height, int bytes_per_pixel);
// Largest scaled copy made (bytes): a 4096 * 4096 picture of 32-bit pixels,
// so that a placement of an absurd size never asks for gigabytes.
constexpr uint32_t kBlitMaxScaledBytes = 64u * 1024 * 1024;

// One point of a point-list item, in layer coordinates.
struct BlitPoint {
    int x, y;
    uint32_t color;  // 0xAARRGGBB with the point's own alpha
};

void DrawPointList(uint32_t* dst, int dst_width, int dst_height, int origin_x, int origin_y,
                   const BlitRect& area, const BlitPoint* points, size_t count, double alpha);

// Seam: whether the vector fast paths are used (tests compare them with the
// plain loops). On: the level ChooseBlitPath chose, before it the widest the
// processor runs.
void SetBlitFastPaths(bool on);
bool BlitFastPaths();
// The vector level in use: 0 the plain loops, 1 SSE2 (the baseline), 2 AVX2,
// 3 AVX-512 (F and BW), the last two when CPUID has them. A level above what
// the processor runs is lowered to it. Every level draws the same bits.
void SetBlitSimdLevel(int level);
int BlitSimdLevel();
int BlitSimdSupported();
const char* BlitSimdName(int level);

// Levels 0 (the plain loops) to 3, one slot each.
constexpr int kBlitLevelSlots = 4;

// The start-up choice of the vector level (the engine's initialisation, once
// per process): the fastest on this processor, the widest not always being
// it. Each level the processor runs blends and copies rows in the cache a few
// times (about a millisecond in all); the best time of each counts, and a
// wider level is taken only when clearly faster. The chosen level is put in use.
struct BlitPathChoice {
    int level;                          // 1 to BlitSimdSupported()
    bool forced;                        // ForceBlitPathChoice's level, nothing measured
    double ns_per_px[kBlitLevelSlots];  // best time per pixel at each level measured, 0 for the others
    double ms;                          // what choosing took
};
BlitPathChoice ChooseBlitPath();
// The choice from measured times (ns per pixel, indexed by level, levels 1
// to `supported` read): from SSE2 up, each wider level replaces the choice
// when it beats the chosen one's time by more than the margin.
int PickBlitLevel(const double* ns_per_px, int supported);
// Seam: the level ChooseBlitPath takes without measuring (lowered to what the
// processor runs, raised to 1); -1 measures again.
void ForceBlitPathChoice(int level);
// "AVX2 (ns per pixel: SSE2 0.61, AVX2 0.35, AVX-512 0.52; 1.2 ms)".
void BlitPathText(const BlitPathChoice& choice, char* out, size_t size);
