// Faults injected against the running client: the test game server withholds
// replies, drops the connection at each step, writes frames one byte at a
// time and sends every malformed frame it can make; the hall vanishes;
// another process posts forged messages and ends the task. Each run ends with
// the client's own texts, boxes and report to the hall, never in a crash, a
// hang past the time-outs or a lost exit report. Time-outs and pauses are
// set through the client's timing variables (shell/framework/game_app.h).
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/shell/chat_fixtures.h"
#include "tests/shell/e2e_session.h"

namespace {

constexpr DWORD kShortRequestMs = 1500;
// Longer than any wait of a test: a run that ends has not waited for it.
constexpr DWORD kLongRequestMs = 600000;
// A drop or a refused frame "at once" ends the start well before that time-out.
constexpr DWORD kBeforeTheLongTimeOutMs = kLongRequestMs / 2;
constexpr DWORD kShortPauseMs = 200;
constexpr int kBoxOk = IDOK;

// The client's texts, as it logs and shows them (GBK).
const char kBusyText[] = "服务器繁忙，请稍候再试。";  // the version check's failure
const char kTimedOutText[] = "请求处理超时。";
const char kDisconnectedText[] = "与服务器连接断开。";
const char kExitQuestionText[] = "游戏还没有结束";  // the question while a game runs
const char kExitForbiddenText[] = "生命不息";       // a room that forbids leaving while a game runs

// After entering, the server sends a notification for the hall (211025 with
// 42), which the hall logs as FORWARD: the sign that the client is in.
const char kEnterThenForward[] =
    R"({"id": 200110, "steps": [{"default": true}, {"notify": 211025, "body": "2a000000"}]})";

std::string Scenario(const std::string& rules, const std::string& more = "") {
    return "{" + more + (more.empty() ? "" : ", ") + "\"rules\": [" + rules + "]}";
}

class E2eFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why = E2eSession::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
    }

    // Starts a session; the test fails when it does not come up.
    bool Start(const E2eOptions& options) {
        std::string why;
        bool ok = session_.Start(options, &why);
        EXPECT_TRUE(ok) << why;
        return ok;
    }
    // Waits until the client entered and the hall got the 211025.
    bool WaitEntered() {
        bool ok = session_.WaitHall("FORWARD ") && IsWindow(session_.Frame());
        EXPECT_TRUE(ok) << Logs();
        return ok;
    }
    std::string Logs() const {
        return "--- server\n" + session_.ServerLog() + "--- hall\n" + session_.HallLog() + "--- client\n" +
               session_.ClientLog();
    }
    // The order of request ids the server received.
    std::vector<std::string> Received() const {
        std::vector<std::string> ids;
        for (const std::string& line : session_.ServerLines("RECV"))
            ids.push_back(FieldOf(line, "RECV", "id"));
        return ids;
    }
    bool ReceivedAfter(const std::string& first, const std::string& second) const {
        std::vector<std::string> ids = Received();
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == first)
                for (size_t j = i + 1; j < ids.size(); ++j)
                    if (ids[j] == second) return true;
        return false;
    }
    bool HasReceived(const std::string& id) const {
        for (const std::string& got : Received())
            if (got == id) return true;
        return false;
    }
    // The end every run must reach: the client ended by itself (exit 0), and
    // the hall got one exit report with code 2 from the frame (or from no
    // window when the start failed).
    void ExpectOrderlyEnd(bool withFrame, DWORD ms = kE2eWaitMs) {
        ASSERT_TRUE(session_.WaitEnd(ms)) << "the client did not end\n" << Logs();
        std::string hall = session_.HallLog();
        EXPECT_TRUE(session_.ClientExitedWith(0)) << Logs();
        EXPECT_EQ(FieldOf(hall, "EXITREPORT ", "code"), "2") << Logs();
        EXPECT_EQ(FieldOf(hall, "EXITREPORT ", "from"),
                  withFrame ? FieldOf(hall, "GAMEWINDOW ", "frame") : "0");
        size_t first = hall.find("EXITREPORT ");
        EXPECT_EQ(hall.find("EXITREPORT ", first + 1), std::string::npos) << "one report only\n" << hall;
    }
    // The lost-connection box: its text, then OK closes the frame.
    void AnswerLostConnectionBox() {
        HWND box = session_.WaitBox(kDisconnectedText);
        ASSERT_NE(box, nullptr) << "no lost-connection box\n" << Logs();
        E2eSession::Press(box, kBoxOk);
    }

    E2eSession session_;
};

// ---- replies withheld

TEST_F(E2eFaultsTest, VersionReplyWithheldEndsTheStartWithItsText) {
    E2eOptions options;
    options.scenario = Scenario(R"({"id": 201001, "steps": []})");
    options.requestTimeoutMs = kShortRequestMs;
    options.shortenedRequests = "201001";
    options.failurePauseMs = kShortPauseMs;
    if (!Start(options)) return;
    ExpectOrderlyEnd(false);
    EXPECT_NE(session_.ClientLog().find(std::string("connect failed: ") + kBusyText), std::string::npos)
        << Logs();
    EXPECT_EQ(session_.HallLog().find("GAMEWINDOW"), std::string::npos);
}

