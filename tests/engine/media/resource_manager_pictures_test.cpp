// Conversion of common picture formats into the engine's pictures: flags,
// pixel layouts, colour keys and frame durations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/media/resource_test_env.h"
#include "tests/fixtures/imaging/image_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::ColourPicture;
using fixtures::IndexedPicture;
using fixtures::RgbaColor;
using fixtures::RgbColor;

using ResourcePicture = ResourceTest;

// The loader treats exactly this RGB as the colour key; the alpha of 255 plays no part in the
// match.
const RgbaColor kMagenta{255, 0, 255, 255};

// Writes the bytes into the test directory and registers the file as an ".imge" resource without a
// name. Returns the loaded image, or null when registration returns id 0.
EngineImage* Load(ResourceTest* t, ResourceTestDir& dir, ResourceManager* rm, const std::string& name,
                  const Bytes& bytes) {
    (void)t;
    dir.Write(name, bytes);
    const int id = rm->AddResource(name.c_str(), nullptr, ".imge", 1, 1);
    return id ? rm->GetImageData(id) : nullptr;
}

// 32-bit pixels B, G, R, A; alpha 0 where the colour is the key magenta.
std::vector<uint8_t> Expected32(const ColourPicture& pic) {
    // Each pixel becomes four bytes in B, G, R, A order. Alpha is 0 for magenta and 255 otherwise,
    // whatever the source alpha; e.g. {1, 2, 3, 255} gives 3, 2, 1, 255.
    std::vector<uint8_t> out;
    for (const RgbaColor& c : pic.pixels) {
        const bool key = c.r == 255 && c.g == 0 && c.b == 255;
        out.insert(out.end(), {c.b, c.g, c.r, static_cast<uint8_t>(key ? 0 : 255)});
    }
    return out;
}

// A 24-bit BMP loads as 32-bit pixels, 3 x 2 x 4 = 24 bytes, with no palette. Because it contains
// magenta, IMAGE_COLOR_KEY is the only flag, and color_key stays at the default.
TEST_F(ResourcePicture, Bmp24MagentaPixelsGetAlphaZeroAndKeepTheKeyFlag) {
    ColourPicture pic;
    pic.width = 3;
    pic.height = 2;
    pic.pixels = {kMagenta, {1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, kMagenta, kMagenta};
    fixtures::BmpOptions o;
    o.bits = 24;
    EngineImage* image = Load(this, dir_, rm_, "key.bmp", fixtures::WriteBmp(pic, o));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->flags, IMAGE_COLOR_KEY);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->frame_count, 1);
    EXPECT_EQ(image->palette, nullptr);
    EXPECT_EQ(image->color_key, kDefaultColorKey);
    ASSERT_EQ(image->data_size, 24u);
    EXPECT_EQ(std::vector<uint8_t>(image->pixels, image->pixels + 24), Expected32(pic));
}

// Any magenta in the pattern has its green set to 1, so no pixel matches the key. The flags end at
// 0, while the pixels still convert to 4 x 3 x 4 = 48 bytes.
TEST_F(ResourcePicture, Bmp24WithoutMagentaClearsTheKeyFlag) {
    ColourPicture pic = fixtures::MakeColourPattern(4, 3, false);
    for (RgbaColor& c : pic.pixels)
        if (c.r == 255 && c.g == 0 && c.b == 255) c.g = 1;
    fixtures::BmpOptions o;
    o.bits = 24;
    EngineImage* image = Load(this, dir_, rm_, "plain.bmp", fixtures::WriteBmp(pic, o));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->flags, 0u);
    ASSERT_EQ(image->data_size, 4u * 3 * 4);
    EXPECT_EQ(std::vector<uint8_t>(image->pixels, image->pixels + image->data_size), Expected32(pic));
}

