/*
 * Runs the game client's main frame on the UI thread. The hall's records arrive by WM_COPYDATA,
 * and the hall's start goes through a posted WM_HALL_START and then WM_ENTER_GAME to enter the
 * game. Server messages relayed by the communication thread are dispatched only when they belong
 * to the current connection. Notice downloads run one at a time on a worker thread, which reports
 * back with a handed-over copy of its request while the frame keeps its own record in notices_.
 * Pointers carried in wparam are read only after the hand-over registry gives them up, and
 * OnDestroy stops the timers, waits for the download thread and frees whatever is still queued.
 */
#include "shell/framework/game_frame_wnd.h"

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net/hand_over_registry.h"
#include "net/net_log.h"
#include "net/net_message_hand_over.h"
#include "net/wire_format.h"
#include "platform/classlib/internet_session.h"
#include "shell/framework/app_services_impl.h"
#include "shell/framework/comm_thread.h"
#include "shell/framework/comm_wait_dlg.h"
#include "shell/framework/game_app.h"
#include "shell/framework/game_chat_view.h"
#include "shell/framework/game_msg_handler.h"
#include "shell/framework/game_player_view.h"
#include "shell/framework/game_requester.h"
#include "shell/framework/skin_library.h"
#include "shell/framework/skin_manager.h"

const char kNoticeMarker[] = "<notify>";
const char kNoticePathFormat[] = "/notify/game/%d.txt";
const char kDisconnectedInRoundFormat[] = "断线了！请尽快重入房间续玩。\r\n\r\n您的位置【%s_%s】。";
const char kDisconnectedText[] = "与服务器连接断开。";
const char kOpponentLeftFormat[] = "%s已经退出,游戏结束。";
const char kExitForbiddenText[] =
    "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)";
const char kExitQuestionText[] = "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？";

namespace {

constexpr char kHttpScheme[] = "http://";
// The marker's length without its terminator, which is 8 characters.
constexpr size_t kNoticeMarkerChars = sizeof kNoticeMarker - 1;

// The thread owns its copy of the request from start to finish; the frame's own record stays in
// notices_.
DWORD WINAPI NoticeThreadMain(void* parameter) {
    auto* request = static_cast<NotifyDownloadRequest*>(parameter);
    DownloadNotice(request);
    // The copy goes back to the frame, which frees it; when the frame is gone, here.
    if (!::IsWindow(request->frame) ||
        !PostHandedOver(request->frame, WM_NOTIFY_DOWNLOADED, kHandOverNoticeDownload, request))
        delete request;
    return 0;
}

}  // namespace

LRESULT SendGameEntered(HWND window) {
    // The token is only its address, held in the registry for the call.
    char token = 0;
    bool taken = false;
    return SendHandedOver(window, WM_GAME_ENTERED, kHandOverGameEntered, &token, 0, &taken);
}

bool IsGameEntry(WPARAM wParam, const char* who) {
    // Holds only looks the token up and does not take it, so the same token can be checked several
    // times during one send.
    if (HandOverRegistry::Instance().Holds(kHandOverGameEntered, reinterpret_cast<const void*>(wParam),
                                           nullptr))
        return true;
    // A null who is logged as "a window".
    WriteDropLogOf("WM_GAME_ENTERED", "WM_GAME_ENTERED dropped by %s: it is no entry of the frame (%p)",
                   who ? who : "a window", reinterpret_cast<const void*>(wParam));
    return false;
}

bool IsNoticeStart(const char* bytes, size_t length) {
    // A first piece shorter than the marker fails. The compare ignores case, so "<NOTIFY>" also
    // passes.
    return bytes && length >= kNoticeMarkerChars && _strnicmp(bytes, kNoticeMarker, kNoticeMarkerChars) == 0;
}

CString NoticeAddress(const NotifyDownloadRequest& request) {
    CString host = FieldText(request.host, sizeof request.host);
    CString path = FieldText(request.remotePath, sizeof request.remotePath);
    CString address;
    if (_strnicmp(host, kHttpScheme, sizeof kHttpScheme - 1) != 0) address = kHttpScheme;
    address += host;
    if (path.IsEmpty() || path[0] != '/') address += "/";
    address += path;
    return address;
}

