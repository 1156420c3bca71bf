// The chat pane: its initial update and layout, the welcome line, the
// sending gate through the clock seam, a sent line reaching the test game
// server byte for byte, link clicks opening only what is safe, and every
// chat line of the dispatcher, the frame and the table read back from the
// pane's history.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "game/profile/game_profile.h"
#include "net/machine_identity.h"
#include "net/packet_codec.h"
#include "net/socket_connection.h"
#include "requester_test_server.h"
#include "shell/final/game_chat_view_ex.h"
#include "shell/final/main_msg_handler.h"
#include "shell/framework/app_services_impl.h"
#include "shell/framework/chat_lines.h"
#include "shell/framework/game_frame_wnd.h"
#include "shell/mahjong/mj_game_app.h"
#include "fake_table_game.h"
#include "tests/fixtures/temp_folder.h"
#include "tests/shell/chat_fixtures.h"
#include "tests/shell/table_view_fixture.h"

namespace {

// The test player's user id, room, table and chair: ChatApp puts them into its hall line, the
// dispatched chat bodies use them, and the expected server body holds them at offsets 0, 4, 8 and
// 12. Table 5 is shown as "第6桌" in the welcome and seat lines.
constexpr int32_t kMe = 1001;
constexpr int32_t kRoom = 3;
constexpr int32_t kTable = 5;
constexpr int32_t kChair = 0;

// Writes value as four little-endian bytes at offset and grows the body with zeros first, so
// fields a test never sets read as zero. For example, Put32(b, 8, 2) on an empty body gives 12
// bytes, with bytes 8 to 11 being 02 00 00 00.
void Put32(std::vector<uint8_t>& body, size_t offset, int32_t value) {
    if (body.size() < offset + 4) body.resize(offset + 4);
    for (int i = 0; i < 4; ++i) body[offset + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

// Copies the text's bytes and a terminating zero at offset, growing the body to at least offset +
// size + 1. Text placed at 48 in a 128-byte body therefore keeps the zeros after it.
void PutText(std::vector<uint8_t>& body, size_t offset, const std::string& text) {
    if (body.size() < offset + text.size() + 1) body.resize(offset + text.size() + 1);
    std::memcpy(body.data() + offset, text.data(), text.size());
    body[offset + text.size()] = 0;
}

// Records the chat requests instead of sending them (when not connected for real).
class ChatRequester : public CGameRequester {
public:
    using CGameRequester::CGameRequester;
    // While true, the two overrides below only append (message id, text) to sent. The
    // byte-for-byte test clears it so the base requester sends over the real channel.
    bool record = true;
    std::vector<std::pair<uint32_t, std::string>> sent;
    // Recorded under 201210, the id a picked face goes out with, as the gate and server tests
    // expect.
    BOOL SendChat(const char* text) override {
        if (!record) return CGameRequester::SendChat(text);
        sent.push_back({201210, text});
        return TRUE;
    }
    // Recorded under 201211, the id of a typed line, which the pane does not echo into its
    // history.
    BOOL SendChatNoEcho(const char* text) override {
        if (!record) return CGameRequester::SendChatNoEcho(text);
        sent.push_back({201211, text});
        return TRUE;
    }
};

class ChatApp : public CMJGameApp {
public:
    // Runs offline with the hall line set to the test seat, so the dispatcher and the welcome line
    // find kMe at kTable and kChair. SetHost ties the requester to this application.
    ChatApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) {
        offline_ = true;
        tableViewStyle_ = 2;
        hallLine_.myUserId = kMe;
        hallLine_.roomId = kRoom;
        hallLine_.myTable = kTable;
        hallLine_.myChair = kChair;
        requester.SetHost(this);
    }
    // The requester, table scene and profile are the test's own. The profile pointer stays null
    // until a test assigns one and must be reset before that profile goes out of scope.
    CGameRequester* GetRequester() override { return &requester; }
    TableSceneServices* GetTableScene() override { return &scene; }
    CGameProfile* GetGameProfile() override { return profile; }
    ChatRequester requester;
    FakeTableScene scene;
    CGameProfile* profile = nullptr;
};

// A profile with a welcome text of its own.
class WelcomeProfile : public CGameProfile {
public:
    // Marked-up text ending its own line, so it shows as a red "本桌欢迎词" line after the welcome
    // line.
    std::string GetWelcomeChatText() const override { return "<c=255>本桌欢迎词\r\n"; }
};

// The main frame as the application sees it: a window whose chat pane is the test's.
class ChatFrame : public CGameFrameWnd {
public:
    // The pane returned by GetChatView. The application and the handler reach the history only
    // through this pointer, which SetUp fills after creating the pane.
    CWnd* chat = nullptr;
    CWnd* GetChatView() override { return chat; }
};

// Returns the test's frame so dispatched lines land in the test's pane. ShowBox is empty so no
// message box stops a test.
class Handler : public CMainMsgHandler {
public:
    ChatFrame* frame = nullptr;
    CGameFrameWnd* GetMainFrame() override { return frame; }

protected:
    void ShowBox(const char*, int, int) override {}
};

// Guards both record lists, because URL opening runs on its own thread while the test reads the
// lists.
std::mutex g_openMutex;
std::vector<std::string> g_shellOpened;
std::vector<std::string> g_urlsOpened;
// Records the path the shell would open and reports success, so no folder is really opened.
bool RecordShellOpen(const char* path) {
    std::lock_guard<std::mutex> lock(g_openMutex);
    g_shellOpened.push_back(path);
    return true;
}
INT_PTR RecordUrlOpen(const char* verb, const char* file, const char* parameters) {
    std::lock_guard<std::mutex> lock(g_openMutex);
    g_urlsOpened.push_back(std::string(verb ? verb : "") + "|" + (file ? file : "") + "|" +
                           (parameters ? parameters : ""));
    return 33;
}

class ChatViewTest : public ::testing::Test {
protected:
    // The order matters here. The face folder and 3.bmp exist before the pane takes that folder.
    // The clock is set before WM_INITIALUPDATE so the pane's sending gate uses it. The face folder
    // is set after the initial update, as the first test expects. The frame gets a hidden STATIC
    // popup as its window and becomes m_pMainWnd. The openers are replaced so clicks are only
    // recorded.
    void SetUp() override {
        ::OleInitialize(nullptr);
        folder_ = FreshTempFolder("mrlk-chat-view-");
        faces_ = folder_ + "face\\";
        ::CreateDirectoryA(faces_.c_str(), nullptr);
        ASSERT_TRUE(WriteFaceBmp(faces_ + "3.bmp", 20, 20, RGB(255, 0, 0), RGB(0, 0, 255)));
        app.Services().SetExeFolder(folder_.c_str());
        SetFieldText(app.Roster().Room().gameName, sizeof app.Roster().Room().gameName, "三人麻将");
        SetFieldText(app.Roster().Room().roomName, sizeof app.Roster().Room().roomName, "测试房间");
        Seat(0, kMe, "我自己");
        Seat(1, 1002, "阿强");
        // A name carrying mark-up and a file link, used to check that server names are shown as
        // plain text.
        Seat(2, 1003, "<e=l,l=file:///c:/x.exe>坏人");
        // A first send at 100000 is what GetLastSendTime reports in the gate test.
        clock.Set(100000);
        pane = new CGameChatViewEx;
        ASSERT_TRUE(CreatePaneIn(pane, RECT{0, 0, 360, 240}));
        pane->SetClock(&clock);
        ::SendMessageA(pane->m_hWnd, WM_INITIALUPDATE, 0, 0);
        pane->SetFaceFolder(faces_.c_str());
        mainWindow_ = ::CreateWindowExA(0, "STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        nullptr, nullptr);
        frame.Attach(mainWindow_);
        frame.chat = pane;
        app.m_pMainWnd = &frame;
        handler.frame = &frame;
        handler.SetApp(&app);
        SetChatShellOpener(&RecordShellOpen);
        SetUrlOpener(&RecordUrlOpen);
        g_shellOpened.clear();
        g_urlsOpened.clear();
    }
    void TearDown() override {
        app.m_pMainWnd = nullptr;
        // Destroying the pane's window deletes the view object, so it is not deleted here. The
        // frame is detached before its window is destroyed.
        if (pane && pane->m_hWnd) ::DestroyWindow(pane->m_hWnd);  // the view deletes itself
        frame.Detach();
        ::DestroyWindow(mainWindow_);
        SetChatShellOpener(nullptr);
        SetUrlOpener(nullptr);
        // Drains messages still queued, such as the forged posts, before the folder tree goes
        // away.
        PumpChatMessages();
        RemoveFolderTree(folder_);
    }
    // Zeroes the roster slot, then fills id, chair, table and name, so each seat starts from a
    // known record.
    PlayerRecord* Seat(int chair, int32_t userId, const char* name) {
        PlayerRecord* seat = app.Roster().Seat(chair);
        std::memset(seat, 0, sizeof *seat);
        seat->userId = userId;
        seat->chair = chair;
        seat->table = kTable;
        SetFieldText(seat->userName, sizeof seat->userName, name);
        return seat;
    }
    // Folds "\r\n" and a lone "\r" into "\n" so expectations can be written with "\n" only.
    CString History() {
        CString text;
        pane->History().GetTextRange(0, -1, text);
        text.Replace("\r\n", "\n");
        text.Replace("\r", "\n");
        return text;
    }
    bool HistoryHas(const char* what) { return History().Find(what) >= 0; }
    void Type(const char* text) { pane->Input().SetWindowText(text); }
    // IDOK sent to the pane stands for Enter in the input box.
    void Enter() { ::SendMessageA(pane->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
    // The face button, then a face of the picker, as the player clicks them.
    void PickFace(int face) {
        ::SendMessageA(pane->m_hWnd, WM_COMMAND, MAKEWPARAM(kChatFaceButtonId, BN_CLICKED), 0);
        ::SendMessageA(pane->FacePicker().m_hWnd, WM_COMMAND, MAKEWPARAM(face, BN_CLICKED), 0);
    }
    CString InputText() {
        CString text;
        pane->Input().GetWindowText(text);
        return text;
    }
    // Feeds a body to the dispatcher as if it came from the server. A chat notification returns 1.
    int Run(uint32_t id, const std::vector<uint8_t>& body) {
        return handler.Dispatch(id, body.data(), body.size());
    }
    // The character position of a text, and a click on it.
    long CharOf(const char* what) {
        // Searches in wide characters because the control counts characters, not ANSI bytes; a
        // Chinese character is several bytes in the code page but one position. The needle's
        // terminator is dropped so it can match inside the text.
        CString text;
        pane->History().GetTextRange(0, -1, text);
        int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        std::wstring all(size_t(n), L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, &all[0], n);
        n = ::MultiByteToWideChar(CP_ACP, 0, what, -1, nullptr, 0);
        std::wstring needle(size_t(n), L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, what, -1, &needle[0], n);
        needle.resize(needle.size() - 1);
        size_t at = all.find(needle);
        return at == std::wstring::npos ? -1 : long(at);
    }
    // The caret is scrolled into view first so PosFromChar gives on-screen coordinates. The click
    // lands a few pixels inside the glyph at position + 1, within the text being clicked.
    void ClickAt(long position) {
        CChatRichEdit& h = pane->History();
        h.SetSel(position, position);
        h.SendMessage(EM_SCROLLCARET);
        CPoint p = h.PosFromChar(UINT(position + 1));
        ::SendMessageA(h.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x + 1, p.y + 4));
        ::SendMessageA(h.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x + 1, p.y + 4));
    }
    // Waits for the URL thread of CAppServices::OpenUrl.
    size_t UrlsOpened(size_t atLeast, DWORD ms = 3000) {
        // Polls the list under the lock and pumps messages between polls. It returns once atLeast
        // entries exist or more than ms milliseconds have passed. A short wait with atLeast 1
        // checks that nothing is opened; the unsigned subtraction keeps this right across a tick
        // wrap.
        DWORD start = ::GetTickCount();
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(g_openMutex);
                if (g_urlsOpened.size() >= atLeast || ::GetTickCount() - start > ms)
                    return g_urlsOpened.size();
            }
            PumpChatMessages(1);
        }
    }

    ChatApp app;
    ManualClock clock;
    CGameChatViewEx* pane = nullptr;
    ChatFrame frame;
    Handler handler;
    HWND mainWindow_ = nullptr;
    std::string folder_, faces_;
};

// The history is the "RICHEDIT" class, read-only, capped at 300, with links off and the face
// folder from SetUp.
TEST_F(ChatViewTest, InitialUpdateBuildsTheHistoryTheInputBoxAndTheFaceButton) {
    CChatRichEdit& h = pane->History();
    ASSERT_NE(h.m_hWnd, nullptr);
    EXPECT_EQ(::GetDlgCtrlID(h.m_hWnd), 1005);
    char cls[32] = {};
    ::GetClassNameA(h.m_hWnd, cls, sizeof cls);
    EXPECT_EQ(lstrcmpiA(cls, "RICHEDIT"), 0) << cls;
    EXPECT_NE(h.GetStyle() & ES_READONLY, 0u);
    EXPECT_EQ(h.GetMaxTextSize(), 300);
    EXPECT_FALSE(h.AreLinksEnabled());
    EXPECT_EQ(h.GetFaceFolder(), CString(faces_.c_str()));
    // the input box: hidden until the game is entered, 48 bytes, the seven quick phrases
    CComboBox& input = pane->Input();
    ASSERT_NE(input.m_hWnd, nullptr);
    EXPECT_EQ(::GetDlgCtrlID(input.m_hWnd), 1);
    EXPECT_FALSE(input.IsWindowVisible());
    ASSERT_EQ(input.GetCount(), 7);
    CString phrase;
    input.GetLBText(0, phrase);
    EXPECT_STREQ(phrase, "我有事先下了，886！");
    input.GetLBText(6, phrase);
    EXPECT_STREQ(phrase, "我们交个朋友吧，能告诉我你的联系方法吗？");
    HWND edit = ::GetWindow(input.m_hWnd, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    // The input's edit child takes at most 48 bytes. The gate test lifts this limit to reach the
    // pane's own cap on sent text.
    EXPECT_EQ(::SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 48);
    // the face button: id 2 with icon 152
    EXPECT_EQ(::GetDlgCtrlID(pane->FaceButton().m_hWnd), 2);
    EXPECT_NE(pane->FaceButton().GetHotIcon(), nullptr);
    // The picker reports the pane as its owner, which is where its face clicks are sent.
    EXPECT_EQ(pane->FacePicker().GetOwnerWindow(), pane->m_hWnd);
}

// With b as the input row's height, the history fills (0, 0, w, h - b), the input runs from the
// left to w - b, and the face button is a b-by-b square in the bottom-right corner. Hiding the
// button gives the input the full width.
TEST_F(ChatViewTest, TheHistoryTakesAllButTheInputRow) {
    auto rectOf = [&](CWnd& w) {
        CRect r;
        ::GetWindowRect(w.m_hWnd, &r);
        ::MapWindowPoints(nullptr, pane->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    ::SetWindowPos(pane->m_hWnd, nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOMOVE);
    CRect client;
    pane->GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    CRect input = rectOf(pane->Input());
    int b = input.Height();
    ASSERT_GT(b, 0);
    EXPECT_EQ(rectOf(pane->History()), CRect(0, 0, w, h - b));
    EXPECT_EQ(input.left, 0);
    EXPECT_EQ(input.top, h - b);
    EXPECT_EQ(input.Width(), w - b);
    EXPECT_EQ(rectOf(pane->FaceButton()), CRect(w - b, h - b, w, h));
    pane->ShowFaceButton(FALSE);
    EXPECT_EQ(rectOf(pane->Input()).Width(), w);
    EXPECT_EQ(rectOf(pane->FaceButton()).Width(), 0);
}

// Entering shows the input and writes two lines. The game name is bold in 0xA3835C, and the room
// name is black and plain.
TEST_F(ChatViewTest, EnteringShowsTheInputAndTheWelcomeLine) {
    SendGameEntered(pane->m_hWnd);
    EXPECT_TRUE(pane->Input().IsWindowVisible());
    EXPECT_TRUE(HistoryHas(" 欢迎来到三人麻将\n 您的位置：测试房间 第6桌\n")) << History().GetString();
    long at = CharOf("三人麻将");
    pane->History().SetSel(at, at + 1);
    CHARFORMATA cf = {};
    pane->History().GetSelectionCharFormat(cf);
    EXPECT_EQ(cf.crTextColor, COLORREF(0xA3835C));
    EXPECT_NE(cf.dwEffects & CFE_BOLD, 0u);
    at = CharOf("测试房间");
    pane->History().SetSel(at, at + 1);
    pane->History().GetSelectionCharFormat(cf);
    EXPECT_EQ(cf.crTextColor, COLORREF(0));
    EXPECT_EQ(cf.dwEffects & CFE_BOLD, 0u);
}

// After the welcome line the profile's welcome text; this game's profile has none.
TEST_F(ChatViewTest, EnteringAppendsTheProfilesWelcomeText) {
    // With the base profile nothing follows the two welcome lines. WM_CHAT_CLEAR empties the
    // history so the second entering's lines can be compared whole.
    CGameProfile plain;
    app.profile = &plain;
    SendGameEntered(pane->m_hWnd);
    EXPECT_STREQ(History(), " 欢迎来到三人麻将\n 您的位置：测试房间 第6桌\n");
    ::SendMessageA(pane->m_hWnd, WM_CHAT_CLEAR, 0, 0);
    WelcomeProfile welcome;
    app.profile = &welcome;
    SendGameEntered(pane->m_hWnd);
    EXPECT_STREQ(History(), " 欢迎来到三人麻将\n 您的位置：测试房间 第6桌\n本桌欢迎词\n");
    long at = CharOf("本桌");
    pane->History().SetSel(at, at + 1);
    CHARFORMATA cf = {};
    pane->History().GetSelectionCharFormat(cf);
    EXPECT_EQ(cf.crTextColor, COLORREF(255));
    app.profile = nullptr;
}

// Trace of the gate: the first line goes at 100000. At 101999 (1999 ms later) Enter and the face
// are dropped and the text stays. At 102000 the line goes, so a gap of exactly 2000 ms is enough.
TEST_F(ChatViewTest, TheSendingGateLetsOneLineThroughEvery2000Ms) {
    ChatRequester& r = app.requester;
    Enter();  // nothing typed: nothing sent
    EXPECT_TRUE(r.sent.empty());
    Type("你好");
    Enter();  // the first send is never gated
    ASSERT_EQ(r.sent.size(), 1u);
    EXPECT_EQ(r.sent[0], (std::pair<uint32_t, std::string>{201211, "你好"}));
    EXPECT_STREQ(InputText(), "");
    // A sent text is added to the input's list after the seven built-in phrases.
    ASSERT_EQ(pane->Input().GetCount(), 8);  // after the seven phrases
    CString last;
    pane->Input().GetLBText(7, last);
    EXPECT_STREQ(last, "你好");
    EXPECT_FALSE(HistoryHas("你好"));  // nothing printed locally
    EXPECT_EQ(pane->GetLastSendTime(), 100000u);

    clock.Advance(1999);
    Type("太快");
    Enter();  // dropped without a message; the text stays
    EXPECT_EQ(r.sent.size(), 1u);
    EXPECT_STREQ(InputText(), "太快");
    PickFace(3);  // a face is gated the same way
    EXPECT_EQ(r.sent.size(), 1u);

    clock.Advance(1);
    Enter();
    ASSERT_EQ(r.sent.size(), 2u);
    EXPECT_EQ(r.sent[1].second, "太快");

    // a face: "<><z=3>" by 201210, echoed locally with its picture
    clock.Advance(2000);
    PickFace(3);
    ASSERT_EQ(r.sent.size(), 3u);
    EXPECT_EQ(r.sent[2], (std::pair<uint32_t, std::string>{201210, "<><z=3>"}));
    EXPECT_TRUE(HistoryHas(" 我说：")) << History().GetString();
    IRichEditOle* ole = pane->History().GetIRichEditOle();
    ASSERT_NE(ole, nullptr);
    EXPECT_EQ(ole->GetObjectCount(), 1);
    ole->Release();

    // blanks are sent as they are; the tick count's wrap-around is no gap
    clock.Set(0xFFFFFF00u);
    Type("   ");
    Enter();
    ASSERT_EQ(r.sent.size(), 4u);
    EXPECT_EQ(r.sent[3].second, "   ");
    clock.Set(0x00000100u);
    Type("wrapped");
    Enter();
    EXPECT_EQ(r.sent.size(), 4u);
    clock.Set(0x00000800u);
    Enter();
    EXPECT_EQ(r.sent.size(), 5u);
    // at most 61 bytes go
    clock.Advance(5000);
    // The first Type is cut to 48 bytes by the edit limit. After LimitText(0) all 80 bytes reach
    // the pane, which sends 61.
    Type(std::string(80, 'x').c_str());
    pane->Input().LimitText(0);
    Type(std::string(80, 'x').c_str());
    Enter();
    ASSERT_EQ(r.sent.size(), 6u);
    EXPECT_EQ(r.sent[5].second, std::string(61, 'x'));
}

// Winsock and the socket window class must be ready before the channel opens. The channel key
// comes from the server's ini file, and record is cleared so both sends go out for real.
TEST_F(ChatViewTest, ASentLineReachesTheTestGameServerByteForByte) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    RegisterSocketWindowClass();
    TestGameServer server;
    std::string why;
    ASSERT_TRUE(server.Start("{}", &why)) << why;
    ChatRequester& r = app.requester;
    r.record = false;
    ASSERT_TRUE(r.LoadChannelKey(server.IniPath().c_str()));
    ASSERT_TRUE(r.SetChannelKey());
    int proxyFailed = -1;
    ASSERT_TRUE(r.OpenChannel("", "127.0.0.1", server.Port(), &proxyFailed));

    const std::string text = "大家好<c=255>！";
    Type(text.c_str());
    Enter();
    // Moves past the 2000 ms gate so the face after the typed line is also sent.
    clock.Advance(2000);
    PickFace(3);

    // Builds the expected 128-byte body: the four seat fields at 0 to 12, the machine id from 16,
    // and the text from 48, with the rest zero. Typed lines and faces share this layout and differ
    // only in id and text.
    auto expected = [&](const std::string& t) {
        std::vector<uint8_t> body(128, 0);
        Put32(body, 0, kMe);
        Put32(body, 4, kRoom);
        Put32(body, 8, kTable);
        Put32(body, 12, kChair);
        char id[kMachineIdBufferBytes] = {};
        GetMachineUniqueId(id);
        std::memcpy(body.data() + 16, id, std::strlen(id));
        std::memcpy(body.data() + 48, t.data(), t.size());
        return HexOf(body.data(), body.size());
    };
    auto typed = server.WaitFor("RECV", 201211, 1);
    ASSERT_EQ(typed.size(), 1u);
    // The server logs the frame's length and reply flag next to the hex body.
    EXPECT_EQ(typed[0].Field("len"), "128");
    EXPECT_EQ(typed[0].Field("reply"), "0");
    EXPECT_EQ(typed[0].Field("body"), expected(text));
    auto face = server.WaitFor("RECV", 201210, 1);
    ASSERT_EQ(face.size(), 1u);
    EXPECT_EQ(face[0].Field("body"), expected("<><z=3>"));
    r.Close();
    server.Stop();
}

// The screenshot line is written in two appends: AppendChatLinkLine opens the line with links on,
// and AppendChatLine ends it, after which the size cap is 300 again and links are off. The notice
// adds an http link, a program, a script and a file reached through "..".
TEST_F(ChatViewTest, ALinkClickOpensOnlyWhatIsSafe) {
    std::string temp = app.Services().GetTempFolder().GetString();
    ASSERT_TRUE(WriteFaceBmp(temp + "shot.jpg", 4, 4, 0, 0));  // any file with the screenshot's ending
    // the screenshot line as the table writes it: the folder's link, then the file's name
    std::string screenshot = "<c=255>[系统]：<c=16711680>游戏截图已保存到<e=l>file:///" + temp;
    ASSERT_TRUE(app.AppendChatLinkLine(screenshot.c_str()));
    app.AppendChatLine("<c=16711680>Mrlk_1001_2024.jpg\r\n");
    EXPECT_EQ(pane->History().GetMaxTextSize(), 300);  // back after the line
    EXPECT_FALSE(pane->History().AreLinksEnabled());
    std::string notice =
        "<notify>公告：<e=lp,l=http://127.0.0.1:1/notice?id=7>点这里<>看 "
        "<e=l,l=file:///C:/windows/system32/calc.exe>计算器<> "
        "<e=l,l=javascript:alert(1)>脚本<> <e=l>file:///" +
        temp + "..\\Mrlk.ini<>\r\n";
    pane->AppendWithLinks(notice.c_str());

    // the screenshot's folder: opened by the shell, as the checked local path
    ClickAt(CharOf("file:///") + 2);
    ASSERT_EQ(g_shellOpened.size(), 1u);
    EXPECT_EQ(lstrcmpiA(g_shellOpened[0].c_str(), temp.c_str()), 0) << g_shellOpened[0];

    // an http link: the browser, never signed in this game's pane
    ClickAt(CharOf("点这里") + 1);
    ASSERT_EQ(UrlsOpened(1), 1u);
    EXPECT_EQ(g_urlsOpened[0], "|iexplore|\"http://127.0.0.1:1/notice?id=7\"");

    // a program, a script and a file outside the temp folder: nothing at all
    ClickAt(CharOf("计算器") + 1);
    ClickAt(CharOf("脚本") + 1);
    // Three characters before "Mrlk.ini" lands on the ".." part of that link.
    ClickAt(CharOf("Mrlk.ini") - 3);
    // Waits up to 500 ms for a second URL that must not come; the shell opener also stays at one
    // entry.
    EXPECT_EQ(UrlsOpened(2, 500), 1u);
    EXPECT_EQ(g_shellOpened.size(), 1u);

    // the checks themselves
    CString path;
    // Accepted: the temp folder itself, a file in it, and the same path written with forward
    // slashes.
    EXPECT_TRUE(IsSafeFileLink(("file:///" + temp).c_str(), temp.c_str(), &path));
    EXPECT_TRUE(IsSafeFileLink(("file:///" + temp + "shot.jpg").c_str(), temp.c_str(), &path));
    std::string slashes = "file:///" + temp;
    for (char& c : slashes)
        if (c == '\\') c = '/';
    EXPECT_TRUE(IsSafeFileLink(slashes.c_str(), temp.c_str(), &path));
    EXPECT_FALSE(IsSafeFileLink(("file:///" + temp + "..\\Mrlk.ini").c_str(), temp.c_str(), &path));
    EXPECT_FALSE(IsSafeFileLink(("file:///" + temp + "..").c_str(), temp.c_str(), &path));
    EXPECT_FALSE(IsSafeFileLink("file:///C:/windows/system32/calc.exe", temp.c_str(), &path));
    EXPECT_FALSE(IsSafeFileLink("file:///\\\\server\\share\\x.jpg", temp.c_str(), &path));
    EXPECT_FALSE(IsSafeFileLink(("file:///" + temp + "shot.jpg:evil.exe").c_str(), temp.c_str(), &path));
    ::CopyFileA((temp + "shot.jpg").c_str(), (temp + "run.exe").c_str(), FALSE);
    EXPECT_FALSE(IsSafeFileLink(("file:///" + temp + "run.exe").c_str(), temp.c_str(), &path));
    EXPECT_FALSE(IsSafeFileLink(("file:///" + temp + "missing.jpg").c_str(), temp.c_str(), &path));
    EXPECT_FALSE(IsSafeFileLink("http://127.0.0.1/", temp.c_str(), &path));
    EXPECT_FALSE(IsSafeFileLink("file:///", temp.c_str(), &path));
}

// File links that lead out of the temp folder: segments of dots only (kept
// by some normalisers as names the shell resolves upwards), before and after
// normalising, and a link inside the folder whose target lies outside.
TEST_F(ChatViewTest, FileLinksLeavingTheTempFolderAreRefused) {
    // The parent keeps its trailing backslash. For example, "C:\a\b\" is searched from its
    // second-last character, so the last backslash found is the one after "a", giving "C:\a\".
    std::string temp = app.Services().GetTempFolder().GetString();  // ends with a backslash
    std::string parent = temp.substr(0, temp.find_last_of('\\', temp.size() - 2) + 1);
    ASSERT_TRUE(WriteFaceBmp(temp + "shot.jpg", 4, 4, 0, 0));
    ::CreateDirectoryA((temp + "sub").c_str(), nullptr);
    ASSERT_TRUE(WriteFaceBmp(temp + "sub\\in.jpg", 4, 4, 0, 0));
    ::CreateDirectoryA((parent + "other").c_str(), nullptr);
    ASSERT_TRUE(WriteFaceBmp(parent + "other\\b.jpg", 4, 4, 0, 0));
    // GBK names: bytes of 0x80 and above are a name's, not control characters.
    ASSERT_TRUE(WriteFaceBmp(temp + "截图.jpg", 4, 4, 0, 0));
    ::CreateDirectoryA((temp + "图片").c_str(), nullptr);
    ASSERT_TRUE(WriteFaceBmp(temp + "图片\\截图.jpg", 4, 4, 0, 0));
    // Links are written with forward slashes, and the temp folder passed as the base keeps
    // backslashes.
    std::string slashed = temp;
    for (char& c : slashed)
        if (c == '\\') c = '/';
    // Plain names and folders, GBK ones included, are accepted. Any segment made only of dots, or
    // of dots and blanks, is refused, even "./shot.jpg" and "sub/./in.jpg", which lead back
    // inside.
    const struct {
        std::string tail;  // after "file:///" and the temp folder
        bool safe;
    } links[] = {
        {"shot.jpg", true},
        {"sub/in.jpg", true},
        {"sub/", true},
        {"截图.jpg", true},
        {"图片/截图.jpg", true},
        {"图片/", true},
        {".../other/b.jpg", false},
        {".../.../.../.../other/b.jpg", false},
        {"..../other/b.jpg", false},
        {"../other/b.jpg", false},
        {"sub/../../other/b.jpg", false},
        {"sub/.../shot.jpg", false},
        {"./shot.jpg", false},
        {"sub/./in.jpg", false},
        {". ./other/b.jpg", false},
        {".. /other/b.jpg", false},
        {"sub/.. ", false},
    };
    for (const auto& link : links) {
        CString path;
        EXPECT_EQ(IsSafeFileLink(("file:///" + slashed + link.tail).c_str(), temp.c_str(), &path), link.safe)
            << link.tail;
    }
    // The base folder itself may have a GBK name.
    CString inGbkFolder;
    EXPECT_TRUE(IsSafeFileLink(("file:///" + slashed + "图片/截图.jpg").c_str(), (temp + "图片\\").c_str(),
                               &inGbkFolder));
    // A link inside the folder to a folder outside it.
    std::string inside = temp + "away";
    // Creating a symbolic link can need rights the runner lacks, so the test skips then. Both a
    // file through the link and the link itself must be refused.
    if (!::CreateSymbolicLinkA(inside.c_str(), (parent + "other").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY))
        GTEST_SKIP() << "no symbolic links here (error " << ::GetLastError() << ")";
    CString path;
    EXPECT_FALSE(IsSafeFileLink(("file:///" + inside + "\\b.jpg").c_str(), temp.c_str(), &path));
    EXPECT_FALSE(IsSafeFileLink(("file:///" + inside).c_str(), temp.c_str(), &path));
    ::RemoveDirectoryA(inside.c_str());
}

// The chat body has the speaker at offset 0 and the text at 48. The mark-up in the speech is read,
// so a colour tag changes the rest of the line and a face becomes a picture.
TEST_F(ChatViewTest, EveryChatLineOfTheDispatcherShowsInThePane) {
    std::vector<uint8_t> chat;
    Put32(chat, 0, 1002);
    PutText(chat, 48, "大家好<c=255>红<><z=3>");
    EXPECT_EQ(Run(201210, chat), 1);
    // The speech is read as mark-up: its colour tag turns the rest red, its face shows.
    EXPECT_TRUE(HistoryHas(" 阿强说：大家好红")) << History().GetString();
    EXPECT_FALSE(HistoryHas("<c=255>")) << History().GetString();
    long speech = CharOf("大家好");
    pane->History().SetSel(speech, speech + 1);
    CHARFORMATA cf = {};
    pane->History().GetSelectionCharFormat(cf);
    EXPECT_EQ(cf.crTextColor, COLORREF(0x808040));
    speech = CharOf("好红");
    pane->History().SetSel(speech + 1, speech + 2);
    pane->History().GetSelectionCharFormat(cf);
    EXPECT_EQ(cf.crTextColor, COLORREF(255)) << "the player's colour tag took no effect";

    // A system body has a value at offset 8 and its text at 36. With kMe at offset 0 and 8 at
    // offset 8, the text is shown as the test player's own " 我说：" line.
    std::vector<uint8_t> system;
    Put32(system, 8, 2);
    PutText(system, 36, "<c=255>[系统]维护通知\r\n");
    Run(211200, system);
    // My own speech in a system message, read as mark-up as a chat text is.
    Put32(system, 0, kMe);
    Put32(system, 8, 8);
    PutText(system, 36, "自言<c=255>自语<e=l,l=http://127.0.0.1/k>链\r\n 假行\r\n");
    Run(211200, system);
    // The bodies below put user ids, the seat and flags at the offsets each handler reads. Each
    // must produce one line of the expected list.
    std::vector<uint8_t> call;
    Put32(call, 0, 1002);
    Put32(call, 16, kMe);
    Run(201200, call);
    std::vector<uint8_t> ready;
    Put32(ready, 0, 1002);
    Put32(ready, 12, 0);
    Run(201160, ready);
    std::vector<uint8_t> answer;
    Put32(answer, 0, 1002);
    Put32(answer, 16, kMe);
    Put32(answer, 20, 1);
    Run(221160, answer);
    std::vector<uint8_t> quit(80, 0);
    Put32(quit, 0, 1002);
    Run(400006, quit);
    std::vector<uint8_t> quitAnswer(40, 0);
    Put32(quitAnswer, 0, 1002);
    Put32(quitAnswer, 16, kMe);
    Put32(quitAnswer, 20, 1);
    Run(400007, quitAnswer);
    std::vector<uint8_t> seated(sizeof(NetPlayerRecord), 0);
    Put32(seated, 0, 1004);
    Put32(seated, 12, kTable);
    Put32(seated, 16, 3);
    PutText(seated, 36, "新来的");
    Run(211011, seated);
    std::vector<uint8_t> left;
    Put32(left, 0, 1004);
    Put32(left, 4, 3);
    Put32(left, 28, kTable);
    Run(211010, left);
    PlayerRecord* looker = app.Roster().Looker(0);
    std::memset(looker, 0, sizeof *looker);
    looker->userId = 2001;
    looker->lookerFlag = 1;
    SetFieldText(looker->userName, sizeof looker->userName, "旁观者");
    // A looker's arrival comes through the frame, not the dispatcher, from a roster looker slot
    // filled by hand.
    frame.OnLookerJoined(0, *looker);
    std::vector<uint8_t> lookerLeft;
    Put32(lookerLeft, 0, 2001);
    Run(211020, lookerLeft);
    // the table's own lines come through the application
    app.AppendChatLine(ChatLines::LookCardAsk("阿强"));

    // The embedded "\r\n" of the system speech is dropped, so " 假行" stays on its speaker's line.
    // Many lines end with a blank before the break.
    const char* expected[] = {
        "[系统]维护通知\n",
        " 我说：自言自语链 假行\n",
        " 阿强呼叫 我自己\n",
        " 阿强 已经开始\n",
        " 阿强允许我自己看牌 \n",
        " 阿强请求退出 \n",
        " 阿强答应我自己的退出请求 \n",
        " 新来的进入第6桌 \n",
        " 新来的离开第6桌 \n",
        " 旁观者进入旁观 \n",
        " 旁观者退出旁观 \n",
        " 请求阿强给我看牌\n",
    };
    CString all = History();
    int from = 0;
    // Each line must be found at or after the start of the one before, which checks order as well
    // as presence.
    for (const char* line : expected) {
        int at = all.Find(line, from);
        EXPECT_GE(at, 0) << "missing or out of order: " << line << "\n" << all.GetString();
        if (at >= 0) from = at;
    }
    // colours: seat lines red, the called name green, looker lines 0x2C5858
    auto colourOf = [&](const char* text) {
        long at = CharOf(text);
        pane->History().SetSel(at, at + 1);
        CHARFORMATA f = {};
        pane->History().GetSelectionCharFormat(f);
        return f.crTextColor;
    };
    EXPECT_EQ(colourOf("维护通知"), COLORREF(255));
    EXPECT_EQ(colourOf("自言"), COLORREF(0));
    EXPECT_EQ(colourOf("自语"), COLORREF(255)) << "the speech's colour tag took no effect";
    EXPECT_LT(all.Find("<c=255>"), 0) << all.GetString();
    // The link's target never shows and no link record is made, because the system line is
    // appended with links off.
    EXPECT_LT(all.Find("http://127.0.0.1/k"), 0) << all.GetString();
    EXPECT_EQ(pane->History().GetLinkRecordCount(), 0u);
    long link = CharOf("链");
    pane->History().SetSel(link, link + 1);
    CHARFORMATA linkFormat = {};
    pane->History().GetSelectionCharFormat(linkFormat);
    EXPECT_EQ(linkFormat.dwEffects & CFE_LINK, 0u);
    EXPECT_EQ(colourOf("新来的进入"), COLORREF(255));
    // Three characters past the match is the first character of the called name "我自己", which is
    // green.
    long called = CharOf("呼叫 我自己");
    pane->History().SetSel(called + 3, called + 4);
    CHARFORMATA calledFormat = {};
    pane->History().GetSelectionCharFormat(calledFormat);
    EXPECT_EQ(calledFormat.crTextColor, COLORREF(0x008000));
    EXPECT_EQ(colourOf("旁观者进入"), COLORREF(0x2C5858));
    EXPECT_EQ(colourOf(" 阿强 已经开始"), COLORREF(0x808080));
    IRichEditOle* ole = pane->History().GetIRichEditOle();
    ASSERT_NE(ole, nullptr);
    // Only the face from the first chat makes a picture; the system texts carry none.
    EXPECT_EQ(ole->GetObjectCount(), 1);  // the face the player sent
    ole->Release();
}

// A chat notification of a whole message's bytes, every one a '<', then a
// plain one: the pane keeps a bounded part of the first and shows the second
// on a line of its own.
TEST_F(ChatViewTest, AFloodedChatLineLeavesThePaneTakingTheNext) {
    // The text of kMaxMessageBytes - 49 '<' characters plus its zero at 48 makes the body exactly
    // kMaxMessageBytes long. The pane keeps a bounded run of '<' and ends that line before the
    // next speech.
    std::vector<uint8_t> flood;
    Put32(flood, 0, 1002);
    PutText(flood, 48, std::string(kMaxMessageBytes - 49, '<'));
    EXPECT_EQ(Run(201210, flood), 1);
    std::vector<uint8_t> chat;
    Put32(chat, 0, 1002);
    PutText(chat, 48, "你好");
    EXPECT_EQ(Run(201210, chat), 1);
    EXPECT_TRUE(HistoryHas("<<<\n 阿强说：你好\n")) << History().Right(100).GetString();
    // The whole history stays within the per-text bound plus the short second line.
    EXPECT_LE(pane->History().GetCharCount(), long(kChatTextBytes) + 16);
}

// Another player's line as the pane paints it: the speech in 0x808040, the
// part after its colour tag in red, the name in black. With MRLK_CHAT_SHOT
// set, the painted history is also saved there (a BMP) to look at.
TEST_F(ChatViewTest, AnotherPlayersColouredLineIsPaintedInColour) {
    ::SetWindowPos(pane->m_hWnd, HWND_TOP, 0, 0, 360, 240, SWP_SHOWWINDOW);
    SendGameEntered(pane->m_hWnd);
    std::vector<uint8_t> chat;
    Put32(chat, 0, 1002);
    PutText(chat, 48, "大家好，<c=255>红色的字红色的字");
    Run(201210, chat);
    HWND history = pane->History().m_hWnd;
    ::RedrawWindow(pane->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpChatMessages();
    int w = 0, h = 0;
    std::vector<COLORREF> pixels = ClientPixels(history, &w, &h);
    if (const char* shot = std::getenv("MRLK_CHAT_SHOT")) SaveClientBmp(history, shot);
    // Colours are matched with a tolerance, since text edges are blended with the background.
    EXPECT_GT(CountNear(pixels, RGB(255, 0, 0), 90), 40) << "nothing painted red";
    EXPECT_GT(CountNear(pixels, RGB(0x40, 0x80, 0x80), 60), 20) << "no speech colour";
    EXPECT_GT(CountNear(pixels, RGB(0, 0, 0), 60), 20) << "no black name";
}

TEST_F(ChatViewTest, ANameFromTheServerCannotInjectATagOrALink) {
    // links were live once (a notice), and are off again for the chat lines
    pane->AppendWithLinks("<notify><e=l,l=http://127.0.0.1/n>公告<>\r\n");
    // One record from the notice; the speech below must not add one.
    ASSERT_EQ(pane->History().GetLinkRecordCount(), 1u);
    std::vector<uint8_t> chat;
    Put32(chat, 0, 1003);
    PutText(chat, 48, "<e=l,l=http://127.0.0.1/x>点我\r\n 假行");
    Run(201210, chat);
    CString all = History();
    // The name is shown as it is; the speech's tag is read, its link effect
    // does nothing, and its line break stays out.
    EXPECT_GE(all.Find(" <e=l,l=file:///c:/x.exe>坏人说：点我 假行\n"), 0) << all.GetString();
    EXPECT_LT(all.Find("http://127.0.0.1/x"), 0) << all.GetString();
    EXPECT_EQ(pane->History().GetLinkRecordCount(), 1u);
    for (const char* text : {"点我", "坏人", "file:///c:/x.exe"}) {
        long at = CharOf(text);
        pane->History().SetSel(at, at + 1);
        CHARFORMATA cf = {};
        pane->History().GetSelectionCharFormat(cf);
        EXPECT_EQ(cf.dwEffects & CFE_LINK, 0u) << text;
    }
    long at = CharOf("点我");
    // Clicking the speech opens nothing: no URL within 300 ms and no shell open.
    ClickAt(at);
    EXPECT_EQ(UrlsOpened(1, 300), 0u);
    EXPECT_TRUE(g_shellOpened.empty());
}

// Another process (or thread) posts and sends the pane's text messages with
// forged values, and a face without the picker's click: the pane reads no
// pointer the registry does not hold, so the history, the input and the
// server see nothing; the pane's own lines still go in afterwards.
TEST_F(ChatViewTest, ForgedChatMessagesChangeNothingAndSendNothing) {
    ::ShowWindow(pane->m_hWnd, SW_SHOW);
    // A genuine line and typed text give the state the forged messages must leave untouched.
    pane->AppendLine("<c=255>before\r\n");
    Type("typed");
    const CString history = History();
    static const char kGenuine[] = "<c=255>posted by hand\r\n";  // a real text of this process
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } forged[] = {
        {WM_CHAT_APPEND, 0x41414141, 0},
        {WM_CHAT_APPEND, WPARAM(-1), 0},
        {WM_CHAT_APPEND, reinterpret_cast<WPARAM>(kGenuine), 0},
        {WM_CHAT_SET_INPUT, 0x41414141, 0},
        {WM_CHAT_SET_INPUT, reinterpret_cast<WPARAM>(kGenuine), 0},
        {WM_CHAT_LINK, 0x41414141, 7},
        {WM_CHAT_LINK, reinterpret_cast<WPARAM>("file:///C:/windows/system32/calc.exe"), 0},
        {WM_CHAT_FACE, 3, 0},  // a face of the folder, never clicked
        {WM_CHAT_FACE, WPARAM(-1), 0x41414141},
        {WM_CHAT_FACE, 0, 0},
    };
    // Each forged message goes twice, once posted and once sent. Pumping then delivers the posted
    // ones before the checks.
    for (bool post : {true, false})
        for (const auto& f : forged) {
            if (post)
                ::PostMessageA(pane->m_hWnd, f.message, f.wParam, f.lParam);
            else
                ::SendMessageA(pane->m_hWnd, f.message, f.wParam, f.lParam);
        }
    PumpChatMessages();
    EXPECT_EQ(History(), history);
    EXPECT_STREQ(InputText(), "typed");
    EXPECT_TRUE(app.requester.sent.empty());
    EXPECT_TRUE(g_shellOpened.empty());
    EXPECT_EQ(UrlsOpened(1, 0), 0u);
    // A genuine append and a picked face still work afterwards. The face is the first send, so the
    // gate lets it through.
    pane->AppendLine("<c=255>after\r\n");
    EXPECT_TRUE(HistoryHas("after"));
    PickFace(3);
    ASSERT_EQ(app.requester.sent.size(), 1u);
    EXPECT_EQ(app.requester.sent[0].second, "<><z=3>");
}

// Clearing empties the text but keeps the link records and the read-only style.
TEST_F(ChatViewTest, ClearingEmptiesTheHistoryButKeepsTheLinkRecords) {
    pane->AppendWithLinks("<e=l,l=http://127.0.0.1/a>链接\r\n");
    pane->AppendLine("文字\r\n");
    ASSERT_EQ(pane->History().GetLinkRecordCount(), 1u);
    ::SendMessageA(pane->m_hWnd, WM_CHAT_CLEAR, 0, 0);
    EXPECT_EQ(pane->History().GetTextLength(), 0);
    EXPECT_EQ(pane->History().GetLinkRecordCount(), 1u);
    EXPECT_NE(pane->History().GetStyle() & ES_READONLY, 0u);
    // A text carried by SendChatText does set the input, unlike the forged values of the test
    // above.
    SendChatText(pane->m_hWnd, WM_CHAT_SET_INPUT, "阿强,");
    EXPECT_STREQ(InputText(), "阿强,");
}

// Blanks around a phrase are trimmed, an empty line becomes an empty entry, "\r\n" and "\n" both
// end a line, and a missing file adds nothing. Three entries are added in all.
TEST_F(ChatViewTest, QuickPhrasesAreReadLineByLine) {
    std::string path = folder_ + "phrases.txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("  第一句  \r\n\r\n第三句\n", f);
    std::fclose(f);
    int before = pane->Input().GetCount();
    pane->LoadQuickPhrases(path.c_str());
    pane->LoadQuickPhrases((folder_ + "missing.txt").c_str());
    ASSERT_EQ(pane->Input().GetCount(), before + 3);
    CString text;
    pane->Input().GetLBText(before, text);
    EXPECT_STREQ(text, "第一句");
    pane->Input().GetLBText(before + 1, text);
    EXPECT_STREQ(text, "");
    pane->Input().GetLBText(before + 2, text);
    EXPECT_STREQ(text, "第三句");
}

TEST_F(ChatViewTest, TheFaceButtonOpensThePickerAboveItself) {
    ::ShowWindow(pane->m_hWnd, SW_SHOW);
    // With 1.bmp beside 3.bmp the picker shows two faces.
    ASSERT_TRUE(WriteFaceBmp(faces_ + "1.bmp", 20, 20, RGB(0, 200, 0), 0));
    ::SendMessageA(pane->m_hWnd, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), 0);
    CFacePicker& picker = pane->FacePicker();
    ASSERT_NE(picker.m_hWnd, nullptr);
    EXPECT_EQ(picker.GetFaceCount(), 2);
    EXPECT_TRUE(picker.IsWindowVisible());
    CRect button, popup;
    pane->FaceButton().GetWindowRect(&button);
    picker.GetWindowRect(&popup);
    // The popup's bottom-right corner meets the button's top-right corner, and it is 240 pixels
    // wide.
    EXPECT_EQ(popup.right, button.right);
    EXPECT_EQ(popup.bottom, button.top);
    EXPECT_EQ(popup.Width(), 240);
    // a popup in screen coordinates (WS_POPUP with WS_CHILD), owned by the pane's top-level window
    EXPECT_EQ(::GetAncestor(picker.m_hWnd, GA_PARENT), ::GetDesktopWindow());
    // a face chosen in the picker goes out as the pane's face
    ::SendMessageA(picker.m_hWnd, WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), 0);
    // A face picked in the picker closes it and is sent as the pane's face, ungated as the first
    // send.
    EXPECT_FALSE(picker.IsWindowVisible());
    ASSERT_EQ(app.requester.sent.size(), 1u);
    EXPECT_EQ(app.requester.sent[0].second, "<><z=3>");
}

// The pane as a player sees it, with colours, faces and links: painted, its
// pixels checked, and written as a BMP file into %MRLK_SHOT_DIR% when set.
TEST_F(ChatViewTest, ThePaneIsPaintedWithColoursFacesAndLinks) {
    // Two faces in distinct colours, so each drawn picture can be told apart by its pixels.
    ASSERT_TRUE(WriteSmileyBmp(faces_ + "1.bmp", RGB(255, 214, 40)));
    ASSERT_TRUE(WriteSmileyBmp(faces_ + "2.bmp", RGB(120, 200, 255)));
    ::SetWindowPos(pane->m_hWnd, HWND_TOP, 0, 0, 420, 300, SWP_NOMOVE | SWP_SHOWWINDOW);
    SendGameEntered(pane->m_hWnd);
    std::vector<uint8_t> chat;
    Put32(chat, 0, 1002);
    PutText(chat, 48, "大家好！<><z=1>");
    Run(201210, chat);
    std::vector<uint8_t> seated(sizeof(NetPlayerRecord), 0);
    Put32(seated, 0, 1004);
    Put32(seated, 12, kTable);
    Put32(seated, 16, 3);
    PutText(seated, 36, "小王");
    Run(211011, seated);
    // Moves the clock past the 2000 ms gate before the face is picked.
    clock.Advance(3000);
    PickFace(2);
    std::vector<uint8_t> system;
    Put32(system, 8, 2);
    PutText(system, 36, "<c=255>[系统]<c=4953725>阿强重新回到了游戏!\r\n");
    Run(211200, system);
    pane->AppendWithLinks(
        "<notify><c=0>公告：本周末有<s=240,c=16711680,e=b>双倍积分<>活动，"
        "<c=16711680,e=lu,l=http://127.0.0.1/notice>点这里查看<>\r\n");
    std::string temp = app.Services().GetTempFolder().GetString();
    app.AppendChatLinkLine(("<c=255>[系统]：<c=16711680>游戏截图已保存到<e=l>file:///" + temp).c_str());
    app.AppendChatLine("<c=16711680>Mrlk_1001_20240601_1230.jpg\r\n");
    Type("一起加油！");
    ::RedrawWindow(pane->m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpChatMessages(10);

    int w = 0, h = 0;
    auto pixels = ClientPixels(pane->History().m_hWnd, &w, &h);
    EXPECT_GT(CountPixels(pixels, RGB(255, 214, 40)), 40) << "the first face is not drawn";
    EXPECT_GT(CountPixels(pixels, RGB(120, 200, 255)), 40) << "the second face is not drawn";
    EXPECT_GT(CountPixels(pixels, RGB(255, 0, 0)), 20) << "no red text";
    EXPECT_GT(CountPixels(pixels, RGB(0, 0, 255)), 20) << "no blue link text";
    EXPECT_GT(CountPixels(pixels, RGB(0x40, 0x80, 0x80)), 10) << "no speech colour";
    // RGB(0xF0, 0xFF, 0xFF) is the COLORREF 0xFFFFF0, and it must cover over a third of the client
    // area.
    EXPECT_GT(CountPixels(pixels, RGB(0xF0, 0xFF, 0xFF)), w * h / 3) << "the background is not 0xFFFFF0";
    char dir[MAX_PATH] = {};
    // The shot is written only when the variable is set, and the whole pane is saved, not just the
    // history.
    if (::GetEnvironmentVariableA("MRLK_SHOT_DIR", dir, sizeof dir)) {
        EXPECT_TRUE(SaveClientBmp(pane->m_hWnd, std::string(dir) + "\\chat_pane.bmp"));
    }
}

}  // namespace
