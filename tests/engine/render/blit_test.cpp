/*
 * Checks the per-pixel drawing rules of DrawImage, BlendPixel32 and DrawPointList against values
 * worked out with the helper arithmetic, and checks how the vector level is chosen at start-up.
 * The case table puts one source pixel, in each picture kind, through DrawImage twice, once with
 * fast paths on and once with them off, and both passes must give the same pixels. The fast-path
 * switch, the log sink and the forced level are process-wide state, so tests that change them set
 * them back before they end. PickBlitLevel gets fixed timings, so its margin rule is checked
 * without measuring anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/blit.h"
#include "engine/core/engine_log.h"
#include "tests/engine/render/blit_test_util.h"

namespace {

using namespace blit_test;

// Selects which bytes the test picture holds and which image flags it gets further down; kPlain32
// gets no flags at all.
enum class Kind { kAlpha32, kMasked32, kPlain32, kIndexed, kIndexedAlpha };

// One row of the table: a source pixel repeated over a 2 x 2 picture, the destination pixel under
// it, the DrawImage arguments, and the pixel expected at all four drawn places.
struct RuleCase {
    const char* what;
    Kind kind;
    uint32_t src;  // 32-bit pixel; indexed kinds: index in bits 0..7, pair alpha in 24..31
    uint32_t dst;
    // Passed to DrawImage unchanged; rows with 3.0 and -1.0 check that values outside 0..1 act as
    // full alpha and as nothing drawn.
    double alpha;
    // Either kNoBackColor or a COLORREF; in the rows where the top bit is also set, a source alpha
    // of 0x80 is skipped and 0x81 is drawn.
    uint32_t back;
    uint32_t draw_flags;
    uint32_t expected;
};

// Palette entry i is R = i, G = 2i, B = 255 - i.
uint32_t PalColor(uint32_t i) { return Px(0, i, (2 * i) & 0xFF, 255 - i); }

// Each expected value comes from Mix. For example, "onto opaque blends by s.alpha" gives red (200
// x 128 + 10 x 127) >> 8 = 26870 >> 8 = 104, with alpha byte 255.
std::vector<RuleCase> Cases() {
    const uint32_t s128 = Px(128, 200, 100, 50), dOpaque = Px(255, 10, 20, 30);
    const uint32_t sFull = Px(255, 200, 100, 50);
    // Stored in COLORREF order, so Bc turns 0x00102030 into the pixel 0x00302010.
    const uint32_t back = 0x00102030;  // R 0x30, G 0x20, B 0x10
    const uint32_t Bc = FromColorRef(back);
    // At alpha 0.5, a8 is 127, so e126 is 32385 >> 8 = 126 and e64 is 16256 >> 8 = 63.
    const uint32_t e126 = (255 * 127) >> 8;  // alpha 0.5: a8 127, e 126
    const uint32_t e64 = (128 * 127) >> 8;
    // Rows are grouped by picture kind. In the partial rows the expected alpha follows the name:
    // "keeps max(d.alpha, e)" with d.alpha 40 and e 63 expects 63.
    std::vector<RuleCase> c = {
        // 32-bit with per-pixel alpha (BlitAlpha32), full alpha.
        {"onto transparent copies all four bytes", Kind::kAlpha32, s128, Px(0, 1, 2, 3), 1.0, kNoBackColor, 0,
         s128},
        {"onto opaque blends by s.alpha", Kind::kAlpha32, s128, dOpaque, 1.0, kNoBackColor, 0,
         Mix(s128, dOpaque, 128, 255)},
        {"alpha keeps the larger", Kind::kAlpha32, s128, Px(60, 10, 20, 30), 1.0, kNoBackColor, 0,
         Mix(s128, Px(60, 10, 20, 30), 128, 128)},
        {"source alpha 0 is skipped", Kind::kAlpha32, Px(0, 9, 9, 9), dOpaque, 1.0, kNoBackColor, 0, dOpaque},
        {"alpha 0.0 draws nothing", Kind::kAlpha32, sFull, dOpaque, 0.0, kNoBackColor, 0, dOpaque},
        {"alpha above 1 is full", Kind::kAlpha32, s128, dOpaque, 3.0, kNoBackColor, 0,
         Mix(s128, dOpaque, 128, 255)},
        // Partial alpha: e = (s.alpha x a8) >> 8.
        {"alpha 0.5 onto opaque, e 126", Kind::kAlpha32, sFull, dOpaque, 0.5, kNoBackColor, 0,
         Mix(sFull, dOpaque, e126, 255)},
        {"alpha 0.5 onto transparent", Kind::kAlpha32, sFull, Px(0, 1, 2, 3), 0.5, kNoBackColor, 0,
         (sFull & 0xFFFFFF) | (e126 << 24)},
        {"alpha 0.5 keeps max(d.alpha, e)", Kind::kAlpha32, s128, Px(40, 1, 2, 3), 0.5, kNoBackColor, 0,
         Mix(s128, Px(40, 1, 2, 3), e64, e64)},
        // Back colour.
        {"back colour: mix onto it, alpha 255", Kind::kAlpha32, s128, Px(0, 1, 2, 3), 1.0, back, 0,
         Mix(s128, Bc, 128, 255)},
        {"back colour: s.alpha not above threshold", Kind::kAlpha32, Px(0x80, 1, 1, 1), dOpaque, 1.0,
         0x80000000 | back, 0, dOpaque},
        {"back colour: s.alpha above threshold", Kind::kAlpha32, Px(0x81, 1, 1, 1), dOpaque, 1.0,
         0x80000000 | back, 0, Mix(Px(0x81, 1, 1, 1), Bc, 0x81, 255)},
        {"back colour: alpha 0.0 still draws", Kind::kAlpha32, s128, dOpaque, 0.0, back, 0,
         Mix(s128, Bc, 128, 255)},
        {"back colour, partial", Kind::kAlpha32, s128, dOpaque, 0.5, back, 0, Mix(s128, Bc, e64, 255)},
        // Draw flag 0x8: only over opaque pixels, d.alpha unchanged.
        {"over opaque: alpha 254 untouched", Kind::kAlpha32, s128, Px(254, 10, 20, 30), 1.0, kNoBackColor,
         0x8, Px(254, 10, 20, 30)},
        {"over opaque: alpha 255 blended", Kind::kAlpha32, s128, dOpaque, 1.0, kNoBackColor, 0x8,
         Mix(s128, dOpaque, 128, 255)},
        {"over opaque: transparent untouched", Kind::kAlpha32, sFull, Px(0, 1, 2, 3), 0.5, kNoBackColor, 0x8,
         Px(0, 1, 2, 3)},
        {"over opaque: partial", Kind::kAlpha32, sFull, dOpaque, 0.5, kNoBackColor, 0x8,
         Mix(sFull, dOpaque, e126, 255)},
        // 32-bit with the alpha byte as a mask (picture flag 0x1).
        {"mask: alpha 0 skipped", Kind::kMasked32, Px(0, 5, 5, 5), dOpaque, 1.0, kNoBackColor, 0, dOpaque},
        {"mask: full copies four bytes", Kind::kMasked32, Px(7, 5, 6, 7), Px(0, 1, 1, 1), 1.0, kNoBackColor,
         0, Px(7, 5, 6, 7)},
        {"mask: full ignores the back colour", Kind::kMasked32, Px(7, 5, 6, 7), dOpaque, 1.0, back, 0,
         Px(7, 5, 6, 7)},
        {"mask: partial blends by a8", Kind::kMasked32, Px(7, 200, 100, 50), Px(0, 10, 20, 30), 0.5,
         kNoBackColor, 0, Mix(Px(0, 200, 100, 50), Px(0, 10, 20, 30), 127, 255)},
        {"mask: partial onto the back colour", Kind::kMasked32, Px(7, 200, 100, 50), dOpaque, 0.5, back, 0,
         Mix(Px(0, 200, 100, 50), Bc, 127, 255)},
        {"mask: alpha 0 draws nothing", Kind::kMasked32, sFull, dOpaque, 0.0, kNoBackColor, 0, dOpaque},
        {"mask: negative alpha draws nothing", Kind::kMasked32, sFull, dOpaque, -1.0, kNoBackColor, 0,
         dOpaque},
        // 32-bit, no key and opaque: the row copy.
        {"plain copy copies alpha 0 too", Kind::kPlain32, Px(0, 5, 6, 7), dOpaque, 1.0, kNoBackColor, 0,
         Px(0, 5, 6, 7)},
        // Index bytes; key index 9.
        {"indexed: key skipped", Kind::kIndexed, 9, dOpaque, 1.0, kNoBackColor, 0, dOpaque},
        {"indexed: palette colour, alpha 255", Kind::kIndexed, 40, Px(0, 1, 1, 1), 1.0, kNoBackColor, 0,
         PalColor(40) | 0xFF000000},
        {"indexed: partial", Kind::kIndexed, 40, dOpaque, 0.5, kNoBackColor, 0,
         Mix(PalColor(40), dOpaque, 127, 255)},
        {"indexed: partial onto back", Kind::kIndexed, 40, dOpaque, 0.5, back, 0,
         Mix(PalColor(40), Bc, 127, 255)},
        // Pairs (index, alpha).
        {"pairs: key skipped", Kind::kIndexedAlpha, (200u << 24) | 9, dOpaque, 1.0, kNoBackColor, 0, dOpaque},
        {"pairs: blend by pair alpha", Kind::kIndexedAlpha, (128u << 24) | 40, dOpaque, 1.0, kNoBackColor, 0,
         Mix(PalColor(40), dOpaque, 128, 255)},
        {"pairs: onto transparent copies", Kind::kIndexedAlpha, (128u << 24) | 40, Px(0, 3, 3, 3), 1.0,
         kNoBackColor, 0, PalColor(40) | (128u << 24)},
        {"pairs: back threshold is inclusive", Kind::kIndexedAlpha, (0u << 24) | 40, dOpaque, 1.0, back, 0,
         Mix(PalColor(40), Bc, 0, 255)},
        {"pairs: over opaque", Kind::kIndexedAlpha, (128u << 24) | 40, Px(200, 1, 2, 3), 1.0, kNoBackColor,
         0x8, Px(200, 1, 2, 3)},
        {"pairs: partial", Kind::kIndexedAlpha, (255u << 24) | 40, dOpaque, 0.5, kNoBackColor, 0,
         Mix(PalColor(40), dOpaque, e126, 255)},
    };
    return c;
}

// Builds 256 entries of three bytes each, i, 2i, 255 - i; the cases read the first byte of each
// entry as red, matching PalColor.
std::vector<uint8_t> Palette() {
    std::vector<uint8_t> p;
    // uint8_t(2 * i) wraps for i above 127, which is why PalColor masks with 0xFF.
    for (int i = 0; i < 256; ++i) p.insert(p.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(255 - i)});
    return p;
}

// Every row is drawn at the same spot of a 4 x 4 surface, so the row itself is the only thing that
// changes.
TEST(BlitRules, CaseTable) {
    std::vector<uint8_t> pal = Palette();
    for (const auto& c : Cases()) {
        // Puts the row's name on any failure reported in this iteration.
        SCOPED_TRACE(c.what);
        // A 2 x 2 picture of the same pixel, drawn at (1, 1) of a 4 x 4 surface.
        std::vector<uint8_t> bytes;
        // Stays 0 for kPlain32, the case the "plain copy copies alpha 0 too" row depends on.
        uint32_t flags = 0;
        // Four copies of the pixel, in row-major order. 32-bit kinds write the low byte first, and
        // index kinds write one byte, or two bytes for pairs.
        for (int i = 0; i < 4; ++i) {
            switch (c.kind) {
                case Kind::kAlpha32:
                case Kind::kMasked32:
                case Kind::kPlain32:
                    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(c.src >> (8 * k)));
                    break;
                case Kind::kIndexed:
                    bytes.push_back(static_cast<uint8_t>(c.src));
                    break;
                case Kind::kIndexedAlpha:
                    bytes.push_back(static_cast<uint8_t>(c.src));
                    // The alpha half of the pair comes from bits 24..31 of src, as the RuleCase
                    // field note says.
                    bytes.push_back(static_cast<uint8_t>(c.src >> 24));
                    break;
            }
        }
        if (c.kind == Kind::kAlpha32) flags = IMAGE_ALPHA;
        if (c.kind == Kind::kMasked32) flags = IMAGE_COLOR_KEY;
        if (c.kind == Kind::kIndexed) flags = IMAGE_LOCAL_PALETTE;
        if (c.kind == Kind::kIndexedAlpha) flags = IMAGE_LOCAL_PALETTE | IMAGE_ALPHA;
        EngineImage img = Picture(&bytes, 2, 2, flags);
        // Index kinds get the full palette and key index 9, which replaces the default key that
        // Picture sets; the "key skipped" rows use source index 9.
        if (flags & IMAGE_LOCAL_PALETTE) {
            img.palette = pal.data();
            img.palette_entries = 256;
            img.color_key = 9;
        }
        // A fill that any write outside the 2 x 2 area would change.
        const uint32_t outside = 0x12345678;
        // The fast and the plain path must both reproduce the same expected pixel.
        for (bool fast : {true, false}) {
            SetBlitFastPaths(fast);
            // A new surface on each pass, so the first pass's output never becomes the second
            // pass's destination.
            Surface s(4, 4, outside);
            for (int y = 1; y < 3; ++y)
                for (int x = 1; x < 3; ++x) s.at(x, y) = c.dst;
            // The corner is the centre minus (size + 1) / 2, so 2 - 3 / 2 = 1 puts the picture on
            // columns and rows 1..2.
            BlitPlacement p = Place(2, 2, 2, 2, 0, c.draw_flags);
            DrawImage(&s.buffer, &p, &img, 0, 0, 2, 2, c.alpha, c.back);
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
                    ASSERT_EQ(s.at(x, y), inside ? c.expected : outside)
                        << std::hex << "fast " << fast << " at " << x << "," << y;
                }
            }
        }
        // Leaves fast paths on for the next row and the tests that follow.
        SetBlitFastPaths(true);
    }
}

// Calls BlendPixel32 directly with weight b = (s.alpha x a) >> 8. The rows expect a transparent
// destination to take s's colour with alpha b, and otherwise a blend by b with alpha max(b, 255 -
// b).
TEST(BlitRules, BlendPixel32) {
    struct Case {
        uint32_t d, s;
        uint8_t a;
        uint32_t expected;
    };
    const uint32_t s = Px(200, 90, 60, 30);
    // 200 x 100 = 20000, and 20000 >> 8 = 78.
    const uint32_t b = (200 * 100) >> 8;  // 78
    const Case cases[] = {
        {Px(0, 1, 2, 3), s, 100, (s & 0xFFFFFF) | (b << 24)},
        {Px(255, 10, 20, 30), s, 100, Mix(s, Px(0, 10, 20, 30), b, 255 - b)},  // max(b, 255 - b)
        {Px(10, 10, 20, 30), Px(255, 1, 2, 3), 255, Mix(Px(0, 1, 2, 3), Px(0, 10, 20, 30), 254, 254)},
        {Px(10, 10, 20, 30), Px(0, 1, 2, 3), 255, Mix(0, Px(0, 10, 20, 30), 0, 255)},
    };
    for (const auto& c : cases) {
        uint32_t d = c.d;
        BlendPixel32(&d, c.s, c.a);
        EXPECT_EQ(d, c.expected) << std::hex << c.d << " " << c.s;
    }
}

// Points are given in coordinates offset by (100, 200), so (101, 201) lands on surface pixel (1,
// 1). The area's right edge at 103 is exclusive.
TEST(BlitRules, PointList) {
    Surface s(4, 4, Px(255, 10, 20, 30));
    s.at(3, 3) = Px(0, 10, 20, 30);
    const BlitPoint pts[] = {
        {101, 201, Px(255, 200, 100, 50)},  // copied
        {102, 201, Px(128, 200, 100, 50)},  // blended by its alpha
        {99, 201, Px(255, 1, 1, 1)},        // left of the area
        {103, 203, Px(255, 1, 1, 1)},       // right of the area
    };
    // Point (99, 201) lies left of 100 and (103, 203) lies on the exclusive right edge, so neither
    // of them may draw.
    const BlitRect area = {100, 200, 103, 204};
    DrawPointList(s.Pixels(), 4, 4, 100, 200, area, pts, 4, 1.0);
    EXPECT_EQ(s.at(1, 1), Px(255, 200, 100, 50));
    EXPECT_EQ(s.at(2, 1), Mix(Px(0, 200, 100, 50), Px(0, 10, 20, 30), 128, 255));
    // Pixel (3, 3) was made transparent, so a stray opaque write from the point on the right edge
    // would show here.
    EXPECT_EQ(s.at(3, 3), Px(0, 10, 20, 30));
    // Item alpha 0.5: e = (p.alpha x 127) >> 8, alpha 255.
    Surface t(2, 1, Px(0, 10, 20, 30));
    // Item alpha 0.5 onto a transparent pixel still gives alpha 255. Red is (200 x 126 + 10 x 129)
    // >> 8 = 103.
    const BlitPoint q = {0, 0, Px(255, 200, 100, 50)};
    DrawPointList(t.Pixels(), 2, 1, 0, 0, BlitRect{0, 0, 2, 1}, &q, 1, 0.5);
    EXPECT_EQ(t.at(0, 0), Mix(q.color, Px(0, 10, 20, 30), (255 * 127) >> 8, 255));
}

// Collects every text the engine log sink receives; it is cleared before each use.
std::string g_logged;
void Capture(const char* text) { g_logged += text; }

// Picture zeroes the structure, so this index picture has no palette pointer. DrawImage must log
// once and change no pixel.
TEST(BlitRules, IndexedWithoutPaletteLogsAndDrawsNothing) {
    std::vector<uint8_t> bytes(4, 1);
    EngineImage img = Picture(&bytes, 2, 2, IMAGE_LOCAL_PALETTE);
    Surface s(4, 4, 0x11111111);
    BlitPlacement p = Place(2, 2, 2, 2);
    g_logged.clear();
    // The sink is installed only around the draw and removed afterwards, so later output is not
    // appended to g_logged.
    SetEngineLogSink(Capture);
    DrawImage(&s.buffer, &p, &img, 0, 0, 2, 2, 1.0, kNoBackColor);
    SetEngineLogSink(nullptr);
    EXPECT_EQ(g_logged, "256color pic without rgbquad!");
    for (uint32_t v : s.pixels) EXPECT_EQ(v, 0x11111111u);
}

// A key of 256 can never equal an index byte, so all 256 indices, 0 included, are drawn as opaque
// palette colours.
TEST(BlitRules, KeyIndex256NeverSkips) {
    std::vector<uint8_t> pal = Palette();
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(i));
    EngineImage img = Picture(&bytes, 256, 1, IMAGE_GLOBAL_PALETTE);
    img.palette = pal.data();
    img.color_key = 256;
    Surface s(256, 1, 0);
    // Column corner is 128 - (256 + 1) / 2 = 0, so index i lands at column i.
    BlitPlacement p = Place(128, 1, 256, 1);  // corner row 1 - (1 + 1) / 2 = 0
    DrawImage(&s.buffer, &p, &img, 0, 0, 256, 1, 1.0, kNoBackColor);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(s.at(i, 0), PalColor(i) | 0xFF000000) << i;
}

// The start-up choice of the vector level. Each test leaves the widest level
// chosen, as the process starts.
class BlitPathChoiceTest : public ::testing::Test {
protected:
    // Forcing the widest supported level and choosing puts that level in use. Forcing -1
    // afterwards turns the override off, so a later ChooseBlitPath measures again.
    void TearDown() override {
        ForceBlitPathChoice(BlitSimdSupported());
        ChooseBlitPath();
        ForceBlitPathChoice(-1);
    }
};

// Measured: a level this processor runs, each of those levels timed, put in
// use, and the level SetBlitFastPaths(true) comes back to.
TEST_F(BlitPathChoiceTest, MeasuredChoiceIsALevelThisProcessorRuns) {
    const int supported = BlitSimdSupported();
    // -1 means no override, so ChooseBlitPath times the levels; the result's forced field is
    // checked as false.
    ForceBlitPathChoice(-1);
    SetBlitFastPaths(false);
    const BlitPathChoice c = ChooseBlitPath();
    EXPECT_FALSE(c.forced);
    EXPECT_GE(c.level, 1);
    EXPECT_LE(c.level, supported);
    // A timing is expected exactly for the levels this processor runs, and every level above them
    // stays 0.
    for (int level = 1; level <= 3; ++level)
        EXPECT_EQ(c.ns_per_px[level] > 0, level <= supported) << BlitSimdName(level);
    EXPECT_EQ(BlitSimdLevel(), c.level);
    // Turning fast paths off and on again must bring back the chosen level, not some default.
    SetBlitFastPaths(false);
    SetBlitFastPaths(true);
    EXPECT_EQ(BlitSimdLevel(), c.level);
    char text[160];
    BlitPathText(c, text, sizeof text);
    // rfind with position 0 returns 0 only when the text starts with the level's name.
    EXPECT_EQ(std::string(text).rfind(BlitSimdName(c.level), 0), 0u) << text;
}

// Forced: that level without measuring, lowered to what the processor runs
// and raised to SSE2, in use and kept by SetBlitFastPaths(true).
TEST_F(BlitPathChoiceTest, ForcedChoiceIsHonoured) {
    // The level Case forces, and the level it should become: 0 is raised to 1, 9 is lowered to the
    // supported maximum, and 2 and 3 are capped by support.
    const int supported = BlitSimdSupported();
    struct Case {
        int forced, expected;
    };
    const Case cases[] = {
        {1, 1}, {2, std::min(2, supported)}, {3, std::min(3, supported)}, {0, 1}, {9, supported}};
    for (const Case& k : cases) {
        ForceBlitPathChoice(k.forced);
        SetBlitFastPaths(false);
        const BlitPathChoice c = ChooseBlitPath();
        EXPECT_TRUE(c.forced) << k.forced;
        EXPECT_EQ(c.level, k.expected) << k.forced;
        // A forced choice times nothing, so every slot, slot 0 included, stays 0.
        for (double ns : c.ns_per_px) EXPECT_EQ(ns, 0) << k.forced;
        EXPECT_EQ(BlitSimdLevel(), k.expected) << k.forced;
        SetBlitFastPaths(false);
        SetBlitFastPaths(true);
        EXPECT_EQ(BlitSimdLevel(), k.expected) << k.forced;
    }
}

// The choice from given per-level times: a wider level is taken only when it
// beats the chosen one by more than the margin (3 %), and never above what
// the processor runs.
TEST(PickBlitLevel, AWiderLevelMustBeClearlyFaster) {
    struct Case {
        const char* name;
        // A slot holds 0 where a level was not timed.
        double ns[kBlitLevelSlots];  // by level; slot 0 unused
        int supported;
        int expected;
    };
    // Each wider level is compared with the level chosen so far. So 0.882 against AVX2's 0.90 is
    // only 2 % faster and keeps AVX2, while 0.90 against a kept SSE2's 1.0 wins.
    const Case cases[] = {
        {"AVX2 2 % faster keeps SSE2", {0, 1.0, 0.98, 0}, 2, 1},
        {"AVX2 10 % faster takes it", {0, 1.0, 0.90, 0}, 2, 2},
        {"AVX2 slower keeps SSE2", {0, 1.0, 1.02, 0}, 2, 1},
        {"AVX2 as fast keeps SSE2", {0, 1.0, 1.0, 0}, 2, 1},
        {"SSE2 alone", {0, 1.0, 0, 0}, 1, 1},
        {"each 10 % faster than the last: AVX-512", {0, 1.0, 0.90, 0.81}, 3, 3},
        {"AVX-512 2 % faster than AVX2 keeps AVX2", {0, 1.0, 0.90, 0.882}, 3, 2},
        {"AVX2 2 % faster, AVX-512 10 %: AVX-512", {0, 1.0, 0.98, 0.90}, 3, 3},
        {"AVX2 slower, AVX-512 10 % faster: AVX-512", {0, 1.0, 1.10, 0.90}, 3, 3},
        {"AVX2 10 % faster, AVX-512 slower than it: AVX2", {0, 1.0, 0.90, 0.95}, 3, 2},
        {"AVX-512 the fastest but not run here: AVX2", {0, 1.0, 0.90, 0.50}, 2, 2},
        {"only SSE2 run here", {0, 1.0, 0.50, 0.25}, 1, 1},
    };
    // The supported limit is applied before any timing is looked at, so 0.50 at a level the
    // processor doesn't run is ignored.
    for (const Case& c : cases) EXPECT_EQ(PickBlitLevel(c.ns, c.supported), c.expected) << c.name;
}

}  // namespace
