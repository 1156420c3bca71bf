// What the own seat does at the table: the operation buttons, the claims
// with their replies, the kong and 吃 choices, the replacement after an own
// kong, the joker highlight, the see-hand request and the first turn.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/chat_escape.h"
#include "engine/core/app_services.h"
#include "engine/entities/picture_entity.h"
#include "game/profile/game_profile.h"
#include "game/scene/mj_table_scene.h"
#include "game/scene/scene_event_ids.h"
#include "game/rules/seat_map.h"
#include "game/rules/tile_layout.h"

namespace {

// A view index counts only when it lies in 0..kSceneViews-1; TakeBigTile uses this so that a chair
// with no view changes nothing.
bool ValidView(int view) { return view >= 0 && view < kSceneViews; }

// True only when the services exist and report looking on, so missing services count as a player
// here. The helper in offline_play.cpp counts missing services as a looker.
bool IsLooker() {
    AppServices* app = GetAppServices();
    return app && app->IsLookingOn();
}

// Action voice indices of the own actions.
const int kVoicePeng = 0;
const int kVoiceOwnKong = 2;
const int kVoiceKongOnDiscard = 4;
const int kVoiceChi = 8;

// Cells of the operation-button strip.
const int kCancelCell = 5;
// The normal cells of the kong and 吃 buttons, put back when a choice is withdrawn; kCancelCell
// replaces them while a choice is open.
const int kKongCell = 1;
const int kChiCell = 2;

// Operation button controls: the engine's look commands (slot number + 35).
const int kLookCommandOffset = 35;
// The four mouse slots that get the look command (slot + 35) when a button is enabled and are
// cleared when it is disabled. Enter is handled on its own with kEventButtonEnter.
const int kButtonSlots[] = {kMouseSlotLeave, kMouseSlotLeftDown, kMouseSlotLeftUp, kMouseSlotClick};
// In a COLORREF the low byte is red, so 255 is pure red.
const COLORREF kEnabledButtonBack = 255;
const double kEnabledButtonAlpha = 0.8;
const double kDisabledButtonAlpha = 0.3;

// Self-drawn 胡 in an options word.
const int kOptionHu = 0x8;

// The meld record's replacement tile.
const size_t kMeldReplacementAt = 40;

// The wait between laying an own kong and placing its replacement tile.
const int kReplacementDelayMs = 200;
const int kJokerHighlightMs = 1000;
// A concealed kong adds to the running countdown instead of restarting it; for example, 7 seconds
// left becomes 10.
const int kConcealedKongBonusSeconds = 3;

// The start control's sound.
const int kSoundStart = 29010;
const unsigned kSoundStartFlags = 5;

// See-hand: its sound, the re-enabling timer and the chat line.
const int kSoundSeeHand = 29010;
const unsigned kSoundSeeHandFlags = 5;
// The same id as the see-hand cool-down in OnVariantTimer, whose tick kills this timer and turns
// the see-hand control's feedback back on.
const UINT_PTR kSeeHandTimer = 7;
const UINT kSeeHandTimerMs = 15000;
// Sent as the chat colour tag "<c=2906200>" that starts the see-hand line.
const int kSeeHandColour = 2906200;

const char kJokerPicture[] = "财神";

// Reads a little-endian 32-bit field at a byte offset of a reply or body.
int32_t At(const uint8_t* p, size_t offset) { return ReadLE32(p + offset); }
bool IsTileId(int tile) { return tile >= 0 && tile < kTileIdCount; }
// Copies 4 bytes in native order; memcpy avoids any alignment need at the offset.
void Put(uint8_t* p, size_t offset, int32_t v) { std::memcpy(p + offset, &v, 4); }

}  // namespace

// --- helpers ------------------------------------------------------------------

int MahjongTableScene::DiscardSeconds() {
    // Gives 0 seconds when there is no profile, so SetCountdown then gets 0.
    CGameProfile* profile = GetGameProfile();
    return profile ? profile->GetDiscardSeconds() : 0;
}

