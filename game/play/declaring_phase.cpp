// The variant's declarations: 摊 (winds and dragons laid open) and 韶 (three
// equal tiles laid concealed), their candidates, the choice in the hand, the
// requests, the laying of the sets the server announces, 补 of a 韶, and the
// 摊风 phase at the start of a round.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/chat_escape.h"
#include "engine/core/app_services.h"
#include "engine/core/engine_log.h"
#include "engine/ui/mouse_controller.h"
#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"
#include "game/profile/notification_body.h"
#include "game/scene/scene_event_ids.h"

namespace {

bool ValidView(int view) { return view >= 0 && view < kSceneViews; }

// Bounds a size into 0..limit so a variant size never indexes past a record array; for example,
// Clamp(-1, 5) = 0 and Clamp(9, 5) = 5.
int Clamp(int n, int limit) { return n < 0 ? 0 : (n > limit ? limit : n); }

// memcpy lets these read and write ints at any byte offset, in the machine's own byte order.
void PutInt(uint8_t* at, int32_t v) { std::memcpy(at, &v, 4); }
int GetInt(const uint8_t* at) {
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// Keys of the opening 摊 sets and the rule word's bits for them.
const int kFirstWindKey = 31, kLastWindKey = 34;
const int kFirstDragonKey = 35, kLastDragonKey = 37;
// These bits are written into the 摊 request's kind field and come back as the kind of the 摊
// notification.
const int kTanFourWinds = 0x1000;
const int kTanThreeDragons = 0x2000;
const int kTanAllSeven = 0x4000;
const int kTanSingle = 0x8000;
// Keys below this are faces a 韶 can be made of.
const int kShaoKeyLimit = 49;
const int kShaoCopies = 3;
const int kShaoAddCopies = 4;

// Request bodies.
const size_t kBodyOwnChairOffset = 16;
const size_t kBodyTileOffset = 20;
const size_t kShaoCopiesOffset = 24;  // up to three more copies
const size_t kTanKindOffset = 156;

// Notifications read here.
const size_t kShaoNoteSize = 32;
const size_t kTanNoteSize = 168;
const size_t kTanListOffset = 28;
const size_t kTanCountOffset = 24;
const size_t kTanReplacementOffset = 160;
const size_t kTanWallOffset = 164;
const size_t kTanTileOptionsOffset = 168;

// Claim seconds of a 摊 tile on show.
const int kTanOnShowSeconds = 10;
// From the end of the flower round to the phase's first turn.
const int kTanFengDelayMs = 1000;
// 229500 types of the phase.
const int kSystemTanFengTurn = 8;
const int kSystemTanFengOver = 9;
// State flags at the phase's end: round running and discard phase.
const int kStateAfterTanFeng = kStateRoundRunning | kStateDiscardPhase;
// Meld marks a candidate scan skips.
bool IsBaseMeld(int mark) { return mark >= 1 && mark <= 3; }
// Marks 1..3 are the base melds; mark 6 is a laid 韶, which the candidate scans also skip so its
// three tiles are not counted again.
bool IsSkippedForChecks(int mark) { return IsBaseMeld(mark) || mark == 6; }
const int kMeldMarkShao = 6;

// 韶 group places: tops 21, 17, 13, 9, 5 of the 22 hand places.
const int kShaoGroupStep = 4;
const int kLowestShaoGroupTop = 5;
// Pixel steps of the laid 韶.
const int kOwnMeldStep = 85, kOwnTileStep = 26;
const int kSideMeldStep = 67, kSideTileStep = 21;
const int kLeftMeldY = 15, kRightMeldLift = 32;

}  // namespace

// --- candidates ---------------------------------------------------------------------

namespace {

// Own hand places in use outside the melds, counted by key (kTileKeyCount
// counters; keys outside them, as of face-down tiles, are not counted).
void CountCheckedHand(const TileRecord* row, int places, unsigned flags, int* counts) {
    // The caller's array must hold kTileKeyCount ints and is zeroed here; standing and
    // non-standing places both count.
    std::memset(counts, 0, sizeof(int) * kTileKeyCount);
    for (int i = 0; i < places; ++i) {
        if (!row[i].InUse || IsSkippedForChecks(row[i].MeldMark)) continue;
        const int key = GetTileKey(row[i].Face, flags);
        if (key >= 0 && key < kTileKeyCount) ++counts[key];
    }
}

// True only when every key from first to last inclusive has a copy; the winds, for example, need
// keys 31, 32, 33 and 34.
bool HeldAll(const int* counts, int first, int last) {
    for (int k = first; k <= last; ++k)
        if (counts[k] <= 0) return false;
    return true;
}

}  // namespace

// The full seven is tested first, so a hand with every wind and dragon returns kTanAllSeven rather
// than a smaller set.
int GameTableScene::GetOpeningSet(const int* counts) {
    if (!counts) return 0;
    if (HeldAll(counts, kFirstWindKey, kLastDragonKey)) return kTanAllSeven;
    if (HeldAll(counts, kFirstWindKey, kLastWindKey)) return kTanFourWinds;
    if (HeldAll(counts, kFirstDragonKey, kLastDragonKey)) return kTanThreeDragons;
    return 0;
}

// Fills the 韶 option with each key held three or more times outside the melds. Only
// kClaimCandidates keys are stored, but found keeps counting, so enabled still turns on for keys
// past the cap. In the 摊风 phase each qualifying key also enables pass.
int GameTableScene::CheckShao() {
    int counts[kTileKeyCount];
    CountCheckedHand(m_hands[kViewOwn], Clamp(GetHandPlaces(), kHandRecords), GetRuleFlags(), counts);
    ClaimOption& shao = m_claims[kClaimShao];
    ClearTileList(shao.candidates);
    int found = 0;
    const bool phase = InTanFengPhase() != 0;
    for (int key = 0; key < kShaoKeyLimit; ++key) {
        if (counts[key] < kShaoCopies) continue;
        if (found < kClaimCandidates) shao.candidates[found] = key;
        ++found;
        if (phase) EnableButton(kClaimPass, 1);
    }
    shao.count = found < kClaimCandidates ? found : kClaimCandidates;
    shao.enabled = found > 0 ? 1 : 0;
    EnableButton(kClaimShao, shao.enabled);
    return shao.enabled;
}

// In the 摊风 phase only an opening set counts, and only while m_mayDeclareOpening is set; its keys
// become the candidates, so all seven gives keys 31..37 and count 7. Outside the phase, the first
// own shown-row tile whose key is also held becomes the single candidate. DeclareTan turns the
// count back into a kind.
int GameTableScene::CheckTan() {
    int counts[kTileKeyCount];
    CountCheckedHand(m_hands[kViewOwn], Clamp(GetHandPlaces(), kHandRecords), GetRuleFlags(), counts);
    ClaimOption& tan = m_claims[kClaimTan];
    ClearTileList(tan.candidates);
    tan.count = 0;
    bool possible = false;
    const bool phase = InTanFengPhase() != 0;
    if (phase) {
        if (m_mayDeclareOpening) {
            const int set = GetOpeningSet(counts);
            int first = 0, last = -1;
            if (set == kTanFourWinds) first = kFirstWindKey, last = kLastWindKey;
            if (set == kTanThreeDragons) first = kFirstDragonKey, last = kLastDragonKey;
            if (set == kTanAllSeven) first = kFirstWindKey, last = kLastDragonKey;
            // With no set, first 0 and last -1 leave this loop empty.
            for (int key = first; key <= last; ++key) tan.candidates[tan.count++] = key;
            possible = set != 0;
        }
    } else {
        const int row = Clamp(GetShownRowSize(), kShownRecords);
        for (int i = 0; i < row && m_shown[kViewOwn][i].InUse; ++i) {
            const int key = GetTileKey(m_shown[kViewOwn][i].Face, GetRuleFlags());
            if (key < 0 || key >= kTileKeyCount || counts[key] <= 0) continue;
            tan.candidates[0] = key;
            tan.count = 1;
            possible = true;
            break;
        }
    }
    tan.enabled = possible ? 1 : 0;
    EnableButton(kClaimTan, tan.enabled);
    // Pass reads m_claims[kClaimShao].enabled as CheckShao last set it, which is why
    // RecheckDeclarations runs CheckShao before CheckTan.
    EnableButton(kClaimPass, phase && (possible || m_claims[kClaimShao].enabled) ? 1 : 0);
    return tan.enabled;
}

void GameTableScene::RecheckDeclarations() {
    CheckShao();
    CheckTan();
}

// A key may take a 补 only if a 韶 of it is laid and it was not laid in this turn; -1 marks an empty
// slot.
int GameTableScene::IsAddableShaoKey(int key) {
    bool held = false;
    for (int k : m_shaoKeys) held = held || (k != -1 && k == key);
    if (!held) return 0;
    for (int k : m_shaoKeysThisTurn)
        if (k != -1 && k == key) return 0;
    return 1;
}

// Locks every standing tile, then unlocks those whose key has exactly four copies in use outside
// the base melds and passes IsAddableShaoKey. Laid 韶 tiles count here, so a laid 韶 plus one
// standing copy makes 4 and unlocks that copy.
void GameTableScene::MarkShaoAddTiles() {
    TileRecord* row = m_hands[kViewOwn];
    const int size = Clamp(GetHandSize(), kHandRecords);
    const int places = Clamp(GetHandPlaces(), kHandRecords);
    for (int i = 0; i < size; ++i)
        if (row[i].Standing && row[i].InUse) row[i].Locked = 1;
    int counts[kTileKeyCount] = {};
    for (int i = 0; i < places; ++i) {
        if (!row[i].InUse || IsBaseMeld(row[i].MeldMark)) continue;
        const int key = GetTileKey(row[i].Face, GetRuleFlags());
        if (key >= 0 && key < kTileKeyCount) ++counts[key];
    }
    for (int i = 0; i < size; ++i) {
        if (!row[i].Standing || !row[i].InUse) continue;
        const int key = GetTileKey(row[i].Face, GetRuleFlags());
        if (key >= 0 && key < kTileKeyCount && counts[key] == kShaoAddCopies && IsAddableShaoKey(key))
            row[i].Locked = 0;
    }
}

// Enables kong only if a laid 韶 can take a standing copy. Faces of addable keys outside the base
// melds go to CheckConcealedKongHand with the profile's jokers, and each returned tile still
// standing counts. With no 韶 laid the method returns early and the kong button is left as it was.
void GameTableScene::CheckShaoAdd() {
    bool any = false;
    for (int k : m_shaoKeys) any = any || k != -1;
    if (!any) return;
    const TileRecord* row = m_hands[kViewOwn];
    const int places = Clamp(GetHandPlaces(), kHandRecords);
    int list[kTileListSize];
    ClearTileList(list);
    int n = 0;
    for (int i = 0; i < places && n < kTileListSize; ++i) {
        if (!row[i].InUse || IsBaseMeld(row[i].MeldMark)) continue;
        if (IsAddableShaoKey(GetTileKey(row[i].Face, GetRuleFlags()))) list[n++] = row[i].Face;
    }
    CGameProfile* profile = GetGameProfile();
    const int j1 = profile ? profile->GetJokerTile1() : -1;
    const int j2 = profile ? profile->GetJokerTile2() : -1;
    int out[kTileListSize];
    int left = 0;
    if (CheckConcealedKongHand(list, kTileListSize, j1, j2, GetRuleFlags(), out) & kCheckGang) {
        for (int i = 0; i < kTileListSize && out[i] != -1; ++i) {
            const int place = FindHandTile(kViewOwn, out[i]);
            if (place < 0 || !row[place].Standing) continue;
            if (!IsAddableShaoKey(GetTileKey(out[i], GetRuleFlags()))) continue;
            ++left;
        }
    }
    m_claims[kClaimKong].enabled = left > 0 ? 1 : 0;
    EnableButton(kClaimKong, m_claims[kClaimKong].enabled);
}

// Unlocks each standing tile whose key matches any own shown-row tile; the row is read only up to
// its first unused record.
void GameTableScene::MarkTanRowTiles() {
    TileRecord* row = m_hands[kViewOwn];
    const int size = Clamp(GetHandSize(), kHandRecords);
    const int shown = Clamp(GetShownRowSize(), kShownRecords);
    for (int i = 0; i < size; ++i) {
        if (!row[i].Standing || !row[i].InUse) continue;
        const int key = GetTileKey(row[i].Face, GetRuleFlags());
        for (int j = 0; j < shown && m_shown[kViewOwn][j].InUse; ++j)
            if (GetTileKey(m_shown[kViewOwn][j].Face, GetRuleFlags()) == key) row[i].Locked = 0;
    }
}

// --- choosing -----------------------------------------------------------------------

int GameTableScene::GetButtonCell(int number) const {
    // Numbers outside the option range read as cell 0.
    return number >= 0 && number < kClaimOptionCount ? m_buttonCells[number] : 0;
}

void GameTableScene::SetButtonCell(int number, int cell) {
    if (number >= 0 && number < kClaimOptionCount) m_buttonCells[number] = cell;
    // The cell is stored for every valid option but drawn only for numbers 1 up to
    // kOperationButtons - 1, so option 0 is never drawn.
    if (number >= 1 && number < kOperationButtons) ShowButtonCell(number, cell);
}

namespace {

// Binds each choice to its button cell, wait state and opposite choice, so one ToggleChoice body
// serves both 韶 and 摊.
struct ChoiceRoles {
    int option;  // claim option and button number
    int cell;    // the button's normal cell
    int waitState;
    int other;  // the other choice's option
};
const ChoiceRoles kShaoRoles = {kClaimShao, kCellShao, kWaitShao, kClaimTan};
const ChoiceRoles kTanRoles = {kClaimTan, kCellTan, kWaitTan, kClaimShao};

}  // namespace

void GameTableScene::OnShaoButton() { ToggleChoice(kClaimShao); }

void GameTableScene::OnTanButton() { ToggleChoice(kClaimTan); }

// A button showing its normal cell opens the choice; a button in any other cell cancels it.
// Opening needs a candidate, locks all standing tiles and unlocks the matching ones, then sets the
// wait state BindTileControl turns into the tile-click event. It also shows the choosing cell (5).
void GameTableScene::ToggleChoice(int option) {
    const ChoiceRoles& roles = option == kClaimShao ? kShaoRoles : kTanRoles;
    AppServices* app = GetAppServices();
    if (!app || app->IsLookingOn() || QV_GetPointTo() != kClockAtOwnSeat) return;
    // An open opposite choice is cancelled first, so only one choice locks the hand at a time.
    if (m_claims[roles.other].enabled && GetButtonCell(roles.other) == kCellChoosing)
        ToggleChoice(roles.other);
    TileRecord* row = m_hands[kViewOwn];
    const int size = Clamp(GetHandSize(), kHandRecords);
    const ClaimOption& choice = m_claims[roles.option];
    if (GetButtonCell(roles.option) == roles.cell) {
        if (choice.count <= 0) return;
        for (int i = 0; i < size; ++i)
            if (row[i].Standing && row[i].InUse) row[i].Locked = 1;
        // A 摊 with a single candidate comes from the shown row, so tiles are matched against that
        // row rather than the candidate list.
        if (option == kClaimTan && choice.count == 1) {
            MarkTanRowTiles();
        } else {
            for (int i = 0; i < size; ++i) {
                if (!row[i].Standing || !row[i].InUse) continue;
                const int key = GetTileKey(row[i].Face, GetRuleFlags());
                for (int k = 0; k < choice.count && k < kClaimCandidates; ++k)
                    if (choice.candidates[k] == key) row[i].Locked = 0;
            }
        }
        RefreshSeatHand(kViewOwn);
        SetWaitState(roles.waitState);
        SetButtonCell(roles.option, kCellChoosing);
        return;
    }
    // On cancel, pass stays on in the 摊风 phase. Outside the phase, cancelling 摊 turns pass off
    // while cancelling 韶 leaves it alone.
    const bool phase = InTanFengPhase() != 0;
    if (phase)
        EnableButton(kClaimPass, 1);
    else if (option == kClaimTan)
        EnableButton(kClaimPass, 0);
    SetButtonCell(roles.option, roles.cell);
    ClearRaisedAndLocked();
    RefreshSeatHand(kViewOwn);
    SetWaitState(kWaitNone);
}

// Maps a clicked control to an own hand place through the slot BindTileControl stored as its user
// data. The slot must lie in the pool past entry 0, have a live sprite and map to an unlocked own
// place; otherwise the result is -1. Each player click also resets the time-out counter.
int GameTableScene::OwnPlaceOfControl(int controlId) {
    AppServices* app = GetAppServices();
    if (!app || app->IsLookingOn()) return -1;
    m_timeoutCount = 0;
    Control* control = GetCoreManager()->GetControl(controlId);
    EntitySlot* slot = control ? static_cast<EntitySlot*>(control->GetUserData()) : nullptr;
    if (slot < &m_entityPool[1] || slot >= &m_entityPool[kEntityPoolSize]) return -1;
    if (!Sprite(slot->spriteId)) return -1;
    TileRecord* place = OwnPlaceOfSlot(slot);
    if (!place || place->Locked) return -1;
    return static_cast<int>(place - m_hands[kViewOwn]);
}

void GameTableScene::OnShaoTileClick(int controlId) {
    const int place = OwnPlaceOfControl(controlId);
    if (place >= 0) DeclareShao(place);
}

void GameTableScene::OnTanTileClick(int controlId) {
    const int place = OwnPlaceOfControl(controlId);
    if (place >= 0) DeclareTan(place);
}

// --- requests -----------------------------------------------------------------------

namespace {

// Every request begins with user, room, table and chair, and repeats the chair at offset 16.
void PutHeader(uint8_t* body, AppServices* app) {
    const RequestHeader h = app->GetRequestHeader();
    PutInt(body + 0, h.userId);
    PutInt(body + 4, h.room);
    PutInt(body + 8, h.table);
    PutInt(body + 12, h.chair);
    PutInt(body + kBodyOwnChairOffset, h.chair);
}

}  // namespace

// Writes the tile at +20 and up to three other held copies of its face at +24, +28 and +32; ids
// equal to the tile or absent from the hand are skipped. Returns the reply code, or 0 without a
// requester or an output buffer.
int GameTableScene::SendShaoRequest(int tile, uint8_t* out) {
    AppServices* app = GetAppServices();
    GameRequester* requester = app ? app->GetRequester() : nullptr;
    if (!requester || !out) return 0;
    uint8_t body[kBody229565] = {};
    PutHeader(body, app);
    PutInt(body + kBodyTileOffset, tile);
    int faces[4];
    GetFaceTileIds(tile, faces);
    size_t at = kShaoCopiesOffset;
    for (int id : faces) {
        if (id == -1 || id == tile || at > kShaoCopiesOffset + 8) continue;
        if (FindHandTile(kViewOwn, id) < 0) continue;
        PutInt(body + at, id);
        at += 4;
    }
    // The body is copied out before sending, so the caller holds it whatever the reply;
    // DeclareShao lays the set from it.
    std::memcpy(out, body, sizeof body);
    std::string err;
    int code = 0;
    requester->SendShao(&err, body, &code);
    return code;
}

namespace {

using TanSend = int (GameRequester::*)(std::string* err, const void* body, int* code);

// Only the kind is taken from the caller's buffer. The body is rebuilt from the header, tile and
// kind and written back before sending, so DeclareTan can pass the same buffer to the confirm.
int SendTanBody(AppServices* app, int tile, uint8_t* inOut, TanSend send) {
    GameRequester* requester = app ? app->GetRequester() : nullptr;
    if (!requester || !inOut) return 0;
    const int kind = GetInt(inOut + kTanKindOffset);
    uint8_t body[kBody229571] = {};
    PutHeader(body, app);
    PutInt(body + kBodyTileOffset, tile);
    PutInt(body + kTanKindOffset, kind);
    std::memcpy(inOut, body, sizeof body);
    std::string err;
    int code = 0;
    (requester->*send)(&err, body, &code);
    return code;
}

}  // namespace

int GameTableScene::SendTanRequest(int tile, uint8_t* body) {
    return SendTanBody(GetAppServices(), tile, body, &GameRequester::Send229571);
}

int GameTableScene::SendTanConfirm(int tile, uint8_t* body) {
    return SendTanBody(GetAppServices(), tile, body, &GameRequester::SendTan);
}

// kReplyAccepted lays the set from the filled body at once. kReplyAcceptedNotDone keeps the 韶 wait
// with a one-second countdown, and other codes change nothing. After laying, the discard countdown
// restarts and the clock returns to the own seat.
int GameTableScene::DeclareShao(int place) {
    if (place < 0 || place >= kHandRecords || !m_hands[kViewOwn][place].InUse) return 0;
    uint8_t body[kBody229565];
    const int code = SendShaoRequest(m_hands[kViewOwn][place].Face, body);
    if (code == kReplyAcceptedNotDone) {
        SetCountdown(1);
        SetWaitState(kWaitShao);
        return 0;
    }
    if (code != kReplyAccepted) return 0;
    LayShaoSet(kViewOwn, body);
    ClearRaisedAndLocked();
    RefreshSeatHand(kViewOwn);
    RefreshBigTile(kViewOwn);
    DisableAllButtons();
    SetClaimPending(0);
    SetWaitState(kWaitNone);
    m_clock.warning = 0;
    if (CGameProfile* profile = GetGameProfile()) SetCountdown(profile->GetDiscardSeconds());
    QV_MoveClockHand(QV_GetPointTo(), kClockAtOwnSeat);
    if (InTanFengPhase()) {
        DisableAllButtons();
        EnableButton(kClaimPass, 1);
        // CheckShao runs only when CheckTan finds nothing; with neither possible the seat passes
        // its phase turn at once.
        if (!CheckTan() && !CheckShao()) OnPassButton();
    } else {
        // The 韶 button goes off before the rechecks, which switch it on again only if another 韶 is
        // possible.
        EnableButton(kClaimShao, 0);
        RecheckDeclarations();
        CheckShaoAdd();
    }
    return 1;
}

// The kind follows the candidate count CheckTan left: 3 means three dragons, 4 four winds, 7 all
// seven, and any other count a single tile.
int GameTableScene::DeclareTan(int place) {
    if (place < 0 || place >= kHandRecords || !m_hands[kViewOwn][place].InUse) return 0;
    const int t = m_hands[kViewOwn][place].Face;
    uint8_t body[kBody229571] = {};
    int kind = kTanSingle;
    switch (m_claims[kClaimTan].count) {
        case 3:
            kind = kTanThreeDragons;
            break;
        case 4:
            kind = kTanFourWinds;
            break;
        case 7:
            kind = kTanAllSeven;
            break;
        default:
            break;
    }
    PutInt(body + kTanKindOffset, kind);
    const int code = SendTanRequest(t, body);
    // The not-done tile goes on show as the big tile and leaves the hand, with kTanOnShowSeconds
    // (10) left on the countdown; the 摊 wait stays set.
    if (code == kReplyAcceptedNotDone) {
        SetCountdown(kTanOnShowSeconds);
        SetWaitState(kWaitTan);
        ShowBigTile(kViewOwn, t);
        RemoveHandTile(kViewOwn, t);
        SortDrawnTileIn(kViewOwn);
        ClearRaisedAndLocked();
        RefreshSeatHand(kViewOwn);
        DisableAllButtons();
        PlayResourceSound(kSoundDiscardShown, kSoundSync);
        return 0;
    }
    if (code != kReplyAccepted) return 0;
    // A refused confirm sets the button to choosing and presses it, which takes the cancel branch
    // of ToggleChoice and clears the locks.
    if (SendTanConfirm(t, body) == kReplyRefused) {
        SetButtonCell(kClaimTan, kCellChoosing);
        OnTanButton();
    }
    return 1;
}

// --- laying -------------------------------------------------------------------------

void GameTableScene::RemoveShaoFromHand(int view, const uint8_t* body) {
    // A visible hand loses the three faces at +20..+28 by face. A hidden hand instead loses its
    // last three standing places, and place 0 is marked in use and standing, except in the 摊风
    // phase for a non-dealer.
    if (!ValidView(view) || !body) return;
    CGameProfile* profile = GetGameProfile();
    AppServices* app = GetAppServices();
    const int dealer = profile ? profile->GetDealerChair() : -1;
    const bool phase = InTanFengPhase() != 0;
    TileRecord* row = m_hands[view];
    if (IsHandVisible(view)) {
        for (size_t at = 20; at <= 28; at += 4) RemoveHandTile(view, GetInt(body + at));
        const bool ownDealer = app && app->GetMyChair() == dealer;
        // The hand shifts into the drawn-tile place only on the own turn, and in the phase only
        // when this client's chair is the dealer.
        if (QV_GetPointTo() == kClockAtOwnSeat && (!phase || ownDealer)) ShiftHandIntoDrawnPlace(view);
        return;
    }
    for (int k = 0; k < kShaoCopies; ++k) {
        const int last = LastStandingIndex(view);
        if (last < 0) break;
        row[last].InUse = 0;
    }
    if (!(phase && ChairOfView(view) != dealer)) {
        row[0].InUse = 1;
        row[0].Standing = 1;
    }
}

void GameTableScene::LayShaoSet(int view, const uint8_t* body) {
    // Only views 0, 2 and the own view have 韶 layouts. A tile at +20..+28 that is not a table tile
    // drops the whole set before the hand is touched.
    if (!body || (view != 0 && view != 2 && view != kViewOwn)) return;
    for (size_t at = 20; at <= 28; at += 4)
        if (!IsTableTile(GetInt(body + at))) return;
    RemoveShaoFromHand(view, body);
    const int n = Clamp(GetHandPlaces(), kHandRecords);
    int group = -1;
    // Takes the highest free group top, stepping down by 4. With 22 places the first set goes to
    // 21 (places 21, 20, 19), the next to 17, and so on down to 5; with none free nothing is laid.
    for (int g = n - 1; g >= kLowestShaoGroupTop; g -= kShaoGroupStep) {
        if (!m_hands[view][g].InUse) {
            group = g;
            break;
        }
    }
    if (group < 0) return;
    if (view == kViewOwn) {
        const int key = GetTileKey(GetInt(body + 20), GetRuleFlags());
        // The key fills the first -1 slot; once all six slots are used it is not recorded.
        auto remember = [key](int* keys) {
            for (int i = 0; i < kShaoKeySlots; ++i)
                if (keys[i] == -1) {
                    keys[i] = key;
                    return;
                }
        };
        remember(m_shaoKeys);
        // A set restored from the game state was laid in an earlier turn.
        if (!InTanFengPhase() && !m_restoringLayout) remember(m_shaoKeysThisTurn);
        LayShaoOwn(group, body);
    } else if (view == 0) {
        LayShaoLeft(group, body);
    } else {
        LayShaoRight(group, body);
    }
}

namespace {

// The three places g, g - 1, g - 2 of a 韶 group.
void FillShaoGroup(TileRecord* row, int g, const uint8_t* body, int orientation) {
    // The copies at +20, +24 and +28 fill places g, g - 1 and g - 2 in that order, each with mark
    // 6 and nFace reset to 0.
    for (int k = 0; k < kShaoCopies; ++k) {
        TileRecord& r = row[g - k];
        r.InUse = 1;
        r.Standing = 0;
        r.MeldMark = kMeldMarkShao;
        r.Face = GetInt(body + 20 + 4 * k);
        r.nFace = 0;
        r.Orientation = orientation;
    }
}

}  // namespace

void GameTableScene::LayShaoOwn(int g, const uint8_t* body) {
    TileRecord* row = m_hands[kViewOwn];
    // m counts groups from the hand's end, so with 22 places top 21 is m 0 and top 17 is m 1. Tile
    // k sits at x = m * 85 + k * 26.
    const int m = (Clamp(GetHandPlaces(), kHandRecords) - g - 1) / kShaoGroupStep;
    FillShaoGroup(row, g, body, 1);
    AppServices* app = GetAppServices();
    // The middle tile gets nFace 1 except on an onlooker's client.
    if (!app || !app->IsLookingOn()) row[g - 1].nFace = 1;
    const int y = GetMeldOffsetY(kViewOwn);
    for (int k = 0; k < kShaoCopies; ++k) {
        row[g - k].X = m * kOwnMeldStep + k * kOwnTileStep;
        row[g - k].Y = y;
    }
}

void GameTableScene::LayShaoLeft(int g, const uint8_t* body) {
    TileRecord* row = m_hands[0];
    // Left-seat groups stack downward at x 0; for example, m 1, tile 2 sits at y = 67 + 15 + 42 =
    // 124.
    const int m = (Clamp(GetHandPlaces(), kHandRecords) - g - 1) / kShaoGroupStep;
    FillShaoGroup(row, g, body, 2);
    for (int k = 0; k < kShaoCopies; ++k) {
        row[g - k].X = 0;
        row[g - k].Y = m * kSideMeldStep + kLeftMeldY + k * kSideTileStep;
    }
}

void GameTableScene::LayShaoRight(int g, const uint8_t* body) {
    TileRecord* row = m_hands[2];
    const int m = (Clamp(GetHandPlaces(), kHandRecords) - g - 1) / kShaoGroupStep;
    FillShaoGroup(row, g, body, 0);
    const int x = GetMeldOffsetX(2);
    // Right-seat groups stack upward from the hand length: top = length - m * 67 - 32, and each
    // further tile sits 21 pixels higher.
    const int top = GetHandLength(2) - m * kSideMeldStep - kRightMeldLift;
    for (int k = 0; k < kShaoCopies; ++k) {
        row[g - k].X = x;
        row[g - k].Y = top - k * kSideTileStep;
    }
}

void GameTableScene::TrimRestoredHand(int chair, int groups) {
    const int v = ViewOfChair(chair);
    // Per restored group, three standing places are emptied from the end; a hand that runs out of
    // standing tiles stops that group early. Place 0 is then marked in use and standing.
    if (!ValidView(v) || groups <= 0) return;
    TileRecord* row = m_hands[v];
    for (int g = 0; g < groups; ++g)
        for (int k = 0; k < kShaoCopies; ++k) {
            const int last = LastStandingIndex(v);
            if (last < 0) break;
            row[last].InUse = 0;
        }
    row[0].InUse = 1;
    row[0].Standing = 1;
}

void GameTableScene::LayTanSingle(int view, int tile, int replacement) {
    if (!ValidView(view)) return;
    // A visible hand loses the tile and gets the replacement face in place 0, keeping the old face
    // when kNoTile came. A hidden hand is left as it is; both kinds of hand add the tile to the
    // shown row.
    if (IsHandVisible(view)) {
        RemoveHandTile(view, tile);
        SortDrawnTileIn(view);
        TileRecord& drawn = m_hands[view][0];
        drawn.InUse = 1;
        drawn.Standing = 1;
        if (replacement != kNoTile) drawn.Face = replacement;
    }
    AddShownTile(view, tile);
}

void GameTableScene::LayTanTiles(int view, const uint8_t* body, size_t length) {
    NotificationBody b(body, length);
    if (!ValidView(view) || !b.Fits(kMsgTan, kTanNoteSize)) return;
    // A 摊 tile earlier put on show as the big tile is cleared first.
    if (m_bigTiles[view].InUse) {
        m_bigTiles[view].InUse = 0;
        RefreshBigTile(view);
    }
    const int kind = b.Int(kTanKindOffset);
    const int replacement = b.Int(kTanReplacementOffset);
    if (kind == kTanSingle) {
        LayTanSingle(view, b.Int(kBodyTileOffset), replacement);
    } else {
        // The count is clamped into 0..kTileListSize. A hidden hand loses one standing place from
        // its end per listed tile.
        const int count = Clamp(b.Int(kTanCountOffset), kTileListSize);
        const bool visible = IsHandVisible(view) != 0;
        for (int i = 0; i < count; ++i) {
            const int t = b.Int(kTanListOffset + 4 * size_t(i));
            if (visible) {
                RemoveHandTile(view, t);
            } else {
                const int last = LastStandingIndex(view);
                if (last >= 0) m_hands[view][last].InUse = 0;
            }
        }
        for (int i = 0; i < count; ++i) AddShownTile(view, b.Int(kTanListOffset + 4 * size_t(i)));
        CGameProfile* profile = GetGameProfile();
        const bool dealer = profile && ChairOfView(view) == profile->GetDealerChair();
        TileRecord& drawn = m_hands[view][0];
        // For three dragons place 0 is left alone, except that the dealer shifts a hand tile into
        // it. Other sets mark place 0 standing, take the replacement face only when the hand is
        // visible, and a non-dealer sorts it in once more.
        if (kind == kTanThreeDragons) {
            if (dealer) ShiftHandIntoDrawnPlace(view);
        } else {
            SortDrawnTileIn(view);
            drawn.InUse = 1;
            drawn.Standing = 1;
            if (replacement != kNoTile && visible) drawn.Face = replacement;
            if (!dealer) SortDrawnTileIn(view);
        }
    }
    RefreshShownRow(view);
    RefreshSeatHand(view);
}

// --- reactions ----------------------------------------------------------------------

void GameTableScene::KillTanFengPassTimer() {
    // Nothing is killed when the table pane or its window is missing.
    TableHostPane* pane = GetTableViewWnd();
    HWND window = pane ? pane->GetPaneWindow() : nullptr;
    if (window) KillTimer(window, kTanFengPassTimer);
}

void GameTableScene::OnShaoNotify(const uint8_t* body, size_t length) {
    NotificationBody b(body, length);
    // The chair must map to a view and all three tiles must be table tiles before anything is
    // shown.
    if (!b.Fits(kMsgShao, kShaoNoteSize)) return;
    const int v = ViewOfChair(b.Int(12));
    bool tilesValid = true;
    for (size_t at = 20; at <= 28; at += 4) tilesValid = tilesValid && IsTableTile(b.Int(at));
    if (!ValidView(v) || !tilesValid) {
        WriteGameLogF("notification %d dropped: chair or tile out of range", kMsgShao);
        return;
    }
    if (InTanFengPhase()) KillTanFengPassTimer();
    uint8_t record[kMeldRecordSize] = {};
    // At most kMeldRecordSize bytes go into a zeroed record, so LayShaoSet reads its fixed offsets
    // from a buffer of known size.
    std::memcpy(record, body, length < sizeof record ? length : sizeof record);
    PlayActionVoice(v, "shao");
    LayShaoSet(v, record);
    RefreshSeatHand(v);
    m_clock.warning = 0;
    if (CGameProfile* profile = GetGameProfile()) SetCountdown(profile->GetDiscardSeconds());
    // The clock position of view v is 2 * v.
    QV_MoveClockHand(QV_GetPointTo(), 2 * v);
    EndMeldChoice();
}

// After validation the set is laid, the claim choice ends and the discard countdown restarts. A
// 4-winds, all-seven or single 摊 without a replacement hands the turn on: the claim countdown runs
// and the clock moves to PrevView(v). Otherwise only the declaring player's own client continues.
void GameTableScene::OnTanNotify(const uint8_t* body, size_t length) {
    NotificationBody b(body, length);
    if (!b.Fits(kMsgTan, kTanNoteSize)) return;
    const int chair = b.Int(12);
    const int v = ViewOfChair(chair);
    const int kind = b.Int(kTanKindOffset);
    const int replacement = b.Int(kTanReplacementOffset);
    const int wallIndex = b.Int(kTanWallOffset);
    const int count = Clamp(b.Int(kTanCountOffset), kTileListSize);
    bool valid = ValidView(v) && (replacement == kNoTile || IsTableTile(replacement));
    if (kind == kTanSingle) valid = valid && IsTableTile(b.Int(kBodyTileOffset));
    for (int i = 0; valid && kind != kTanSingle && i < count; ++i)
        valid = IsTableTile(b.Int(kTanListOffset + 4 * size_t(i)));
    if (!valid) {
        WriteGameLogF("notification %d dropped: chair or tile out of range", kMsgTan);
        return;
    }
    const bool phase = InTanFengPhase() != 0;
    if (phase) KillTanFengPassTimer();
    PlayActionVoice(v, "tan");
    LayTanTiles(v, body, length);
    EndMeldChoice();
    LockNonFlowerTiles();
    RefreshSeatHand(v);
    m_clock.warning = 0;
    CGameProfile* profile = GetGameProfile();
    if (profile) SetCountdown(profile->GetDiscardSeconds());
    // Only a replacement tile left the wall.
    if (replacement != kNoTile) {
        TakeWallPlace(wallIndex);
        RefreshWall();
    }
    // With a replacement the declaring seat keeps its turn; without one the listed kinds pass it
    // on. Three dragons always continue below.
    if ((kind == kTanFourWinds || kind == kTanAllSeven || kind == kTanSingle) && replacement == kNoTile) {
        if (profile) SetCountdown(profile->GetClaimSeconds());
        const int next = PrevView(v);
        if (ValidView(next)) QV_MoveClockHand(2 * v, 2 * next);
        return;
    }
    AppServices* app = GetAppServices();
    if (!app || app->IsLookingOn() || chair != app->GetMyChair()) return;
    ClearRaisedAndLocked();
    const int dealer = profile ? profile->GetDealerChair() : -1;
    // A positive LockNonFlowerTiles result leads to a flower discard: place 1 for a non-dealer in
    // the phase, place 0 otherwise.
    if (LockNonFlowerTiles() > 0) {
        SetWaitState(kWaitNone);
        if (phase && chair != dealer) {
            DiscardFlowerTile(1);
            RefreshSeatHand(kViewOwn);
            return;
        }
        DiscardFlowerTile(0);
        return;
    }
    // CheckTan refills the 摊 option for another declaration; with none found the wait, locks and 摊
    // button are cleared.
    const int found = CheckTan();
    if (!found) {
        SetWaitState(kWaitNone);
        QV_MoveClockHand(QV_GetPointTo(), kClockAtOwnSeat);
        ClearRaisedAndLocked();
        EnableButton(kClaimTan, 0);
    }
    CheckShaoAdd();
    SetSelfDrawnHuOption(kind);
    if (!phase) {
        RecheckDeclarations();
        RefreshSeatHand(kViewOwn);
        return;
    }
    EnableButton(kClaimKong, 0);
    EnableButton(kClaimPass, 1);
    // In the phase the seat passes at once when neither 摊 nor 韶 remains.
    if (!found && !CheckShao()) OnPassButton();
    RefreshSeatHand(kViewOwn);
}

void GameTableScene::OnTanTileNotify(const uint8_t* body, size_t length) {
    NotificationBody b(body, length);
    // The body must reach the three option words at +168..+179 before the tile is shown for
    // claiming.
    if (!b.Fits(kMsgTanTile, kTanTileOptionsOffset + 4 * 3)) return;
    const int chair = b.Int(12);
    const int t = b.Int(kBodyTileOffset);
    const int v = ViewOfChair(chair);
    if (!ValidView(v) || t < 0 || t >= kTileIdCount) {
        WriteGameLogF("notification %d dropped: chair or tile out of range", kMsgTanTile);
        return;
    }
    AppServices* app = GetAppServices();
    const bool looker = !app || app->IsLookingOn();
    const int me = app ? app->GetMyChair() : -1;
    // The declaring own seat redraws only while it still holds its drawn tile.
    if (!looker && chair == me && !HasDrawnTile(kViewOwn)) return;
    ShowPlayedTile(v, t);
    SetWaitState(kWaitTan);
    m_clock.warning = 0;
    if (CGameProfile* profile = GetGameProfile()) SetCountdown(profile->GetClaimSeconds());
    if (looker || v == kViewOwn) return;
    int standing[kTileListSize];
    OpenClaimsOn(chair, t, kClaimPeng, kClaimHu, false, standing);
    // The option word is picked by the own chair: bit 0x1 opens 碰 and bit 0x8 opens hu, each with
    // pass; 0x9 opens both.
    const int w = me >= 0 && me < 4 ? b.Int(kTanTileOptionsOffset + 4 * size_t(me)) : 0;
    if (w & 0x1) {
        m_claims[kClaimPeng].enabled = 1;
        EnableButton(kClaimPass, 1);
        EnableButton(kClaimPeng, 1);
    }
    if (w & 0x8) {
        m_claims[kClaimHu].enabled = 1;
        EnableButton(kClaimPass, 1);
        EnableButton(kClaimHu, 1);
    }
}

void GameTableScene::EndMeldChoice() {
    AppServices* app = GetAppServices();
    // Onlookers keep their buttons as they are.
    if (app && app->IsLookingOn()) return;
    DisableAllButtons();
    // Raises and locks are cleared only when a choice was open, so a plain wait-free call just
    // disables the buttons.
    if (GetWaitState() == kWaitNone) return;
    SetWaitState(kWaitNone);
    ClearRaisedAndLocked();
    RefreshSeatHand(kViewOwn);
}

// --- the 摊风 phase -----------------------------------------------------------------

namespace {

void AppendWaitingLine(AppServices* app, int chair) {
    const std::string name = ChatSafeSeatName(chair, "<c=0>");
    // The buffer is sized from the name plus 64 bytes for the fixed text, so a long name is not
    // cut.
    std::vector<char> line(name.size() + 64);
    std::snprintf(line.data(), line.size(), " <c=%d>等待 %s 摊风！\r\n", 0, name.c_str());
    app->AppendChatLine(line.data());
}

}  // namespace

void GameTableScene::StartTanFengPhase() {
    // The phase's first turn is not started here: kEventTanFengStart fires after kTanFengDelayMs
    // and reaches BeginTanFengTurns through OnDeclaringEvent.
    MahjongTableScene::StartTanFengPhase();
    EngineCommand start;
    start.code = kEventTanFengStart;
    AnimateDelay(kTanFengDelayMs, start, 0);
}

void GameTableScene::BeginTanFengTurns() {
    AppServices* app = GetAppServices();
    CGameProfile* profile = GetGameProfile();
    if (!app || !profile) return;
    char line[128];
    std::snprintf(line, sizeof line, " <c=%d>三家摊风：<c=%d>可摊可韶不可补!\r\n", 0, 0);
    app->AppendChatLine(line);
    const int dealer = profile->GetDealerChair();
    // The dealer's own client opens its turn with kong off and pass on, and passes at once when
    // neither 摊 nor 韶 is possible. Every other client writes a waiting line naming the dealer.
    if (app->GetMyChair() == dealer && !app->IsLookingOn()) {
        EnableButton(kClaimKong, 0);
        EnableButton(kClaimPass, 1);
        if (!CheckTan() && !CheckShao()) OnPassButton();
        return;
    }
    AppendWaitingLine(app, dealer);
}

void GameTableScene::OnTanFengNotify(int type, int chair, int options) {
    AppServices* app = GetAppServices();
    CGameProfile* profile = GetGameProfile();
    const int v = ViewOfChair(chair);
    // A missing service, missing profile or unmapped chair drops the notification with a log line.
    if (!app || !profile || !ValidView(v)) {
        WriteGameLogF("notification %d dropped: chair %d out of range", kMsgSystem, chair);
        return;
    }
    const bool looker = app->IsLookingOn() != 0;
    // Type 8 gives the phase turn to the chair: the pass timer stops, and the clock and discard
    // countdown move there. Only that player's own client checks its declarations.
    if (type == kSystemTanFengTurn) {
        KillTanFengPassTimer();
        QV_MoveClockHand(QV_GetPointTo(), 2 * v);
        SetCountdown(profile->GetDiscardSeconds());
        DrawTurnClock();
        if (chair != app->GetMyChair() || looker) {
            AppendWaitingLine(app, chair);
            return;
        }
        EnableButton(kClaimPass, 1);
        if (!CheckTan() && !CheckShao()) OnPassButton();
        return;
    }
    // Type 9 ends the phase and sets the state to round running plus discard phase. Each
    // non-dealer seat sorts its drawn tile in, and the own dealer rechecks its declarations and 补
    // and sets the self-drawn hu option from options.
    if (type != kSystemTanFengOver) return;
    char line[128];
    std::snprintf(line, sizeof line, " <c=%d>摊风结束,开始打牌!\r\n", 255);
    app->AppendChatLine(line);
    QV_MoveClockHand(QV_GetPointTo(), 2 * v);
    SetCountdown(profile->GetDiscardSeconds());
    DrawTurnClock();
    profile->SetStateFlags(kStateAfterTanFeng);
    if (v == 2) FlashIfInactive();
    const int dealer = profile->GetDealerChair();
    for (int c = 0; c < GetPlayerCount() && c < kOfflineSeats; ++c) {
        if (c == dealer) continue;
        const int seat = ViewOfChair(c);
        if (ValidView(seat)) SortDrawnTileIn(seat);
    }
    if (dealer == app->GetMyChair() && !looker) {
        RecheckDeclarations();
        CheckShaoAdd();
        SetSelfDrawnHuOption(options);
    }
}

int GameTableScene::OnDeclaringEvent(EngineCommand command) {
    // The mouse data is read only for tile clicks, and a null pointer skips them; every code,
    // known or not, returns 1.
    const MouseState* mouse = static_cast<const MouseState*>(command.data);
    switch (command.code) {
        case kEventShaoButton:
            OnShaoButton();
            break;
        case kEventTanButton:
            OnTanButton();
            break;
        case kEventTileClickShao:
            if (mouse) OnShaoTileClick(mouse->controlId);
            break;
        case kEventTileClickTan:
            if (mouse) OnTanTileClick(mouse->controlId);
            break;
        case kEventTanFengStart:
            BeginTanFengTurns();
            break;
        default:
            break;
    }
    return 1;
}