void DownloadNotice(NotifyDownloadRequest* request) {
    CInternetSession session;
    // The caller owns the returned file object and deletes it below after Close.
    CHttpFile* remote = session.OpenURL(NoticeAddress(*request), 1, INTERNET_FLAG_TRANSFER_BINARY);
    if (remote) {
        // The file is opened or created and never shared. SetEndOfFile at the end cuts off any
        // longer text left by an earlier notice in the same file.
        HANDLE local = ::CreateFileA(request->localFile, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (local != INVALID_HANDLE_VALUE) {
            char piece[kNoticePieceBytes];
            bool first = true;
            bool tooLong = false;
            size_t stored = 0;
            for (;;) {
                UINT got = remote->Read(piece, sizeof piece);
                // End of the body. done is 1 only when at least one piece passed the marker check,
                // so an empty body leaves done at 0.
                if (got == 0) {
                    ::SetEndOfFile(local);
                    request->done = first ? 0 : 1;
                    break;
                }
                // Only the first piece is checked for the marker; a body that fails the check
                // leaves done at 0.
                if (first && !IsNoticeStart(piece, got)) break;
                first = false;
                // Written as a subtraction so that nothing can overflow: stored never exceeds
                // kMaxNoticeBytes. For example, with stored at 65000 a piece of 1023 bytes exceeds
                // the 536 bytes left, so it is too long.
                if (got > kMaxNoticeBytes - stored) {
                    tooLong = true;
                    break;
                }
                DWORD written = 0;
                // A failed or short write ends the loop with done still 0.
                if (!::WriteFile(local, piece, got, &written, nullptr) || written != got) break;
                stored += got;
            }
            ::CloseHandle(local);
            if (tooLong) {
                WriteLog("notice dropped: longer than %u bytes", unsigned(kMaxNoticeBytes));
                ::DeleteFileA(request->localFile);
            }
        }
        remote->Close();
        delete remote;
    }
    session.Close();
}

UINT TimerPeriodMs(int seconds, int least, int most) {
    // Worked values: 0 or -3 give 0, which callers read as "start no timer"; 5 with least 10 gives
    // 10000 ms; 100000 with most 86400 gives 86400000 ms.
    if (seconds <= 0) return 0;
    if (seconds < least) seconds = least;
    if (seconds > most) seconds = most;
    return UINT(seconds) * 1000u;
}

IMPLEMENT_DYNAMIC(CGameFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CGameFrameWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_COPYDATA()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_HALL_START, OnHallStart)
    ON_MESSAGE(WM_ENTER_GAME, OnEnterGame)
    ON_MESSAGE(WM_SKIN_MENU, OnSkinMenu)
    ON_MESSAGE(WM_SKIN_CHANGE, OnSkinChange)
    ON_MESSAGE(WM_NOTIFY_DOWNLOADED, OnNotifyDownloaded)
    ON_MESSAGE(WM_URL_OPENED, OnUrlOpened)
    ON_MESSAGE(WM_NET_MESSAGE, OnServerMessage)
END_MESSAGE_MAP()

CGameFrameWnd::CGameFrameWnd() = default;

// The frame owns every record in notices_. The thread handle is only closed here; OnDestroy has
// already waited for the thread.
CGameFrameWnd::~CGameFrameWnd() {
    for (NotifyDownloadRequest* request : notices_) delete request;
    notices_.clear();
    if (noticeThread_) ::CloseHandle(noticeThread_);
}

CGameApp* CGameFrameWnd::App() const { return GetGameApp(); }

UINT_PTR CGameFrameWnd::GetTimerId(UINT_PTR timer) const {
    // timers_ has 6 slots indexed by timer id; an id of 6 or more returns 0.
    return timer < sizeof timers_ / sizeof timers_[0] ? timers_[timer] : 0;
}

void CGameFrameWnd::StartFrameTimer(UINT_PTR timer, UINT ms) {
    if (timer >= sizeof timers_ / sizeof timers_[0] || !m_hWnd) return;
    // With a window given, SetTimer returns the id on success and 0 on failure. A 0 in the slot
    // makes StopFrameTimer skip KillTimer.
    timers_[timer] = ::SetTimer(m_hWnd, timer, ms, nullptr);
}

void CGameFrameWnd::StopFrameTimer(UINT_PTR timer) {
    if (timer >= sizeof timers_ / sizeof timers_[0]) return;
    // The slot is cleared even when there is no window left to kill the timer on.
    if (timers_[timer] && m_hWnd) ::KillTimer(m_hWnd, timer);
    timers_[timer] = 0;
}

BOOL CGameFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
    // Stops the framework from appending the document's title to the frame's caption.
    cs.style &= ~FWS_ADDTOTITLE;
    return CFrameWnd::PreCreateWindow(cs);
}

