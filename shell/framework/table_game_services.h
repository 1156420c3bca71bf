// What the client shell uses of the Mahjong table game: the table scene, the
// game profile and the seat plates. Thin adapters in shell/final/ implement
// these over the game's own classes; shell tests use fakes. Bodies of server
// notifications arrive with their lengths.
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>

#include "platform/classlib/cstring.h"

class CDC;

constexpr int kRefreshEverything = 100;  // RefreshTable's part meaning the whole table
constexpr int kSceneRenderEngine = 2;    // render mode: the engine-hosting table pane
constexpr int kSceneRenderGdi = 1;       // render mode: the GDI table pane

class TableSceneServices {
public:
    virtual ~TableSceneServices() = default;

    // ---- fields the shell reads or writes
    virtual int GetRenderMode() const = 0;
    virtual void SetPlayerCount(int count) = 0;
    virtual void SetSeatLayoutCount(int count) = 0;
    virtual void SetOperateStyle(int style) = 0;
    virtual void SetThirdTableValue(int value) = 0;
    virtual bool IsRoundInProgress() const = 0;
    virtual bool IsVolumePanelShown() const = 0;
    virtual bool GetTanFlag() const = 0;
    virtual void SetTanFlag(bool on) = 0;

    // ---- round and table
    virtual void ResetRound() = 0;
    virtual void ResetTableDisplay() = 0;
    virtual void RefreshTable(int part) = 0;
    virtual void AppendMoveRecord(uint32_t id, const uint8_t* body, size_t length) = 0;
    virtual void OnRoundStart() = 0;
    virtual void PrepareNextRound() = 0;
    virtual void OnWaitForTable() = 0;
    virtual void ShowWaitAnimation() = 0;
    virtual void ShowReadyIcon(int chair) = 0;
    virtual void DrawVolumePanel() = 0;
    virtual void StartTurnClock() = 0;
    virtual void SaveScreenshot() = 0;
    virtual void SaveSettings() = 0;
    virtual void Relayout() = 0;
    virtual void LayoutButtons() = 0;
    virtual void OnTimer(UINT_PTR timerId) = 0;
    virtual void OnLButtonDown(UINT keyFlags, int x, int y) = 0;

    // ---- notifications (the server's bodies)
    virtual void OnRoundResult(const uint8_t* body, size_t length) = 0;              // 211080
    virtual void OnFlowerNotify(const uint8_t* body, size_t length) = 0;             // 229210
    virtual void OnDiscardNotify(const uint8_t* body, size_t length) = 0;            // 221170
    virtual void OnDrawNotify(const uint8_t* body, size_t length) = 0;               // 229160
    virtual void OnTurnNotify() = 0;                                                 // 229165
    virtual void OnPengDoneNotify(const uint8_t* body, size_t length) = 0;           // 229185
    virtual void OnChiDoneNotify(const uint8_t* body, size_t length) = 0;            // 229190
    virtual void OnPengNotify(const uint8_t* body, size_t length) = 0;               // 229170
    virtual void OnChiNotify(const uint8_t* body, size_t length) = 0;                // 229175
    virtual void OnGangNotify(const uint8_t* body, size_t length) = 0;               // 229180
    virtual void OnKongNotify(uint32_t id, const uint8_t* body, size_t length) = 0;  // 229195/197/199
    virtual void OnHandNotify(const uint8_t* body, size_t length) = 0;               // 221200
    virtual void OnSeeHandAnswer(const uint8_t* body, size_t length) = 0;            // 221160
    virtual void OnSystemNotify(const uint8_t* body, size_t length) = 0;             // 229500
    virtual void OnShaoNotify(const uint8_t* body, size_t length) = 0;               // 229565
    virtual void OnTanNotify(const uint8_t* body, size_t length) = 0;                // 229570
    virtual void OnTanTileNotify(const uint8_t* body, size_t length) = 0;            // 229571

    // ---- used only by the GDI table pane
    virtual void DrawTable(CDC* dc) = 0;
    virtual int OnGdiMouseMove(UINT keyFlags, int x, int y) = 0;  // cursor mode: 0 arrow, 1 hand, 2 four-way
    virtual int OnGdiRButtonDown(UINT keyFlags, int x, int y) = 0;
    virtual int OnGdiRButtonUp(UINT keyFlags, int x, int y) = 0;
    virtual void OnGdiLButtonDown(UINT keyFlags, int x, int y) = 0;
    virtual int GetWaitState() const = 0;
    virtual bool IsHandVisible(int seatPosition) const = 0;
    virtual void OnStartButton() = 0;
    virtual void OnPengButton() = 0;
    virtual void OnGangButton() = 0;
    virtual void OnChiButton() = 0;
    virtual void OnHuButton() = 0;
    virtual void OnPassButton() = 0;
    // The scene's common pictures (ready icons, volume panel).
    virtual void LoadCommonPictures() = 0;
    // Shows or hides two of the scene's controls (hidden for a looker-on).
    virtual void ShowSceneControls(bool show) = 0;
};

class GameProfileServices {
public:
    virtual ~GameProfileServices() = default;

    virtual void SetPlayerCount(int count) = 0;
    virtual void SetSeatLayoutCount(int count) = 0;
    virtual void SetOperateStyle(int style) = 0;
    virtual void SetTableViewStyle(int style) = 0;
    // The game-state block (7180 bytes): the application's game snapshot.
    virtual uint8_t* GameState() = 0;

    virtual void StoreRoundStart(const uint8_t* body, size_t length) = 0;   // 211040
    virtual void StoreRoundResult(const uint8_t* body, size_t length) = 0;  // 211080
    virtual int GetTableViewWidth() const = 0;
    virtual int GetOperateHeight() const = 0;
    virtual int GetPlayerListHeight() const = 0;
    virtual int GetAdvertHeight() const = 0;
    virtual int GetLookCardButtonHeight() const = 0;
    virtual int GetRoundNumber() const = 0;
    virtual bool IsSilverStake() const = 0;
    virtual int GetRoundFlags() const = 0;
    virtual void SetRoundFlags(int flags) = 0;
    virtual bool IsPlayPhase() const = 0;
    virtual CString GetWelcomeChatText() const = 0;
    virtual CString GetRoundStartChatText() const = 0;
    virtual CString GetRoundResultChatText() const = 0;
};

class SeatPlateServices {
public:
    virtual ~SeatPlateServices() = default;

    virtual void SetPlayerCount(int count) = 0;
    virtual void SetSeatLayoutCount(int count) = 0;
    virtual void SetOperateStyle(int style) = 0;
    virtual void SetTableViewStyle(int style) = 0;
    virtual void SetPlateName(int plate, const char* name) = 0;

    virtual void RedrawAll() = 0;
    virtual int GetPlateIndex(int chair) const = 0;  // my own chair gives 3
    virtual void RedrawPlate(int plate) = 0;
    virtual void RefreshFromSeats() = 0;
    virtual void ResetForRound() = 0;
    virtual int MarkReady(int chair) = 0;  // -1 when the chair has no plate
    virtual void LoadDealerMarker() = 0;
    // GDI table pane only
    virtual void DrawPlates(CDC* dc) = 0;
    virtual void SetRoundMarks(int value) = 0;
    virtual void RefreshRound() = 0;
};

// The three together, as the application holds them.
struct TableGameServices {
    TableSceneServices* scene = nullptr;
    GameProfileServices* profile = nullptr;
    SeatPlateServices* plates = nullptr;
};
