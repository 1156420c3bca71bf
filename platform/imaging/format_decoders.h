// Per-format decoders behind DecodeImage (internal to the imaging layer).
// Each fills out from bytes [data, data + size) or returns a failure and a
// reason; DecodeImage clears the picture when one fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/imaging/image_decoder.h"

namespace imaging {
namespace detail {

struct DecodeStatus {
    DecodeResult result = DecodeResult::kOk;
    std::string reason;
};

inline DecodeStatus Fail(DecodeResult r, std::string reason) { return {r, std::move(reason)}; }
inline DecodeStatus Corrupt(std::string reason) { return {DecodeResult::kCorrupt, std::move(reason)}; }
inline DecodeStatus TooLarge(std::string reason) { return {DecodeResult::kTooLarge, std::move(reason)}; }

DecodeStatus DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out);
// A BMP without its 14-byte file header. With icon, the header's height counts
// the colour rows and the AND mask, and the mask becomes the alpha.
DecodeStatus DecodeDib(const uint8_t* data, size_t size, DecodedImage& out, bool icon);
DecodeStatus DecodeGif(const uint8_t* data, size_t size, DecodedImage& out);
DecodeStatus DecodePng(const uint8_t* data, size_t size, DecodedImage& out);
DecodeStatus DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out);
DecodeStatus DecodeIco(const uint8_t* data, size_t size, DecodedImage& out);
DecodeStatus DecodeTiff(const uint8_t* data, size_t size, DecodedImage& out);
DecodeStatus DecodeTga(const uint8_t* data, size_t size, DecodedImage& out);
DecodeStatus DecodeWbmp(const uint8_t* data, size_t size, DecodedImage& out);

// Little-endian readers; the caller has checked the range.
inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Sets pixel x of a colour row (B, G, R, A).
inline void PutBgra(uint8_t* row, int x, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = row + static_cast<size_t>(x) * 4;
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
}

}  // namespace detail
}  // namespace imaging