void CGameFrameWnd::ActivateFrame(int cmdShow) {
    // Any menu attached to the frame is detached and destroyed before the base class shows the
    // frame, so the frame shows no menu bar.
    if (m_hWnd && ::GetMenu(m_hWnd)) {
        HMENU menu = ::GetMenu(m_hWnd);
        ::SetMenu(m_hWnd, nullptr);
        ::DestroyMenu(menu);
    }
    CFrameWnd::ActivateFrame(cmdShow);
}

int CGameFrameWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    // The hall-watch timer starts at creation, so the hall's window is checked every second from
    // the start, before the game is entered.
    GetSkinLibrary().SkinFrame(m_hWnd, kSkinFrameStyle);
    StartFrameTimer(kHallWatchTimer, kHallWatchMs);
    return 0;
}

int CGameFrameWnd::GetTableViewWidth() {
    CWnd* table = GetTableView();
    CRect r;
    // Returns 0 when there is no table pane or its window has not been created.
    if (!table || !table->m_hWnd) return 0;
    ::GetClientRect(table->m_hWnd, &r);
    return r.Width();
}

int CGameFrameWnd::GetTableViewHeight() {
    CWnd* table = GetTableView();
    CRect r;
    if (!table || !table->m_hWnd) return 0;
    ::GetClientRect(table->m_hWnd, &r);
    return r.Height();
}

// Empty by default; derived frames override it to act on hall code 13.
void CGameFrameWnd::OnHallHook(const uint8_t*, size_t) {}

// ---- the hall's records

BOOL CGameFrameWnd::OnCopyData(CWnd*, COPYDATASTRUCT* copy) {
    // Whoever wparam names: the hall's carries nothing.
    CGameApp* app = App();
    if (!app || !copy) return FALSE;
    // TRUE only when the record was taken. This frame is passed as the HallMessageSink, so the
    // On... calls below run inside this WM_COPYDATA.
    bool taken = HandleHallCopyData(copy, app->GetHallKey(), app->CommandLine(), &app->Roster(), this);
    return taken ? TRUE : FALSE;
}

// Posted rather than handled here, so the start runs after the hall's WM_COPYDATA has returned.
void CGameFrameWnd::OnHallStartAccepted() { ::PostMessageA(m_hWnd, WM_HALL_START, 0, 0); }

void CGameFrameWnd::OnLookerJoined(int, const PlayerRecord& record) {
    AddLookerRow(record);
    if (auto* chat = dynamic_cast<CGameChatView*>(GetChatView())) chat->ShowLookerJoined(record);
}

void CGameFrameWnd::AddLookerRow(const PlayerRecord& record) {
    if (auto* pane = dynamic_cast<CGamePlayerView*>(GetPlayerView())) pane->AddLooker(record);
}

void CGameFrameWnd::OnPlayerDetails(const PlayerRecord& record) {
    // The record is the caller's; it is handed over for the call so that the
    // receiver can tell it from a pointer sent from outside (wparam it).
    bool taken = false;
    // Sent, so the receiver runs before this returns, while the caller's record is still alive.
    SendHandedOver(m_hWnd, WM_SHOW_PLAYER_DETAILS, kHandOverPlayerRecord, const_cast<PlayerRecord*>(&record),
                   0, &taken);
}