int MahjongTableScene::ClaimSeconds() {
    CGameProfile* profile = GetGameProfile();
    return profile ? profile->GetClaimSeconds() : 0;
}

int MahjongTableScene::InTanFengPhase() {
    CGameProfile* profile = GetGameProfile();
    return profile && (profile->GetStateFlags() & kStateTanFengPhase) ? 1 : 0;
}

void MahjongTableScene::PlayOwnActionVoice(int index) {
    const std::string title = GetActionVoiceName(index);
    PlayActionVoice(kViewOwn, title.c_str());
}

// Converts the server's chair to the local view before taking that view's big tile.
void MahjongTableScene::TakeBigTileOfChair(int chair) { TakeBigTile(ViewOfChair(chair)); }

void MahjongTableScene::TakeBigTile(int view) {
    if (!ValidView(view)) return;
    m_bigTiles[view].InUse = 0;
    RefreshBigTile(view);
}

// Place 0 of the own hand holds the drawn tile: a replacement lands there and the self-drawn 胡
// reads its face.
void MahjongTableScene::EmptyDrawnPlace() {
    m_hands[kViewOwn][0].InUse = 0;
    m_hands[kViewOwn][0].Standing = 0;
}

void MahjongTableScene::TakeWallPlace(int recordNumber) {
    // The server's record number: only a place of the wall is taken.
    const int size = GetWallSize() < kWallRecords ? GetWallSize() : kWallRecords;
    if (recordNumber >= 0 && recordNumber < size) m_wall[recordNumber].InUse = 0;
}

// The cancel state is read from the sprite's source X. With a cell width of 60, cancel is shown
// when sourceX is 300. Without picture data it falls back to the wait state: kWaitKong for the
// kong button, kWaitChi for any other.
int MahjongTableScene::IsButtonCancelShown(int number) {
    Control* control = GetButtonControl(number);
    SinglePictureData* data = control ? BitSingle::Data(control->GetEntity()) : nullptr;
    if (!data) return GetWaitState() == (number == kClaimKong ? kWaitKong : kWaitChi);
    return data->sourceX == kCancelCell * m_tileLayout[TileLayout::ButtonCellW] ? 1 : 0;
}

void MahjongTableScene::ShowButtonCell(int number, int cell) {
    Control* control = GetButtonControl(number);
    Entity* sprite = control ? control->GetEntity() : nullptr;
    SinglePictureData* data = BitSingle::Data(sprite);
    if (!data) return;
    // Only the source X moves, to the cell's column. The picture, row, size and back colour are
    // kept.
    BitSingle::SetPicture(sprite, data->pictureId, cell * m_tileLayout[TileLayout::ButtonCellW],
                          data->sourceY, data->width, data->height, 0, data->backColor);
    sprite->Commit();
}

void MahjongTableScene::ScheduleReplacement(const uint8_t* reply) {
    EngineCommand step;
    step.code = kEventKongReplacement;
    // The delayed step carries its own copy of the reply, because the caller's reply buffer is
    // local and gone when the step runs.
    step.data = CopyCommandData(reply, kReply229000);
    AnimateDelay(kReplacementDelayMs, step, 0);
}

// --- start ---------------------------------------------------------------------

void MahjongTableScene::OnStartButton() {
    AppServices* app = GetAppServices();
    if (!app || app->IsLookingOn()) return;
    PlayResourceSound(kSoundStart, kSoundStartFlags);
    if (GameRequester* requester = app->GetRequester()) requester->SendReady();
}

// --- 碰 -------------------------------------------------------------------------

void MahjongTableScene::OnPengButton() {
    if (IsLooker()) return;
    PlayOwnActionVoice(kVoicePeng);
    DisableAllButtons();
    SendPengAnnounce();
    PengClaim();
}

