#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/render/blit.h"
#include "tests/engine/render/blit_test_util.h"

namespace {

using namespace blit_test;

std::vector<uint32_t> Pattern(int w, int h, uint32_t alpha = 255) {
    std::vector<uint32_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.push_back(Px(alpha, 0x40, static_cast<uint32_t>(y), static_cast<uint32_t>(x)));
    return p;
}

// Expected surface: background with the picture rectangle (sx, sy, w, h)
// copied at (x, y), clipped to the surface and to clip.
// With blend set, the pixel rule of a picture with per-pixel alpha over an
// opaque background: d.c := (s.c x s.alpha + d.c x (255 - s.alpha)) >> 8,
// alpha max(d.alpha, s.alpha).
std::vector<uint32_t> Copied(int sw, int sh, uint32_t bg, const std::vector<uint32_t>& pic, int pw, int x,
                             int y, int sx, int sy, int w, int h, BlitRect clip, bool blend = false) {
    std::vector<uint32_t> out(static_cast<size_t>(sw) * sh, bg);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int X = x + i, Y = y + j;
            if (X < clip.left || X >= clip.right || Y < clip.top || Y >= clip.bottom) continue;
            if (X < 0 || X >= sw || Y < 0 || Y >= sh) continue;
            const uint32_t sp = pic[(sy + j) * pw + sx + i];
            out[Y * sw + X] =
                blend ? Mix(sp, bg, sp >> 24, (bg >> 24) > (sp >> 24) ? bg >> 24 : sp >> 24) : sp;
        }
    return out;
}

TEST(BlitDrawImage, ClipsOnAllFourSides) {
    const int w = 6, h = 5;
    const std::vector<uint32_t> pat = Pattern(w, h);
    std::vector<uint8_t> bytes = Bytes32(pat);
    // Picture flag 0x1 (masked), 0x8 (alpha) and neither (row copy).
    for (uint32_t flags : {0u, uint32_t(IMAGE_COLOR_KEY), uint32_t(IMAGE_ALPHA)}) {
        EngineImage img = Picture(&bytes, w, h, flags);
        struct {
            int cx, cy;
        } places[] = {{0, 2}, {9, 2}, {4, 0}, {4, 7}, {-1, -1}, {10, 8}, {-20, 3}, {4, 30}};
        for (const auto& pl : places) {
            Surface s(10, 8, 0xFF010203);
            BlitPlacement p = Place(pl.cx, pl.cy, w, h);
            DrawImage(&s.buffer, &p, &img, 0, 0, w, h, 1.0, kNoBackColor);
            const int x = pl.cx - (w + 1) / 2, y = pl.cy - (h + 1) / 2;
            EXPECT_EQ(s.pixels, Copied(10, 8, 0xFF010203, pat, w, x, y, 0, 0, w, h, {0, 0, 10, 8},
                                       flags == IMAGE_ALPHA))
                << "flags " << flags << " centre " << pl.cx << "," << pl.cy;
        }
    }
}

TEST(BlitDrawImage, ClipRectangleOfThePlacement) {
    const std::vector<uint32_t> pat = Pattern(6, 6);
    std::vector<uint8_t> bytes = Bytes32(pat);
    EngineImage img = Picture(&bytes, 6, 6, IMAGE_COLOR_KEY);
    Surface s(10, 10, 0xFF000000);
    BlitPlacement p = Place(5, 5, 6, 6, 0, 0x2);
    p.clip = {3, 4, 7, 20};
    DrawImage(&s.buffer, &p, &img, 0, 0, 6, 6, 1.0, kNoBackColor);
    EXPECT_EQ(s.pixels, Copied(10, 10, 0xFF000000, pat, 6, 2, 2, 0, 0, 6, 6, {3, 4, 7, 10}));
    // Layer point and view point differ: the rectangle moves by (x - view x, y - view y).
    BlitPlacement q = Place(5, 5, 6, 6, 0, 0x2);
    q.x = 7;
    q.clip = {0, 0, 4, 10};
    const BlitRect r = ClipRectOfPlacement(s.buffer, q);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, 6);
}

