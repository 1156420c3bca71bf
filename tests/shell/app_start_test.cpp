// The application object's start and recovery roads: the communication
// thread stopped once, the failed connection reported to the hall after its
// pause, and the recovery's three tries (pauses through the sleep seam).
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

#include "net/socket_connection.h"
#include "platform/classlib/async_socket.h"
#include "shell/framework/comm_thread.h"
#include "shell/framework/hall_messages.h"
#include "shell/mahjong/mj_game_app.h"
#include "fake_table_game.h"
#include "tests/fixtures/temp_folder.h"

namespace {

// A program folder of this process whose Mrlk.ini holds a channel key: the
// connection roads below are those of a deployed program.
const std::string& KeyedProgramFolder() {
    // The static makes the folder and its INI once per process, on the first call, so every
    // TestApp in this file shares it. The key is a 256-character string.
    static const std::string folder = [] {
        std::string dir = FreshTempFolder("mrlk-app-start-");
        WritePrivateProfileStringA("DEPLOY", "ChannelKey", std::string(256, '5').c_str(),
                                   (dir + "Mrlk.ini").c_str());
        return dir;
    }();
    return folder;
}

// Holds each pause the app asks for, in milliseconds. SetUp routes the app's sleep here, so the
// tests record pauses instead of waiting.
std::vector<DWORD> g_pauses;
void RecordPause(DWORD ms) { g_pauses.push_back(ms); }

class FakeRequester : public CGameRequester {
public:
    int failuresLeft = 0;
    int fetches = 0;
    std::function<void()> duringFetch;
    // Counts every call and runs duringFetch before deciding, so a test can re-enter the app in
    // the middle of a fetch. A call fails while failuresLeft is above zero: with failuresLeft = 1
    // the first call returns FALSE and the second TRUE.
    BOOL FetchGameState() override {
        ++fetches;
        if (duringFetch) duringFetch();
        if (failuresLeft > 0) {
            --failuresLeft;
            return FALSE;
        }
        return TRUE;
    }
};

// Connection roads: a proxy ini for the real channel, or an answer made here.
class ConnectRequester : public FakeRequester {
public:
    std::string proxyIni;      // non-empty: the hall's proxy settings come from here
    bool fakeChannel = false;  // the channel opens and the version check answers below
    int serverMajor = 0;
    // When proxyIni is empty, the base class gets the hall's INI path unchanged.
    void LoadProxySettings(const char* hallIni) override {
        CGameRequester::LoadProxySettings(proxyIni.empty() ? hallIni : proxyIni.c_str());
    }
    // With fakeChannel the real socket is skipped. proxyFailed is cleared so the caller sees no
    // proxy failure.
    BOOL OpenChannel(const char* name, const char* host, int port, int* proxyFailed) override {
        if (!fakeChannel) return CGameRequester::OpenChannel(name, host, port, proxyFailed);
        if (proxyFailed) *proxyFailed = 0;
        return TRUE;
    }
    // The fake check always fails, giving serverMajor as the required major and a fixed text. The
    // connection therefore stops at the version check.
    BOOL CheckVersion(CString* text, int* requiredMajor, int* requiredMinor) override {
        if (!fakeChannel) return CGameRequester::CheckVersion(text, requiredMajor, requiredMinor);
        *requiredMajor = serverMajor;
        *text = "版本太旧";
        return FALSE;
    }
};

class TestApp : public CMJGameApp {
public:
    TestApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) {
        requester.SetHost(this);
        services_.SetExeFolder(KeyedProgramFolder().c_str());
    }
    CGameRequester* GetRequester() override { return &requester; }
    TableSceneServices* GetTableScene() override { return &scene; }
    // Records the box text, then reports another network failure while the box is up, and returns
    // IDOK. The three-failure test checks that this re-entry does not start a second recovery.
    INT_PTR ShowRecoveryBox(const char* text) override {
        boxes.push_back(text);
        OnNetworkException();  // a failure seen while the box runs
        return IDOK;
    }
    // Logged into the scene's own call list, so the recovery's steps and their order can be
    // compared as one sequence.
    void ResetTablePane() override { scene.calls.push_back("ResetTablePane"); }
    using CMJGameApp::tableViewStyle_;

    ConnectRequester requester;
    FakeTableScene scene;
    std::vector<std::string> boxes;
};

class AppStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pauses.clear();
        SetAppSleep(&RecordPause);
    }
    void TearDown() override { SetAppSleep(nullptr); }
};

