/*
 * The application's framework layer: InitInstance opens the log, applies the test timing
 * variables, loads skins, takes the hall command line and hall key unless offline, sets up sockets
 * and the rich edit library, starts the communication thread and connects to the game server,
 * returning FALSE at the first failure. ExitInstance undoes these steps, connection and thread
 * before log and socket class. The state that spans calls is hallLine_ (who and where this player
 * is), commThread_, and signContext_, which points the wait dialog at signRequests_ and the hall
 * key. The helpers in the anonymous namespace start processes, find the live game frame and
 * provide the replaceable sleeps.
 */
#include "shell/framework/game_app.h"

#include <atomic>
#include <cstdlib>

#include "net/machine_identity.h"
#include "net/net_log.h"
#include "net/socket_connection.h"
#include "platform/classlib/async_socket.h"
#include "shell/controls/chat_rich_edit.h"
#include "shell/controls/domain_filter.h"
#include "shell/framework/comm_thread.h"
#include "shell/framework/game_chat_view.h"
#include "shell/framework/game_frame_wnd.h"
#include "shell/framework/skin_manager.h"
#include "shell/framework/vn_game_table_view.h"

const char kGameLogPrefix[] = "Game";
const char kConnectingText[] = "正在连接游戏服务器......";
const char kSocketInitFailedText[] = "Windows通信端口初始化失败。";
const char kCommThreadFailedText[] = "通讯线程创建失败。";
const char kProxyFailedFormat[] = "无法连接代理服务器【%s】，请检查设置是否正确。";
const char kServerFailedText[] = "无法连接游戏服务器，请稍后再试。";
const char kChannelKeyFailedText[] =
    "游戏配置中的通信密钥缺失或有误，无法安全连接游戏服务器，请重新下载游戏!";
const char kHallKeyFailedText[] = "游戏配置中的大厅密钥缺失或有误，无法与游戏大厅通信，请重新下载游戏!";

// Names of the environment variables that ReadTimingVariable and ApplyTimingVariables read.
const char kRequestTimeoutVariable[] = "MRLK_REQUEST_TIMEOUT_MS";
const char kRequestTimeoutIdsVariable[] = "MRLK_REQUEST_TIMEOUT_IDS";
const char kFailurePauseVariable[] = "MRLK_FAILURE_PAUSE_MS";

namespace {

// How long StartCommThread waits for the new thread to report ready before it gives up.
constexpr DWORD kCommReadyWaitMs = 5000;
// Upper bound of a timing variable: a larger value, like 0, counts as unset.
constexpr DWORD kMaxTimingVariableMs = 600000;
// Atomic so that SetAppSleep and AppSleep may run on different threads; null means the system's
// Sleep.
std::atomic<AppSleepFn> g_sleep{nullptr};
// Read by ShortenedSleep; ApplyTimingVariables stores it before installing that hook, so the hook
// never reads 0 from an unset variable.
std::atomic<DWORD> g_failurePauseMs{0};

// Every pause of kFailurePauseMs shortened to the variable's value.
void ShortenedSleep(DWORD ms) { ::Sleep(ms == kFailurePauseMs ? g_failurePauseMs.load() : ms); }

// Given to the wait dialog as a function pointer; it looks the application up at each call and
// yields an empty path without an application or a skin manager.
CString CurrentSkinPath() {
    CGameApp* app = GetGameApp();
    CGameSkinManager* skins = app ? app->GetSkinManager() : nullptr;
    return skins ? skins->GetSkinPath() : CString();
}

// The running executable's full path; the zero-filled buffer leaves an empty string when the call
// fails.
CString ModulePath() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    return CString(path);
}

// The main window when it is the game frame and has its window.
CGameFrameWnd* LiveGameFrame(CWnd* main) {
    // dynamic_cast gives null when the main window is some other window class.
    return main && main->GetSafeHwnd() ? dynamic_cast<CGameFrameWnd*>(main) : nullptr;
}