TEST(BlitDrawImage, NegativeSourceReadsNothingOutside) {
    const int w = 8, h = 4;
    const std::vector<uint32_t> pat = Pattern(w, h);
    // The picture sits inside a larger block whose other bytes must never show.
    std::vector<uint32_t> block(w * h * 3, Px(255, 0xEE, 0xEE, 0xEE));
    std::memcpy(&block[w * h], pat.data(), pat.size() * 4);
    std::vector<uint8_t> bytes = Bytes32(block);
    EngineImage img = Picture(&bytes, w, h, 0);
    img.pixels = bytes.data() + w * h * 4;
    img.data_size = w * h * 4;
    // Cells of a sheet: source x -3 keeps the visible columns in place.
    Surface s(12, 6, 0);
    BlitPlacement p = Place(6, 3, w, h);
    DrawImage(&s.buffer, &p, &img, -3, -1, w, h, 1.0, kNoBackColor);
    EXPECT_EQ(s.pixels, Copied(12, 6, 0, pat, w, 2 + 3, 1 + 1, 0, 0, w - 3, h - 1, {0, 0, 12, 6}));
    // A cell entirely left of the picture (shown frame -2 of a strip) draws nothing.
    Surface t(12, 6, 0);
    DrawImage(&t.buffer, &p, &img, -152, 0, w, h, 1.0, kNoBackColor);
    for (uint32_t v : t.pixels) ASSERT_EQ(v, 0u);
    // The same through the family members directly.
    BlitArgs a = {};
    a.dst = t.Pixels();
    a.dst_width = 12;
    a.dst_height = 6;
    a.clip = {0, 0, 12, 6};
    a.src = img.pixels;
    a.sx = -4;
    a.sy = -4;
    a.src_width = w;
    a.src_height = h;
    a.width = w;
    a.height = h;
    a.alpha = 1.0;
    a.back_color = kNoBackColor;
    a.angle = 30;
    BlitMasked32(a);
    BlitAlpha32(a);
    BlitCopy32(a);
    BlitMasked32Rotated(a);
    BlitAlpha32Rotated(a);
    BlitSmooth32(a);
    for (uint32_t v : t.pixels) ASSERT_NE(v, Px(255, 0xEE, 0xEE, 0xEE));
}

TEST(BlitDrawImage, FramesStackVertically) {
    std::vector<uint32_t> px;
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 400; ++i) px.push_back(Px(255, static_cast<uint32_t>(f), 0, 0));
    std::vector<uint8_t> bytes = Bytes32(px);
    EngineImage img = Picture(&bytes, 20, 20, 0, 3);
    Surface s(20, 20, 0);
    BlitPlacement p = Place(10, 10, 20, 20);
    DrawImage(&s.buffer, &p, &img, 0, 40, 20, 20, 1.0, kNoBackColor);
    for (uint32_t v : s.pixels) ASSERT_EQ(v, Px(255, 2, 0, 0));
}

TEST(BlitDrawImage, HalfDegreeTurnsOnlyPicturesWithAlpha) {
    const std::vector<uint32_t> pat = Pattern(10, 10);
    std::vector<uint8_t> bytes = Bytes32(pat);
    // Without per-pixel alpha: drawn unrotated at the rotated corner (view - r).
    EngineImage plain = Picture(&bytes, 10, 10, 0);
    Surface s(30, 30, 0);
    BlitPlacement p = Place(15, 15, 10, 10, 0.5);
    DrawImage(&s.buffer, &p, &plain, 0, 0, 10, 10, 1.0, kNoBackColor);
    EXPECT_EQ(s.pixels, Copied(30, 30, 0, pat, 10, 15 - 7, 15 - 7, 0, 0, 10, 10, {0, 0, 30, 30}));
    // With per-pixel alpha: turned.
    EngineImage alpha = Picture(&bytes, 10, 10, IMAGE_ALPHA);
    Surface t(30, 30, 0);
    BlitPlacement q = Place(15, 15, 10, 10, 0.5);
    DrawImage(&t.buffer, &q, &alpha, 0, 0, 10, 10, 1.0, kNoBackColor);
    EXPECT_NE(t.pixels, s.pixels);
    // Smooth (0x20) differs from nearest for the same turn.
    Surface u(30, 30, 0);
    BlitPlacement r = Place(15, 15, 10, 10, 20.0, 0x20);
    DrawImage(&u.buffer, &r, &alpha, 0, 0, 10, 10, 1.0, kNoBackColor);
    Surface v(30, 30, 0);
    BlitPlacement r2 = Place(15, 15, 10, 10, 20.0);
    DrawImage(&v.buffer, &r2, &alpha, 0, 0, 10, 10, 1.0, kNoBackColor);
    EXPECT_NE(u.pixels, v.pixels);
}

