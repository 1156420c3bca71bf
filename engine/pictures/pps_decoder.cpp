/*
 * Decodes .pps picture files into EngineImage records. ParsePps zeroes the image, then
 * ParsePpsChecked reads the 32-byte header and checks the stated decoded size against width,
 * height, bytes per pixel and frame count. It reads the palette (a 32-byte global name or local
 * RGB entries), allocates the pixels, and decodes each frame through DecodePpsFrame into
 * consecutive frame slices. Frames are stored bytes, run-length units of 1 or 3 bytes, or zlib,
 * with an optional alpha plane merged into interleaved pixels. Any refusal or failed allocation
 * frees what was parsed and leaves the image zeroed.
 */
#include "engine/pictures/pps_decoder.h"

#include <zlib.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

// Little-endian reads. The callers in this file check the remaining length before each one.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Bytes per decoded pixel of the picture, by its flags (the layout the
// blitters read).
uint32_t PictureBytesPerPixel(uint32_t flags) {
    // Palette pictures use 1 byte per pixel (the index), or 2 with IMAGE_ALPHA (index, alpha). All
    // others use 4 (B, G, R, alpha). Example: a 64×32 palette picture with alpha is 4096 bytes per
    // frame.
    if (flags & (IMAGE_GLOBAL_PALETTE | IMAGE_LOCAL_PALETTE)) return (flags & IMAGE_ALPHA) ? 2 : 1;
    return 4;
}

// Bytes per decoded pixel of a frame, by its frame flags.
uint32_t FrameBytesPerPixel(uint16_t frame_flags) {
    // This is the same layout read from frame flags. ParsePpsChecked requires it to agree with the
    // picture's layout for the run-length and zlib codecs.
    if (frame_flags & PPS_FRAME_INDEXED) return (frame_flags & PPS_FRAME_ALPHA) ? 2 : 1;
    return 4;
}

// Run-length core: unit is 1 or 3 bytes.
bool DecodeRleUnits(const uint8_t* src, uint8_t* dst, size_t src_size, size_t dst_size, size_t unit) {
    // Each control byte holds the kind in its low 2 bits and the count in its upper 6. Kinds 2 and
    // 3 take a second byte as count bits 6 to 13, so counts reach 16383. Kinds 0 and 2 repeat one
    // unit n times, and kinds 1 and 3 copy n literal units. Example with unit 1: 0x14 0xAA is kind
    // 0, n 5, writing AA five times. Ending the source early leaves the rest of dst untouched.
    size_t pos = 0;
    size_t out = 0;
    while (pos < src_size) {
        const uint8_t b = src[pos++];
        const int kind = b & 3;
        size_t n = b >> 2;
        if (kind >= 2) {
            if (pos >= src_size) return false;
            n |= static_cast<size_t>(src[pos++]) << 6;
        }
        const size_t bytes = n * unit;
        // Comparing against the space left, rather than out + bytes, cannot wrap because out never
        // exceeds dst_size.
        if (bytes > dst_size - out) return false;
        if (kind == 0 || kind == 2) {
            if (unit > src_size - pos) return false;
            const uint8_t* u = src + pos;
            pos += unit;
            if (unit == 1) {
                std::memset(dst + out, u[0], n);
            } else {
                for (size_t i = 0; i < n; ++i) std::memcpy(dst + out + i * unit, u, unit);
            }
        } else {
            if (bytes > src_size - pos) return false;
            std::memcpy(dst + out, src + pos, bytes);
            pos += bytes;
        }
        out += bytes;
    }
    return true;
}

}  // namespace

bool ReadPpsHeader(const uint8_t* bytes, size_t length, PpsHeader* header) {
    if (bytes == nullptr || length < kPpsHeaderSize) return false;
    if (bytes[0] != 'p' || bytes[1] != 'p' || bytes[2] != 's') return false;
    header->codec = bytes[0x03];
    header->flags = ReadU32(bytes + 0x04);
    header->frame_count = ReadU16(bytes + 0x08);
    header->width = ReadU16(bytes + 0x0A);
    header->height = ReadU16(bytes + 0x0C);
    header->color_key = ReadU32(bytes + 0x10);
    header->decoded_size = ReadU32(bytes + 0x14);
    header->palette_entries = ReadU16(bytes + 0x1C);
    return true;
}

