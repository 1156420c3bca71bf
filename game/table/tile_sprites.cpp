// Drawing of the discard rows, the shown rows and the big tiles with pool
// sprites.
#include "engine/entities/picture_entity.h"
#include "engine/media/resource_manager.h"
#include "game/scene/mj_table_scene.h"
#include "game/table/tile_pictures.h"

namespace {

const double kLockedTileAlpha = 0.6;
const double kJokerTileAlpha = 0.7;
const COLORREF kJokerTint = 0x120AF5;

}  // namespace

// Returns false only when no picture fits the record. An empty slot, a record not in use, a
// nonzero nObject or a missing sprite all count as done and return true.
bool MahjongTableScene::DrawTilePlace(int kind, int view, int index, const RECT& area) {
    TileRecord* record = GetTileRecord(kind, view, index);
    if (!record || !record->InUse || record->nObject != 0) return true;
    // Both standing and laid requests take their kind from the record's Standing flag, so a laid
    // request for a standing record draws the standing picture.
    if (kind == kRecordStanding || kind == kRecordLaid)
        kind = record->Standing ? kRecordStanding : kRecordLaid;
    TilePicture picture = {};
    if (!SelectTilePicture(kind, *record, m_tileLayout, &picture)) return false;
    const int n = BindTileRecord(kind, view, index);
    EntitySlot* slot = Slot(n);
    Entity* sprite = slot ? Sprite(slot->spriteId) : nullptr;
    if (!sprite) return true;
    const int pictureId = GetResourceManager()->FindImageId(picture.sheet);
    BitSingle::SetImage(sprite, pictureId, picture.sourceX, picture.sourceY, picture.width, picture.height,
                        kSceneNoColour);
    if (kind == kRecordStanding || kind == kRecordLaid) {
        // Only the own hand shows locked tiles dimmed and jokers tinted.
        if (view == kViewOwn && record->Locked) {
            BitSingle::SetBackColor(sprite, 0);
            sprite->SetAlpha(kLockedTileAlpha);
        } else if (view == kViewOwn && IsJokerTile(record->Face)) {
            BitSingle::SetBackColor(sprite, kJokerTint);
            sprite->SetAlpha(kJokerTileAlpha);
        }
    }
    // The sprite takes the size of the picture rectangle cut from the sheet.
    sprite->SetSize(picture.width, picture.height);
    sprite->SetZ(record->Z);
    const POINT centre = TileSpriteCentre(kind, area, *record, picture);
    MoveEntity(sprite, centre.x, centre.y);
    ShowEntity(sprite, 1);
    return true;
}

void MahjongTableScene::DrawTilePlaces(int kind, int view, int count, const RECT& area) {
    // Return values are dropped: a record without a picture is skipped and the rest of the row is
    // still drawn.
    for (int i = 0; i < count; ++i) DrawTilePlace(kind, view, i, area);
}

void MahjongTableScene::RefreshDiscards(int view) {
    CheckTileBindings();
    RECT area;
    GetDiscardRect(view, &area);
    DrawTilePlaces(kRecordDiscard, view, kDiscardRecords, area);
}

void MahjongTableScene::RefreshShownRow(int view) {
    CheckTileBindings();
    RECT area;
    GetShownRowRect(view, &area);
    DrawTilePlaces(kRecordShown, view, kShownRecords, area);
}

void MahjongTableScene::RefreshBigTile(int view) {
    CheckTileBindings();
    RECT area;
    GetBigTileRect(view, &area);
    // The big tile area holds a single record, index 0.
    DrawTilePlaces(kRecordBigTile, view, 1, area);
}
