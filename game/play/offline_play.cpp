// The variant's window timers: the turn clock's tick, the 摊风 pass for
// another seat, the see-hand cool-down, and the play for a seat whose player
// is offline or too slow: every online client draws and discards for it,
// staggered by its distance in view order.
#include <windows.h>

#include <cstring>

#include "engine/core/app_services.h"
#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"
#include "resources/resource_ids.h"

namespace {

// Window timers of the table pane that the scene runs.
const UINT_PTR kTimerTanFengPass = 3000;  // pass for the seat at the clock, once
const UINT_PTR kTimerSeeHandCoolDown = 7;
const UINT_PTR kTimerSeatPlayStart = 9;    // staggered start of the play for a seat
const UINT_PTR kTimerDrawForSeat = 10;     // every second until the turn moves
const UINT_PTR kTimerDiscardForSeat = 11;  // every second until the turn moves
const UINT kSeatPlayPeriodMs = 1000;
const UINT kTanFengPassDelayMs = 3000;
const UINT kStaggerStepMs = 3000;    // per seat before this one in view order
const UINT kSlowSeatExtraMs = 2000;  // an online seat whose time ran out
// The clock warns in its last seconds: sound 29000 + the countdown.
const int kWarningSeconds = 6;

// The 摊 confirm sent when its wait runs out: a single tile.
const size_t kTanKindOffset = 156;
const int32_t kTanKindSingle = 0x8000;
// MeldMark of a 碰 meld: the kong choice adds to it.
const int kMeldMarkPeng = 1;

// Bodies of the plays for a seat.
const size_t kDrawForSeatBody = 96;
const size_t kDiscardForSeatBody = 104;
const size_t kMachineIdOffset = 32;

HWND PaneWindow() {
    TableHostPane* pane = GetTableViewWnd();
    return pane ? pane->GetPaneWindow() : nullptr;
}

// The timer's id while it runs, 0 when it could not be set.
UINT_PTR StartPaneTimer(UINT_PTR id, UINT milliseconds) {
    HWND pane = PaneWindow();
    return pane && SetTimer(pane, id, milliseconds, nullptr) ? id : 0;
}

void KillPaneTimer(UINT_PTR id) {
    if (HWND pane = PaneWindow()) KillTimer(pane, id);
}

void Put32(uint8_t* body, size_t offset, int32_t value) { std::memcpy(body + offset, &value, 4); }

bool IsLooker(AppServices* app) { return !app || app->IsLookingOn(); }

}  // namespace

// --- timer dispatch ----------------------------------------------------------

void GameTableScene::OnVariantTimer(UINT_PTR timerId) {
    AppServices* app = GetAppServices();
    const int v = QV_GetPointTo() / 2;
    // The seat at the clock, when it is another player's (views 0..2).
    const bool otherSeat = v >= 0 && v < kOfflineSeats;
    const bool playing = app && app->IsGamePlaying() && !IsLooker(app);
    UINT_PTR& drawTimer = m_offlineTimers[0];
    UINT_PTR& discardTimer = m_offlineTimers[1];
    switch (timerId) {
        case kTimerTanFengPass:
            KillPaneTimer(kTimerTanFengPass);
            if (!IsLooker(app))
                if (GameRequester* requester = app->GetRequester())
                    requester->SendTanFengPassFor(ChairOfView(v));
            break;
        case kTimerSeeHandCoolDown:
            KillPaneTimer(kTimerSeeHandCoolDown);
            if (Control* seeHand = GetSeeHandControl()) EnableControlFeedback(seeHand, 1);
            break;
        case kTimerSeatPlayStart:
            if (!m_offlineTimer || !playing || !otherSeat) break;
            if (!HasDrawnTile(v)) {
                if (!drawTimer) drawTimer = StartPaneTimer(kTimerDrawForSeat, kSeatPlayPeriodMs);
            } else if (!discardTimer) {
                discardTimer = StartPaneTimer(kTimerDiscardForSeat, kSeatPlayPeriodMs);
            }
            KillSeatPlayTimer();
            break;
        case kTimerDrawForSeat:
            if (drawTimer && playing && otherSeat && !HasDrawnTile(v)) DrawForSeat();
            break;
        case kTimerDiscardForSeat:
            if (discardTimer && playing && otherSeat && HasDrawnTile(v)) DiscardForSeat();
            break;
        default:
            break;
    }
}

