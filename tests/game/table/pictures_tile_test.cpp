// Which tile sheet cell a tile place shows, and where its sprite's centre lies.
#include <gtest/gtest.h>

#include <string>

#include "game/rules/tile_layout.h"
#include "game/table/tile_pictures.h"

namespace {

TEST(TileFaceColumn, CellsOfEveryRange) {
    struct Case {
        int tile;
        int cell;
    };
    const Case cases[] = {
        {0, 0},    {35, 8},   {36, 9},   {39, 12},  {45, 9},   {71, 17},  {72, 18},  {107, 26}, {108, 27},
        {114, 33}, {115, 27}, {135, 33}, {136, 34}, {137, 35}, {143, 41}, {144, 42}, {145, 43}, {147, 45},
        {148, 46}, {150, 46}, {151, 46}, {200, 46}, {152, 0},  {199, 0},  {201, 0},  {-1, 0},   {-5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.cell, FaceColumn(c.tile)) << "tile " << c.tile;
}

// Value-initialising the record leaves X, Y and every field not set here at zero, so cases differ
// only in view, face, nFace and orientation, which defaults to 0.
TileRecord Place(int view, int face, int nFace, int orientation = 0) {
    TileRecord r = {};
    r.View = view;
    r.Face = face;
    r.nFace = nFace;
    r.Orientation = orientation;
    return r;
}

// One expected selection: small is the flag handed to FillTileLayoutTable, kind is the record
// kind, and sheet, sourceX, width and height are what SelectTilePicture must write.
struct PictureCase {
    const char* what;
    int small;
    int kind;
    TileRecord place;
    const char* sheet;
    int sourceX, width, height;
};

// The layout flag decides the standing own-seat tile's size (54 by 77 normal, 42 by 60 compact),
// face-down places take cell 0 of a back sheet, and the two face-up laid tiles of view 3 differ
// only in orientation: 0 gives the view-2 middle sheet, 1 the view-3 one.
TEST(TilePictureSelection, SheetCellAndSizeByPlace) {
    // Face 5 is cell 5; face 45 (一条, the flower) is cell 9; 110 is 西, cell 29.
    const PictureCase cases[] = {
        {"discard of view 0", 0, kRecordDiscard, Place(0, 5, 1), "正面中图0", 5 * 33, 33, 21 + 11},
        {"discard of view 3", 0, kRecordDiscard, Place(3, 5, 1), "正面中图3", 5 * 26, 26, 25 + 11},
        {"face-down discard of view 2", 0, kRecordDiscard, Place(2, 5, 0), "背面0", 0, 33, 32},
        {"face-down discard of view 1", 0, kRecordDiscard, Place(1, 5, 0), "背面1", 0, 26, 36},
        {"own flower 一条, normal", 0, kRecordStanding, Place(3, 45, 1), "正面大图", 9 * 54, 54, 77},
        {"own flower 一条, compact", 1, kRecordStanding, Place(3, 45, 1), "正面大图", 9 * 42, 42, 60},
        {"side seat's tile from the side", 0, kRecordStanding, Place(0, 5, 2), "侧面0", 0, 19, 23 + 26},
        {"top seat's tile from the side", 0, kRecordStanding, Place(1, 5, 2), "侧面1", 0, 26, 12 + 25},
        {"right seat's tile shown", 0, kRecordStanding, Place(2, 45, 1), "正面中图2", 9 * 33, 33, 32},
        {"碰 tile claimed from view 0", 0, kRecordLaid, Place(3, 110, 1, 0), "正面中图2", 29 * 33, 33, 32},
        {"own 碰 tile", 0, kRecordLaid, Place(3, 110, 1, 1), "正面中图3", 29 * 26, 26, 36},
        {"face-down meld of view 0", 0, kRecordLaid, Place(0, 110, 0, 2), "背面0", 0, 33, 32},
        {"face-down meld of view 3", 0, kRecordLaid, Place(3, 110, 0, 1), "背面1", 0, 26, 36},
        {"shown row of view 1", 0, kRecordShown, Place(1, 45, 1), "正面中图1", 9 * 26, 26, 36},
        {"big tile", 1, kRecordBigTile, Place(2, 5, 1), "正面大图", 5 * 42, 42, 60},
        {"side wall face up", 0, kRecordWall, Place(0, 5, 1), "牌墙正面0", 5 * 22, 10 + 13, 22},
        {"side wall face down", 0, kRecordWall, Place(2, 5, 0), "牌墙背面0", 0, 23, 22},
        {"end wall face up", 0, kRecordWall, Place(3, 5, 1), "牌墙正面1", 5 * 17, 16, 10 + 17},
        {"end wall face down", 0, kRecordWall, Place(1, 5, 0), "牌墙背面1", 0, 16, 27},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh zeroed table per case keeps the compact flag of one case out of the next.
        int layout[kTileLayoutEntries] = {};
        FillTileLayoutTable(layout, c.small);
        TilePicture p = {};
        // ASSERT leaves the whole test at the first case with no picture, so the cases after it go
        // unchecked.
        ASSERT_TRUE(SelectTilePicture(c.kind, c.place, layout, &p));
        EXPECT_EQ(std::string(c.sheet), p.sheet);
        EXPECT_EQ(c.sourceX, p.sourceX);
        // Every expected cell lies on the sheet's top row, so only sourceX moves.
        EXPECT_EQ(0, p.sourceY);
        EXPECT_EQ(c.width, p.width);
        EXPECT_EQ(c.height, p.height);
    }
}

// Each call differs from a valid place in one thing: nFace 0 for a view-0 standing tile, nFace 3,
// views 4 and -1 outside 0 to 3, and kind 0.
TEST(TilePictureSelection, BadPlacesHaveNoPicture) {
    int layout[kTileLayoutEntries] = {};
    FillTileLayoutTable(layout, 0);
    TilePicture p = {};
    EXPECT_FALSE(SelectTilePicture(kRecordStanding, Place(0, 5, 0), layout, &p));  // side seat, nFace 0
    EXPECT_FALSE(SelectTilePicture(kRecordStanding, Place(1, 5, 3), layout, &p));
    EXPECT_FALSE(SelectTilePicture(kRecordDiscard, Place(4, 5, 1), layout, &p));
    EXPECT_FALSE(SelectTilePicture(kRecordDiscard, Place(-1, 5, 1), layout, &p));
    EXPECT_FALSE(SelectTilePicture(0, Place(0, 5, 1), layout, &p));
}

// Discards: left 100 + X 26 + half width 13 + 1 = 140, top 200 + Y 8 + half height 18 + 1 = 227;
// shown and wall tiles match, standing and laid tiles drop the extra pixel, and the big tile
// ignores X and Y.
TEST(TilePictureSelection, CentreHasOnePixelMoreExceptInTheHand) {
    const RECT area = {100, 200, 400, 300};
    TileRecord r = Place(3, 5, 1);
    r.X = 26;
    r.Y = 8;
    const TilePicture p = {"正面中图3", 0, 0, 26, 36};
    struct Case {
        int kind;
        int x, y;
    };
    const Case cases[] = {
        {kRecordDiscard, 100 + 26 + 13 + 1, 200 + 8 + 18 + 1},
        {kRecordShown, 140, 227},
        {kRecordWall, 140, 227},
        {kRecordStanding, 139, 226},
        {kRecordLaid, 139, 226},
        {kRecordBigTile, 100 + 13 + 1, 200 + 18 + 1},
    };
    for (const Case& c : cases) {
        const POINT centre = TileSpriteCentre(c.kind, area, r, p);
        EXPECT_EQ(c.x, centre.x) << "kind " << c.kind;
        EXPECT_EQ(c.y, centre.y) << "kind " << c.kind;
    }
}

}  // namespace