TEST(BlitDrawImage, NothingForBadInputs) {
    const std::vector<uint32_t> pat = Pattern(4, 4);
    std::vector<uint8_t> bytes = Bytes32(pat);
    EngineImage img = Picture(&bytes, 4, 4, 0);
    Surface s(8, 8, 7);
    const std::vector<uint32_t> before = s.pixels;
    BlitPlacement p = Place(4, 4, 4, 4);
    DrawImage(&s.buffer, &p, nullptr, 0, 0, 4, 4, 1.0, kNoBackColor);  // unknown picture id
    DrawImage(&s.buffer, &p, &img, 4, 0, 4, 4, 1.0, kNoBackColor);     // starts at the right edge
    DrawImage(&s.buffer, &p, &img, 0, 5, 4, 4, 1.0, kNoBackColor);     // beyond the bottom
    BlitPlacement neg = Place(4, 4, -3, 4);
    DrawImage(&s.buffer, &neg, &img, 0, 0, 4, 4, 1.0, kNoBackColor);  // negative drawn width
    BlitPlacement zero = Place(4, 4, 4, 0);
    DrawImage(&s.buffer, &zero, &img, 0, 0, 4, 4, 1.0, kNoBackColor);
    EngineImage short_data = img;
    short_data.data_size = 4 * 4 * 4 - 1;  // fewer bytes than its shape
    DrawImage(&s.buffer, &p, &short_data, 0, 0, 4, 4, 1.0, kNoBackColor);
    EXPECT_EQ(s.pixels, before);
}

TEST(BlitDrawImage, InvertUnderTheShape) {
    std::vector<uint32_t> px(16, Px(255, 1, 1, 1));
    px[5] = 0;  // transparent pixel (1, 1)
    std::vector<uint8_t> bytes = Bytes32(px);
    EngineImage img = Picture(&bytes, 4, 4, IMAGE_COLOR_KEY);
    Surface s(12, 12, Px(100, 10, 20, 30));
    BlitPlacement p = Place(6, 6, 4, 4, 0, 0x800);
    DrawImage(&s.buffer, &p, &img, 0, 0, 4, 4, 1.0, kNoBackColor);
    // 10-bit mapping of the square from the unrotated corner (6 - 2, 6 - 2):
    // r = 3, u = i - 3 + 2, v = j - 3 + 2.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const int u = x - 4 - 1, v = y - 4 - 1;
            const bool inside =
                u >= 0 && u < 4 && v >= 0 && v < 4 && x - 4 < 6 && y - 4 < 6 && !(u == 1 && v == 1);
            ASSERT_EQ(s.at(x, y), inside ? Px(255, 245, 235, 225) : Px(100, 10, 20, 30)) << x << "," << y;
        }
}

