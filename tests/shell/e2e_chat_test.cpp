// End to end, the chat: the hall stand-in starts Mrlk.exe against the test
// game server. After entering, the server's chat notification shows in the
// chat pane (read back from the running client's rich-edit control); a line
// typed into the pane's input box and sent with Enter reaches the server
// byte for byte, and the server's echo of it shows in the pane too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "net/machine_identity.h"
#include "shell/controls/chat_markup.h"
#include "tests/shell/e2e_fixture.h"

namespace {

using namespace e2e;

constexpr int32_t kHallUser = 1001;  // the hall stand-in's defaults
constexpr int32_t kHallRoom = 1;
constexpr int32_t kHallTable = 6;
constexpr int32_t kHallChair = 0;
constexpr int32_t kOtherPlayer = 1002;

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

void Put32(std::vector<uint8_t>& body, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) body[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

// A chat body: the header of the speaker (or the speaker alone), the machine id, the text at +48.
std::vector<uint8_t> ChatBody(int32_t userId, const std::string& text, bool header,
                              const std::string& machine) {
    std::vector<uint8_t> body(128, 0);
    Put32(body, 0, userId);
    if (header) {
        Put32(body, 4, kHallRoom);
        Put32(body, 8, kHallTable);
        Put32(body, 12, kHallChair);
        std::memcpy(body.data() + 16, machine.data(), machine.size());
    }
    std::memcpy(body.data() + 48, text.data(), text.size());
    return body;
}

const char kServerLine[] = "大家好<c=255>红";

struct ChildSearch {
    int id;
    HWND found;
};

BOOL CALLBACK FindById(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<ChildSearch*>(param);
    if (GetDlgCtrlID(child) == search->id) {
        char cls[32] = {};
        GetClassNameA(child, cls, sizeof cls);
        if (search->id != 1005 || _strnicmp(cls, "RichEdit", 8) == 0) {
            search->found = child;
            return FALSE;
        }
    }
    return TRUE;
}

// The client's main frame, as the hall stand-in logged it.
HWND ClientFrame(const std::string& hallLog) {
    return reinterpret_cast<HWND>(
        LONG_PTR(std::atoll(FieldOf(ReadAll(hallLog), "GAMEWINDOW ", "frame").c_str())));
}

// The chat history (control 1005, a rich-edit control) in the client's frame, or null.
HWND ChatHistory(HWND frame) {
    ChildSearch search = {1005, nullptr};
    EnumChildWindows(frame, FindById, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The text of a window of the client, through WM_GETTEXT (marshalled between
// processes). The rich-edit control answers WM_GETTEXTLENGTH with 0 across
// processes here, so the buffer is a generous one.
std::string WindowText(HWND window) {
    std::vector<char> buffer(65536, 0);
    DWORD_PTR got = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                        SMTO_ABORTIFHUNG, 5000, &got);
    std::string text(buffer.data());
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

bool WaitForWindowText(HWND window, const std::string& text, std::string* last, DWORD ceilingMs = 20000) {
    DWORD start = GetTickCount();
    for (;;) {
        *last = WindowText(window);
        if (last->find(text) != std::string::npos) return true;
        if (GetTickCount() - start > ceilingMs) return false;
        Sleep(100);
    }
}

class E2eChatTest : public E2eClientTest {
protected:
    // After entering, another player's chat line arrives.
    std::string Scenario() override {
        std::string body = Hex(ChatBody(kOtherPlayer, kServerLine, false, ""));
        return R"({"rules": [{"id": 200110, "steps": [{"default": true}, {"notify": 201210, "delay_ms": 300, "body": ")" +
               body + R"("}]}]})";
    }
    const char* FolderPrefix() override { return "mrlk-e2e-chat-"; }
};

