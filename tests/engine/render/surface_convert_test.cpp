// The surface converters: 32-bit work pixels to the screen's 16-, 24- and
// 32-bit forms with WORD-aligned rows, and the 5-6-5 read-back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/render/surface_convert.h"

namespace {

PixelBuffer View(std::vector<uint32_t>& px, int w, int h) {
    return {reinterpret_cast<uint8_t*>(px.data()), w, h, 4, 0xff00ff};
}

TEST(SurfaceConvert, RowBytesAreWordAligned) {
    struct Case {
        int width, bits, bytes;
    } cases[] = {{744, 24, 2232}, {3, 24, 10}, {1, 24, 4}, {5, 16, 10}, {7, 32, 28}, {0, 24, 0}};
    for (const Case& c : cases) EXPECT_EQ(DdbRowBytes(c.width, c.bits), c.bytes) << c.width;
}

TEST(SurfaceConvert, SixteenBitPixels) {
    // Top 5-6-5 bits of R, G, B: 0x00FF8040 -> 11111 100000 01000 = 0xFC08.
    struct Case {
        uint32_t in;
        uint16_t out;
    } cases[] = {{0x00FF8040, 0xFC08}, {0xFFFFFFFF, 0xFFFF}, {0x00000000, 0x0000},
                 {0x00070307, 0x0000}, {0x00080408, 0x0821}, {0x12F80000, 0xF800}};
    std::vector<uint32_t> px;
    for (const Case& c : cases) px.push_back(c.in);
    const int w = static_cast<int>(px.size());
    PixelBuffer src = View(px, w, 1);
    const int stride = DdbRowBytes(w, 16);
    std::vector<uint8_t> out(stride, 0xAA);
    ASSERT_TRUE(ConvertFrom32(src, 2, out.data(), w, 1, stride, out.size()));
    for (int i = 0; i < w; ++i) {
        const uint16_t got = static_cast<uint16_t>(out[2 * i] | (out[2 * i + 1] << 8));
        EXPECT_EQ(got, cases[i].out) << std::hex << cases[i].in;
    }
}

TEST(SurfaceConvert, TwentyFourBitRowsArePadded) {
    // 3 x 2 pixels: 9 bytes a row, padded to 10.
    std::vector<uint32_t> px = {0x00112233, 0x00445566, 0x00778899, 0xFFAABBCC, 0x00DDEEFF, 0x00010203};
    PixelBuffer src = View(px, 3, 2);
    std::vector<uint8_t> out(20, 0xAA);
    ASSERT_TRUE(ConvertFrom32(src, 3, out.data(), 3, 2, 10, out.size()));
    const uint8_t expect[20] = {0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x99, 0x88, 0x77, 0,
                                0xCC, 0xBB, 0xAA, 0xFF, 0xEE, 0xDD, 0x03, 0x02, 0x01, 0};
    EXPECT_EQ(std::memcmp(out.data(), expect, sizeof expect), 0);
}

TEST(SurfaceConvert, ThirtyTwoBitCopyAndShapeMismatch) {
    std::vector<uint32_t> px = {1, 2, 3, 4, 5, 6};
    PixelBuffer src = View(px, 3, 2);
    // A destination wider and taller than the source: the rest is cleared.
    std::vector<uint32_t> out(4 * 3, 0xAAAAAAAA);
    ASSERT_TRUE(ConvertFrom32(src, 4, reinterpret_cast<uint8_t*>(out.data()), 4, 3, 16, out.size() * 4));
    EXPECT_EQ(out, (std::vector<uint32_t>{1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0}));
    // A destination smaller than the source takes what fits.
    std::vector<uint32_t> small(2, 0);
    ASSERT_TRUE(ConvertFrom32(src, 4, reinterpret_cast<uint8_t*>(small.data()), 2, 1, 8, 8));
    EXPECT_EQ(small, (std::vector<uint32_t>{1, 2}));
}

TEST(SurfaceConvert, RefusesShortOrOddDestinations) {
    std::vector<uint32_t> px(4, 0);
    PixelBuffer src = View(px, 2, 2);
    std::vector<uint8_t> out(64);
    EXPECT_FALSE(ConvertFrom32(src, 3, out.data(), 2, 2, 5, 64));  // stride below 2 x 3
    EXPECT_FALSE(ConvertFrom32(src, 2, out.data(), 2, 2, 4, 7));   // 2 rows need 8 bytes
    EXPECT_FALSE(ConvertFrom32(src, 1, out.data(), 2, 2, 4, 64));  // no 8-bit form
    EXPECT_FALSE(ConvertFrom32(src, 2, nullptr, 2, 2, 4, 64));
    PixelBuffer empty = {nullptr, 0, 0, 4, 0};
    EXPECT_FALSE(ConvertFrom32(empty, 2, out.data(), 2, 2, 4, 64));
}

TEST(SurfaceConvert, ReadsBack565) {
    // 0xFC08 -> R 11111 -> 0xF8, G 100000 -> 0x80, B 01000 -> 0x40, alpha 0.
    const uint8_t in[6] = {0x08, 0xFC, 0xFF, 0xFF, 0, 0};
    std::vector<uint32_t> px(3, 0x55555555);
    PixelBuffer dst = View(px, 3, 1);
    ASSERT_TRUE(ConvertTo32(in, 2, 3, 1, 6, sizeof in, &dst));
    EXPECT_EQ(px, (std::vector<uint32_t>{0x00F88040, 0x00F8FCF8, 0}));
    // 24-bit with padded rows.
    const uint8_t rgb[8] = {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0};
    std::vector<uint32_t> two(2, 0);
    PixelBuffer d2 = View(two, 1, 2);
    ASSERT_TRUE(ConvertTo32(rgb, 3, 1, 2, 4, sizeof rgb, &d2));
    EXPECT_EQ(two, (std::vector<uint32_t>{0x030201, 0x060504}));
}

}  // namespace