TEST_F(E2eFaultsTest, EnterReplyWithheldClosesTheFrameInOrder) {
    E2eOptions options;
    options.scenario = Scenario(R"({"id": 200110, "steps": []})");
    options.requestTimeoutMs = kShortRequestMs;
    options.shortenedRequests = "200110";
    options.failurePauseMs = kShortPauseMs;
    if (!Start(options)) return;
    ExpectOrderlyEnd(true);
    EXPECT_NE(session_.ClientLog().find(std::string("enter failed: ") + kTimedOutText), std::string::npos)
        << Logs();
    EXPECT_TRUE(ReceivedAfter("200110", "201130")) << Logs();
    EXPECT_TRUE(ReceivedAfter("201130", "201120")) << Logs();
}

TEST_F(E2eFaultsTest, IsRunningReplyWithheldStillLeavesAndReports) {
    E2eOptions options;
    options.scenario = Scenario(std::string(kEnterThenForward) + R"(, {"id": 201130, "steps": []})");
    options.requestTimeoutMs = kShortRequestMs;
    options.shortenedRequests = "201130";
    if (!Start(options) || !WaitEntered()) return;
    PostMessageA(session_.Frame(), WM_CLOSE, 0, 0);
    ExpectOrderlyEnd(true);
    EXPECT_TRUE(ReceivedAfter("201130", "201120")) << Logs();
}

// ---- the connection dropped at each step

TEST_F(E2eFaultsTest, DropRightAfterTheGreetingEndsTheStartAtOnce) {
    E2eOptions options;
    options.scenario = R"({"on_connect": [{"close": true}]})";
    options.requestTimeoutMs = kLongRequestMs;  // the drop must end the wait, not the time-out
    options.failurePauseMs = kShortPauseMs;
    if (!Start(options)) return;
    ExpectOrderlyEnd(false, kBeforeTheLongTimeOutMs);
    EXPECT_NE(session_.ClientLog().find(std::string("connect failed: ")), std::string::npos) << Logs();
}

TEST_F(E2eFaultsTest, DropBeforeTheVersionReplyEndsTheStartAtOnce) {
    E2eOptions options;
    options.scenario = Scenario(R"({"id": 201001, "steps": [{"close": true}]})");
    options.requestTimeoutMs = kLongRequestMs;
    options.failurePauseMs = kShortPauseMs;
    if (!Start(options)) return;
    ExpectOrderlyEnd(false, kBeforeTheLongTimeOutMs);
    EXPECT_NE(session_.ClientLog().find(std::string("connect failed: ") + kBusyText), std::string::npos)
        << Logs();
}

TEST_F(E2eFaultsTest, DropAfterTheVersionReplyClosesTheNewFrame) {
    E2eOptions options;
    options.scenario = Scenario(R"({"id": 201001, "steps": [{"default": true}, {"close": true}]})");
    options.failurePauseMs = kShortPauseMs;
    if (!Start(options)) return;
    // Entering fails on the closed connection; its failure or the
    // lost-connection box closes the frame.
    DWORD start = GetTickCount();
    while (!session_.WaitEnd(200) && GetTickCount() - start < kE2eWaitMs)
        if (HWND box = session_.WaitBox(kDisconnectedText, 0)) E2eSession::Press(box, kBoxOk);
    ExpectOrderlyEnd(true);
    EXPECT_FALSE(HasReceived("200110")) << Logs();
}

TEST_F(E2eFaultsTest, DropAfterEnteringShowsTheBoxThenCloses) {
    E2eOptions options;
    options.scenario = Scenario(
        R"({"id": 200110, "steps": [{"default": true}, {"notify": 211025, "body": "2a000000"}, {"close": true, "delay_ms": 300}]})");
    if (!Start(options) || !WaitEntered()) return;
    AnswerLostConnectionBox();
    ExpectOrderlyEnd(true);
    EXPECT_NE(session_.ClientLog().find("connection lost (in a round: 0)"), std::string::npos) << Logs();
}

TEST_F(E2eFaultsTest, DropAtTheIsRunningRequestDoesNotWaitForItsTimeOut) {
    E2eOptions options;
    options.scenario =
        Scenario(std::string(kEnterThenForward) + R"(, {"id": 201130, "steps": [{"close": true}]})");
    options.requestTimeoutMs = kLongRequestMs;
    if (!Start(options) || !WaitEntered()) return;
    PostMessageA(session_.Frame(), WM_CLOSE, 0, 0);
    ExpectOrderlyEnd(true, kBeforeTheLongTimeOutMs);
}

// ---- frames in 1-byte writes