TEST_F(E2eChatTest, ChatLinesFromTheServerShowInThePaneAndATypedLineReachesTheServer) {
    int port = StartServer();
    ASSERT_GT(port, 0) << ReadAll(serverLog_);
    ASSERT_TRUE(StartHall(port));
    ASSERT_TRUE(WaitForText(hallLog_, "GAMEWINDOW ")) << ReadAll(hallLog_);
    ASSERT_TRUE(WaitForText(serverLog_, " id=200110 ")) << ReadAll(serverLog_) << ReadAll(hallLog_);
    HWND frame = ClientFrame(hallLog_);
    ASSERT_TRUE(IsWindow(frame));

    HWND history = ChatHistory(frame);
    ASSERT_NE(history, nullptr) << "no chat history in the client's window";
    HWND pane = GetParent(history);
    HWND input = GetDlgItem(pane, 1);
    ASSERT_NE(input, nullptr);

    // the welcome line, then the server's chat line: the player's tag is read as mark-up
    std::string text;
    EXPECT_TRUE(WaitForWindowText(history, " 欢迎来到三人麻将\n 您的位置：测试房间 第7桌\n", &text))
        << text;  // table 6, shown from 1
    EXPECT_TRUE(WaitForWindowText(history, " 玩家1002说：大家好红\n", &text)) << text;

    // a line typed and sent with Enter (the dialog's IDOK), as a player does
    ASSERT_TRUE(IsWindowVisible(input));
    const std::string typed = "测试<b>一下";
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutA(input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()),
                                    SMTO_ABORTIFHUNG, 5000, &ignored));
    HWND edit = GetWindow(input, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(edit, WM_KEYUP, VK_RETURN, 0xC0000001);

    ASSERT_TRUE(WaitForText(serverLog_, " id=201211 ")) << ReadAll(serverLog_);
    char machine[kMachineIdBufferBytes] = {};
    GetMachineUniqueId(machine);
    EXPECT_EQ(FieldOf(ReadAll(serverLog_), " id=201211 ", "body"),
              Hex(ChatBody(kHallUser, typed, true, machine)));
    EXPECT_EQ(FieldOf(ReadAll(serverLog_), " id=201211 ", "len"), "128");
    // the input is empty again, and the server's echo shows the line, its tag read
    EXPECT_TRUE(WaitForWindowText(history, " 玩家1001说：测试一下\n", &text)) << text;
    EXPECT_EQ(WindowText(input), "");

    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(hall_.hProcess, 30000), WAIT_OBJECT_0) << "the client did not end";
    EXPECT_NE(ReadAll(hallLog_).find("CLIENT exit=0"), std::string::npos) << ReadAll(hallLog_);
}

// Four chat lines of 16,000 '<' each from another player, then a plain one:
// the running client's pane shows the plain line soon after, keeps a bounded
// part of each flooded line, and its log names the bound the lines met.
class E2eChatFloodTest : public E2eClientTest {
protected:
    std::string Scenario() override {
        std::vector<uint8_t> body(48 + kFloodBrackets + 1, 0);
        Put32(body, 0, kOtherPlayer);
        std::memset(body.data() + 48, '<', kFloodBrackets);
        const std::string flood = Hex(body);
        std::string steps = R"({"default": true})";
        for (int i = 0; i < kFloodLines; ++i)
            steps += R"(, {"notify": 201210, "delay_ms": 300, "body": ")" + flood + R"("})";
        steps += R"(, {"notify": 201210, "body": ")" + Hex(ChatBody(kOtherPlayer, kAfterFlood, false, "")) +
                 R"("})";
        return R"({"rules": [{"id": 200110, "steps": [)" + steps + "]}]}";
    }
    const char* FolderPrefix() override { return "mrlk-e2e-chat-flood-"; }
    static constexpr int kFloodLines = 4;
    static constexpr size_t kFloodBrackets = 16000;
    static constexpr const char* kAfterFlood = "洪水过后";
};

TEST_F(E2eChatFloodTest, FloodedChatLinesLeaveThePaneTakingTheNext) {
    int port = StartServer();
    ASSERT_GT(port, 0) << ReadAll(serverLog_);
    auto logsBefore = LogSizes(program_);
    ASSERT_TRUE(StartHall(port));
    ASSERT_TRUE(WaitForText(hallLog_, "GAMEWINDOW ")) << ReadAll(hallLog_);
    HWND frame = ClientFrame(hallLog_);
    ASSERT_TRUE(IsWindow(frame));
    HWND history = ChatHistory(frame);
    ASSERT_NE(history, nullptr) << "no chat history in the client's window";

    // (a client that appends every '<' as a piece of its own takes minutes for these lines)
    std::string text;
    ASSERT_TRUE(
        WaitForWindowText(history, std::string("<<\n 玩家1002说：") + kAfterFlood + "\n", &text, 60000))
        << text.size() << " bytes shown: " << text.substr(0, 300);
    size_t floodLines = 0, brackets = 0;
    for (size_t at = 0; (at = text.find(" 玩家1002说：<", at)) != std::string::npos; ++at) {
        ++floodLines;
        size_t end = text.find('\n', at);
        brackets = std::max(brackets, end - text.find('<', at));
    }
    EXPECT_EQ(floodLines, size_t(kFloodLines));
    EXPECT_LE(brackets, kChatTextBytes);
    EXPECT_GT(brackets, kChatTextBytes / 2);
    EXPECT_NE(Appended(program_, logsBefore).find("cut at kChatTextBytes"), std::string::npos);

    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(hall_.hProcess, 30000), WAIT_OBJECT_0) << "the client did not end";
}

}  // namespace