void CGameFrameWnd::OnHallCode13(const uint8_t* data, size_t length) { OnHallHook(data, length); }

void CGameFrameWnd::OnOpponentLeft(const OpponentLeftNotice& notice) {
    CGameApp* app = App();
    // After SetTableLive(false), for example when a game is aborted, the hall's notice is ignored.
    if (!tableLive_ || !app) return;
    // Only a seated player reports the leave; a looker only resets its pane.
    if (!app->IsLooker())
        if (CGameRequester* requester = app->GetRequester())
            requester->SendLeave(notice.userId, notice.chair);
    ResetTablePane();
    CString text;
    text.Format(kOpponentLeftFormat,
                static_cast<const char*>(app->Roster().GetSeatDisplayName(notice.chair)));
    app->Services().ShowStatusTextFor(text, kOpponentLeftStatusSeconds);
    // One-shot: the timer handler stops it and closes only if the table is still live by then.
    StartFrameTimer(kOpponentLeftTimer, kOpponentLeftMs);
}

// ---- timers

void CGameFrameWnd::OnTimer(UINT_PTR id) {
    CGameApp* app = App();
    switch (id) {
        case kHallWatchTimer:
            CheckHallWindow();
            break;
        case kNoticeTimer:
            StartNoticeDownload();
            break;
        case kOpponentLeftTimer:
            StopFrameTimer(kOpponentLeftTimer);
            // tableLive_ is checked again, so clearing it within these 3000 ms cancels the close.
            // The close is posted so that it runs after this handler returns.
            if (tableLive_ && app && app->GetMainWindow() && ::IsWindow(app->GetMainWindow()))
                ::PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
            break;
        // Also one-shot: the switch runs once after the window has been minimised.
        case kSkinSwitchTimer:
            StopFrameTimer(kSkinSwitchTimer);
            SwitchSkin();
            break;
        case kKeepAliveTimer:
            if (app)
                if (CGameRequester* requester = app->GetRequester()) requester->SendKeepAlive();
            break;
        default:
            break;
    }
    // Every WM_TIMER, handled or not, also goes on to the default handling.
    Default();
}

void CGameFrameWnd::CheckHallWindow() {
    CGameApp* app = App();
    // An offline app has no hall to watch.
    if (!app || app->IsOffline()) return;
    if (!::IsWindow(app->CommandLine().HallWindow())) {
        WriteLog("the hall's window is gone");
        // Stopped before quitting so that later ticks do not post a second quit.
        StopFrameTimer(kHallWatchTimer);
        AfxPostQuitMessage(0);
    }
}

void CGameFrameWnd::StartKeepAlive(int seconds) {
    // The old timer always stops first, so a new period replaces it and a period of 0 or less
    // leaves no keep-alive at all. For example, 30 gives 30000 ms.
    StopFrameTimer(kKeepAliveTimer);
    if (UINT ms = TimerPeriodMs(seconds, 1, kMaxKeepAliveSeconds)) StartFrameTimer(kKeepAliveTimer, ms);
}

void CGameFrameWnd::StartDefaultKeepAlive() { StartKeepAlive(kDefaultKeepAliveSeconds); }

// ---- entering

LRESULT CGameFrameWnd::OnHallStart(WPARAM, LPARAM) {
    CGameApp* app = App();
    // A second start data does not enter the game a second time.
    if (!app || entered_) return 0;
    // None or a negative interval means no notices; others are held within bounds.
    UINT period = TimerPeriodMs(app->Roster().Room().noticeInterval, kMinNoticeIntervalSeconds,
                                kMaxNoticeIntervalSeconds);
    // For example, a room interval of 5 runs every 10 s, and 0 starts no notice timer.
    if (period) StartFrameTimer(kNoticeTimer, period);
    // Portraits load before the entry, which is posted to run after this handler.
    app->Services().LoadSeatPortraits(app->Roster());
    ::PostMessageA(m_hWnd, WM_ENTER_GAME, 0, 0);
    return 0;
}

