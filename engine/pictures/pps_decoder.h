// Decoder of the engine's .pps pictures. Pure byte code: no Windows header,
// so it also builds natively for fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/pictures/engine_image.h"

// File layout sizes and limits.
constexpr size_t kPpsHeaderSize = 32;
constexpr size_t kPpsFrameHeaderSize = 20;
constexpr size_t kPpsPaletteNameSize = 32;
constexpr size_t kPpsHotspotSize = 4;
// Largest decoded picture accepted (all frames together); bounds every
// allocation a picture file (outside input) can ask for.
constexpr uint32_t kPpsMaxDecodedSize = 64u * 1024 * 1024;
// A local palette buffer always holds this many entries, so that any index byte
// is a valid entry (entries past the file's count are black).
constexpr uint32_t kPpsPaletteMinEntries = 256;

// Frame flags.
enum : uint16_t {
    PPS_FRAME_INDEXED = 0x1,
    PPS_FRAME_ALPHA = 0x4,
    PPS_FRAME_ZLIB = 0x20,  // codec 6: part 1 is zlib instead of run-length
};

// Codecs (header byte 0x03).
enum : uint8_t {
    PPS_CODEC_STORED = 1,
    PPS_CODEC_NONE = 2,
    PPS_CODEC_RLE = 3,       // RLE colour/index, RLE alpha
    PPS_CODEC_RLE_ZLIB = 4,  // RLE colour/index, zlib alpha
    PPS_CODEC_ZLIB = 5,      // zlib both
    PPS_CODEC_MIXED = 6,     // RLE or zlib (frame flag 0x20) colour/index, zlib alpha
};

struct PpsHeader {
    uint8_t codec;
    uint32_t flags;
    uint16_t frame_count;
    uint16_t width;
    uint16_t height;
    uint32_t color_key;
    uint32_t decoded_size;
    uint16_t palette_entries;
};

struct PpsFrameHeader {
    uint16_t flags;
    uint32_t duration;
    uint32_t part1_size;
    uint32_t part2_size;
    uint32_t decoded_size;
};

// Reads the 32-byte header; false when shorter or the magic is not "pps".
bool ReadPpsHeader(const uint8_t* bytes, size_t length, PpsHeader* header);
void ReadPpsFrameHeader(const uint8_t* bytes, PpsFrameHeader* frame);

// Decodes a whole .pps file of `length` bytes into `image`. Returns the
// decoded size of all frames, or 0 when the file is refused (wrong magic,
// any part or size that does not fit the file or the picture, a damaged
// run-length or zlib stream); the image is then left all zero.
uint32_t ParsePps(const uint8_t* bytes, size_t length, EngineImage* image);

// Decodes one frame into `out` (the frame's decoded size, checked by the
// caller against the picture's shape). part1 is followed by part2 in the
// file; both sizes were checked against the file. False on a damaged stream.
bool DecodePpsFrame(const uint8_t* part1, uint8_t* out, const PpsHeader& header, const PpsFrameHeader& frame,
                    uint8_t codec);

// Run-length decoder of a colour or index plane, by frame flags: 0x20 zlib,
// 0x1 one-byte units, else three-byte units. False when the stream is cut
// short or would write past dst_size. Unwritten bytes of dst stay as they are.
bool DecodePpsRle(const uint8_t* src, uint8_t* dst, size_t src_size, size_t dst_size, uint16_t frame_flags);
bool DecodePpsRle8(const uint8_t* src, uint8_t* dst, size_t src_size, size_t dst_size);
bool DecodePpsRle24(const uint8_t* src, uint8_t* dst, size_t src_size, size_t dst_size);

// zlib `uncompress` of a plane in one call; false unless it succeeds.
bool DecodePpsZlib(const uint8_t* src, uint8_t* dst, size_t src_size, size_t dst_size);

// bits 8: output pairs (index, alpha); otherwise (B, G, R as stored, alpha).
void MergeAlphaPlane(const uint8_t* color, const uint8_t* alpha, uint8_t* out, size_t pixel_count, int bits);
