// BMP and DIB decoding (also the images inside ICO files).
#include <climits>
#include <vector>

#include "platform/imaging/format_decoders.h"

namespace imaging {
namespace detail {

namespace {

// The file header before the info header is 14 bytes; DecodeBmp reads the pixel data offset from
// its bytes 10 to 13.
constexpr size_t kFileHeaderSize = 14;
// These are values of the compression field at offset 16 of the info header; any other value is
// rejected as unsupported.
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// Describes one colour channel of a bit-field pixel: Set finds the field's lowest set bit (shift)
// and the length of the run of set bits from there (bits), and Get extracts and rescales that
// field. For example, mask 0x7c00 gives shift 10 and bits 5.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    void Set(uint32_t m) {
        mask = m;
        shift = bits = 0;
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    // The field scaled to 0..255 with rounding; wider fields keep their top 8 bits.
    uint8_t Get(uint32_t px) const {
        // A zero mask leaves bits at 0, so an absent channel reads as 0; the caller checks bits to
        // fall back to opaque alpha.
        if (!bits) return 0;
        uint32_t v = (px & mask) >> shift;
        int b = bits;
        if (b > 8) {
            v >>= (b - 8);
            b = 8;
        }
        uint32_t max = (1u << b) - 1;
        // For a 5-bit field max is 31, so v = 16 gives (4080 + 15) / 31 = 132 and v = 31 gives
        // 255; a 10-bit field first drops its low 2 bits.
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

// Decodes RLE8 or RLE4 data into bottom-up index rows (row 0 = lowest).
DecodeStatus DecodeRle(const uint8_t* p, size_t n, bool rle4, int w, int h, std::vector<uint8_t>& rows) {
    // x and y track the output position in bottom-up rows; put drops any pixel outside w by h but
    // still advances x.
    size_t i = 0;
    int x = 0, y = 0;
    auto put = [&](uint8_t v) {
        if (x < w && y < h)
            rows[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = v;
        ++x;
    };
    for (;;) {
        // Each loop turn reads one two-byte code, and running out of data before the end-of-bitmap
        // code fails the whole image rather than giving a partial one.
        if (n - i < 2) return Corrupt("RLE data ends before the end-of-bitmap code");
        uint8_t count = p[i], value = p[i + 1];
        i += 2;
        if (count) {
            // Clamp the run to the row so a hostile count cannot grow x without bound.
            for (int k = 0; k < count && x < w; ++k)
                put(rle4 ? ((k & 1) ? (value & 0x0f) : (value >> 4)) : value);
            continue;
        }
        // Pixels not written before the end of a line keep the index 0 that the caller filled in.
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return {};
        } else if (value == 2) {  // delta
            if (n - i < 2) return Corrupt("RLE delta cut short");
            x += p[i];
            y += p[i + 1];
            i += 2;
            // Clamping keeps x and y bounded across many deltas; a position at w or h is outside
            // the image, so put drops later writes there.
            if (x > w) x = w;
            if (y > h) y = h;
        } else {  // absolute run of value pixels, padded to a 16-bit boundary
            // In RLE4, value 5 needs 3 data bytes padded to 4; in RLE8, value 3 takes 3 bytes
            // padded to 4.
            size_t bytes = rle4 ? (static_cast<size_t>(value) + 1) / 2 : value;
            size_t padded = (bytes + 1) & ~static_cast<size_t>(1);
            if (n - i < padded) return Corrupt("RLE absolute run cut short");
            for (int k = 0; k < value && x < w; ++k) {
                // The whole padded run was checked against n above, so these reads stay inside the
                // data even when the row clamp stops early.
                uint8_t b = p[i + (rle4 ? static_cast<size_t>(k / 2) : static_cast<size_t>(k))];
                put(rle4 ? ((k & 1) ? (b & 0x0f) : (b >> 4)) : b);
            }
            i += padded;
        }
    }
}

// Core of BMP and DIB decoding. dib = start of the info header; pixel_offset
// is the first pixel byte from data (0: right after the palette/masks).
DecodeStatus DecodeDibAt(const uint8_t* data, size_t size, size_t dib, size_t pixel_offset, DecodedImage& out,
                         bool icon) {
    // Returns Corrupt or TooLarge on failure; on success out holds one frame whose rows are stored
    // top first.
    if (size < dib + 4) return Corrupt("BMP info header missing");
    const uint8_t* h = data + dib;
    uint32_t header_size = Le32(h);
    size_t avail = size - dib;
    int64_t width, height;
    int bpp;
    uint32_t compression = kBiRgb, colors_used = 0;
    size_t palette_entry = 4;
    bool core = false;
    // The 12-byte core header has 16-bit width and height, no compression or colour count, and
    // 3-byte palette entries.
    if (header_size == 12) {
        if (avail < 12) return Corrupt("BMP core header cut short");
        width = Le16(h + 4);
        // Height is read as signed so that a negative value can mark a top-down image.
        height = static_cast<int16_t>(Le16(h + 6));
        bpp = Le16(h + 10);
        palette_entry = 3;
        core = true;
    } else if (header_size == 40 || header_size == 52 || header_size == 56 || header_size == 64 ||
               header_size == 108 || header_size == 124) {
        if (avail < header_size) return Corrupt("BMP info header cut short");
        width = static_cast<int32_t>(Le32(h + 4));
        height = static_cast<int32_t>(Le32(h + 8));
        bpp = Le16(h + 14);
        compression = Le32(h + 16);
        colors_used = Le32(h + 32);
        // A 64-byte header uses compression codes above RLE4 for formats not decoded here.
        if (header_size == 64 && compression > kBiRle4) return Corrupt("OS/2 BMP compression not supported");
    } else {
        return Corrupt("unknown BMP header size");
    }
    // The planes field is at offset 12 only in the longer headers, so the core header skips this
    // check.
    if (!core && Le16(h + 12) != 1) return Corrupt("BMP planes is not 1");
    bool top_down = height < 0;
    if (top_down) height = -height;
    // For example, a 32-by-32 icon stores height 64, which becomes 32 here.
    if (icon) height /= 2;  // the height counts the XOR and the AND mask
    if (width <= 0 || height <= 0) return Corrupt("BMP width or height is 0");
    if (width > kMaxImageSide || height > kMaxImageSide) return TooLarge("BMP dimensions over the limit");

    // Bit masks: after a 40-byte header for BITFIELDS, inside larger headers.
    Channel red, green, blue, alpha;
    size_t after_header = dib + header_size;
    bool masks_given = false;
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
        if (bpp != 16 && bpp != 32) return Corrupt("BMP bit fields need 16 or 32 bits");
        size_t mask_count = compression == kBiAlphaBitfields ? 4 : 3;
        const uint8_t* m;
        // With a 40-byte header the masks follow it, so after_header moves past them, and the
        // palette and the default pixel offset start later.
        if (header_size == 40) {
            if (size < after_header || size - after_header < mask_count * 4)
                return Corrupt("BMP masks cut short");
            m = data + after_header;
            after_header += mask_count * 4;
        } else {
            // Inside the header: 52 bytes hold three masks, 56 and more four.
            m = h + 40;
            if (header_size >= 56) mask_count = 4;
            // A 52-byte header with alpha bit fields would need a fourth mask at bytes 52 to 55,
            // outside the header, so it is rejected.
            if (40 + mask_count * 4 > header_size) return Corrupt("BMP alpha mask outside its header");
        }
        red.Set(Le32(m));
        green.Set(Le32(m + 4));
        blue.Set(Le32(m + 8));
        if (mask_count == 4) alpha.Set(Le32(m + 12));
        masks_given = true;
    } else if (compression == kBiRle8) {
        if (bpp != 8) return Corrupt("RLE8 needs 8 bits");
    } else if (compression == kBiRle4) {
        if (bpp != 4) return Corrupt("RLE4 needs 4 bits");
    } else if (compression != kBiRgb) {
        return Corrupt("BMP compression not supported");
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Corrupt("BMP bit count not supported");
    bool rle = compression == kBiRle8 || compression == kBiRle4;
    if (rle && top_down) return Corrupt("top-down BMP cannot be RLE");
    if (rle && icon) return Corrupt("icon images cannot be RLE");
    // Without explicit masks, 16-bit pixels are read as 5-5-5 and 32-bit pixels as 8-8-8 with the
    // top byte ignored, except for the icon case below.
    if (!masks_given) {
        if (bpp == 16) {
            red.Set(0x7c00);
            green.Set(0x03e0);
            blue.Set(0x001f);
        } else if (bpp == 32) {
            red.Set(0x00ff0000);
            green.Set(0x0000ff00);
            blue.Set(0x000000ff);
        }
    }

    bool paletted = bpp <= 8;
    std::vector<RgbColor> palette;
    size_t palette_end = after_header;
    if (paletted) {
        uint32_t max_entries = 1u << bpp;
        // Bounding colors_used first keeps entries * palette_entry from overflowing; colors_used
        // may still exceed 1 << bpp, and max_entries is only the default count.
        if (colors_used > static_cast<uint32_t>(kMaxPaletteEntries)) return Corrupt("BMP palette too large");
        uint32_t entries = colors_used ? colors_used : max_entries;
        // Dividing instead of multiplying checks the remaining room without overflow.
        if (after_header > size || (size - after_header) / palette_entry < entries)
            return Corrupt("BMP palette cut short");
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* q = data + after_header + i * palette_entry;
            // Palette entries are stored blue, green, red, so the bytes are reversed into
            // RgbColor.
            palette.push_back({q[2], q[1], q[0]});
        }
        palette_end = after_header + entries * palette_entry;
    }
    // An offset of 0 (the DIB path), one pointing into the headers, or one past the end all fall
    // back to the byte right after the palette or masks.
    if (pixel_offset == 0 || pixel_offset < after_header || pixel_offset >= size) pixel_offset = palette_end;
    if (pixel_offset >= size) return Corrupt("BMP has no pixel data");

    // 32-bit icons carry alpha in the fourth byte; other pictures only through a mask.
    bool icon_alpha = icon && bpp == 32 && !masks_given;
    // Only a 32-bit icon without masks reads alpha from the top byte of each pixel.
    if (icon_alpha) alpha.Set(0xff000000u);
    // Icons always carry alpha, either from the fourth byte or from the AND mask, so paletted
    // icons get a separate alpha plane.
    bool has_alpha = alpha.bits > 0 || icon;
    int w = static_cast<int>(width), hh = static_cast<int>(height);
    const uint8_t* pixels = data + pixel_offset;
    size_t pixel_bytes = size - pixel_offset;
    // Rows are padded to 4 bytes: 3 pixels at 24 bits take 72 bits, so (72 + 31) / 32 * 4 = 12
    // bytes.
    uint64_t stride = ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bpp) + 31) / 32) * 4;
    // Paletted images need one byte per pixel, plus one more for the alpha plane; others need 4
    // bytes of BGRA.
    if (!DimensionsAllowed(w, hh, paletted ? (has_alpha ? 2 : 1) : 4))
        return TooLarge("BMP dimensions over the limit");
    // Stored rows must all be there before anything is allocated for them.
    if (!rle && stride * static_cast<uint64_t>(hh) > pixel_bytes) return Corrupt("BMP pixel data cut short");
    // Reset checks the limits again, and AddFrame returns false when the frame buffer cannot be
    // allocated.
    if (!out.Reset(w, hh, paletted, has_alpha) || !out.AddFrame())
        return TooLarge("BMP dimensions over the limit");
    if (paletted) out.SetPalette(palette);