// A not-done reply marks the claim pending in kWaitPeng, and OnTurnTimeout calls PengClaim again
// in that state. Any reply code other than the two handled here leaves the state unchanged.
void MahjongTableScene::PengClaim() {
    uint8_t body[kBody64] = {};
    const int code = SendPeng(body);
    if (code == kReplyAcceptedNotDone) {
        m_claimPending = 1;
        SetWaitState(kWaitPeng);
    } else if (code == kReplyAccepted) {
        m_claimPending = 0;
        SetWaitState(kWaitNone);
        m_clock.warning = 0;
        SetCountdown(DiscardSeconds());
        // Turns the clock hand from where it points now to the own seat, since a 碰 gives the turn
        // to this seat.
        QV_MoveClockHand(m_clock.nPointTo, kClockAtOwnSeat);
        LayPeng(kViewOwn, body);
        RefreshSeatHand(kViewOwn);
        TakeBigTileOfChair(m_claims[kClaimPeng].chair);
        RecheckDeclarations();
        CheckShaoAdd();
    }
}

// --- 杠 -------------------------------------------------------------------------

void MahjongTableScene::OnGangButton() {
    if (IsLooker()) return;
    // On the own turn with a drawn tile the button opens or closes the own kong choice; otherwise
    // it claims the shown discard.
    if (QV_GetPointTo() == kClockAtOwnSeat && HasDrawnTile(kViewOwn)) {
        if (!IsButtonCancelShown(kClaimKong)) {
            PlayOwnActionVoice(kVoiceOwnKong);
            MarkShaoAddTiles();
            RefreshSeatHand(kViewOwn);
            SetWaitState(kWaitKong);
            ShowButtonCell(kClaimKong, kCancelCell);
        } else if (!(m_claimPending && GetWaitState() == kWaitKong)) {
            ClearRaisedAndLocked();
            RefreshSeatHand(kViewOwn);
            SetWaitState(kWaitNone);
            ShowButtonCell(kClaimKong, kKongCell);
        }
        return;
    }
    PlayOwnActionVoice(kVoiceKongOnDiscard);
    DisableAllButtons();
    uint8_t reply[kReply229015] = {};
    // The kong on the discard is sent only after its announce succeeds.
    if (SendKongAnnounce(reply)) KongOnDiscard();
}

void MahjongTableScene::KongOnDiscard() {
    uint8_t body[kBody64] = {};
    uint8_t reply[kReply229000] = {};
    const int code = SendKongOnDiscard(body, reply);
    if (code == kReplyAcceptedNotDone) {
        m_claimPending = 1;
        SetWaitState(kWaitKong);
        RefreshSeatHand(kViewOwn);
    } else if (code == kReplyAccepted) {
        m_claimPending = 0;
        SetWaitState(kWaitNone);
        // The replacement tile from the reply is written into the meld body before the meld is
        // laid.
        Put(body, kMeldReplacementAt, At(reply, kDrawReplyTileAt));
        m_clock.warning = 0;
        SetCountdown(DiscardSeconds());
        QV_MoveClockHand(m_clock.nPointTo, kClockAtOwnSeat);
        LayExposedKong(kViewOwn, body);
        EmptyDrawnPlace();
        RefreshSeatHand(kViewOwn);
        TakeBigTileOfChair(m_claims[kClaimKong].chair);
        ScheduleReplacement(reply);
    }
}

// Flips the raised flag of an own, unlocked tile and moves its sprite up or down. It returns the
// number of raised tiles. A locked tile or a slot without an own place gives -1 and an empty list.
int MahjongTableScene::ToggleChosenTile(EntitySlot* slot, int* raised) {
    ClearTileList(raised);
    TileRecord* place = OwnPlaceOfSlot(slot);
    if (!place || place->Locked) return -1;
    place->Raised = place->Raised ? 0 : 1;
    slot->selected = place->Raised;
    Entity* sprite = Sprite(slot->spriteId);
    if (sprite) MoveEntity(sprite, sprite->GetX(), place->Raised ? RaisedTileY() : RestingTileY());
    return ListRaisedTiles(raised);
}