LRESULT CGameFrameWnd::OnEnterGame(WPARAM, LPARAM) {
    CGameApp* app = App();
    // Two WM_HALL_START posts handled before the first WM_ENTER_GAME would queue two entries; only
    // the first passes this check.
    if (!app || entered_) return 0;
    // Set before EnterGame and left set even when it fails, so no later WM_HALL_START or
    // WM_ENTER_GAME tries again while the frame closes.
    entered_ = true;
    CGameRequester* requester = app->GetRequester();
    CString text;
    if (requester && requester->EnterGame(&text)) {
        WriteLog("game entered");
        // Sent to the frame itself with a fresh token; its answer is not used. The keep-alive
        // starts only after a successful entry.
        SendGameEntered(m_hWnd);
        StartDefaultKeepAlive();
        return 1;
    }
    // text holds whatever EnterGame put there on failure; it is shown, the program pauses for
    // kFailurePauseMs, then the close is posted.
    WriteLog("enter failed: %s", text.GetString());
    app->Services().ShowStatusText(text, true);
    AppSleep(kFailurePauseMs);
    ::PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    return 0;
}

// ---- the server's messages

LRESULT CGameFrameWnd::OnServerMessage(WPARAM wParam, LPARAM lParam) {
    // Anybody may post 2025 to the frame: only a message handed over is read.
    MessageEnvelope* envelope = nullptr;
    MessageRecord* record = nullptr;
    // Nothing is freed here when the take fails: the pointers were not handed over.
    if (!TakeNetMessage(wParam, lParam, &envelope, &record)) return 0;
    CGameApp* app = App();
    CGameRequester* requester = app ? app->GetRequester() : nullptr;
    // A connection id of 0 matches nothing, so no message is dispatched before a connection
    // exists, and messages from an earlier connection are dropped.
    bool current = envelope && record && requester && requester->GetConnId() != 0 &&
                   LONG(envelope->connId) == requester->GetConnId();
    if (current) {
        if (record->id == kNetEventClosed || record->id == kNetEventError) {
            OnDisconnected();
        } else if (CGameMsgHandler* handler = app->GetMsgHandler()) {
            // A null buffer or a length of 0 or less is dispatched with length 0.
            size_t length = record->data && record->length > 0 ? size_t(record->length) : 0;
            handler->Dispatch(record->id, record->data, length);
        }
    }
    // Every message that was taken is freed here, whether it was dispatched, reported as a
    // disconnect or dropped as stale.
    FreeNetMessage(envelope, record);
    return 0;
}

void CGameFrameWnd::OnDisconnected() {
    CGameApp* app = App();
    if (!app) return;
    // Read and recorded before CloseConnection is called.
    bool playing = app->IsGamePlaying();
    app->SetLostDuringGame(playing);
    app->CloseConnection();
    CString text(kDisconnectedText);
    int extraHeight = 0;
    // Only a seated player in a round gets the text naming the game and room, with a box made
    // taller by kDisconnectInRoundExtraHeight.
    if (playing && !app->IsLooker()) {
        text.Format(kDisconnectedInRoundFormat, app->Roster().GetGameName().GetString(),
                    app->Roster().GetRoomName().GetString());
        extraHeight = kDisconnectInRoundExtraHeight;
    }
    WriteLog("connection lost (in a round: %d)", playing ? 1 : 0);
    ResetTablePane();
    HWND main = app->GetMainWindow();
    // The modeless box appears only while the app's main window still exists.
    if (main && ::IsWindow(main))
        app->Services().ShowMessageBoxModeless(text, "确定", "取消", kDisconnectBoxSeconds,
                                               kDisconnectBoxKind, extraHeight, 0, false, false);
}

// ---- notices

