// CGameCommThread: the UI thread that owns the game connection's messages
// (it relays WM_NET_MESSAGE to the frame) and the wait dialog. It deletes
// itself when it ends.
#pragma once
#include "platform/classlib/classlib.h"
#include "shell/framework/comm_wait_dlg.h"

// ---- thread messages of the communication thread (posted to its thread id)
// UI thread: wparam the window that receives relayed messages
constexpr UINT WM_COMM_SET_TARGET = WM_APP + 1357;  // 34125
// UI thread: no arguments; the thread destroys its windows and ends (exit code 0)
constexpr UINT WM_COMM_QUIT = WM_APP + 1358;        // 34126
// UI thread: wparam a new[] text the thread frees (0 hides the dialog), lparam auto-hide seconds
constexpr UINT WM_COMM_WAIT_TEXT = WM_APP + 1360;   // 34128
// (WM_NET_MESSAGE, 2025, from the socket's worker: wparam MessageEnvelope*, lparam MessageRecord*)

constexpr DWORD kCommStopWaitMs = 1000;

class CGameCommThread : public CWinThread {
    DECLARE_DYNCREATE(CGameCommThread)
public:
    CGameCommThread();
    ~CGameCommThread() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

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

private:
    CWnd m_hiddenWnd;
    HWND m_target;
    CCommWaitDlg m_waitDlg;
    HANDLE m_ready;
};

// Posts WM_COMM_WAIT_TEXT with a heap copy of text (null hides); the copy is
// freed here when the post fails.
bool PostCommWaitText(DWORD threadId, const char* text, UINT seconds);

// Ends the thread: takes its id and a handle of its own, posts WM_COMM_QUIT,
// waits up to waitMs and terminates it after that (leaving its object, which
// may be half deleted). Reads nothing of the object after the post. True when
// the thread ended by itself.
bool StopGameCommThread(CGameCommThread* thread, DWORD waitMs = kCommStopWaitMs);
