/*
 * A UI thread that owns a hidden top-level window and the wait dialog, and relays the socket
 * worker's WM_NET_MESSAGE to a target window of the frame. Every thread message carries a heap
 * block, and each handler first takes it through the hand-over registry (TakeHandedOver and the
 * Take functions), then frees it, so a posted value that was never handed over is neither read nor
 * freed. InitInstance signals m_ready once the windows exist, so callers use WaitReady before
 * reaching the dialog. WM_COMM_QUIT sets m_quitAsked and lets the next WM_QUIT end the loop. Any
 * other WM_QUIT is relayed as the watched connection's close. StopGameCommThread ends the thread
 * from another thread.
 */
#include "shell/framework/comm_thread.h"

#include <cstring>
#include <new>

#include "net/net_log.h"
#include "net/net_message_hand_over.h"
#include "net/socket_connection.h"
#include "net/wire_format.h"

namespace {

// Hands block over and posts it to the thread; frees it when it stays ours.
template <typename Block>
bool PostBlock(DWORD threadId, UINT message, uint32_t kind, Block* block) {
    if (PostThreadHandedOver(threadId, message, kind, block)) return true;
    delete block;
    return false;
}

}  // namespace

IMPLEMENT_DYNCREATE(CGameCommThread, CWinThread)

BEGIN_MESSAGE_MAP(CGameCommThread::CHiddenWnd, CWnd)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CGameCommThread, CWinThread)
    ON_THREAD_MESSAGE(WM_COMM_SET_TARGET, OnSetTarget)
    ON_THREAD_MESSAGE(WM_COMM_QUIT, OnQuit)
    ON_THREAD_MESSAGE(WM_NET_MESSAGE, OnNetMessage)
    ON_THREAD_MESSAGE(WM_COMM_WAIT_TEXT, OnWaitText)
END_MESSAGE_MAP()

CGameCommThread::CGameCommThread()
    : m_target(nullptr), m_ready(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

// m_ready is a manual-reset event that starts unsignalled. Once InitInstance sets it, every later
// WaitReady returns true at once.
CGameCommThread::~CGameCommThread() {
    if (m_ready) ::CloseHandle(m_ready);
}

bool CGameCommThread::WaitReady(DWORD ms) {
    return m_ready && ::WaitForSingleObject(m_ready, ms) == WAIT_OBJECT_0;
}

BOOL CGameCommThread::InitInstance() {
    const char* windowClass = AfxRegisterWndClass(0);
    // Created with no parent. As m_pMainWnd it holds the thread's message loop and owns the wait
    // dialog.
    m_hiddenWnd.CreateEx(0, windowClass, "", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         nullptr, nullptr);
    m_pMainWnd = &m_hiddenWnd;
    m_waitDlg.Create(kCommWaitDialogId, &m_hiddenWnd);
    ::SetEvent(m_ready);
    return TRUE;
}

int CGameCommThread::ExitInstance() {
    // Hand-overs still queued have nobody else to free them.
    MSG msg;
    // Window messages (hwnd set) carry no block. Each thread message is freed only when the
    // registry still holds its block. TakeCommWaitText frees its own block, and the copy in text
    // is simply dropped.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd) continue;
        MessageEnvelope* envelope = nullptr;
        MessageRecord* record = nullptr;
        CommWaitText text;
        if (msg.message == WM_NET_MESSAGE && TakeNetMessage(msg.wParam, msg.lParam, &envelope, &record))
            FreeNetMessage(envelope, record);
        else if (msg.message == WM_COMM_WAIT_TEXT)
            TakeCommWaitText(msg.wParam, &text);
        else if (msg.message == WM_COMM_SET_TARGET &&
                 TakeHandedOver(kHandOverCommTarget, reinterpret_cast<void*>(msg.wParam),
                                "WM_COMM_SET_TARGET"))
            delete reinterpret_cast<CommTarget*>(msg.wParam);
        else if (msg.message == WM_COMM_QUIT &&
                 TakeHandedOver(kHandOverCommQuit, reinterpret_cast<void*>(msg.wParam), "WM_COMM_QUIT"))
            delete reinterpret_cast<CommQuit*>(msg.wParam);
    }
    return CWinThread::ExitInstance();
}

void CGameCommThread::OnSetTarget(WPARAM wParam, LPARAM) {
    auto* block = reinterpret_cast<CommTarget*>(wParam);
    if (!TakeHandedOver(kHandOverCommTarget, block, "WM_COMM_SET_TARGET")) return;
    HWND window = block->window;
    // The block is freed before the window is checked, so it is released on every path. A null
    // window is accepted and clears the target.
    delete block;
    DWORD process = 0;
    if (window && (!::IsWindow(window) || !::GetWindowThreadProcessId(window, &process) ||
                   process != ::GetCurrentProcessId())) {
        WriteLog("WM_COMM_SET_TARGET dropped: %p is no window of this program", static_cast<void*>(window));
        return;
    }
    m_target = window;
}

void CGameCommThread::OnQuit(WPARAM wParam, LPARAM) {
    auto* block = reinterpret_cast<CommQuit*>(wParam);
    if (!TakeHandedOver(kHandOverCommQuit, block, "WM_COMM_QUIT")) return;
    delete block;
    // Set before PostQuitMessage, so PumpMessage treats the coming WM_QUIT as this thread's own
    // and ends the loop.
    m_quitAsked = true;
    if (m_waitDlg.m_hWnd) m_waitDlg.DestroyWindow();
    if (m_hiddenWnd.m_hWnd) m_hiddenWnd.DestroyWindow();
    m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
}

