/*
 * Holds one named palette of up to 256 RGB entries, filled from .quad file bytes or set directly,
 * and finds the entry nearest to a colour.
 */
#include "engine/pictures/quad_palette.h"

#include <cstdlib>
#include <cstring>

GlobalPalette::GlobalPalette() : count_(0) {
    std::memset(name_, 0, sizeof(name_));
    std::memset(entries_, 0, sizeof(entries_));
}

// The name is the first 32 bytes, the little-endian count sits at 0x20 and the entries start at
// 0x22. The count is clamped before the size check, so a file claiming 300 entries needs only 768
// entry bytes.
int GlobalPalette::Load(const uint8_t* bytes, size_t length) {
    if (bytes == nullptr) return 0;
    if (length < kQuadEntriesOffset) return -1;
    uint32_t count = static_cast<uint32_t>(bytes[kQuadCountOffset] | (bytes[kQuadCountOffset + 1] << 8));
    if (count > kPaletteMaxEntries) count = kPaletteMaxEntries;
    if (length - kQuadEntriesOffset < static_cast<size_t>(count) * 3) return -1;
    std::memcpy(name_, bytes, kQuadNameSize);
    name_[kQuadNameSize - 1] = 0;
    count_ = count;
    std::memcpy(entries_, bytes + kQuadEntriesOffset, static_cast<size_t>(count) * 3);
    return 0;
}

void GlobalPalette::Set(const uint8_t* entries, uint32_t count, const char* name) {
    std::memset(name_, 0, sizeof(name_));
    if (name != nullptr) std::strncpy(name_, name, kQuadNameSize - 1);
    count_ = count < kPaletteMaxEntries ? count : kPaletteMaxEntries;
    if (entries != nullptr) std::memcpy(entries_, entries, static_cast<size_t>(count_) * 3);
}

// Distance is the sum of the absolute cubed channel differences, which ranks one large difference
// above several small ones. An exact match returns at once, ties keep the lower index, and an
// empty palette gives 0.
int GlobalPalette::FindNearest(int red, int green, int blue) const {
    int best = 0;
    int best_distance = kFindNearestStartDistance;
    for (uint32_t i = 0; i < count_; ++i) {
        const int dr = red - entries_[3 * i];
        const int dg = green - entries_[3 * i + 1];
        const int db = blue - entries_[3 * i + 2];
        const int distance = std::abs(dr * dr * dr) + std::abs(dg * dg * dg) + std::abs(db * db * db);
        if (distance == 0) return static_cast<int>(i);
        if (distance < best_distance) {
            best = static_cast<int>(i);
            best_distance = distance;
        }
    }
    return best;
}

// Red comes from the low byte, so 0x000000FF searches for pure red.
int GlobalPalette::FindNearestColorRef(uint32_t color) const {
    return FindNearest(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
