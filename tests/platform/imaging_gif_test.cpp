// GIF decoding: frames composed on the logical screen, delays, transparency,
// disposal, local colour tables, interlace.
#include <gtest/gtest.h>

#include "tests/fixtures/imaging/image_expect.h"

using namespace fixtures;
using imaging::DecodedImage;
using imaging::DecodeResult;
using imaging::ImageFormat;

namespace {

std::vector<RgbColor> Palette4() { return {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}; }

GifFrameLayout Frame(int left, int top, int w, int h, std::vector<uint8_t> idx, int delay, int transparent,
                     int disposal = 0) {
    GifFrameLayout f;
    f.left = left;
    f.top = top;
    f.width = w;
    f.height = h;
    f.indices = std::move(idx);
    f.delay = delay;
    f.transparent = transparent;
    f.disposal = disposal;
    return f;
}

// Screen 4 x 3. Frame 0 fills it; frame 1 covers 2 x 2 at (1, 1) with index 0
// (transparent) in its first pixel.
GifLayout TwoFrames(int disposal0 = 1) {
    GifLayout s;
    s.width = 4;
    s.height = 3;
    s.global = Palette4();
    s.frames.push_back(Frame(0, 0, 4, 3, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 3, 3}, 7, 0, disposal0));
    s.frames.push_back(Frame(1, 1, 2, 2, {0, 2, 3, 1}, 25, 0));
    return s;
}

// Expected screen rows (from the top) as indices.
void ExpectFrame(const DecodedImage& img, int frame, const std::vector<uint8_t>& rows) {
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            EXPECT_EQ(img.PixelIndex(x, img.Height() - 1 - y, frame), rows[y * img.Width() + x])
                << "frame " << frame << " at " << x << "," << y;
}

TEST(Gif, TwoFramesWithTransparentIndexAndDelays) {
    DecodedImage img;
    std::string reason;
    ASSERT_EQ(Decode(EncodeGif(TwoFrames()), ImageFormat::kGif, img, &reason), DecodeResult::kOk) << reason;
    ASSERT_TRUE(img.IsPaletted());
    EXPECT_EQ(img.FrameCount(), 2);
    EXPECT_EQ(img.FrameDelay(0), 7);
    EXPECT_EQ(img.FrameDelay(1), 25);
    EXPECT_EQ(img.TransparentIndex(), 0);
    EXPECT_EQ(img.PaletteEntries(), 4);
    EXPECT_EQ(img.PaletteColor(3), (RgbColor{0, 0, 255}));
    ExpectFrame(img, 0, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 3, 3});
    // The transparent pixel of frame 1 shows frame 0 beneath it.
    ExpectFrame(img, 1, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 1, 3});
}

TEST(Gif, DisposalToBackgroundAndToPrevious) {
    // Frame 0 disposed to background: frame 1 sees the transparent index around it.
    DecodedImage bg;
    ASSERT_EQ(Decode(EncodeGif(TwoFrames(2)), ImageFormat::kGif, bg), DecodeResult::kOk);
    ExpectFrame(bg, 1, {0, 0, 0, 0, 0, 0, 2, 0, 0, 3, 1, 0});

    // Three frames: the middle one is restored to what was before it.
    GifLayout s = TwoFrames();
    s.frames[1].disposal = 3;
    s.frames.push_back(Frame(0, 0, 1, 1, {2}, 3, 0));
    DecodedImage prev;
    ASSERT_EQ(Decode(EncodeGif(s), ImageFormat::kGif, prev), DecodeResult::kOk);
    EXPECT_EQ(prev.FrameCount(), 3);
    EXPECT_EQ(prev.FrameDelay(2), 3);
    ExpectFrame(prev, 2, {2, 1, 2, 2, 1, 1, 2, 2, 3, 3, 3, 3});
}

TEST(Gif, LocalColourTableGivesColourFramesWithAlpha) {
    GifLayout s = TwoFrames();
    s.frames[1].local = {{0, 0, 0}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    DecodedImage img;
    ASSERT_EQ(Decode(EncodeGif(s), ImageFormat::kGif, img), DecodeResult::kOk);
    ASSERT_FALSE(img.IsPaletted());
    ASSERT_TRUE(img.HasAlpha());
    EXPECT_EQ(img.FrameCount(), 2);
    // Frame 0 has no uncovered pixel; index 0 is transparent and unused by it.
    EXPECT_EQ(img.PixelColor(0, 2, 0), (RgbaColor{255, 0, 0, 255}));
    // Frame 1 at screen (2, 1): local index 2; at (1, 2): local index 1; (1,1) transparent shows frame 0.
    EXPECT_EQ(img.PixelColor(2, 1, 1), (RgbaColor{40, 50, 60, 255}));
    EXPECT_EQ(img.PixelColor(1, 0, 1), (RgbaColor{70, 80, 90, 255}));
    EXPECT_EQ(img.PixelColor(1, 1, 1), (RgbaColor{255, 0, 0, 255}));
}

TEST(Gif, SingleInterlacedFrameIsNotAnAnimation) {
    IndexedPicture pic = MakeIndexedPattern(5, 11, 4);
    GifLayout s;
    s.width = 5;
    s.height = 11;
    s.global = Palette4();
    GifFrameLayout f = Frame(0, 0, 5, 11, pic.indices, 0, -1);
    f.interlaced = true;
    s.frames.push_back(f);
    pic.palette = Palette4();
    DecodedImage img;
    ASSERT_EQ(Decode(EncodeGif(s), ImageFormat::kGif, img), DecodeResult::kOk);
    EXPECT_EQ(img.FrameCount(), 0);
    EXPECT_EQ(img.TransparentIndex(), -1);
    EXPECT_TRUE(SameIndexed(img, pic));
}

TEST(Gif, FrameOutsideTheScreenIsClipped) {
    GifLayout s;
    s.width = 2;
    s.height = 2;
    s.global = Palette4();
    s.frames.push_back(Frame(1, 1, 3, 2, {1, 2, 3, 3, 2, 1}, 0, -1));
    DecodedImage img;
    ASSERT_EQ(Decode(EncodeGif(s), ImageFormat::kGif, img), DecodeResult::kOk);
    // Background index 0 where the frame does not reach.
    EXPECT_EQ(img.PixelIndex(0, 1), 0);
    EXPECT_EQ(img.PixelIndex(1, 0), 1);
}

}  // namespace