TEST_F(E2eFaultsTest, OneByteWritesMakeAWholeSession) {
    E2eOptions options;
    options.scenario = Scenario(kEnterThenForward, R"("write_size": 1)");
    if (!Start(options) || !WaitEntered()) return;
    EXPECT_EQ(FieldOf(session_.HallLog(), "FORWARD ", "value"), "42");
    PostMessageA(session_.Frame(), WM_CLOSE, 0, 0);
    ExpectOrderlyEnd(true);
    EXPECT_TRUE(ReceivedAfter("201130", "201120")) << Logs();
}

// ---- malformed frames and messages

// A frame the cutter or the checks refuse is a connection error: the
// lost-connection box, then the closing sequence.
class E2eMalformedFrameTest : public E2eFaultsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(E2eMalformedFrameTest, EndsTheConnectionWithTheBox) {
    E2eOptions options;
    options.scenario = Scenario(std::string(R"({"id": 200110, "steps": [{"default": true},
        {"notify": 211025, "body": "2a000000"},
        {"notify": 211025, "body": "2b000000", "corrupt": ")") +
                                GetParam() + R"(", "delay_ms": 200}]})");
    if (!Start(options) || !WaitEntered()) return;
    AnswerLostConnectionBox();
    ExpectOrderlyEnd(true);
    EXPECT_EQ(session_.HallLog().find("value=43"), std::string::npos) << "a malformed frame was dispatched";
}

INSTANTIATE_TEST_SUITE_P(EveryFrameCorruption, E2eMalformedFrameTest,
                         ::testing::Values("bad_crc", "bad_length", "zero_length", "huge_length",
                                           "bad_chunk_length", "bad_kind", "zero_msg"));

// Raw bytes that are no frame at all: a framing error, the same end.
TEST_F(E2eFaultsTest, RawGarbageEndsTheConnectionWithTheBox) {
    E2eOptions options;
    options.scenario = Scenario(
        R"({"id": 200110, "steps": [{"default": true}, {"notify": 211025, "body": "2a000000"},
            {"raw": "efbeaddeefbeaddeefbeaddeefbeadde", "delay_ms": 200, "write_size": 3}]})");
    if (!Start(options) || !WaitEntered()) return;
    AnswerLostConnectionBox();
    ExpectOrderlyEnd(true);
}

// A whole frame whose message does not decode is dropped; the connection and
// the game go on.
TEST_F(E2eFaultsTest, MessagesThatDoNotDecodeAreDroppedAndTheGameGoesOn) {
    E2eOptions options;
    options.scenario = Scenario(R"({"id": 200110, "steps": [{"default": true},
        {"notify": 211025, "body": "2a000000"},
        {"notify": 211025, "body": "2b000000", "corrupt": "truncated_stage", "delay_ms": 100},
        {"notify": 211025, "body": "2b000000", "corrupt": "bad_stage_length"},
        {"notify": 211025, "body": "2b000000", "corrupt": "bad_data_length"},
        {"notify": 211025, "body": "2c000000"}]})");
    if (!Start(options) || !WaitEntered()) return;
    ASSERT_TRUE(session_.WaitHall("value=44")) << Logs();
    EXPECT_EQ(session_.HallLog().find("value=43"), std::string::npos);
    EXPECT_TRUE(session_.WaitBox(kDisconnectedText, 0) == nullptr);
    PostMessageA(session_.Frame(), WM_CLOSE, 0, 0);
    ExpectOrderlyEnd(true);
    EXPECT_TRUE(ReceivedAfter("201130", "201120")) << Logs();
}

// A malformed version reply is a connection error during the start: no wait
// for the time-out, the busy text, the report without a window.
TEST_F(E2eFaultsTest, MalformedVersionReplyEndsTheStartAtOnce) {
    E2eOptions options;
    options.scenario = Scenario(
        R"({"id": 201001, "steps": [{"reply": 10, "body": "05000000000000000000000000000000000000000000000000000000", "corrupt": "bad_crc"}]})");
    options.requestTimeoutMs = kLongRequestMs;
    options.failurePauseMs = kShortPauseMs;
    if (!Start(options)) return;
    ExpectOrderlyEnd(false, kBeforeTheLongTimeOutMs);
    EXPECT_NE(session_.ClientLog().find(std::string("connect failed: ") + kBusyText), std::string::npos)
        << Logs();
}

// ---- the hall vanishing

TEST_F(E2eFaultsTest, HallVanishingWhileEnteredEndsTheClient) {
    E2eOptions options;
    options.scenario = Scenario(kEnterThenForward);
    if (!Start(options) || !WaitEntered()) return;
    ASSERT_TRUE(session_.HallControl("vanish"));
    ASSERT_TRUE(session_.WaitEnd()) << Logs();
    EXPECT_NE(session_.HallLog().find("CLIENT exit=0 ended=1"), std::string::npos) << Logs();
    EXPECT_NE(session_.ClientLog().find("the hall's window is gone"), std::string::npos) << Logs();
    // The message loop ends without the closing sequence: nobody to report to.
    EXPECT_TRUE(session_.WaitServer("CLOSED conn=1 by=peer")) << Logs();
    EXPECT_EQ(session_.HallLog().find("EXITREPORT"), std::string::npos);
}

