// Mark-up tags and line layout, with block glyphs instead of a font so every
// pixel is known: each glyph covers its advance box (size rows) fully.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/text/text_layout.h"

namespace {

// Set by the BlockGlyphs constructor. A drawn colour equal to it shows that a tag was reverted or
// never applied.
constexpr uint32_t kStartColour = 0x123456;
// COLORREF keeps red in the low byte. On the canvas it appears as ARGB 0xffff0000.
constexpr uint32_t kRed = 0x0000ff;  // COLORREF

// Stands in for a font. It records each glyph with its pen x and style, and hands back one bitmap
// whose every pixel has the same coverage in all three channels.
class BlockGlyphs : public TextLayout {
public:
    struct Drawn {
        std::string bytes;
        int x;
        uint32_t colour;
        int size;
        int weight;
        std::string face;
        int italic;
        int underline;
    };

    // Coverage is packed into the three low bytes, so 128 gives 0x808080. The style starts at size
    // 20, weight 400, face 宋体 with wrap on, which is what the expected values in the tables
    // assume.
    explicit BlockGlyphs(uint32_t coverage = 255)
        : bitmap_(static_cast<size_t>(kTextMaxSize) * kTextMaxSize,
                  coverage << 16 | coverage << 8 | coverage) {
        SelectFont(20, 400, "宋体", 0, 0);
        TextStyle s;
        GetStyle(&s);
        s.colour = kStartColour;
        s.wrap = 1;
        SetStyle(s);
    }
    std::string DrawnText() const {
        std::string all;
        for (const Drawn& d : drawn) all += d.bytes;
        return all;
    }

