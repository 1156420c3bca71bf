// Which tile sheet and which cell a tile place shows, and where its sprite
// lies. The sheets are strips of equal cells, one per face column.
#pragma once

#include <windows.h>

#include "game/scene/mj_table_scene.h"
#include "game/rules/tile_record.h"

// Cells of a tile sheet: 0..46; 46 is the face-down cell.
const int kTileSheetCells = 47;
const int kFaceDownCell = 46;

// The cell of a TileId in a tile sheet; 0 for ids that are no tile.
int FaceColumn(int tileId);

// A cell of a tile sheet: the sheet's resource name and the source rectangle.
struct TilePicture {
    const char* sheet;
    int sourceX;
    int sourceY;
    int width;
    int height;
};

// The picture of a place of a record kind, from the place's View, nFace,
// Orientation and Face and the tile layout table. False for a view outside
// 0..3, an unknown kind, and a side seat's standing tile whose nFace is
// neither 1 nor 2 (bad game data).
bool SelectTilePicture(int kind, const TileRecord& place, const int (&layout)[kTileLayoutEntries],
                       TilePicture* out);

// The sprite's centre: the area's top-left corner plus the place's offset
// plus half the cell, one pixel more for every kind but the hand places.
POINT TileSpriteCentre(int kind, const RECT& area, const TileRecord& place, const TilePicture& picture);
