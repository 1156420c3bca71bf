/*
 * Runs the message loops of library threads and of the one application object. AfxWinMain fills
 * the global CWinApp from the process start-up values, then calls InitApplication, InitInstance
 * and Run, or ExitInstance when start-up fails. AfxBeginThread makes a CWinThread, either from a
 * runtime class or around a worker proc, and starts it suspended. AfxThreadEntry then records the
 * object in per-thread state, makes its message queue, signals the creator, and runs either the
 * proc or InitInstance, Run and ExitInstance. Run alternates OnIdle with PumpMessage, which offers
 * each message to PreTranslateMessage before TranslateMessage and DispatchMessage. Per-thread
 * state holds the current thread object, the own-quit mark and the last mouse move.
 */
#include "platform/classlib/win_thread.h"
#include "platform/classlib/wnd.h"
#include "platform/classlib/afx_core.h"
#include "platform/classlib/handle_map.h"
#include "platform/classlib/thread_state.h"
#include <process.h>
#include <exception>

namespace {
// Set by the CWinApp constructor and cleared by its destructor; AfxGetApp and AfxWinMain read it.
CWinApp* g_app = nullptr;
}

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread* AfxGetThread() { return afx_detail::GetThreadState()->thread; }
// Kept in per-thread state, so each thread sees only its own object; it is null on a thread the
// library did not start.
static void SetCurrentThread(CWinThread* thread) { afx_detail::GetThreadState()->thread = thread; }
CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd()
{
    CWinThread* thread = AfxGetThread();
    // GetMainWnd prefers m_pActiveWnd, so this can be a window other than the thread's m_pMainWnd.
    return thread ? thread->GetMainWnd() : nullptr;
}

void AfxPostQuitMessage(int exitCode)
{
    // Any program may post WM_QUIT to the thread as well: the loop tells this one by the flag.
    afx_detail::GetThreadState()->quitPosted = TRUE;
    ::PostQuitMessage(exitCode);
}

// The mark is set before posting, so the loop counts this WM_QUIT as the program's own; the result
// is PostMessageA's, and the mark stays set even when the post fails.
BOOL AfxPostQuitMessageTo(HWND window, int exitCode)
{
    afx_detail::GetThreadState()->quitPosted = TRUE;
    return ::PostMessageA(window, WM_QUIT, WPARAM(exitCode), 0);
}

// Read and clear: each mark covers one WM_QUIT, so a second quit with no new mark is treated as
// foreign.
BOOL AfxTakeOwnQuit()
{
    afx_detail::ThreadState* state = afx_detail::GetThreadState();
    BOOL own = state->quitPosted;
    state->quitPosted = FALSE;
    return own;
}

void CWinThread::CommonConstruct()
{
    m_pMainWnd = nullptr;
    m_pActiveWnd = nullptr;
    // Threads delete their own object when they end; CWinApp turns this off for the global object.
    m_bAutoDelete = TRUE;
    m_hThread = nullptr;
    m_nThreadID = 0;
    m_msgCur = MSG();
    m_pfnThreadProc = nullptr;
    m_pThreadParams = nullptr;
    m_hStarted = nullptr;
    m_bCreatorWaits = FALSE;
    m_bInitOk = FALSE;
    m_nExitCode = 0;
}

CWinThread::CWinThread() { CommonConstruct(); }

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param)
{
    CommonConstruct();
    m_pfnThreadProc = proc;
    m_pThreadParams = param;
}

CWinThread::~CWinThread()
{
    if (m_hThread) ::CloseHandle(m_hThread);
    if (m_hStarted) ::CloseHandle(m_hStarted);
    // Clears the calling thread's pointer only when it points here, so AfxGetThread never returns
    // this object after it is destroyed.
    if (AfxGetThread() == this) SetCurrentThread(nullptr);
}

// Returns m_pActiveWnd while it is set, else m_pMainWnd, which may be null.
CWnd* CWinThread::GetMainWnd() { return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd; }

