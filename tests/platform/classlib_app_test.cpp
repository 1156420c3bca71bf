/*
 * Runs a whole application through AfxWinMain and checks the order of its life cycle. InitInstance
 * creates a Frame as the main window. The first OnIdle posts a thread message, and OnStep, reached
 * through the message map, posts WM_CLOSE to the frame. The frame's destruction ends the loop, and
 * ExitInstance's result becomes AfxWinMain's return value.
 */
#include <gtest/gtest.h>
#include <vector>
#include "platform/classlib/classlib.h"

namespace {

const UINT WM_TEST_APP_STEP = WM_APP + 40;  // thread message to the application: close the frame

class Frame : public CWnd {
public:
    // Frame reports its own deletion through a flag the test owns, because the object deletes
    // itself in PostNcDestroy.
    explicit Frame(bool* gone) : m_gone(gone) {}
    ~Frame() override { *m_gone = true; }
    void PostNcDestroy() override { delete this; }

private:
    bool* m_gone;
};

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("测试") {}
    bool frameGone = false;
    bool stepRan = false;
    bool exitRan = false;
    int idleCalls = 0;
    CWnd* mainSeenInInit = nullptr;

    BOOL InitInstance() override {
        Frame* frame = new Frame(&frameGone);
        if (!frame->CreateEx(0, nullptr, "主窗口", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr)) return FALSE;
        // The main window is set before AfxGetMainWnd is read, so mainSeenInInit shows that the
        // lookup sees it at once.
        m_pMainWnd = frame;
        mainSeenInInit = AfxGetMainWnd();
        return TRUE;
    }
    BOOL OnIdle(LONG count) override {
        // the first idle time starts the closing steps, so the loop must reach idle to end
        if (idleCalls++ == 0) PostThreadMessage(WM_TEST_APP_STEP, 0, 0);
        return CWinApp::OnIdle(count);
    }
    int ExitInstance() override {
        exitRan = true;
        CWinApp::ExitInstance();
        // 5 is a marker value; the test expects AfxWinMain to return it.
        return 5;
    }

protected:
    void OnStep(WPARAM, LPARAM) {
        stepRan = true;
        m_pMainWnd->PostMessage(WM_CLOSE);  // closing the main window ends the loop
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_THREAD_MESSAGE(WM_TEST_APP_STEP, OnStep)
END_MESSAGE_MAP()

TEST(ClasslibApp, WinMainRunsTheApplicationUntilItsMainWindowCloses) {
    {
        TestApp app;
        EXPECT_EQ(&app, AfxGetApp());
        EXPECT_EQ(&app, AfxGetThread());
        // A writable array, because the command line is passed as a non-const char pointer; the
        // test checks that it arrives unchanged.
        char commandLine[] = "a|b|c";
        EXPECT_EQ(5, AfxWinMain(::GetModuleHandleA(nullptr), nullptr, commandLine, SW_HIDE));
        EXPECT_TRUE(app.stepRan);
        EXPECT_TRUE(app.frameGone);
        EXPECT_TRUE(app.exitRan);
        EXPECT_NE(nullptr, app.mainSeenInInit);
        EXPECT_EQ(nullptr, app.m_pMainWnd);  // forgotten when its window went
        EXPECT_GE(app.idleCalls, 1);
        EXPECT_STREQ("a|b|c", app.m_lpCmdLine);
        EXPECT_STREQ("测试", app.m_pszAppName);
        EXPECT_NE(nullptr, app.m_pszExeName);
    }
    EXPECT_EQ(nullptr, AfxGetApp());
    EXPECT_EQ(nullptr, AfxGetThread());
}

}  // namespace
