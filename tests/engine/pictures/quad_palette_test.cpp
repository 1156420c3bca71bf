/*
 * Tests GlobalPalette on the fixture quad format: a 32-byte name field, a 16-bit entry count, then
 * 3-byte RGB entries. Load returns 0 on success and -1 for any cut-short file, and on failure it
 * keeps the earlier name and count. Load and Set both keep at most 256 entries, and the name keeps
 * at most 31 characters. FindNearest and its COLORREF form pick the nearest entry by a distance
 * with a fixed starting bound.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/pictures/quad_palette.h"
#include "tests/fixtures/pps/pps_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(QuadPalette, LoadsNameCountAndEntries) {
    Bytes rgb;
    // The i * 5 values wrap as uint8_t. The first file stores only 3 entries, while the second
    // stores all 300 so the 256-entry cap can be checked.
    for (int i = 0; i < 300 * 3; ++i) rgb.push_back(static_cast<uint8_t>(i * 5));
    Bytes file = fixtures::WriteQuad("desk", Bytes(rgb.begin(), rgb.begin() + 3 * 3), 3);
    GlobalPalette p;
    ASSERT_EQ(p.Load(file.data(), file.size()), 0);
    EXPECT_STREQ(p.GetName(), "desk");
    EXPECT_EQ(p.GetCount(), 3u);
    EXPECT_EQ(Bytes(p.GetEntries(), p.GetEntries() + 9), Bytes(rgb.begin(), rgb.begin() + 9));

    // More than 256 entries: the first 256 are kept.
    file = fixtures::WriteQuad("big", rgb, 300);
    ASSERT_EQ(p.Load(file.data(), file.size()), 0);
    EXPECT_EQ(p.GetCount(), 256u);
    EXPECT_EQ(p.GetEntries()[255 * 3 + 2], rgb[255 * 3 + 2]);
}

TEST(QuadPalette, NameIsEndedInsideItsField) {
    // The name field is filled with 32 'n' bytes and no NUL, followed by a count of 1 and a single
    // entry.
    Bytes file(32, 'n');
    fixtures::PutU16(&file, 1);
    file.insert(file.end(), {1, 2, 3});
    GlobalPalette p;
    ASSERT_EQ(p.Load(file.data(), file.size()), 0);
    EXPECT_EQ(std::string(p.GetName()), std::string(31, 'n'));
}

TEST(QuadPalette, ShortFileChangesNothing) {
    const Bytes good = fixtures::WriteQuad("keep", {9, 9, 9}, 1);
    GlobalPalette p;
    ASSERT_EQ(p.Load(good.data(), good.size()), 0);
    const Bytes full = fixtures::WriteQuad("other", {1, 2, 3, 4, 5, 6}, 2);
    for (size_t len = 0; len < full.size(); ++len) {
        EXPECT_EQ(p.Load(full.data(), len), -1) << len;
        EXPECT_STREQ(p.GetName(), "keep");
        EXPECT_EQ(p.GetCount(), 1u);
    }
    EXPECT_EQ(p.Load(nullptr, 100), 0);
    EXPECT_STREQ(p.GetName(), "keep");
}

TEST(QuadPalette, SetCopiesAtMost256) {
    std::vector<uint8_t> rgb(400 * 3, 7);
    GlobalPalette p;
    // A 400-entry table and a long name check both limits in one call.
    p.Set(rgb.data(), 400, "a name longer than thirty-one characters in all");
    EXPECT_EQ(p.GetCount(), 256u);
    EXPECT_EQ(std::string(p.GetName()).size(), 31u);
}

struct NearestCase {
    int r, g, b;
    int expected;
};

// Entries 2 and 3 are equal, so exact matches and ties go to the lower index. A colour whose best
// distance is not below 1,000,000 falls back to index 0.
TEST(QuadPalette, FindNearestTable) {
    const uint8_t rgb[] = {0, 0, 0, 255, 255, 255, 10, 20, 30, 10, 20, 30};
    GlobalPalette p;
    p.Set(rgb, 4, "t");
    const NearestCase cases[] = {
        {200, 200, 200, 1},  // 3 x 55^3 = 499,125 below the start
        {128, 128, 128, 0},  // every distance at least 1,000,000: index 0
        {255, 255, 255, 1},  // exact
        {10, 20, 30, 2},     // exact, first of equal entries
        {12, 20, 30, 2},     // distance 8 to both 2 and 3: the first wins
        {5, 5, 5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p.FindNearest(c.r, c.g, c.b), c.expected) << c.r << "," << c.g << "," << c.b;
    }
    // COLORREF: red is the low byte.
    EXPECT_EQ(p.FindNearestColorRef(0x001E140A), 2);
    EXPECT_EQ(p.FindNearestColorRef(0x00808080), 0);
}

}  // namespace
