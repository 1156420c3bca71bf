#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>
#include "platform/classlib/classlib.h"

namespace {

const UINT WM_TEST_BLOCK = WM_APP + 20;    // lParam: a heap Block the receiver frees
const UINT WM_TEST_STOP = WM_APP + 21;     // ends the thread's loop
const UINT WM_TEST_KEYWALK = WM_APP + 22;  // the thread builds windows and posts a key to the innermost
const UINT WM_TEST_THROW = WM_APP + 23;    // the handler throws; the loop goes on

// A heap block handed over in a thread message; counts its deletions.
struct Block {
    static std::atomic<int> deleted;
    int value;
    explicit Block(int v) : value(v) {}
    ~Block() { ++deleted; }
};
std::atomic<int> Block::deleted{0};

struct Record {
    HANDLE gone = nullptr;  // set by the thread object's destructor
    std::vector<int> received;
    std::vector<std::string> walk;  // PreTranslateMessage calls, in order
    int threadPreTranslates = 0;
    DWORD threadId = 0;
    bool initRan = false;
    bool exitRan = false;
};
Record* g_record = nullptr;

class WalkWnd : public CWnd {
public:
    explicit WalkWnd(const char* name) : m_name(name) {}
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN) g_record->walk.push_back(m_name);
        return FALSE;
    }

private:
    const char* m_name;
};

class TestUiThread : public CWinThread {
    DECLARE_DYNCREATE(TestUiThread)
public:
    TestUiThread() : m_outer("outer"), m_main("main"), m_middle("middle"), m_inner("inner") {}
    ~TestUiThread() override {
        if (g_record) ::SetEvent(g_record->gone);
    }
    BOOL InitInstance() override {
        g_record->initRan = true;
        g_record->threadId = ::GetCurrentThreadId();
        return TRUE;
    }
    int ExitInstance() override {
        g_record->exitRan = true;
        m_inner.DestroyWindow();
        m_middle.DestroyWindow();
        m_main.DestroyWindow();
        m_outer.DestroyWindow();
        return CWinThread::ExitInstance();
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        ++g_record->threadPreTranslates;
        return CWinThread::PreTranslateMessage(msg);
    }

protected:
    void OnBlock(WPARAM, LPARAM lParam) {
        Block* block = reinterpret_cast<Block*>(lParam);
        g_record->received.push_back(block->value);
        delete block;
    }
    void OnStop(WPARAM, LPARAM) { ::PostQuitMessage(0); }
    void OnThrow(WPARAM, LPARAM) { throw std::runtime_error("thread handler failed"); }
    void OnKeyWalk(WPARAM, LPARAM) {
        // outer > main > middle > inner; the walk starts at inner and ends at the main window
        m_outer.CreateEx(0, nullptr, "outer", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
        m_main.CreateEx(0, nullptr, "main", WS_CHILD, 0, 0, 90, 90, m_outer.m_hWnd, nullptr);
        m_middle.CreateEx(0, nullptr, "middle", WS_CHILD, 0, 0, 80, 80, m_main.m_hWnd, nullptr);
        m_inner.CreateEx(0, nullptr, "inner", WS_CHILD, 0, 0, 70, 70, m_middle.m_hWnd, nullptr);
        m_pMainWnd = &m_main;
        ::PostMessageA(m_inner.m_hWnd, WM_KEYDOWN, 'A', 0);
    }
    DECLARE_MESSAGE_MAP()

private:
    WalkWnd m_outer, m_main, m_middle, m_inner;
};

IMPLEMENT_DYNCREATE(TestUiThread, CWinThread)

BEGIN_MESSAGE_MAP(TestUiThread, CWinThread)
    ON_THREAD_MESSAGE(WM_TEST_BLOCK, OnBlock)
    ON_THREAD_MESSAGE(WM_TEST_STOP, OnStop)
    ON_THREAD_MESSAGE(WM_TEST_KEYWALK, OnKeyWalk)
    ON_THREAD_MESSAGE(WM_TEST_THROW, OnThrow)
END_MESSAGE_MAP()

TEST(ClasslibThread, UiThreadGetsThreadMessagesAndDeletesItself) {
    Record record;
    record.gone = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_record = &record;
    Block::deleted = 0;

    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(TestUiThread));
    ASSERT_NE(nullptr, thread);
    EXPECT_TRUE(thread->m_bAutoDelete);
    // the queue exists as soon as AfxBeginThread returns
    const int kBlocks = 5;
    ASSERT_TRUE(thread->PostThreadMessage(WM_TEST_THROW, 0, 0));  // contained: the blocks still arrive
    for (int i = 0; i < kBlocks; ++i)
        ASSERT_TRUE(thread->PostThreadMessage(WM_TEST_BLOCK, 0, (LPARAM) new Block(i)));
    ASSERT_TRUE(thread->PostThreadMessage(WM_TEST_KEYWALK, 0, 0));
    ASSERT_TRUE(thread->PostThreadMessage(WM_TEST_STOP, 0, 0));
    // the object deletes itself: its destructor signals (the wait is a safety net, not a timing)
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(record.gone, 20000));
    g_record = nullptr;

    EXPECT_TRUE(record.initRan);
    EXPECT_TRUE(record.exitRan);
    EXPECT_NE(::GetCurrentThreadId(), record.threadId);
    std::vector<int> expected = {0, 1, 2, 3, 4};
    EXPECT_EQ(expected, record.received);
    EXPECT_EQ(kBlocks, Block::deleted.load());                    // each block freed once, by the receiver
    std::vector<std::string> walk = {"inner", "middle", "main"};  // stops at the thread's main window
    EXPECT_EQ(walk, record.walk);
    EXPECT_GE(record.threadPreTranslates, kBlocks + 2);
    ::CloseHandle(record.gone);
}