TEST(BlitDrawImage, InvertUnderIndexedShapeAndFlatSmoothIndexed) {
    // Pairs: index 3 is the key, pair alpha 0 is outside the shape.
    std::vector<uint8_t> pairs = {1, 255, 3, 255, 1, 0, 1, 9};
    std::vector<uint8_t> pal(256 * 3, 50);
    EngineImage img = Picture(&pairs, 2, 2, IMAGE_LOCAL_PALETTE | IMAGE_ALPHA | IMAGE_COLOR_KEY);
    img.palette = pal.data();
    img.color_key = 3;
    Surface s(6, 6, Px(10, 10, 20, 30));
    BlitPlacement p = Place(3, 3, 2, 2, 0, 0x800);
    DrawImage(&s.buffer, &p, &img, 0, 0, 2, 2, 1.0, kNoBackColor);
    // r = 1 (hw = hh = 1, sqrt(2) + 0.5), corner (2, 2): u = i - 1 + 1, v = j - 1 + 1.
    const uint32_t inv = Px(255, 245, 235, 225), keep = Px(10, 10, 20, 30);
    EXPECT_EQ(s.at(2, 2), inv);   // index 1, alpha 255
    EXPECT_EQ(s.at(3, 2), keep);  // the key
    EXPECT_EQ(s.at(2, 3), keep);  // pair alpha 0
    EXPECT_EQ(s.at(3, 3), inv);   // alpha 9 is inside the shape
    // Smooth rotation of a flat indexed picture: every drawn pixel is the
    // palette colour put with BlendPixel32 at a8 = 255 onto the destination.
    std::vector<uint8_t> flat(64, 7);
    EngineImage fimg = Picture(&flat, 8, 8, IMAGE_LOCAL_PALETTE);
    fimg.palette = pal.data();
    fimg.color_key = 7;  // not applied by the smooth members
    Surface t(20, 20, Px(255, 200, 200, 200));
    BlitPlacement q = Place(10, 10, 8, 8, 30.0, 0x20);
    DrawImage(&t.buffer, &q, &fimg, 0, 0, 8, 8, 1.0, kNoBackColor);
    const uint32_t b = (255 * 255) >> 8;
    const uint32_t want = Mix(Px(0, 50, 50, 50), Px(0, 200, 200, 200), b, b);
    int drawn = 0;
    for (uint32_t v : t.pixels) {
        if (v != Px(255, 200, 200, 200)) {
            ASSERT_EQ(v, want);
            ++drawn;
        }
    }
    EXPECT_GT(drawn, 40);
}

// Random draws of every member (any picture form, angle, alpha, clip and
// source rectangle) never write outside the destination: it sits inside a
// guard block whose pixels must stay as they were.
TEST(BlitDrawImage, RandomDrawsStayInsideTheDestination) {
    std::mt19937 rng(777);
    const double alphas[] = {1.0, 0.5, 0.0, -0.5, 2.0};
    const double angles[] = {0, 0.5, 37, 90, -200.25};
    std::vector<uint8_t> pal(768, 1);
    constexpr uint32_t kGuard = 0x5A5A5A5A;
    uint64_t hash = 1469598103934665603ull;
    for (int it = 0; it < 3000; ++it) {
        const int w = 1 + rng() % 20, h = 1 + rng() % 20, fr = 1 + rng() % 3;
        const uint32_t flags = rng() & 0x3F;
        const int bpp = (flags & 6) ? ((flags & 8) ? 2 : 1) : 4;
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * fr * bpp);
        for (auto& b : px) b = static_cast<uint8_t>(rng());
        EngineImage img = Picture(&px, w, h, flags, static_cast<uint16_t>(fr));
        img.palette = pal.data();
        img.color_key = rng() % 300;
        const int dw = 1 + rng() % 30, dh = 1 + rng() % 30, pad = 64;
        // The destination is rows of dw pixels without padding: give it its own
        // block between two guard areas.
        std::vector<uint32_t> whole(static_cast<size_t>(dw) * dh + 2 * pad * dw, kGuard);
        PixelBuffer pb = {reinterpret_cast<uint8_t*>(whole.data() + pad * dw), dw, dh, 4, 0};
        BlitPlacement p = Place(static_cast<int>(rng() % 50) - 10, static_cast<int>(rng() % 50) - 10,
                                static_cast<int>(rng() % 40) - 3, static_cast<int>(rng() % 40) - 3,
                                angles[rng() % 5], rng() & 0x82A);
        p.x += static_cast<int>(rng() % 5) - 2;
        p.clip = {static_cast<int>(rng() % 40) - 5, static_cast<int>(rng() % 40) - 5,
                  static_cast<int>(rng() % 40) - 5, static_cast<int>(rng() % 40) - 5};
        DrawImage(&pb, &p, &img, static_cast<int>(rng() % 50) - 20, static_cast<int>(rng() % 80) - 20,
                  static_cast<int>(rng() % 40) - 5, static_cast<int>(rng() % 40) - 5, alphas[rng() % 5],
                  (rng() % 2) ? kNoBackColor : static_cast<uint32_t>(rng()));
        for (int i = 0; i < pad * dw; ++i) {
            ASSERT_EQ(whole[i], kGuard) << "before, round " << it;
            ASSERT_EQ(whole[whole.size() - 1 - i], kGuard) << "after, round " << it;
        }
        for (uint32_t v : whole) hash = (hash ^ v) * 1099511628211ull;
    }