// Launches a program without waiting for it; false for a null or empty program or when
// CreateProcessA fails. Both handles are closed at once, so nothing tracks the child.
bool StartProgram(const char* program, const char* commandLine, int show) {
    if (!program || !program[0]) return false;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION pi = {};
    CString line(commandLine ? commandLine : "");
    // CreateProcessA may write into its command line, so it gets the CString's writable buffer
    // rather than the caller's text.
    char* buffer = line.GetBuffer(line.GetLength() + 1);
    BOOL ok = ::CreateProcessA(program, buffer, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    line.ReleaseBuffer();
    if (!ok) return false;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return true;
}

}  // namespace

void SetAppSleep(AppSleepFn sleep) { g_sleep.store(sleep); }

// The hook is loaded once per call; a null hook falls back to the system's Sleep.
void AppSleep(DWORD ms) {
    AppSleepFn sleep = g_sleep.load();
    if (sleep)
        sleep(ms);
    else
        ::Sleep(ms);
}

// Null when AfxGetApp's object is not a CGameApp.
CGameApp* GetGameApp() { return dynamic_cast<CGameApp*>(AfxGetApp()); }

// Example: "2500" gives 2500; "2500ms" (trailing text), "0", "700000" (over the bound) and an
// empty or unset variable all give 0.
DWORD ReadTimingVariable(const char* name) {
    char text[32] = {};
    DWORD n = ::GetEnvironmentVariableA(name, text, sizeof text);
    // A result of sizeof text or more is the size the value would need: too long to be a valid
    // number, so it is unset.
    if (n == 0 || n >= sizeof text) return 0;
    char* end = nullptr;
    unsigned long ms = std::strtoul(text, &end, 10);
    if (end == text || *end || ms == 0 || ms > kMaxTimingVariableMs) return 0;
    return DWORD(ms);
}

// Reads both variables once; each one set changes behaviour only from this call on.
void CGameApp::ApplyTimingVariables() {
    if (DWORD ms = ReadTimingVariable(kRequestTimeoutVariable)) {
        CGameRequester* requester = GetRequester();
        if (requester) requester->SetRequestTimeoutMs(ms);
        char ids[128] = {};
        DWORD n = ::GetEnvironmentVariableA(kRequestTimeoutIdsVariable, ids, sizeof ids);
        // A list too long for the buffer counts as absent, and the log then says every request.
        if (n >= sizeof ids) ids[0] = 0;
        // Example: "12,34" shortens requests 12 and 34; the loop stops at the first text that is
        // not a number or at an id ShortenRequest refuses.
        for (const char* at = ids; requester && *at;) {
            char* end = nullptr;
            unsigned long id = std::strtoul(at, &end, 10);
            if (end == at || !requester->ShortenRequest(uint32_t(id))) break;
            // A comma is skipped; any other character is left for the next strtoul, which ends the
            // loop if no number starts there.
            at = *end == ',' ? end + 1 : end;
        }
        WriteLog("request time-outs: %lu ms (%s) for %s", static_cast<unsigned long>(ms),
                 kRequestTimeoutVariable, ids[0] ? ids : "every request");
    }
    if (DWORD ms = ReadTimingVariable(kFailurePauseVariable)) {
        // Stored before the hook is installed (see the variable's comment).
        g_failurePauseMs.store(ms);
        SetAppSleep(&ShortenedSleep);
        WriteLog("failure pauses: %lu ms (%s)", static_cast<unsigned long>(ms), kFailurePauseVariable);
    }
}

