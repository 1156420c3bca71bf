// GIF decoding through giflib from memory: every frame is composed onto the
// logical screen (disposal methods applied) and kept with its delay.
//
// Frames that share one colour table and one transparent index give a
// paletted picture; otherwise the frames are turned into 32-bit colour with
// alpha 0 where transparent.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/imaging/format_decoders.h"

namespace imaging {
namespace detail {

namespace {

// Read position over the caller's bytes; GifRead advances pos and never moves it past size.
struct GifSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Input callback given to DGifOpen. It copies up to count bytes, and near the end only what is
// left, so a cut-short file gives short reads instead of reads past data + size. With 10 bytes
// left and count 16, it copies 10 and returns 10.
int GifRead(GifFileType* gif, GifByteType* out, int count) {
    GifSource* s = static_cast<GifSource*>(gif->UserData);
    if (count <= 0) return 0;
    size_t n = static_cast<size_t>(count);
    if (s->size - s->pos < n) n = s->size - s->pos;
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

// One frame as stored in the file, before composition: its rectangle on the logical screen, its
// own or the global colour table, row-major indices, and the control values of the graphics
// control extension before it.
struct RawFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<RgbColor> colours;
    std::vector<uint8_t> indices;
    int transparent = -1;
    int disposal = 0;
    int delay = 0;
};

// Closes the giflib handle when DecodeGif returns, on success and on every failure path alike.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int err = 0;
        if (gif) DGifCloseFile(gif, &err);
    }
};

// Keeps at most kMaxPaletteEntries entries; a missing map or colour array gives an empty list,
// which callers treat as no table.
std::vector<RgbColor> ColoursOf(const ColorMapObject* map) {
    std::vector<RgbColor> c;
    if (!map || !map->Colors) return c;
    for (int i = 0; i < map->ColorCount && i < kMaxPaletteEntries; ++i)
        c.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return c;
}

// Walks the records until the terminator, which returns kOk, turning each image descriptor into a
// RawFrame; extensions other than graphics control are read through and dropped.
DecodeStatus ReadFrames(GifFileType* gif, std::vector<RawFrame>& frames) {
    // Control values waiting for the next image; reset after each frame, so that an extension
    // applies only to the image that follows it.
    GraphicsControlBlock pending{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    uint64_t raw_bytes = 0;
    std::vector<RgbColor> global = ColoursOf(gif->SColorMap);
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Corrupt("GIF data cut short or damaged");
        if (type == TERMINATE_RECORD_TYPE) return {};
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return Corrupt("GIF extension damaged");
            // A control block needs at least 4 bytes after its length byte; a shorter one is
            // ignored and the frame keeps the defaults.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                DGifExtensionToGCB(ext[0], ext + 1, &pending);
            // The remaining sub-blocks must be consumed before the next record can be read.
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return Corrupt("GIF extension damaged");
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return Corrupt("GIF record unknown");
        // Checked before the descriptor is read, so at most kMaxFrames frames are kept.
        if (frames.size() >= static_cast<size_t>(kMaxFrames)) return TooLarge("GIF has too many frames");
        if (DGifGetImageDesc(gif) == GIF_ERROR) return Corrupt("GIF image descriptor damaged");
        const GifImageDesc& d = gif->Image;
        if (d.Width <= 0 || d.Height <= 0) return Corrupt("GIF frame of size 0");
        if (!DimensionsAllowed(d.Width, d.Height, 1)) return TooLarge("GIF frame over the limit");
        // A running total over all frames, so many frames that are each under the per-frame limit
        // still cannot add up past kMaxImageBytes.
        raw_bytes += static_cast<uint64_t>(d.Width) * static_cast<uint64_t>(d.Height);
        if (raw_bytes > kMaxImageBytes) return TooLarge("GIF frames over the limit");
        RawFrame f;
        f.left = d.Left;
        f.top = d.Top;
        f.width = d.Width;
        f.height = d.Height;
        // A local colour table overrides the global one for this frame only.
        f.colours = d.ColorMap ? ColoursOf(d.ColorMap) : global;
        if (f.colours.empty()) return Corrupt("GIF frame without colour table");
        f.transparent = pending.TransparentColor;
        f.disposal = pending.DisposalMode;
        f.delay = pending.DelayTime;
        pending = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        // The index buffer grows with the rows read, so that a frame whose data is cut short
        // costs no more than what it held (at most 8 rows a row read, in the first interlace pass).
        const size_t width = static_cast<size_t>(d.Width), total = width * static_cast<size_t>(d.Height);
        static const int kPassStart[4] = {0, 4, 2, 1}, kPassStep[4] = {8, 8, 4, 2};
        // Interlaced rows arrive in four passes: every 8th row from row 0, every 8th from row 4,
        // every 4th from row 2, then every 2nd from row 1. Each row is written to its final place,
        // so indices ends up top-down either way.
        int passes = d.Interlace ? 4 : 1;
        for (int p = 0; p < passes; ++p) {
            int start = d.Interlace ? kPassStart[p] : 0, step = d.Interlace ? kPassStep[p] : 1;
            for (int y = start; y < d.Height; y += step) {
                size_t end = (static_cast<size_t>(y) + 1) * width;
                if (end > f.indices.size())
                    f.indices.resize(std::min(total, std::max(end, 2 * f.indices.size())), 0);
                GifPixelType* line = f.indices.data() + static_cast<size_t>(y) * width;
                if (DGifGetLine(gif, line, d.Width) == GIF_ERROR)
                    return Corrupt("GIF pixel data cut short or damaged");
            }
        }
        frames.push_back(std::move(f));
    }
}

}  // namespace

