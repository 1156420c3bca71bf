// End to end: the test game server and the hall stand-in as real processes;
// the hall starts Mrlk.exe, which connects, checks its version, makes the
// game window and enters the game. A notification after entering reaches the
// dispatcher (it forwards to the hall). Closing the window leaves the table,
// reports to the hall and ends the program.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <string>
#include <vector>

#include "tests/shell/e2e_session.h"

namespace {

class E2eEnterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why = E2eSession::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        // After entering, the server sends a notification for the hall (211025 with 42).
        options_.scenario =
            R"({"rules": [{"id": 200110, "steps": [{"default": true}, {"notify": 211025, "body": "2a000000"}]}]})";
    }

    E2eOptions options_;
    E2eSession session_;
};

TEST_F(E2eEnterTest, HallStartsTheClientWhichEntersAndLeavesOnClose) {
    std::string why;
    ASSERT_TRUE(session_.Start(options_, &why)) << why;

    ASSERT_TRUE(session_.WaitServer(" id=200110 ")) << session_.ServerLog() << session_.HallLog();
    ASSERT_TRUE(session_.WaitHall("FORWARD ")) << session_.HallLog();
    std::string hall = session_.HallLog();
    HWND frame = reinterpret_cast<HWND>(LONG_PTR(std::atoll(FieldOf(hall, "GAMEWINDOW ", "frame").c_str())));
    ASSERT_TRUE(IsWindow(frame)) << hall;
    EXPECT_EQ(FieldOf(hall, "FORWARD ", "frame"), FieldOf(hall, "GAMEWINDOW ", "frame"));
    EXPECT_EQ(FieldOf(hall, "FORWARD ", "value"), "42");
    char caption[64] = {};
    GetWindowTextA(frame, caption, sizeof caption);
    EXPECT_STREQ(caption, "E2E");
    EXPECT_TRUE(IsWindowVisible(frame));

    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(session_.WaitEnd(30000)) << "the client did not end";
    hall = session_.HallLog();
    std::string server = session_.ServerLog();

    // The server saw the version check, the enter request, then the close sequence.
    std::vector<std::string> order = {" id=201001 ", " id=200110 ", " id=201130 ", " id=201120 "};
    size_t at = 0;
    for (const std::string& id : order) {
        size_t found = server.find("RECV", at);
        while (found != std::string::npos &&
               server.substr(found, server.find('\n', found) - found).find(id) == std::string::npos)
            found = server.find("RECV", found + 4);
        ASSERT_NE(found, std::string::npos) << id << " missing or out of order:\n" << server;
        at = found + 4;
    }
    EXPECT_EQ(FieldOf(hall, "EXITREPORT ", "code"), "2") << hall;
    EXPECT_EQ(FieldOf(hall, "EXITREPORT ", "from"), FieldOf(hall, "GAMEWINDOW ", "frame"));
    EXPECT_NE(hall.find("CLIENT exit=0"), std::string::npos) << hall;

    // The panes took the game entry.
    std::string log = session_.ClientLog();
    EXPECT_NE(log.find("game entered"), std::string::npos) << log;
    // (the chat pane's welcome is read back from the pane by the chat's own end-to-end test)
    for (const char* pane : {"CMJGamePlayerView: game entered", "CGameAdvertisingView: game entered"})
        EXPECT_NE(log.find(pane), std::string::npos) << pane << "\n" << log;
}

}  // namespace