// --- the own turn ran out ---------------------------------------------------------

void GameTableScene::OnTurnTimeout() {
    DisableAllButtons();
    AppServices* app = GetAppServices();
    TableHostPane* pane = GetTableViewWnd();
    if (!pane || !pane->GetClockTimerId() || IsLooker(app)) return;
    CGameProfile* profile = GetGameProfile();
    const bool ownSeat = QV_GetPointTo() == kClockAtOwnSeat;
    if (profile && (profile->GetStateFlags() & kStateTanFengPhase)) {
        if (ownSeat)
            OnPassButton();
        else
            StartPaneTimer(kTimerTanFengPass, kTanFengPassDelayMs);
        return;
    }
    if (ownSeat && GetWaitState() == kWaitTan) {
        if (m_bigTiles[kViewOwn].InUse) {
            uint8_t body[kBody229570] = {};
            Put32(body, kTanKindOffset, kTanKindSingle);
            SendTanConfirm(m_bigTiles[kViewOwn].Face, body);
            return;
        }
        SetWaitState(kWaitNone);
        ClearRaisedAndLocked();
    }
    ScheduleSeatPlay(PaneWindow());
    if (m_claimPending) {
        switch (GetWaitState()) {
            case kWaitPeng:
                SetWaitState(kWaitNone);
                PengClaim();
                return;
            case kWaitKong: {
                SetWaitState(kWaitNone);
                if (!HasDrawnTile(kViewOwn)) {
                    KongOnDiscard();
                    m_claimPending = 0;
                    return;
                }
                int raised[kTileListSize];
                ClearTileList(raised);
                ListRaisedTiles(raised);
                int copies[kTileListSize];
                ClearTileList(copies);
                if (raised[0] != -1) OtherCopiesOfFace(raised[0], copies);
                const int first = copies[0] == -1 ? -1 : FindHandTile(kViewOwn, copies[0]);
                if (first >= 0 && m_hands[kViewOwn][first].MeldMark == kMeldMarkPeng && AddedKong(raised[0]))
                    return;
                m_claimPending = 0;
                return;
            }
            case kWaitHu:
                SetWaitState(kWaitNone);
                HuClaim();
                m_claimPending = 0;
                return;
            default:
                break;
        }
    }
    if (ownSeat && GetWaitState() == kWaitKong) {
        SetWaitState(kWaitNone);
        ClearRaisedAndLocked();
        RefreshSeatHand(kViewOwn);
    }
    const int discardSeconds = profile ? profile->GetDiscardSeconds() : 0;
    if (m_claimPending && GetWaitState() == kWaitChi) {
        if (ChiClaim()) return;
        m_claimPending = 0;
        ClearRaisedAndLocked();
        RefreshSeatHand(kViewOwn);
        SetWaitState(kWaitNone);
        m_clock.warning = 1;
        SetCountdown(discardSeconds);
        DrawOwnTile();
        return;
    }
    if (ownSeat && HasDrawnTile(kViewOwn)) {
        FinishDragAtCursor();
        ClearRaisedAndLocked();
        m_claimPending = 0;
        PlayOwnTile(0);
        // The third time-out in a row switches auto-play on; the toggle
        // switches it off again on a further one while it is on.
        if (++m_timeoutCount >= kAutoPlayTimeouts) ToggleAutoPlay();
        return;
    }
    if (ownSeat && IsBigTileShown(kViewNext)) {
        SetWaitState(kWaitNone);
        m_clock.warning = 1;
        SetCountdown(discardSeconds);
        DrawOwnTile();
    }
}

