// Writing 24-bit pixels as a baseline JPEG file through libjpeg.
#pragma once

#include <cstdint>
#include <string>

namespace imaging {

constexpr int kDefaultJpegQuality = 75;

enum class JpegWriteResult {
    kOk,
    kBadArguments,  // no pixels, a size of 0 or over the limits, quality outside 1..100
    kOpenFailed,    // the file could not be created
    kEncodeFailed,  // libjpeg reported an error (a write error among others); the file is removed
};

// Writes width x height pixels of 3 bytes each (red, green, blue), rows
// packed with no padding, given bottom row first when bottom_up (a DIB
// capture), else top row first. The file's first line is the picture's top.
JpegWriteResult WriteJpegFile(const char* path, const uint8_t* rgb, int width, int height, int quality,
                              bool bottom_up, std::string* reason = nullptr);

}  // namespace imaging
