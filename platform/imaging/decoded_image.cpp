/*
 * Holds a decoded image as one or more frames of equal size, each with one palette index per pixel
 * (plus a separate alpha plane when alpha is set) or four bytes per pixel in blue, green, red,
 * alpha order. A decoder calls Reset to fix the size and format, then AddFrame for each frame,
 * then fills rows through Row and AlphaRow, which count rows from the top. The Pixel accessors
 * instead count y from the bottom and map it to row height - 1 - y, giving 0 or transparent black
 * for positions outside the image. DimensionsAllowed bounds every allocation, and the palette and
 * transparency settings apply to all frames.
 */
#include "platform/imaging/decoded_image.h"

#include <new>

namespace imaging {

// Returns false for any size, frame count or total byte count outside the limits, so callers can
// reject an image before allocating anything.
bool DimensionsAllowed(int64_t width, int64_t height, int bytes_per_pixel, int64_t frames) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    if (bytes_per_pixel <= 0 || frames <= 0 || frames > kMaxFrames) return false;
    // Each factor is bounded, so the product fits 64 bits.
    uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) *
                     static_cast<uint64_t>(bytes_per_pixel) * static_cast<uint64_t>(frames);
    return bytes <= kMaxImageBytes;
}

// shrink_to_fit releases the frame memory as well as emptying the list.
void DecodedImage::Clear() {
    width_ = height_ = 0;
    paletted_ = alpha_ = false;
    frames_.clear();
    frames_.shrink_to_fit();
    palette_.clear();
    transparent_index_ = -1;
    has_transparent_color_ = false;
    transparent_color_ = {0, 0, 0};
}

// Clear runs first, so on failure the image is left empty with width 0, and a following AddFrame
// returns false.
bool DecodedImage::Reset(int width, int height, bool paletted, bool alpha) {
    Clear();
    if (!DimensionsAllowed(width, height, paletted ? (alpha ? 2 : 1) : 4)) return false;
    width_ = width;
    height_ = height;
    paletted_ = paletted;
    alpha_ = alpha;
    return true;
}

