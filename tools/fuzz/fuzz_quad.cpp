// A .quad palette through GlobalPalette::Load and the nearest-colour search.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/pictures/quad_palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GlobalPalette palette;
    palette.Load(data, size);
    if (palette.GetCount() > kPaletteMaxEntries) std::abort();
    if (std::strlen(palette.GetName()) >= kQuadNameSize) std::abort();
    // Inputs of three or more bytes also give the colour to search for, taken from their first
    // three bytes with byte 0 lowest.
    uint32_t colour = size >= 3 ? uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 : 0;
    int index = palette.FindNearestColorRef(colour);
    // With an empty palette any non-negative index passes; otherwise the index must be below the
    // count.
    if (index < 0 || (palette.GetCount() && uint32_t(index) >= palette.GetCount() && index != 0))
        std::abort();
    return 0;
}