void MahjongTableScene::OnKongChoiceClick(EntitySlot* slot) {
    int raised[kTileListSize];
    // A kong choice needs exactly one raised tile. Another copy of its face in the hand decides
    // the kind by its MeldMark: declared gives a concealed kong, 碰 an added kong, and any other
    // mark does nothing.
    if (ToggleChosenTile(slot, raised) != 1) return;
    const int tile = raised[0];
    int others[kTileListSize];
    ClearTileList(others);
    OtherCopiesOfFace(tile, others);
    const int at = FindHandTile(kViewOwn, others[0]);
    if (at < 0) return;
    switch (m_hands[kViewOwn][at].MeldMark) {
        case kMeldDeclared:
            ConcealedKong(tile);
            break;
        case kMeldPeng:
            AddedKong(tile);
            break;
        default:
            break;
    }
}

void MahjongTableScene::ConcealedKong(int tile) {
    uint8_t body[kBody64] = {};
    uint8_t reply[kReply229000] = {};
    // When refused, the gang button is pressed again. With the cancel cell shown and no kong claim
    // pending, this withdraws the open choice.
    if (!SendConcealedKong(tile, body, reply)) {
        OnGangButton();
        return;
    }
    Put(body, kMeldReplacementAt, At(reply, kDrawReplyTileAt));
    SetWaitState(kWaitNone);
    m_clock.warning = 0;
    SetCountdown(GetCountdown() + kConcealedKongBonusSeconds);
    LayConcealedKong(kViewOwn, body);
    ClearRaisedAndLocked();
    EmptyDrawnPlace();
    RefreshSeatHand(kViewOwn);
    // The kong button is disabled after a kong until the declarations are checked again.
    EnableButton(kClaimKong, 0);
    ScheduleReplacement(reply);
}

int MahjongTableScene::AddedKong(int tile) {
    AppServices* app = GetAppServices();
    ClaimOption& kong = m_claims[kClaimKong];
    kong.tile = tile;
    // The chair is -1 when there are no services.
    kong.chair = app ? app->GetMyChair() : -1;
    int others[kTileListSize];
    ClearTileList(others);
    OtherCopiesOfFace(tile, others);
    // With a claim already pending, as when OnTurnTimeout retries, the announce is skipped and
    // only the kong is sent again.
    if (!m_claimPending && !SendAddedKongAnnounce(tile, others)) return 0;
    uint8_t body[kBody64] = {};
    uint8_t reply[kReply229000] = {};
    const int code = SendAddedKong(tile, body, reply);
    if (code == kReplyAcceptedNotDone) {
        // While the kong waits for others' replies, 胡 is off and the countdown uses the claim
        // time.
        EnableButton(kClaimHu, 0);
        SetCountdown(ClaimSeconds());
        m_claimPending = 1;
        SetWaitState(kWaitKong);
        RefreshSeatHand(kViewOwn);
    } else if (code == kReplyAccepted) {
        Put(body, kMeldReplacementAt, At(reply, kDrawReplyTileAt));
        m_claimPending = 0;
        SetWaitState(kWaitNone);
        m_clock.warning = 0;
        SetCountdown(DiscardSeconds());
        LayAddedKong(kViewOwn, body);
        ClearRaisedAndLocked();
        EmptyDrawnPlace();
        RefreshSeatHand(kViewOwn);
        EnableButton(kClaimKong, 0);
        ScheduleReplacement(reply);
    }
    // Returns 1 for both accepted codes. OnTurnTimeout clears the pending claim when this returns
    // 0.
    return code == kReplyAcceptedNotDone || code == kReplyAccepted;
}