UINT WorkerProc(LPVOID param) {
    *static_cast<int*>(param) = 42;
    return 7;
}

TEST(ClasslibThread, WorkerThreadRunsItsFunction) {
    int value = 0;
    CWinThread* thread = AfxBeginThread(&WorkerProc, &value, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, thread);
    thread->m_bAutoDelete = FALSE;  // keep the object to read the exit code
    thread->ResumeThread();
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread->m_hThread, 20000));
    DWORD code = 0;
    ::GetExitCodeThread(thread->m_hThread, &code);
    EXPECT_EQ(7u, code);
    EXPECT_EQ(42, value);
    delete thread;
}

UINT SignalAndEnd(LPVOID param) {
    ::SetEvent(static_cast<HANDLE>(param));
    return 0;
}

TEST(ClasslibThread, ShortLivedSelfDeletingThreadsStartCleanly) {
    // each thread may end and delete its object before AfxBeginThread returns
    const int kThreads = 50;
    for (int i = 0; i < kThreads; ++i) {
        HANDLE ran = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(nullptr, AfxBeginThread(&SignalAndEnd, ran));
        ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(ran, 20000));
        ::CloseHandle(ran);
    }
}

const UINT WM_TEST_OWN_QUIT = WM_APP + 24;  // the thread posts its own quit (wParam: the exit code)

// Counts the quits it did not post itself and goes on after each.
class ForeignQuitThread : public CWinThread {
    DECLARE_DYNCREATE(ForeignQuitThread)
public:
    static std::vector<MSG> foreign;  // read once the thread has ended
    static HANDLE ready;              // set once the window is made
    BOOL InitInstance() override {
        BOOL made = m_window.CreateEx(0, nullptr, "quit", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
        ::SetEvent(ready);
        return made;
    }
    int ExitInstance() override {
        m_window.DestroyWindow();
        return CWinThread::ExitInstance();
    }
    BOOL OnForeignQuit(const MSG* quit) override {
        foreign.push_back(*quit);
        return TRUE;
    }
    HWND Window() const { return m_window.m_hWnd; }

protected:
    // lParam 1: the quit posted to the thread's window, as the engine posts its own.
    void OnOwnQuit(WPARAM wParam, LPARAM lParam) {
        if (lParam)
            AfxPostQuitMessageTo(m_window.m_hWnd, int(wParam));
        else
            AfxPostQuitMessage(int(wParam));
    }
    DECLARE_MESSAGE_MAP()

private:
    CWnd m_window;
};
std::vector<MSG> ForeignQuitThread::foreign;
HANDLE ForeignQuitThread::ready = nullptr;

IMPLEMENT_DYNCREATE(ForeignQuitThread, CWinThread)

BEGIN_MESSAGE_MAP(ForeignQuitThread, CWinThread)
    ON_THREAD_MESSAGE(WM_TEST_OWN_QUIT, OnOwnQuit)
END_MESSAGE_MAP()

// WM_QUIT posted to the thread or to its window by somebody else reaches
// OnForeignQuit, and the loop goes on; the thread's own quit ends it, posted
// to the thread or to its window.
TEST(ClasslibThread, OnlyTheThreadsOwnQuitEndsItsLoop) {
    for (LPARAM toWindow : {0, 1}) {
        SCOPED_TRACE(toWindow ? "own quit to the window" : "own quit to the thread");
        ForeignQuitThread::foreign.clear();
        ForeignQuitThread::ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        CWinThread* thread =
            AfxBeginThread(RUNTIME_CLASS(ForeignQuitThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        ASSERT_NE(nullptr, thread);
        thread->m_bAutoDelete = FALSE;  // keep the object to read the exit code
        thread->ResumeThread();
        ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(ForeignQuitThread::ready, 20000));
        ::CloseHandle(ForeignQuitThread::ready);
        HWND window = static_cast<ForeignQuitThread*>(thread)->Window();
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(thread->PostThreadMessage(WM_QUIT, 7, 0));
        ASSERT_TRUE(::PostMessageA(window, WM_QUIT, 8, 0));
        ASSERT_TRUE(thread->PostThreadMessage(WM_QUIT, 9, 0));
        ASSERT_TRUE(thread->PostThreadMessage(WM_TEST_OWN_QUIT, 3, toWindow));
        ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread->m_hThread, 20000));
        DWORD code = 0;
        ::GetExitCodeThread(thread->m_hThread, &code);
        EXPECT_EQ(3u, code);
        const struct {
            WPARAM exitCode;
            HWND to;
        } expected[] = {{7, nullptr}, {8, window}, {9, nullptr}};
        ASSERT_EQ(ForeignQuitThread::foreign.size(), sizeof expected / sizeof expected[0]);
        for (size_t i = 0; i < ForeignQuitThread::foreign.size(); ++i) {
            EXPECT_EQ(ForeignQuitThread::foreign[i].message, UINT(WM_QUIT)) << i;
            EXPECT_EQ(ForeignQuitThread::foreign[i].wParam, expected[i].exitCode) << i;
            EXPECT_EQ(ForeignQuitThread::foreign[i].hwnd, expected[i].to) << i;
        }
        delete thread;
    }
}

TEST(ClasslibThread, BeginThreadRefusesNonThreadClasses) {
    EXPECT_EQ(nullptr, AfxBeginThread(RUNTIME_CLASS(CWnd)));
}

}  // namespace