TEST_F(E2eFaultsTest, HallVanishingBeforeTheStartDataEndsTheClient) {
    E2eOptions options;
    options.hallArguments = "--start none";
    if (!Start(options)) return;
    ASSERT_TRUE(session_.WaitHall("GAMEWINDOW ")) << Logs();
    ASSERT_TRUE(session_.HallControl("vanish"));
    ASSERT_TRUE(session_.WaitEnd()) << Logs();
    EXPECT_NE(session_.HallLog().find("CLIENT exit=0 ended=1"), std::string::npos) << Logs();
    EXPECT_FALSE(HasReceived("200110"));
}

// ---- another process on the desktop

std::string Hex(unsigned long long v) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", v);
    return text;
}

// The client's windows of a thread other than the frame's: the
// communication thread's wait dialog and hidden window.
struct ClientThreads {
    DWORD uiThread = 0;
    DWORD commThread = 0;
    HWND waitDialog = nullptr;
};

struct ThreadSearch {
    DWORD pid;
    ClientThreads* found;
};

BOOL CALLBACK FindCommThread(HWND window, LPARAM parameter) {
    auto* s = reinterpret_cast<ThreadSearch*>(parameter);
    DWORD owner = 0;
    DWORD thread = GetWindowThreadProcessId(window, &owner);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (owner == s->pid && std::string(name) == "#32770" && GetDlgItem(window, 1009) &&
        thread != s->found->uiThread) {
        s->found->commThread = thread;
        s->found->waitDialog = window;
    }
    return TRUE;
}

ClientThreads FindThreads(HWND frame, DWORD pid) {
    ClientThreads found;
    found.uiThread = GetWindowThreadProcessId(frame, nullptr);
    ThreadSearch search{pid, &found};
    EnumWindows(&FindCommThread, reinterpret_cast<LPARAM>(&search));
    return found;
}

// Forged pointers posted and sent to the frame, the communication thread and
// the wait dialog (a set-target naming another window, a quit, 2025 with
// 0x41414141): the client drops each with a log line, keeps relaying the
// server's messages to its frame and ends in order.
TEST_F(E2eFaultsTest, ForgedMessagesFromAnotherProcessChangeNothing) {
    E2eOptions options;
    options.scenario = Scenario(R"({"id": 200110, "steps": [{"default": true},
        {"notify": 211025, "body": "2a000000"},
        {"notify": 211025, "body": "2b000000", "delay_ms": 4000}]})");
    if (!Start(options) || !WaitEntered()) return;
    HWND frame = session_.Frame();
    ClientThreads threads = FindThreads(frame, session_.ClientPid());
    ASSERT_NE(threads.commThread, 0u) << "the wait dialog's thread";
    std::string f = Decimal(uintptr_t(frame)) + " ";
    std::string t = "thread " + Decimal(threads.commThread) + " ";
    std::string d = Decimal(uintptr_t(threads.waitDialog)) + " ";
    std::string hall = Decimal(uintptr_t(session_.HallWindow()));
    std::vector<std::string> commands;
    for (const char* how : {"post ", "send "}) {
        commands.push_back(how + f + "2025 0x41414141 0x42424242");
        commands.push_back(how + f + "34327 0x41414141 0");           // WM_NOTIFY_DOWNLOADED
        commands.push_back(how + f + "34328 0x41414141 0");           // WM_URL_OPENED
        commands.push_back(how + f + "34425 0x41414141 0x41414141");  // WM_SHOW_PLAYER_DETAILS
        commands.push_back(how + d + "34228 0x41414141 0");           // WM_SKIN_CHANGE to the wait dialog
    }
    commands.push_back(t + "2025 0x41414141 0x42424242");
    commands.push_back(t + "34125 " + hall + " 0");  // WM_COMM_SET_TARGET: another window
    commands.push_back(t + "34125 0 0");
    commands.push_back(t + "34128 0x41414141 3");  // WM_COMM_WAIT_TEXT
    commands.push_back(t + "34126 0 0");           // WM_COMM_QUIT
    commands.push_back(t + "34126 " + Hex(0x41414141) + " 0");
    std::string log = E2eSession::Poster(commands);
    EXPECT_EQ(log.find("ok=0"), std::string::npos) << log;
    // The server's next notification still reaches the frame (and the hall).
    ASSERT_TRUE(session_.WaitHall("value=43")) << Logs();
    std::string client = session_.ClientLog();
    for (const char* dropped :
         {"WM_NET_MESSAGE dropped", "WM_NOTIFY_DOWNLOADED: dropped", "WM_URL_OPENED: dropped",
          "WM_SHOW_PLAYER_DETAILS: dropped", "WM_SKIN_CHANGE: dropped", "WM_COMM_SET_TARGET: dropped",
          "WM_COMM_WAIT_TEXT: dropped", "WM_COMM_QUIT: dropped"})
        EXPECT_NE(client.find(dropped), std::string::npos) << dropped << "\n" << client;
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ExpectOrderlyEnd(true);
    EXPECT_TRUE(ReceivedAfter("201130", "201120")) << Logs();
}