void CGameFrameWnd::StartNoticeDownload() {
    CGameApp* app = App();
    if (!app || !m_hWnd) return;
    // One download at a time: two would share the local file.
    if (noticeThread_) {
        // A thread still running means this tick is skipped. A finished thread's handle is closed
        // so that a new one can start.
        if (::WaitForSingleObject(noticeThread_, 0) == WAIT_TIMEOUT) return;
        ::CloseHandle(noticeThread_);
        noticeThread_ = nullptr;
    }
    // Each record leaves notices_ only when its download reports back, so at most 8 unanswered
    // downloads keep this from growing.
    if (notices_.size() >= kMaxNoticeRequests) {
        WriteLog("notice download not started: %u downloads never reported back", unsigned(notices_.size()));
        return;
    }
    auto* request = new NotifyDownloadRequest();
    // Zeroing leaves every text field terminated and sets done and failed to 0.
    std::memset(request, 0, sizeof *request);
    request->frame = m_hWnd;
    SetFieldText(request->host, sizeof request->host, app->Roster().GetNoticeHost());
    // For example, game id 12 gives the path "/notify/game/12.txt", and with notice room 3 the
    // local file is the temp folder followed by "3_12.txt".
    std::snprintf(request->remotePath, sizeof request->remotePath, kNoticePathFormat, app->GetGameId());
    std::snprintf(request->localFile, sizeof request->localFile, "%s%d_%d.txt",
                  app->Services().GetTempFolder().GetString(), app->Roster().Room().noticeRoom,
                  app->GetGameId());
    notices_.push_back(request);
    // The thread gets its own copy, so the frame's record and the thread's copy are freed
    // separately.
    auto* copy = new NotifyDownloadRequest(*request);
    DWORD id = 0;
    noticeThread_ = ::CreateThread(nullptr, 0, NoticeThreadMain, copy, 0, &id);
    // When the thread cannot start, both blocks are freed and the record is popped, so the count
    // is unchanged.
    if (!noticeThread_) {
        delete copy;
        notices_.pop_back();
        delete request;
    }
}

LRESULT CGameFrameWnd::OnNotifyDownloaded(WPARAM wParam, LPARAM) {
    auto* request = reinterpret_cast<NotifyDownloadRequest*>(wParam);
    // A pointer the registry does not hold is neither read nor freed.
    if (!TakeHandedOver(kHandOverNoticeDownload, request, "WM_NOTIFY_DOWNLOADED")) return 0;
    // The download is over: its record leaves the list (one download runs at
    // a time, so the oldest record is this one's).
    if (!notices_.empty()) {
        delete notices_.front();
        notices_.erase(notices_.begin());
    }
    if (request->done && !request->failed) {
        CString text;
        HANDLE file = ::CreateFileA(request->localFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            // One byte more than a read, so the terminator fits after a full piece of 1023 bytes.
            char piece[kNoticePieceBytes + 1];
            DWORD got = 0;
            size_t total = 0;
            while (total < kMaxNoticeBytes && ::ReadFile(file, piece, kNoticePieceBytes, &got, nullptr) &&
                   got > 0) {
                // The total is capped at kMaxNoticeBytes even if the file grew since the download.
                // For example, with 65000 already read, a piece of 1023 is cut to 536.
                if (got > kMaxNoticeBytes - total) got = DWORD(kMaxNoticeBytes - total);
                piece[got] = 0;
                text += piece;
                total += got;
            }
            ::CloseHandle(file);
            ::DeleteFileA(request->localFile);
        }
        // The notice's links are live; what a click may open is the pane's decision.
        if (auto* chat = dynamic_cast<CGameChatView*>(GetChatView())) chat->AppendWithLinks(text);
    }
    // The thread's copy is freed here on every path after the take.
    delete request;
    return 0;
}

// Waits at most 5000 ms, then closes the handle whether or not the thread has ended. OnDestroy
// calls this before DropQueuedHandOvers, so a result posted during the wait is still freed.
void CGameFrameWnd::WaitForNoticeThread() {
    if (!noticeThread_) return;
    ::WaitForSingleObject(noticeThread_, kNoticeThreadStopWaitMs);
    ::CloseHandle(noticeThread_);
    noticeThread_ = nullptr;
}

