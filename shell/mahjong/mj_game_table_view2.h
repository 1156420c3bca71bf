// CMJGameTableView2: the Mahjong layer's table pane over the sprite engine
// (the live pane of this game): the turn clock, the seat plates when players
// come and go, and the end-of-round hooks the dispatcher calls.
#pragma once
#include "shell/framework/table_game_services.h"
#include "shell/framework/vn_game_table_view.h"

constexpr UINT_PTR kTurnClockTimerId = 10000;
extern const char kTableFontFace[];   // "楷体_GB2312"
extern const char kTableFont2Face[];  // "System"

// The table game's services a Mahjong table pane works with: those given to
// the pane, else the application's scene, profile and seat plates.
TableGameServices ResolveTableServices(const TableGameServices& own);
// The two fonts of the Mahjong table panes.
void CreateTableFonts(CFont* font1, CFont* font2);
// Background colours of an enabled action button (hot, normal, focused): a red.
constexpr COLORREF kActionButtonOnColor = RGB(214, 0, 0);
// The Mahjong table panes' EnableActionButton: an image button gets the red
// backgrounds when enabled and its default colours when disabled (neither
// repainted), then the window is enabled or disabled.
void EnableTableActionButton(CWnd* button, BOOL enable);

class CMJGameTableView2 : public CVNGameTableView {
    DECLARE_DYNCREATE(CMJGameTableView2)
public:
    CMJGameTableView2();
    ~CMJGameTableView2() override;

    // ---- the Mahjong table pane's virtual operations
    virtual void PrepareNextRound();
    // The hosted scene's round-in-progress flag.
    bool IsRoundRunning() override;
    virtual TableSceneServices* GetScene();
    virtual SeatPlateServices* GetSeatPlates();
    void RestartClockTimer() override;
    virtual void LayoutControls(int cx, int cy);
    virtual void EnableActionButton(CWnd* button, BOOL enable);
    virtual void OnTableClosing();
    virtual void CreateFonts();
    virtual void OnSkinChanged();

    void StartClockTimer() override;
    void StopClockTimer() override;
    void OnPlayerSeated(const PlayerRecord* record) override;
    void OnPlayerLeft(const PlayerRecord* record) override;
    void OnTableAssigned() override;
    void OnRoundStopped() override;

    GameProfileServices* GetProfile();

protected:
    CFont font1_;
    CFont font2_;

    DECLARE_MESSAGE_MAP()
};