// An "end task" sends WM_CLOSE to every top-level window of the client, the
// socket's hidden "Pxn Socket Window" among them. That window stays: the
// client sees the 201130 reply (here: a game is running, so it asks), says
// goodbye with 201120 and reports to the hall.
TEST_F(E2eFaultsTest, EndTaskStillSeesTheIsRunningReplyAndSaysGoodbye) {
    E2eOptions options;
    options.scenario =
        Scenario(std::string(kEnterThenForward) + R"(, {"id": 201130, "steps": [{"reply": 210030}]})");
    if (!Start(options) || !WaitEntered()) return;
    std::string log = E2eSession::Poster({"closeall " + Decimal(session_.ClientPid())});
    EXPECT_NE(log.find("CLOSEALL windows="), std::string::npos) << log;
    EXPECT_EQ(log.find("CLOSEALL windows=0"), std::string::npos) << log;
    // The reply was seen: the question of a running game.
    HWND box = session_.WaitBox(kExitQuestionText);
    ASSERT_NE(box, nullptr) << "the 201130 reply was not seen\n" << Logs();
    E2eSession::Press(box, kBoxOk);
    ExpectOrderlyEnd(true);
    EXPECT_TRUE(ReceivedAfter("201130", "201120")) << Logs();
}

// ---- every private message of every window, forged

// The client's windows that take private messages, found from outside as
// any program could: by their controls' ids and classes.
struct ClientPanes {
    HWND chat = nullptr, player = nullptr, advert = nullptr, web = nullptr, operate = nullptr;
    HWND socket = nullptr;
    HWND history = nullptr;  // the chat's lines
};

BOOL CALLBACK FindPaneChild(HWND child, LPARAM parameter) {
    auto* panes = reinterpret_cast<ClientPanes*>(parameter);
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    int id = GetDlgCtrlID(child);
    if (id == IDC_CHAT_HISTORY && _strnicmp(name, "RichEdit", 8) == 0) {
        panes->history = child;
        panes->chat = GetParent(child);
    }
    if (id == 135) {
        panes->web = child;
        panes->advert = GetParent(child);
    }
    if (id == 1004 && GetDlgItem(GetParent(child), 1001)) panes->operate = GetParent(child);
    if (std::string(name) == "SysListView32" && !panes->player) panes->player = GetParent(child);
    return TRUE;
}

struct OtherList {
    HWND advert, found;
};

BOOL CALLBACK FindOtherList(HWND child, LPARAM p) {
    auto* o = reinterpret_cast<OtherList*>(p);
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    if (std::string(name) == "SysListView32" && GetParent(child) != o->advert) {
        o->found = GetParent(child);
        return FALSE;
    }
    return TRUE;
}

struct PopupCount {
    DWORD pid;
    int* quit;
    int* look;
};

BOOL CALLBACK CountPopups(HWND window, LPARAM p) {
    auto* c = reinterpret_cast<PopupCount*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != c->pid) return TRUE;
    if (GetDlgItem(window, IDC_QUIT_REASON))
        ++*c->quit;
    else if (GetDlgItem(window, IDC_LOOK_CARD_AGREE))
        ++*c->look;
    return TRUE;
}

ClientPanes FindPanes(HWND frame, DWORD pid) {
    ClientPanes panes;
    EnumChildWindows(frame, &FindPaneChild, reinterpret_cast<LPARAM>(&panes));
    // The score list beside the web control is the advert pane's, not the player list.
    if (panes.player == panes.advert) {
        panes.player = nullptr;
        OtherList other{panes.advert, nullptr};
        EnumChildWindows(frame, &FindOtherList, reinterpret_cast<LPARAM>(&other));
        panes.player = other.found;
    }
    for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, "Pxn Socket Window", nullptr)) != nullptr;) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid) panes.socket = w;
    }
    return panes;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Every private message id of every window class of the client, posted and
