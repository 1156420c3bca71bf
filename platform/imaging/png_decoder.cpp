// PNG decoding through libpng, from memory, errors routed back by longjmp.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/imaging/format_decoders.h"

namespace imaging {
namespace detail {

namespace {

// Limit passed to png_set_chunk_malloc_max: 8u << 20 = 8,388,608 bytes for one chunk.
constexpr png_alloc_size_t kMaxPngChunkBytes = 8u << 20;  // one ancillary chunk
// Limit passed to png_set_chunk_cache_max on how many ancillary chunks libpng keeps.
constexpr png_uint_32 kMaxPngCachedChunks = 256;

// In-memory source for libpng: pos starts past the 8 signature bytes DecodePng has already
// checked, and message holds the text of the error that stopped decoding.
struct PngReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
    char message[160];
};

// On a request past the end it raises png_error, which ends in PngError and a longjmp, so libpng
// never gets a short read; size - pos cannot wrap because pos never passes size.
void PngRead(png_structp png, png_bytep out, png_size_t count) {
    PngReader* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (r->size - r->pos < count) png_error(png, "PNG data cut short");
    std::memcpy(out, r->data + r->pos, count);
    r->pos += count;
}

// Copies at most 159 characters and terminates them, then leaves through png_longjmp to the setjmp
// in RunPng instead of returning to libpng.
void PngError(png_structp png, png_const_charp message) {
    PngReader* r = static_cast<PngReader*>(png_get_error_ptr(png));
    std::strncpy(r->message, message ? message : "libpng error", sizeof r->message - 1);
    r->message[sizeof r->message - 1] = '\0';
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop decoding.
void PngWarning(png_structp, png_const_charp) {}

// Everything that must survive a longjmp lives here, not in the function's frame.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Row pointers for png_read_image; they point straight into out's frame, so nothing is copied
    // after the read.
    std::vector<png_bytep> rows;
    std::vector<RgbColor> palette;
    std::vector<uint8_t> entry_alpha;
    bool has_key_colour = false;
    RgbColor key_colour{0, 0, 0};
    // Stays kCorrupt unless a specific refusal or success sets it.
    DecodeResult result = DecodeResult::kCorrupt;
    const char* reason = nullptr;
};

// Runs libpng; returns false after an error (longjmp) or a refusal.
bool RunPng(PngJob* job, DecodedImage& out) {
    png_structp png = job->png;
    png_infop info = job->info;
    // Landing point for every libpng error below, including PngRead's cut-short data: it returns
    // false with the job fields as last set.
    if (setjmp(png_jmpbuf(png))) return false;

    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &color, &interlace, nullptr, nullptr);
    // Zero or more than kMaxImageSide in either direction is refused here before anything is
    // allocated.
    if (width == 0 || height == 0 || width > static_cast<png_uint_32>(kMaxImageSide) ||
        height > static_cast<png_uint_32>(kMaxImageSide)) {
        job->result = DecodeResult::kTooLarge;
        job->reason = "PNG dimensions over the limit";
        return false;
    }
    int w = static_cast<int>(width), h = static_cast<int>(height);
    bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Palette pictures and grey of 8 bits or fewer are both kept as one index byte per pixel;
    // png_set_packing spreads 1-, 2- and 4-bit samples to a byte each.
    bool paletted = color == PNG_COLOR_TYPE_PALETTE || (color == PNG_COLOR_TYPE_GRAY && depth <= 8);
    bool alpha = false;
    std::vector<RgbColor>& palette = job->palette;
    std::vector<uint8_t>& entry_alpha = job->entry_alpha;
    int transparent_index = -1;

