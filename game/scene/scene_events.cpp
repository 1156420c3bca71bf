// The scene's events: the dispatch by id range, the own hand tiles'
// control events, the deal and the flower round, and the ends of the
// scene's own animations.
#include "engine/core/app_services.h"
#include "engine/core/core_manager.h"
#include "engine/ui/mouse_controller.h"
#include "game/profile/game_profile.h"
#include "game/scene/mj_table_scene.h"
#include "game/scene/scene_event_ids.h"
#include "game/rules/seat_map.h"

namespace {

const double kSweepFadeStep = -0.05;
const int kDealStepMs = 500;
const int kShownRowStepMs = 300;
const double kLookerHoverAlpha = 0.8;
const int kSoundDeal = 29103;
const unsigned kSoundShownRow = 5;
const int kSoundTileHover = 29100;

// Inclusive at both ends.
bool InRange(int code, int first, int last) { return code >= first && code <= last; }

bool ValidView(int view) { return view >= 0 && view < kSceneViews; }

// A heap int for an event: the view position of a seat step.
int ViewOf(const EngineCommand& command) {
    // A missing payload, such as when PostAfter's allocation failed, reads as view -1, which
    // ValidView rejects, so the step is skipped.
    return command.data ? *static_cast<const int*>(command.data) : -1;
}

}  // namespace

// Ranges are tested in the order misc, buttons, scheduled, tile. Codes outside all four, such as
// kEventShaoButton, kEventTanButton, kEventTileClickShao and the volume events from 210069, go to
// OnVariantEvent. kEventDiceDone shares 210002 with kEventDealStart, so it lands here as a deal
// start.
int MahjongTableScene::OnEvent(EngineCommand command) {
    const int code = command.code;
    if (InRange(code, kMiscEventFirst, kMiscEventLast)) return OnMiscEvent(command);
    if (InRange(code, kButtonEventFirst, kButtonEventLast)) return OnButtonEvent(command);
    if (InRange(code, kScheduledEventFirst, kScheduledEventLast)) return OnScheduledEvent(command);
    if (InRange(code, kTileEventFirst, kTileEventLast)) return OnTileControlEvent(command);
    return OnVariantEvent(command);
}

int MahjongTableScene::OnTileControlEvent(EngineCommand command) {
    const MouseState* mouse = static_cast<const MouseState*>(command.data);
    // Without the mouse state the event is dropped, returning 1.
    if (!mouse) return 1;
    Control* control = GetCoreManager()->GetControl(mouse->controlId);
    EntitySlot* slot = control ? static_cast<EntitySlot*>(control->GetUserData()) : nullptr;
    // Only the pool's slots are tile controls' user data.
    if (slot < &m_entityPool[1] || slot >= &m_entityPool[kEntityPoolSize]) return 1;
    MouseController* mouseController = GetMouseController();
    Entity* sprite = Sprite(slot->spriteId);
    switch (command.code) {
        // Looker tiles dim to 80% while hovered and return to full opacity on leave. The hover
        // sound plays only on enter, while own tiles play it on both enter and leave.
        case kEventLookerTileEnter:
        case kEventLookerTileLeave:
            if (sprite) {
                sprite->SetAlpha(command.code == kEventLookerTileEnter ? kLookerHoverAlpha : 1.0);
                sprite->Commit();
            }
            if (mouseController)
                mouseController->SetCursorByName(command.code == kEventLookerTileEnter ? IDC_HAND
                                                                                       : IDC_ARROW);
            if (command.code == kEventLookerTileEnter) PlayResourceSound(kSoundTileHover, kSoundAsyncNoStop);
            break;
        case kEventTileEnter:
        case kEventTileLeave:
            // OnTileHover gets 1 on enter and 0 on leave.
            OnTileHover(slot, command.code == kEventTileEnter ? 1 : 0);
            if (mouseController)
                mouseController->SetCursorByName(command.code == kEventTileEnter ? IDC_HAND : IDC_ARROW);
            PlayResourceSound(kSoundTileHover, kSoundAsyncNoStop);
            break;
        case kEventTileClickKong:
            OnKongChoiceClick(slot);
            break;
        case kEventTileClickChi:
            OnChiChoiceClick(slot);
            break;
        case kEventTileClickDiscard:
            OnHandTileClick(slot);
            break;
        case kEventTileDragStart:
            OnTileDragStart(*mouse, slot);
            break;
        case kEventTileDragMove:
            OnTileDragMove(*mouse, slot);
            break;
        case kEventTileDragDrop:
            OnTileDragDrop(*mouse, slot);
            break;
        // kEventTileClickPengWait lies in the tile range but has no case, so it is ignored here.
        default:
            break;
    }
    return 1;
}