// sent by another process with forged values (pointers, -1, huge indexes):
// the client stays up, sends nothing to the server for any of them, keeps its
// connection and ends in order. No pane enters the game again: no welcome
// line in the chat, the player list as it was, no further entry of a pane
// (the advert's navigation and the chat's notice download come with theirs).
// The skin menu's message (1828) opens that menu whatever it carries and is
// left out.
TEST_F(E2eFaultsTest, EveryPrivateMessageOfEveryWindowForgedChangesNothing) {
    // The first close finds a game running in a room that forbids leaving:
    // its box shows once every message posted before the close was taken.
    E2eOptions options;
    options.scenario = Scenario(std::string(kEnterThenForward) +
                                R"(, {"id": 201130, "nth": 1, "steps": [{"reply": 210030}]})");
    options.hallArguments = "--options-a 16384";  // kRoomANoLeave
    if (!Start(options) || !WaitEntered()) return;
    // The advert pane's entry is posted: it is the last of the entry.
    ASSERT_TRUE(session_.WaitClientLog("CGameAdvertisingView: game entered")) << Logs();
    HWND frame = session_.Frame();
    DWORD pid = session_.ClientPid();
    ClientThreads threads = FindThreads(frame, pid);
    ClientPanes panes = FindPanes(frame, pid);
    HWND table = session_.TablePane();
    ASSERT_NE(panes.chat, nullptr);
    ASSERT_NE(panes.player, nullptr);
    ASSERT_NE(panes.advert, nullptr);
    ASSERT_NE(panes.web, nullptr);
    ASSERT_NE(panes.operate, nullptr);
    ASSERT_NE(panes.socket, nullptr);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(threads.commThread, 0u);
    ASSERT_NE(panes.history, nullptr);
    HWND playerList = FindWindowExA(panes.player, nullptr, "SysListView32", nullptr);
    ASSERT_NE(playerList, nullptr);
    constexpr int kPlayerColumns = 5;
    const char kWelcome[] = "欢迎来到";
    const size_t welcomes = Occurrences(E2eSession::WindowText(panes.history), kWelcome);
    ASSERT_EQ(welcomes, 1u) << E2eSession::WindowText(panes.history);
    const std::vector<std::vector<std::string>> players = session_.ListRows(playerList, kPlayerColumns);
    ASSERT_FALSE(players.empty());
    const size_t entries = Occurrences(session_.ClientLog(), ": game entered");
    const struct {
        HWND window;  // null: the thread below
        DWORD thread;
        unsigned message;
    } targets[] = {
        {panes.chat, 0, 34227},                // WM_CHAT_CLEAR (first: a line added later stays)
        {frame, 0, 2025},                      // WM_NET_MESSAGE
        {frame, 0, 34225},                     // WM_GAME_ENTERED
        {frame, 0, 34325},                     // WM_HALL_START
        {frame, 0, 34326},                     // WM_ENTER_GAME
        {frame, 0, 34327},                     // WM_NOTIFY_DOWNLOADED
        {frame, 0, 34328},                     // WM_URL_OPENED
        {frame, 0, 34228},                     // WM_SKIN_CHANGE
        {frame, 0, 34425},                     // WM_SHOW_PLAYER_DETAILS
        {panes.chat, 0, 34225},                // WM_GAME_ENTERED
        {panes.player, 0, 34225},              // WM_GAME_ENTERED
        {table, 0, 34225},                     // WM_GAME_ENTERED
        {panes.operate, 0, 34225},             // WM_GAME_ENTERED
        {panes.chat, 0, 34229},                // WM_CHAT_APPEND
        {panes.chat, 0, 34230},                // WM_CHAT_SET_INPUT
        {panes.chat, 0, 34231},                // WM_CHAT_FACE
        {panes.chat, 0, 34232},                // WM_CHAT_LINK
        {panes.player, 0, 34426},              // WM_LOOKCARD_ANSWER
        {panes.player, 0, 36128},              // WM_QUIT_REQUEST_ANSWER
        {panes.advert, 0, 34225},              // WM_GAME_ENTERED (a handed-over address here)
        {panes.advert, 0, 34234},              // WM_ADVERT_URL
        {panes.web, 0, 34233},                 // WM_HTML_NAVIGATE
        {threads.waitDialog, 0, 34228},        // WM_SKIN_CHANGE
        {panes.socket, 0, 11025},              // the socket's notification
        {nullptr, threads.commThread, 34125},  // WM_COMM_SET_TARGET
        {nullptr, threads.commThread, 34128},  // WM_COMM_WAIT_TEXT
        {nullptr, threads.commThread, 34126},  // WM_COMM_QUIT
        {nullptr, GetWindowThreadProcessId(panes.socket, nullptr), 11026},  // the socket's ready ping
    };
    const struct {
        unsigned long long wParam, lParam;
    } values[] = {{0x41414141, 0x41414141}, {~0ull, 1}, {0x7FFFFFFF, 0}, {0, 0x20}, {0x10000, ~0ull}};
    std::vector<std::string> commands;
    for (const auto& target : targets) {
        for (const auto& v : values) {
            std::string args = std::to_string(target.message) + " " + Hex(v.wParam) + " " + Hex(v.lParam);
            if (target.window) {
                commands.push_back("post " + Decimal(uintptr_t(target.window)) + " " + args);
                commands.push_back("send " + Decimal(uintptr_t(target.window)) + " " + args);
            } else {
                commands.push_back("thread " + Decimal(target.thread) + " " + args);
            }
        }
    }
    // Socket handles are small multiples of 4: every one up to 0x400, claiming an end or an error.
    for (unsigned long long s = 0; s <= 0x400; s += 4) {
        commands.push_back("post " + Decimal(uintptr_t(panes.socket)) + " 11025 " + Hex(s) + " 0x20");
        commands.push_back("post " + Decimal(uintptr_t(panes.socket)) + " 11025 " + Hex(s) + " 0x27450001");
    }
    // A command line holds some 32,000 characters: the poster runs per slice.
    constexpr size_t kSlice = 250;
    for (size_t first = 0; first < commands.size(); first += kSlice) {
        std::vector<std::string> slice(
            commands.begin() + std::ptrdiff_t(first),
            commands.begin() + std::ptrdiff_t(std::min(first + kSlice, commands.size())));
        std::string log = E2eSession::Poster(slice);
        EXPECT_EQ(log.find("ok=0"), std::string::npos) << log;
    }
    // Still up and answering: the frame answers, the connection holds, the end is orderly.
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_NORMAL, kE2eWaitMs, &result), 0);
    std::string client = session_.ClientLog();
    for (const char* dropped : {"WM_CHAT_APPEND: dropped", "WM_CHAT_SET_INPUT: dropped",
                                "WM_CHAT_LINK: dropped", "WM_CHAT_FACE: dropped", "answer 34426 dropped"})
        EXPECT_NE(client.find(dropped), std::string::npos) << dropped << "\n" << client;
    EXPECT_EQ(client.find("connection lost"), std::string::npos) << client;
    EXPECT_NE(client.find("WM_GAME_ENTERED dropped by"), std::string::npos) << client;
    PostMessageA(frame, WM_CLOSE, 0, 0);
    HWND box = session_.WaitBox(kExitForbiddenText);
    ASSERT_NE(box, nullptr) << "the first close was not refused\n" << Logs();
    // (A forged WM_CHAT_CLEAR may have emptied the chat: it adds no line.)
    EXPECT_LE(Occurrences(E2eSession::WindowText(panes.history), kWelcome), welcomes)
        << E2eSession::WindowText(panes.history);
    EXPECT_EQ(session_.ListRows(playerList, kPlayerColumns), players);
    E2eSession::Press(box, kBoxOk);  // the window stays, whether pressed or counted out
    for (DWORD start = GetTickCount(); IsWindow(box) && GetTickCount() - start < kE2eWaitMs;) Sleep(20);
    ASSERT_FALSE(IsWindow(box));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ExpectOrderlyEnd(true);
    for (const char* answer : {"221052", "400007", "201210", "201211"})
        EXPECT_FALSE(HasReceived(answer)) << answer << "\n" << Logs();
    EXPECT_TRUE(ReceivedAfter("201130", "201120")) << Logs();
    // Every forged message came before the close: the whole log tells of no second entry.
    EXPECT_EQ(Occurrences(session_.ClientLog(), ": game entered"), entries) << session_.ClientLog();
}