CGameApp::CGameApp(const char* codeName, int defaultPort, int versionMajor, int versionMinor)
    : CWinApp(codeName),
      codeName_(codeName),
      defaultPort_(defaultPort),
      versionMajor_(versionMajor),
      versionMinor_(versionMinor),
      standAlone_(false),
      services_(codeName, nullptr) {
    // Example: a screen 600 pixels high or less gets compact panes; one 768 high does not.
    smallScreen_ = ::GetSystemMetrics(SM_CYSCREEN) <= kSmallScreenHeight;
    hallLine_ = HallCommandLine();
    // Table and chair stay -1 until a hall command line or a table record replaces them.
    hallLine_.myTable = -1;
    hallLine_.myChair = -1;
    roster_.Clear();
    // services_ was built with a null host; the host is set here, once this object exists.
    services_.SetHost(this);
}

CGameApp::~CGameApp() {
    // The layers above are gone: this layer's own Relaunch.
    if (relaunchPending_) CGameApp::Relaunch();
    // Also done by ExitInstance; repeating it is harmless, since it only nulls a pointer and
    // zeroes the buffer.
    ForgetHallKey();
}

void CGameApp::ForgetHallKey() {
    // The wait dialog's sign context drops its pointer before the bytes are zeroed.
    signContext_.hallKey = nullptr;
    SecureZeroMemory(hallKey_, sizeof hallKey_);
    hasHallKey_ = false;
}

bool CGameApp::ReadHallCommandLine() { return TakeHallCommandLine(::GetCommandLineA()); }

// Parsed into a local first, so a command line that is not from the hall leaves hallLine_ and the
// room record unchanged.
bool CGameApp::TakeHallCommandLine(const char* commandLine) {
    HallCommandLine line;
    if (!ParseHallCommandLine(commandLine, &line)) return false;
    hallLine_ = line;
    RoomRecord& room = roster_.Room();
    room.optionsA = line.roomOptionsA;
    room.optionsB = line.roomOptionsB;
    room.word308 = line.roomWord308;
    return true;
}