int MahjongTableScene::OnMiscEvent(EngineCommand command) {
    switch (command.code) {
        case kEventClockHandStep:
            // Each step of the clock hand carries its own copy of the frame list.
            QV_Moveing(static_cast<int*>(command.data));
            return 1;
        case kEventShowTip:
            // The caption is the command's copy, taken over and freed here
            // whether or not the tip could be shown.
            ShowButtonTip(static_cast<const char*>(command.data));
            FreeCommandData(command.data);
            return 0;
        case kEventHideTip:
            ShowEntity(Sprite(m_noteBoardId), 0);
            return 0;
        case kEventSortSweepDone: {
            // Sorting starts at place 1 when place 0 holds no drawn tile, so an empty place 0
            // never joins the sort; the sweep then fades out by 0.05 per step.
            const int from = HasDrawnTile(kViewOwn) ? 0 : 1;
            SortHand(m_hands[kViewOwn], from, LastStandingIndex(kViewOwn));
            RefreshSeatHand(kViewOwn);
            if (Entity* sweep = Sprite(m_sweepSpriteId))
                AnimateFade(sweep, kSweepFadeStep, 0.0, m_sweepEventId, 0, EngineCommand{}, 0);
            return 1;
        }
        case kEventSystemBarEnter:
        case kEventSystemBarLeave:
        case kEventSystemBarOut:
            return OnSystemBarEvent(command);
        case kEventMouseLeftEntity:
            if (MouseController* mouse = GetMouseController()) mouse->SetCursorByName(IDC_ARROW);
            return 1;
        case kEventOwnDrawLanded:
            // The flying tile hides before the hand redraws. A drawn joker then starts its
            // highlight, whose end event unbinds place 0.
            if (Entity* moving = Sprite(m_flightSpriteId)) ShowEntity(moving, 0);
            RefreshSeatHand(kViewOwn);
            if (HasDrawnTile(kViewOwn) && IsJokerTile(m_hands[kViewOwn][0].Face)) StartJokerHighlight();
            return 1;
        case kEventOwnDiscardShown:
            if (Entity* moving = Sprite(m_flightSpriteId)) ShowEntity(moving, 0);
            RefreshBigTile(kViewOwn);
            // The voice uses the own big tile's face after that tile has been refreshed.
            PlayTileVoice(kViewOwn, m_bigTiles[kViewOwn].Face);
            RefreshSeatHand(kViewOwn);
            return 1;
        case kEventJokerHighlightDone:
            // The own drawn-tile place; the command carries no data.
            UnbindRecord(&m_hands[kViewOwn][0]);
            RefreshSeatHand(kViewOwn);
            return 0;
        default:
            return 1;
    }
}

int MahjongTableScene::OnScheduledEvent(EngineCommand command) {
    switch (command.code) {
        case kEventDealStart:
            OnDealStart();
            break;
        case kEventDealStep:
            // Each deal step redraws the posted view's seat, with its sound.
            if (ValidView(ViewOf(command))) RefreshSeatWithSound(ViewOf(command));
            break;
        case kEventFlowerRound:
            StartFlowerRound();
            break;
        case kEventShownRowStep:
            if (ValidView(ViewOf(command))) OnShownRowStep(ViewOf(command));
            break;
        case kEventFlowerRoundDone:
            StartTanFengPhase();
            break;
        case kEventKongReplacement:
            // The kong replacement payload is passed on as raw bytes and may be null.
            OnKongReplacementStep(static_cast<const uint8_t*>(command.data));
            break;
        default:
            break;
    }
    return 1;
}

// --- the deal and the flower round -------------------------------------------------

namespace {

// Posts the event after the delay, with a heap int of the view when it is one.
void PostAfter(EngineSystem* engine, int delayMs, int code, int view) {
    EngineCommand command;
    command.code = code;
    // A negative view means no payload: the command goes out with its default data.
    if (view >= 0) {
        int* data = static_cast<int*>(AllocCommandData(sizeof(int)));
        if (data) *data = view;
        command.data = data;
    }
    engine->AnimateDelay(delayMs, command, 0);
}

}  // namespace

void MahjongTableScene::OnDealStart() { StartDealSequence(); }

void MahjongTableScene::StartDealSequence() {
    ClearTakenWallTiles();
    RefreshWall();
    CGameProfile* profile = GetGameProfile();
    // Without a profile the dealer view is -1; any view outside 0..kSceneViews-1 is skipped, so no
    // hand places are set for it.
    const int dealer = profile ? ViewOfChair(profile->GetDealerChair()) : -1;
    const int count = GetPlayerCount();
    // The hand size is capped at kHandRecords so the place loop stays inside the row.
    const int size = GetHandSize() < kHandRecords ? GetHandSize() : kHandRecords;
    int view = dealer;
    // Views run from the dealer through PrevView, and step i posts at i*500 ms; four players post
    // at 0, 500, 1000 and 1500 ms, then the flower round at 2000.
    for (int i = 0; i < count; ++i, view = PrevView(view)) {
        if (!ValidView(view)) continue;
        // Only the dealer's row fills place 0, the drawn-tile place that HasDrawnTile reads; other
        // rows fill from place 1, so the dealer holds one tile more.
        for (int p = view == dealer ? 0 : 1; p < size; ++p) {
            m_hands[view][p].InUse = 1;
            m_hands[view][p].Standing = 1;
        }
        PostAfter(this, i * kDealStepMs, kEventDealStep, view);
    }
    PostAfter(this, count * kDealStepMs, kEventFlowerRound, -1);
}

void MahjongTableScene::StartFlowerRound() {
    CGameProfile* profile = GetGameProfile();
    int view = profile ? ViewOfChair(profile->GetDealerChair()) : -1;
    int t = 0;
    int n = 0;
    for (int i = 0; i < GetPlayerCount(); ++i, view = PrevView(view)) {
        // Only views with shown tiles get a step, each 300 ms after the last; with two such views
        // the steps fire at 0 and 300 ms and the done event at 2*300+300 = 900 ms.
        if (!ValidView(view) || CountShownTiles(view) == 0) continue;
        PostAfter(this, t, kEventShownRowStep, view);
        t += kShownRowStepMs;
        ++n;
    }
    PostAfter(this, n * kShownRowStepMs + kShownRowStepMs, kEventFlowerRoundDone, -1);
}

void MahjongTableScene::OnShownRowStep(int view) {
    RefreshShownRow(view);
    // The sound plays only when the row still has shown tiles at the time of the step.
    if (CountShownTiles(view) > 0) PlayResourceSound(kSoundDeal, kSoundShownRow);
}

void MahjongTableScene::StartTanFengPhase() {
    StartSortSweep();
    SetupOwnFirstTurn();
    StartTurnClock();
    DrawBaseSilverPlate();
    RefreshTable(kRefreshWholeTable);
}
