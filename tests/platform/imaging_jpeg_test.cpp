// JPEG decoding (within a tolerance) and the JPEG writer read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/imaging/jpeg_writer.h"
#include "tests/fixtures/imaging/image_expect.h"

using namespace fixtures;
using imaging::DecodedImage;
using imaging::DecodeResult;
using imaging::ImageFormat;
using imaging::JpegWriteResult;

namespace {

// A smooth picture (JPEG keeps it close): gradients, no sharp edges.
ColourPicture Smooth(int w, int h) {
    // Red runs 40..199 across x, green falls from 200 to above 50 down y, and blue runs 100..149
    // along the diagonal. Alpha is always 255.
    ColourPicture p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.pixels.push_back({static_cast<uint8_t>(40 + x * 160 / w),
                                static_cast<uint8_t>(200 - y * 150 / h),
                                static_cast<uint8_t>(100 + (x + y) * 50 / (w + h)), 255});
    return p;
}

// The largest per-channel difference accepted between the source and the decoded JPEG.
constexpr int kTolerance = 12;

TEST(Jpeg, DecodesColourWithinTolerance) {
    ColourPicture pic = Smooth(24, 17);
    DecodedImage img;
    std::string reason;
    // Quality 95 keeps the loss within kTolerance for this smooth picture.
    ASSERT_EQ(Decode(EncodeJpeg(pic, 95), ImageFormat::kJpeg, img, &reason), DecodeResult::kOk) << reason;
    EXPECT_FALSE(img.IsPaletted());
    EXPECT_FALSE(img.HasAlpha());
    // A still picture reports 0 frames.
    EXPECT_EQ(img.FrameCount(), 0);
    EXPECT_TRUE(SameColour(img, pic, false, kTolerance));
}

TEST(Jpeg, GreyDecodesToAGreyPalette) {
    ColourPicture pic = Smooth(16, 16);
    DecodedImage img;
    // The extra true asks for a grey JPEG. It must decode to a 256-entry palette whose index is
    // the grey level.
    ASSERT_EQ(Decode(EncodeJpeg(pic, 95, true), ImageFormat::kJpeg, img), DecodeResult::kOk);
    ASSERT_TRUE(img.IsPaletted());
    EXPECT_EQ(img.PaletteEntries(), 256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_NEAR(img.PixelIndex(x, 15 - y), pic.At(x, y).g, kTolerance);
}

// The file goes in the folder named by TEMP, or in the current folder when TEMP is unset, joined
// with a backslash.
std::string TempPath(const char* name) {
    const char* dir = std::getenv("TEMP");
    return std::string(dir ? dir : ".") + "\\" + name;
}

imaging::DecodeResult ReadJpegFile(const std::string& path, DecodedImage& img) {
    std::ifstream in(path, std::ios::binary);
    // The whole file is read into memory. A file that cannot be opened yields no bytes, and that
    // empty input is handed to Decode.
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Decode(b, ImageFormat::kJpeg, img);
}

TEST(JpegWriter, WrittenFileReadsBackWithTheTopRowFirst) {
    ColourPicture pic = Smooth(33, 21);
    // RGB bytes, bottom row first (a DIB capture), and top row first.
    Bytes bottom_up, top_down;
    // Rows are written from the last to the first, the order a bottom-up bitmap capture holds them
    // in.
    for (int y = pic.height - 1; y >= 0; --y)
        for (int x = 0; x < pic.width; ++x)
            bottom_up.insert(bottom_up.end(), {pic.At(x, y).r, pic.At(x, y).g, pic.At(x, y).b});
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            top_down.insert(top_down.end(), {pic.At(x, y).r, pic.At(x, y).g, pic.At(x, y).b});
    struct Case {
        const Bytes* rgb;
        bool bottom_up;
    } cases[] = {{&bottom_up, true}, {&top_down, false}};
    for (const Case& c : cases) {
        std::string path = TempPath("imaging_writer_test.jpg");
        std::string reason;
        // The file is written at the default quality. The reason is streamed only if the write
        // fails.
        ASSERT_EQ(imaging::WriteJpegFile(path.c_str(), c.rgb->data(), pic.width, pic.height,
                                         imaging::kDefaultJpegQuality, c.bottom_up, &reason),
                  JpegWriteResult::kOk)
            << reason;
        DecodedImage img;
        ASSERT_EQ(ReadJpegFile(path, img), DecodeResult::kOk);
        EXPECT_TRUE(SameColour(img, pic, false, kTolerance)) << "bottom_up " << c.bottom_up;
        // The temporary file is deleted so the next case writes afresh.
        std::remove(path.c_str());
    }
}

TEST(JpegWriter, RefusesBadArgumentsAndReportsAPathThatCannotBeOpened) {
    // 48 bytes are enough for a 4 x 4 RGB picture, all values 100.
    Bytes rgb(3 * 4 * 4, 100);
    std::string path = TempPath("imaging_writer_args.jpg");
    // A null pixel pointer, a zero width, quality 0, quality 101 and a width past kMaxImageSide
    // are each refused as kBadArguments before any file is opened.
    EXPECT_EQ(imaging::WriteJpegFile(path.c_str(), nullptr, 4, 4, 75, false), JpegWriteResult::kBadArguments);
    EXPECT_EQ(imaging::WriteJpegFile(path.c_str(), rgb.data(), 0, 4, 75, false),
              JpegWriteResult::kBadArguments);
    EXPECT_EQ(imaging::WriteJpegFile(path.c_str(), rgb.data(), 4, 4, 0, false),
              JpegWriteResult::kBadArguments);
    EXPECT_EQ(imaging::WriteJpegFile(path.c_str(), rgb.data(), 4, 4, 101, false),
              JpegWriteResult::kBadArguments);
    EXPECT_EQ(imaging::WriteJpegFile(path.c_str(), rgb.data(), imaging::kMaxImageSide + 1, 1, 75, false),
              JpegWriteResult::kBadArguments);
    // The path lies in a folder that does not exist, so opening fails. This is reported as
    // kOpenFailed, separate from bad arguments.
    std::string missing = TempPath("no_such_folder_imaging\\x.jpg");
    EXPECT_EQ(imaging::WriteJpegFile(missing.c_str(), rgb.data(), 4, 4, 75, false),
              JpegWriteResult::kOpenFailed);
}

}  // namespace
