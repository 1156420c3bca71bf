// CGameTableView: the base of the table panes (the left pane of the main
// frame). It keeps the turn-clock timer, the cursor chosen by a mode, the
// skin's table cloth stretched to the pane and the table colour.
#pragma once
#include "engine/core/app_services.h"
#include "resources/resource_ids.h"
#include "shell/framework/game_form_view.h"
#include "shell/framework/player_records.h"
#include "shell/framework/table_game_services.h"

constexpr UINT kTablePaneTemplate = IDD_TABLE_PANE;  // dialog template of every table pane
constexpr UINT_PTR kBaseClockTimerId = 1000;         // the base pane's turn clock
constexpr UINT kClockTimerMs = 1000;
constexpr int kSeatPlateCount = 4;  // plate indices 0..3 (mine is 3)

// Cursor modes of the table panes.
constexpr int kCursorArrow = 0;
constexpr int kCursorHand = 1;
constexpr int kCursorSizeAll = 2;

class CGameTableView : public CGameFormView, public TableHostPane {
    DECLARE_DYNAMIC(CGameTableView)
public:
    explicit CGameTableView(UINT templateId = kTablePaneTemplate);
    ~CGameTableView() override;

    // ---- the table panes' own virtual operations
    void StartClockTimer() override;
    virtual void StopClockTimer();
    virtual void OnPlayerSeated(const PlayerRecord* record);
    virtual void OnPlayerLeft(const PlayerRecord* record);
    virtual void OnTableAssigned();
    virtual void OnRoundStopped();
    virtual void DrawBackground(CDC* dc, const RECT& rect);
    // Whether a round is being played at this table (none in the framework's pane).
    virtual bool IsRoundRunning() { return false; }

    // ---- TableHostPane (the engine host and the Mahjong panes fill these in)
    void KillTimers() override {}
    void RestartClockTimer() override {}
    UINT_PTR GetClockTimerId() const override { return clockTimerId_; }
    HWND GetPaneWindow() const override { return GetSafeHwnd(); }

    // The table cloth stretched to the pane's last size; FALSE without a cloth.
    BOOL RebuildBackground();
    int GetViewWidth() const { return width_; }
    int GetViewHeight() const { return height_; }
    int GetCursorMode() const { return cursorMode_; }
    void SetCursorMode(int mode) { cursorMode_ = mode; }
    COLORREF GetTableColor() const { return tableColor_; }
    void SetTableColor(COLORREF color) { tableColor_ = color; }
    // The skin's bitmap (not owned); 0 for none.
    void SetBackgroundBitmap(HBITMAP bitmap) { background_ = bitmap; }
    HBITMAP GetStretchedBackground() const { return stretched_; }
    // The scene, plates and profile given to the pane (the frame or a test);
    // the Mahjong panes fall back to the application's scene.
    void SetGameServices(const TableGameServices& services) { services_ = services; }

protected:
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    // CGameFormView::OnSize, then a repaint and a new stretched cloth on a change.
    BOOL OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    void SetClockTimer(UINT_PTR id);
    // The running clock timer set again with its id (nothing when none runs).
    void RestartRunningClock();
    // The plate of the record's chair gets the record's name (seated) or an
    // empty one, and is redrawn; a chair without a plate changes nothing.
    static void NamePlate(SeatPlateServices* plates, const PlayerRecord* record, bool seated);

    int cursorMode_ = kCursorArrow;
    COLORREF tableColor_ = 0;
    HBITMAP background_ = nullptr;
    HBITMAP stretched_ = nullptr;
    HCURSOR handCursor_;
    HCURSOR arrowCursor_;
    HCURSOR sizeAllCursor_;
    UINT_PTR clockTimerId_ = 0;
    TableGameServices services_;

    DECLARE_MESSAGE_MAP()
};
