// End to end: the test game server and the hall stand-in as real processes;
// the hall starts Mrlk.exe, which connects, checks its version, makes the
// game window and enters the game. A notification after entering reaches the
// dispatcher (it forwards to the hall). Closing the window leaves the table,
// reports to the hall and ends the program.
#include <gtest/gtest.h>

#include "tests/shell/e2e_fixture.h"

namespace {

using namespace e2e;

class E2eEnterTest : public E2eClientTest {
protected:
    // After entering, the server sends a notification for the hall (211025 with 42).
    std::string Scenario() override
    {
        return R"({"rules": [{"id": 200110, "steps": [{"default": true}, {"notify": 211025, "body": "2a000000"}]}]})";
    }
    const char* FolderPrefix() override { return "mrlk-e2e-enter-"; }
};

TEST_F(E2eEnterTest, HallStartsTheClientWhichEntersAndLeavesOnClose)
{
    int port = StartServer();
    ASSERT_GT(port, 0) << ReadAll(serverLog_);
    auto logsBefore = LogSizes(program_);
    ASSERT_TRUE(StartHall(port));

    ASSERT_TRUE(WaitForText(serverLog_, " id=200110 ")) << ReadAll(serverLog_) << ReadAll(hallLog_);
    ASSERT_TRUE(WaitForText(hallLog_, "FORWARD ")) << ReadAll(hallLog_);
    std::string hall = ReadAll(hallLog_);
    HWND frame = reinterpret_cast<HWND>(LONG_PTR(std::atoll(FieldOf(hall, "GAMEWINDOW ", "frame").c_str())));
    ASSERT_TRUE(IsWindow(frame)) << hall;
    EXPECT_EQ(FieldOf(hall, "FORWARD ", "frame"), FieldOf(hall, "GAMEWINDOW ", "frame"));
    EXPECT_EQ(FieldOf(hall, "FORWARD ", "value"), "42");
    char caption[64] = {};
    GetWindowTextA(frame, caption, sizeof caption);
    EXPECT_STREQ(caption, "E2E");
    EXPECT_TRUE(IsWindowVisible(frame));

    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(hall_.hProcess, 30000), WAIT_OBJECT_0) << "the client did not end";
    hall = ReadAll(hallLog_);
    std::string server = ReadAll(serverLog_);

    // The server saw the version check, the enter request, then the close sequence.
    std::vector<std::string> order = {" id=201001 ", " id=200110 ", " id=201130 ", " id=201120 "};
    size_t at = 0;
    for (const std::string& id : order) {
        size_t found = server.find("RECV", at);
        while (found != std::string::npos && server.substr(found, server.find('\n', found) - found).find(id) == std::string::npos)
            found = server.find("RECV", found + 4);
        ASSERT_NE(found, std::string::npos) << id << " missing or out of order:\n" << server;
        at = found + 4;
    }
    EXPECT_EQ(FieldOf(hall, "EXITREPORT ", "code"), "2") << hall;
    EXPECT_EQ(FieldOf(hall, "EXITREPORT ", "from"), FieldOf(hall, "GAMEWINDOW ", "frame"));
    EXPECT_NE(hall.find("CLIENT exit=0"), std::string::npos) << hall;

    // The panes took the game entry.
    std::string log = Appended(program_, logsBefore);
    EXPECT_NE(log.find("game entered"), std::string::npos) << log;
    // (the chat pane's own entry shows in its history: e2e_chat_test)
    for (const char* pane : {"CMJGamePlayerView: game entered", "CGameAdvertisingView: game entered"})
        EXPECT_NE(log.find(pane), std::string::npos) << pane << "\n" << log;
}

}  // namespace

