/*
 * Adds the Mahjong table's values and behaviour to the application object. Each Set method stores
 * its value and passes it on to the seat plates, the table scene and the game profile, each only
 * when its getter returns one. The base getters return null, so a derived layer must supply the
 * receivers. OnNetworkException retries the game-state fetch and either resets the table or shows
 * a box and closes the main window. CreateGameWindow shows a status text and then runs the shared
 * window-template steps.
 */
#include "shell/mahjong/mj_game_app.h"

#include <mmsystem.h>

#include "game/profile/game_profile.h"
#include "net/client_helpers.h"
#include "net/net_log.h"
#include "shell/framework/game_doc.h"
#include "shell/framework/game_view.h"
#include "shell/mahjong/mj_game_frame_wnd.h"

const char kNetworkLostText[] = "您的网络出现了异常，请重新登录大厅。";
const char kCreatingWindowText[] = "正在创建游戏窗口......";

CMJGameApp::CMJGameApp(const char* codeName, int defaultPort, int versionMajor, int versionMinor)
    : CGameApp(codeName, defaultPort, versionMajor, versionMinor) {
    tableViewStyle_ = 1;
}

CMJGameApp::~CMJGameApp() = default;

BOOL CMJGameApp::InitInstance() {
    // The style is taken from the scene's render mode before the base initialisation runs.
    if (TableSceneServices* scene = GetTableScene()) SetTableViewStyle(scene->GetRenderMode());
    return CGameApp::InitInstance();
}

bool CMJGameApp::IsGamePlaying() {
    TableSceneServices* scene = GetTableScene();
    // For style 1, while offline, or without a scene, the base test decides; otherwise the scene's
    // round flag does.
    if (tableViewStyle_ == 1 || offline_ || !scene) return CGameApp::IsGamePlaying();
    return scene->IsRoundInProgress();
}

BOOL CMJGameApp::PlayResourceSound(UINT resourceId, DWORD flags) {
    // Silent mode reports success without playing anything or writing a log line.
    if (IsSilent()) return TRUE;
    char at[kSoundTimeChars];
    FormatSoundTime(at);
    const BOOL played = PlaySoundResource(resourceId, flags);
    WriteLog("sound at=%s played=%d id=%u", at, played ? 1 : 0, resourceId);
    return played;
}

INT_PTR CMJGameApp::ShowRecoveryBox(const char* text) {
    int seconds = kRecoveryBoxSeconds;
    return services_.ShowMessageBox(text, "确定", "取消", &seconds, kRecoveryBoxKind, 0, 0, false, false);
}

void CMJGameApp::OnNetworkException() {
    // The box and the pauses pump messages: a failure seen meanwhile is this one.
    if (offline_ || recovering_) return;
    // The flag is cleared at the end on both paths; nothing returns early in between.
    recovering_ = true;
    CGameRequester* requester = GetRequester();
    bool fetched = false;
    // Makes up to kRecoveryTries fetches and pauses after each failure, the last one included:
    // with 3 tries, a state that is never fetched costs three pauses before the box appears. A
    // null requester counts as a failed try.
    for (int attempt = 0; attempt < kRecoveryTries && !fetched; ++attempt) {
        if (requester && requester->FetchGameState()) {
            fetched = true;
            break;
        }
        AppSleep(kFailurePauseMs);
    }
    if (!fetched) {
        WriteLog("game state lost after %d tries", kRecoveryTries);
        ShowRecoveryBox(kNetworkLostText);
        HWND main = GetMainWindow();
        // The connection is closed and WM_CLOSE posted only while the main window exists; the
        // box's answer is not read.
        if (main && ::IsWindow(main)) {
            CloseConnection();
            ::PostMessageA(main, WM_CLOSE, 0, 0);
        }
    } else {
        TableSceneServices* scene = GetTableScene();
        ResetTablePane();
        // Style 1 redraws the seat plates, resets the scene's round and repaints the table pane's
        // window. Any other style has the scene reset its display and round, has the plates
        // refresh the round, and refreshes every part of the table.
        if (tableViewStyle_ == 1) {
            RedrawSeatPlates();
            if (scene) scene->ResetRound();
            RepaintTablePane();
        } else if (scene) {
            scene->ResetTableDisplay();
            scene->ResetRound();
            if (SeatPlateServices* plates = GetSeatPlates()) plates->RefreshRound();
            scene->RefreshTable(kRefreshAllParts);
        }
    }
    recovering_ = false;
}

