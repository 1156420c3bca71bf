// Shared 256-entry palettes loaded from .quad files, and the nearest-colour
// search used to turn a key colour into a key index.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kQuadNameSize = 32;
constexpr size_t kQuadCountOffset = 0x20;
constexpr size_t kQuadEntriesOffset = 0x22;
constexpr uint32_t kPaletteMaxEntries = 256;
// Starting distance of the nearest-colour search: a colour at least this far
// from every entry gets index 0.
constexpr int kFindNearestStartDistance = 1000000;

class GlobalPalette {
public:
    GlobalPalette();

    // Name, count and entries from a .quad file of `length` bytes. Returns 0;
    // null bytes change nothing. A file too short for its entries is refused
    // with -1 and changes nothing. More than 256 entries keep the first 256.
    int Load(const uint8_t* bytes, size_t length);
    // name copied (at most 31 characters), count = min(count, 256).
    void Set(const uint8_t* entries, uint32_t count, const char* name);

    int FindNearest(int red, int green, int blue) const;
    int FindNearestColorRef(uint32_t color) const;  // 0x00BBGGRR

    const uint8_t* GetEntries() const { return entries_; }
    uint8_t* GetEntries() { return entries_; }
    const char* GetName() const { return name_; }
    uint32_t GetCount() const { return count_; }

private:
    char name_[kQuadNameSize];
    uint8_t entries_[kPaletteMaxEntries * 3];
    uint32_t count_;
};
