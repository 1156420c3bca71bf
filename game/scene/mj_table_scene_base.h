// The generic layer of the Mahjong table scene: the tile records of every
// tile place, the turn-clock state, the claim options and the move history.
// The seat counts and the seat accessors are the seat map's, with the
// scene's own counts. Every operation is virtual; a later layer replaces a
// body and callers always go through the virtual table.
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

class MahjongTableSceneBase : public EngineSystem, public CMJSeatMap {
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
    // Hooks of a GDI-hosting table pane: the common pictures (ready icons,
    // volume panel) and the show switch of two controls (1 show, 0 hide).
    virtual void LoadCommonPictures() {}
    virtual void ShowSceneControls(int) {}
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

    // --- state the shell and the later layers read and write ---
    int GetRenderMode() const { return m_renderMode; }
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
};
