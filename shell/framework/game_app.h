// CGameApp: the framework layer of the application object. It turns the
// hall's command line into an open connection whose version the server has
// accepted, owns the communication thread, reports to the hall and stops
// everything it started at exit. The later layers fill the empty defaults.
#pragma once
#include <cstdint>

#include "platform/classlib/classlib.h"
#include "shell/framework/app_services_impl.h"
#include "shell/framework/comm_wait_dlg.h"
#include "shell/framework/deploy_settings.h"
#include "shell/framework/game_requester.h"
#include "shell/framework/hall_command_line.h"
#include "shell/framework/hall_messages.h"
#include "shell/framework/player_records.h"

class CGameCommThread;
class CGameMsgHandler;
class CGameSkinManager;

constexpr int kGameVersionMajor = 5;
constexpr int kGameVersionMinor = 0;
constexpr int kSmallScreenHeight = 600;      // this height or less: compact panes
constexpr uint32_t kGameLogFlags = 0xA001D;  // 655389
constexpr DWORD kFailurePauseMs = 3000;      // a failed start's status text, and each recovery pause
constexpr int kAdvertAddressBytes = 256;

extern const char kGameLogPrefix[];         // "Game"
extern const char kConnectingText[];        // "正在连接游戏服务器......"
extern const char kSocketInitFailedText[];  // "Windows通信端口初始化失败。"
extern const char kCommThreadFailedText[];  // "通讯线程创建失败。"
extern const char kProxyFailedFormat[];  // "无法连接代理服务器【%s】，请检查设置是否正确。"
extern const char kServerFailedText[];  // "无法连接游戏服务器，请稍后再试。"
// [DEPLOY] ChannelKey or HallKey missing or malformed: the start ends with this box.
extern const char kChannelKeyFailedText[];
extern const char kHallKeyFailedText[];
constexpr int kKeyFailureBoxSeconds = 10;

// The pauses of the start-up and the recovery; tests replace it.
using AppSleepFn = void (*)(DWORD ms);
void SetAppSleep(AppSleepFn sleep);  // null: the system's Sleep
void AppSleep(DWORD ms);

// The same seams for the program run as a real process by the end-to-end
// tests, read once at start from the environment (unset in play):
// MRLK_REQUEST_TIMEOUT_MS replaces the time-out of the requests that
// MRLK_REQUEST_TIMEOUT_IDS lists (ids separated by commas), of every one
// when it is unset, and MRLK_FAILURE_PAUSE_MS the pauses of kFailurePauseMs
// (each 1..600000 ms).
extern const char kRequestTimeoutVariable[];     // "MRLK_REQUEST_TIMEOUT_MS"
extern const char kRequestTimeoutIdsVariable[];  // "MRLK_REQUEST_TIMEOUT_IDS"
extern const char kFailurePauseVariable[];       // "MRLK_FAILURE_PAUSE_MS"
// The variable's value in ms, or 0 when it is unset or out of range.
DWORD ReadTimingVariable(const char* name);

class CGameApp : public CWinApp, public GameRequesterHost, public AppServicesHost {
public:
    CGameApp(const char* codeName, int defaultPort, int versionMajor, int versionMinor);
    ~CGameApp() override;

    // ---- class library overridables
    BOOL InitInstance() override;
    int ExitInstance() override;
    // The table pane's ticks do not restart idle work (the command UI update
    // and the temporary objects' clean-up a hundred times a second).
    BOOL IsIdleMessage(MSG* msg) override;
    // A WM_QUIT the program did not post (another program's) is taken as a
    // close of the frame: its closing sequence runs (leave, exit report), and
    // the loop ends on the quit the frame's end posts.
    BOOL OnForeignQuit(const MSG* quit) override;

    // ---- the application's own virtual operations
    virtual bool IsGamePlaying();
    virtual CGameMsgHandler* GetMsgHandler() { return nullptr; }
    virtual CGameSkinManager* GetSkinManager() { return nullptr; }
    virtual CGameRequester* GetRequester() { return nullptr; }
    bool IsQuickCatch() const override { return false; }
    uint8_t* GetGameSnapshot() override { return nullptr; }
    virtual BOOL PlayResourceSound(UINT resourceId, DWORD flags);
    virtual bool IsSilent() const { return false; }
    virtual void Relaunch();
    virtual void StartHall();
    virtual void LeaveTable();
    virtual void RunSelf(const char* argument);
    virtual void LoadVoiceFolders(std::vector<CString>* list0, std::vector<CString>* list1);
    virtual bool SetTableFromRecord(const uint8_t* body, size_t length);
    CString BuildSignedUrl(const char* address, bool signedAddress) override;
    // Asks the hall for a user's details (its answer comes as a player record); false without a hall window.
    bool RequestUserDetails(int32_t userId);
    // The key of the advert domain list ([DEPLOY] AdvertKey); false when unset.
    bool ReadAdvertDomainKey(uint8_t key[kDeployKeyBytes]) const;
    // A chat mark-up line for the frame's chat pane (WM_CHAT_APPEND, sent: the
    // text only needs to live during the call); nothing without a chat pane.
    void AppendChatLine(const char* text);
    // The same with live links (the pane's AppendWithLinks); false without a chat pane.
    bool AppendChatLinkLine(const char* text);