// One failure means fetch 1 fails, one 3000 ms pause follows, and fetch 2 succeeds, so no box is
// shown.
TEST_F(AppStartTest, RecoveryWithOneFailureFetchesTwiceAfterOnePause) {
    TestApp app;
    app.tableViewStyle_ = 2;
    app.requester.failuresLeft = 1;
    app.OnNetworkException();
    EXPECT_EQ(app.requester.fetches, 2);
    EXPECT_EQ(g_pauses, std::vector<DWORD>({3000}));
    EXPECT_TRUE(app.boxes.empty());
    std::vector<std::string> expected = {"ResetTablePane", "ResetTableDisplay", "ResetRound", "RefreshTable"};
    std::vector<std::string> resync;
    // GetRenderMode entries are dropped, so only the resync steps and their order are compared.
    for (const auto& c : app.scene.calls)
        if (c != "GetRenderMode") resync.push_back(c);
    EXPECT_EQ(resync, expected);
}

// With three failures, each failed fetch is followed by a pause, giving three fetches and three
// pauses, and then one box.
TEST_F(AppStartTest, RecoveryThatFailsThreeTimesPausesThriceThenShowsTheBoxOnce) {
    TestApp app;
    app.requester.failuresLeft = 3;
    // a failure reported while a pause runs does not start a second recovery
    app.requester.duringFetch = [&app] { app.OnNetworkException(); };
    app.OnNetworkException();
    EXPECT_EQ(app.requester.fetches, 3);
    EXPECT_EQ(g_pauses, std::vector<DWORD>({3000, 3000, 3000}));
    ASSERT_EQ(app.boxes.size(), 1u);  // the box's own re-entry was refused too
    EXPECT_EQ(app.boxes[0], "您的网络出现了异常，请重新登录大厅。");
    EXPECT_FALSE(app.IsRecovering());
    // the guard is released: a later failure recovers again
    app.requester.duringFetch = nullptr;
    // failuresLeft is now 0, so this recovery fetches once and succeeds. The fourth fetch shows
    // the recovery guard was released.
    app.OnNetworkException();
    EXPECT_EQ(app.requester.fetches, 4);
}

TEST_F(AppStartTest, StopCommThreadTwiceDoesNothingTheSecondTime) {
    TestApp app;
    ASSERT_TRUE(app.StartCommThread());
    DWORD id = app.GetCommThreadId();
    ASSERT_NE(id, 0u);
    // This handle stays valid after the app closes its own. The zero-timeout wait below then shows
    // that the thread had ended by the time StopCommThread returned.
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
    app.StopCommThread();
    EXPECT_EQ(app.GetCommThread(), nullptr);
    EXPECT_EQ(app.GetCommThreadId(), 0u);
    if (thread) {
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    // A second stop, with the thread pointer and id already cleared, must change nothing.
    app.StopCommThread();
    EXPECT_EQ(app.GetCommThread(), nullptr);
}

// A window of this process playing the hall: it keeps the exit report.
struct HallWindow {
    // These are static because the window procedure is static. They hold the dwData and the bytes
    // of the last WM_COPYDATA.
    static ULONG_PTR code;
    static std::vector<uint8_t> body;
    // The bytes are copied during the message, because lpData is only valid while WM_COPYDATA is
    // being handled. Returning 1 tells the sender it was handled.
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_COPYDATA) {
            auto* copy = reinterpret_cast<COPYDATASTRUCT*>(lp);
            code = copy->dwData;
            body.assign(static_cast<uint8_t*>(copy->lpData),
                        static_cast<uint8_t*>(copy->lpData) + copy->cbData);
            return 1;
        }
        return DefWindowProcA(w, m, wp, lp);
    }
};
ULONG_PTR HallWindow::code = 0;
std::vector<uint8_t> HallWindow::body;

// Binding to port 0 on loopback lets the system pick a free port, which is read back and then
// released. Nothing listens there afterwards, so a connection to it is refused.
int FreeLoopbackPortForTest() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
    int len = sizeof at;
    getsockname(s, reinterpret_cast<sockaddr*>(&at), &len);
    closesocket(s);
    return ntohs(at.sin_port);
}

