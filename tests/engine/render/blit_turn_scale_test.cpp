/*
 * Checks rotated and scaled drawing through DrawImage, ScalePixels32 and ScaleIndexed. For each
 * rotation test, every destination pixel is worked out again with a written-out mapping and
 * compared over the whole surface, background included. Plain rotation uses MapRotated's 10-bit
 * fixed point, and the smooth flag uses 16.16 coordinates with a bilinear mix. The area that can
 * be drawn is a square of side 2r whose corner is the placement centre minus r, where r is the
 * radius DrawImage stores in the placement. The scale tests check column stepping, null results
 * for empty or oversized targets, and DrawImage stretching a picture to the placement size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/render/blit.h"
#include "tests/engine/render/blit_test_util.h"

namespace {

using namespace blit_test;

// Opaque picture whose every pixel is different: B = x, G = y, R = 0x40.
std::vector<uint32_t> Pattern(int w, int h, uint32_t alpha = 255) {
    // Every pixel differs only while w and h stay at or below 256, since x and y fill whole bytes.
    std::vector<uint32_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.push_back(Px(alpha, 0x40, static_cast<uint32_t>(y), static_cast<uint32_t>(x)));
    return p;
}

// The 10-bit rotated mapping, written out: returns false where nothing is drawn.
bool MapRotated(double angle, int w, int h, int i, int j, int* u, int* v) {
    // With this value of pi, 90 degrees gives cos x 1024 just above 0 and sin x 1024 just below
    // 1024, so C = 0 and S = 1023.
    const double rad = angle * 3.14159 / 180;
    const int C = static_cast<int>(std::cos(rad) * 1024), S = static_cast<int>(std::sin(rad) * 1024);
    // Half sizes rounded up: 10 gives 5, 9 gives 5 and 16 gives 8.
    const int hw = (w + 1) / 2, hh = (h + 1) / 2;
    // For 5 and 5 this is sqrt(50) + 0.5 = 7.57, truncated to 7.
    const int r = static_cast<int>(std::sqrt(double(hw * hw + hh * hh)) + 0.5);
    // (i, j) is a cell of the 2r square; dx and ey are its offsets from the centre, with ey
    // counting upward.
    const int dx = i - r, ey = r - j;
    *u = ((dx * C + ey * S) >> 10) + hw;
    *v = hh - ((ey * C - dx * S) >> 10);
    // A source position outside the picture means the cell keeps its background.
    return *u >= 0 && *u < w && *v >= 0 && *v < h;
}

TEST(BlitRotate, QuarterTurnOfTenByTen) {
    const int w = 10, h = 10;
    std::vector<uint8_t> bytes = Bytes32(Pattern(w, h));
    EngineImage img = Picture(&bytes, w, h, IMAGE_ALPHA);
    const uint32_t bg = Px(255, 1, 1, 1);
    Surface s(30, 30, bg);
    BlitPlacement p = Place(15, 15, w, h, 90.0);
    DrawImage(&s.buffer, &p, &img, 0, 0, w, h, 1.0, kNoBackColor);
    EXPECT_EQ(p.radius, 7);  // hw = hh = 5, trunc(sqrt(50) + 0.5)
    // The square's top-left corner, 8, 8 for centre 15 and radius 7.
    const int x0 = 15 - 7, y0 = 15 - 7;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const int i = x - x0, j = y - y0;
            int u, v;
            uint32_t expected = bg;
            // 2r = 14 cells on each side; outside that square nothing may be drawn.
            if (i >= 0 && i < 14 && j >= 0 && j < 14 && MapRotated(90.0, w, h, i, j, &u, &v)) {
                // Full alpha over an opaque pixel: (s.c x 255 + d.c x 0) >> 8.
                expected = Mix(Pattern(w, h)[v * w + u], bg, 255, 255);
            }
            ASSERT_EQ(s.at(x, y), expected) << x << "," << y;
        }
    }
    // Counter-clockwise on screen: the picture's top-right corner comes to the
    // top-left and its bottom-left to the bottom-right.
    const uint32_t top_right = Mix(Pattern(w, h)[9], bg, 255, 255),
                   bottom_left = Mix(Pattern(w, h)[90], bg, 255, 255);
    // If a colour occurs more than once, the last match in scan order is kept.
    int found_tr_x = -1, found_tr_y = -1, found_bl_x = -1, found_bl_y = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            if (s.at(x, y) == top_right) {
                found_tr_x = x;
                found_tr_y = y;
            }
            if (s.at(x, y) == bottom_left) {
                found_bl_x = x;
                found_bl_y = y;
            }
        }
    EXPECT_LT(found_tr_x, 15);
    EXPECT_LT(found_tr_y, 15);
    EXPECT_GT(found_bl_x, 15);
    EXPECT_GT(found_bl_y, 15);
}

// 37 degrees, placed across the left and top edges of the surface.
TEST(BlitRotate, ThirtySevenDegreesClippedAtTheEdges) {
    const int w = 16, h = 9;
    const std::vector<uint32_t> pat = Pattern(w, h);
    std::vector<uint8_t> bytes = Bytes32(pat);
    for (bool masked : {false, true}) {
        EngineImage img = Picture(&bytes, w, h, masked ? IMAGE_COLOR_KEY : IMAGE_ALPHA);
        const uint32_t bg = Px(255, 2, 2, 2);
        Surface s(20, 20, bg);
        // r = trunc(sqrt(89) + 0.5) = 9, so the corner is (-6, -7). This makes i and j never
        // negative, and only the upper bounds need checking.
        BlitPlacement p = Place(3, 2, w, h, 37.0);
        DrawImage(&s.buffer, &p, &img, 0, 0, w, h, 1.0, kNoBackColor);
        const int r = p.radius;
        ASSERT_EQ(r, static_cast<int>(std::sqrt(8.0 * 8 + 5 * 5) + 0.5));
        const int x0 = 3 - r, y0 = 2 - r;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const int i = x - x0, j = y - y0;
                int u, v;
                uint32_t expected = bg;
                if (i < 2 * r && j < 2 * r && MapRotated(37.0, w, h, i, j, &u, &v)) {
                    // Masked at full alpha copies; per-pixel alpha blends even at s.alpha 255.
                    expected = masked ? pat[v * w + u] : Mix(pat[v * w + u], bg, 255, 255);
                }
                ASSERT_EQ(s.at(x, y), expected) << "masked " << masked << " at " << x << "," << y;
            }
        }
    }
}

// Index bytes at 37 degrees: palette colour with alpha 255, the key skipped.
TEST(BlitRotate, IndexedThirtySevenDegrees) {
    const int w = 11, h = 7;
    std::vector<uint8_t> idx;
    // Indices 0..12 repeat, so the key index 4 shows up all over the picture.
    for (int i = 0; i < w * h; ++i) idx.push_back(static_cast<uint8_t>(i % 13));
    std::vector<uint8_t> pal;
    // uint8_t(i * 9) wraps for i above 28.
    for (int i = 0; i < 256; ++i) pal.insert(pal.end(), {uint8_t(i * 9), uint8_t(i), uint8_t(255 - i)});
    EngineImage img = Picture(&idx, w, h, IMAGE_LOCAL_PALETTE);
    img.palette = pal.data();
    img.color_key = 4;
    const uint32_t bg = Px(255, 3, 3, 3);
    Surface s(20, 20, bg);
    BlitPlacement p = Place(10, 10, w, h, 37.0);
    DrawImage(&s.buffer, &p, &img, 0, 0, w, h, 1.0, kNoBackColor);
    const int r = p.radius, x0 = 10 - r, y0 = 10 - r;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const int i = x - x0, j = y - y0;
            int u, v;
            uint32_t expected = bg;
            if (i >= 0 && j >= 0 && i < 2 * r && j < 2 * r && MapRotated(37.0, w, h, i, j, &u, &v)) {
                const uint8_t k = idx[v * w + u];
                // A key pixel keeps the background. Every other index is written as its palette
                // colour at alpha 255 with no blending.
                if (k != 4) expected = Px(255, pal[3 * k], pal[3 * k + 1], pal[3 * k + 2]);
            }
            ASSERT_EQ(s.at(x, y), expected) << x << "," << y;
        }
}

// Smooth rotation: 16.16 mapping and bilinear mix, written out.
TEST(BlitRotate, SmoothThirtySevenDegrees) {
    const int w = 12, h = 8;
    const std::vector<uint32_t> pat = Pattern(w, h, 200);
    std::vector<uint8_t> bytes = Bytes32(pat);
    EngineImage img = Picture(&bytes, w, h, IMAGE_ALPHA);
    const uint32_t bg = Px(255, 9, 9, 9);
    Surface s(24, 24, bg);
    // Draw flag 0x20 selects the smooth path, and alpha 0.75 gives a8 = 191.
    BlitPlacement p = Place(12, 12, w, h, 37.0, 0x20);
    DrawImage(&s.buffer, &p, &img, 0, 0, w, h, 0.75, kNoBackColor);
    const double rad = 37.0 * 3.14159 / 180;
    const int64_t C = static_cast<int64_t>(std::cos(rad) * 65536),
                  S = static_cast<int64_t>(std::sin(rad) * 65536);
    const int r = p.radius, x0 = 12 - r, y0 = 12 - r;
    const uint32_t a8 = static_cast<uint32_t>(0.75 * 255);
    int drawn = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const int i = x - x0, j = y - y0;
            uint32_t expected = bg;
            if (i >= 0 && j >= 0 && i < 2 * r && j < 2 * r) {
                const int64_t dx = i - r, ey = r - j;
                // (w + 1) x 32768 is (w + 1) / 2 in 16.16, so odd sizes keep their half pixel,
                // unlike hw in MapRotated.
                const int64_t U = dx * C + ey * S + (w + 1) * 32768, V = dx * S - ey * C + (h + 1) * 32768;
                const int u = static_cast<int>(U >> 16), v = static_cast<int>(V >> 16);
                if (u >= 0 && u < w && v >= 0 && v < h) {
                    uint32_t px;
                    // On the picture's border the nearest pixel is taken without mixing, so the
                    // neighbours at u + 1 and v + 1 are never read past the edge.
                    if (u == 0 || v == 0 || u == w - 1 || v == h - 1) {
                        px = pat[v * w + u];
                    } else {
                        // fu and fv are the top 8 bits of each fraction and k is the weight of the
                        // lower-right neighbour. The four weights add up to exactly 256.
                        const uint32_t fu = (U >> 8) & 0xFF, fv = (V >> 8) & 0xFF, k = fu * fv >> 8;
                        px = 0;
                        // Alpha is mixed like the colours. With every pattern alpha at 200, it
                        // stays 200.
                        for (int sh = 0; sh < 32; sh += 8) {
                            const uint32_t c = ((256 - fu - fv + k) * Ch(pat[v * w + u], sh) +
                                                (fu - k) * Ch(pat[v * w + u + 1], sh) +
                                                (fv - k) * Ch(pat[(v + 1) * w + u], sh) +
                                                k * Ch(pat[(v + 1) * w + u + 1], sh)) >>
                                               8;
                            px |= c << sh;
                        }
                    }
                    // BlendPixel32 onto an opaque pixel.
                    const uint32_t b = (Ch(px, 24) * a8) >> 8;
                    expected = Mix(px, bg, b, b > 255 - b ? b : 255 - b);
                    ++drawn;
                }
            }
            ASSERT_EQ(s.at(x, y), expected) << x << "," << y;
        }
    }
    // Rules out a mapping that draws almost nothing and so matches the background nearly
    // everywhere.
    EXPECT_GT(drawn, w * h / 2);
}

TEST(BlitScale, StepsUpAndDown) {
    std::vector<uint32_t> row = {10, 11, 12, 13, 14, 15, 16, 17};
    std::vector<uint8_t> bytes = Bytes32(row);
    // 4 -> 8: step 512, every column twice.
    uint8_t* up = ScalePixels32(bytes.data(), 8, 0, 0, 4, 1, 8, 1);
    ASSERT_NE(up, nullptr);
    uint32_t got[8];
    std::memcpy(got, up, sizeof(got));
    const uint32_t want_up[8] = {10, 10, 11, 11, 12, 12, 13, 13};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], want_up[i]);
    // The result is allocated with new[] and belongs to the caller.
    delete[] up;
    // 8 -> 3: step (8 << 10) / 3 = 2730: columns 0, 2, 5.
    uint8_t* down = ScalePixels32(bytes.data(), 8, 0, 0, 8, 1, 3, 1);
    ASSERT_NE(down, nullptr);
    std::memcpy(got, down, 12);
    EXPECT_EQ(got[0], 10u);
    // Output column 1 reads 2730 >> 10 = 2 and column 2 reads 5460 >> 10 = 5.
    EXPECT_EQ(got[1], 12u);
    EXPECT_EQ(got[2], 15u);
    delete[] down;
    // A target width of zero or less, or a target too large, gives nullptr instead of a buffer.
    EXPECT_EQ(ScalePixels32(bytes.data(), 8, 0, 0, 8, 1, 0, 1), nullptr);
    EXPECT_EQ(ScalePixels32(bytes.data(), 8, 0, 0, 8, 1, -3, 1), nullptr);
    EXPECT_EQ(ScalePixels32(bytes.data(), 8, 0, 0, 8, 1, 100000, 100000), nullptr);  // too large
}

TEST(BlitScale, IndexedPairsAndBytes) {
    std::vector<uint8_t> pairs = {1, 101, 2, 102, 3, 103};
    // With IMAGE_ALPHA each pixel is an (index, alpha) byte pair. The window starting at pixel 1
    // is doubled, and both bytes of each pair travel together.
    uint8_t* out = ScaleIndexed(pairs.data(), 3, 1, 0, 2, 1, 4, 1, IMAGE_ALPHA);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{2, 102, 2, 102, 3, 103, 3, 103}));
    delete[] out;
    std::vector<uint8_t> idx = {5, 6, 7};
    // With flags 0 each pixel is one index byte, and 3 to 6 repeats each byte twice.
    out = ScaleIndexed(idx.data(), 3, 0, 0, 3, 1, 6, 1, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{5, 5, 6, 6, 7, 7}));
    delete[] out;
}

TEST(BlitScale, DrawImageScalesToThePlacement) {
    const std::vector<uint32_t> pat = Pattern(4, 2);
    std::vector<uint8_t> bytes = Bytes32(pat);
    // Flags 0 takes the plain copy, so scaled pixels must equal the pattern exactly.
    EngineImage img = Picture(&bytes, 4, 2, 0);
    Surface s(8, 4, 0);
    // The corner is 4 - 9 / 2 = 0 and 2 - 5 / 2 = 0, so each source pixel covers a 2 x 2 block
    // starting at the surface origin.
    BlitPlacement p = Place(4, 2, 8, 4);  // 4 x 2 drawn at 8 x 4
    DrawImage(&s.buffer, &p, &img, 0, 0, 4, 2, 1.0, kNoBackColor);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(s.at(x, y), pat[(y / 2) * 4 + x / 2]) << x << "," << y;
}

}  // namespace
