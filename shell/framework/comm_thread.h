// CGameCommThread: the UI thread that owns the game connection's messages
// (it relays WM_NET_MESSAGE to the frame) and the wait dialog. It deletes
// itself when it ends.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/classlib/classlib.h"
#include "shell/framework/comm_wait_dlg.h"

// ---- thread messages of the communication thread (posted to its thread id)
// Any process may post to a thread, so every one of them carries a block the
// program registered as handed over (net/hand_over_registry.h); the thread
// acts only on a block the registry holds and drops anything else with a log
// line.
// UI thread: wparam a new CommTarget (the thread frees it): the window that
// receives relayed messages; only a window of this process is taken
constexpr UINT WM_COMM_SET_TARGET = WM_APP + 1357;  // 34125
// UI thread: wparam a new CommQuit (the thread frees it); the thread destroys
// its windows and ends (exit code 0)
constexpr UINT WM_COMM_QUIT = WM_APP + 1358;  // 34126
// UI thread: wparam a new CommWaitText the thread frees: show its text (for
// its seconds when not 0) or hide the dialog
constexpr UINT WM_COMM_WAIT_TEXT = WM_APP + 1360;  // 34128
// (WM_NET_MESSAGE, 2025, from the socket's worker: wparam MessageEnvelope*, lparam MessageRecord*,
// handed over as net/net_message_hand_over.h says)

// Kinds of the blocks in the thread's messages.
constexpr uint32_t kHandOverCommTarget = 0x434D5447;    // "CMTG"
constexpr uint32_t kHandOverCommQuit = 0x434D5155;      // "CMQU"
constexpr uint32_t kHandOverCommWaitText = 0x434D5754;  // "CMWT"

struct CommTarget {
    HWND window = nullptr;
};
struct CommQuit {
    int unused = 0;
};
struct CommWaitText {
    bool show = false;
    UINT seconds = 0;
    std::string text;
};

constexpr DWORD kCommStopWaitMs = 1000;

class SocketConnection;
struct MessageEnvelope;
struct MessageRecord;

class CGameCommThread : public CWinThread {
    DECLARE_DYNCREATE(CGameCommThread)
public:
    CGameCommThread();
    ~CGameCommThread() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // A WM_QUIT that WM_COMM_QUIT did not post (anybody may post one to the
    // thread or its windows) ends no loop: it is taken as the end of the
    // watched connection, relayed as a server's close is.
    BOOL PumpMessage() override;

    // The connection whose owner thread this is (null: none); any thread.
    void WatchConnection(SocketConnection* connection) { m_connection.store(connection); }

    // Waits until InitInstance has made the windows (false after ms).
    bool WaitReady(DWORD ms);
    // The wait dialog's window: the hall answers sign requests there.
    HWND GetWaitDialogWindow() const { return m_waitDlg.GetSafeHwnd(); }
    CCommWaitDlg& WaitDialog() { return m_waitDlg; }

protected:
    void OnSetTarget(WPARAM wParam, LPARAM lParam);
    void OnQuit(WPARAM wParam, LPARAM lParam);
    void OnNetMessage(WPARAM wParam, LPARAM lParam);
    void OnWaitText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // Posts the message to the target (true), or frees it when there is none
    // or the post fails.
    bool Relay(MessageEnvelope* envelope, MessageRecord* record);
    // A WM_QUIT of somebody else: the watched connection's end (kNetEventClosed)
    // to the target, once per connection.
    void OnForeignQuit();

private:
    // The thread's main window. It has no parent, so an "end task" from
    // outside sends it WM_CLOSE; closing it would end the thread (and the
    // relay of the server's messages) while the frame still closes in order.
    class CHiddenWnd : public CWnd {
    protected:
        void OnClose() {}
        DECLARE_MESSAGE_MAP()
    };
    CHiddenWnd m_hiddenWnd;
    HWND m_target;
    CCommWaitDlg m_waitDlg;
    HANDLE m_ready;
    std::atomic<SocketConnection*> m_connection{nullptr};
    bool m_quitAsked = false;  // WM_COMM_QUIT came: the next WM_QUIT ends the loop
    LONG m_endedConnId = 0;    // the connection whose end a foreign WM_QUIT relayed
};

// Posts WM_COMM_WAIT_TEXT with a heap copy of text (null hides); the copy is
// freed here when the post fails.
bool PostCommWaitText(DWORD threadId, const char* text, UINT seconds);
// The receiver's side of WM_COMM_WAIT_TEXT: true, with the text copied into
// *out and the block freed, only for a block handed over and not yet taken.
bool TakeCommWaitText(WPARAM wParam, CommWaitText* out);
// Posts WM_COMM_SET_TARGET for window (null: no target).
bool PostCommTarget(DWORD threadId, HWND window);
// Posts WM_COMM_QUIT.
bool PostCommQuit(DWORD threadId);

// Ends the thread: takes its id and a handle of its own, posts WM_COMM_QUIT,
// waits up to waitMs and terminates it after that (leaving its object, which
// may be half deleted). Reads nothing of the object after the post. True when
// the thread ended by itself.
bool StopGameCommThread(CGameCommThread* thread, DWORD waitMs = kCommStopWaitMs);