    size_t consumed = 0;
    if (rle) {
        // The RLE output starts as index 0, so pixels skipped by deltas or early line ends take
        // palette entry 0.
        std::vector<uint8_t> rows(static_cast<size_t>(w) * static_cast<size_t>(hh), 0);
        DecodeStatus st = DecodeRle(pixels, pixel_bytes, compression == kBiRle4, w, hh, rows);
        if (st.result != DecodeResult::kOk) return st;
        for (int y = 0; y < hh; ++y) {
            // DecodeRle puts row 0 at the bottom, so rows are flipped into the top-first order of
            // out.
            uint8_t* dst = out.Row(hh - 1 - y);
            const uint8_t* src = rows.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
            for (int x = 0; x < w; ++x) dst[x] = src[x];
        }
    } else {
        for (int y = 0; y < hh; ++y) {
            // Each stored row starts stride bytes after the one before; a bottom-up file stores
            // its lowest row first.
            const uint8_t* src = pixels + static_cast<size_t>(stride) * static_cast<size_t>(y);
            int row_from_top = top_down ? y : hh - 1 - y;
            uint8_t* dst = out.Row(row_from_top);
            for (int x = 0; x < w; ++x) {
                if (bpp == 1) {
                    // Bits are packed most significant first: x = 10 reads byte 1 at shift 5.
                    dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
                } else if (bpp == 4) {
                    // Even x takes the high nibble and odd x the low nibble.
                    dst[x] = (x & 1) ? (src[x >> 1] & 0x0f) : (src[x >> 1] >> 4);
                } else if (bpp == 8) {
                    dst[x] = src[x];
                } else if (bpp == 24) {
                    const uint8_t* q = src + static_cast<size_t>(x) * 3;
                    PutBgra(dst, x, q[2], q[1], q[0], 255);
                } else {
                    // 16- and 32-bit pixels are little-endian words split by the channel masks;
                    // with no alpha mask the pixel is opaque.
                    uint32_t px = bpp == 16 ? Le16(src + static_cast<size_t>(x) * 2)
                                            : Le32(src + static_cast<size_t>(x) * 4);
                    PutBgra(dst, x, red.Get(px), green.Get(px), blue.Get(px),
                            alpha.bits ? alpha.Get(px) : static_cast<uint8_t>(255));
                }
            }
            // Paletted icons start fully opaque; the AND mask below may then clear pixels.
            if (paletted && icon) {
                uint8_t* a = out.AlphaRow(row_from_top);
                for (int x = 0; x < w; ++x) a[x] = 255;
            }
        }
        // An icon's AND mask starts right after the colour rows.
        consumed = static_cast<size_t>(stride) * static_cast<size_t>(hh);
    }