#if defined(__x86_64__)
    // The value of the x86_64 build (the i686 build may round the turned
    // draws' sines and cosines otherwise, in x87 arithmetic).
    EXPECT_EQ(hash, 8353953273322575038ull) << "the drawn pixels changed";
#else
    EXPECT_NE(hash, 0u);
#endif
}

// The picture drawer's table, walked row by row: each row is reached by its
// own key (no row hides behind an earlier one), and the cases below, written
// from the drawing rules, pick the blitter they name; every row is picked.
TEST(BlitDrawImage, DispatchTableRowByRow) {
    size_t count = 0;
    const DrawRule* rules = DrawRules(&count);
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i) {
        const DrawRule& r = rules[i];
        SCOPED_TRACE(r.name);
        for (bool turned : {false, true}) {
            if (r.turned == DrawTurn::kUpright && turned) continue;
            if (r.turned == DrawTurn::kTurned && !turned) continue;
            EXPECT_EQ(PickDrawRule(r.kind, turned, r.value), &r) << "turned " << turned;
        }
    }
    using Fn = void (*)(const BlitArgs&);
    struct Case {
        uint32_t picture_flags;
        double angle;
        uint32_t draw_flags;
        double alpha;
        Fn expected;  // null: nothing drawn
    };
    const uint32_t pal = IMAGE_LOCAL_PALETTE, key = IMAGE_COLOR_KEY, al = IMAGE_ALPHA;
    const Case cases[] = {
        // 32-bit with alpha: turned at any angle; smooth only when turned.
        {al, 0, 0, 1.0, BlitAlpha32},
        {al, 0, DRAW_OVER_OPAQUE, 0.5, BlitAlpha32OverOpaque},
        {al, 0, DRAW_SMOOTH, 1.0, BlitAlpha32},
        {al, 0.5, 0, 1.0, BlitAlpha32Rotated},
        {al, 37, DRAW_SMOOTH | DRAW_OVER_OPAQUE, 1.0, BlitSmooth32},
        {al | key, 37, DRAW_INVERT, 0.5, InvertShape32},
        {al | key, 0, DRAW_INVERT, 0.0, nullptr},
        {al, 0, DRAW_INVERT, 1.0, BlitAlpha32},  // no key: no inversion
        // 32-bit masks: turned only from a whole degree.
        {0, 0, 0, 1.0, BlitCopy32},
        {0, 0.5, 0, 1.0, BlitCopy32},
        {0, 0, 0, 0.5, BlitMasked32},
        {key, 0, DRAW_OVER_OPAQUE, 1.0, BlitMasked32},
        {0, -1, 0, 1.0, BlitMasked32Rotated},
        {key, 90, DRAW_SMOOTH, 1.0, BlitSmooth32},
        {key, 90, DRAW_INVERT, 1.0, InvertShape32},
        {key, 0, DRAW_INVERT, 0.0, nullptr},
        // (index, alpha) pairs.
        {pal | al, 0, 0, 1.0, BlitIndexedAlpha},
        {pal | al, 0, DRAW_OVER_OPAQUE, 1.0, BlitIndexedAlphaOverOpaque},
        {pal | al, 0.5, 0, 1.0, BlitIndexedAlphaRotated},
        {pal | al, 0.5, DRAW_SMOOTH, 1.0, BlitIndexedAlphaSmooth},
        {pal | al | key, 0.5, DRAW_INVERT, 0.0, nullptr},  // inverted as pairs, checked below
        // single index bytes.
        {pal, 0.5, 0, 1.0, BlitIndexed},
        {IMAGE_GLOBAL_PALETTE, 0, DRAW_OVER_OPAQUE, 0.5, BlitIndexed},
        {pal, 200, 0, 1.0, BlitIndexedRotated},
        {pal, 200, DRAW_SMOOTH, 1.0, BlitIndexedSmooth},
        {pal | key, 200, DRAW_INVERT, 1.0, nullptr},  // inverted as bytes, checked below
    };
    std::vector<bool> picked(count, false);
    for (const Case& c : cases) {
        EngineImage img = {};
        img.flags = c.picture_flags;
        BlitPlacement p = Place(5, 5, 4, 4, c.angle, c.draw_flags);
        const DrawRule* r = PickDrawRule(img, p, c.alpha);
        ASSERT_NE(r, nullptr);
        picked[static_cast<size_t>(r - rules)] = true;
        const bool indexed_invert = (c.picture_flags & (pal | IMAGE_GLOBAL_PALETTE)) &&
                                    (c.draw_flags & DRAW_INVERT) && (c.picture_flags & key);
        if (indexed_invert) {
            // Indexed shapes are inverted at any alpha, as pairs or as bytes.
            EXPECT_NE(r->draw, nullptr) << r->name;
            EXPECT_EQ(r->kind, (c.picture_flags & al) ? DrawKind::kIndexedAlpha : DrawKind::kIndexed);
            EXPECT_EQ(r->value & DRAW_PICK_INVERT, DRAW_PICK_INVERT) << r->name;
            continue;
        }
        EXPECT_EQ(r->draw, c.expected) << r->name << ", flags " << c.picture_flags << ", angle " << c.angle
                                       << ", draw flags " << c.draw_flags << ", alpha " << c.alpha;
    }
    for (size_t i = 0; i < count; ++i) EXPECT_TRUE(picked[i]) << "no case picks " << rules[i].name;
}