// Checks the signature, reads every frame, then replays the frames on a canvas the size of the
// logical screen. A full-screen copy of the canvas is stored as each output frame.
DecodeStatus DecodeGif(const uint8_t* data, size_t size, DecodedImage& out) {
    // 13 bytes are the 6-byte signature and version plus the 7-byte logical screen descriptor.
    if (size < 13 || std::memcmp(data, "GIF", 3) != 0) return Corrupt("not a GIF file");
    GifSource source{data, size, 0};
    int error = 0;
    GifCloser closer{DGifOpen(&source, GifRead, &error)};
    GifFileType* gif = closer.gif;
    if (!gif) return Corrupt("GIF header damaged");

    std::vector<RawFrame> frames;
    DecodeStatus st = ReadFrames(gif, frames);
    if (st.result != DecodeResult::kOk) return st;
    if (frames.empty()) return Corrupt("GIF has no frame");

    // The logical screen; a screen of 0 takes the first frame's extent.
    int cw = gif->SWidth, ch = gif->SHeight;
    // A frame at left 10 and top 5, 40 x 30, on a screen of 0 gives a 50 x 35 canvas.
    if (cw <= 0 || ch <= 0) {
        cw = frames[0].left + frames[0].width;
        ch = frames[0].top + frames[0].height;
    }
    if (cw > kMaxImageSide || ch > kMaxImageSide) return TooLarge("GIF screen over the limit");

    bool same_palette = true, any_transparent = false;
    for (const RawFrame& f : frames) {
        // Any difference from the first frame's table or transparent index turns the whole picture
        // into colour.
        if (f.colours != frames[0].colours || f.transparent != frames[0].transparent) same_palette = false;
        if (f.transparent >= 0) any_transparent = true;
    }
    bool paletted = same_palette;
    bool alpha = !paletted && any_transparent;
    if (!out.Reset(cw, ch, paletted, alpha)) return TooLarge("GIF screen over the limit");
    std::vector<RgbColor> global = ColoursOf(gif->SColorMap);
    int background = gif->SBackGroundColor;

    // The canvas in the output's form: indices, or B, G, R, A.
    size_t bpp = paletted ? 1 : 4;
    size_t canvas_bytes = static_cast<size_t>(cw) * static_cast<size_t>(ch) * bpp;
    // saved holds the canvas as it was before a DISPOSE_PREVIOUS frame was drawn.
    std::vector<uint8_t> canvas(canvas_bytes), saved;
    std::vector<uint8_t> clear_pixel(bpp, 0);
    // The clear pixel is used for the first clear and for background disposal. Paletted, it is the
    // shared transparent index, else the background index. Colour with alpha, it is all zero,
    // fully transparent. Otherwise it is the opaque global background colour, black outside the
    // table.
    if (paletted) {
        out.SetPalette(frames[0].colours);
        out.SetTransparentIndex(frames[0].transparent);
        clear_pixel[0] =
            static_cast<uint8_t>(frames[0].transparent >= 0 ? frames[0].transparent : background);
    } else if (!alpha) {
        RgbColor bg = background >= 0 && background < static_cast<int>(global.size())
                          ? global[static_cast<size_t>(background)]
                          : RgbColor{0, 0, 0};
        clear_pixel = {bg.b, bg.g, bg.r, 255};
    }
    // Clears a rectangle of the canvas: its first row pixel by pixel, the others copied from it.
    auto fill = [&](int x0, int y0, int w, int h) {
        // Clipped at the canvas's right and bottom edges; nothing is written when the clipped
        // rectangle is empty.
        int x1 = std::min(x0 + w, cw), y1 = std::min(y0 + h, ch);
        if (x0 >= x1 || y0 >= y1) return;
        auto at = [&](int x, int y) {
            return &canvas[(static_cast<size_t>(y) * static_cast<size_t>(cw) + static_cast<size_t>(x)) * bpp];
        };
        for (int x = x0; x < x1; ++x) std::memcpy(at(x, y0), clear_pixel.data(), bpp);
        const size_t row_bytes = static_cast<size_t>(x1 - x0) * bpp;
        for (int y = y0 + 1; y < y1; ++y) std::memcpy(at(x0, y), at(x0, y0), row_bytes);
    };
    // Areas that no frame covers keep the clear pixel.
    fill(0, 0, cw, ch);

    for (size_t i = 0; i < frames.size(); ++i) {
        const RawFrame& f = frames[i];
        // Taken before drawing, so the canvas can return to what lay under this frame once the
        // frame is stored.
        if (f.disposal == DISPOSE_PREVIOUS) saved = canvas;
        for (int y = 0; y < f.height; ++y) {
            int cy = f.top + y;
            if (cy >= ch) break;
            for (int x = 0; x < f.width; ++x) {
                int cx = f.left + x;
                if (cx >= cw) break;
                uint8_t v =
                    f.indices[static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x)];
                // Transparent pixels leave earlier drawing showing through; an unset transparent
                // of -1 matches no byte.
                if (v == f.transparent) continue;
                uint8_t* dst =
                    &canvas[(static_cast<size_t>(cy) * static_cast<size_t>(cw) + static_cast<size_t>(cx)) *
                            bpp];
                // The raw index is valid in paletted output because all frames share one table;
                // colour output resolves the index in the frame's own table, black past its end,
                // opaque.
                if (paletted) {
                    *dst = v;
                } else {
                    RgbColor c = v < f.colours.size() ? f.colours[v] : RgbColor{0, 0, 0};
                    dst[0] = c.b;
                    dst[1] = c.g;
                    dst[2] = c.r;
                    dst[3] = 255;
                }
            }
        }
        // Each output frame is the canvas after drawing and before disposal.
        if (!out.AddFrame(f.delay)) return TooLarge("GIF frames over the limit");
        int stored = out.StoredFrames() - 1;
        // Canvas and Row both count rows from the top, so rows copy straight across.
        for (int y = 0; y < ch; ++y)
            std::memcpy(out.Row(y, stored), &canvas[static_cast<size_t>(y) * static_cast<size_t>(cw) * bpp],
                        static_cast<size_t>(cw) * bpp);
        // Disposal only changes what the next frame draws on: background clears this frame's
        // rectangle, and previous restores the saved canvas.
        if (f.disposal == DISPOSE_BACKGROUND) {
            fill(f.left, f.top, f.width, f.height);
        } else if (f.disposal == DISPOSE_PREVIOUS) {
            canvas.swap(saved);
        }
    }
    return {};
}

}  // namespace detail
}  // namespace imaging