    if (paletted) {
        if (depth < 8) png_set_packing(png);
        if (color == PNG_COLOR_TYPE_PALETTE) {
            png_colorp plte = nullptr;
            int n = 0;
            if (!png_get_PLTE(png, info, &plte, &n) || n <= 0) {
                job->reason = "PNG palette missing";
                return false;
            }
            for (int i = 0; i < n && i < kMaxPaletteEntries; ++i)
                palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
            // Every kept entry starts opaque; tRNS values then override from index 0 onward, and
            // entries past the tRNS count stay 255.
            entry_alpha.assign(palette.size(), 255);
            if (has_trns) {
                png_bytep trans = nullptr;
                int count = 0;
                png_get_tRNS(png, info, &trans, &count, nullptr);
                int zero = 0, partial = 0;
                for (int i = 0; i < count && i < static_cast<int>(entry_alpha.size()); ++i) {
                    entry_alpha[static_cast<size_t>(i)] = trans[i];
                    if (trans[i] == 0) {
                        ++zero;
                        if (transparent_index < 0) transparent_index = i;
                    } else if (trans[i] != 255) {
                        ++partial;
                    }
                }
                // A single fully transparent entry is expressed as a transparent index; partial
                // alpha or two or more clear entries need an alpha plane. Example: tRNS {255, 0,
                // 255} gives index 1 and no alpha, while {0, 0} gives alpha.
                alpha = partial > 0 || zero > 1;
            }
        } else {
            // Grey levels become a ramp palette of i * 255 / (n - 1): depth 2 gives n = 4 and
            // levels 0, 85, 170, 255.
            int n = 1 << depth;
            for (int i = 0; i < n; ++i) {
                uint8_t v = static_cast<uint8_t>(i * 255 / (n - 1));
                palette.push_back({v, v, v});
            }
            if (has_trns) {
                png_color_16p grey = nullptr;
                png_get_tRNS(png, info, nullptr, nullptr, &grey);
                // Grey tRNS names one sample value; it becomes the transparent index only when
                // that level exists at this depth.
                if (grey && grey->gray < n) transparent_index = grey->gray;
            }
        }
    } else {
        // Grey of 8 bits or fewer never gets here, so an unexpanded tRNS belongs to 8-bit RGB and
        // is kept as a key colour; 16-bit and grey keys become alpha through libpng.
        bool expand_trns = has_trns && (depth == 16 || color == PNG_COLOR_TYPE_GRAY);
        if (has_trns && !expand_trns) {
            png_color_16p c = nullptr;
            png_get_tRNS(png, info, nullptr, nullptr, &c);
            if (c) {
                job->has_key_colour = true;
                job->key_colour = {static_cast<uint8_t>(c->red), static_cast<uint8_t>(c->green),
                                   static_cast<uint8_t>(c->blue)};
            }
        }
        if (expand_trns) png_set_tRNS_to_alpha(png);
        if (depth == 16) png_set_strip_16(png);
        if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        // After these transforms each pixel is 4 bytes in blue, green, red, alpha order, with a
        // 0xff filler when the source has no alpha.
        png_set_bgr(png);
        alpha = (color & PNG_COLOR_MASK_ALPHA) != 0 || expand_trns;
        if (!alpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    // Makes png_read_image run every interlace pass itself.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t want = paletted ? static_cast<size_t>(w) : static_cast<size_t>(w) * 4;
    // Each transformed row must be exactly w bytes of indexes or w * 4 bytes of colour; any other
    // layout is refused.
    if (png_get_rowbytes(png, info) != want) {
        job->reason = "PNG row layout not supported";
        return false;
    }
    // Reset or AddFrame failing is reported as too large.
    if (!out.Reset(w, h, paletted, alpha) || !out.AddFrame()) {
        job->result = DecodeResult::kTooLarge;
        job->reason = "PNG dimensions over the limit";
        return false;
    }
    if (job->has_key_colour && !alpha) out.SetTransparentColor(job->key_colour);
    if (paletted) out.SetPalette(palette);
    out.SetTransparentIndex(transparent_index);
    job->rows.resize(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) job->rows[static_cast<size_t>(y)] = out.Row(y);
    png_read_image(png, job->rows.data());
    png_read_end(png, nullptr);

    // Paletted alpha is filled after the read from each pixel's index through entry_alpha; an
    // index past the kept palette counts as opaque.
    if (paletted && alpha) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* idx = out.Row(y);
            uint8_t* a = out.AlphaRow(y);
            for (int x = 0; x < w; ++x) a[x] = idx[x] < entry_alpha.size() ? entry_alpha[idx[x]] : 255;
        }
    }
    job->result = DecodeResult::kOk;
    return true;
}

}  // namespace

DecodeStatus DecodePng(const uint8_t* data, size_t size, DecodedImage& out) {
    // The signature is checked here, so libpng is told to skip its 8 bytes and reading starts at
    // offset 8.
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return Corrupt("not a PNG file");
    PngReader reader{data, size, 8, {0}};
    PngJob job;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, PngError, PngWarning);
    // Failure to create libpng's structures is reported as too large.
    if (!job.png) return TooLarge("libpng could not start");
    job.info = png_create_info_struct(job.png);
    if (!job.info) {
        png_destroy_read_struct(&job.png, nullptr, nullptr);
        return TooLarge("libpng could not start");
    }
    png_set_read_fn(job.png, &reader, PngRead);
    png_set_sig_bytes(job.png, 8);
    // Only the format's own bound here, so that our size check reports the refusal.
    png_set_user_limits(job.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(job.png, kMaxPngChunkBytes);
    png_set_chunk_cache_max(job.png, kMaxPngCachedChunks);
    // RunPng owns the setjmp, so a longjmp never disturbs this frame, and the destroy below runs
    // on every path.
    bool ok = RunPng(&job, out);
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    if (ok) return {};
    // Reason order: a refusal set in RunPng, then libpng's error text, then a generic one; a
    // leftover kOk result after failure becomes kCorrupt.
    std::string reason =
        job.reason ? job.reason : (reader.message[0] ? reader.message : "PNG decoding failed");
    return Fail(job.result == DecodeResult::kOk ? DecodeResult::kCorrupt : job.result, reason);
}

}  // namespace detail
}  // namespace imaging