void ReadPpsFrameHeader(const uint8_t* bytes, PpsFrameHeader* frame) {
    frame->flags = ReadU16(bytes + 0x00);
    frame->duration = ReadU32(bytes + 0x04);
    frame->part1_size = ReadU32(bytes + 0x08);
    frame->part2_size = ReadU32(bytes + 0x0C);
    frame->decoded_size = ReadU32(bytes + 0x10);
}

bool DecodePpsRle8(const uint8_t* src, uint8_t* dst, size_t src_size, size_t dst_size) {
    return DecodeRleUnits(src, dst, src_size, dst_size, 1);
}

bool DecodePpsRle24(const uint8_t* src, uint8_t* dst, size_t src_size, size_t dst_size) {
    return DecodeRleUnits(src, dst, src_size, dst_size, 3);
}

bool DecodePpsZlib(const uint8_t* src, uint8_t* dst, size_t src_size, size_t dst_size) {
    // zlib's uLong can be 32 bits wide, so larger sizes are refused rather than truncated.
    if (src_size > 0xFFFFFFFFu || dst_size > 0xFFFFFFFFu) return false;
    uLongf out_len = static_cast<uLongf>(dst_size);
    // A stream that would overflow dst fails. One that fills less than dst still returns Z_OK and
    // leaves the tail as it was.
    return uncompress(dst, &out_len, src, static_cast<uLong>(src_size)) == Z_OK;
}

bool DecodePpsRle(const uint8_t* src, uint8_t* dst, size_t src_size, size_t dst_size, uint16_t frame_flags) {
    if (frame_flags & PPS_FRAME_ZLIB) return DecodePpsZlib(src, dst, src_size, dst_size);
    if (frame_flags & PPS_FRAME_INDEXED) return DecodePpsRle8(src, dst, src_size, dst_size);
    return DecodePpsRle24(src, dst, src_size, dst_size);
}

// For the 32-bit case, color holds 3 bytes per pixel and out gets 4.
void MergeAlphaPlane(const uint8_t* color, const uint8_t* alpha, uint8_t* out, size_t pixel_count, int bits) {
    if (bits == 8) {
        for (size_t i = 0; i < pixel_count; ++i) {
            out[2 * i] = color[i];
            out[2 * i + 1] = alpha[i];
        }
        return;
    }
    for (size_t i = 0; i < pixel_count; ++i) {
        out[4 * i] = color[3 * i];
        out[4 * i + 1] = color[3 * i + 1];
        out[4 * i + 2] = color[3 * i + 2];
        out[4 * i + 3] = alpha[i];
    }
}