    // For example, a 16-pixel-wide icon has mask rows of (16 + 31) / 32 * 4 = 4 bytes.
    if (icon) {
        // AND mask: 1 bit per pixel, rows padded to 32 bits, bottom-up; 1 = transparent.
        uint64_t mask_stride = ((static_cast<uint64_t>(width) + 31) / 32) * 4;
        bool alpha_seen = false;
        // If any pixel of a 32-bit icon has a nonzero fourth byte, that alpha is kept and the AND
        // mask is not read; an all-zero alpha counts as absent.
        if (icon_alpha) {
            for (int y = 0; y < hh && !alpha_seen; ++y) {
                const uint8_t* row = out.Row(y);
                for (int x = 0; x < w; ++x)
                    if (row[static_cast<size_t>(x) * 4 + 3]) alpha_seen = true;
            }
        }
        if (!alpha_seen) {
            // Icons are never RLE and their stored rows were checked above, so consumed does not
            // exceed pixel_bytes and this subtraction cannot wrap.
            if (mask_stride * static_cast<uint64_t>(hh) > pixel_bytes - consumed)
                return Corrupt("icon AND mask cut short");
            const uint8_t* mask = pixels + consumed;
            for (int y = 0; y < hh; ++y) {
                const uint8_t* m = mask + static_cast<size_t>(mask_stride) * static_cast<size_t>(y);
                int row_from_top = hh - 1 - y;
                for (int x = 0; x < w; ++x) {
                    // A mask bit of 1 makes the pixel fully transparent and 0 makes it fully
                    // opaque; mask rows are always read bottom-up, whatever the order of the
                    // colour rows.
                    uint8_t a = ((m[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;
                    if (paletted)
                        out.AlphaRow(row_from_top)[x] = a;
                    else
                        out.Row(row_from_top)[static_cast<size_t>(x) * 4 + 3] = a;
                }
            }
        }
    }
    return {};
}

}  // namespace

DecodeStatus DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out) {
    // The 14-byte file header and the 4-byte info header size must both be present.
    if (size < kFileHeaderSize + 4) return Corrupt("BMP file header cut short");
    if (data[0] != 'B' || data[1] != 'M') return Corrupt("not a BMP file");
    // Bytes 10 to 13 of the file header give the offset of the pixel data from the start of the
    // file.
    return DecodeDibAt(data, size, kFileHeaderSize, Le32(data + 10), out, false);
}

// A DIB has no file header: its info header starts at byte 0, and its pixels follow the palette or
// masks.
DecodeStatus DecodeDib(const uint8_t* data, size_t size, DecodedImage& out, bool icon) {
    return DecodeDibAt(data, size, 0, 0, out, icon);
}

}  // namespace detail
}  // namespace imaging
