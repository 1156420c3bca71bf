// Positions of the tile places inside their areas: wall, hands, discard rows,
// shown rows and big tiles, from the layout tables (normal and compact).
#include <gtest/gtest.h>

#include "game/scene/game_table_scene.h"
#include "game/rules/tile_layout.h"
#include "tests/fixtures/engine/fake_app_services.h"

namespace {

class PlaceScene : public GameTableScene {
public:
    // The layout table must be filled before any Layout call, because every place below is derived
    // from its entries; a nonzero argument selects the compact sizes.
    explicit PlaceScene(int small) { FillTileLayoutTable(m_tileLayout, small); }
    const TileRecord& Wall(int i) const { return m_wall[i]; }
    const TileRecord& Hand(int v, int i) const { return m_hands[v][i]; }
    const TileRecord& Discard(int v, int i) const { return m_discards[v][i]; }
    const TileRecord& Shown(int v, int i) const { return m_shown[v][i]; }
    const TileRecord& Big(int v) const { return m_bigTiles[v]; }
};

struct XYZ {
    int x, y, z;
};

::testing::AssertionResult At(const TileRecord& r, XYZ want) {
    // Only X, Y and Z are compared; View, Face and the other fields are checked separately where a
    // test needs them.
    if (r.X == want.x && r.Y == want.y && r.Z == want.z) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << r.X << ", " << r.Y << ", " << r.Z << "), want ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

// With three players each seated chair owns 17 stacks of two records: the even record is the upper
// tile, the odd one the lower. For example, at the left, j = 0 gives a = 0, so record 0 sits at y
// = 16 x 13 = 208 with z 1400, and record 1 sits at y 217 with z 1200.
TEST(LayoutPlaces, WallStacksByChairAndView) {
    FakeAppServices app;
    app.header.chair = 0;  // view 0 = chair 1, view 2 = chair 2, view 3 = chair 0
    PlaceScene scene(0);
    scene.SetPlayerCount(3);
    scene.LayoutWall();
    const int n = 17;
    for (int j = 0; j < n; ++j) {
        SCOPED_TRACE(j);
        int a = 2 * j;  // chair 1 at the left
        EXPECT_TRUE(At(scene.Wall(a), {0, (n - 1 - j) * 13, 1400 - a}));
        EXPECT_TRUE(At(scene.Wall(a + 1), {0, (n - 1 - j) * 13 + 9, 1200 - a}));
        a = 34 + 2 * j;  // chair 2 at the right
        EXPECT_TRUE(At(scene.Wall(a), {0, j * 13, 1400 + a}));
        EXPECT_TRUE(At(scene.Wall(a + 1), {0, j * 13 + 10, 1200 + a}));
        a = 68 + 2 * j;  // own chair 0
        EXPECT_TRUE(At(scene.Wall(a), {(n - 1 - j) * 17, 0, 1600}));
        EXPECT_TRUE(At(scene.Wall(a + 1), {(n - 1 - j) * 17, 10, 1400}));
    }
    // Records 0..33 go to view 0, 34..67 to view 2 and 68..101 to view 3, so view 1 gets no wall
    // with three players.
    for (int i = 0; i < 102; ++i) EXPECT_EQ(i < 34 ? 0 : (i < 68 ? 2 : 3), scene.Wall(i).View) << i;
    // Records past the 102 seated ones keep all-zero coordinates.
    for (int i = 102; i < kWallRecords; ++i) EXPECT_TRUE(At(scene.Wall(i), {0, 0, 0})) << i;

    // Own chair 2: chair 0 sits at view 0 and keeps wall places 68..101.
    app.header.chair = 2;
    // Laying out again with another own chair reassigns the views of the same record blocks, so
    // views follow the header's chair at each call, not at construction.
    scene.LayoutWall();
    EXPECT_EQ(0, scene.Wall(68).View);
    EXPECT_EQ(3, scene.Wall(34).View);
    EXPECT_EQ(2, scene.Wall(0).View);
}

// Place 0 is the drawn place and sits past place 1, at the far end of the row. In compact mode
// ownW is 42, so ownL = 17 x 42 + 12 = 726. Place 1 then gets X = 726 - 12 - 2 x 42 = 630, and
// place 0 gets X = 726 - 42 = 684, as checked below.
TEST(LayoutPlaces, HandsWithTheDrawnPlaceBeyondPlaceOne) {
    FakeAppServices app;
    app.header.chair = 0;
    for (int small : {1, 0}) {
        SCOPED_TRACE(small);
        app.smallScreen = small;
        PlaceScene scene(small);
        scene.SetPlayerCount(3);
        scene.LayoutHands();
        const int ownW = small ? 42 : 54;
        // L and T are the side hands' length and depth; ownL is the own hand's length, which
        // depends on the mode.
        const int L = 504, T = 49, ownL = 17 * ownW + 12;
        for (int i = 1; i < 17; ++i) {
            SCOPED_TRACE(i);
            // View 0 runs upward as i grows: i = 1 gives y = 504 - 12 - 52 - 23 = 417.
            EXPECT_TRUE(At(scene.Hand(0, i), {0, L - 12 - (i + 1) * 26 - 23, 2400 - i}));
            EXPECT_TRUE(At(scene.Hand(1, i), {26 * i + 10, 0, 2400 + i}));
            EXPECT_TRUE(At(scene.Hand(2, i), {T - 19, 26 * i + 12, 2400 + i}));
            EXPECT_TRUE(At(scene.Hand(3, i), {ownL - 12 - (i + 1) * ownW, 10, 2800 - i}));
            // The own row is laid out face down with one face until tiles are dealt into it.
            EXPECT_EQ(kFaceDownTile, scene.Hand(3, i).Face);
            EXPECT_EQ(1, scene.Hand(3, i).nFace);
            EXPECT_EQ(2, scene.Hand(0, i).nFace);
            EXPECT_EQ(1, scene.Hand(2, i).Standing);
        }
        EXPECT_TRUE(At(scene.Hand(0, 0), {0, L - 23 - 26, 2400}));
        EXPECT_TRUE(At(scene.Hand(1, 0), {0, 0, 2400}));
        EXPECT_TRUE(At(scene.Hand(2, 0), {T - 19, 0, 2400}));
        EXPECT_TRUE(At(scene.Hand(3, 0), {ownL - ownW, 10, 2800}));
        if (small) {
            EXPECT_EQ(630, scene.Hand(3, 1).X);
            EXPECT_EQ(684, scene.Hand(3, 0).X);
        }
        // Places 17..21 only get their view and z; 22.. stay clear.
        EXPECT_TRUE(At(scene.Hand(3, 21), {0, 0, 2800 - 21}));
        // Places 17..21 get their view and z but are not marked standing.
        EXPECT_EQ(0, scene.Hand(3, 21).Standing);
        EXPECT_EQ(3, scene.Hand(3, 21).View);
        EXPECT_TRUE(At(scene.Hand(3, 22), {0, 0, 0}));
    }
}

// The four rows hold 10, 10, 9 and 7 places. The third and fourth rows sit on top at z 200 and
// 300. The third row's places are shifted half a step, so at view 3 place 20 lands at x 13 and y
// 8.
TEST(LayoutPlaces, DiscardRowsOfTenTenNineAndSeven) {
    PlaceScene scene(0);
    scene.LayoutDiscardRows();
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(At(scene.Discard(0, k), {33, 21 * k, 100 + k}));
        EXPECT_TRUE(At(scene.Discard(0, 10 + k), {0, 21 * k, 110 + k}));
        EXPECT_TRUE(At(scene.Discard(1, k), {26 * (9 - k), 25, 100 - k}));
        EXPECT_TRUE(At(scene.Discard(1, 10 + k), {26 * (9 - k), 0, 90 - k}));
        EXPECT_TRUE(At(scene.Discard(2, k), {0, 21 * (9 - k), 100 - k}));
        EXPECT_TRUE(At(scene.Discard(2, 10 + k), {33, 21 * (9 - k), 90 - k}));
        EXPECT_TRUE(At(scene.Discard(3, k), {26 * k, 0, 100 + k}));
        EXPECT_TRUE(At(scene.Discard(3, 10 + k), {26 * k, 25, 110 + k}));
    }
    for (int m = 0; m < 9; ++m) {
        SCOPED_TRACE(m);
        EXPECT_TRUE(At(scene.Discard(0, 20 + m), {16, 21 * m + 6, 200 + m}));
        EXPECT_TRUE(At(scene.Discard(1, 20 + m), {26 * (9 - m) - 13, 8, 200}));
        EXPECT_TRUE(At(scene.Discard(2, 20 + m), {16, 21 * (8 - m) + 4, 200 - m}));
        EXPECT_TRUE(At(scene.Discard(3, 20 + m), {26 * m + 13, 8, 200}));
    }
    for (int j = 0; j < 7; ++j) {
        SCOPED_TRACE(j);
        EXPECT_TRUE(At(scene.Discard(0, 29 + j), {16, 21 * (j + 1) - 4, 300}));
        EXPECT_TRUE(At(scene.Discard(1, 29 + j), {26 * (8 - j), 0, 300}));
        EXPECT_TRUE(At(scene.Discard(2, 29 + j), {16, 21 * (7 - j) + 4, 300}));
        EXPECT_TRUE(At(scene.Discard(3, 29 + j), {26 * j + 26, 0, 300}));
    }
    // Layout only positions the discards; every record keeps its own view and one face and is left
    // unused.
    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < kDiscardRecords; ++i) {
            EXPECT_EQ(v, scene.Discard(v, i).View);
            EXPECT_EQ(1, scene.Discard(v, i).nFace);
            EXPECT_EQ(0, scene.Discard(v, i).InUse);
        }
}

// In compact mode each view's shown row has 23 places at z around 1000. Views 1 and 2 run in
// reverse, so their z falls as the index grows.
TEST(LayoutPlaces, ShownRowsAndBigTiles) {
    PlaceScene scene(1);
    scene.LayoutShownRows();
    scene.ResetBigTiles();
    const int n = 23;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(At(scene.Shown(0, i), {0, 21 * i, 1000 + i}));
        EXPECT_TRUE(At(scene.Shown(1, i), {(n - 1 - i) * 26, 0, 1000 - i}));
        EXPECT_TRUE(At(scene.Shown(2, i), {0, (n - 1 - i) * 21, 1000 - i}));
        EXPECT_TRUE(At(scene.Shown(3, i), {26 * i, 0, 1000 + i}));
    }
    // Place 23, just past the row, is left at zero.
    EXPECT_TRUE(At(scene.Shown(3, n), {0, 0, 0}));
    for (int v = 0; v < 4; ++v) {
        // Reset big tiles sit at the origin with z 3000, above every row laid here.
        EXPECT_TRUE(At(scene.Big(v), {0, 0, 3000}));
        EXPECT_EQ(v, scene.Big(v).View);
        EXPECT_EQ(1, scene.Big(v).nFace);
    }
}

}  // namespace