bool DecodePpsFrame(const uint8_t* part1, uint8_t* out, const PpsHeader& header, const PpsFrameHeader& frame,
                    uint8_t codec) {
    // count is the pixel count of one frame, not its byte size.
    const size_t count = static_cast<size_t>(header.width) * header.height;
    const size_t decoded = frame.decoded_size;
    const uint8_t* part2 = part1 + frame.part1_size;
    const bool indexed = (frame.flags & PPS_FRAME_INDEXED) != 0;
    const bool has_alpha = (frame.flags & PPS_FRAME_ALPHA) != 0;

    // Stored frames are copied as they are, and part 1 must hold at least the decoded size.
    if (codec == PPS_CODEC_STORED) {
        if (frame.part1_size < decoded) return false;
        std::memcpy(out, part1, decoded);
        return true;
    }
    // Codecs outside RLE..MIXED, PPS_CODEC_NONE included, decode nothing but succeed, leaving the
    // frame's slice of the zeroed pixel buffer as it is.
    if (codec < PPS_CODEC_RLE || codec > PPS_CODEC_MIXED) return true;  // nothing decoded

    // plane1 decodes the colour or index plane from part 1. Codecs 3 and 4 use RLE with 1- or
    // 3-byte units by the frame's indexed flag, codec 5 uses zlib, and for codec 6 the frame's
    // zlib flag chooses.
    auto plane1 = [&](uint8_t* dst, size_t dst_size) {
        switch (codec) {
            case PPS_CODEC_RLE:
            case PPS_CODEC_RLE_ZLIB:
                return indexed ? DecodePpsRle8(part1, dst, frame.part1_size, dst_size)
                               : DecodePpsRle24(part1, dst, frame.part1_size, dst_size);
            case PPS_CODEC_ZLIB:
                return DecodePpsZlib(part1, dst, frame.part1_size, dst_size);
            default:
                return DecodePpsRle(part1, dst, frame.part1_size, dst_size, frame.flags);
        }
    };
    // plane2 decodes the alpha plane from part 2: 1-byte RLE for codec 3 and zlib for codecs 4 to
    // 6.
    auto plane2 = [&](uint8_t* dst, size_t dst_size) {
        if (codec == PPS_CODEC_RLE) return DecodePpsRle8(part2, dst, frame.part2_size, dst_size);
        return DecodePpsZlib(part2, dst, frame.part2_size, dst_size);
    };

    // Indexed frames without alpha are one byte per pixel, so they decode straight into the
    // output.
    if (indexed && !has_alpha) return plane1(out, decoded);

    // Plane buffers start zeroed, so a short stream leaves zero bytes.
    const size_t color_size = indexed ? count : count * 3;
    std::vector<uint8_t> color(color_size, 0);
    // Without an alpha plane, alpha starts at 0xFF, so 24-bit colour frames come out opaque.
    std::vector<uint8_t> alpha(count, has_alpha ? 0 : 0xFF);
    if (!plane1(color.data(), color_size)) return false;
    if (has_alpha && !plane2(alpha.data(), count)) return false;
    // The merged output is 2 bytes per pixel when indexed and 4 for colour, matching
    // FrameBytesPerPixel.
    MergeAlphaPlane(color.data(), alpha.data(), out, count, indexed ? 8 : 32);
    return true;
}

