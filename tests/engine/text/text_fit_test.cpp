// FitTextToBox: sizes, pitch and margins worked out by hand from its rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/text/text_layout.h"

namespace {

struct FitCase {
    const char* name;
    int width, height;
    std::string text;
    int marginX, marginY, size;
    std::string textAfter;
    int x, y;
    int styleSize, pitch, rowSpace;
};

class FitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTable, CentresTheText) {
    const FitCase& c = GetParam();
    char text[64];
    ASSERT_LT(c.text.size(), sizeof text);
    std::strcpy(text, c.text.c_str());
    TextStyle style = {};
    int x = -7, y = -7;
    FitTextToBox(c.width, c.height, text, &style, c.marginX, c.marginY, c.size, &x, &y);
    EXPECT_EQ(std::string(text), c.textAfter);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(style.size, c.styleSize);
    EXPECT_EQ(style.pitch, c.pitch);
    EXPECT_EQ(style.rowSpace, c.rowSpace);
    if (!c.textAfter.empty()) {
        EXPECT_EQ(style.leftMargin, c.x);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fit, FitTable,
    ::testing::Values(
        // len 4: r = min(200 / 6, trunc(30 / 1.5)) = 20, f 10; B = max(10, 60 / 4) = 15;
        // pitch (100 - 30 - 40) / 2 = 15; x (100 - 30 - 40) / 2 = 15; y 5. Two lines:
        // C = min(200 / 4, 30 / 3) = 10 < 20, so one line.
        FitCase{"TwoCharacters", 100, 30, "确定", 0, 0, 0, "确定", 15, 5, 20, 15, 0},
        // len 1: r = min(200 / 3, 20) = 20, f 10; B = max(10, 90 / 2) = 45; no pitch;
        // x (100 - 10) / 2 = 45.
        FitCase{"OneSingleByte", 100, 30, "A", 0, 0, 0, "A", 45, 5, 20, 0, 0},
        // Four double-byte characters on two lines: r = 120 / 10 = 12; C = min(120 / 6, 30) = 20
        // >= 12, E 10: size 20, k = 2 x 3 - 2 = 4, s2 2, F = 40; B = max(10, 20 / 4) = 10;
        // y = max(0, 50 / 3) = 16; pitch (60 - 20 - 40) / 2 = 0; row space 90 - 72 = 18;
        // x (60 - 40) / 2 = 10.
        FitCase{"TwoLines", 60, 90, "一二三四", 0, 0, 0, "一二三四", 10, 16, 20, 0, 18},
        // Given size 20 in 60 wide: r = 120 / 10 = 12, f 6. 60 - 12 - 80 < 0: "ABCD..",
        // 60 - 12 - 60 < 0: "AB..", 60 - 12 - 40 >= 0. n 3; B = max(6, 20 / 5) = 6;
        // pitch (60 - 12 - 40) / 3 = 2; x (60 - 6 - 40) / 2 = 7.
        FitCase{"GivenSizeShortens", 60, 30, "ABCDEFGH", 0, 0, 20, "AB..", 7, 5, 20, 2, 0},
        // Double-byte text shortened without splitting a character (even high
        // bytes among the last four: four bytes go) down to "中..": r = 100 / 14 = 7, f 3;
        // n 2, g 0; B = max(3, 10 / 4) = 3; pitch (50 - 6 - 40) / 2 = 2; x (50 - 4 - 40) / 2 = 3.
        FitCase{"GbkShortens", 50, 30, "中文字体测试", 0, 0, 20, "中..", 3, 5, 20, 2, 0},
        // An odd count of high bytes among the last four (文 and c): three bytes go.
        // r = 120 / 7 = 17, f 8; B = max(8, 20 / 4) = 8; pitch (60 - 16 - 40) / 2 = 2;
        // x (60 - 4 - 40) / 2 = 8.
        FitCase{"GbkOddTail", 60, 30, "中文c", 0, 0, 20, "中..", 8, 5, 20, 2, 0},
        // Size 16 is below min(100, 100) / 5 = 20: shortened to "abcdef.." and fitted again:
        // r = 200 / 10 = 20, f 10; n 7; B = max(10, 20 / 9) = 10; pitch (100 - 20 - 80) / 7 = 0;
        // x (100 - 80) / 2 = 10; y (100 - 20) / 2 = 40.
        FitCase{"TooSmallShortensAndRetries", 100, 100, "abcdefghij", 0, 0, 0, "abcdef..", 10, 40, 20, 0, 0},
        // Given margins: r = min((200 - 40) / 4, 30 - 8) = 22 -> 22; f 10, h 4;
        // B = max(10, (100 - 44) / 4) = 14; pitch (100 - 28 - 44) / 2 = 14; x (100 - 28 - 44) / 2 = 14;
        // y (30 - 22) / 2 = 4. Two lines: C = min(320 / 4, 22 / 2) = 11 < 22.
        FitCase{"GivenMargins", 100, 30, "确定", 10, 4, 0, "确定", 14, 4, 22, 14, 0},
        // Too narrow even for two bytes: emptied, (x, y) as they were.
        FitCase{"EmptiedKeepsXY", 10, 30, "ab", 0, 0, 40, "", -7, -7, 0, 0, 0}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(FitTextToBoxEdges, EmptyTextGivesOrigin) {
    char text[4] = "";
    TextStyle style = {};
    style.size = 33;
    int x = 5, y = 5;
    FitTextToBox(100, 30, text, &style, 0, 0, 0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(style.size, 33);  // untouched
}

}  // namespace
