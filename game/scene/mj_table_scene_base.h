// The generic layer of the Mahjong table scene: the tile records of every
// tile place, the turn-clock state, the claim options, the move history, the
// seat counts and the seat accessors. Every operation is virtual; a later
// layer replaces a body and callers always go through the virtual table.
#pragma once

#include <windows.h>

#include <cstddef>

#include "engine/core/engine_system.h"
#include "game/profile/move_history.h"
#include "game/rules/seat_map.h"
#include "game/rules/tile_record.h"

class CGameProfile;
class CGameSeatPlates;

// Render modes of the scene.
const int kRenderModeGdi = 1;
const int kRenderModeSprites = 2;

// Timers that play for an offline seat: the draw timer and the discard timer.
const int kOfflineTimerCount = 2;

class MahjongTableSceneBase : public EngineSystem {
public:
    MahjongTableSceneBase();
    ~MahjongTableSceneBase() override;

    // --- scene services ---
    // The application's game profile (null without application services).
    virtual CGameProfile* GetGameProfile();
    // The application's seat plates (null without application services).
    virtual CGameSeatPlates* GetSeatPlates();
    virtual void CreateVariantSprites() {}
    virtual void ClearPlateIcons() {}
    // The request sender's echo after the reply to a waiting request; keeps
    // no pointer into the body.
    virtual void AppendMoveRecord(int echoId, const void* body, size_t length);
    // Echoes of ids that the history does not record.
    virtual void OnOtherMoveEcho(int echoId, const void* body, size_t length);

    // --- hand ---
    // Place 0 of the view's hand row is in use (0 for a view outside 0..3).
    virtual int HasDrawnTile(int view) const;
    // Every standing hand place in use of the view shows face down; place 0 too.
    virtual void HideHand(int view);
    // 221160: a looker-on's request to see the watched hand was refused.
    virtual void OnSeeHandAnswer(const uint8_t* body, size_t length);

    // --- turn clock ---
    // Hidden, position 0, frame 0, countdown 0, wait state 0, warning 0.
    virtual void ResetClockState();

    // --- seat and count accessors ---
    virtual void GetSideViews(int view, int* a, int* b) const;
    virtual void GetOtherViews(int view, int* a, int* b) const;
    virtual int ChairOfView(int view) const;
    virtual int PrevView(int view) const;
    virtual int NextView(int view) const;
    virtual int OppositeView(int view) const;
    virtual int ViewOfChair(int chair) const;
    virtual int PrevChair(int chair) const;
    virtual int NextChair(int chair) const;
    virtual int OppositeChair(int chair) const;
    virtual int GetTableViewWidth() const;
    virtual int GetTableViewHeight() const;
    virtual void PlayResourceSound(int resourceId, unsigned flags);

    // --- state the shell and the later layers read and write ---
    int GetRenderMode() const { return m_renderMode; }
    int GetPlayerCount() const { return m_seatMap.GetPlayerCount(); }
    void SetPlayerCount(int count) { m_seatMap.SetPlayerCount(count); }
    int GetSecondCount() const { return m_seatMap.GetSecondCount(); }
    void SetSecondCount(int count) { m_seatMap.SetSecondCount(count); }
    int GetSeatMapMode() const { return m_seatMap.GetMode(); }
    void SetSeatMapMode(int mode) { m_seatMap.SetMode(mode); }
    int IsClaimPending() const { return m_claimPending; }
    void SetClaimPending(int pending) { m_claimPending = pending; }
    // Null for a button number outside 0..kClaimOptionCount-1.
    ClaimOption* GetClaimOption(int number);
    const TurnClockState& GetClockState() const { return m_clock; }
    const DragState& GetDragState() const { return m_drag; }
    const MoveHistory& GetMoveHistory() const { return m_moves; }
    // Empties the history at a round start.
    void ClearMoveHistory() { m_moves.Clear(); }
    UINT_PTR GetOfflineTimer(int which) const;

protected:
    // Zeroes every tile record, the drag state, the clock state and the claim
    // options.
    void ZeroTableState();

    TileRecord m_wall[kWallRecords];
    TileRecord m_hands[kSceneViews][kHandRecords];
    TileRecord m_discards[kSceneViews][kDiscardRecords];
    TileRecord m_shown[kSceneViews][kShownRecords];
    TileRecord m_bigTiles[kSceneViews];
    DragState m_drag;
    TurnClockState m_clock;
    ClaimOption m_claims[kClaimOptionCount];
    MoveHistory m_moves;
    int m_renderMode = kRenderModeGdi;
    int m_claimPending = 0;
    UINT_PTR m_offlineTimers[kOfflineTimerCount] = {};
    // Player count, second count and seat-map mode, with the seat rules.
    CMJSeatMap m_seatMap;
};
