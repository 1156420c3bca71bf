/*
 * Fills the 33-entry tile layout table in one pass. The own-tile width and height come from the
 * screen mode, and the other 30 positions come from one fixed list. Position 28 is not in that
 * list, so it keeps whatever the caller had there.
 */
#include "game/rules/tile_layout.h"

namespace {

struct LayoutValue {
    int position;
    int value;
};

// Every entry but the own tile size, the same in both screen modes.
const LayoutValue kFixedSizes[] = {
    {TileLayout::WallSideStep, 13},  {TileLayout::WallSideWidth, 22}, {TileLayout::WallEndStep, 17},
    {TileLayout::WallEndHeight, 16}, {TileLayout::WallLift, 10},      {TileLayout::LyingFace0, 21},
    {TileLayout::LyingW0, 33},       {TileLayout::LyingEdge0, 11},    {TileLayout::LyingW1, 26},
    {TileLayout::LyingFace1, 25},    {TileLayout::LyingEdge1, 11},    {TileLayout::LyingFace2, 21},
    {TileLayout::LyingW2, 33},       {TileLayout::LyingEdge2, 11},    {TileLayout::LyingW3, 26},
    {TileLayout::LyingFace3, 25},    {TileLayout::LyingEdge3, 11},    {TileLayout::StandStep0, 26},
    {TileLayout::StandRise0, 23},    {TileLayout::StandWidth0, 19},   {TileLayout::StandW1, 26},
    {TileLayout::StandFace1, 25},    {TileLayout::StandEdge1, 12},    {TileLayout::StandStep2, 26},
    {TileLayout::StandRise2, 23},    {TileLayout::StandWidth2, 19},   {TileLayout::ButtonCellW, 40},
    {TileLayout::ButtonCellH, 40},   {TileLayout::SysCellW, 30},      {TileLayout::SysCellH, 30},
};

const int kCompactOwnTileW = 42;
const int kCompactOwnTileH = 60;
const int kNormalOwnTileW = 54;
const int kNormalOwnTileH = 77;

}  // namespace

// Each listed position appears only once, so the order of the list has no effect on the result.
void FillTileLayoutTable(int (&table)[kTileLayoutEntries], int smallScreen) {
    // Any nonzero smallScreen selects the compact own tile (42×60); zero selects the normal one
    // (54×77).
    table[TileLayout::OwnTileW] = smallScreen ? kCompactOwnTileW : kNormalOwnTileW;
    table[TileLayout::OwnTileH] = smallScreen ? kCompactOwnTileH : kNormalOwnTileH;
    for (const LayoutValue& entry : kFixedSizes) table[entry.position] = entry.value;
}
