// CRC-32 of ISO 3309 / ITU-T V.42 (the zlib and PNG checksum).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kCrc32TableSize = 256;

// Fills the 256 entries of the reflected table (entry 1 is 0x77073096).
void BuildCrc32Table(uint32_t table[kCrc32TableSize]);
// running = (running >> 8) ^ table[(running ^ b) & 0xFF] for every byte.
void UpdateCrc32(const uint32_t table[kCrc32TableSize], const uint8_t* bytes, size_t length,
                 uint32_t* running);
// Checksum of the bytes (start 0xFFFFFFFF, final complement); 0 for null
// bytes or length 0.
uint32_t ComputeCrc32(const uint32_t table[kCrc32TableSize], const uint8_t* bytes, size_t length);
