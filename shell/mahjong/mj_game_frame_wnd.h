// CMJGameFrameWnd: the Mahjong layer's main frame: a dialog bar and the
// splitter panes (the table on the left; operate strip, advert and score
// board, player list and chat on the right), the pane getters, the game
// entry passed on to the panes and the player details for the hall.
#pragma once
#include "resources/resource_ids.h"
#include "shell/controls/skin_splitter_wnd.h"
#include "shell/framework/game_frame_wnd.h"

class CGameProfile;
class CMJGameApp;

constexpr UINT kDialogBarTemplate = IDD_DIALOG_BAR;
constexpr int kOperateRow = 0;
constexpr int kAdvertRow = 1;
constexpr int kPlayerRow = 2;
constexpr int kChatRow = 3;
constexpr int kRightColumnRows = 4;
extern const char kSplitterVerBitmap[];  // "SplitterVerBK"
extern const char kSplitterHorBitmap[];  // "SplitterHorBK"
constexpr int kSkinSplitterBitmapStyle = 2;

// The sizes the panes are created with.
struct FramePaneSizes {
    int tableWidth = 0;
    int operateHeight = 0;
    int advertHeight = 0;
    int playerHeight = 0;
};

class CMJGameFrameWnd : public CGameFrameWnd {
    DECLARE_DYNCREATE(CMJGameFrameWnd)
public:
    CMJGameFrameWnd();
    ~CMJGameFrameWnd() override;

    CWnd* GetDialogBar() override;
    CWnd* GetTableView() override;
    CWnd* GetChatView() override;
    CWnd* GetPlayerView() override;
    void OnSkinChanged() override;
    virtual CGameProfile* GetGameProfile();
    virtual CWnd* GetAdvertView();
    virtual CWnd* GetOperateView();
    virtual CWnd* GetAdvertPane();

    virtual FramePaneSizes GetPaneSizes();
    void ResetTablePane() override;
    CSkinSplitterWnd& OuterSplitter() { return outer_; }
    CSkinSplitterWnd& InnerSplitter() { return inner_; }

protected:
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    // The classes of the advert row and the chat row, and the advert row's height.
    virtual const CRuntimeClass* GetAdvertPaneClass();
    virtual const CRuntimeClass* GetChatPaneClass();
    virtual int GetAdvertPaneHeight();
    CMJGameApp* MJApp() const;

    int OnCreate(LPCREATESTRUCT cs);
    LRESULT OnGameEntered(WPARAM, LPARAM);
    LRESULT OnShowPlayerDetails(WPARAM, LPARAM);

    CDialogBar dialogBar_;
    CSkinSplitterWnd outer_;
    CSkinSplitterWnd inner_;
    DECLARE_MESSAGE_MAP()
};

// The frame of the running program when it is the Mahjong frame, else null.
CMJGameFrameWnd* GetMJGameFrame();