void MahjongTableScene::OnKongReplacementStep(const uint8_t* reply) {
    if (!reply) return;
    const int tile = At(reply, kDrawReplyTileAt);
    // A tile id outside 0..kTileIdCount-1 means no tile came. The drawn place stays empty, but the
    // wall place is still taken.
    const bool drawn = IsTileId(tile);
    if (drawn && IsJokerTile(tile)) StartJokerHighlight();
    if (drawn) {
        TileRecord& place = m_hands[kViewOwn][0];
        place.Face = tile;
        place.Standing = 1;
        place.InUse = 1;
    }
    TakeWallPlace(At(reply, kDrawReplyWallAt));
    RefreshWall();
    // Declarations and the self-drawn 胡 option are checked again only when LockNonFlowerTiles
    // returns 0.
    if (!LockNonFlowerTiles()) {
        RecheckDeclarations();
        CheckShaoAdd();
        SetSelfDrawnHuOption(At(reply, kDrawReplyOptionsAt));
    }
    RefreshSeatHand(kViewOwn);
}

// --- 吃 -------------------------------------------------------------------------

void MahjongTableScene::OnChiButton() {
    // 吃 is only handled while the clock points at the own seat.
    if (IsLooker() || QV_GetPointTo() != kClockAtOwnSeat) return;
    if (!IsButtonCancelShown(kClaimChi)) {
        PlayOwnActionVoice(kVoiceChi);
        // Kong and pass are off while choosing. Cancel turns pass back on but leaves kong off.
        EnableButton(kClaimKong, 0);
        EnableButton(kClaimPass, 0);
        SendChiAnnounce();
        MarkChiTiles();
        RefreshSeatHand(kViewOwn);
        SetWaitState(kWaitChi);
        ShowButtonCell(kClaimChi, kCancelCell);
    } else {
        EnableButton(kClaimPass, 1);
        ClearRaisedAndLocked();
        RefreshSeatHand(kViewOwn);
        SetWaitState(kWaitNone);
        ShowButtonCell(kClaimChi, kChiCell);
    }
}

// First locks every standing tile in use, then unlocks those whose face is a 吃 candidate. With
// candidates 3 and 5, only tiles of those faces stay clickable.
void MahjongTableScene::MarkChiTiles() {
    const ClaimOption& chi = m_claims[kClaimChi];
    const int size = GetHandSize() < kHandRecords ? GetHandSize() : kHandRecords;
    for (int i = 0; i < size; ++i) {
        TileRecord& r = m_hands[kViewOwn][i];
        if (r.Standing && r.InUse) r.Locked = 1;
    }
    // The candidate count is clamped to the array size, so a larger chi.count reads no further.
    const int n = chi.count < kClaimCandidates ? chi.count : kClaimCandidates;
    for (int i = 0; i < size; ++i) {
        TileRecord& r = m_hands[kViewOwn][i];
        if (!r.Standing || !r.InUse) continue;
        for (int k = 0; k < n; ++k)
            if (r.Face == chi.candidates[k]) r.Locked = 0;
    }
}

void MahjongTableScene::OnChiChoiceClick(EntitySlot* slot) {
    int raised[kTileListSize];
    // The second raised tile sends the claim right away.
    if (ToggleChosenTile(slot, raised) == 2) ChiClaim();
}

int MahjongTableScene::ChiClaim() {
    const ClaimOption& chi = m_claims[kClaimChi];
    int raised[kTileListSize];
    ClearTileList(raised);
    const int count = ListRaisedTiles(raised);
    int pair[2];
    // Two raised tiles form the pair. With one raised tile and exactly two candidates, the
    // candidates form the pair, whichever tile was raised. Any other count gives up with 0.
    if (count == 2) {
        pair[0] = raised[0];
        pair[1] = raised[1];
    } else if (count == 1 && chi.count == 2) {
        pair[0] = chi.candidates[0];
        pair[1] = chi.candidates[1];
    } else {
        return 0;
    }
    int hand[kTileListSize];
    ClearTileList(hand);
    hand[0] = pair[0];
    hand[1] = pair[1];
    int found[kTileListSize];
    ClearTileList(found);
    // The pair is checked against the discard with CanChi before anything is sent.
    if (!CanChi(hand, chi.tile, found)) return 0;
    uint8_t body[kBody64] = {};
    const int code = SendChi(pair, body);
    if (code == kReplyAcceptedNotDone) {
        m_claimPending = 1;
        SetWaitState(kWaitChi);
    } else if (code == kReplyAccepted) {
        DisableAllButtons();
        m_claimPending = 0;
        SetWaitState(kWaitNone);
        m_clock.warning = 0;
        SetCountdown(DiscardSeconds());
        TakeBigTile(0);
        LayChi(kViewOwn, body);
        ClearRaisedAndLocked();
        RefreshSeatHand(kViewOwn);
        RecheckDeclarations();
        CheckShaoAdd();
    }
    // OnTurnTimeout falls back to drawing its own tile when this returns 0.
    return code == kReplyAcceptedNotDone || code == kReplyAccepted;
}

