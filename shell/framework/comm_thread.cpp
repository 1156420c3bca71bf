#include "shell/framework/comm_thread.h"

#include <cstring>

#include "net/wire_format.h"

IMPLEMENT_DYNCREATE(CGameCommThread, CWinThread)

BEGIN_MESSAGE_MAP(CGameCommThread, CWinThread)
    ON_THREAD_MESSAGE(WM_COMM_SET_TARGET, OnSetTarget)
    ON_THREAD_MESSAGE(WM_COMM_QUIT, OnQuit)
    ON_THREAD_MESSAGE(WM_NET_MESSAGE, OnNetMessage)
    ON_THREAD_MESSAGE(WM_COMM_WAIT_TEXT, OnWaitText)
END_MESSAGE_MAP()

CGameCommThread::CGameCommThread() : m_target(nullptr), m_ready(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

CGameCommThread::~CGameCommThread()
{
    if (m_ready) ::CloseHandle(m_ready);
}

bool CGameCommThread::WaitReady(DWORD ms) { return m_ready && ::WaitForSingleObject(m_ready, ms) == WAIT_OBJECT_0; }

BOOL CGameCommThread::InitInstance()
{
    const char* windowClass = AfxRegisterWndClass(0);
    m_hiddenWnd.CreateEx(0, windowClass, "", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                         nullptr);
    m_pMainWnd = &m_hiddenWnd;
    m_waitDlg.Create(kCommWaitDialogId, &m_hiddenWnd);
    ::SetEvent(m_ready);
    return TRUE;
}

int CGameCommThread::ExitInstance()
{
    // Hand-overs still queued have nobody else to free them.
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd) continue;
        if (msg.message == WM_NET_MESSAGE)
            FreeNetMessage(reinterpret_cast<MessageEnvelope*>(msg.wParam), reinterpret_cast<MessageRecord*>(msg.lParam));
        else if (msg.message == WM_COMM_WAIT_TEXT)
            delete[] reinterpret_cast<char*>(msg.wParam);
    }
    return CWinThread::ExitInstance();
}

void CGameCommThread::OnSetTarget(WPARAM wParam, LPARAM) { m_target = reinterpret_cast<HWND>(wParam); }

void CGameCommThread::OnQuit(WPARAM, LPARAM)
{
    if (m_waitDlg.m_hWnd) m_waitDlg.DestroyWindow();
    if (m_hiddenWnd.m_hWnd) m_hiddenWnd.DestroyWindow();
    m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
}

void CGameCommThread::OnNetMessage(WPARAM wParam, LPARAM lParam)
{
    if (m_target && ::IsWindow(m_target) && ::PostMessageA(m_target, WM_NET_MESSAGE, wParam, lParam)) return;
    FreeNetMessage(reinterpret_cast<MessageEnvelope*>(wParam), reinterpret_cast<MessageRecord*>(lParam));
}

void CGameCommThread::OnWaitText(WPARAM wParam, LPARAM lParam)
{
    char* heap = reinterpret_cast<char*>(wParam);
    if (!heap) {
        if (m_waitDlg.m_hWnd) m_waitDlg.ShowWindow(SW_HIDE);
        return;
    }
    CString text(heap);
    delete[] heap;
    if (m_waitDlg.m_hWnd) m_waitDlg.ShowWaitText(text, UINT(lParam));
}

bool PostCommWaitText(DWORD threadId, const char* text, UINT seconds)
{
    char* copy = nullptr;
    if (text) {
        size_t n = std::strlen(text);
        copy = new char[n + 1];
        std::memcpy(copy, text, n + 1);
    }
    if (::PostThreadMessageA(threadId, WM_COMM_WAIT_TEXT, WPARAM(copy), LPARAM(seconds))) return true;
    delete[] copy;
    return false;
}

bool StopGameCommThread(CGameCommThread* thread, DWORD waitMs)
{
    if (!thread) return true;
    DWORD id = thread->m_nThreadID;
    HANDLE own = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), thread->m_hThread, ::GetCurrentProcess(), &own, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        own = nullptr;
    bool posted = ::PostThreadMessageA(id, WM_COMM_QUIT, 0, 0) != 0;
    bool ended = false;
    if (own) {
        // Messages the ending thread sends to this thread's windows (activation
        // moving away from its dialog) are let through while waiting.
        DWORD start = ::GetTickCount();
        DWORD budget = posted ? waitMs : 0;
        for (;;) {
            DWORD spent = ::GetTickCount() - start;
            DWORD left = spent < budget ? budget - spent : 0;
            DWORD r = ::MsgWaitForMultipleObjects(1, &own, FALSE, left, QS_SENDMESSAGE);
            if (r == WAIT_OBJECT_0) {
                ended = true;
                break;
            }
            if (r != WAIT_OBJECT_0 + 1) break;
            MSG msg;
            ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        if (!ended) ::TerminateThread(own, 1);
        ::CloseHandle(own);
    }
    return ended;
}
