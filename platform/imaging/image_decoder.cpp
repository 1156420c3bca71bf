/*
 * Maps file extensions to image formats and routes a byte buffer to the matching per-format
 * decoder, then settles the outcome in one place. A failed decoder, a thrown std::bad_alloc, or a
 * success that produced no picture all leave the output cleared. A success has its palette widened
 * to cover every stored index. DecodeResultName gives a short text for each result, for logging.
 */
#include "platform/imaging/image_decoder.h"

#include <cstring>
#include <new>

#include "platform/imaging/format_decoders.h"

namespace imaging {

namespace {

// Folds only ext to lower case, so want must already be lowercase, and ext must end exactly where
// want ends: ".GIF" matches ".gif", while ".gifs" and ".gi" do not.
bool ExtensionIs(const char* ext, const char* want) {
    for (; *want; ++ext, ++want) {
        char c = *ext;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *want) return false;
    }
    return *ext == '\0';
}

}  // namespace

// Linear search of the table; a null pointer gives kUnknown.
ImageFormat FormatFromExtension(const char* ext) {
    if (!ext) return ImageFormat::kUnknown;
    static const struct {
        const char* ext;
        ImageFormat format;
    } kTable[] = {
        {".gif", ImageFormat::kGif},   {".bmp", ImageFormat::kBmp}, {".png", ImageFormat::kPng},
        {".jpg", ImageFormat::kJpeg},  {".ico", ImageFormat::kIco}, {".tif", ImageFormat::kTiff},
        {".tga", ImageFormat::kTga},   {".mng", ImageFormat::kMng}, {".pcx", ImageFormat::kPcx},
        {".wbmp", ImageFormat::kWbmp}, {".wmf", ImageFormat::kWmf},
    };
    for (const auto& e : kTable)
        if (ExtensionIs(ext, e.ext)) return e.format;
    return ImageFormat::kUnknown;
}

const char* DecodeResultName(DecodeResult r) {
    switch (r) {
        case DecodeResult::kOk:
            return "ok";
        case DecodeResult::kEmpty:
            return "empty";
        case DecodeResult::kUnsupported:
            return "unsupported";
        case DecodeResult::kCorrupt:
            return "corrupt";
        case DecodeResult::kTooLarge:
            return "too large";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

DecodeResult DecodeImage(const uint8_t* data, size_t size, ImageFormat format, DecodedImage& out,
                         std::string* reason) {
    using namespace detail;
    // Cleared first, so every path, an early refusal included, starts from an empty picture.
    out.Clear();
    DecodeStatus st;
    // Name-only formats are answered before the data is looked at, so they give kEmpty even with
    // null data or size 0.
    if (format == ImageFormat::kMng || format == ImageFormat::kPcx || format == ImageFormat::kWmf) {
        st = Fail(DecodeResult::kEmpty, "format known by name only");
    } else if (format == ImageFormat::kUnknown) {
        st = Fail(DecodeResult::kUnsupported, "unknown format");
    } else if (!data || size == 0) {
        st = Corrupt("no data");
    } else {
        // An allocation failure inside any decoder is reported as kTooLarge instead of escaping to
        // the caller.
        try {
            switch (format) {
                case ImageFormat::kGif:
                    st = DecodeGif(data, size, out);
                    break;
                case ImageFormat::kBmp:
                    st = DecodeBmp(data, size, out);
                    break;
                case ImageFormat::kPng:
                    st = DecodePng(data, size, out);
                    break;
                case ImageFormat::kJpeg:
                    st = DecodeJpeg(data, size, out);
                    break;
                case ImageFormat::kIco:
                    st = DecodeIco(data, size, out);
                    break;
                case ImageFormat::kTiff:
                    st = DecodeTiff(data, size, out);
                    break;
                case ImageFormat::kTga:
                    st = DecodeTga(data, size, out);
                    break;
                case ImageFormat::kWbmp:
                    st = DecodeWbmp(data, size, out);
                    break;
                default:
                    st = Fail(DecodeResult::kUnsupported, "unknown format");
                    break;
            }
        } catch (const std::bad_alloc&) {
            st = TooLarge("out of memory");
        }
        // A decoder that reports success but leaves no size or no frame is counted as corrupt.
        if (st.result == DecodeResult::kOk && out.IsEmpty()) st = Corrupt("no picture decoded");
    }
    if (st.result != DecodeResult::kOk)
        out.Clear();
    else
        out.CoverIndices();
    // On success the status reason is its default, an empty string, so *reason is always
    // overwritten.
    if (reason) *reason = st.reason;
    return st.result;
}

}  // namespace imaging
