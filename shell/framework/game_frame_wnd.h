// CGameFrameWnd: the framework's main frame. The communication thread relays
// the server's messages to it, the hall sends it its records, and it runs the
// program's timers: watching the hall, notice downloads, closing after an
// opponent left, the skin switch and the keep-alive. It enters the game after
// the hall's start data and runs the closing sequence.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/classlib/classlib.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/framework/hall_messages.h"

class CGameApp;

constexpr size_t kNoticeHostBytes = 64;
constexpr size_t kNoticePathBytes = 260;
constexpr UINT kNoticePieceBytes = 1023;
// A notice is a few lines of chat text; a longer body is not a notice and is
// dropped (it would go to disk and then into one string on the UI thread).
constexpr size_t kMaxNoticeBytes = 64 * 1024;
// The room's notice interval is taken within these bounds: each download is a
// thread and a web request, and interval * 1000 must stay inside the timer's
// 32 bits (it wraps above 4294967 s).
constexpr int kMinNoticeIntervalSeconds = 10;
constexpr int kMaxNoticeIntervalSeconds = 24 * 60 * 60;
// Records of downloads that have not reported back; none is started beyond.
constexpr size_t kMaxNoticeRequests = 8;
// The keep-alive period's bounds, for the same timer.
constexpr int kMaxKeepAliveSeconds = 24 * 60 * 60;
constexpr DWORD kNoticeThreadStopWaitMs = 5000;
constexpr int kDisconnectBoxSeconds = 30;
constexpr UINT kDisconnectBoxKind = 65;  // information icon, OK and Cancel
constexpr int kDisconnectInRoundExtraHeight = 16;
constexpr int kExitBoxSeconds = 5;
constexpr UINT kExitForbiddenBoxKind = 0;  // information icon, OK only
constexpr UINT kExitQuestionBoxKind = 33;  // question icon
constexpr UINT kOpponentLeftStatusSeconds = 3;

extern const char kNoticeMarker[];      // "<notify>"
extern const char kNoticePathFormat[];  // "/notify/game/%d.txt"
extern const char kDisconnectedInRoundFormat[];
extern const char kDisconnectedText[];    // "与服务器连接断开。"
extern const char kOpponentLeftFormat[];  // "%s已经退出,游戏结束。"
extern const char kExitForbiddenText[];
extern const char kExitQuestionText[];

// One notice download (596 bytes on 32 bits). The frame keeps its record
// until the download reports back (or the frame is destroyed); the thread
// works on a copy of its own, which it hands back with WM_NOTIFY_DOWNLOADED.
struct NotifyDownloadRequest {
    HWND frame;
    int32_t failed;  // always 0
    int32_t done;    // the whole notice was stored
    char host[kNoticeHostBytes];
    char remotePath[kNoticePathBytes];
    char localFile[kNoticePathBytes];
};
static_assert(sizeof(void*) != 4 || sizeof(NotifyDownloadRequest) == 596, "NotifyDownloadRequest layout");

// True when the first piece of a download begins with "<notify>" (any case).
bool IsNoticeStart(const char* bytes, size_t length);
// The notice address: host, '/' and path, with "http://" in front unless the
// host begins with it.
CString NoticeAddress(const NotifyDownloadRequest& request);
// The download itself (on the download thread): fetches the notice into the
// local file and sets request->done when all of it was stored. A body that
// does not begin with the marker or is longer than kMaxNoticeBytes is not
// kept (the local file is deleted).
void DownloadNotice(NotifyDownloadRequest* request);
// A timer period for seconds within [least, most] seconds (0 for seconds <= 0).
UINT TimerPeriodMs(int seconds, int least, int most);

class CGameFrameWnd : public CFrameWnd, public HallMessageSink {
    DECLARE_DYNAMIC(CGameFrameWnd)
public:
    CGameFrameWnd();
    ~CGameFrameWnd() override;

    // ---- the frame's own virtual operations
    virtual CWnd* GetDialogBar() { return nullptr; }
    virtual CWnd* GetTableView() { return nullptr; }
    virtual CWnd* GetChatView() { return nullptr; }
    virtual CWnd* GetPlayerView() { return nullptr; }
    virtual void OnHallHook(const uint8_t* data, size_t length);
    virtual void OnSkinChanged() {}
    virtual void OnDisconnected();
    // Hall code 6 for my table (also the HallMessageSink call).
    void OnOpponentLeft(const OpponentLeftNotice& notice) override;
    virtual bool ConfirmExit();
    virtual void StartKeepAlive(int seconds);
    virtual void StartDefaultKeepAlive();

    int GetTableViewWidth();
    int GetTableViewHeight();
    // Timer 2's work; the chat pane also calls it once after entering.
    void StartNoticeDownload();
    // The table-live flag: while set, the hall's opponent-left notice is
    // acted on and timer 3 closes the window. The dispatcher clears it when
    // the server reports an aborted game.
    void SetTableLive(bool live) { tableLive_ = live; }
    bool IsTableLive() const { return tableLive_; }
    bool IsEntered() const { return entered_; }
    UINT_PTR GetTimerId(UINT_PTR timer) const;
    size_t GetNoticeRequestCount() const { return notices_.size(); }

    // ---- class library overridables
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void ActivateFrame(int cmdShow = -1) override;

    // ---- HallMessageSink
    void OnHallStartAccepted() override;
    void OnLookerJoined(int slot, const PlayerRecord& record) override;
    void OnPlayerDetails(const PlayerRecord& record) override;
    void OnHallCode13(const uint8_t* data, size_t length) override;

    // The table pane's reset (the Mahjong layer's pane).
    virtual void ResetTablePane() {}

protected:
    CGameApp* App() const;
    // The looker-on row of the player list pane.
    virtual void AddLookerRow(const PlayerRecord& record);

    int OnCreate(LPCREATESTRUCT cs);
    BOOL OnCopyData(CWnd* sender, COPYDATASTRUCT* copy);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void OnClose();
    LRESULT OnHallStart(WPARAM, LPARAM);
    LRESULT OnEnterGame(WPARAM, LPARAM);
    LRESULT OnSkinMenu(WPARAM, LPARAM);
    LRESULT OnSkinChange(WPARAM, LPARAM);
    LRESULT OnNotifyDownloaded(WPARAM, LPARAM);
    LRESULT OnUrlOpened(WPARAM, LPARAM);
    LRESULT OnServerMessage(WPARAM, LPARAM);

    void CheckHallWindow();
    void SwitchSkin();
    void StopFrameTimer(UINT_PTR timer);
    void StartFrameTimer(UINT_PTR timer, UINT ms);
    void WaitForNoticeThread();
    // Takes and frees what was handed to this window and is still queued.
    void DropQueuedHandOvers();

    UINT_PTR timers_[6] = {};  // by timer id 1..5
    std::vector<NotifyDownloadRequest*> notices_;
    HANDLE noticeThread_ = nullptr;
    bool tableLive_ = true;
    bool entered_ = false;
    bool closing_ = false;
    DECLARE_MESSAGE_MAP()
};