// --- 胡 and 过 ---------------------------------------------------------------------

void MahjongTableScene::OnHuButton() {
    if (IsLooker()) return;
    HuClaim();
}

void MahjongTableScene::HuClaim() {
    // The buttons are disabled even when 胡 is not on offer.
    DisableAllButtons();
    if (!m_claims[kClaimHu].enabled) return;
    // With a drawn tile this is a self-drawn 胡, otherwise a 胡 on the discard. Only a not-done
    // reply changes state here.
    const int code = HasDrawnTile(kViewOwn) ? SendHuSelf() : SendHuOnDiscard();
    if (code == kReplyAcceptedNotDone) {
        m_claimPending = 1;
        SetWaitState(kWaitHu);
        RefreshSeatHand(kViewOwn);
    }
}

void MahjongTableScene::SetSelfDrawnHuOption(int options) {
    ClaimOption& hu = m_claims[kClaimHu];
    hu.tile = m_hands[kViewOwn][0].Face;
    // Bit 0x8 of the options word turns the self-drawn 胡 on; for example, options 0x9 enables it
    // and 0x1 disables it.
    hu.enabled = (options & kOptionHu) ? 1 : 0;
    EnableButton(kClaimHu, hu.enabled);
}

void MahjongTableScene::OnPassButton() {
    if (IsLooker()) return;
    DisableAllButtons();
    ClearRaisedAndLocked();
    RefreshSeatHand(kViewOwn);
    // In the 摊风 phase the pass goes as a 摊风 pass instead of the ordinary pass.
    if (InTanFengPhase()) {
        AppServices* app = GetAppServices();
        if (GameRequester* requester = app ? app->GetRequester() : nullptr) requester->SendTanFengPass();
        return;
    }
    SendPass();
}

// --- buttons, the joker and the first turn ---------------------------------------

void MahjongTableScene::EnableButtonControl(Control* control, int on) {
    if (!control) return;
    if (Entity* sprite = control->GetEntity()) {
        // Enabled buttons draw at alpha 0.8 on red. Disabled ones draw at 0.3 with no colour, and
        // all their mouse events are cleared.
        sprite->SetAlpha(on ? kEnabledButtonAlpha : kDisabledButtonAlpha);
        sprite->Commit();
    }
    BT_SetBackColor(control, on ? kEnabledButtonBack : kSceneNoColour);
    SetControlEvent(control, kMouseSlotEnter, on ? kEventButtonEnter : 0);
    for (int slot : kButtonSlots) {
        if (on)
            SetControlEventOffset(control, slot, kLookCommandOffset);
        else
            SetControlEvent(control, slot, 0);
    }
}

void MahjongTableScene::ShowButtonBars(int on) {
    for (int which = 0; which < kButtonBars; ++which)
        if (Entity* bar = GetButtonBarEntity(which))
            ShowEntity(bar, on && !(which == kSystemBar && IsLooker()) ? 1 : 0);
}

