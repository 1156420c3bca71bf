/*
 * Maps a tile id to a cell column in a strip sheet, then chooses the sheet name and source
 * rectangle for a place from its record kind, view, nFace, Orientation and Face. Cell sizes come
 * from the tile layout table that also sizes the table areas. TileSpriteCentre turns an area rect,
 * a place offset and a chosen picture into a sprite centre. Nothing is stored between calls, so
 * the functions can be called in any order.
 */
#include "game/table/tile_pictures.h"

#include "game/rules/tile_layout.h"

namespace {

const int kSuitTiles = 36;  // four copies of nine ranks
const int kFirstHonour = 108;
const int kFirstFlower = 136;
const int kFirstSeason = 144;
const int kFirstBonus = 148;
const int kLastTile = 151;
const int kHonourCell = 27;
const int kFlowerCell = 34;
const int kSeasonCell = 42;

// kFaceSheets is indexed by view. kSideSheets covers only the views below the last, whose standing
// tiles show a side.
const char* const kFaceSheets[kSceneViews] = {"正面中图0", "正面中图1", "正面中图2", "正面中图3"};
const char* const kSideSheets[kSceneViews - 1] = {"侧面0", "侧面1", "侧面2"};
const char kBigSheet[] = "正面大图";
const char kBackSideSeats[] = "背面0";
const char kBackEndSeats[] = "背面1";
const char kWallFaceSide[] = "牌墙正面0";
const char kWallFaceEnd[] = "牌墙正面1";
const char kWallBackSide[] = "牌墙背面0";
const char kWallBackEnd[] = "牌墙背面1";

// Views 0 and 2 sit at the sides of the table, 1 and 3 at its ends.
bool IsSideView(int view) { return view == 0 || view == 2; }

// The x offset of a column in a strip of equal cells.
int Cell(int column, int stride) { return column * stride; }

// The cell size of the face-up laid sheet of a view.
void LyingCell(int view, const int (&t)[kTileLayoutEntries], int* w, int* h) {
    switch (view) {
        case 0:
            *w = t[TileLayout::LyingW0];
            *h = t[TileLayout::LyingFace0] + t[TileLayout::LyingEdge0];
            break;
        case 1:
            *w = t[TileLayout::LyingW1];
            *h = t[TileLayout::LyingFace1] + t[TileLayout::LyingEdge1];
            break;
        case 2:
            *w = t[TileLayout::LyingW2];
            *h = t[TileLayout::LyingFace2] + t[TileLayout::LyingEdge2];
            break;
        default:
            *w = t[TileLayout::LyingW3];
            *h = t[TileLayout::LyingFace3] + t[TileLayout::LyingEdge3];
            break;
    }
}

// The default covers view 2. The own view never reaches here, because its standing tiles use the
// big sheet.
void SideCell(int view, const int (&t)[kTileLayoutEntries], int* w, int* h) {
    switch (view) {
        case 0:
            *w = t[TileLayout::StandWidth0];
            *h = t[TileLayout::StandRise0] + t[TileLayout::StandStep0];
            break;
        case 1:
            *w = t[TileLayout::StandW1];
            *h = t[TileLayout::StandEdge1] + t[TileLayout::StandFace1];
            break;
        default:
            *w = t[TileLayout::StandWidth2];
            *h = t[TileLayout::StandRise2] + t[TileLayout::StandStep2];
            break;
    }
}

TilePicture FaceUpLying(int sheetView, int face, const int (&t)[kTileLayoutEntries]) {
    TilePicture p = {kFaceSheets[sheetView], 0, 0, 0, 0};
    LyingCell(sheetView, t, &p.width, &p.height);
    p.sourceX = Cell(FaceColumn(face), p.width);
    return p;
}

// The sheet follows whether view is a side or an end seat; the cell size follows sizeView. Source
// x is 0, the only cell used.
TilePicture FaceDownLying(int view, int sizeView, const int (&t)[kTileLayoutEntries]) {
    TilePicture p = {IsSideView(view) ? kBackSideSeats : kBackEndSeats, 0, 0, 0, 0};
    LyingCell(sizeView, t, &p.width, &p.height);
    return p;
}

TilePicture Big(int face, const int (&t)[kTileLayoutEntries]) {
    const int w = t[TileLayout::OwnTileW];
    return {kBigSheet, Cell(FaceColumn(face), w), 0, w, t[TileLayout::OwnTileH]};
}

// A face-up wall tile picks its Face column; a face-down one takes cell 0.
TilePicture Wall(int view, const TileRecord& place, const int (&t)[kTileLayoutEntries]) {
    const bool up = place.nFace != 0;
    if (IsSideView(view)) {
        const int stride = t[TileLayout::WallSideWidth];
        return {up ? kWallFaceSide : kWallBackSide, up ? Cell(FaceColumn(place.Face), stride) : 0, 0,
                t[TileLayout::WallLift] + t[TileLayout::WallSideStep], stride};
    }
    const int stride = t[TileLayout::WallEndStep];
    return {up ? kWallFaceEnd : kWallBackEnd, up ? Cell(FaceColumn(place.Face), stride) : 0, 0,
            t[TileLayout::WallEndHeight], t[TileLayout::WallLift] + stride};
}

}  // namespace

