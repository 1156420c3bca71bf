// CWinThread: a thread with its own message loop (a "UI thread"), its own
// thread-message map (ON_THREAD_MESSAGE) and, by default, self-deletion when
// it ends. CWinApp is the program's main thread object; the one global
// application object is constructed during static initialisation and run by
// the library's WinMain.
#pragma once
#include <windows.h>
#include "platform/classlib/message_map.h"
#include "platform/classlib/cstring.h"

class CWnd;

typedef UINT (*AFX_THREADPROC)(LPVOID);
class CWinThread;
CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES security);
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES security);
int AfxWinMain(HINSTANCE instance, HINSTANCE prev, LPSTR commandLine, int show);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    CWinThread(AFX_THREADPROC proc, LPVOID param);  // a worker thread: runs proc instead of a message loop
    ~CWinThread() override;

    BOOL CreateThread(DWORD createFlags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES security = nullptr);
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    BOOL SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
    int GetThreadPriority() const { return ::GetThreadPriority(m_hThread); }
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
    }
    operator HANDLE() const { return m_hThread; }

    // ---- overridables
    virtual BOOL InitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL PumpMessage();
    virtual BOOL OnIdle(LONG count);
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual int ExitInstance();
    // The loop got a WM_QUIT that AfxPostQuitMessage did not post on this
    // thread (any program may post one to any thread or window): TRUE keeps
    // the loop going. By default the loop ends as on its own quit.
    virtual BOOL OnForeignQuit(const MSG* quit);
    virtual void Delete();
    virtual CWnd* GetMainWnd();
    // A handler threw while this thread dispatched a message: log and go on.
    virtual void OnHandlerFault(const MSG* msg, const char* what);

    // Passes a thread message (no window) to the thread-message map.
    BOOL DispatchThreadMessageEx(MSG* msg);

    CWnd* m_pMainWnd;
    CWnd* m_pActiveWnd;
    BOOL m_bAutoDelete;
    HANDLE m_hThread;
    DWORD m_nThreadID;
    MSG m_msgCur;

    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;

    DECLARE_MESSAGE_MAP()

private:
    friend unsigned __stdcall AfxThreadEntry(void*);
    friend int AfxWinMain(HINSTANCE, HINSTANCE, LPSTR, int);
    friend CWinThread* AfxBeginThread(const CRuntimeClass*, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
    void CommonConstruct();
    static void StartAndWait(CWinThread* thread);
    HANDLE m_hStarted;     // set by the new thread once its message queue exists
    BOOL m_bCreatorWaits;  // the creator waits for m_hStarted and closes it
    BOOL m_bInitOk;
    int m_nExitCode;
};

// Starts a UI thread of a class declared with DECLARE_DYNCREATE (CREATE_SUSPENDED allowed).
CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0,
                           LPSECURITY_ATTRIBUTES security = nullptr);
// Starts a worker thread running proc(param).
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0,
                           LPSECURITY_ATTRIBUTES security = nullptr);
// Ends the calling library thread from inside it (its object is deleted when auto-delete is set).
void AfxEndThread(UINT exitCode, BOOL deleteObject = TRUE);

CWinThread* AfxGetThread();  // the calling thread's object, null for a thread the library did not start
class CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();  // the calling thread's main window (the application's on the main thread)
// Posts the thread's quit (::PostQuitMessage) and marks it as the program's own.
void AfxPostQuitMessage(int exitCode);
// Posts WM_QUIT to a window of the calling thread and marks it as the program's own.
BOOL AfxPostQuitMessageTo(HWND window, int exitCode);
// Whether AfxPostQuitMessage posted a quit on this thread since the last call;
// clears the mark. The loop asks it when WM_QUIT arrives.
BOOL AfxTakeOwnQuit();
// Calls the thread's PreTranslateMessage chain: target window up to the thread's main window.
BOOL AfxPreTranslateMessage(MSG* msg);
// Walks from msg->hwnd through its parents up to (and including) stop, asking each
// permanent CWnd's PreTranslateMessage; TRUE when one took the message.
BOOL AfxWalkPreTranslateTree(HWND stop, MSG* msg);

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    const char* m_pszAppName;
    const char* m_pszExeName;
    const char* m_pszProfileName;  // the INI file of the Get/WriteProfile calls (null: win.ini)
    HINSTANCE m_hInstance;
    HINSTANCE m_hPrevInstance;
    LPSTR m_lpCmdLine;
    int m_nCmdShow;

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int Run() override;
    BOOL OnIdle(LONG count) override;
    int ExitInstance() override;

    HICON LoadIcon(UINT id) const { return ::LoadIconA(m_hInstance, MAKEINTRESOURCEA(id)); }
    HICON LoadIcon(const char* name) const { return ::LoadIconA(m_hInstance, name); }
    HICON LoadStandardIcon(const char* id) const { return ::LoadIconA(nullptr, id); }
    HCURSOR LoadCursor(UINT id) const { return ::LoadCursorA(m_hInstance, MAKEINTRESOURCEA(id)); }
    HCURSOR LoadCursor(const char* name) const { return ::LoadCursorA(m_hInstance, name); }
    HCURSOR LoadStandardCursor(const char* id) const { return ::LoadCursorA(nullptr, id); }
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);
    void EnableControlContainer() {}          // the web view hosts its control itself
    BOOL Enable3dControls() { return TRUE; }  // controls are drawn by the system's own look
    BOOL Enable3dControlsStatic() { return TRUE; }
    void SetDialogBkColor(COLORREF, COLORREF) {}

private:
    friend int AfxWinMain(HINSTANCE, HINSTANCE, LPSTR, int);
    CString m_strAppName;
    CString m_strExeName;
};

int AfxWinMain(HINSTANCE instance, HINSTANCE prev, LPSTR commandLine, int show);
