// One picture format through DecodeImage (the format chosen at build time:
// FUZZ_FORMAT_bmp, _gif, ...); every pixel of every frame is read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/imaging/image_decoder.h"

namespace {

#if defined(FUZZ_FORMAT_bmp)
constexpr imaging::ImageFormat kFormat = imaging::ImageFormat::kBmp;
#elif defined(FUZZ_FORMAT_gif)
constexpr imaging::ImageFormat kFormat = imaging::ImageFormat::kGif;
#elif defined(FUZZ_FORMAT_jpeg)
constexpr imaging::ImageFormat kFormat = imaging::ImageFormat::kJpeg;
#elif defined(FUZZ_FORMAT_png)
constexpr imaging::ImageFormat kFormat = imaging::ImageFormat::kPng;
#elif defined(FUZZ_FORMAT_ico)
constexpr imaging::ImageFormat kFormat = imaging::ImageFormat::kIco;
#elif defined(FUZZ_FORMAT_tiff)
constexpr imaging::ImageFormat kFormat = imaging::ImageFormat::kTiff;
#elif defined(FUZZ_FORMAT_tga)
constexpr imaging::ImageFormat kFormat = imaging::ImageFormat::kTga;
#elif defined(FUZZ_FORMAT_wbmp)
constexpr imaging::ImageFormat kFormat = imaging::ImageFormat::kWbmp;
#else
#error "FUZZ_FORMAT_<format> not defined"
#endif

}  // namespace

// Decodes the bytes as the chosen format. A failed decode must leave the image 0 × 0, and a good
// one must let every reachable pixel be read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imaging::DecodedImage image;
    std::string reason;
    imaging::DecodeResult r = imaging::DecodeImage(data, size, kFormat, image, &reason);
    if (r != imaging::DecodeResult::kOk) {
        if (image.Width() != 0 || image.Height() != 0) std::abort();
        return 0;
    }
    // A frame count of 0 is read as a single frame.
    const int frames = image.FrameCount() ? image.FrameCount() : 1;
    // Every pixel of small pictures; of large ones the first and last row.
    const bool all = uint64_t(image.Width()) * uint64_t(image.Height()) * uint64_t(frames) <= (1u << 18);
    // volatile keeps the reads from being dropped as unused.
    volatile uint32_t sum = 0;
    for (int f = 0; f < frames; ++f) {
        // A picture one row high steps by 1, so its single row is still read.
        for (int y = 0; y < image.Height(); y += all ? 1 : (image.Height() > 1 ? image.Height() - 1 : 1)) {
            for (int x = 0; x < image.Width(); ++x) {
                imaging::RgbaColor c = image.PixelColor(x, y, f);
                sum ^= uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
            }
        }
    }
    return 0;
}