unsigned __stdcall AfxThreadEntry(void* p)
{
    CWinThread* thread = static_cast<CWinThread*>(p);
    SetCurrentThread(thread);
    // make the message queue now, so PostThreadMessage works once the creator goes on
    MSG msg;
    ::PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    // the object may be gone soon after (self-deletion): take the event out of it first
    HANDLE started = thread->m_hStarted;
    BOOL creatorWaits = thread->m_bCreatorWaits;
    // Cleared so the destructor does not close the event a second time; either the creator or the
    // thread below closes it.
    thread->m_hStarted = nullptr;
    ::SetEvent(started);
    if (!creatorWaits) ::CloseHandle(started);  // else the creator closes it after its wait

    int code = 0;
    try {
        // Runs a worker proc if one was given. Otherwise it runs InitInstance and then Run, which
        // calls ExitInstance itself, or only ExitInstance when InitInstance fails.
        if (thread->m_pfnThreadProc) {
            code = (int)thread->m_pfnThreadProc(thread->m_pThreadParams);
        } else if (thread->InitInstance()) {
            code = thread->Run();
        } else {
            code = thread->ExitInstance();
        }
    } catch (const std::exception& e) {
        AfxTrace("classlib: thread %lu ended by exception: %s\n", ::GetCurrentThreadId(), e.what());
        code = -1;
    } catch (...) {
        AfxTrace("classlib: thread %lu ended by exception\n", ::GetCurrentThreadId());
        code = -1;
    }
    // The current pointer is cleared before Delete. The state is freed last because the destructor
    // still calls AfxGetThread.
    AfxDeleteTempObjects();
    SetCurrentThread(nullptr);
    // Without auto-delete the object outlives the thread, and its owner deletes it; m_hThread
    // stays open until then.
    if (thread->m_bAutoDelete) thread->Delete();
    afx_detail::FreeThreadState();
    return (unsigned)code;
}

BOOL CWinThread::CreateThread(DWORD createFlags, UINT stackSize, LPSECURITY_ATTRIBUTES security)
{
    // m_hThread is kept until destruction, so a second call fails even after the first thread has
    // ended.
    if (m_hThread) return FALSE;
    // Manual reset, so the event stays signalled and a creator that waits after SetEvent still
    // returns.
    m_hStarted = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_hStarted) return FALSE;
    unsigned id = 0;
    // always start suspended so m_hThread and m_nThreadID are set before the thread runs
    uintptr_t h = _beginthreadex(security, stackSize, &AfxThreadEntry, this, CREATE_SUSPENDED, &id);
    if (!h) {
        ::CloseHandle(m_hStarted);
        m_hStarted = nullptr;
        return FALSE;
    }
    m_hThread = (HANDLE)h;
    m_nThreadID = id;
    // With CREATE_SUSPENDED the caller resumes the thread itself later; m_bCreatorWaits then stays
    // FALSE, so the thread closes the event.
    if (!(createFlags & CREATE_SUSPENDED)) StartAndWait(this);
    return TRUE;
}

// Resumes a thread made suspended and waits until its message queue exists.
// Nothing of the object is read after the resume: the thread may delete it.
void CWinThread::StartAndWait(CWinThread* thread)
{
    // Must be set before the resume: the new thread reads it before SetEvent to decide who closes
    // the event.
    thread->m_bCreatorWaits = TRUE;
    HANDLE started = thread->m_hStarted;
    HANDLE handle = thread->m_hThread;
    ::ResumeThread(handle);
    ::WaitForSingleObject(started, INFINITE);
    ::CloseHandle(started);
}

CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES security)
{
    // Rejects a null class and any class not derived from CWinThread; a null from CreateObject
    // also gives null.
    if (!threadClass || !threadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread))) return nullptr;
    CWinThread* thread = static_cast<CWinThread*>(threadClass->CreateObject());
    if (!thread) return nullptr;
    // Always suspended, so the priority is in place before the thread runs. On failure the thread
    // never ran, so the object is deleted here.
    if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, security)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    if (!(createFlags & CREATE_SUSPENDED)) CWinThread::StartAndWait(thread);
    return thread;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES security)
{
    // A null proc is rejected before anything is allocated.
    if (!proc) return nullptr;
    CWinThread* thread = new CWinThread(proc, param);
    if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, security)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    if (!(createFlags & CREATE_SUSPENDED)) CWinThread::StartAndWait(thread);
    return thread;
}

void AfxEndThread(UINT exitCode, BOOL deleteObject)
{
    CWinThread* thread = AfxGetThread();
    AfxDeleteTempObjects();
    if (thread) {
        SetCurrentThread(nullptr);
        if (deleteObject && thread->m_bAutoDelete) thread->Delete();
    }
    afx_detail::FreeThreadState();
    // _endthreadex does not return, so the cleanup at the end of AfxThreadEntry is repeated here
    // first.
    _endthreadex(exitCode);
}

// A plain CWinThread without a proc goes straight to ExitInstance.
BOOL CWinThread::InitInstance() { return FALSE; }

// After a WM_QUIT this is its exit code: AfxPostQuitMessage(3) makes the thread return 3.
int CWinThread::ExitInstance() { return (int)m_msgCur.wParam; }

// FALSE ends the loop on a foreign quit, as on the program's own.
BOOL CWinThread::OnForeignQuit(const MSG*) { return FALSE; }

void CWinThread::Delete() { delete this; }

