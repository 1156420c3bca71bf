/*
 * Builds the reflected CRC-32 table and runs the byte-at-a-time update over it. ComputeCrc32 wraps
 * that update with the all-ones start and the final complement.
 */
#include "net/crc32.h"

namespace {

// Reverses the low bits of value, so Reflect(1, 8) is 0x80.
uint32_t Reflect(uint32_t value, int bits)
{
    uint32_t out = 0;
    for (int i = 0; i < bits; ++i) {
        if (value & (1u << i)) out |= 1u << (bits - 1 - i);
    }
    return out;
}

}  // namespace

void BuildCrc32Table(uint32_t table[kCrc32TableSize])
{
    const uint32_t kPolynomial = 0x04C11DB7;
    for (uint32_t i = 0; i < kCrc32TableSize; ++i) {
        // The normal polynomial is shifted over the reversed index, and the 32-bit result is
        // reversed again. This gives the table for the low-bit-first update.
        uint32_t value = Reflect(i, 8) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 0x80000000u) ? (value << 1) ^ kPolynomial : value << 1;
        }
        table[i] = Reflect(value, 32);
    }
}

void UpdateCrc32(const uint32_t table[kCrc32TableSize], const uint8_t* bytes, size_t length,
                 uint32_t* running)
{
    uint32_t crc = *running;
    for (size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ table[(crc ^ bytes[i]) & 0xFF];
    *running = crc;
}

uint32_t ComputeCrc32(const uint32_t table[kCrc32TableSize], const uint8_t* bytes, size_t length)
{
    if (!bytes || length == 0) return 0;
    uint32_t running = 0xFFFFFFFFu;
    UpdateCrc32(table, bytes, length, &running);
    return ~running;
}
