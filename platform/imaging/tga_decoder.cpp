// TGA decoding: colour-mapped, true-colour and grey, stored or run-length.
#include <vector>

#include "platform/imaging/format_decoders.h"

namespace imaging {
namespace detail {

namespace {

// Size of the fixed header; the image ID, the colour map and the pixels follow it in that order.
constexpr size_t kTgaHeaderSize = 18;
// Pixels of one run-length packet at most (7 bits of count, plus one).
constexpr size_t kTgaRunPixels = 128;

// Turns one stored pixel into RGBA. At 15 and 16 bits it takes 5 bits each of red, green and blue
// from the top down and scales them with rounding (31 gives 255, 16 gives 132). At 24 and 32 bits
// blue comes first, and only 32 bits carries alpha in p[3].
RgbaColor TgaColour(const uint8_t* p, int bits) {
    if (bits == 15 || bits == 16) {
        uint16_t v = Le16(p);
        auto scale = [](unsigned x) { return static_cast<uint8_t>((x * 255 + 15) / 31); };
        return {scale((v >> 10) & 31), scale((v >> 5) & 31), scale(v & 31), 255};
    }
    if (bits == 24) return {p[2], p[1], p[0], 255};
    return {p[2], p[1], p[0], p[3]};
}

}  // namespace

DecodeStatus DecodeTga(const uint8_t* data, size_t size, DecodedImage& out) {
    if (size < kTgaHeaderSize) return Corrupt("TGA header cut short");
    int id_length = data[0], map_type = data[1], type = data[2];
    int map_first = Le16(data + 3), map_length = Le16(data + 5), map_bits = data[7];
    int width = Le16(data + 12), height = Le16(data + 14), bits = data[16], descriptor = data[17];
    // Types 9 to 11 are the run-length forms of types 1 to 3, which are colour-mapped, true-colour
    // and grey.
    bool rle = type >= 9;
    int base = rle ? type - 8 : type;
    if (base < 1 || base > 3) return Corrupt("TGA image type not supported");
    if (map_type > 1) return Corrupt("TGA colour map type unknown");
    if (width == 0 || height == 0) return Corrupt("TGA size is 0");
    if (width > kMaxImageSide || height > kMaxImageSide) return TooLarge("TGA dimensions over the limit");
    bool paletted = base != 2;
    if (base == 1 && (bits != 8 || map_type != 1))
        return Corrupt("TGA colour-mapped picture needs 8 bits and a map");
    if (base == 3 && bits != 8) return Corrupt("TGA grey picture needs 8 bits");
    if (base == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        return Corrupt("TGA bit count not supported");

    // The image ID is skipped; pos may now lie past size, and each later check allows for that
    // before it subtracts.
    size_t pos = kTgaHeaderSize + static_cast<size_t>(id_length);
    std::vector<RgbColor> palette;
    if (map_type == 1) {
        if (map_bits != 15 && map_bits != 16 && map_bits != 24 && map_bits != 32)
            return Corrupt("TGA map entry size not supported");
        // Map entries round up to whole bytes: 15 bits takes 2 bytes and 24 bits takes 3.
        size_t entry = static_cast<size_t>((map_bits + 7) / 8);
        size_t map_bytes = entry * static_cast<size_t>(map_length);
        if (pos > size || size - pos < map_bytes) return Corrupt("TGA colour map cut short");
        // Only colour-mapped pictures use the map; for other types it is skipped. Entries before
        // map_first are padded with black so a stored index addresses the palette directly.
        if (base == 1) {
            if (map_first + map_length > kMaxPaletteEntries) return Corrupt("TGA colour map too large");
            palette.assign(static_cast<size_t>(map_first), RgbColor{0, 0, 0});
            for (int i = 0; i < map_length; ++i) {
                RgbaColor c = TgaColour(data + pos + entry * static_cast<size_t>(i), map_bits);
                palette.push_back({c.r, c.g, c.b});
            }
        }
        pos += map_bytes;
    }
    if (base == 3)
        for (int i = 0; i < 256; ++i)
            palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
    if (pos > size) return Corrupt("TGA pixel data missing");

    // Alpha is kept only for 32-bit true colour whose descriptor claims at least 8 attribute bits.
    bool alpha = base == 2 && bits == 32 && (descriptor & 0x0f) >= 8;
    size_t bpp = static_cast<size_t>((bits + 7) / 8);
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!DimensionsAllowed(width, height, paletted ? 1 : 4)) return TooLarge("TGA dimensions over the limit");
    // Stored pixels must all be there before anything is allocated for them.
    if (!rle && (size - pos) / bpp < count) return Corrupt("TGA pixel data cut short");
    // A run packet (a head byte and one pixel) gives at most kTgaRunPixels pixels: data that
    // cannot fill the picture is refused before anything is allocated for it.
    if (rle && (size - pos) / (1 + bpp) * kTgaRunPixels + kTgaRunPixels < count)
        return Corrupt("TGA run-length data cut short");
    if (!out.Reset(width, height, paletted, alpha) || !out.AddFrame())
        return TooLarge("TGA dimensions over the limit");
    if (paletted) out.SetPalette(palette);

    // Stored or run-length pixels, in file order.
    std::vector<uint8_t> pixels;
    const uint8_t* src;
    if (!rle) {
        src = data + pos;
    } else {
        // Decoded runs fill a buffer laid out like stored pixels, so the row loop below reads both
        // forms the same way.
        pixels.resize(count * bpp);
        size_t done = 0;
        while (done < count) {
            if (pos >= size) return Corrupt("TGA run-length data cut short");
            uint8_t head = data[pos++];
            size_t n = static_cast<size_t>(head & 0x7f) + 1;
            // A packet that runs past the picture's end is cut to the pixels still needed.
            if (n > count - done) n = count - done;
            // With the high bit set, one pixel is repeated n times; with it clear, n literal
            // pixels follow. Example: head 0x83 repeats the next pixel 4 times.
            if (head & 0x80) {
                if (size - pos < bpp) return Corrupt("TGA run-length data cut short");
                for (size_t k = 0; k < n; ++k)
                    for (size_t b = 0; b < bpp; ++b) pixels[(done + k) * bpp + b] = data[pos + b];
                pos += bpp;
            } else {
                if ((size - pos) / bpp < n) return Corrupt("TGA run-length data cut short");
                for (size_t k = 0; k < n * bpp; ++k) pixels[done * bpp + k] = data[pos + k];
                pos += n * bpp;
            }
            done += n;
        }
        src = pixels.data();
    }

    // Bit 0x20 set means rows are stored top first; otherwise the first stored row is the bottom
    // one. Bit 0x10 means each row is stored right to left.
    bool top_first = (descriptor & 0x20) != 0, right_first = (descriptor & 0x10) != 0;
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = out.Row(top_first ? y : height - 1 - y);
        const uint8_t* row = src + static_cast<size_t>(y) * static_cast<size_t>(width) * bpp;
        for (int x = 0; x < width; ++x) {
            int dx = right_first ? width - 1 - x : x;
            const uint8_t* p = row + static_cast<size_t>(x) * bpp;
            if (paletted) {
                dst[dx] = *p;
            } else {
                RgbaColor c = TgaColour(p, bits);
                PutBgra(dst, dx, c.r, c.g, c.b, alpha ? c.a : 255);
            }
        }
    }
    return {};
}

}  // namespace detail
}  // namespace imaging
