// The table layout: the tile layout table in both screen modes, and the
// areas of every view position computed from the world size.
#include <gtest/gtest.h>

#include "game/scene/game_table_scene.h"
#include "game/rules/tile_layout.h"
#include "tests/fixtures/engine/engine_test_host.h"
#include "tests/fixtures/engine/fake_app_services.h"

namespace {

// Rectangles are compared field by field.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult RectIs(const char* what, const RECT& got, RECT want) {
    // The label names which area failed, since one test checks many rectangles.
    if (SameRect(got, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << ": got {" << got.left << ", " << got.top << ", " << got.right << ", " << got.bottom
           << "}, want {" << want.left << ", " << want.top << ", " << want.right << ", " << want.bottom
           << "}";
}

// Every entry except positions 0 and 1 is the same in both modes. Those two hold the own tile
// width and height: 42 x 60 compact, 54 x 77 normal.
TEST(LayoutTable, ValuesInBothScreenModes) {
    struct Entry {
        int position;
        int value;
    };
    // Every entry but the own tile size and the unused position 28.
    const Entry fixed[] = {{2, 13},  {3, 22},  {4, 17},  {5, 16},  {6, 10},  {7, 21},  {8, 33},  {9, 11},
                           {10, 26}, {11, 25}, {12, 11}, {13, 21}, {14, 33}, {15, 11}, {16, 26}, {17, 25},
                           {18, 11}, {19, 26}, {20, 23}, {21, 19}, {22, 26}, {23, 25}, {24, 12}, {25, 26},
                           {26, 23}, {27, 19}, {29, 40}, {30, 40}, {31, 30}, {32, 30}};
    struct Mode {
        int small;
        int ownW, ownH;
    };
    for (const Mode& m : {Mode{1, 42, 60}, Mode{0, 54, 77}}) {
        SCOPED_TRACE(m.small);
        int table[kTileLayoutEntries];
        // The -7 sentinel shows which positions the fill leaves untouched.
        for (int& v : table) v = -7;
        FillTileLayoutTable(table, m.small);
        EXPECT_EQ(m.ownW, table[0]);
        EXPECT_EQ(m.ownH, table[1]);
        for (const Entry& e : fixed) EXPECT_EQ(e.value, table[e.position]) << "position " << e.position;
        // Position 28 is never written in either mode.
        EXPECT_EQ(-7, table[28]);
    }
}

// This scene fills its layout table from the app's small-screen flag, using 0 when there are no
// app services. The system bar height it reports is the one the test sets.
class LayoutScene : public GameTableScene {
public:
    int barHeight = 0;
    void LoadResources() override {
        AppServices* app = GetAppServices();
        FillTileLayoutTable(m_tileLayout, app ? app->IsSmallScreen() : 0);
    }
    int GetSystemBarHeight() override { return barHeight; }
};

struct AreaCase {
    int small;
    int clientW, clientH;
    int bar;  // system bar height (normal mode margin - 4)
};

class LayoutAreas : public ::testing::TestWithParam<AreaCase> {};

// The bar height and the host's view pointer are set before Attach. The world size is only
// available after FirstUpdate, and every expected rectangle below is computed from it.
TEST_P(LayoutAreas, EveryViewFromTheWorldSize) {
    const AreaCase c = GetParam();
    FakeAppServices app;
    app.header.chair = 0;
    app.smallScreen = c.small;
    LayoutScene scene;
    scene.barHeight = c.bar;
    scene.SetPlayerCount(3);
    EngineTestHost host(c.clientW, c.clientH);
    app.tableView = &host;
    ASSERT_TRUE(host.Attach(&scene));
    host.FirstUpdate();

    const int W = scene.GetWorldWidth();
    const int H = scene.GetWorldHeight();
    ASSERT_GT(W, 0);
    ASSERT_GT(H, 0);
    const bool small = c.small != 0;
    const int ownW = small ? 42 : 54, ownH = small ? 60 : 77;
    const int lift = small ? 10 : 30;

    // Centre 212 x 120, lifted.
    const RECT centre = {W / 2 - 106, H / 2 - 60 - lift, W / 2 - 106 + 212, H / 2 - 60 - lift + 120};
    RECT r;
    scene.GetCentreRect(&r);
    EXPECT_TRUE(RectIs("centre", r, centre));
    scene.GetInfoRect(&r);
    EXPECT_TRUE(RectIs("info", r, {centre.left + 96, centre.top, centre.right, centre.bottom}));

    // Hands: side hands 19 x 26 + 10 = 504 long, 49 deep; own 17 tiles + 12.
    const int sideL = 504, sideT = 49;
    // The own hand's depth is the tile height plus 10.
    const int ownL = 17 * ownW + 12, ownT = ownH + 10;
    EXPECT_EQ(sideL, scene.GetHandLength(0));
    EXPECT_EQ(ownL, scene.GetHandLength(3));
    EXPECT_EQ(ownT, scene.GetHandThickness(3));
    // The margin from the window edge is 10 in compact mode and the bar height plus 4 otherwise,
    // so a bar of 26 gives 30. The side hands are also raised by s.
    const int m = small ? 10 : c.bar + 4;
    const int s = small ? 26 : 40;
    const RECT hand[4] = {
        {m, H / 2 - sideL / 2 - s, m + sideT, H / 2 - sideL / 2 - s + sideL},
        {W / 2 - sideL / 2, m, W / 2 - sideL / 2 + sideL, m + sideT},
        {W - m - sideT, H / 2 - sideL / 2 - s, W - m, H / 2 - sideL / 2 - s + sideL},
        {W / 2 - ownL / 2, H - m - ownT, W / 2 - ownL / 2 + ownL, H - m},
    };
    for (int v = 0; v < 4; ++v) {
        scene.GetHandRect(v, &r);
        EXPECT_TRUE(RectIs("hand", r, hand[v])) << "view " << v;
    }
    // At a world width of 1024, ownL = 17 x 54 + 12 = 930, so the own hand's left edge is 512 -
    // 465 = 47.
    if (!small && W == 1024) {
        EXPECT_EQ(47, hand[3].left);
    }
    // These offsets are fixed per view and differ by mode only at view 3.
    EXPECT_EQ(16, scene.GetMeldOffsetX(2));
    EXPECT_EQ(0, scene.GetMeldOffsetX(0));
    EXPECT_EQ(11, scene.GetMeldOffsetY(1));
    EXPECT_EQ(small ? 17 : 25, scene.GetMeldOffsetY(3));

    // Wall: 17 stacks for each seated chair; own chair 0, so view 0 is chair
    // 1 (start 0), view 2 chair 2 (start 34), view 3 chair 0 (start 68).
    const int starts[4] = {0, 0, 34, 68};
    // View 1 has no stacks with three players, so its start is not checked.
    const int stacks[4] = {17, 0, 17, 17};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(stacks[v], scene.GetWallStacks(v)) << "view " << v;
        if (stacks[v]) {
            EXPECT_EQ(starts[v], scene.GetWallStart(v)) << "view " << v;
        }
    }
    // A side wall is 22 wide and n x 13 + 20 = 241 tall. The own wall is 17 x 17 = 289 wide and
    // centred under the centre rectangle. View 1 has zero width because it has no stacks.
    const int n = 17;
    const RECT wall[4] = {
        {centre.left - 22, centre.bottom - 20 - n * 13, centre.left, centre.bottom},
        {centre.right, centre.top - 20 - 16, centre.right, centre.top},  // no stacks
        {centre.right, centre.bottom - 20 - n * 13, centre.right + 22, centre.bottom},
        {centre.left + 106 - (n * 17) / 2, centre.bottom, centre.left + 106 - (n * 17) / 2 + n * 17,
         centre.bottom + 16 + 20},
    };
    for (int v = 0; v < 4; ++v) {
        scene.GetWallRect(v, &r);
        EXPECT_TRUE(RectIs("wall", r, wall[v])) << "view " << v;
    }

    // Discard rows against the walls: 66 x 221 at the sides, 260 x 61 at the ends.
    const int g = small ? 2 : 10;
    // Each discard area sits g outside its wall. The side areas are 66 x 221, their bottom 10
    // above the wall's bottom. The end areas are 260 x 61, with view 3's area centred on its wall.
    const RECT discard[4] = {
        {wall[0].left - g - 66, wall[0].bottom - 10 - 221, wall[0].left - g, wall[0].bottom - 10},
        {wall[1].right - g - 260, wall[1].top - g - 61, wall[1].right - g, wall[1].top - g},
        {wall[2].right + g, wall[2].bottom - 10 - 221, wall[2].right + g + 66, wall[2].bottom - 10},
        {wall[3].left + (wall[3].right - wall[3].left) / 2 - 130, wall[3].bottom + g,
         wall[3].left + (wall[3].right - wall[3].left) / 2 - 130 + 260, wall[3].bottom + g + 61},
    };
    for (int v = 0; v < 4; ++v) {
        scene.GetDiscardRect(v, &r);
        EXPECT_TRUE(RectIs("discard", r, discard[v])) << "view " << v;
    }

    // Shown rows of 23 places.
    RECT shown[4];
    // In compact mode views 1, 2 and 3 are anchored to discard areas, and view 0 lies 21 below its
    // hand's top. In normal mode every row is anchored to its hand. A side row is 23 x 21 + 11 =
    // 494 long, and an end row is 23 x 26 = 598 wide.
    if (small) {
        shown[0] = {hand[0].right, hand[0].top + 21, hand[0].right + 33, hand[0].top + 21 + 23 * 21 + 11};
        shown[2] = {hand[2].left - 33, discard[3].bottom - 30 - 23 * 21 - 11, hand[2].left,
                    discard[3].bottom - 30};
        shown[1] = {discard[2].right - 23 * 26, hand[1].bottom, discard[2].right, hand[1].bottom + 36};
        shown[3] = {discard[0].left, hand[3].top - 36, discard[0].left + 23 * 26, hand[3].top};
    } else {
        shown[0] = {hand[0].right, hand[0].top, hand[0].right + 33, hand[0].top + 23 * 21 + 11};
        shown[2] = {hand[2].left - 33, hand[2].bottom - 50 - 23 * 21 - 11, hand[2].left, hand[2].bottom - 50};
        shown[1] = {hand[1].right - 23 * 26, hand[1].bottom, hand[1].right, hand[1].bottom + 36};
        shown[3] = {hand[3].left + 40, hand[3].top - 36, hand[3].left + 40 + 23 * 26, hand[3].top};
    }
    for (int v = 0; v < 4; ++v) {
        scene.GetShownRowRect(v, &r);
        EXPECT_TRUE(RectIs("shown", r, shown[v])) << "view " << v;
    }

    // Big tiles, 24 from the hand (44 at the sides).
    const RECT big[4] = {
        {hand[0].right + 44, hand[0].top + (sideL - ownH) / 2, hand[0].right + 44 + ownW,
         hand[0].top + (sideL - ownH) / 2 + ownH},
        {hand[1].left + (sideL - ownW) / 2, hand[1].bottom + 24, hand[1].left + (sideL - ownW) / 2 + ownW,
         hand[1].bottom + 24 + ownH},
        {hand[2].left - 44 - ownW, hand[2].top + (sideL - ownH) / 2, hand[2].left - 44,
         hand[2].top + (sideL - ownH) / 2 + ownH},
        {hand[3].left + (ownL - ownW) / 2, hand[3].top - 24 - ownH, hand[3].left + (ownL - ownW) / 2 + ownW,
         hand[3].top - 24},
    };
    // Big tiles are centred along their hand, 44 out from side hands and 24 out from end hands. At
    // a normal-mode side hand this gives (504 - 77) / 2 = 213 down from the hand's top.
    for (int v = 0; v < 4; ++v) {
        scene.GetBigTileRect(v, &r);
        EXPECT_TRUE(RectIs("big tile", r, big[v])) << "view " << v;
    }

    // Outside the views: empty.
    scene.GetHandRect(4, &r);
    // A view index past 3 yields an empty rectangle rather than an area.
    EXPECT_TRUE(RectIs("view 4", r, {0, 0, 0, 0}));
    // The host pointer is cleared from the app services before the host goes out of scope.
    scene.Cleanup();
    app.tableView = nullptr;
}

// The compact case has no system bar; the normal case has a bar of 26.
INSTANTIATE_TEST_SUITE_P(BothScreens, LayoutAreas,
                         ::testing::Values(AreaCase{1, 800, 600, 0}, AreaCase{0, 1024, 768, 26}));

// Each section gets size / 6 stacks, and the leftover records go out as extra stacks. With 104, 3
// x 17 stacks use 102 records, so the leftover 2 make one more stack in section 0. With 106 the
// leftover 4 make one more stack each in sections 0 and 3. Section 2 stays 0.
TEST(LayoutWall, SectionsOfOtherSizes) {
    // q = size / 6 stacks per seated section; the rest goes to sections 1 and 4.
    struct Case {
        int size;
        int want[4];
    };
    class SizedScene : public GameTableScene {
    public:
        int size = 0;
        // Only the wall size is overridden, so the section split is tested apart from any layout.
        int GetWallSize() const override { return size; }
    };
    for (const Case& c :
         {Case{102, {17, 17, 0, 17}}, Case{104, {18, 17, 0, 17}}, Case{106, {18, 17, 0, 18}}}) {
        SizedScene scene;
        scene.size = c.size;
        // Starting at -1 shows any section the call fails to write.
        int got[4] = {-1, -1, -1, -1};
        scene.GetWallSections(got);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c.want[i], got[i]) << "size " << c.size << " section " << i;
    }
}

}  // namespace
