// Drawing of the discard rows, the shown rows and the big tiles with pool
// sprites.
#include "engine/picture_entity.h"
#include "engine/resource_manager.h"
#include "game/mj_table_scene.h"
#include "game/tile_pictures.h"

// Draws the first count records of one kind and view in area. The kind is used as given, and no
// alpha or tint is applied.
void MahjongTableScene::DrawTilePlaces(int kind, int view, int count, const RECT& area) {
  for (int i = 0; i < count; ++i) {
    TileRecord* record = GetTileRecord(kind, view, i);
    // Empty, unused or nObject-holding records, and below them records with no picture or sprite,
    // are skipped and the loop goes on.
    if (!record || !record->InUse || record->nObject != 0) continue;
    TilePicture picture = {};
    if (!SelectTilePicture(kind, *record, m_tileLayout, &picture)) continue;
    const int n = BindTileRecord(kind, view, i);
    EntitySlot* slot = Slot(n);
    Entity* sprite = slot ? Sprite(slot->spriteId) : nullptr;
    if (!sprite) continue;
    const int pictureId = GetResourceManager()->FindImageId(picture.sheet);
    BitSingle::SetImage(sprite, pictureId, picture.sourceX, picture.sourceY, picture.width,
                        picture.height, kSceneNoColour);
    // The sprite takes the size of the picture rectangle cut from the sheet.
    sprite->SetSize(picture.width, picture.height);
    // Depth comes from the record, so overlapping tiles stack by their own Z.
    sprite->SetZ(record->Z);
    const POINT centre = TileSpriteCentre(kind, area, *record, picture);
    MoveEntity(sprite, centre.x, centre.y);
    ShowEntity(sprite, 1);
  }
}

void MahjongTableScene::RefreshDiscards(int view) {
  CheckTileBindings();
  RECT area;
  GetDiscardRect(view, &area);
  // Every discard record of the view is visited, in index order.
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
