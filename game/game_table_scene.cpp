/*
 * Sets up the three-seat variant of the Mahjong table scene and wires each hand tile's control to
 * mouse events. BindTileControl stores the tile's slot on its control so that later handlers can
 * map a click back to a hand place. Onlookers get only the hover events. Players also get
 * right-button drag events, plus a click event chosen from where the clock points and what the
 * turn is waiting for.
 */
#include "game/game_table_scene.h"

#include "engine/app_services.h"
#include "game/scene_event_ids.h"

GameTableScene::GameTableScene() { SetSecondCount(kVariantSecondCount); }

GameTableScene::~GameTableScene() = default;

void GameTableScene::BindTileControl(EntitySlot* slot) {
  if (!slot) {
    Log("麻将牌控件设置错误，一个为空的麻将结构!");
    return;
  }
  Control* control = GetPoolControl(slot->control);
  if (!control) {
    Log("麻将牌控件设置错误，麻将控件未绑定!");
    return;
  }
  // OwnPlaceOfControl reads this slot back from the control's user data to find which own hand
  // place was clicked.
  control->SetUserData(slot);
  AppServices* app = GetAppServices();
  if (app && app->IsLookingOn()) {
    SetControlEvent(control, kMouseSlotEnter, kEventLookerTileEnter);
    SetControlEvent(control, kMouseSlotLeave, kEventLookerTileLeave);
    // Onlookers stop here, so their tiles never get drag or click events.
    return;
  }
  SetControlEvent(control, kMouseSlotEnter, kEventTileEnter);
  SetControlEvent(control, kMouseSlotLeave, kEventTileLeave);
  SetControlEvent(control, kMouseSlotRightDown, kEventTileDragStart);
  SetControlEvent(control, kMouseSlotRightUp, kEventTileDragDrop);
  SetControlEvent(control, kMouseSlotRightDrag, kEventTileDragMove);
  // Off the own turn the click slot is set to event 0, the same value ToggleAutoPlay uses to
  // switch a button's click off, so a tile cannot act out of turn.
  if (QV_GetPointTo() != kClockAtOwnSeat) {
    SetControlEvent(control, kMouseSlotClick, 0);
    return;
  }
  switch (GetWaitState()) {
    case kWaitChi: SetControlEvent(control, kMouseSlotClick, kEventTileClickChi); break;
    case kWaitPeng: SetControlEvent(control, kMouseSlotClick, kEventTileClickPengWait); break;
    case kWaitKong: SetControlEvent(control, kMouseSlotClick, kEventTileClickKong); break;
    case kWaitNone:
      // With no wait pending, a click discards only while the own seat holds its drawn tile;
      // otherwise no click event is set in this case.
      if (HasDrawnTile(kViewOwn))
        SetControlEvent(control, kMouseSlotClick, kEventTileClickDiscard);
      break;
    case kWaitShao: SetControlEvent(control, kMouseSlotClick, kEventTileClickShao); break;
    case kWaitTan: SetControlEvent(control, kMouseSlotClick, kEventTileClickTan); break;
    default: break;
  }
}