// Another process posts WM_QUIT to the socket window's thread or to a window
// of the communication thread. Either way the connection ends as when the
// server closes it: the lost-connection box, then the closing sequence and
// the report to the hall.
class E2eForeignQuitTest : public E2eFaultsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(E2eForeignQuitTest, ShowsTheLostConnectionBoxAndReports) {
    E2eOptions options;
    options.scenario = Scenario(kEnterThenForward);
    if (!Start(options) || !WaitEntered()) return;
    HWND frame = session_.Frame();
    DWORD pid = session_.ClientPid();
    std::string command;
    if (std::string(GetParam()) == "socket thread") {
        HWND socket = FindPanes(frame, pid).socket;
        ASSERT_NE(socket, nullptr);
        command = "thread " + Decimal(GetWindowThreadProcessId(socket, nullptr));
    } else {
        HWND dialog = FindThreads(frame, pid).waitDialog;
        ASSERT_NE(dialog, nullptr);
        command = "post " + Decimal(uintptr_t(dialog));
    }
    std::string log = E2eSession::Poster({command + " 18 0 0"});  // WM_QUIT
    EXPECT_EQ(log.find("ok=0"), std::string::npos) << log;
    AnswerLostConnectionBox();
    ExpectOrderlyEnd(true);
    EXPECT_NE(session_.ClientLog().find("connection lost (in a round: 0)"), std::string::npos) << Logs();
}

INSTANTIATE_TEST_SUITE_P(EitherThread, E2eForeignQuitTest,
                         ::testing::Values("socket thread", "communication thread's window"));