// Example: two WM_MOUSEMOVE at the same point give TRUE and then FALSE. A WM_NCMOUSEMOVE at that
// point gives TRUE, because the message differs.
BOOL CWinThread::IsIdleMessage(MSG* msg)
{
    // mouse moves that do not move, and the caret's blink, do not restart idle work
    afx_detail::ThreadState* state = afx_detail::GetThreadState();
    POINT& lastPoint = state->lastMovePoint;
    UINT& lastMessage = state->lastMoveMessage;
    if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
        if (lastMessage == msg->message && lastPoint.x == msg->pt.x && lastPoint.y == msg->pt.y) return FALSE;
        lastPoint = msg->pt;
        lastMessage = msg->message;
        return TRUE;
    }
    return msg->message != WM_PAINT && msg->message != 0x0118;  // 0x0118: the system's caret timer
}

// Run calls this with 0, 1, and so on while the queue is empty. At 0 it refreshes the visible main
// window's command UI and returns TRUE; at 1 it deletes temporary objects and returns FALSE, which
// ends idle work until an idle message arrives.
BOOL CWinThread::OnIdle(LONG count)
{
    if (count <= 0) {
        CWnd* main = m_pMainWnd;
        if (main && main->m_hWnd && ::IsWindowVisible(main->m_hWnd))
            ::SendMessageA(main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
        return TRUE;  // more idle work: the temporary objects
    }
    AfxDeleteTempObjects();
    return FALSE;
}

void CWinThread::OnHandlerFault(const MSG* msg, const char* what)
{
    AfxTrace("classlib: message 0x%04X of thread %lu threw: %s\n", msg ? msg->message : 0,
             ::GetCurrentThreadId(), what);
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* msg)
{
    AfxMessage m = {msg->message, msg->wParam, msg->lParam, 0, 0, 0, true};
    try {
        return DispatchFromMap(m) ? TRUE : FALSE;
    } catch (const std::exception& e) {
        OnHandlerFault(msg, e.what());
    } catch (...) {
        OnHandlerFault(msg, "unknown exception");
    }
    // After a throw the message counts as handled, so PumpMessage does not dispatch it again.
    return TRUE;  // it had a handler
}

BOOL AfxWalkPreTranslateTree(HWND stop, MSG* msg)
{
    // With stop null, the walk goes on until GetParent returns null.
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        CWnd* wnd = CWnd::FromHandlePermanent(h);
        if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
        if (h == stop) break;
    }
    return FALSE;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg)
{
    // Windowless messages go to the thread-message map, not to a window tree.
    if (!msg->hwnd) return DispatchThreadMessageEx(msg);
    CWnd* main = GetMainWnd();
    HWND stop = main ? main->m_hWnd : nullptr;
    if (AfxWalkPreTranslateTree(stop, msg)) return TRUE;
    // a modeless dialog outside the main window's tree still gets its keyboard navigation
    if (main && main->m_hWnd) {
        CWnd* top = CWnd::FromHandlePermanent(::GetAncestor(msg->hwnd, GA_ROOT));
        if (top && top != main && top->m_hWnd != msg->hwnd && !::IsChild(main->m_hWnd, msg->hwnd)) {
            // already walked: the walk stops only at the main window, so nothing more to do
        }
    }
    return FALSE;
}

BOOL AfxPreTranslateMessage(MSG* msg)
{
    CWinThread* thread = AfxGetThread();
    if (thread) return thread->PreTranslateMessage(msg);
    // A thread with no object still gets the window walk; a windowless message then falls through
    // to DispatchMessage.
    if (!msg->hwnd) return FALSE;
    return AfxWalkPreTranslateTree(nullptr, msg);
}

BOOL CWinThread::PumpMessage()
{
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0)) return FALSE;  // WM_QUIT
    BOOL taken = FALSE;
    try {
        taken = PreTranslateMessage(&m_msgCur);
    } catch (const std::exception& e) {
        OnHandlerFault(&m_msgCur, e.what());
        // A throwing PreTranslateMessage counts as having taken the message, so it is not
        // dispatched half-handled.
        taken = TRUE;
    } catch (...) {
        OnHandlerFault(&m_msgCur, "unknown exception");
        taken = TRUE;
    }
    if (!taken) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

