// A decoded picture of the imaging layer: one size, one or more frames,
// either 8-bit palette indices or 32-bit colour, with optional per-pixel
// alpha, a transparent index or colour, and per-frame delays.
//
// Rows are addressed from the bottom, as in a DIB: row y = 0 is the lowest
// row of the picture. Storage is top-down; the accessors turn y around.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

// Limits on what a decoder allocates for outside input.
constexpr int kMaxImageSide = 16384;  // width or height
// Pixel bytes of all frames together; the fuzz build lowers it to keep each run short.
#ifndef MRLK_MAX_IMAGE_BYTES
#define MRLK_MAX_IMAGE_BYTES (128ull << 20)
#endif
constexpr uint64_t kMaxImageBytes = MRLK_MAX_IMAGE_BYTES;
constexpr int kMaxFrames = 4096;  // frames of an animation
constexpr int kMaxPaletteEntries = 256;

struct RgbColor {
    uint8_t r, g, b;
    bool operator==(const RgbColor& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const RgbColor& o) const { return !(*this == o); }
};

struct RgbaColor {
    uint8_t r, g, b, a;
    bool operator==(const RgbaColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// True when width x height x bytes_per_pixel x frames fits the limits above.
bool DimensionsAllowed(int64_t width, int64_t height, int bytes_per_pixel, int64_t frames = 1);

class DecodedImage {
public:
    DecodedImage() = default;

    // Empty picture (0 x 0, no frames): what an undecodable file gives.
    void Clear();
    bool IsEmpty() const { return width_ == 0 || height_ == 0 || frames_.empty(); }

    // Storage set-up (decoders). Reset fails (returns false, picture left empty)
    // when the size breaks the limits or memory runs out.
    bool Reset(int width, int height, bool paletted, bool alpha);
    // Appends a frame filled with zero (index 0 / colour 0, alpha 0); false on the limits.
    bool AddFrame(int delay_hundredths = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsPaletted() const { return paletted_; }
    bool HasAlpha() const { return alpha_; }
    // Frames of an animation; 0 for a single picture (any format).
    int FrameCount() const { return frames_.size() > 1 ? static_cast<int>(frames_.size()) : 0; }
    int StoredFrames() const { return static_cast<int>(frames_.size()); }
    // Delay of frame i in hundredths of a second (0 when none or i out of range).
    int FrameDelay(int frame) const;
    void SetFrameDelay(int frame, int delay_hundredths);

    // Palette (paletted pictures; at most kMaxPaletteEntries).
    int PaletteEntries() const { return static_cast<int>(palette_.size()); }
    RgbColor PaletteColor(int index) const;  // black out of range
    void SetPalette(const std::vector<RgbColor>& entries);
    // Entry with the least squared RGB distance (the first of equals); -1 without palette.
    int NearestIndex(RgbColor c) const;

    // Transparent index (-1: none) and transparent colour (TransparentColor()
    // means nothing while HasTransparentColor() is false).
    int TransparentIndex() const { return transparent_index_; }
    void SetTransparentIndex(int index);
    bool HasTransparentColor() const { return has_transparent_color_; }
    RgbColor TransparentColor() const { return transparent_color_; }
    void SetTransparentColor(RgbColor c);
    void ClearTransparentColor() { has_transparent_color_ = false; }

    // Whether the pixel is transparent by key: paletted, its index is the
    // transparent index; colour, a transparent colour is set and the pixel has
    // it. Without an index or colour no pixel is (alpha is a separate matter).
    bool IsTransparentPixel(int x, int y, int frame = 0) const;

    // Pixel access, y counted from the bottom. Out of range gives 0 / black.
    uint8_t PixelIndex(int x, int y, int frame = 0) const;
    RgbaColor PixelColor(int x, int y, int frame = 0) const;  // palette resolved
    uint8_t PixelAlpha(int x, int y, int frame = 0) const;    // 255 without alpha

    // Raw rows for decoders and fast readers, row_from_top counted from the top.
    // Paletted: width bytes of indices; colour: width x 4 bytes B, G, R, A.
    uint8_t* Row(int row_from_top, int frame = 0);
    const uint8_t* Row(int row_from_top, int frame = 0) const;
    // Alpha plane of a paletted picture with alpha (width bytes), else null.
    uint8_t* AlphaRow(int row_from_top, int frame = 0);
    const uint8_t* AlphaRow(int row_from_top, int frame = 0) const;

    // Decoders call this last: grows the palette with black entries so that
    // every stored index has an entry.
    void CoverIndices();

private:
    struct Frame {
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> alpha;  // paletted pictures with alpha only
        int delay = 0;
    };
    size_t BytesPerPixel() const { return paletted_ ? 1 : 4; }
    const Frame* FrameAt(int frame) const;

    int width_ = 0;
    int height_ = 0;
    bool paletted_ = false;
    bool alpha_ = false;
    std::vector<Frame> frames_;
    std::vector<RgbColor> palette_;
    int transparent_index_ = -1;
    bool has_transparent_color_ = false;
    RgbColor transparent_color_{0, 0, 0};
};

}  // namespace imaging
