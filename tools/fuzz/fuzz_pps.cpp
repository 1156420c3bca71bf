// A .pps picture through ParsePps; every decoded byte is read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/pictures/pps_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EngineImage image;
    std::memset(&image, 0, sizeof image);
    uint32_t decoded = ParsePps(data, size, &image);
    if (decoded) {
        if (!image.pixels || image.data_size != decoded || decoded > kPpsMaxDecodedSize) std::abort();
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < image.data_size; ++i) sum ^= image.pixels[i];
        if (image.flags & IMAGE_DURATIONS)
            for (uint16_t f = 0; f < image.frame_count; ++f) sum ^= uint8_t(image.durations[f]);
        if ((image.flags & IMAGE_LOCAL_PALETTE) && !(image.flags & IMAGE_GLOBAL_PALETTE) && image.palette)
            for (size_t i = 0; i < size_t(image.palette_entries) * 3; ++i) sum ^= image.palette[i];
    }
    // The parsed name of a global palette is the caller's until it is swapped for the entries.
    if (image.flags & IMAGE_GLOBAL_PALETTE) delete[] image.palette;
    FreeEngineImage(&image);
    return 0;
}