BOOL CGameApp::InitInstance() {
    InitLog(kGameLogPrefix, kGameLogFlags);
    logOpen_ = true;
    ApplyTimingVariables();
    CString ini = services_.GetGameIniPath();
    if (CGameSkinManager* skins = GetSkinManager()) {
        skins->SetFolders(services_.GetExeFolder(), ini);
        skins->Load();
    }
    // Offline, the hall line and hall key are skipped entirely.
    if (!offline_) {
        if (!ReadHallCommandLine()) {
            // Whether or not the user agrees to start the hall, this start ends.
            if (::MessageBoxA(nullptr, kNotFromHallQuestion, codeName_, MB_YESNO | MB_ICONINFORMATION) ==
                IDYES)
                StartHall();
            return FALSE;
        }
        hasHallKey_ = ReadDeployKey(ini, kDeployHallKey, hallKey_);
        // Without it no start data from the hall deciphers: the game would never be entered.
        if (!hasHallKey_) {
            FailWithoutKey(kDeployHallKey, kHallKeyFailedText);
            return FALSE;
        }
    }
    EnableControlContainer();
    Enable3dControls();
    // Remembered so that ExitInstance unregisters only a class this call registered.
    socketClassRegistered_ = RegisterSocketWindowClass() != FALSE;
    if (!AfxSocketInit()) {
        ::MessageBoxA(nullptr, kSocketInitFailedText, codeName_, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    InitRichEditLibrary();
    if (!StartCommThread()) return FALSE;
    return ConnectGameServer() ? TRUE : FALSE;
}

// Calling again once the thread runs does nothing. On failure a half-started thread is stopped and
// commThread_ stays null.
bool CGameApp::StartCommThread() {
    if (commThread_) return true;
    CWinThread* thread =
        AfxBeginThread(RUNTIME_CLASS(CGameCommThread), THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
    CGameCommThread* comm = dynamic_cast<CGameCommThread*>(thread);
    if (!comm || !comm->WaitReady(kCommReadyWaitMs)) {
        if (comm) StopGameCommThread(comm);
        ::MessageBoxA(nullptr, kCommThreadFailedText, codeName_, MB_OK | MB_ICONERROR);
        return false;
    }
    commThread_ = comm;
    commThreadId_ = comm->m_nThreadID;
    // Set only after the thread is ready; the hall key is null when none was read (offline).
    signContext_.requests = &signRequests_;
    signContext_.hallKey = GetHallKey();
    comm->WaitDialog().SetSignContext(&signContext_);
    services_.SetCommThreadId(commThreadId_);
    SetWaitDialogSkinSource(&CurrentSkinPath);
    return true;
}

// A missing thread is a no-op, so repeated calls are harmless.
void CGameApp::StopCommThread() {
    CGameCommThread* thread = commThread_;
    if (!thread) return;
    // Forgotten first: after a forced end the object is left, never freed twice.
    commThread_ = nullptr;
    commThreadId_ = 0;
    services_.SetCommThreadId(0);
    StopGameCommThread(thread, kCommStopWaitMs);
}

// Offline counts as connected. Any failure shows its text, pauses kFailurePauseMs (or the
// variable's value), sends a frame-0 exit report and returns false.
bool CGameApp::ConnectGameServer() {
    if (offline_) return true;
    services_.ShowStatusText(kConnectingText, true);
    CGameRequester* requester = GetRequester();
    CString failure(kServerFailedText);
    bool ok = false;
    if (requester) {
        requester->LoadProxySettings(services_.GetHallIniPath());
        // Every message after the greeting is enciphered: without the key nothing is sent.
        if (!requester->LoadChannelKey(services_.GetGameIniPath()) || !requester->SetChannelKey()) {
            services_.ShowStatusText(nullptr, false);
            FailWithoutKey(kDeployChannelKey, kChannelKeyFailedText);
            return false;
        }
        requester->SetOwnerThread(commThreadId_);
        if (commThread_) commThread_->WatchConnection(requester);
        // Example: a hall port of 0 or less falls back to defaultPort_.
        int port = hallLine_.port > 0 ? hallLine_.port : defaultPort_;
        int proxyFailed = 0;
        if (!requester->OpenChannel("", hallLine_.serverAddress, port, &proxyFailed)) {
            // Only a proxy failure replaces the generic text, with the proxy host filled in.
            if (proxyFailed) failure.Format(kProxyFailedFormat, requester->GetProxySettings().host);
        } else {
            CString text;
            ok = requester->CheckVersion(&text, &requiredMajor_, &requiredMinor_) != FALSE;
            // The server's own reason, when it gives one, is the text shown.
            if (!ok && !text.IsEmpty()) failure = text;
        }
    }
    if (ok) {
        // keepStatusText_ lets a later layer keep the connecting text up after success.
        if (!keepStatusText_) services_.ShowStatusText(nullptr, false);
        return true;
    }
    WriteLog("connect failed: %s", static_cast<const char*>(failure));
    services_.ShowStatusText(failure, true);
    AppSleep(kFailurePauseMs);
    SendExitReport(nullptr);
    return false;
}

void CGameApp::FailWithoutKey(const char* keyName, const char* text) {
    WriteLog("[%s] %s missing or malformed in %s: nothing is sent", kDeploySection, keyName,
             static_cast<const char*>(services_.GetGameIniPath()));
    services_.ShowMessageBox(text, kKeyFailureBoxSeconds, MB_ICONHAND);
    SendExitReport(nullptr);
}

void CGameApp::CloseConnection() {
    if (CGameRequester* requester = GetRequester()) requester->Close();
}

bool CGameApp::SendExitReport(HWND frame) {
    // Nothing is sent offline or when a relaunch will follow.
    if (offline_ || relaunchPending_) return false;
    HallExitInfo info;
    info.frameWindow = static_cast<int32_t>(reinterpret_cast<LONG_PTR>(frame));
    info.userId = hallLine_.myUserId;
    info.table = hallLine_.myTable;
    info.chair = hallLine_.myChair;
    info.requiredMajor = requiredMajor_;
    info.lookerFlag = hallLine_.lookerFlag;
    info.lostInRound = lostDuringGame_ ? 1 : 0;
    info.gameId = hallLine_.gameId;
    info.requiredMinor = requiredMinor_;
    return SendHallExitReport(hallLine_.HallWindow(), info);
}

int CGameApp::ExitInstance() {
    // Skins are unloaded first, then the remaining steps run in the order the comment below
    // requires.
    if (CGameSkinManager* skins = GetSkinManager()) skins->Unload();
    // The connection and the threads go before the log and the socket window class.
    CloseConnection();
    StopCommThread();
    // Nothing deciphers hall data any more.
    ForgetHallKey();
    if (logOpen_) {
        CloseLog();
        logOpen_ = false;
    }
    if (socketClassRegistered_) {
        UnregisterSocketWindowClass();
        socketClassRegistered_ = false;
    }
    return ExitFramework();
}

int CGameApp::ExitFramework() { return CWinApp::ExitInstance(); }

BOOL CGameApp::IsIdleMessage(MSG* msg) {
    // Table ticks return FALSE here so they never count as idle-restarting messages.
    if (msg && CVNGameTableView::IsTableTick(*msg)) return FALSE;
    return CWinApp::IsIdleMessage(msg);
}

// TRUE keeps the message loop running; FALSE lets the program end because there is no frame to
// close.
BOOL CGameApp::OnForeignQuit(const MSG* quit) {
    HWND main = GetMainWindow();
    const void* to = quit ? static_cast<const void*>(quit->hwnd) : nullptr;
    if (!main || !::IsWindow(main)) {
        WriteDropLog("WM_QUIT not posted by this program (to %p): no frame to close, the program ends", to);
        return FALSE;
    }
    WriteDropLog("WM_QUIT not posted by this program (to %p): taken as a close of the frame", to);
    ::SendMessageA(main, WM_CLOSE, 0, 0);
    return TRUE;
}

bool CGameApp::IsGamePlaying() {
    CGameFrameWnd* frame = LiveGameFrame(m_pMainWnd);
    auto* pane = frame ? dynamic_cast<CGameTableView*>(frame->GetTableView()) : nullptr;
    return pane && pane->IsRoundRunning();
}

BOOL CGameApp::PlayResourceSound(UINT, DWORD) { return FALSE; }

// Both the copy and hallLine_ get the restart flag and lose the looker flag, so later reads of
// hallLine_ see the restart; the new process runs maximized with the room words from the roster.
void CGameApp::Relaunch() {
    HallCommandLine line = hallLine_;
    line.lookerFlag = 0;
    line.restartFlag = 1;
    hallLine_.restartFlag = 1;
    hallLine_.lookerFlag = 0;
    CString commandLine = FormatRelaunchCommandLine(line, roster_.GetRoomOptionsA(),
                                                    roster_.GetRoomOptionsB(), roster_.Room().word308);
    StartProgram(ModulePath(), commandLine, SW_SHOWMAXIMIZED);
}

// The hall's path is the ExePath value of an INI file in the system directory; an empty value
// makes StartProgram return false.
void CGameApp::StartHall() {
    char system[MAX_PATH] = {};
    ::GetSystemDirectoryA(system, MAX_PATH);
    CString identity;
    identity.Format("%s\\wdqh.ini", system);
    char hall[MAX_PATH] = {};
    ::GetPrivateProfileStringA("SYSTEM", "ExePath", "", hall, MAX_PATH, identity);
    StartProgram(hall, "", SW_SHOWNORMAL);
}

// The leave message goes out before the pane is reset and the connection closed; with no requester
// only the pane reset and close run.
void CGameApp::LeaveTable() {
    if (CGameRequester* requester = GetRequester())
        requester->SendLeave(hallLine_.myUserId, hallLine_.myChair);
    if (CGameFrameWnd* frame = LiveGameFrame(m_pMainWnd)) frame->ResetTablePane();
    CloseConnection();
}

// Unlike Relaunch, the command line here starts with the program path, followed by the argument.
void CGameApp::RunSelf(const char* argument) {
    hallLine_.restartFlag = 1;
    hallLine_.lookerFlag = 0;
    CString program = ModulePath();
    CString commandLine;
    commandLine.Format("%s %s", static_cast<const char*>(program), argument ? argument : "");
    StartProgram(program, commandLine, SW_SHOWMAXIMIZED);
}

void CGameApp::LoadVoiceFolders(std::vector<CString>* list0, std::vector<CString>* list1) {
    services_.LoadVoiceFolders(list0, list1);
}

// The roster fills in this player's chair and table from the record, keyed by this player's user
// id.
bool CGameApp::SetTableFromRecord(const uint8_t* body, size_t length) {
    return roster_.SetTableFromRecord(body, length, hallLine_.myUserId, &hallLine_.myChair,
                                      &hallLine_.myTable);
}

// Posted, so true only means queued; the main window's handle travels in wParam, the user id in
// lParam.
bool CGameApp::RequestUserDetails(int32_t userId) {
    HWND hall = hallLine_.HallWindow();
    if (!::IsWindow(hall)) return false;
    HWND main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    return ::PostMessageA(hall, WM_HALL_SHOW_USER, reinterpret_cast<WPARAM>(main), LPARAM(userId)) != FALSE;
}

bool CGameApp::ReadAdvertDomainKey(uint8_t key[kDeployKeyBytes]) const {
    return ReadDeployKey(services_.GetGameIniPath(), kDeployAdvertKey, key);
}

// The lambda captures by reference and is valid only during SignAllowedUrl; the domain key is
// zeroed right after the filter takes it.
CString CGameApp::BuildSignedUrl(const char* address, bool signedAddress) {
    // The sign text identifies me to the platform's site: it goes only to
    // addresses under the site root (a server's 211410 notice may name any)
    // whose host the domain list allows.
    if (signedAddress && !IsUnderSiteRoot(address, services_.GetSiteRoot())) {
        WriteLog("the sign text is not appended: the address is outside the site root");
        signedAddress = false;
    }
    if (!signedAddress) return CString(address ? address : "");
    CDomainFilter domains;
    domains.SetDomainListFile(GetAdvertDomainFile().c_str());
    uint8_t key[kDeployKeyBytes];
    if (ReadAdvertDomainKey(key)) domains.SetKey(key);
    SecureZeroMemory(key, sizeof key);
    HWND waitDialog = commThread_ ? commThread_->GetWaitDialogWindow() : nullptr;
    return SignAllowedUrl(domains, address, signedAddress, hallLine_.myUserId, [&]() {
        return signRequests_.Request(hallLine_.HallWindow(), waitDialog, hallLine_.myUserId);
    });
}

namespace {
// The frame's chat pane, when the main window is the game frame and has one.
CWnd* ChatPaneOf(CWnd* main) {
    CGameFrameWnd* frame = LiveGameFrame(main);
    CWnd* chat = frame ? frame->GetChatView() : nullptr;
    return chat && chat->GetSafeHwnd() ? chat : nullptr;
}
}  // namespace

void CGameApp::AppendChatLine(const char* text) {
    // Does nothing without a live game frame and chat pane.
    if (CWnd* chat = ChatPaneOf(m_pMainWnd)) SendChatText(chat->m_hWnd, WM_CHAT_APPEND, text);
}

bool CGameApp::AppendChatLinkLine(const char* text) {
    // Null, hence false, also when the chat pane is not a CGameChatView.
    auto* chat = dynamic_cast<CGameChatView*>(ChatPaneOf(m_pMainWnd));
    if (!chat || !text) return false;
    chat->AppendWithLinks(text);
    return true;
}