// Polls control 1009 of the dialog up to 200 times, 10 ms apart, dispatching this thread's queued
// messages between reads. It returns the last text read, so a mismatch shows what was there.
std::string WaitDialogText(HWND dialog, const std::string& expected) {
    char text[256] = {};
    for (int i = 0; i < 200; ++i) {
        GetDlgItemTextA(dialog, 1009, text, sizeof text);
        if (expected == text) break;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(10);
    }
    return text;
}

// Unlike TempIni, this does not delete the file; the caller does.
std::string TempFile(const char* tag) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + "mrlk-" + tag + "-" + std::to_string(GetCurrentProcessId()) + ".ini";
}

TEST_F(AppStartTest, FailedConnectionsNameTheirCauseInTheStatusText) {
    RegisterSocketWindowClass();
    AfxSocketInit();
    std::string proxyIni = TempFile("proxy");
    DeleteFileA(proxyIni.c_str());
    // The proxy points at a free loopback port, so a connection through it fails and the proxy's
    // own message is expected.
    WritePrivateProfileStringA("PROXY", "Need", "1", proxyIni.c_str());
    WritePrivateProfileStringA("PROXY", "Host", "127.0.0.1", proxyIni.c_str());
    WritePrivateProfileStringA("PROXY", "Port", std::to_string(FreeLoopbackPortForTest()).c_str(),
                               proxyIni.c_str());
    struct Case {
        bool proxy;
        bool fakeChannel;
        const char* text;
        int requiredMajor;
    } cases[] = {
        {false, false, "无法连接游戏服务器，请稍后再试。", 0},
        {true, false, "无法连接代理服务器【127.0.0.1】，请检查设置是否正确。", 0},
        {false, true, "版本太旧", 6},
    };
    for (const Case& c : cases) {
        g_pauses.clear();
        TestApp app;
        lstrcpyA(app.CommandLine().serverAddress, "127.0.0.1");
        // The server address is a free loopback port, so the direct connection in the first case
        // is refused.
        app.CommandLine().port = FreeLoopbackPortForTest();
        if (c.proxy) app.requester.proxyIni = proxyIni;
        app.requester.fakeChannel = c.fakeChannel;
        app.requester.serverMajor = c.requiredMajor;
        ASSERT_TRUE(app.StartCommThread());
        // All three cases fail and pause once for 3000 ms. The required major stays 0 except in
        // the version case, where the fake answered 6.
        EXPECT_FALSE(app.ConnectGameServer());
        EXPECT_EQ(WaitDialogText(app.GetCommThread()->GetWaitDialogWindow(), c.text), c.text);
        EXPECT_EQ(app.GetRequiredMajor(), c.requiredMajor);
        EXPECT_EQ(g_pauses, std::vector<DWORD>({3000}));
        app.StopCommThread();
    }
    DeleteFileA(proxyIni.c_str());
}

TEST_F(AppStartTest, NoServerReportsToTheHallAfterThePause) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HallWindow::Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "AppStartTestHall";
    RegisterClassA(&wc);
    HWND hall =
        CreateWindowA("AppStartTestHall", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hall, nullptr);
    RegisterSocketWindowClass();
    AfxSocketInit();

    TestApp app;
    HallCommandLine& line = app.CommandLine();
    line.gameId = 1;
    lstrcpyA(line.serverAddress, "127.0.0.1");
    line.port = FreeLoopbackPortForTest();
    line.myUserId = 1001;
    line.myTable = 6;
    line.myChair = 0;
    // The hall window's handle is passed in the command line as an int, which is where the app
    // finds it.
    line.hallWindow = int(reinterpret_cast<LONG_PTR>(hall));
    HallWindow::code = 0;
    EXPECT_FALSE(app.ConnectGameServer());
    EXPECT_EQ(g_pauses, std::vector<DWORD>({3000}));
    // After the failed connection and its pause, the app sends the exit report to the hall window.
    // The expected bytes are built by BuildHallExitReport from the same user, table, chair and
    // game, so the check is that these values reach the report.
    EXPECT_EQ(HallWindow::code, kHallCodeExitNormal);
    ASSERT_EQ(HallWindow::body.size(), kExitReportBytes);
    uint8_t expected[kExitReportBytes];
    HallExitInfo info;
    info.userId = 1001;
    info.table = 6;
    info.chair = 0;
    info.gameId = 1;
    BuildHallExitReport(info, expected);
    EXPECT_EQ(HallWindow::body, std::vector<uint8_t>(expected, expected + kExitReportBytes));
    DestroyWindow(hall);
}

}  // namespace