LRESULT CGameFrameWnd::OnUrlOpened(WPARAM wParam, LPARAM) {
    UrlOpenRequest* request = TakeUrlOpenRequest(wParam);
    if (!request) return 0;
    FreeUrlOpenRequest(request);
    // A null text with false clears the status line.
    if (CGameApp* app = App()) app->Services().ShowStatusText(nullptr, false);
    return 0;
}

// ---- skins

LRESULT CGameFrameWnd::OnSkinMenu(WPARAM, LPARAM) {
    CGameApp* app = App();
    CGameSkinManager* skins = app ? app->GetSkinManager() : nullptr;
    if (!skins) return 1;
    // The message may come from outside the program: its wparam is not read.
    // The menu opens under the dialog bar.
    CRect frame;
    ::GetWindowRect(m_hWnd, &frame);
    CWnd* bar = GetDialogBar();
    int bottom = 0;
    if (bar && bar->m_hWnd) {
        CRect r;
        ::GetWindowRect(bar->m_hWnd, &r);
        // The bar's bottom edge measured from the frame's top. For example, a frame top at 100 and
        // a bar bottom at 160 give 60, so the menu opens at y 160.
        bottom = r.bottom - frame.top;
    }
    // x is the frame's right edge, kept within the screen's width.
    int x = std::min<int>(::GetSystemMetrics(SM_CXSCREEN), frame.right);
    int y = frame.top + bottom;
    UINT command = skins->TrackSkinMenu(x, y, bar && bar->m_hWnd ? bar : this);
    // Posted, so the skin change runs after the menu has closed. Both paths return 1.
    if (command > 0) ::PostMessageA(m_hWnd, WM_SKIN_CHANGE, command, 0);
    return 1;
}

LRESULT CGameFrameWnd::OnSkinChange(WPARAM wParam, LPARAM) {
    CGameApp* app = App();
    CGameSkinManager* skins = app ? app->GetSkinManager() : nullptr;
    if (!skins) return 0;
    CWaitCursor wait;
    UINT command = UINT(wParam);
    // wparam may come from anyone: the "more" command opens the skin page, the skin range picks a
    // skin, and every other value is ignored.
    if (command == kSkinMenuMore) {
        app->Services().OpenUrl(app->Services().GetSkinPageUrl(), false);
    } else if (command >= kSkinMenuFirst && command < kSkinMenuFirst + kSkinMenuMaxSkins) {
        CString path = skins->ChooseSkin(command);
        // An empty path from ChooseSkin changes nothing. Otherwise the window is minimised and the
        // switch waits for the one-shot timer.
        if (!path.IsEmpty()) {
            ::ShowWindow(m_hWnd, SW_MINIMIZE);
            skins->SetPendingSkinPath(path);
            StartFrameTimer(kSkinSwitchTimer, kSkinSwitchTimerMs);
        }
    }
    return 0;
}