// --- scheduling ----------------------------------------------------------------

int GameTableScene::CountOnlineBefore(int view) {
    int online = 1;
    for (int i = 0; i < view && i < kOfflineSeats; ++i)
        if (m_offlineSeat[i] == 0) ++online;
    return online;
}

void GameTableScene::ScheduleSeatPlay(HWND) {
    const int v = QV_GetPointTo() / 2;
    if (v < 0 || v >= kOfflineSeats || m_offlinePlayPending) return;
    m_offlinePlayPending = 1;
    const int a = CountOnlineBefore(v);
    if (m_offlineSeat[v] == 0) {
        StartSeatPlayTimer(a * kStaggerStepMs + kSlowSeatExtraMs);
    } else if (a == 1) {
        UINT_PTR& drawTimer = m_offlineTimers[0];
        UINT_PTR& discardTimer = m_offlineTimers[1];
        if (HasDrawnTile(v)) {
            if (!discardTimer) discardTimer = StartPaneTimer(kTimerDiscardForSeat, kSeatPlayPeriodMs);
        } else if (!drawTimer) {
            drawTimer = StartPaneTimer(kTimerDrawForSeat, kSeatPlayPeriodMs);
        }
    } else {
        StartSeatPlayTimer(a * kStaggerStepMs);
    }
}

void GameTableScene::StartSeatPlayTimer(UINT milliseconds) {
    if (m_offlineTimer) return;
    m_offlineTimer = static_cast<int>(StartPaneTimer(kTimerSeatPlayStart, milliseconds));
}

void GameTableScene::KillSeatPlayTimer() {
    if (m_offlineTimer) KillPaneTimer(kTimerSeatPlayStart);
    m_offlineTimer = 0;
}

void GameTableScene::StopTurnTimers() {
    KillSeatPlayTimer();
    for (UINT_PTR& id : m_offlineTimers) {
        if (id) KillPaneTimer(id);
        id = 0;
    }
    m_offlinePlayPending = 0;
}

// --- plays for a seat ------------------------------------------------------------

namespace {

// The first 32 bytes of both plays: the seat's player, room, table, the
// seat's chair, the kind (0 draw, 1 discard), table, own chair, own user id.
void PutSeatPlayHead(uint8_t* body, AppServices* app, int chair, int kind) {
    Put32(body, 0, app->GetSeatUserId(chair));
    Put32(body, 4, app->GetMyRoom());
    Put32(body, 8, app->GetMyTable());
    Put32(body, 12, chair);
    Put32(body, 16, kind);
    Put32(body, 20, app->GetMyTable());
    Put32(body, 24, app->GetMyChair());
    Put32(body, 28, app->GetMyUserId());
}

}  // namespace

int GameTableScene::DrawForSeat() {
    AppServices* app = GetAppServices();
    GameRequester* requester = app ? app->GetRequester() : nullptr;
    if (!requester) return 0;
    uint8_t body[kDrawForSeatBody] = {};
    PutSeatPlayHead(body, app, ChairOfView(QV_GetPointTo() / 2), 0);
    return requester->Post229000(nullptr, body);
}

int GameTableScene::DiscardForSeat() {
    AppServices* app = GetAppServices();
    GameRequester* requester = app ? app->GetRequester() : nullptr;
    if (!requester) return 0;
    uint8_t body[kDiscardForSeatBody] = {};
    PutSeatPlayHead(body, app, ChairOfView(QV_GetPointTo() / 2), 1);
    app->GetMachineUniqueId(reinterpret_cast<char*>(body + kMachineIdOffset), kMachineIdFieldSize);
    Put32(body, kBody221080CountOffset, 0);  // no tile: the server chooses
    return requester->Post221080(nullptr, body, kDiscardForSeatBody);
}
