/*
 * Three hashes of NUL-terminated text, where null text hashes like empty text. HashRS and HashJS
 * add bytes as signed char and clear the top bit. HashBKDR adds bytes unsigned and keeps all 32
 * bits, so its int can be negative.
 */
#include "engine/core/string_hash.h"

#include <cstdint>

// All arithmetic is unsigned 32-bit and wraps.

int HashRS(const char* text) {
    uint32_t h = 0;
    uint32_t a = 63689;
    if (text) {
        for (const char* p = text; *p; ++p) {
            const int32_t c = static_cast<signed char>(*p);
            h = h * a + static_cast<uint32_t>(c);
            a *= 378551u;
        }
    }
    return static_cast<int>(h & 0x7FFFFFFFu);
}

int HashJS(const char* text) {
    uint32_t h = 1315423911u;
    if (text) {
        for (const char* p = text; *p; ++p) {
            const int32_t c = static_cast<signed char>(*p);
            h ^= (h << 5) + (h >> 2) + static_cast<uint32_t>(c);
        }
    }
    return static_cast<int>(h & 0x7FFFFFFFu);
}

int HashBKDR(const char* text) {
    uint32_t h = 0;
    if (text) {
        // For example, "ab" gives 97 * 31 + 98 = 3105.
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) h = h * 31u + *p;
    }
    return static_cast<int>(h);
}