// Fast paths against the plain loops: many random draws, every result compared
// and hashed.
TEST(BlitFastPaths, MatchThePlainLoopsBitForBit) {
    std::mt19937 rng(20261215);
    auto random_pixel = [&](bool wide_alpha) {
        const uint32_t pick = rng() % 8;
        uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xFF;
        if (!wide_alpha && pick > 3) a = 255;
        return (a << 24) | (rng() & 0xFFFFFF);
    };
    const double alphas[] = {1.0, 0.5, 0.25, 0.999, 0.01, 2.0};
    uint64_t hash = 1469598103934665603ull;
    for (int round = 0; round < 400; ++round) {
        const int sw = 1 + rng() % 53, sh = 1 + rng() % 9, dw = 1 + rng() % 57, dh = 1 + rng() % 11;
        std::vector<uint32_t> src(sw * sh), dst(dw * dh);
        for (auto& v : src) v = random_pixel(true);
        for (auto& v : dst) v = random_pixel(round % 2 == 0);
        BlitArgs a = {};
        a.dst_width = dw;
        a.dst_height = dh;
        a.clip = {static_cast<int>(rng() % 3), static_cast<int>(rng() % 3), dw - static_cast<int>(rng() % 3),
                  dh};
        a.src = reinterpret_cast<const uint8_t*>(src.data());
        a.src_width = sw;
        a.src_height = sh;
        a.sx = static_cast<int>(rng() % sw) - 2;
        a.sy = static_cast<int>(rng() % sh) - 1;
        a.width = 1 + rng() % sw;
        a.height = 1 + rng() % sh;
        a.x = static_cast<int>(rng() % (dw + 4)) - 4;
        a.y = static_cast<int>(rng() % (dh + 2)) - 2;
        a.alpha = alphas[rng() % 6];
        a.back_color = kNoBackColor;
        a.angle = (rng() % 4 == 0) ? 90.0 : static_cast<double>(rng() % 360) + 0.5;
        void (*members[])(const BlitArgs&) = {BlitAlpha32, BlitMasked32, BlitCopy32, BlitAlpha32Rotated};
        for (auto member : members) {
            std::vector<uint32_t> plain = dst;
            a.dst = plain.data();
            SetBlitFastPaths(false);
            member(a);
            // Every vector level this processor runs (SSE2, and AVX2, AVX-512 by CPUID).
            for (int level = 1; level <= BlitSimdSupported(); ++level) {
                std::vector<uint32_t> fast = dst;
                a.dst = fast.data();
                SetBlitSimdLevel(level);
                member(a);
                ASSERT_EQ(fast, plain) << "round " << round << ", " << BlitSimdName(level);
            }
            SetBlitFastPaths(true);
            for (uint32_t v : plain) hash = (hash ^ v) * 1099511628211ull;
        }
    }
    EXPECT_NE(hash, 0u);
#if defined(__x86_64__)
    // The value of the x86_64 build (the i686 build may round the turned
    // draws' sines and cosines otherwise, in x87 arithmetic).
    EXPECT_EQ(hash, 454196610560506913ull) << "the plain loops drew other pixels";
#endif
}