int CWinThread::Run()
{
    bool idle = true;
    LONG idleCount = 0;
    MSG peek;
    for (;;) {
        // Trace: on an empty queue OnIdle(0) returns TRUE and OnIdle(1) returns FALSE, so idle
        // becomes false and GetMessage blocks. The next idle message resets the count to 0.
        while (idle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            BOOL more = FALSE;
            try {
                more = OnIdle(idleCount++);
            } catch (...) {
                // An idle handler that throws ends the idle phase as if it had returned FALSE.
                more = FALSE;
            }
            if (!more) idle = false;
        }
        do {
            if (!PumpMessage()) {
                if (AfxTakeOwnQuit() || !OnForeignQuit(&m_msgCur)) return ExitInstance();
                // In the do-while, continue goes to the PeekMessage test; with the queue empty the
                // outer loop runs again.
                continue;  // the thread goes on: its own quit ends the loop later
            }
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

// ---- CWinApp

CWinApp::CWinApp(const char* appName)
{
    m_pszAppName = appName;
    m_pszExeName = nullptr;
    m_pszProfileName = nullptr;
    m_hInstance = nullptr;
    m_hPrevInstance = nullptr;
    m_lpCmdLine = nullptr;
    m_nCmdShow = SW_SHOWNORMAL;
    // The global object is not heap-made, so it must never delete itself.
    m_bAutoDelete = FALSE;
    m_nThreadID = ::GetCurrentThreadId();
    g_app = this;
    SetCurrentThread(this);  // constructed on the main thread, during static initialisation
}

CWinApp::~CWinApp()
{
    if (g_app == this) g_app = nullptr;
    if (AfxGetThread() == this) SetCurrentThread(nullptr);
}

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run()
{
    // With no main window the quit is queued: idle work runs once, then the loop ends with code 0.
    if (!m_pMainWnd) AfxPostQuitMessage(0);  // nothing to run for
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG count) { return CWinThread::OnIdle(count); }

int CWinApp::ExitInstance() { return (int)m_msgCur.wParam; }

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue)
{
    if (m_pszProfileName) return ::GetPrivateProfileIntA(section, entry, defaultValue, m_pszProfileName);
    return ::GetProfileIntA(section, entry, defaultValue);
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value)
{
    char text[16];
    // 16 characters fit the longest int, "-2147483648", with its terminator.
    wsprintfA(text, "%d", value);
    return WriteProfileString(section, entry, text);
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue)
{
    // Longer values come back cut to 4095 characters, which is what the API returns for this
    // buffer size.
    const int kMaxProfileText = 4096;  // longest value read back
    CString out;
    char* p = out.GetBuffer(kMaxProfileText);
    DWORD got =
        m_pszProfileName
            ? ::GetPrivateProfileStringA(section, entry, defaultValue ? defaultValue : "", p, kMaxProfileText,
                                         m_pszProfileName)
            : ::GetProfileStringA(section, entry, defaultValue ? defaultValue : "", p, kMaxProfileText);
    // The returned count sets the length. A missing entry gives the default, and a null default
    // gives an empty string.
    out.ReleaseBuffer((int)got);
    return out;
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value)
{
    if (m_pszProfileName) return ::WritePrivateProfileStringA(section, entry, value, m_pszProfileName);
    return ::WriteProfileStringA(section, entry, value);
}

int AfxWinMain(HINSTANCE instance, HINSTANCE prev, LPSTR commandLine, int show)
{
    CWinApp* app = AfxGetApp();
    // With no global application object constructed there is nothing to run, so it returns -1.
    if (!app) return -1;
    SetCurrentThread(app);
    AfxSetInstanceHandle(instance);
    app->m_hInstance = instance;
    app->m_hPrevInstance = prev;
    app->m_lpCmdLine = commandLine;
    app->m_nCmdShow = show;
    // A real handle, unlike GetCurrentThread's pseudo handle; the destructor closes it.
    app->m_hThread = ::OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, ::GetCurrentThreadId());
    app->m_nThreadID = ::GetCurrentThreadId();
    char path[MAX_PATH] = {0};
    ::GetModuleFileNameA(instance, path, MAX_PATH);
    const char* name = path;
    // Keeps the text after the last slash or backslash, so a path ending in Tool.exe gives
    // Tool.exe.
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    app->m_strExeName = name;
    int dot = app->m_strExeName.ReverseFind('.');
    // Only a dot after the first character cuts the extension: Tool.exe becomes Tool, and a name
    // such as .rc stays whole.
    if (dot > 0) app->m_strExeName = app->m_strExeName.Left(dot);
    // Points into m_strExeName's buffer, so it stays valid only while that string is unchanged.
    app->m_pszExeName = app->m_strExeName;
    if (!app->m_pszAppName) app->m_pszAppName = app->m_pszExeName;

    int code = 0;
    try {
        if (!app->InitApplication() || !app->InitInstance()) {
            // a start-up that failed half-way leaves no window behind
            if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
            code = app->ExitInstance();
        } else {
            code = app->Run();
        }
    } catch (const std::exception& e) {
        AfxTrace("classlib: application ended by exception: %s\n", e.what());
        code = -1;
    } catch (...) {
        AfxTrace("classlib: application ended by exception\n");
        code = -1;
    }
    // Temporary objects are deleted even when start-up failed or an exception ended the run.
    AfxDeleteTempObjects();
    return code;
}
