// PNG decoding through libpng: palettes with tRNS, grey, RGB(A), 16 bits, interlace.
#include <gtest/gtest.h>

#include "tests/fixtures/imaging/image_expect.h"

using namespace fixtures;
using imaging::DecodedImage;
using imaging::DecodeResult;
using imaging::ImageFormat;

namespace {

TEST(Png, PaletteWithOneClearEntryGivesTheTransparentIndex) {
    IndexedPicture pic = MakeIndexedPattern(9, 6, 12);
    // Only the first four entries get tRNS values, and entry 3 is the only clear one.
    std::vector<uint8_t> trns = {255, 255, 255, 0};  // entry 3 clear, the rest opaque
    DecodedImage img;
    std::string reason;
    ASSERT_EQ(Decode(EncodePngIndexed(pic, 8, trns), ImageFormat::kPng, img, &reason), DecodeResult::kOk)
        << reason;
    // A single fully clear entry becomes TransparentIndex 3 with no alpha plane, and the palette
    // stays at its 12 entries.
    EXPECT_TRUE(SameIndexed(img, pic));
    EXPECT_EQ(img.PaletteEntries(), 12);
    EXPECT_EQ(img.TransparentIndex(), 3);
    EXPECT_FALSE(img.HasAlpha());
}

TEST(Png, PaletteWithPartialAlphaGivesAnAlphaPlane) {
    IndexedPicture pic = MakeIndexedPattern(7, 5, 4);
    // Entries 1 and 3 are partly transparent, so an alpha plane is needed. Entry 0 is clear and is
    // also reported as the transparent index.
    std::vector<uint8_t> trns = {0, 128, 255, 30};
    DecodedImage img;
    ASSERT_EQ(Decode(EncodePngIndexed(pic, 4, trns), ImageFormat::kPng, img), DecodeResult::kOk);
    EXPECT_TRUE(SameIndexed(img, pic));
    ASSERT_TRUE(img.HasAlpha());
    EXPECT_EQ(img.TransparentIndex(), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(img.PixelAlpha(x, 4 - y), trns[pic.At(x, y)]) << x << "," << y;
}

TEST(Png, PackedPaletteDepths) {
    for (int depth : {1, 2, 4}) {
        // Depths 1, 2 and 4 give 2, 4 and 16 colours. A width of 11 leaves rows ending mid-byte at
        // every depth, for example 11 bits at depth 1 fill 2 bytes.
        IndexedPicture pic = MakeIndexedPattern(11, 3, 1 << depth);
        DecodedImage img;
        ASSERT_EQ(Decode(EncodePngIndexed(pic, depth, {}), ImageFormat::kPng, img), DecodeResult::kOk)
            << depth;
        EXPECT_TRUE(SameIndexed(img, pic)) << depth;
        // Without a tRNS chunk no index is transparent.
        EXPECT_EQ(img.TransparentIndex(), -1);
    }
}

TEST(Png, RgbaKeepsAlpha) {
    ColourPicture pic = MakeColourPattern(8, 5, true);
    DecodedImage img;
    ASSERT_EQ(Decode(EncodePngColour(pic, true), ImageFormat::kPng, img), DecodeResult::kOk);
    EXPECT_FALSE(img.IsPaletted());
    EXPECT_TRUE(img.HasAlpha());
    EXPECT_TRUE(SameColour(img, pic, true));
}

TEST(Png, SixteenBitAndInterlacedRgb) {
    ColourPicture pic = MakeColourPattern(10, 9, true);
    DecodedImage a, b;
    // Per the test name, the first stream is the 16-bit RGBA one and the second the interlaced RGB
    // one. Both must decode to the same 8-bit values.
    ASSERT_EQ(Decode(EncodePngColour(pic, true, true), ImageFormat::kPng, a), DecodeResult::kOk);
    EXPECT_TRUE(SameColour(a, pic, true));
    ASSERT_EQ(Decode(EncodePngColour(pic, false, false, nullptr, true), ImageFormat::kPng, b),
              DecodeResult::kOk);
    EXPECT_FALSE(b.HasAlpha());
    EXPECT_TRUE(SameColour(b, pic, false));
}

TEST(Png, RgbWithTrnsGivesTheTransparentColour) {
    ColourPicture pic = MakeColourPattern(4, 4, false);
    RgbColor key{255, 0, 255};
    // Pixel 5 of a 4 x 4 picture, at (1, 1), gets the key colour, so the key appears in the
    // pixels.
    pic.pixels[5] = {255, 0, 255, 255};
    DecodedImage img;
    ASSERT_EQ(Decode(EncodePngColour(pic, false, false, &key), ImageFormat::kPng, img), DecodeResult::kOk);
    // A tRNS key on RGB gives a transparent colour and no alpha plane.
    EXPECT_FALSE(img.HasAlpha());
    ASSERT_TRUE(img.HasTransparentColor());
    EXPECT_EQ(img.TransparentColor(), key);
    EXPECT_TRUE(SameColour(img, pic, false));
}

TEST(Png, GreyIsAGreyPalette) {
    struct Case {
        int depth;
    } cases[] = {{1}, {2}, {4}, {8}};
    for (const Case& c : cases) {
        int levels = 1 << c.depth;
        std::vector<uint8_t> v;
        // The levels are (i*5) mod levels. At depth 1 this gives 0, 1, 0, 1, …, and at higher
        // depths it spreads over the levels.
        for (int i = 0; i < 6 * 4; ++i) v.push_back(static_cast<uint8_t>((i * 5) % levels));
        DecodedImage img;
        ASSERT_EQ(Decode(EncodePngGrey(6, 4, v, c.depth), ImageFormat::kPng, img), DecodeResult::kOk)
            << c.depth;
        ASSERT_TRUE(img.IsPaletted());
        // A grey PNG becomes a palette with exactly one entry per level.
        EXPECT_EQ(img.PaletteEntries(), levels);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                uint8_t level = v[y * 6 + x];
                // Level is scaled to 0..255. For example, at depth 2 level 2 gives 2*255/3 = 170.
                uint8_t grey = static_cast<uint8_t>(level * 255 / (levels - 1));
                EXPECT_EQ(img.PixelIndex(x, 3 - y), level);
                EXPECT_EQ(img.PixelColor(x, 3 - y), (RgbaColor{grey, grey, grey, 255}));
            }
    }
}

}  // namespace
