/*
 * Releases what an EngineImage owns, choosing buffers by its flag bits, then zeroes the record so
 * a repeated call frees nothing.
 */
#include "engine/pictures/engine_image.h"

#include <cstring>

void FreeEngineImage(EngineImage* image) {
    if (image == nullptr) return;
    if (image->flags & IMAGE_DURATIONS) delete[] image->durations;
    if ((image->flags & IMAGE_LOCAL_PALETTE) && !(image->flags & IMAGE_GLOBAL_PALETTE))
        delete[] image->palette;
    delete[] image->pixels;
    std::memset(image, 0, sizeof(*image));
}
