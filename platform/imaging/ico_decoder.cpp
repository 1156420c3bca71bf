// ICO (and CUR) decoding: the first image of the directory, a DIB with its
// AND mask or an embedded PNG.
#include <cstring>

#include "platform/imaging/format_decoders.h"

namespace imaging {
namespace detail {

namespace {

constexpr size_t kIconDirSize = 6;
constexpr size_t kIconEntrySize = 16;

}  // namespace

DecodeStatus DecodeIco(const uint8_t* data, size_t size, DecodedImage& out) {
    if (size < kIconDirSize + kIconEntrySize) return Corrupt("ICO directory cut short");
    uint16_t reserved = Le16(data), type = Le16(data + 2), count = Le16(data + 4);
    if (reserved != 0 || (type != 1 && type != 2) || count == 0) return Corrupt("not an ICO file");
    if ((size - kIconDirSize) / kIconEntrySize < count) return Corrupt("ICO directory cut short");
    const uint8_t* e = data + kIconDirSize;
    uint32_t bytes = Le32(e + 8), offset = Le32(e + 12);
    if (offset < kIconDirSize + kIconEntrySize * count || offset >= size || bytes == 0 ||
        size - offset < bytes)
        return Corrupt("ICO image outside the file");
    const uint8_t* image = data + offset;
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes >= 8 && std::memcmp(image, kPngSignature, 8) == 0) return DecodePng(image, bytes, out);
    return DecodeDib(image, bytes, out, true);
}

}  // namespace detail
}  // namespace imaging