void MahjongTableScene::StartJokerHighlight() {
    // The drawn place is marked as joker and its sprite shows the joker frame until the end step
    // runs 1000 ms later.
    TileRecord& place = m_hands[kViewOwn][0];
    place.JokerMark = 1;
    EntitySlot* slot = Slot(place.nObject);
    Entity* sprite = slot ? Sprite(slot->spriteId) : nullptr;
    if (sprite) {
        const FrameRect joker = GetImageFrameByName(kJokerPicture, 0);
        BitSingle::SetImage(sprite, joker.pictureId, joker.sourceX, joker.sourceY, joker.width, joker.height,
                            kSceneNoColour);
        sprite->Commit();
    }
    // No data: the end is about the own drawn-tile place, and a request
    // frees the data of an end it never sends.
    EngineCommand end;
    end.code = kEventJokerHighlightDone;
    AnimateDelay(kJokerHighlightMs, end, 0);
}

void MahjongTableScene::SetupOwnFirstTurn() {
    LayoutButtons();
    // The buttons are laid out and disabled for everyone; a looker stops here.
    DisableAllButtons();
    if (IsLooker()) return;
    ShowButtonBars(1);
    ReofferOpenClaim();
    AppServices* app = GetAppServices();
    CGameProfile* profile = GetGameProfile();
    // Locks, declarations and the self-drawn 胡 option apply only when the profile's current chair
    // is the own chair.
    if (!app || !profile || profile->GetCurrentChair() != app->GetMyChair()) return;
    LockNonFlowerTiles();
    RecheckDeclarations();
    CheckShaoAdd();
    SetSelfDrawnHuOption(profile->GetFirstTurnOptions());
}

void MahjongTableScene::ReofferOpenClaim() {
    // Runs only with no claim pending and time left on the countdown.
    if (m_claimPending || GetCountdown() <= 0) return;
    for (int view = 0; view < kSceneViews; ++view) {
        if (view == kViewOwn || !IsBigTileShown(view)) continue;
        const ClaimOption& offer = m_claims[kClaimPeng];
        // The shown big tile must match both the chair and the tile of the stored 碰 offer; a stale
        // offer enables nothing.
        if (offer.chair != ChairOfView(view) || offer.tile != m_bigTiles[view].Face) continue;
        // Every claim from 碰 through pass that is still marked enabled gets its button back. Only
        // the first matching view is used.
        for (int number = kClaimPeng; number <= kClaimPass; ++number)
            if (m_claims[number].enabled) EnableButton(number, 1);
        return;
    }
}

// --- see hand -----------------------------------------------------------------------

void MahjongTableScene::RequestSeeHand() {
    AppServices* app = GetAppServices();
    CGameProfile* profile = GetGameProfile();
    // Only a looker whose own view's hand is hidden, during a running round, may ask to see the
    // hand.
    if (!app || !app->IsLookingOn() || IsHandVisible(kViewOwn)) return;
    if (!profile || !profile->IsRoundRunning()) return;
    PlayResourceSound(kSoundSeeHand, kSoundSeeHandFlags);
    // The control stays disabled until timer 7 fires 15 seconds later.
    EnableButtonControl(GetSeeHandControl(), 0);
    TableHostPane* pane = GetTableViewWnd();
    if (HWND window = pane ? pane->GetPaneWindow() : nullptr)
        SetTimer(window, kSeeHandTimer, kSeeHandTimerMs, nullptr);
    if (GameRequester* requester = app->GetRequester()) requester->AskLookCard();
    char colour[32];
    std::snprintf(colour, sizeof colour, "<c=%d>", kSeeHandColour);
    const std::string name = EscapeChatMarkup(app->GetSeatDisplayName(app->GetMyChair()).c_str(), colour);
    // The 64 spare bytes hold the colour tag, the fixed text and the line end; snprintf cuts a
    // longer line short and always ends it with a terminator.
    std::vector<char> line(name.size() + 64);
    std::snprintf(line.data(), line.size(), " %s请求%s给我看牌\r\n", colour, name.c_str());
    app->AppendChatLine(line.data());
}