// Example: id 40 gives 40 % 9 + 1 * 9 = 13. Id 120 gives (120 - 108) % 7 + 27 = 32.
int FaceColumn(int t) {
    if (t == kFaceDownTile) return kFaceDownCell;
    if (t < 0 || t > kLastTile) return 0;
    if (t < kFirstHonour) return t % 9 + (t / kSuitTiles) * 9;
    if (t < kFirstFlower) return (t - kFirstHonour) % 7 + kHonourCell;
    if (t < kFirstSeason) return (t - kFirstFlower) % 8 + kFlowerCell;
    if (t < kFirstBonus) return (t - kFirstSeason) % 4 + kSeasonCell;
    return kFaceDownCell;
}

bool SelectTilePicture(int kind, const TileRecord& place, const int (&t)[kTileLayoutEntries],
                       TilePicture* out) {
    const int v = place.View;
    if (!out || v < 0 || v >= kSceneViews) return false;
    switch (kind) {
        case kRecordWall:
            *out = Wall(v, place, t);
            return true;
        case kRecordStanding:
            if (v == kSceneViews - 1) {
                *out = Big(place.Face, t);
                return true;
            }
            if (place.nFace == 2) {
                *out = {kSideSheets[v], 0, 0, 0, 0};
                SideCell(v, t, &out->width, &out->height);
                return true;
            }
            if (place.nFace == 1) {
                *out = FaceUpLying(v, place.Face, t);
                return true;
            }
            return false;
        // A face-down laid tile uses view 0's cell size at side views and view 1's at end views. A
        // face-up one with Orientation 1 uses view 3's sheet.
        case kRecordLaid:
            if (place.nFace == 0) {
                *out = FaceDownLying(v, IsSideView(v) ? 0 : 1, t);
            } else {
                // The sheet of the view whose own laid tiles have this orientation.
                *out = FaceUpLying((place.Orientation + 2) & 3, place.Face, t);
            }
            return true;
        case kRecordDiscard:
            *out = place.nFace == 0 ? FaceDownLying(v, v, t) : FaceUpLying(v, place.Face, t);
            return true;
        case kRecordShown:
            *out = FaceUpLying(v, place.Face, t);
            return true;
        case kRecordBigTile:
            *out = Big(place.Face, t);
            return true;
        default:
            return false;
    }
}

// Example: area left 100, place X 20, width 40 gives 100 + 20 + 20 + 1 = 141. Hand and laid places
// get no extra pixel. Big tiles use the area corner alone.
POINT TileSpriteCentre(int kind, const RECT& area, const TileRecord& place, const TilePicture& picture) {
    const bool hand = kind == kRecordStanding || kind == kRecordLaid;
    const int extra = hand ? 0 : 1;
    const int x = kind == kRecordBigTile ? 0 : place.X;
    const int y = kind == kRecordBigTile ? 0 : place.Y;
    POINT centre = {area.left + x + picture.width / 2 + extra, area.top + y + picture.height / 2 + extra};
    return centre;
}