    // ---- start and stop
    bool StartCommThread();
    void StopCommThread();
    bool ConnectGameServer();
    void CloseConnection();
    // The exit report to the hall (frame 0 when start-up failed).
    bool SendExitReport(HWND frame);

    // ---- state
    bool IsSmallScreen() const { return smallScreen_; }
    // 1 when the application runs without the hall and the server.
    int IsStandAloneMode() const { return standAlone_ ? 1 : 0; }
    bool IsOffline() const { return offline_; }
    bool IsRelaunchPending() const { return relaunchPending_; }
    void SetKeepStatusText(bool keep) { keepStatusText_ = keep; }
    void SetChatFallback(bool on) { chatFallback_ = on; }
    bool IsChatFallback() const { return chatFallback_; }
    void SetLostDuringGame(bool on) { lostDuringGame_ = on; }
    bool IsLostDuringGame() const { return lostDuringGame_; }
    bool IsInRunningGame() const { return inRunningGame_; }
    int GetRequiredMajor() const { return requiredMajor_; }
    int GetRequiredMinor() const { return requiredMinor_; }
    const CString& GetCodeName() const { return codeName_; }
    char* GetAdvertAddress() { return advertAddress_; }
    HallCommandLine& CommandLine() { return hallLine_; }
    TableRoster& Roster() { return roster_; }
    CAppServices& Services() { return services_; }
    HallSignRequests& SignRequests() { return signRequests_; }
    CGameCommThread* GetCommThread() const { return commThread_; }
    DWORD GetCommThreadId() const { return commThreadId_; }
    const uint8_t* GetHallKey() const { return hasHallKey_ ? hallKey_ : nullptr; }

    // ---- GameRequesterHost
    int32_t GetMyUserId() const override { return hallLine_.myUserId; }
    int32_t GetMyRoomId() const override { return hallLine_.roomId; }
    int32_t GetMyTable() const override { return hallLine_.myTable; }
    int32_t GetMyChair() const override { return hallLine_.myChair; }
    int32_t GetGameId() const override { return hallLine_.gameId; }
    bool IsLooker() const override { return hallLine_.lookerFlag != 0; }
    const PlayerRecord* FindPlayerRecord(int32_t userId) const override {
        return roster_.FindPlayerRecord(userId);
    }
    int GetUserChair(int32_t userId) const override { return roster_.GetUserChair(userId); }
    bool IsRandomSeatRoom() const override { return roster_.IsRandomSeatRoom(); }
    int32_t GetRoomEnterValue() const override { return roster_.Room().enterValue; }
    void SetRoomOptionsA(int32_t value) override { roster_.Room().optionsA = value; }
    void SetInRunningGame(bool on) override { inRunningGame_ = on; }
    int GetVersionMajor() const override { return versionMajor_; }
    int GetVersionMinor() const override { return versionMinor_; }

    // ---- AppServicesHost
    HWND GetMainWindow() override { return m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr; }
    CString GetTitle() override { return CString(hallLine_.title); }
    int32_t GetMyUserId() override { return hallLine_.myUserId; }

    // Stores a raw hall command line: its fields, and its room words in the
    // room record until the hall's start data replaces it. False, storing
    // nothing, when it is not from the hall.
    bool TakeHallCommandLine(const char* commandLine);

protected:
    // Takes the hall's command line (GetCommandLine); false when not from the hall.
    virtual bool ReadHallCommandLine();
    // The class library's own ExitInstance, apart so that tests can run the framework's steps.
    int ExitFramework();
    // Applies the timing variables above to the requester and the pauses.
    void ApplyTimingVariables();
    // Zeroes the hall-data key (at exit: nothing deciphers hall data after it).
    void ForgetHallKey();
    // A deployment key is missing or malformed: a log line, the box, the exit report.
    void FailWithoutKey(const char* keyName, const char* text);

    CString codeName_;
    int defaultPort_;
    int versionMajor_, versionMinor_;
    int requiredMajor_ = 0, requiredMinor_ = 0;
    bool smallScreen_ = false;
    const bool standAlone_;  // set by the constructor only: this game always has a hall and a server
    bool offline_ = false;
    bool relaunchPending_ = false;
    bool keepStatusText_ = false;
    bool chatFallback_ = false;
    bool lostDuringGame_ = false;
    bool inRunningGame_ = false;
    bool logOpen_ = false;
    bool socketClassRegistered_ = false;
    HallCommandLine hallLine_;
    TableRoster roster_;
    HallSignRequests signRequests_;
    char advertAddress_[kAdvertAddressBytes] = {};
    CAppServices services_;
    uint8_t hallKey_[kDeployKeyBytes] = {};
    bool hasHallKey_ = false;
    CommSignContext signContext_;
    CGameCommThread* commThread_ = nullptr;
    DWORD commThreadId_ = 0;
};

// The running application (null before it is constructed, or when the
// current application is not a game application).
CGameApp* GetGameApp();
