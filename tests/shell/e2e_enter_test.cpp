// End to end: the test game server and the hall stand-in as real processes;
// the hall starts Mrlk.exe, which connects, checks its version, makes the
// game window and enters the game. A notification after entering reaches the
// dispatcher (it forwards to the hall). Closing the window leaves the table,
// reports to the hall and ends the program. A program folder without one of
// its deployment keys or its table pictures ends before it enters.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/media/resource_manager.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/temp_folder.h"
#include "tests/shell/e2e_session.h"

namespace {

// The little-endian word at offset of a hex body; -1 when the body is shorter.
int64_t WordAt(const std::string& hex, size_t offset) {
    if (hex.size() < 2 * (offset + 4)) return -1;
    uint32_t v = 0;
    for (int b = 3; b >= 0; --b)
        v = v << 8 | uint32_t(std::stoul(hex.substr(2 * (offset + size_t(b)), 2), nullptr, 16));
    return int64_t(v);
}

// A copy of the process's program folder for one client run, changed by the test.
std::string ClientFolderCopy() {
    std::string copy = FreshTempFolder("mrlk-e2e-client-");
    return CopyProgramFolder(::ProgramFolder(), copy) ? copy : std::string();
}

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
    // The room's words of the command line (12 to 14) and of the start data
    // (+304, the enter request's value) all differ.
    options_.hallArguments = "--options-a 4608 --options-b 4864 --word14 1414 --enter-value 30411";
    std::string why;
    ASSERT_TRUE(session_.Start(options_, &why)) << why;

    ASSERT_TRUE(session_.WaitServer(" id=200110 ")) << session_.ServerLog() << session_.HallLog();
    std::vector<std::string> enters = session_.ServerLines("RECV");
    std::string enter;
    for (const std::string& line : enters)
        if (line.find(" id=200110 ") != std::string::npos) enter = line;
    EXPECT_EQ(FieldOf(enter, "RECV", "len"), "108") << enter;
    EXPECT_EQ(WordAt(FieldOf(enter, "RECV", "body"), 88), 30411) << enter;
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

// The hall's wparam carries nothing: a hall that sends its records with
// wparam 0 still gets the client into the room.
TEST_F(E2eEnterTest, AHallPassingNoWindowInWparamGetsTheClientIn) {
    options_.hallArguments = "--zero-wparam";
    std::string why;
    ASSERT_TRUE(session_.Start(options_, &why)) << why;
    ASSERT_TRUE(session_.WaitServer(" id=200110 ")) << session_.ServerLog() << session_.HallLog();
    std::string hall = session_.HallLog();
    EXPECT_EQ(FieldOf(hall, "SENT code=1 ", "from"), "0") << hall;
    EXPECT_EQ(FieldOf(hall, "SENT code=1 ", "ok"), "1") << hall;
    ASSERT_TRUE(session_.WaitHall("FORWARD ")) << session_.HallLog();
    PostMessageA(session_.Frame(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(session_.WaitEnd(30000)) << "the client did not end";
    EXPECT_NE(session_.HallLog().find("CLIENT exit=0"), std::string::npos) << session_.HallLog();
}

// A client folder whose deployment key is missing, not 256 hex digits or
// zero where its cipher reads (all of it, or the first 16 bytes before a set
// tail): the box says so, the hall gets the report, and the server sees no
// connection at all (nothing goes out unenciphered or under a zero key).
TEST_F(E2eEnterTest, AMissingOrMalformedKeyEndsTheStartBeforeAnyConnection) {
    const std::string zeros(256, '0');
    std::string zeroCipherBytes(256, 'A');
    zeroCipherBytes.replace(0, 32, 32, '0');
    struct Case {
        const char* key;
        const char* value;  // null: the key is removed
        const char* boxText;
    } cases[] = {
        {"ChannelKey", nullptr, "通信密钥缺失或有误"},
        {"ChannelKey", "00112233445566778899AABBCCDDEEFG", "通信密钥缺失或有误"},
        {"ChannelKey", zeros.c_str(), "通信密钥缺失或有误"},
        {"ChannelKey", zeroCipherBytes.c_str(), "通信密钥缺失或有误"},
        {"HallKey", nullptr, "大厅密钥缺失或有误"},
        {"HallKey", zeros.c_str(), "大厅密钥缺失或有误"},
        {"HallKey", zeroCipherBytes.c_str(), "大厅密钥缺失或有误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + (c.value ? c.value : "(none)"));
        E2eOptions options;
        options.clientFolder = ClientFolderCopy();
        ASSERT_FALSE(options.clientFolder.empty());
        ASSERT_TRUE(WritePrivateProfileStringA("DEPLOY", c.key, c.value,
                                               (options.clientFolder + "Mrlk.ini").c_str()));
        {
            E2eSession session;
            std::string why;
            ASSERT_TRUE(session.Start(options, &why)) << why;
            HWND box = session.WaitBox(c.boxText, 30000);
            ASSERT_NE(box, nullptr) << session.HallLog() << session.ClientLog();
            E2eSession::Press(box, IDOK);
            ASSERT_TRUE(session.WaitEnd(30000)) << "the client did not end";
            std::string hall = session.HallLog();
            EXPECT_EQ(FieldOf(hall, "EXITREPORT ", "code"), "2") << hall;
            EXPECT_EQ(FieldOf(hall, "EXITREPORT ", "from"), "0") << hall;
            EXPECT_EQ(hall.find("GAMEWINDOW "), std::string::npos) << hall;
            EXPECT_EQ(session.ServerLog().find("CONNECT "), std::string::npos) << session.ServerLog();
            EXPECT_NE(session.ClientLog().find(std::string(c.key) + " missing or malformed"),
                      std::string::npos)
                << session.ClientLog();
        }
        RemoveFolderTree(options.clientFolder);
    }
}

// The texts of a window's static children (a system message box's text).
std::string StaticTexts(HWND box) {
    std::string texts;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, "Static") != 0) continue;
        char text[1024] = {};
        GetWindowTextA(child, text, sizeof text);
        texts += text;
    }
    return texts;
}

// Without skins\Common the scene's first picture cannot be loaded: the
// engine's fatal box names it and the program ends, before it enters.
TEST_F(E2eEnterTest, WithoutTheCommonPicturesTheProgramEndsBeforeEntering) {
    options_.clientFolder = ClientFolderCopy();
    ASSERT_FALSE(options_.clientFolder.empty());
    RemoveFolderTree(options_.clientFolder + "skins\\Common");
    std::string why;
    ASSERT_TRUE(session_.Start(options_, &why)) << why;
    HWND box = nullptr;
    std::string text;
    for (DWORD start = GetTickCount(); !box && GetTickCount() - start < 30000; Sleep(50))
        for (HWND window : session_.ClientWindows("#32770")) {
            text = StaticTexts(window);
            if (text.find("未能正确的载入,请重新下载游戏!") != std::string::npos) box = window;
        }
    ASSERT_NE(box, nullptr) << session_.HallLog() << session_.ClientLog();
    EXPECT_EQ(text.find("资源:"), 0u) << text;
    EXPECT_NE(text.find("skins\\common\\"), std::string::npos) << text;
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(session_.WaitEnd(30000)) << "the client did not end";
    EXPECT_TRUE(session_.ClientExitedWith(kFatalResourceExitCode)) << session_.HallLog();
    EXPECT_NE(session_.ClientLog().find("资源载入错误:"), std::string::npos) << session_.ClientLog();
    EXPECT_EQ(session_.ServerLog().find(" id=200110 "), std::string::npos) << session_.ServerLog();
    RemoveFolderTree(options_.clientFolder);
}

}  // namespace