// Another process posts WM_QUIT to the UI thread itself, or to the frame:
// the client takes it as a close of the frame and runs its closing sequence
// (the question whether a game runs, the leave, the report to the hall)
// instead of ending on the spot.
class E2eForeignUiQuitTest : public E2eFaultsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(E2eForeignUiQuitTest, ClosesTheFrameInOrder) {
    E2eOptions options;
    options.scenario = Scenario(kEnterThenForward);
    if (!Start(options) || !WaitEntered()) return;
    HWND frame = session_.Frame();
    std::string to = std::string(GetParam()) == "UI thread"
                         ? "thread " + Decimal(GetWindowThreadProcessId(frame, nullptr))
                         : "post " + Decimal(uintptr_t(frame));
    std::string log = E2eSession::Poster({to + " 18 0 0"});  // WM_QUIT
    EXPECT_EQ(log.find("ok=0"), std::string::npos) << log;
    ExpectOrderlyEnd(true);
    EXPECT_TRUE(ReceivedAfter("201130", "201120")) << Logs();
    EXPECT_NE(session_.ClientLog().find("WM_QUIT not posted by this program"), std::string::npos) << Logs();
    EXPECT_NE(session_.ClientLog().find("the frame closes"), std::string::npos) << Logs();
}

INSTANTIATE_TEST_SUITE_P(ThreadOrFrame, E2eForeignUiQuitTest, ::testing::Values("UI thread", "frame window"));

// A flood of every notification that opens a window: quit requests from a
// player and from strangers, look-card asks, server texts and the other note
// boxes. The client keeps one popup per asker, a few boxes of a kind, and
// still relays the server's next message.
TEST_F(E2eFaultsTest, AFloodOfWindowOpeningNotificationsLeavesFewWindows) {
    // Each box takes its time to make here: a few beyond the limit show it.
    constexpr int kAskFlood = 200;
    constexpr int kBoxFlood = 4;
    auto body = [](int32_t word, const std::string& text, size_t at, size_t size) {
        std::vector<uint8_t> bytes(size, 0);
        for (int i = 0; i < 4; ++i) bytes[size_t(i)] = uint8_t(uint32_t(word) >> (8 * i));
        std::memcpy(bytes.data() + at, text.data(), text.size());
        return HexOf(bytes.data(), bytes.size());
    };
    std::string steps = R"({"default": true}, {"notify": 211025, "body": "2a000000"})";
    const struct {
        uint32_t id;
        std::string hex;
        int times;
    } notes[] = {
        {400006, body(1002, "reason", 16, 80), kAskFlood},
        {400006, body(0x41414141, "reason", 16, 80), kAskFlood},
        {221050, body(1002, "", 4, 8), kAskFlood},
        {221050, body(1003, "", 4, 8), kAskFlood},
        {211138, body(0, "server text", 8, 64), kBoxFlood},
        {211110, body(1002, "", 4, 16), kBoxFlood / 2},
        {211136, body(0, "", 4, 16), kBoxFlood / 2},
    };
    for (int i = 0; i < kAskFlood; ++i)
        for (const auto& note : notes)
            if (i < note.times)
                steps += R"(, {"notify": )" + std::to_string(note.id) + R"(, "body": ")" + note.hex + "\"}";
    steps += R"(, {"notify": 211025, "body": "2b000000"})";
    E2eOptions options;
    options.scenario = Scenario(R"({"id": 200110, "steps": [)" + steps + "]}");
    if (!Start(options) || !WaitEntered()) return;
    // The marker after the flood reaches the hall: every notification before it was handled.
    // Some 20 s on a quiet machine; a loaded one of two cores takes several times that.
    constexpr DWORD kFloodHandledMs = 5 * kE2eWaitMs;
    ASSERT_TRUE(session_.WaitHall("value=43", kFloodHandledMs)) << Logs();
    HWND frame = session_.Frame();
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_NORMAL, kE2eWaitMs, &result), 0);
    int quitPopups = 0, lookPopups = 0, boxes = 0;
    for (HWND window : session_.ClientWindows("#32770"))
        if (GetDlgItem(window, 1010)) ++boxes;
    PopupCount count{session_.ClientPid(), &quitPopups, &lookPopups};
    EnumWindows(&CountPopups, reinterpret_cast<LPARAM>(&count));
    // A popup sinks after its 30 s: then the next ask may open one again.
    EXPECT_LE(quitPopups, 2) << "one per asker, a stranger too";
    EXPECT_LE(lookPopups, 2) << "one per asker";
    EXPECT_GE(boxes, 1);
    EXPECT_LE(boxes, 3) << "the note boxes are of one kind";
    std::string client = session_.ClientLog();
    for (const char* limit :
         {"ask 36128 dropped: a popup for 1002 is open", "ask 36128 dropped: a popup for 1094795585 is open",
          "ask 34426 dropped: a popup for", "the oldest is replaced"})
        EXPECT_NE(client.find(limit), std::string::npos) << limit;
    EXPECT_TRUE(IsWindow(frame));
    char dir[MAX_PATH] = {};
    if (GetEnvironmentVariableA("MRLK_SHOT_DIR", dir, sizeof dir)) {
        EXPECT_TRUE(SaveClientBmp(GetDesktopWindow(), std::string(dir) + "\\after_flood.bmp"));
    }
}

}  // namespace
