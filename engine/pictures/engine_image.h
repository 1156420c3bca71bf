// The engine's in-memory picture: decoded .pps files and converted pictures
// of other formats share this record.
#pragma once

#include <cstdint>

// Picture flags (EngineImage::flags, the same bits as a .pps header).
enum : uint32_t {
    IMAGE_COLOR_KEY = 0x1,       // the colour key applies
    IMAGE_GLOBAL_PALETTE = 0x2,  // palette names a shared palette (32-byte name until resolved)
    IMAGE_LOCAL_PALETTE = 0x4,   // palette is owned: palette_entries * 3 bytes, R G B
    IMAGE_ALPHA = 0x8,           // per-pixel alpha
    IMAGE_DURATIONS = 0x10,      // durations holds one value per frame
    IMAGE_HOTSPOT = 0x20,        // hotspot is set
};

// Default colour key when a picture brings none (magenta, 0x00BBGGRR).
constexpr uint32_t kDefaultColorKey = 0xff00ff;

struct EngineImage {
    uint32_t resource_id;
    uint16_t width;      // of one frame
    uint16_t height;     // of one frame; frame i starts at row i * height
    uint8_t* pixels;     // all frames stacked vertically
    uint32_t data_size;  // bytes of all frames
    uint32_t color_key;  // key index, or a 0x00BBGGRR key colour
    uint16_t frame_count;
    uint32_t flags;    // IMAGE_* bits
    uint8_t* palette;  // R G B entries (or the 32-byte global palette name)
    uint16_t palette_entries;
    uint32_t* durations;  // milliseconds per frame, with IMAGE_DURATIONS
    int16_t hotspot[2];
};

// Frees what the picture owns (durations with IMAGE_DURATIONS, a local
// palette, the pixels) and zeroes the record. A global palette's entries are
// shared and stay; whoever swaps the parsed name for the entries frees the
// name. Null is accepted.
void FreeEngineImage(EngineImage* image);
