/*
 * Holds the generic table state of the Mahjong scene: fixed arrays of tile records, the drag,
 * clock and claim state, the move history and two offline timer handles. The constructor and
 * ZeroTableState clear these arrays with memset, so the record types must stay plain data. Each
 * accessor checks its index and returns null or 0 outside the range. Move echoes with a recorded
 * id go into the history, and all other ids go to an overridable hook.
 */
#include "game/scene/mj_table_scene_base.h"

#include <cstring>

#include "engine/core/app_services.h"
#include "game/profile/game_profile.h"

MahjongTableSceneBase::MahjongTableSceneBase() {
    m_moves.Clear();
    // Each offline timer handle starts at 0, which is the same value GetOfflineTimer returns for
    // an index outside 0..kOfflineTimerCount-1.
    for (UINT_PTR& id : m_offlineTimers) id = 0;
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
    // A recorded echo is stored with the own chair from the application services, or with chair -1
    // when there are no services.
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
