// The scene's events: the dispatch by id range, the own hand tiles'
// control events and the end of the sort sweep.
#include "engine/core_manager.h"
#include "engine/mouse_controller.h"
#include "game/mj_table_scene.h"
#include "game/scene_event_ids.h"

namespace {

// Alpha change per fade step for the sweep sprite; StartSortSweep sets the sprite's alpha to 1.0,
// so the fade to 0 below spans twenty such steps.
const double kSweepFadeStep = -0.05;

// Both ends are inclusive: with first 100 and last 199, codes 100 and 199 both match.
bool InRange(int code, int first, int last) { return code >= first && code <= last; }

}  // namespace

// Ranges are tried in a fixed order: misc, button, scheduled, then tile. A code in none of them
// goes to OnVariantEvent, so a new id range has to be tested here or it lands in the variant
// handler.
int MahjongTableScene::OnEvent(EngineCommand command) {
  const int code = command.code;
  if (InRange(code, kMiscEventFirst, kMiscEventLast)) return OnMiscEvent(command);
  if (InRange(code, kButtonEventFirst, kButtonEventLast)) return OnButtonEvent(command);
  if (InRange(code, kScheduledEventFirst, kScheduledEventLast)) return OnScheduledEvent(command);
  if (InRange(code, kTileEventFirst, kTileEventLast)) return OnTileControlEvent(command);
  return OnVariantEvent(command);
}

int MahjongTableScene::OnTileControlEvent(EngineCommand command) {
  // command.data must point at the MouseState of the tile event; a null one ends the event
  // unhandled but still reports 1.
  const MouseState* mouse = static_cast<const MouseState*>(command.data);
  if (!mouse) return 1;
  Control* control = GetCoreManager()->GetControl(mouse->controlId);
  EntitySlot* slot = control ? static_cast<EntitySlot*>(control->GetUserData()) : nullptr;
  // Only the pool's slots are tile controls' user data.
  if (slot < &m_entityPool[1] || slot >= &m_entityPool[kEntityPoolSize]) return 1;
  // Enter and leave raise and lower the tile, and the three drag codes run start, move and drop
  // against the same slot. Codes in the range with no case are ignored.
  switch (command.code) {
    case kEventTileEnter: OnTileHover(slot, 1); break;
    case kEventTileLeave: OnTileHover(slot, 0); break;
    case kEventTileDragStart: OnTileDragStart(*mouse, slot); break;
    case kEventTileDragMove: OnTileDragMove(*mouse, slot); break;
    case kEventTileDragDrop: OnTileDragDrop(*mouse, slot); break;
    default: break;
  }
  // Every path returns 1, whether or not the slot was valid.
  return 1;
}

int MahjongTableScene::OnMiscEvent(EngineCommand command) {
  // The caption stays the button's: 0 keeps the data.
  if (command.code == kEventShowTip) {
    ShowButtonTip(static_cast<const char*>(command.data));
    return 0;
  }
  if (command.code == kEventHideTip) {
    ShowEntity(Sprite(m_noteBoardId), 0);
    return 0;
  }
  // Sent when the move that StartSortSweep starts reaches its end.
  if (command.code == kEventSortSweepDone) {
    // Place 0 joins the sort only when a drawn tile sits there; otherwise sorting runs from place
    // 1 up to the last standing tile.
    const int from = HasDrawnTile(kViewOwn) ? 0 : 1;
    SortHand(m_hands[kViewOwn], from, LastStandingIndex(kViewOwn));
    RefreshSeatHand(kViewOwn);
    // The fade reuses the sweep's event id and ends at alpha 0.
    if (Entity* sweep = Sprite(m_sweepSpriteId))
      AnimateFade(sweep, kSweepFadeStep, 0.0, m_sweepEventId, 0, EngineCommand{}, 0);
  }
  return 1;
}