void CGameCommThread::OnNetMessage(WPARAM wParam, LPARAM lParam) {
    MessageEnvelope* envelope = nullptr;
    MessageRecord* record = nullptr;
    // A pair the registry does not hold is dropped here without being freed.
    if (!TakeNetMessage(wParam, lParam, &envelope, &record)) return;
    Relay(envelope, record);
}

bool CGameCommThread::Relay(MessageEnvelope* envelope, MessageRecord* record) {
    // Handed over again to the frame (or freed by PostNetMessage).
    if (m_target && ::IsWindow(m_target)) return PostNetMessage(m_target, 0, envelope, record);
    FreeNetMessage(envelope, record);
    return false;
}

BOOL CGameCommThread::PumpMessage() {
    // The base returns FALSE on WM_QUIT. Only the quit that WM_COMM_QUIT asked for ends Run; any
    // other one keeps the loop alive.
    if (CWinThread::PumpMessage()) return TRUE;
    if (m_quitAsked) return FALSE;
    OnForeignQuit();
    return TRUE;
}

void CGameCommThread::OnForeignQuit() {
    // m_connection is atomic because WatchConnection may be called from any thread.
    SocketConnection* connection = m_connection.load();
    LONG id = connection ? connection->GetConnId() : 0;
    // Id 0 means no open connection. An id equal to m_endedConnId has already had its close
    // relayed, so each connection is closed at most once.
    if (id == 0 || id == m_endedConnId) {
        WriteDropLog("WM_QUIT dropped: no connection of this thread is open");
        return;
    }
    // The frame takes it as it takes a server's close: the lost-connection box, then the close.
    WriteLog("WM_QUIT not posted by this program: connection %ld ends", long(id));
    auto* envelope = new (std::nothrow) MessageEnvelope();
    auto* record = new (std::nothrow) MessageRecord();
    if (!envelope || !record) {
        FreeNetMessage(envelope, record);
        return;
    }
    envelope->connId = uint32_t(id);
    record->id = kNetEventClosed;
    // The id is recorded only when the relay succeeded, so a later foreign WM_QUIT can try again
    // if no target took this one.
    if (Relay(envelope, record)) m_endedConnId = id;
}

void CGameCommThread::OnWaitText(WPARAM wParam, LPARAM) {
    CommWaitText block;
    if (!TakeCommWaitText(wParam, &block)) return;
    // The text is dropped when the dialog does not exist yet or was destroyed by OnQuit.
    if (!m_waitDlg.m_hWnd) return;
    if (!block.show)
        m_waitDlg.ShowWindow(SW_HIDE);
    else
        m_waitDlg.ShowWaitText(block.text.c_str(), block.seconds);
}

bool PostCommWaitText(DWORD threadId, const char* text, UINT seconds) {
    auto* block = new CommWaitText();
    // A null text makes a hide request, and seconds is then unused.
    block->show = text != nullptr;
    block->seconds = seconds;
    if (text) block->text = text;
    return PostBlock(threadId, WM_COMM_WAIT_TEXT, kHandOverCommWaitText, block);
}

bool TakeCommWaitText(WPARAM wParam, CommWaitText* out) {
    auto* block = reinterpret_cast<CommWaitText*>(wParam);
    if (!TakeHandedOver(kHandOverCommWaitText, block, "WM_COMM_WAIT_TEXT")) return false;
    // out may be null, in which case the block is only freed.
    if (out) *out = *block;
    delete block;
    return true;
}

bool PostCommTarget(DWORD threadId, HWND window) {
    auto* block = new CommTarget();
    block->window = window;
    return PostBlock(threadId, WM_COMM_SET_TARGET, kHandOverCommTarget, block);
}

bool PostCommQuit(DWORD threadId) {
    return PostBlock(threadId, WM_COMM_QUIT, kHandOverCommQuit, new CommQuit());
}

bool StopGameCommThread(CGameCommThread* thread, DWORD waitMs) {
    if (!thread) return true;
    // The id and a duplicated handle are taken before the post, because the object deletes itself
    // when the thread ends and must not be read afterwards.
    DWORD id = thread->m_nThreadID;
    HANDLE own = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), thread->m_hThread, ::GetCurrentProcess(), &own, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        own = nullptr;
    bool posted = PostCommQuit(id);
    bool ended = false;
    if (own) {
        // Messages the ending thread sends to this thread's windows (activation
        // moving away from its dialog) are let through while waiting.
        DWORD start = ::GetTickCount();
        // If the post failed, the budget is 0: the wait only polls, and the thread is then
        // terminated.
        DWORD budget = posted ? waitMs : 0;
        for (;;) {
            DWORD spent = ::GetTickCount() - start;
            // Unsigned tick arithmetic copes with wrap-around. With waitMs 1000 and 300 ms spent,
            // the next wait is 700 ms, so the total wait never goes past the budget.
            DWORD left = spent < budget ? budget - spent : 0;
            DWORD r = ::MsgWaitForMultipleObjects(1, &own, FALSE, left, QS_SENDMESSAGE);
            if (r == WAIT_OBJECT_0) {
                ended = true;
                break;
            }
            // WAIT_OBJECT_0 + 1 means a message sent to this thread is waiting. PeekMessage
            // dispatches it, and the wait goes on. Any other result, such as a timeout or a
            // failure, stops waiting.
            if (r != WAIT_OBJECT_0 + 1) break;
            MSG msg;
            ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        if (!ended) ::TerminateThread(own, 1);
        ::CloseHandle(own);
    }
    return ended;
}