void CGameFrameWnd::SwitchSkin() {
    CGameApp* app = App();
    CGameSkinManager* skins = app ? app->GetSkinManager() : nullptr;
    if (skins) {
        CGameCommThread* comm = app->GetCommThread();
        // The communication thread's wait dialog is passed along when that thread exists, or null
        // otherwise.
        skins->ApplySkinSwitch(skins->GetPendingSkinPath(), comm ? comm->GetWaitDialogWindow() : nullptr);
        // The hook for derived frames runs only when a switch was applied, but the window is
        // restored in every case.
        OnSkinChanged();
    }
    ::ShowWindow(m_hWnd, SW_RESTORE);
    // A WM_SIZE is sent with the window's outer size, so the panes lay themselves out again for
    // the new skin.
    CRect r;
    ::GetWindowRect(m_hWnd, &r);
    ::SendMessageA(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
}

// ---- closing

bool CGameFrameWnd::ConfirmExit() {
    CGameApp* app = App();
    if (!app) return true;
    // In a no-leave room the box only informs, and the exit is always refused.
    if (app->Roster().IsNoLeaveRoom()) {
        int seconds = kExitBoxSeconds;
        app->Services().ShowMessageBox(kExitForbiddenText, "确定", "取消", &seconds, kExitForbiddenBoxKind, 0,
                                       0, false, false);
        return false;
    }
    // Any answer other than IDCANCEL, including one the timed box gives by itself, confirms the
    // exit.
    int seconds = kExitBoxSeconds;
    return app->Services().ShowMessageBox(kExitQuestionText, "确定", "取消", &seconds, kExitQuestionBoxKind,
                                          0, 0, false, false) != IDCANCEL;
}

void CGameFrameWnd::OnClose() {
    CGameApp* app = App();
    // The boxes below pump messages: a second WM_CLOSE meanwhile is this one.
    if (closing_) return;
    // Every path that abandons the close clears the flag again, so a later close can run. Once the
    // close goes ahead it stays set.
    closing_ = true;
    if (app) {
        CGameRequester* requester = app->GetRequester();
        // Only a seated player in a running game is asked; lookers, and players between games,
        // close without a question.
        if (!app->IsLooker() && requester && requester->IsGameRunning() && !ConfirmExit()) {
            closing_ = false;
            return;
        }
        if (app->Roster().IsRandomSeatRoom()) {
            CString text;
            // When AskLeave returns true, its text is shown and the close is abandoned.
            if (requester && requester->AskLeave(&text, app->GetMyUserId(), app->GetMyChair())) {
                int seconds = kExitBoxSeconds;
                app->Services().ShowMessageBox(text, "确定", "取消", &seconds, kExitForbiddenBoxKind, 0, 0,
                                               false, false);
                closing_ = false;
                return;
            }
        } else if (requester) {
            requester->SendLeave(app->GetMyUserId(), app->GetMyChair());
        }
        // The exit report is sent and the communication thread stopped before the base class
        // destroys the window.
        app->SendExitReport(m_hWnd);
        app->StopCommThread();
    }
    WriteLog("the frame closes");
    CFrameWnd::OnClose();
}

void CGameFrameWnd::OnDestroy() {
    StopFrameTimer(kHallWatchTimer);
    StopFrameTimer(kNoticeTimer);
    StopFrameTimer(kOpponentLeftTimer);
    StopFrameTimer(kKeepAliveTimer);
    // Timers stop first so that no notice timer starts a new download while the wait runs.
    WaitForNoticeThread();
    DropQueuedHandOvers();
    CFrameWnd::OnDestroy();
}

void CGameFrameWnd::DropQueuedHandOvers() {
    // Posted to this window and not handled yet: nobody else will free them.
    MSG msg;
    // Each pointer is freed only when the registry gives it up, so pointers posted from outside
    // are removed from the queue and left alone.
    while (::PeekMessageA(&msg, m_hWnd, WM_NOTIFY_DOWNLOADED, WM_NOTIFY_DOWNLOADED, PM_REMOVE))
        if (HandOverRegistry::Instance().Take(kHandOverNoticeDownload, reinterpret_cast<void*>(msg.wParam),
                                              nullptr))
            delete reinterpret_cast<NotifyDownloadRequest*>(msg.wParam);
    while (::PeekMessageA(&msg, m_hWnd, WM_URL_OPENED, WM_URL_OPENED, PM_REMOVE))
        if (HandOverRegistry::Instance().Take(kHandOverUrlOpen, reinterpret_cast<void*>(msg.wParam), nullptr))
            FreeUrlOpenRequest(reinterpret_cast<UrlOpenRequest*>(msg.wParam));
    // Net messages are freed through TakeNetMessage and FreeNetMessage, as in OnServerMessage.
    while (::PeekMessageA(&msg, m_hWnd, WM_NET_MESSAGE, WM_NET_MESSAGE, PM_REMOVE)) {
        MessageEnvelope* envelope = nullptr;
        MessageRecord* record = nullptr;
        if (TakeNetMessage(msg.wParam, msg.lParam, &envelope, &record)) FreeNetMessage(envelope, record);
    }
}