// Each setter keeps its value even when no receiver exists, so the getters still return it.
void CMJGameApp::SetPlayerCount(int n) {
    playerCount_ = n;
    if (SeatPlateServices* plates = GetSeatPlates()) plates->SetPlayerCount(n);
    if (TableSceneServices* scene = GetTableScene()) scene->SetPlayerCount(n);
    if (CGameProfile* profile = GetGameProfile()) profile->SetPlayerCount(n);
}

void CMJGameApp::SetSeatLayoutCount(int n) {
    seatLayoutCount_ = n;
    if (SeatPlateServices* plates = GetSeatPlates()) plates->SetSeatLayoutCount(n);
    if (TableSceneServices* scene = GetTableScene()) scene->SetSeatLayoutCount(n);
    // The profile receives the seat-layout count through SetSecondCount.
    if (CGameProfile* profile = GetGameProfile()) profile->SetSecondCount(n);
}

void CMJGameApp::SetOperateStyle(int n) {
    operateStyle_ = n;
    if (SeatPlateServices* plates = GetSeatPlates()) plates->SetOperateStyle(n);
    if (TableSceneServices* scene = GetTableScene()) scene->SetOperateStyle(n);
    if (CGameProfile* profile = GetGameProfile()) profile->SetMode(n);
}

// Unlike the other setters, this one passes the style to the seat plates and the profile but not
// to the table scene.
void CMJGameApp::SetTableViewStyle(int n) {
    tableViewStyle_ = n;
    if (SeatPlateServices* plates = GetSeatPlates()) plates->SetTableViewStyle(n);
    if (CGameProfile* profile = GetGameProfile()) profile->SetTableViewStyle(n);
}

void CMJGameApp::RedrawSeatPlates() {
    if (SeatPlateServices* plates = GetSeatPlates()) plates->RedrawAll();
}

void CMJGameApp::ResetTablePane() {
    if (CMJGameFrameWnd* frame = GetMJGameFrame()) frame->ResetTablePane();
}

void CMJGameApp::RepaintTablePane() {
    if (CMJGameFrameWnd* frame = GetMJGameFrame())
        if (CWnd* table = frame->GetTableView()) ::InvalidateRect(table->m_hWnd, nullptr, FALSE);
}

const CRuntimeClass* CMJGameApp::GetGameFrameClass() { return RUNTIME_CLASS(CMJGameFrameWnd); }

// The caller adds the template to the application, which then owns it.
CDocTemplate* CMJGameApp::MakeGameDocTemplate() {
    return new CSingleDocTemplate(kGameDocTemplateId, RUNTIME_CLASS(CGameDoc), GetGameFrameClass(),
                                  RUNTIME_CLASS(CGameView));
}

// The command line is parsed, but its shell command is forced to FileNew, so a new frame, document
// and view are always created and shown maximised. The frame is then raised to topmost and back,
// before or after showing as asked, which lifts it above other windows. It is given the foreground
// and the hall line's title.
bool CMJGameApp::RunGameWindowTemplate(bool topmostBeforeShow) {
    CDocTemplate* docTemplate = MakeGameDocTemplate();
    if (!docTemplate) {
        WriteLog("no game window template");
        return false;
    }
    AfxAddDocTemplate(docTemplate);
    CCommandLineInfo info;
    AfxParseCommandLine(info);
    info.m_nShellCommand = CCommandLineInfo::FileNew;
    m_nCmdShow = SW_SHOWMAXIMIZED;
    // Fails when the shell command fails or no main window results.
    if (!AfxProcessShellCommand(info) || !m_pMainWnd) return false;
    HWND frame = m_pMainWnd->GetSafeHwnd();
    // The hall window learns the new frame's handle and the table.
    NotifyHallWindow(commThreadId_, hallLine_.HallWindow(), frame, hallLine_.myTable);
    auto toggleTopmost = [frame] {
        ::SetWindowPos(frame, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::SetWindowPos(frame, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    };
    if (topmostBeforeShow) toggleTopmost();
    ::ShowWindow(frame, SW_SHOWMAXIMIZED);
    if (!topmostBeforeShow) toggleTopmost();
    ::UpdateWindow(frame);
    ::SetForegroundWindow(frame);
    ::SetWindowTextA(frame, hallLine_.title);
    return true;
}

bool CMJGameApp::CreateGameWindow() {
    services_.ShowStatusText(kCreatingWindowText, true);
    return RunGameWindowTemplate(true);
}
