// CMJGameTableView: the Mahjong layer's table pane that lets the scene draw
// the table with GDI into a memory bitmap and offers the player's actions as
// window buttons. Created only for a scene of render mode 1.
#pragma once
#include "resources/resource_ids.h"
#include "shell/controls/image_button.h"
#include "shell/framework/game_table_view.h"
#include "shell/framework/table_game_services.h"

// Controls of template 140.
constexpr UINT kStartButtonId = IDC_TABLE_START;
constexpr UINT kLookCardButtonId = IDC_TABLE_LOOK_CARD;
constexpr UINT kPassButtonId = IDC_TABLE_PASS;
constexpr UINT kHuButtonId = IDC_TABLE_HU;
constexpr UINT kGangButtonId = IDC_TABLE_GANG;
constexpr UINT kPengButtonId = IDC_TABLE_PENG;
constexpr UINT kChiButtonId = IDC_TABLE_CHI;
constexpr int kActionButtonCount = 5;
constexpr UINT_PTR kLookCardTimerId = 7;
constexpr UINT kLookCardTimerMs = 15000;
constexpr UINT kLookCardSound = 29010;
constexpr DWORD kLookCardSoundFlags = 5;
constexpr COLORREF kDefaultTableColor = 0x4000;
constexpr COLORREF kStaticTextColor = 65535;
constexpr int kWatchedSeatPosition = 3;
constexpr int kStartButtonWidth = 80;
constexpr int kStartButtonHeight = 30;
constexpr int kStartButtonRise = 160;
constexpr int kLookCardButtonWidth = 70;
extern const char kTableClothBitmap[];  // "TableCloth"

// The table pane's own PrepareNextRound, whichever of the two Mahjong panes
// it is; false for any other window.
bool PrepareTablePaneNextRound(CWnd* pane);

class CMJGameTableView : public CGameTableView {
    DECLARE_DYNCREATE(CMJGameTableView)
public:
    CMJGameTableView();
    ~CMJGameTableView() override;

    // ---- the Mahjong table pane's virtual operations
    virtual void PrepareNextRound();
    // The scene's round-in-progress flag.
    bool IsRoundRunning() override;
    virtual TableSceneServices* GetScene();
    virtual SeatPlateServices* GetSeatPlates();
    virtual void RedrawTable();
    void RestartClockTimer() override;
    virtual void LayoutControls(int cx, int cy);
    virtual void EnableActionButton(CWnd* button, BOOL enable);
    virtual void OnTableClosing();
    virtual void CreateFonts();
    virtual void OnSkinChanged();

    void StartClockTimer() override;
    void OnPlayerSeated(const PlayerRecord* record) override;
    void OnPlayerLeft(const PlayerRecord* record) override;
    void OnTableAssigned() override;
    void OnRoundStopped() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    void DoDataExchange(CDataExchange* dx) override;

    GameProfileServices* GetProfile();
    bool IsRebuildPending() const { return rebuild_ != 0; }
    bool IsTableDrawn() const { return tableDrawn_ != 0; }
    CDC& MemoryDc() { return memoryDc_; }
    // The image button of an action's control id (1810 to 1814); null for another id.
    CImageButton* GetActionButton(UINT id);

protected:
    LRESULT OnGameEntered(WPARAM, LPARAM);
    void OnTimer(UINT_PTR id);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlType);
    void OnStartButton();
    void OnPengButton();
    void OnGangButton();
    void OnChiButton();
    void OnHuButton();
    void OnPassButton();
    void OnLookCardButton();

    // Background, plates and table into the memory DC.
    void DrawTableInto(CDC* dc);
    void RebuildMemoryDc(CDC* paintDc);
    void ReleaseMemoryDc();

    CImageButton actionButtons_[kActionButtonCount];  // 1813, 1811, 1812, 1810, 1814
    CButton lookCardButton_;
    CButton startButton_;
    CFont font1_;
    CFont font2_;
    HGDIOBJ displacedBitmap_ = nullptr;
    int tableDrawn_ = 0;
    int rebuild_ = 1;

    DECLARE_MESSAGE_MAP()
};
