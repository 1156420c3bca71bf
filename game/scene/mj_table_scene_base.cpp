#include "game/scene/mj_table_scene_base.h"

#include <cstring>

#include "engine/core/app_services.h"
#include "game/profile/game_profile.h"

MahjongTableSceneBase::MahjongTableSceneBase() {
    m_moves.Clear();
    for (UINT_PTR& id : m_offlineTimers) id = 0;
    m_seatMap.SetPlayerCount(4);
    m_seatMap.SetSecondCount(4);
    m_seatMap.SetMode(1);
    m_renderMode = kRenderModeGdi;
    ZeroTableState();
}

MahjongTableSceneBase::~MahjongTableSceneBase() { m_moves.Clear(); }

void MahjongTableSceneBase::ZeroTableState() {
    std::memset(m_wall, 0, sizeof m_wall);
    std::memset(m_hands, 0, sizeof m_hands);
    std::memset(m_discards, 0, sizeof m_discards);
    std::memset(m_shown, 0, sizeof m_shown);
    std::memset(m_bigTiles, 0, sizeof m_bigTiles);
    std::memset(&m_drag, 0, sizeof m_drag);
    std::memset(&m_clock, 0, sizeof m_clock);
    std::memset(m_claims, 0, sizeof m_claims);
}

CGameProfile* MahjongTableSceneBase::GetGameProfile() {
    AppServices* app = GetAppServices();
    return app ? app->GetGameProfile() : nullptr;
}

CGameSeatPlates* MahjongTableSceneBase::GetSeatPlates() {
    AppServices* app = GetAppServices();
    return app ? app->GetSeatPlates() : nullptr;
}

void MahjongTableSceneBase::AppendMoveRecord(int echoId, const void* body, size_t length) {
    if (!MoveHistory::IsRecordedId(echoId)) {
        OnOtherMoveEcho(echoId, body, length);
        return;
    }
    AppServices* app = GetAppServices();
    m_moves.Append(echoId, body, length, app ? app->GetMyChair() : -1);
}

void MahjongTableSceneBase::OnOtherMoveEcho(int echoId, const void* body, size_t length) {
    (void)echoId;
    (void)body;
    (void)length;
}

int MahjongTableSceneBase::HasDrawnTile(int view) const {
    if (view < 0 || view >= kSceneViews) return 0;
    return m_hands[view][0].InUse;
}

void MahjongTableSceneBase::ResetClockState() { std::memset(&m_clock, 0, sizeof m_clock); }

ClaimOption* MahjongTableSceneBase::GetClaimOption(int number) {
    return number >= 0 && number < kClaimOptionCount ? &m_claims[number] : nullptr;
}

UINT_PTR MahjongTableSceneBase::GetOfflineTimer(int which) const {
    return which >= 0 && which < kOfflineTimerCount ? m_offlineTimers[which] : 0;
}

// The seat rules are the seat map's, with the scene's own player count.
void MahjongTableSceneBase::GetSideViews(int view, int* a, int* b) const {
    m_seatMap.GetSideViews(view, a, b);
}
void MahjongTableSceneBase::GetOtherViews(int view, int* a, int* b) const {
    m_seatMap.GetOtherViews(view, a, b);
}
int MahjongTableSceneBase::ChairOfView(int view) const { return m_seatMap.ChairOfView(view); }
int MahjongTableSceneBase::PrevView(int view) const { return m_seatMap.PrevView(view); }
int MahjongTableSceneBase::NextView(int view) const { return m_seatMap.NextView(view); }
int MahjongTableSceneBase::OppositeView(int view) const { return m_seatMap.OppositeView(view); }
int MahjongTableSceneBase::ViewOfChair(int chair) const { return m_seatMap.ViewOfChair(chair); }
int MahjongTableSceneBase::PrevChair(int chair) const { return m_seatMap.PrevChair(chair); }
int MahjongTableSceneBase::NextChair(int chair) const { return m_seatMap.NextChair(chair); }
int MahjongTableSceneBase::OppositeChair(int chair) const { return m_seatMap.OppositeChair(chair); }
int MahjongTableSceneBase::GetTableViewWidth() const { return m_seatMap.GetTableViewWidth(); }
int MahjongTableSceneBase::GetTableViewHeight() const { return m_seatMap.GetTableViewHeight(); }
void MahjongTableSceneBase::PlayResourceSound(int resourceId, unsigned flags) {
    m_seatMap.PlayResourceSound(resourceId, flags);
}