    std::vector<Drawn> drawn;
    int fontsMade = 0;

protected:
    // Counts the calls and always succeeds, so layout goes on without a real font.
    bool CreateFontFor(const TextStyle&) override {
        ++fontsMade;
        return true;
    }
    // Records the glyph before returning the bitmap, so drawn holds the glyphs in draw order with
    // the pen position each one started at.
    const uint32_t* RenderGlyph(const char* bytes, int count) override {
        drawn.push_back({std::string(bytes, static_cast<size_t>(count)), GetPenX(), style_.colour,
                         style_.size, style_.weight, style_.face, style_.italic, style_.underline});
        return bitmap_.data();
    }

private:
    std::vector<uint32_t> bitmap_;
};

// Zero pixels are fully transparent, so Painted reports any pixel a glyph reached, whatever its
// colour.
struct Canvas {
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Painted(int x, int y) const { return (At(x, y) >> 24) != 0; }
    int width, height;
    std::vector<uint32_t> pixels;
};

// first and last colours come from the first and last drawn glyphs. The last size, weight and face
// show what state the tags leave behind.
struct TagCase {
    const char* name;
    std::string text;
    std::string drawn;  // the glyph bytes drawn, in order
    uint32_t firstColour;
    uint32_t lastColour;
    int lastSize;
    int lastWeight;
    std::string lastFace;
};

std::string Spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

class TagTable : public ::testing::TestWithParam<TagCase> {};

// 4000 wide is enough for the longest case, 259 bytes at 10 each, to fit on one line, so wrapping
// never changes what is drawn.
TEST_P(TagTable, DrawsWhatTheTagsLeave) {
    const TagCase& c = GetParam();
    BlockGlyphs layout;
    Canvas canvas(4000, 200);
    layout.DrawText(canvas.pixels.data(), canvas.width, canvas.height, 0, 0, c.text.c_str());
    ASSERT_FALSE(layout.drawn.empty());
    EXPECT_EQ(layout.DrawnText(), c.drawn);
    EXPECT_EQ(layout.drawn.front().colour, c.firstColour);
    EXPECT_EQ(layout.drawn.back().colour, c.lastColour);
    EXPECT_EQ(layout.drawn.back().size, c.lastSize);
    EXPECT_EQ(layout.drawn.back().weight, c.lastWeight);
    EXPECT_EQ(layout.drawn.back().face, c.lastFace);
}

// Matches the face chosen in the BlockGlyphs constructor, so lastFace kSong means the face was
// never changed or was reverted.
const char kSong[] = "宋体";
const char kHei[] = "黑体";
// 0x81 0x41 is one GBK character whose trail byte is an upper-case 'A'.
const char kTrailA[] =
    "\x81"
    "A";

// In RgbPartsModulo256, 257, 1 and 258 become r 1, g 1 and b 2, which pack as COLORREF 0x020101. A
// refused tag is drawn byte for byte as text.
INSTANTIATE_TEST_SUITE_P(
    Markup, TagTable,
    ::testing::Values(
        TagCase{"ColourAndBack", "<color=255>A</color>B", "AB", kRed, kStartColour, 20, 400, kSong},
        TagCase{"ShortColourName", "<c=65280>x", "x", 0x00ff00, 0x00ff00, 20, 400, kSong},
        TagCase{"Rgb", "<rgb=0,255,0>x", "x", 0x00ff00, 0x00ff00, 20, 400, kSong},
        TagCase{"RgbPartsModulo256", "<rgb=257,1,258>x", "x", 0x020101, 0x020101, 20, 400, kSong},
        TagCase{"RgbTwoPartsIsText", "<rgb=1,2>x", "<rgb=1,2>x", kStartColour, kStartColour, 20, 400, kSong},
        TagCase{"EmptyBracketsAreText", "<>x", "<>x", kStartColour, kStartColour, 20, 400, kSong},
        TagCase{"UnterminatedIsText", "ab<color=255", "ab<color=255", kStartColour, kStartColour, 20, 400,
                kSong},
        // '>' 256 characters after '<' still closes the tag; 257 does not.
        TagCase{"TagOf255Bytes", "<" + Spaces(250) + "c=255>x", "x", kRed, kRed, 20, 400, kSong},
        TagCase{"TagTooLong", "<" + Spaces(251) + "c=255>x", "<" + Spaces(251) + "c=255>x", kStartColour,
                kStartColour, 20, 400, kSong},
        TagCase{"Comment", "<//>a<//: a note>b", "ab", kStartColour, kStartColour, 20, 400, kSong},
        TagCase{"SlashesAndMoreIsText", "<//x>y", "<//x>y", kStartColour, kStartColour, 20, 400, kSong},
        TagCase{"CapitalsAreLowered", "<BOLD>x", "x", kStartColour, kStartColour, 20, 700, kSong},
        TagCase{"BoldValueThenBack", "<Bold=500>a</bold>b", "ab", kStartColour, kStartColour, 20, 400, kSong},
        TagCase{"SizeThenBack", "<size=30>a</size>b", "ab", kStartColour, kStartColour, 20, 400, kSong},
        TagCase{"SizeStays", "<size=30>a", "a", kStartColour, kStartColour, 30, 400, kSong},
        TagCase{"QuotedFont", std::string("<fontname=\"") + kHei + "\">a", "a", kStartColour, kStartColour,
                20, 400, kHei},
        TagCase{"FontBack", std::string("<fontname=") + kHei + ">a</fontname>b", "ab", kStartColour,
                kStartColour, 20, 400, kSong},
        TagCase{"TrailByteKeptInFace", std::string("<fontname=") + kTrailA + ">a", "a", kStartColour,
                kStartColour, 20, 400, kTrailA},
        TagCase{"TwoPairs", "<c=255;size=24>a", "a", kRed, kRed, 24, 400, kSong},
        TagCase{"LaterPairRefusedKeepsFirst", "<c=255;zzz=1;size=24>a", "a", kRed, kRed, 20, 400, kSong},
        TagCase{"FirstPairRefusedIsText", "<zzz=1;c=255>a", "<zzz=1;c=255>a", kStartColour, kStartColour, 20,
                400, kSong},
        TagCase{"ScriptIsNotDrawn", "<script:run me>a", "a", kStartColour, kStartColour, 20, 400, kSong},
        // A lead byte takes the next byte with it, even a '<'.
        TagCase{"LeadByteEatsBracket", "\xb0<c=255>x", "\xb0<c=255>x", kStartColour, kStartColour, 20, 400,
                kSong},
        TagCase{"GbkAroundTags", "中<c=255>文", "中文", kStartColour, kRed, 20, 400, kSong},
        TagCase{"LoneLeadAtEnd", "ab\xb0", "ab\xb0", kStartColour, kStartColour, 20, 400, kSong}),
    [](const ::testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

// Underline and italic are switched separately, so closing underline inside italic keeps italic on
// for "c". Only the closing italic clears it for "d".
TEST(TextTags, UnderlineItalicAndScriptTagsOncePerText) {
    BlockGlyphs layout;
    Canvas canvas(400, 40);
    layout.DrawText(canvas.pixels.data(), canvas.width, canvas.height, 0, 0,
                    "<underline>a<italic>b</underline>c</italic>d<script:go>");
    ASSERT_EQ(layout.drawn.size(), 4u);
    EXPECT_EQ(layout.drawn[0].underline, 1);
    EXPECT_EQ(layout.drawn[0].italic, 0);
    EXPECT_EQ(layout.drawn[1].underline, 1);
    EXPECT_EQ(layout.drawn[1].italic, 1);
    EXPECT_EQ(layout.drawn[2].underline, 0);
    EXPECT_EQ(layout.drawn[2].italic, 1);
    EXPECT_EQ(layout.drawn[3].italic, 0);
    // The line is laid out twice (measured, then drawn); the tag is kept once.
    ASSERT_EQ(layout.GetScriptTags().size(), 1u);
    EXPECT_EQ(layout.GetScriptTags()[0], "script:go");
}

// --- measuring ----------------------------------------------------------------

struct MeasureCase {
    // Expected size of the whole text at size 20, with the given pitch and right margin applied
    // through SetStyle.
    const char* text;
    int pitch, rightMargin;
    int width, height;
};

// Traced cases: "abc" gives 10 + 12 + 12 + 5 = 39. "a中" gives 10 + 2 × 3 + 20 = 36. "A" at size 30
// advances 15 and "b" 10, which is 25 wide and 30 high, since the tallest glyph sets the line
// height. <break> adds a second line of 20, and row space 5 adds 5 between lines.
TEST(TextMeasure, FixedAdvancesPitchMarginsAndBreaks) {
    // Size 20: a single byte advances 10, a double-byte character 20; pitch
    // goes before every character but the first of a line, twice before a
    // double-byte one; the right margin counts into the width.
    const MeasureCase cases[] = {
        {"ab", 0, 0, 20, 20},
        {"abc", 2, 5, 10 + 12 + 12 + 5, 20},
        {"中a", 0, 0, 30, 20},
        {"a中", 3, 0, 10 + 6 + 20, 20},
        {"a<break>b", 0, 0, 10, 40},
        {"a<rowspace=5><break>b", 0, 0, 10, 45},
        {"<size=30>A</size>b", 0, 0, 25, 30},
        {"", 0, 0, 0, 1},  // an empty line is 1 high
    };
    for (const MeasureCase& c : cases) {
        BlockGlyphs layout;
        TextStyle s;
        layout.GetStyle(&s);
        s.pitch = c.pitch;
        s.rightMargin = c.rightMargin;
        layout.SetStyle(s);
        int w = -1, h = -1;
        layout.MeasureText(0, 0, c.text, &w, &h);
        EXPECT_EQ(w, c.width) << c.text;
        EXPECT_EQ(h, c.height) << c.text;
        // Measuring lays out without rendering any glyph.
        EXPECT_TRUE(layout.drawn.empty());
    }
}

// --- drawing ------------------------------------------------------------------

TEST(TextLayoutDraw, WrapContinuesUntilTheBottomAndNoWrapCutsTheLine) {
    // 35 glyphs of 10 fill three lines of 100 with wrap on. The fourth line would start at y 60,
    // past the bottom, so 5 glyphs are never drawn.
    const std::string text(35, 'a');
    for (int wrap : {1, 0}) {
        BlockGlyphs layout;
        TextStyle s;
        layout.GetStyle(&s);
        s.wrap = wrap;
        s.colour = kRed;
        layout.SetStyle(s);
        Canvas canvas(100, 60);
        layout.DrawText(canvas.pixels.data(), 100, 60, 0, 0, text.c_str());
        // Ten glyphs of 10 fill a line of 100; three lines of 20 fill 60.
        const size_t expected = wrap ? 30u : 10u;
        ASSERT_EQ(layout.drawn.size(), expected) << "wrap " << wrap;
        for (size_t i = 0; i < layout.drawn.size(); ++i)
            EXPECT_EQ(layout.drawn[i].x, static_cast<int>(i % 10) * 10);
        // The last glyph of the first line, at full coverage, gives the COLORREF red as opaque
        // ARGB.
        EXPECT_EQ(canvas.At(95, 19), 0xffff0000u);
        EXPECT_EQ(canvas.Painted(5, 25), wrap == 1);
        EXPECT_EQ(canvas.Painted(95, 59), wrap == 1);
        // The style it started with is back after the cut.
        EXPECT_EQ(layout.Style().colour, kRed);
    }
}

// "A" at size 30 is 15 wide and rows 0 to 29. "b" at size 20 is drawn from row 10, so both glyph
// bottoms rest on row 29.
TEST(TextLayoutDraw, SmallerGlyphsSitOnTheLineBottom) {
    BlockGlyphs layout;
    Canvas canvas(100, 60);
    layout.DrawText(canvas.pixels.data(), 100, 60, 0, 0, "<size=30>A</size>b");
    // A: 15 wide, rows 0-29; b: x 15-24, rows 10-29.
    EXPECT_TRUE(canvas.Painted(0, 0));
    EXPECT_TRUE(canvas.Painted(14, 29));
    EXPECT_FALSE(canvas.Painted(15, 9));
    EXPECT_TRUE(canvas.Painted(15, 10));
    EXPECT_TRUE(canvas.Painted(24, 29));
    EXPECT_FALSE(canvas.Painted(25, 29));
    EXPECT_FALSE(canvas.Painted(15, 30));
}

TEST(TextLayoutDraw, CoverageBlendsOntoOpaqueAndTransparentPixels) {
    BlockGlyphs layout(128);
    layout.SetColour(kRed);
    Canvas canvas(40, 20);
    canvas.pixels[0] = 0xff0000ff;  // opaque blue
    canvas.pixels[1] = 0x40102030;  // faint
    layout.DrawText(canvas.pixels.data(), 40, 20, 0, 0, "a");
    // Opaque: (255 x 128 + 0 x 127) >> 8 = 127 red, (0 x 128 + 255 x 127) >> 8 = 126 blue.
    EXPECT_EQ(canvas.At(0, 0), 0xff7f007eu);
    // The faint pixel blends each channel like the opaque one, giving r 135, g 15 and b 23, and
    // ends with alpha 0x80, the coverage, instead of its old 0x40.
    const uint32_t r = (255 * 128 + 0x10 * 127) >> 8, g = (0x20 * 127) >> 8, b = (0x30 * 127) >> 8;
    EXPECT_EQ(canvas.At(1, 0), 0x80000000u | r << 16 | g << 8 | b);
    // Transparent: the glyph colour with the coverage as alpha.
    EXPECT_EQ(canvas.At(2, 0), 0x80ff0000u);
    // Size 20 puts a single byte 10 wide, so pixel 10 is untouched.
    EXPECT_EQ(canvas.At(10, 0), 0u);  // past the advance of 10
}

// With the margin at 30 in a width of 60, three glyphs of 10 fill the first line, so "d" wraps and
// is drawn at x 30 again.
TEST(TextLayoutDraw, LeftMarginAndStartBelowTheBottom) {
    BlockGlyphs layout;
    TextStyle s;
    layout.GetStyle(&s);
    s.leftMargin = 30;
    s.colour = kRed;
    layout.SetStyle(s);
    Canvas canvas(60, 50);
    layout.DrawText(canvas.pixels.data(), 60, 50, 0, 0, "abcd");
    ASSERT_EQ(layout.drawn.size(), 4u);
    EXPECT_EQ(layout.drawn[0].x, 30);
    EXPECT_EQ(layout.drawn[3].x, 30);  // the second line starts at the margin too
    EXPECT_FALSE(canvas.Painted(29, 0));
    layout.drawn.clear();
    layout.DrawText(canvas.pixels.data(), 60, 50, 0, 31, "a");  // 31 + 20 > 50
    EXPECT_TRUE(layout.drawn.empty());
}

// The margin tag moves the line's start to 50 for its drawing pass, where
// "a" no longer fits in 55; with row space -20 a new line would start where
// this one did. The text ends instead of starting that line again and again.
TEST(TextLayoutDraw, ALineThatCannotBeDrawnEndsTheText) {
    BlockGlyphs layout;
    TextStyle s;
    layout.GetStyle(&s);
    s.rowSpace = -20;
    layout.SetStyle(s);
    Canvas canvas(55, 40);
    layout.DrawText(canvas.pixels.data(), 55, 40, 0, 0, "a<leftmargin=50>b");
    EXPECT_TRUE(layout.drawn.empty());
    // The margin set by the tag does not outlive the call.
    EXPECT_EQ(layout.Style().leftMargin, 0);
}

// Random bytes, brackets and tags: nothing is written outside the buffer and
// every call ends.
TEST(TextLayoutDraw, RandomTextStaysInsideItsBuffer) {
    // Includes unterminated tags, huge and negative values, lone and paired lead bytes, and empty
    // fonts to drive the parser through its edge cases.
    const char* pieces[] = {"<",
                            ">",
                            "<c=255>",
                            "<size=",
                            "<break>",
                            "<leftmargin=-40>",
                            "<pitch=-999999999>",
                            "<rowspace=-50>",
                            "<rightmargin=90>",
                            "<size=400>",
                            "<size=-3>",
                            "<script:x>",
                            "\xb0",
                            "\xa1\xa1",
                            "a",
                            " ",
                            ";",
                            "=",
                            "<rgb=1,2,3,4>",
                            "<fontname=\"\">"};
    // A fixed seed makes every run draw the same 1000 texts, so a failure can be repeated.
    std::srand(1234);
    // The buffer has 256 guard pixels of 0xdeadbeef on each side. The origins range from -20 to 59
    // in x and -20 to 39 in y, so text often starts off the canvas or runs past it.
    constexpr int kW = 64, kH = 48, kGuard = 256;
    std::vector<uint32_t> buffer(kW * kH + 2 * kGuard, 0xdeadbeef);
    for (int round = 0; round < 1000; ++round) {
        std::string text;
        const int n = std::rand() % 40;
        for (int i = 0; i < n; ++i) {
            if (std::rand() % 4 == 0)
                text += static_cast<char>(1 + std::rand() % 255);
            else
                text += pieces[std::rand() % (sizeof pieces / sizeof pieces[0])];
        }
        BlockGlyphs layout;
        TextStyle s;
        layout.GetStyle(&s);
        // Style values include negative margins, pitch and row space to push the pen outside the
        // canvas.
        s.wrap = std::rand() % 2;
        s.leftMargin = std::rand() % 20 - 5;
        s.rightMargin = std::rand() % 20 - 5;
        s.pitch = std::rand() % 7 - 3;
        s.rowSpace = std::rand() % 41 - 20;
        layout.SetStyle(s);
        layout.DrawText(buffer.data() + kGuard, kW, kH, std::rand() % 80 - 20, std::rand() % 60 - 20,
                        text.c_str());
        int w = 0, h = 0;
        // Measuring the same text also has to end, even though it never touches the buffer.
        layout.MeasureText(0, 0, text.c_str(), &w, &h);
    }
    // Any write before or after the canvas would have changed a guard pixel.
    for (int i = 0; i < kGuard; ++i) {
        ASSERT_EQ(buffer[static_cast<size_t>(i)], 0xdeadbeefu);
        ASSERT_EQ(buffer[buffer.size() - 1 - static_cast<size_t>(i)], 0xdeadbeefu);
    }
}

}  // namespace