namespace {

// FreeEngineImage never frees the palette while IMAGE_GLOBAL_PALETTE is set, so the name buffer is
// freed here first.
void FreeParsed(EngineImage* image) {
    // A global palette name is owned until the resource manager resolves it.
    if (image->flags & IMAGE_GLOBAL_PALETTE) {
        delete[] image->palette;
        image->palette = nullptr;
    }
    FreeEngineImage(image);
}

// Returns the decoded size or 0. On 0, the partly filled image is left for ParsePps to free, which
// is why every allocation is stored in the image before the next check.
uint32_t ParsePpsChecked(const uint8_t* bytes, size_t length, EngineImage* image) {
    PpsHeader h;
    if (!ReadPpsHeader(bytes, length, &h)) return 0;

    // The decoded size must be exactly what the blitters will read.
    const uint64_t frame_size = static_cast<uint64_t>(h.width) * h.height * PictureBytesPerPixel(h.flags);
    const uint64_t total = frame_size * h.frame_count;
    if (total == 0 || total > kPpsMaxDecodedSize || total != h.decoded_size) return 0;

    size_t pos = kPpsHeaderSize;
    image->width = h.width;
    image->height = h.height;
    image->data_size = h.decoded_size;
    image->color_key = h.color_key;
    image->frame_count = h.frame_count;
    image->flags = h.flags;
    image->palette_entries = h.palette_entries;

    if (h.flags & IMAGE_DURATIONS) {
        // A failed nothrow allocation returns 0 like any refusal.
        image->durations = new (std::nothrow) uint32_t[h.frame_count]();
        if (image->durations == nullptr) return 0;
    }
    if (h.flags & IMAGE_GLOBAL_PALETTE) {
        // length - pos cannot wrap here: ReadPpsHeader already required length to be at least
        // kPpsHeaderSize.
        if (length - pos < kPpsPaletteNameSize) return 0;
        image->palette = new (std::nothrow) uint8_t[kPpsPaletteNameSize];
        if (image->palette == nullptr) return 0;
        std::memcpy(image->palette, bytes + pos, kPpsPaletteNameSize);
        // The name is forced to end in a zero byte so it reads as a C string.
        image->palette[kPpsPaletteNameSize - 1] = 0;
        pos += kPpsPaletteNameSize;
    } else if (h.flags & IMAGE_LOCAL_PALETTE) {
        const size_t size = static_cast<size_t>(h.palette_entries) * 3;
        if (length - pos < size) return 0;
        // Example: a file with 16 entries still gets a 768-byte buffer, with entries 16 to 255
        // zero.
        const size_t entries =
            h.palette_entries > kPpsPaletteMinEntries ? h.palette_entries : kPpsPaletteMinEntries;
        image->palette = new (std::nothrow) uint8_t[entries * 3]();
        if (image->palette == nullptr) return 0;
        std::memcpy(image->palette, bytes + pos, size);
        pos += size;
    }
    // Without IMAGE_COLOR_KEY, a global-palette picture gets key 256, which no one-byte index can
    // equal.
    if ((h.flags & IMAGE_GLOBAL_PALETTE) && !(h.flags & IMAGE_COLOR_KEY)) image->color_key = 256;

    // The buffer is zeroed so that bytes a codec leaves unwritten, from short streams or codecs
    // that decode nothing, read as zero.
    image->pixels = new (std::nothrow) uint8_t[h.decoded_size]();
    if (image->pixels == nullptr) return 0;

    uint8_t* cursor = image->pixels;
    for (uint32_t i = 0; i < h.frame_count; ++i) {
        // Each frame header and both parts are checked against the bytes left before they are
        // read. The part 2 check subtracts part1_size only after the part 1 check proved it fits,
        // so neither subtraction wraps.
        if (length - pos < kPpsFrameHeaderSize) return 0;
        PpsFrameHeader f;
        ReadPpsFrameHeader(bytes + pos, &f);
        pos += kPpsFrameHeaderSize;
        if (f.part1_size > length - pos) return 0;
        if (f.part2_size > length - pos - f.part1_size) return 0;
        // Each frame must decode to exactly one frame slice. For the RLE and zlib codecs, the
        // frame's own flags must also give the picture's bytes per pixel, so the output layout
        // DecodePpsFrame chooses has the slice's size.
        if (f.decoded_size != frame_size) return 0;
        if (h.codec >= PPS_CODEC_RLE && h.codec <= PPS_CODEC_MIXED &&
            FrameBytesPerPixel(f.flags) * static_cast<uint64_t>(h.width) * h.height != frame_size) {
            return 0;
        }
        if (!DecodePpsFrame(bytes + pos, cursor, h, f, h.codec)) return 0;
        if (h.flags & IMAGE_DURATIONS) image->durations[i] = f.duration;
        pos += static_cast<size_t>(f.part1_size) + f.part2_size;
        cursor += frame_size;
    }
    // The hotspot follows the last frame as one 32-bit value: x in the high 16 bits, y in the low
    // 16, both signed.
    if (h.flags & IMAGE_HOTSPOT) {
        if (length - pos < kPpsHotspotSize) return 0;
        const uint32_t v = ReadU32(bytes + pos);
        image->hotspot[0] = static_cast<int16_t>(v >> 16);
        image->hotspot[1] = static_cast<int16_t>(v & 0xFFFF);
    }
    return h.decoded_size;
}

}  // namespace

// bad_alloc thrown by the vectors in DecodePpsFrame is caught here; the nothrow allocations return
// null instead. Every failure goes through FreeParsed, which ends with the record zeroed.
uint32_t ParsePps(const uint8_t* bytes, size_t length, EngineImage* image) {
    if (image == nullptr) return 0;
    std::memset(image, 0, sizeof(*image));
    uint32_t result = 0;
    try {
        result = ParsePpsChecked(bytes, length, image);
    } catch (const std::bad_alloc&) {
        result = 0;
    }
    if (result == 0) FreeParsed(image);
    return result;
}
