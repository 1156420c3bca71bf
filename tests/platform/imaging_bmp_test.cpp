// BMP decoding: every bit count, RLE, top-down rows, OS/2 headers, bit fields.
#include <gtest/gtest.h>

#include "tests/fixtures/guarded_buffer.h"
#include "tests/fixtures/imaging/image_expect.h"

using namespace fixtures;
using imaging::DecodedImage;
using imaging::DecodeResult;
using imaging::ImageFormat;

namespace {

struct IndexedCase {
    const char* name;
    int width, height, entries;
    BmpOptions options;
};

class BmpIndexed : public ::testing::TestWithParam<IndexedCase> {};

TEST_P(BmpIndexed, DecodesIndicesAndPalette) {
    const IndexedCase& c = GetParam();
    IndexedPicture pic = MakeIndexedPattern(c.width, c.height, c.entries);
    Bytes file = WriteBmp(pic, c.options);
    DecodedImage img;
    std::string reason;
    ASSERT_EQ(Decode(file, ImageFormat::kBmp, img, &reason), DecodeResult::kOk) << reason;
    EXPECT_TRUE(SameIndexed(img, pic));
    EXPECT_FALSE(img.HasAlpha());
    EXPECT_EQ(img.FrameCount(), 0);
    int want_entries =
        c.options.colors_used && !c.options.core_header ? c.options.colors_used : 1 << c.options.bits;
    EXPECT_EQ(img.PaletteEntries(), want_entries);
}

BmpOptions Bits(int bits) {
    BmpOptions o;
    o.bits = bits;
    return o;
}
BmpOptions TopDown(int bits) {
    BmpOptions o = Bits(bits);
    o.top_down = true;
    return o;
}
BmpOptions Rle(int bits) {
    BmpOptions o = Bits(bits);
    o.rle = true;
    return o;
}
BmpOptions Core(int bits) {
    BmpOptions o = Bits(bits);
    o.core_header = true;
    return o;
}
BmpOptions Used(int bits, int used) {
    BmpOptions o = Bits(bits);
    o.colors_used = used;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BmpIndexed,
    ::testing::Values(IndexedCase{"bits1", 13, 5, 2, Bits(1)}, IndexedCase{"bits4", 7, 6, 16, Bits(4)},
                      IndexedCase{"bits8", 9, 7, 200, Bits(8)},
                      IndexedCase{"bits8_top_down", 9, 7, 50, TopDown(8)},
                      IndexedCase{"bits4_top_down", 5, 3, 16, TopDown(4)},
                      IndexedCase{"rle8", 17, 6, 5, Rle(8)}, IndexedCase{"rle8_wide_runs", 40, 3, 2, Rle(8)},
                      IndexedCase{"rle4", 15, 6, 6, Rle(4)}, IndexedCase{"core_header_8", 6, 4, 256, Core(8)},
                      IndexedCase{"core_header_1", 9, 2, 2, Core(1)},
                      IndexedCase{"colors_used", 7, 4, 5, Used(4, 5)}),
    [](const ::testing::TestParamInfo<IndexedCase>& i) { return std::string(i.param.name); });

uint8_t Scale(unsigned v, int bits) {
    unsigned max = (1u << bits) - 1;
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
}

struct ColourCase {
    const char* name;
    BmpOptions options;
};

class BmpColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(BmpColour, DecodesColours) {
    const ColourCase& c = GetParam();
    const BmpOptions& o = c.options;
    ColourPicture pic = MakeColourPattern(7, 5, true);
    Bytes file = WriteBmp(pic, o);
    // What the file can carry: 16 bits keep the top 5 (6 for green in 565) bits,
    // scaled back to 0..255; only a bit-field alpha mask carries alpha.
    ColourPicture want = pic;
    bool alpha = o.v4_alpha;
    for (RgbaColor& p : want.pixels) {
        if (o.bits == 16) {
            p.r = Scale(p.r >> 3, 5);
            p.g = o.bitfields ? Scale(p.g >> 2, 6) : Scale(p.g >> 3, 5);
            p.b = Scale(p.b >> 3, 5);
        }
        if (!alpha) p.a = 255;
    }
    DecodedImage img;
    std::string reason;
    ASSERT_EQ(Decode(file, ImageFormat::kBmp, img, &reason), DecodeResult::kOk) << reason;
    EXPECT_FALSE(img.IsPaletted());
    EXPECT_EQ(img.HasAlpha(), alpha);
    EXPECT_EQ(img.PaletteEntries(), 0);
    EXPECT_TRUE(SameColour(img, want, alpha));
}

BmpOptions Fields(int bits) {
    BmpOptions o = Bits(bits);
    o.bitfields = true;
    return o;
}
BmpOptions V4Alpha() {
    BmpOptions o = Bits(32);
    o.v4_alpha = true;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BmpColour,
    ::testing::Values(ColourCase{"bits24_bottom_up", Bits(24)}, ColourCase{"bits24_top_down", TopDown(24)},
                      ColourCase{"bits16_555", Bits(16)}, ColourCase{"bits16_565", Fields(16)},
                      ColourCase{"bits32_rgb", Bits(32)}, ColourCase{"bits32_fields", Fields(32)},
                      ColourCase{"bits32_v4_alpha", V4Alpha()}),
    [](const ::testing::TestParamInfo<ColourCase>& i) { return std::string(i.param.name); });

// Bottom-up and top-down files of one picture decode to the same rows, and
// row 0 of the accessors is the picture's bottom row.
TEST(BmpRows, BottomUpAndTopDownAgreeAndRowZeroIsTheBottom) {
    ColourPicture pic = MakeColourPattern(3, 4, false);
    DecodedImage a, b;
    ASSERT_EQ(Decode(WriteBmp(pic, Bits(24)), ImageFormat::kBmp, a), DecodeResult::kOk);
    ASSERT_EQ(Decode(WriteBmp(pic, TopDown(24)), ImageFormat::kBmp, b), DecodeResult::kOk);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(a.PixelColor(x, y), b.PixelColor(x, y));
    RgbaColor bottom_left = pic.At(0, 3);
    EXPECT_EQ(a.PixelColor(0, 0), bottom_left);
    // Row() counts from the top: its first pixel is the picture's top-left.
    const uint8_t* top = a.Row(0);
    EXPECT_EQ(top[2], pic.At(0, 0).r);
    EXPECT_EQ(top[1], pic.At(0, 0).g);
    EXPECT_EQ(top[0], pic.At(0, 0).b);
}

// RLE8 by hand: a delta skips pixels (left at index 0), an absolute run is padded.
TEST(BmpRle, DeltaAndPaddedAbsoluteRun) {
    IndexedPicture pal = MakeIndexedPattern(1, 1, 4);
    pal.indices.clear();
    pal.width = 5;
    pal.height = 2;
    // Bottom row: 2 x index 3, delta (+2, +0), one literal pixel; top row: absolute 1 2 3.
    Bytes rle = {2, 3, 0, 2, 2, 0, 1, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
    BmpOptions o = Rle(8);
    o.colors_used = 4;
    Bytes file = WriteBmp(MakeIndexedPattern(5, 2, 4), o);
    size_t pixel_offset = 14 + 40 + 4 * 4;
    file.resize(pixel_offset);
    file.insert(file.end(), rle.begin(), rle.end());
    DecodedImage img;
    std::string reason;
    ASSERT_EQ(Decode(file, ImageFormat::kBmp, img, &reason), DecodeResult::kOk) << reason;
    const int bottom[5] = {3, 3, 0, 0, 1}, top[5] = {1, 2, 3, 0, 0};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(img.PixelIndex(x, 0), bottom[x]) << x;
        EXPECT_EQ(img.PixelIndex(x, 1), top[x]) << x;
    }
}

// Indices beyond the file's palette get black entries, so every stored index
// can be looked up.
TEST(BmpPalette, IndicesPastTheColourCountAreCovered) {
    IndexedPicture pic = MakeIndexedPattern(8, 2, 16);
    BmpOptions o = Used(4, 3);
    DecodedImage img;
    ASSERT_EQ(Decode(WriteBmp(pic, o), ImageFormat::kBmp, img), DecodeResult::kOk);
    EXPECT_EQ(img.PaletteEntries(), 16);
    EXPECT_EQ(img.PaletteColor(15), (imaging::RgbColor{0, 0, 0}));
    EXPECT_EQ(img.PaletteColor(2), pic.palette[2]);
}

// A 52-byte header holds the red, green and blue masks only. With alpha bit
// fields (compression 6) the fourth mask would lie past the header: refused,
// and nothing past the file is read (the file ends right before a page that
// faults). The same header with three masks (compression 3) decodes.
TEST(BmpBitFields, MasksOnlyInsideA52ByteHeader) {
    auto file = [](uint32_t compression, int pixels) {
        Bytes b = {'B', 'M'};
        auto u16 = [&b](uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); };
        auto u32 = [&b](uint32_t v) {
            b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
        };
        u32(14 + 52 + 4 * pixels);
        u32(0);
        u32(14 + 52);
        u32(52);
        u32(static_cast<uint32_t>(pixels));  // width
        u32(1);                              // height
        u16(1);
        u16(32);
        u32(compression);
        for (int i = 0; i < 5; ++i) u32(0);  // image size, resolutions, colours
        u32(0x00ff0000);                     // red
        u32(0x0000ff00);                     // green
        u32(0x000000ff);                     // blue
        for (int i = 0; i < pixels; ++i) u32(0x80102030u + static_cast<uint32_t>(i));
        return b;
    };
    const Bytes alpha66 = file(6, 0), alphaWithPixels = file(6, 2), rgb = file(3, 2);
    ASSERT_EQ(alpha66.size(), 66u);
    for (const Bytes* b : {&alpha66, &alphaWithPixels}) {
        GuardedBuffer guarded(b->data(), b->size());
        DecodedImage img;
        EXPECT_EQ(imaging::DecodeImage(static_cast<const uint8_t*>(guarded.data()), guarded.size(),
                                       ImageFormat::kBmp, img),
                  DecodeResult::kCorrupt);
        EXPECT_TRUE(img.IsEmpty());
    }
    GuardedBuffer guarded(rgb.data(), rgb.size());
    DecodedImage img;
    ASSERT_EQ(imaging::DecodeImage(static_cast<const uint8_t*>(guarded.data()), guarded.size(),
                                   ImageFormat::kBmp, img),
              DecodeResult::kOk);
    ASSERT_EQ(img.Width(), 2);
    EXPECT_EQ(img.PixelColor(1, 0), (imaging::RgbaColor{0x10, 0x20, 0x31, 255}));
}

}  // namespace
