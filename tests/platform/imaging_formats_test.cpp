// TGA, WBMP, ICO and TIFF decoding; the format table; the picture's accessors.
#include <gtest/gtest.h>

#include "tests/fixtures/imaging/image_expect.h"

using namespace fixtures;
using imaging::DecodedImage;
using imaging::DecodeResult;
using imaging::ImageFormat;

namespace {

// ---- TGA ----

struct TgaCase {
    const char* name;
    bool indexed;
    TgaOptions options;
};

class Tga : public ::testing::TestWithParam<TgaCase> {};

// Indexed cases compare palette indices with SameIndexed and return early. Colour cases compare
// RGBA values with SameColour, after reducing the expected values to 5 bits per channel for the
// 16-bit cases.
TEST_P(Tga, Decodes) {
    const TgaCase& c = GetParam();
    DecodedImage img;
    std::string reason;
    if (c.indexed) {
        // Grey cases need 256 indices so that the grey ramp built below covers every index. Mapped
        // cases use a 7-colour pattern.
        IndexedPicture pic = MakeIndexedPattern(9, 5, c.options.grey ? 256 : 7);
        if (c.options.grey) {
            // The generated palette is replaced by a ramp in which entry i is (i, i, i), so each
            // index equals its grey level.
            pic.palette.clear();
            for (int i = 0; i < 256; ++i) pic.palette.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
        }
        // Runs for the RLE packets.
        for (int x = 2; x < 7; ++x) pic.indices[x + 9] = 4;
        // On failure the decoder's reason is streamed into the assertion message.
        ASSERT_EQ(Decode(WriteTga(pic, c.options), ImageFormat::kTga, img, &reason), DecodeResult::kOk)
            << reason;
        EXPECT_TRUE(SameIndexed(img, pic));
        return;
    }
    // The pattern carries alpha only in the 32-bit cases, which matches the HasAlpha expectation
    // below.
    ColourPicture pic = MakeColourPattern(9, 5, c.options.bits == 32);
    // Index 18 is the start of row 2 in a 9-wide picture. Copying it over indices 19..25 gives an
    // 8-pixel run of one colour for the RLE cases to pack.
    for (int x = 1; x < 8; ++x) pic.pixels[x + 18] = pic.pixels[18];
    ASSERT_EQ(Decode(WriteTga(pic, c.options), ImageFormat::kTga, img, &reason), DecodeResult::kOk) << reason;
    EXPECT_EQ(img.HasAlpha(), c.options.bits == 32);
    ColourPicture want = pic;
    // A 16-bit TGA keeps 5 bits per channel and has no alpha, so the expected picture is rebuilt
    // from those 5 bits with alpha 255.
    if (c.options.bits == 16)
        for (RgbaColor& p : want.pixels) {
            // Keeps the top five bits and rescales 0..31 to 0..255, rounding to nearest. For
            // example, v = 200 gives 200 >> 3 = 25, then (25*255 + 15) / 31 = 6390 / 31 = 206.
            auto s = [](uint8_t v) { return uint8_t(((v >> 3) * 255 + 15) / 31); };
            p = {s(p.r), s(p.g), s(p.b), 255};
        }
    // The flag follows the bit depth, the same test HasAlpha was checked against above.
    EXPECT_TRUE(SameColour(img, want, c.options.bits == 32));
}

// Builds a TgaOptions in one expression for the case table. grey defaults to false because only
// two cases use it.
TgaOptions TgaOpt(int bits, bool rle, bool top_left, bool grey = false) {
    TgaOptions o;
    o.bits = bits;
    o.rle = rle;
    o.top_left = top_left;
    o.grey = grey;
    return o;
}

// Covers mapped and grey with and without RLE, both row orders (top_left true or false), and 16,
// 24 and 32 bits.
INSTANTIATE_TEST_SUITE_P(Cases, Tga,
                         ::testing::Values(TgaCase{"mapped", true, TgaOpt(8, false, false)},
                                           TgaCase{"mapped_rle", true, TgaOpt(8, true, true)},
                                           TgaCase{"grey", true, TgaOpt(8, false, true, true)},
                                           TgaCase{"grey_rle", true, TgaOpt(8, true, false, true)},
                                           TgaCase{"bits16", false, TgaOpt(16, false, false)},
                                           TgaCase{"bits24", false, TgaOpt(24, false, false)},
                                           TgaCase{"bits24_top_left", false, TgaOpt(24, false, true)},
                                           TgaCase{"bits24_rle", false, TgaOpt(24, true, false)},
                                           TgaCase{"bits32_alpha", false, TgaOpt(32, false, true)},
                                           TgaCase{"bits32_rle", false, TgaOpt(32, true, false)}),
                         [](const ::testing::TestParamInfo<TgaCase>& i) {
                             // The case name becomes the test name suffix, so names must be unique
                             // and consist of letters, digits and underscores.
                             return std::string(i.param.name);
                         });

// ---- WBMP ----

TEST(Wbmp, DecodesBlackAndWhite) {
    int w = 11, h = 3;  // 11 bits: a row takes 2 bytes
    std::vector<uint8_t> bits;
    // The pattern starts 0, 1, 1, 1, 0, … (for example i = 4 gives 20/3 = 6, and 6 & 1 = 0). It is
    // irregular, so a wrong bit order or a wrong row padding shows up.
    for (int i = 0; i < w * h; ++i) bits.push_back((i * 5 / 3) & 1);
    DecodedImage img;
    ASSERT_EQ(Decode(WriteWbmp(w, h, bits), ImageFormat::kWbmp, img), DecodeResult::kOk);
    // A WBMP decodes to a two-entry palette, with bit value 0 as black and 1 as white.
    ASSERT_EQ(img.PaletteEntries(), 2);
    EXPECT_EQ(img.PaletteColor(0), (RgbColor{0, 0, 0}));
    EXPECT_EQ(img.PaletteColor(1), (RgbColor{255, 255, 255}));
    // bits lists rows from the top, while PixelIndex counts rows from the bottom, so source row y
    // is read at h - 1 - y.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) EXPECT_EQ(img.PixelIndex(x, h - 1 - y), bits[y * w + x]);
}

TEST(Wbmp, MultiByteWidth) {
    int w = 130, h = 1;  // 130 needs two bytes of the multi-byte integer
    std::vector<uint8_t> bits(w, 0);
    // 130 pixels take 17 bytes. Pixels 128 and 129 are the only two used bits of the last byte.
    bits[129] = 1;
    DecodedImage img;
    ASSERT_EQ(Decode(WriteWbmp(w, h, bits), ImageFormat::kWbmp, img), DecodeResult::kOk);
    EXPECT_EQ(img.Width(), 130);
    // With h = 1 the row order does not matter. Checking 129 set and 128 clear pins down the bit
    // order inside the final, partly used byte.
    EXPECT_EQ(img.PixelIndex(129, 0), 1);
    EXPECT_EQ(img.PixelIndex(128, 0), 0);
}

// ---- ICO ----

std::vector<bool> Mask(int w, int h) {
    // Every third pixel is masked, so masked and unmasked pixels alternate along rows and across
    // row ends.
    std::vector<bool> m;
    for (int i = 0; i < w * h; ++i) m.push_back(i % 3 == 0);
    return m;
}

TEST(Ico, PalettedIconTakesItsAndMaskAsAlpha) {
    IndexedPicture pic = MakeIndexedPattern(16, 16, 200);
    std::vector<bool> mask = Mask(16, 16);
    DecodedImage img;
    std::string reason;
    // Asks the writer for an 8-bit paletted icon from pic, with mask supplying the AND plane.
    ASSERT_EQ(Decode(WriteIco(&pic, nullptr, 8, mask), ImageFormat::kIco, img, &reason), DecodeResult::kOk)
        << reason;
    EXPECT_TRUE(SameIndexed(img, pic));
    ASSERT_TRUE(img.HasAlpha());
    // A set mask bit must read back as alpha 0 and a clear one as 255, with mask rows counted from
    // the top and PixelAlpha rows from the bottom.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(img.PixelAlpha(x, 15 - y), mask[y * 16 + x] ? 0 : 255) << x << "," << y;
}

TEST(Ico, ColourIconsWithMaskAndWithAlpha) {
    ColourPicture pic = MakeColourPattern(5, 7, false);
    std::vector<bool> mask = Mask(5, 7);
    DecodedImage img;
    ASSERT_EQ(Decode(WriteIco(nullptr, &pic, 24, mask), ImageFormat::kIco, img), DecodeResult::kOk);
    ColourPicture want = pic;
    // A 24-bit icon has no alpha of its own, so the expected alpha comes wholly from the mask.
    for (size_t i = 0; i < want.pixels.size(); ++i) want.pixels[i].a = mask[i] ? 0 : 255;
    EXPECT_TRUE(SameColour(img, want, true));

    // 32 bits with alpha in the pixels: the mask is not used.
    ColourPicture rgba = MakeColourPattern(5, 7, true);
    DecodedImage img32;
    ASSERT_EQ(Decode(WriteIco(nullptr, &rgba, 32, mask), ImageFormat::kIco, img32), DecodeResult::kOk);
    EXPECT_TRUE(SameColour(img32, rgba, true));
}

TEST(Ico, EmbeddedPng) {
    ColourPicture pic = MakeColourPattern(6, 6, true);
    DecodedImage img;
    // The icon directory points at a PNG stream instead of a bitmap. The decoded picture must
    // equal the PNG's own pixels, alpha included.
    ASSERT_EQ(Decode(WriteIcoPng(EncodePngColour(pic, true), 6, 6), ImageFormat::kIco, img),
              DecodeResult::kOk);
    EXPECT_TRUE(SameColour(img, pic, true));
}

// ---- TIFF ----

TEST(Tiff, RgbAndRgba) {
    ColourPicture pic = MakeColourPattern(7, 5, true);
    DecodedImage rgb, rgba;
    std::string reason;
    // The TIFF is encoded without alpha, so only RGB is compared even though pic carries alpha.
    ASSERT_EQ(Decode(EncodeTiff(pic, false), ImageFormat::kTiff, rgb, &reason), DecodeResult::kOk) << reason;
    EXPECT_FALSE(rgb.HasAlpha());
    EXPECT_TRUE(SameColour(rgb, pic, false));

    // Straight alpha comes back: exact where opaque, within rounding where half
    // transparent (libtiff multiplies by alpha on the way), black where clear.
    for (size_t i = 0; i < pic.pixels.size(); ++i) pic.pixels[i].a = i % 3 == 0 ? 255 : i % 3 == 1 ? 128 : 0;
    // The picture now has alpha 255, 128 or 0 in turn by index modulo 3.
    ASSERT_EQ(Decode(EncodeTiff(pic, true, 5), ImageFormat::kTiff, rgba, &reason), DecodeResult::kOk)
        << reason;
    EXPECT_TRUE(rgba.HasAlpha());
    // opaque and half are both copies of pic. Each pixel is checked against whichever rule its
    // alpha value selects.
    ColourPicture opaque = pic, half = pic;
    for (size_t i = 0; i < pic.pixels.size(); ++i) {
        RgbaColor& o = opaque.pixels[i];
        RgbaColor& h = half.pixels[i];
        // i counts rows from the top, while PixelColor counts them from the bottom, hence
        // pic.height - 1 - y.
        int y = static_cast<int>(i) / pic.width, x = static_cast<int>(i) % pic.width;
        RgbaColor got = rgba.PixelColor(x, pic.height - 1 - y);
        // Alpha itself must come back exactly for every pixel, whatever its value.
        EXPECT_EQ(got.a, o.a) << i;
        if (o.a == 255) {
            EXPECT_EQ(got, o) << i;
        }
        if (h.a == 128) {
            // A tolerance of 2 per channel allows for rounding when the colour is multiplied by
            // 128/255 and then divided back.
            EXPECT_NEAR(got.r, h.r, 2) << i;
            EXPECT_NEAR(got.g, h.g, 2) << i;
            EXPECT_NEAR(got.b, h.b, 2) << i;
        }
        if (o.a == 0) {
            // With alpha 0 the multiplied colour is 0, so all four channels read as zero.
            EXPECT_EQ(got, (RgbaColor{0, 0, 0, 0})) << i;
        }
    }
}

// ---- the format table and the names known only by name ----

TEST(ImageFormats, ExtensionTable) {
    // ".BMP" shows case is ignored. Only the three-letter spellings are listed, so ".jpeg" and
    // ".tiff" are unknown, as are a name without its dot, the empty string and longer or unlisted
    // extensions.
    struct Case {
        const char* ext;
        ImageFormat format;
    } cases[] = {
        {".gif", ImageFormat::kGif},      {".BMP", ImageFormat::kBmp},     {".png", ImageFormat::kPng},
        {".jpg", ImageFormat::kJpeg},     {".ico", ImageFormat::kIco},     {".tif", ImageFormat::kTiff},
        {".tga", ImageFormat::kTga},      {".mng", ImageFormat::kMng},     {".pcx", ImageFormat::kPcx},
        {".wbmp", ImageFormat::kWbmp},    {".wmf", ImageFormat::kWmf},     {".jpeg", ImageFormat::kUnknown},
        {".tiff", ImageFormat::kUnknown}, {"png", ImageFormat::kUnknown},  {"", ImageFormat::kUnknown},
        {".jp2", ImageFormat::kUnknown},  {".pngx", ImageFormat::kUnknown}};
    for (const Case& c : cases) EXPECT_EQ(imaging::FormatFromExtension(c.ext), c.format) << c.ext;
    // A null extension must give kUnknown rather than be dereferenced.
    EXPECT_EQ(imaging::FormatFromExtension(nullptr), ImageFormat::kUnknown);
}

// MNG, PCX and WMF are known from their extensions but have no decoder. Any bytes give kEmpty and
// a 0 x 0 picture, while kUnknown gives kUnsupported.
TEST(ImageFormats, NamesWithoutDecoderGiveAnEmptyPicture) {
    Bytes junk = {1, 2, 3, 4};
    for (ImageFormat f : {ImageFormat::kMng, ImageFormat::kPcx, ImageFormat::kWmf}) {
        DecodedImage img;
        EXPECT_EQ(Decode(junk, f, img), DecodeResult::kEmpty);
        EXPECT_EQ(img.Width(), 0);
        EXPECT_EQ(img.Height(), 0);
        EXPECT_TRUE(img.IsEmpty());
    }
    DecodedImage img;
    EXPECT_EQ(Decode(junk, ImageFormat::kUnknown, img), DecodeResult::kUnsupported);
}

TEST(DecodedPicture, NearestEntryAndTransparency) {
    IndexedPicture pic = MakeIndexedPattern(4, 4, 3);
    // Entries 1 and 2 are close colours, so NearestIndex must choose by distance.
    pic.palette = {{0, 0, 0}, {255, 0, 255}, {250, 10, 240}};
    DecodedImage img;
    ASSERT_EQ(Decode(WriteBmp(pic, BmpOptions{}), ImageFormat::kBmp, img), DecodeResult::kOk);
    // The BMP carries 256 entries (unused ones black); the first of equals wins.
    EXPECT_EQ(img.NearestIndex({255, 0, 255}), 1);
    // (249,12,238) differs from entry 2 by (1,2,2) and from entry 1 by (6,12,238), so entry 2
    // wins.
    EXPECT_EQ(img.NearestIndex({249, 12, 238}), 2);
    // (1,1,1) is equally near entry 0 and every unused black entry, and the first of these, 0, is
    // returned.
    EXPECT_EQ(img.NearestIndex({1, 1, 1}), 0);
    EXPECT_EQ(img.TransparentIndex(), -1);
    img.SetTransparentIndex(1);
    EXPECT_EQ(img.TransparentIndex(), 1);
    // 300 is past the 256 palette entries, so the transparent index is cleared to -1 instead of
    // being stored.
    img.SetTransparentIndex(300);
    EXPECT_EQ(img.TransparentIndex(), -1);
    EXPECT_FALSE(img.HasTransparentColor());
    img.SetTransparentColor({255, 0, 255});
    EXPECT_TRUE(img.HasTransparentColor());
    EXPECT_EQ(img.TransparentColor(), (RgbColor{255, 0, 255}));
    // Out-of-range positions and frames read as zero, never past the buffer.
    EXPECT_EQ(img.PixelIndex(-1, 0), 0);
    // y = 4 equals the height of this 4 x 4 picture.
    EXPECT_EQ(img.PixelIndex(0, 4), 0);
    // Frame 1 does not exist in a single-frame BMP.
    EXPECT_EQ(img.PixelIndex(0, 0, 1), 0);
    EXPECT_EQ(img.FrameDelay(5), 0);
    // Index 999 is past the 256 entries.
    EXPECT_EQ(img.PaletteColor(999), (RgbColor{0, 0, 0}));
}

TEST(DecodedPicture, TransparentPixelsByIndexAndByColour) {
    // Colour: none is transparent until a colour is set, then exactly those pixels.
    ColourPicture cp = MakeColourPattern(3, 2, false);
    // Pixel 4 of a 3 x 2 picture is x = 1 in the second row from the top.
    cp.pixels[4] = {255, 0, 255, 255};
    BmpOptions b24;
    b24.bits = 24;
    DecodedImage colour;
    ASSERT_EQ(Decode(WriteBmp(cp, b24), ImageFormat::kBmp, colour), DecodeResult::kOk);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_FALSE(colour.IsTransparentPixel(x, y));
    colour.SetTransparentColor({255, 0, 255});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(colour.IsTransparentPixel(x, 1 - y), y * 3 + x == 4) << x << "," << y;

    // Paletted: the pixels of the transparent index.
    IndexedPicture ip = MakeIndexedPattern(5, 3, 4);
    DecodedImage paletted;
    ASSERT_EQ(Decode(WriteBmp(ip, BmpOptions{}), ImageFormat::kBmp, paletted), DecodeResult::kOk);
    EXPECT_FALSE(paletted.IsTransparentPixel(0, 2));
    // After setting index 2, every pixel holding index 2 and no other must read as transparent.
    paletted.SetTransparentIndex(2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(paletted.IsTransparentPixel(x, 2 - y), ip.At(x, y) == 2) << x << "," << y;
    // x = 9 is beyond the width of 5 and reads as not transparent.
    EXPECT_FALSE(paletted.IsTransparentPixel(9, 0));
}

TEST(DecodedPicture, DimensionLimits) {
    // A side of exactly kMaxImageSide with one row at 4 bytes per pixel is accepted. One more is
    // refused.
    EXPECT_TRUE(imaging::DimensionsAllowed(imaging::kMaxImageSide, 1, 4));
    EXPECT_FALSE(imaging::DimensionsAllowed(imaging::kMaxImageSide + 1, 1, 4));
    // A zero side is refused, and so are negative sides.
    EXPECT_FALSE(imaging::DimensionsAllowed(1, 0, 4));
    EXPECT_FALSE(imaging::DimensionsAllowed(-5, -5, 4));
    // Within the side limit but over the byte limit.
    EXPECT_FALSE(imaging::DimensionsAllowed(imaging::kMaxImageSide, imaging::kMaxImageSide, 4));
    // 4096 x 4096 at 4 bytes is refused once the frame count is kMaxFrames. The byte limit
    // therefore counts every frame.
    EXPECT_FALSE(imaging::DimensionsAllowed(4096, 4096, 4, imaging::kMaxFrames));
    // Even a 2 x 2 picture is refused when the frame count exceeds kMaxFrames.
    EXPECT_FALSE(imaging::DimensionsAllowed(2, 2, 1, imaging::kMaxFrames + 1));
}

}  // namespace
