// The tile layout table: the pixel sizes of the tile pictures that the table
// layout and the tile drawing read, by position in the table.
#pragma once

// Entries of the table (tile sprite sizes by screen size).
const int kTileLayoutEntries = 33;

struct TileLayout {
    enum : int {
        OwnTileW = 0,
        OwnTileH = 1,
        WallSideStep = 2,
        WallSideWidth = 3,
        WallEndStep = 4,
        WallEndHeight = 5,
        WallLift = 6,
        LyingFace0 = 7,
        LyingW0 = 8,
        LyingEdge0 = 9,
        LyingW1 = 10,
        LyingFace1 = 11,
        LyingEdge1 = 12,
        LyingFace2 = 13,
        LyingW2 = 14,
        LyingEdge2 = 15,
        LyingW3 = 16,
        LyingFace3 = 17,
        LyingEdge3 = 18,
        StandStep0 = 19,
        StandRise0 = 20,
        StandWidth0 = 21,
        StandW1 = 22,
        StandFace1 = 23,
        StandEdge1 = 24,
        StandStep2 = 25,
        StandRise2 = 26,
        StandWidth2 = 27,
        // Position 28 is not used.
        ButtonCellW = 29,
        ButtonCellH = 30,
        SysCellW = 31,
        SysCellH = 32,
    };
};
static_assert(TileLayout::SysCellH + 1 == kTileLayoutEntries, "the table has 33 entries");

// Fills the table for the screen mode (small screen: the compact own tiles).
// Entry 28 is left as it was.
void FillTileLayoutTable(int (&table)[kTileLayoutEntries], int smallScreen);