// An 8-bit BMP keeps its indices one byte each. Magenta is palette entry 2, so color_key holds the
// index 2 rather than a colour.
TEST_F(ResourcePicture, PaletteBmpTakesTheMagentaEntryAsKeyIndex) {
    IndexedPicture pic;
    pic.width = 2;
    pic.height = 2;
    pic.palette = {{255, 0, 0}, {0, 255, 0}, {255, 0, 255}, {0, 0, 255}};
    pic.indices = {2, 0, 1, 3};
    fixtures::BmpOptions o;
    o.bits = 8;
    o.colors_used = 4;
    EngineImage* image = Load(this, dir_, rm_, "pal.bmp", fixtures::WriteBmp(pic, o));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->flags, IMAGE_COLOR_KEY | IMAGE_LOCAL_PALETTE);
    EXPECT_EQ(image->color_key, 2u);
    EXPECT_EQ(image->palette_entries, 4);
    ASSERT_EQ(image->data_size, 4u);
    EXPECT_EQ(std::vector<uint8_t>(image->pixels, image->pixels + 4), pic.indices);
    // The local palette is stored as 3-byte RGB entries, 4 x 3 = 12 bytes, in file order.
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255};
    EXPECT_EQ(std::vector<uint8_t>(image->palette, image->palette + 12), rgb);
}

// Frame delays of 5 and 30 are expected to come out as durations of 100 and 300 ms.
TEST_F(ResourcePicture, TwoFrameGifDurations) {
    fixtures::GifLayout gif;
    gif.width = 2;
    gif.height = 2;
    gif.global = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}};
    fixtures::GifFrameLayout f0;
    f0.width = 2;
    f0.height = 2;
    f0.indices = {0, 1, 2, 3};
    f0.delay = 5;
    fixtures::GifFrameLayout f1 = f0;
    f1.indices = {3, 2, 1, 0};
    f1.delay = 30;
    gif.frames = {f0, f1};
    EngineImage* image = Load(this, dir_, rm_, "anim.gif", fixtures::EncodeGif(gif));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->frame_count, 2);
    ASSERT_TRUE(image->flags & IMAGE_DURATIONS);
    EXPECT_EQ(image->durations[0], 100u);
    EXPECT_EQ(image->durations[1], 300u);
    // No transparent index: the key flag is cleared.
    EXPECT_EQ(image->flags, IMAGE_LOCAL_PALETTE | IMAGE_DURATIONS);
    // The two 2 x 2 frames are stored back to back as one-byte indices, frame 0 first: 8 bytes in
    // all.
    ASSERT_EQ(image->data_size, 8u);
    EXPECT_EQ(std::vector<uint8_t>(image->pixels, image->pixels + 8),
              (std::vector<uint8_t>{0, 1, 2, 3, 3, 2, 1, 0}));
}

// The PNG transparency list {255, 0} leaves index 0 opaque and makes index 1 fully transparent, so
// index 1 becomes the key, and the indices are kept unconverted.
TEST_F(ResourcePicture, PngTransparentIndexIsTheKey) {
    IndexedPicture pic;
    pic.width = 3;
    pic.height = 1;
    pic.palette = {{9, 9, 9}, {1, 1, 1}, {2, 2, 2}};
    pic.indices = {1, 0, 2};
    EngineImage* image = Load(this, dir_, rm_, "trns.png", fixtures::EncodePngIndexed(pic, 8, {255, 0}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->flags, IMAGE_COLOR_KEY | IMAGE_LOCAL_PALETTE);
    EXPECT_EQ(image->color_key, 1u);
    EXPECT_EQ(std::vector<uint8_t>(image->pixels, image->pixels + 3), pic.indices);
}

// Each pixel's own alpha is kept and reordered to B, G, R, A. Both IMAGE_ALPHA and IMAGE_COLOR_KEY
// are expected in the flags.
TEST_F(ResourcePicture, PngWithAlphaKeepsItsAlpha) {
    ColourPicture pic = fixtures::MakeColourPattern(3, 2, true);
    EngineImage* image = Load(this, dir_, rm_, "alpha.png", fixtures::EncodePngColour(pic, true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->flags, IMAGE_COLOR_KEY | IMAGE_ALPHA);
    std::vector<uint8_t> expected;
    for (const RgbaColor& c : pic.pixels) expected.insert(expected.end(), {c.b, c.g, c.r, c.a});
    ASSERT_EQ(image->data_size, expected.size());
    EXPECT_EQ(std::vector<uint8_t>(image->pixels, image->pixels + expected.size()), expected);
}

}  // namespace