// The per-pixel blend over runs: rows of runs of s.alpha 0, 255 and any,
// onto runs of d.alpha 0, 255 and any, at every start column and width
// (whole vectors of one kind, vectors mixing kinds, row tails). Every vector
// level gives the rule's pixels, written out here.
TEST(BlitFastPaths, AlphaBlendRunsFollowTheRule) {
    std::mt19937 rng(4242);
    auto runs = [&](std::vector<uint32_t>* row) {
        for (size_t i = 0; i < row->size();) {
            const uint32_t kind = rng() % 3;
            for (size_t k = 1 + rng() % 21; k > 0 && i < row->size(); --k, ++i) {
                const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : rng() & 0xFF;
                (*row)[i] = (a << 24) | (rng() & 0xFFFFFF);
            }
        }
    };
    struct Alpha {
        double alpha;
        uint32_t a8;  // 0: full
    };
    const Alpha alphas[] = {{1.0, 0}, {0.5, 127}, {0.9, 229}};
    for (int round = 0; round < 300; ++round) {
        const int w = 1 + rng() % 70, x = static_cast<int>(rng() % 9), dw = 80, h = 3;
        std::vector<uint32_t> src(static_cast<size_t>(w) * h), dst(static_cast<size_t>(dw) * h);
        runs(&src);
        runs(&dst);
        const Alpha& al = alphas[round % 3];
        std::vector<uint32_t> expected = dst;
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                const uint32_t s = src[static_cast<size_t>(j) * w + i];
                uint32_t& e = expected[static_cast<size_t>(j) * dw + x + i];
                const uint32_t sa = s >> 24, da = e >> 24, f = al.a8 ? (sa * al.a8) >> 8 : sa;
                if (sa == 0) continue;
                if (da == 0)
                    e = (s & 0xFFFFFF) | (f << 24);
                else
                    e = Mix(s, e, f, da > f ? da : f);
            }
        }
        BlitArgs a = {};
        a.dst_width = dw;
        a.dst_height = h;
        a.clip = {0, 0, dw, h};
        a.src = reinterpret_cast<const uint8_t*>(src.data());
        a.src_width = w;
        a.src_height = h;
        a.width = w;
        a.height = h;
        a.x = x;
        a.alpha = al.alpha;
        a.back_color = kNoBackColor;
        for (int level = 0; level <= BlitSimdSupported(); ++level) {
            std::vector<uint32_t> out = dst;
            a.dst = out.data();
            SetBlitSimdLevel(level);
            BlitAlpha32(a);
            ASSERT_EQ(out, expected) << "round " << round << ", " << BlitSimdName(level) << ", width " << w
                                     << ", column " << x << ", alpha " << al.alpha;
        }
        SetBlitFastPaths(true);
    }
}

}  // namespace
