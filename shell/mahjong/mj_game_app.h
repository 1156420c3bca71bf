// CMJGameApp: the Mahjong layer of the application object: the table-view
// style and the table values, the round test, resource sounds, the recovery
// after a failed game request and the game window.
#pragma once
#include "shell/framework/game_app.h"
#include "platform/classlib/doc_view.h"
#include "shell/framework/table_game_services.h"

class CGameProfile;
class EngineSystem;

constexpr int kRecoveryTries = 3;  // game-state requests before giving up
constexpr int kRecoveryBoxSeconds = 10;
constexpr UINT kRecoveryBoxKind = 65;  // information icon, OK and Cancel
constexpr int kRefreshAllParts = 100;
constexpr COLORREF kPaneBackColor = 0xFFFFF0;
constexpr UINT kGameDocTemplateId = 128;

extern const char kNetworkLostText[];     // "您的网络出现了异常，请重新登录大厅。"
extern const char kCreatingWindowText[];  // "正在创建游戏窗口......"

class CMJGameApp : public CGameApp {
public:
    CMJGameApp(const char* codeName, int defaultPort, int versionMajor, int versionMinor);
    ~CMJGameApp() override;

    BOOL InitInstance() override;
    bool IsGamePlaying() override;
    BOOL PlayResourceSound(UINT resourceId, DWORD flags) override;

    virtual TableSceneServices* GetTableScene() { return nullptr; }
    virtual SeatPlateServices* GetSeatPlates() { return nullptr; }
    virtual CGameProfile* GetGameProfile() { return nullptr; }
    // The game profile as the table panes use it.
    virtual GameProfileServices* GetProfileServices() { return nullptr; }
    // The table scene as the engine host drives it (attached to the table pane).
    virtual EngineSystem* GetTableEngine() { return nullptr; }
    // A game request failed while the connection lives: fetch the game state
    // again (three tries), else tell the player and close the main window.
    virtual void OnNetworkException();
    virtual bool CreateGameWindow();
    virtual void ShowPlayerDetails(const PlayerRecord*) {}
    virtual bool IsRejectKanPaiAsk() const { return false; }
    virtual void ShowSettingsDialog() {}
    virtual void SetPlayerCount(int n);
    virtual void SetSeatLayoutCount(int n);
    virtual void SetOperateStyle(int n);
    virtual void SetTableViewStyle(int n);
    virtual COLORREF GetPaneBackColor() const { return kPaneBackColor; }

    int GetTableViewStyle() const { return tableViewStyle_; }
    int GetPlayerCount() const { return playerCount_; }
    int GetSeatLayoutCount() const { return seatLayoutCount_; }
    int GetOperateStyle() const { return operateStyle_; }
    bool IsRecovering() const { return recovering_; }

protected:
    // The template of the game window (resource 128): CGameDoc, the frame
    // class and CGameView.
    virtual CDocTemplate* MakeGameDocTemplate();
    virtual const CRuntimeClass* GetGameFrameClass();
    // The steps shared by the layers' CreateGameWindow.
    bool RunGameWindowTemplate(bool topmostBeforeShow);
    // The 10-second box of a lost game state; tests replace it.
    virtual INT_PTR ShowRecoveryBox(const char* text);
    // The table pane's own reset and repaint (the pane is the frame's).
    virtual void ResetTablePane();
    virtual void RepaintTablePane();
    virtual void RedrawSeatPlates();

    int tableViewStyle_ = 1;
    int playerCount_ = 0;
    int seatLayoutCount_ = 0;
    int operateStyle_ = 0;
    bool recovering_ = false;
};