bool DecodedImage::AddFrame(int delay_hundredths) {
    if (width_ <= 0 || height_ <= 0) return false;
    // The frame count is checked with the new frame included, so the byte limit covers all frames
    // together.
    int per_pixel = paletted_ ? (alpha_ ? 2 : 1) : 4;
    if (!DimensionsAllowed(width_, height_, per_pixel, static_cast<int64_t>(frames_.size()) + 1))
        return false;
    try {
        Frame f;
        size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
        // New frames start zeroed, which is index 0 or transparent black.
        f.pixels.assign(n * BytesPerPixel(), 0);
        if (paletted_ && alpha_) f.alpha.assign(n, 0);
        f.delay = delay_hundredths;
        frames_.push_back(std::move(f));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const DecodedImage::Frame* DecodedImage::FrameAt(int frame) const {
    if (frame < 0 || frame >= static_cast<int>(frames_.size())) return nullptr;
    return &frames_[static_cast<size_t>(frame)];
}

int DecodedImage::FrameDelay(int frame) const {
    const Frame* f = FrameAt(frame);
    // Frames out of range report a delay of 0, and SetFrameDelay ignores them.
    return f ? f->delay : 0;
}

void DecodedImage::SetFrameDelay(int frame, int delay_hundredths) {
    if (FrameAt(frame)) frames_[static_cast<size_t>(frame)].delay = delay_hundredths;
}

RgbColor DecodedImage::PaletteColor(int index) const {
    // Indices without a palette entry read as black.
    if (index < 0 || index >= static_cast<int>(palette_.size())) return {0, 0, 0};
    return palette_[static_cast<size_t>(index)];
}

void DecodedImage::SetPalette(const std::vector<RgbColor>& entries) {
    palette_ = entries;
    // Entries past kMaxPaletteEntries are dropped.
    if (palette_.size() > static_cast<size_t>(kMaxPaletteEntries)) palette_.resize(kMaxPaletteEntries);
}

int DecodedImage::NearestIndex(RgbColor c) const {
    int best = -1;
    // Uses squared RGB distance, at most 3 * 255 * 255 = 195075, which fits a long. The first of
    // equally close entries wins, an exact match ends the search, and an empty palette returns -1.
    long best_distance = 0;
    for (size_t i = 0; i < palette_.size(); ++i) {
        long dr = static_cast<long>(palette_[i].r) - c.r;
        long dg = static_cast<long>(palette_[i].g) - c.g;
        long db = static_cast<long>(palette_[i].b) - c.b;
        long d = dr * dr + dg * dg + db * db;
        if (best < 0 || d < best_distance) {
            best = static_cast<int>(i);
            best_distance = d;
            if (d == 0) break;
        }
    }
    return best;
}

void DecodedImage::SetTransparentIndex(int index) {
    // An index outside the palette range turns index transparency off.
    transparent_index_ = (index >= 0 && index < kMaxPaletteEntries) ? index : -1;
}

void DecodedImage::SetTransparentColor(RgbColor c) {
    has_transparent_color_ = true;
    transparent_color_ = c;
}

uint8_t* DecodedImage::Row(int row_from_top, int frame) {
    // The non-const overloads reuse the const checks and only cast away const.
    return const_cast<uint8_t*>(static_cast<const DecodedImage*>(this)->Row(row_from_top, frame));
}

const uint8_t* DecodedImage::Row(int row_from_top, int frame) const {
    const Frame* f = FrameAt(frame);
    // An invalid frame or row gives nullptr, which the Pixel accessors treat as an empty pixel.
    if (!f || row_from_top < 0 || row_from_top >= height_) return nullptr;
    return f->pixels.data() +
           static_cast<size_t>(row_from_top) * static_cast<size_t>(width_) * BytesPerPixel();
}

uint8_t* DecodedImage::AlphaRow(int row_from_top, int frame) {
    return const_cast<uint8_t*>(static_cast<const DecodedImage*>(this)->AlphaRow(row_from_top, frame));
}

const uint8_t* DecodedImage::AlphaRow(int row_from_top, int frame) const {
    const Frame* f = FrameAt(frame);
    // Only paletted images with alpha have an alpha plane; all others get nullptr.
    if (!f || f->alpha.empty() || row_from_top < 0 || row_from_top >= height_) return nullptr;
    return f->alpha.data() + static_cast<size_t>(row_from_top) * static_cast<size_t>(width_);
}

uint8_t DecodedImage::PixelIndex(int x, int y, int frame) const {
    if (!paletted_ || x < 0 || x >= width_) return 0;
    // y counts from the bottom, so y = 0 reads the last stored row; an out-of-range y makes Row
    // return nullptr.
    const uint8_t* row = Row(height_ - 1 - y, frame);
    return row ? row[x] : 0;
}

RgbaColor DecodedImage::PixelColor(int x, int y, int frame) const {
    if (x < 0 || x >= width_) return {0, 0, 0, 0};
    const uint8_t* row = Row(height_ - 1 - y, frame);
    if (!row) return {0, 0, 0, 0};
    if (paletted_) {
        RgbColor c = PaletteColor(row[x]);
        return {c.r, c.g, c.b, PixelAlpha(x, y, frame)};
    }
    const uint8_t* p = row + static_cast<size_t>(x) * 4;
    // Without alpha the fourth byte is ignored and the pixel is opaque.
    return {p[2], p[1], p[0], alpha_ ? p[3] : static_cast<uint8_t>(255)};
}

bool DecodedImage::IsTransparentPixel(int x, int y, int frame) const {
    if (x < 0 || x >= width_ || !Row(height_ - 1 - y, frame)) return false;
    // Paletted images are transparent only at the chosen index; others are transparent only on an
    // exact RGB match with the transparent colour.
    if (paletted_) return transparent_index_ >= 0 && PixelIndex(x, y, frame) == transparent_index_;
    if (!has_transparent_color_) return false;
    RgbaColor c = PixelColor(x, y, frame);
    return RgbColor{c.r, c.g, c.b} == transparent_color_;
}

uint8_t DecodedImage::PixelAlpha(int x, int y, int frame) const {
    // Without alpha every pixel is opaque, even outside the image.
    if (!alpha_) return 255;
    if (x < 0 || x >= width_) return 0;
    if (paletted_) {
        const uint8_t* a = AlphaRow(height_ - 1 - y, frame);
        return a ? a[x] : 0;
    }
    const uint8_t* row = Row(height_ - 1 - y, frame);
    return row ? row[static_cast<size_t>(x) * 4 + 3] : 0;
}

void DecodedImage::CoverIndices() {
    // Grows the palette with black entries so that the highest index in any frame has an entry;
    // for example, index 255 forces 256 entries.
    if (!paletted_) return;
    int top = -1;
    for (const Frame& f : frames_)
        for (uint8_t v : f.pixels)
            if (v > top) top = v;
    if (top >= static_cast<int>(palette_.size())) palette_.resize(static_cast<size_t>(top) + 1, {0, 0, 0});
}

}  // namespace imaging
