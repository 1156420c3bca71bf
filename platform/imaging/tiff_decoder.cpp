// TIFF decoding through libtiff from memory: the first directory (page),
// turned into 32-bit colour by libtiff's RGBA interface.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/imaging/format_decoders.h"

namespace imaging {
namespace detail {

namespace {

// In-memory file for libtiff's client callbacks: pos may lie past size after a seek, and message
// keeps the first error text.
struct TiffSource {
    const uint8_t* data;
    size_t size;
    uint64_t pos;
    char message[160];
};

// Copies up to n bytes from pos; at or past the end it returns fewer bytes or 0 rather than
// failing.
tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t n) {
    TiffSource* s = static_cast<TiffSource*>(h);
    if (n <= 0 || s->pos >= s->size) return 0;
    uint64_t left = s->size - s->pos;
    uint64_t take = static_cast<uint64_t>(n) < left ? static_cast<uint64_t>(n) : left;
    std::memcpy(buf, s->data + s->pos, static_cast<size_t>(take));
    s->pos += take;
    return static_cast<tmsize_t>(take);
}

// The source is opened for reading only; writes report nothing written.
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
    TiffSource* s = static_cast<TiffSource*>(h);
    // SEEK_END counts from size. A negative offset that would land before the start fails with -1;
    // for example, SEEK_CUR at pos 10 with -20.
    uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->size;
    // Offsets past the end are kept; reads there give nothing.
    if (whence != SEEK_SET && static_cast<int64_t>(off) < 0 &&
        static_cast<uint64_t>(-static_cast<int64_t>(off)) > base)
        return static_cast<toff_t>(-1);
    s->pos = base + off;
    return s->pos;
}

int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffSource*>(h)->size; }
// No mapping is offered, so libtiff reads through TiffRead.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

// Only the first error text is kept; later errors leave it unchanged.
int TiffErrorHandler(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    TiffSource* s = static_cast<TiffSource*>(user);
    if (s && !s->message[0]) std::vsnprintf(s->message, sizeof s->message, fmt, ap);
    return 1;
}

int TiffWarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closes the TIFF and frees its options on every return path of DecodeTiff, closing the TIFF first
// because it was opened with those options.
struct TiffCloser {
    TIFF* tif = nullptr;
    TIFFOpenOptions* opts = nullptr;
    ~TiffCloser() {
        if (tif) TIFFClose(tif);
        if (opts) TIFFOpenOptionsFree(opts);
    }
};

}  // namespace

DecodeStatus DecodeTiff(const uint8_t* data, size_t size, DecodedImage& out) {
    // Only the byte-order mark is checked here; libtiff checks the rest of the header.
    if (size < 8 || !((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M')))
        return Corrupt("not a TIFF file");
    TiffSource source{data, size, 0, {0}};
    TiffCloser c;
    c.opts = TIFFOpenOptionsAlloc();
    if (!c.opts) return TooLarge("libtiff could not start");
    // Caps any single libtiff allocation at kMaxImageBytes.
    TIFFOpenOptionsSetMaxSingleMemAlloc(c.opts, static_cast<tmsize_t>(kMaxImageBytes));
    TIFFOpenOptionsSetErrorHandlerExtR(c.opts, TiffErrorHandler, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(c.opts, TiffWarningHandler, &source);
    // In the mode, "r" opens for reading and "m" stops libtiff from trying to map the data.
    c.tif = TIFFClientOpenExt("memory", "rm", &source, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                              TiffMap, TiffUnmap, c.opts);
    auto why = [&](const char* fallback) {
        return std::string(source.message[0] ? source.message : fallback);
    };
    if (!c.tif) return Corrupt(why("TIFF header damaged"));
    uint32_t w = 0, h = 0;
    if (!TIFFGetField(c.tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(c.tif, TIFFTAG_IMAGELENGTH, &h))
        return Corrupt("TIFF size missing");
    if (w == 0 || h == 0) return Corrupt("TIFF size is 0");
    // Checked before the w * h raster below is allocated.
    if (!DimensionsAllowed(w, h, 4)) return TooLarge("TIFF dimensions over the limit");
    char emsg[1024] = {0};
    if (!TIFFRGBAImageOK(c.tif, emsg)) return Corrupt(std::string("TIFF layout not supported: ") + emsg);
    uint16_t extra_count = 0;
    uint16_t* extra = nullptr;
    bool alpha = false;
    // Alpha is kept only when the first extra sample is associated or unassociated alpha; any
    // other extra sample is ignored.
    if (TIFFGetField(c.tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) && extra_count > 0 && extra)
        alpha = extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA;
    // The RGBA interface gives colours multiplied by alpha; the picture keeps them straight.
    std::vector<uint32_t> raster(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Top-left orientation puts the picture's top row first in raster; the last argument, 1, stops
    // at the first error.
    if (!TIFFReadRGBAImageOriented(c.tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 1))
        return Corrupt(why("TIFF pixel data cut short or damaged"));
    int iw = static_cast<int>(w), ih = static_cast<int>(h);
    if (!out.Reset(iw, ih, false, alpha) || !out.AddFrame())
        return TooLarge("TIFF dimensions over the limit");
    for (int y = 0; y < ih; ++y) {
        uint8_t* dst = out.Row(y);
        const uint32_t* src = raster.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < iw; ++x) {
            uint32_t p = src[x];
            uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p), a = alpha ? TIFFGetA(p) : 255;
            // Unpremultiplies with rounding, clamps to 255, and gives black when a = 0. Example: a
            // = 128 and v = 64 give (16320 + 64) / 128 = 128.
            if (a != 255) {
                auto straight = [a](uint32_t v) {
                    return a ? std::min<uint32_t>(255, (v * 255 + a / 2) / a) : 0;
                };
                r = straight(r);
                g = straight(g);
                b = straight(b);
            }
            PutBgra(dst, x, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                    static_cast<uint8_t>(a));
        }
    }
    return {};
}

}  // namespace detail
}  // namespace imaging
