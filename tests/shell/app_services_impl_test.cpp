// Application services: paths and addresses from fixture INI files, status
// texts to a thread, web pages through the opener seam, portraits, voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "net/machine_identity.h"
#include "resources/resource_ids.h"
#include "shell/controls/domain_filter.h"
#include "shell/framework/app_services_impl.h"
#include "shell/framework/comm_thread.h"
#include "tests/shell/chat_fixtures.h"
#include "tests/shell/freed_text_watch.h"

namespace {

// Makes the folder under the user's temp path, or reuses it if it already exists, and returns it
// with a trailing backslash; files from an earlier run can still be in it.
std::string TempFolder(const char* name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + name + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// Writes the bytes exactly ("wb" keeps the \r\n line ends the INI readers see); the ASSERT_NE only
// returns from this helper, so the calling test goes on.
void WriteFile(const std::string& path, const std::string& content) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

// Stands in for the application: a fixed title, user 7001 and a signer that counts its calls and
// adds signQuery only when a signed address is asked for; the open test expects
// "page?uid=7001&sign=abc" from it.
class FakeServicesHost : public AppServicesHost {
public:
    HWND GetMainWindow() override { return main; }
    CString GetTitle() override { return "标题"; }
    CString BuildSignedUrl(const char* address, bool signedAddress) override {
        ++signCalls;
        // Signed in place, as the application signs: no copy of the sign text.
        return signedAddress ? AppendQuery(address, signQuery) : CString(address);
    }
    int32_t GetMyUserId() override { return 7001; }
    HWND main = nullptr;
    int signCalls = 0;
    const char* signQuery = "uid=7001&sign=abc";
};

class AppServicesTest : public ::testing::Test {
protected:
    // Each test gets a program folder and a hall folder; the platform INI's ExePath names hall.exe
    // in the hall folder, and the hall paths in the table below come from that file's folder. The
    // INI path is global, hence the reset in TearDown.
    void SetUp() override {
        exe = TempFolder("mrlk-svc-exe");
        hall = TempFolder("mrlk-svc-hall");
        platformIni = exe + "wdqh.ini";
        WriteFile(platformIni, "[SYSTEM]\r\nExePath=" + hall + "hall.exe\r\n");
        SetPlatformIniPath(platformIni.c_str());
        services.SetExeFolder(exe.c_str());
    }
    void TearDown() override { SetPlatformIniPath(nullptr); }

    std::string exe, hall, platformIni;
    FakeServicesHost host;
    // Declared after host, so host is already built when the services take its address.
    CAppServices services{"Mrlk", &host};
};

TEST_F(AppServicesTest, PathsOfTheProgramAndThePlatform) {
    WriteFile(exe + "Mrlk.ini",
              "[SKIN]\r\nPath=C:\\skins\\blue\\skin.ini\r\n[DEPLOY]\r\nSiteRoot=http://127.0.0.1/site/\r\n");
    // Program paths come from the app name "Mrlk" and the program folder, hall paths from the hall
    // folder, and the user file from the host's id 7001; the rules and skin pages join SiteRoot
    // with the app name.
    const std::pair<CString, std::string> table[] = {
        {services.GetExeFolder(), exe},
        {services.GetAppName(), "Mrlk"},
        {services.GetGameIniPath(), exe + "Mrlk.ini"},
        {services.GetSkinIniPath(), "C:\\skins\\blue\\skin.ini"},
        {services.GetHallFolder(), hall},
        {services.GetHallIniPath(), hall + "DavuZuvo.ini"},
        {services.GetUserIniPath(), hall + "users\\7001.dat"},
        {services.GetPortraitFolder(), hall + "Share\\Image\\portrait\\"},
        {services.GetPortraitPath(12), hall + "Share\\Image\\portrait\\12_0.bmp"},
        {services.GetRulesUrl(), "http://127.0.0.1/site/rules/Mrlk.html"},
        {services.GetSkinPageUrl(), "http://127.0.0.1/site/skin/Mrlk/"},
    };
    for (auto& entry : table) EXPECT_STREQ(entry.first, entry.second.c_str());
    // The folder is removed first so that GetTempFolder must create it itself; the attribute check
    // then proves that it did.
    RemoveDirectoryA((exe + "temp").c_str());
    EXPECT_STREQ(services.GetTempFolder(), (exe + "temp\\").c_str());
    DWORD attributes = GetFileAttributesA((exe + "temp").c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(AppServicesTest, AdvertPageFromTheSettingElseUnderTheRoomsWebBase) {
    WriteFile(exe + "Mrlk.ini", "[ADVERT]\r\nWWW3=  http://127.0.0.1/ad.htm  \r\n");
    EXPECT_STREQ(services.GetAdvertUrl("http://web", 5), "http://127.0.0.1/ad.htm");
    WriteFile(exe + "Mrlk.ini", "[ADVERT]\r\nWWW3=   \r\n");
    EXPECT_STREQ(services.GetAdvertUrl("http://web", 5), "http://web/advert/window/5/vn.htm");
}

// A thread with a message queue that collects WM_COMM_WAIT_TEXT.
struct TextSink {
    // PeekMessageA makes the thread's message queue exist before ready is signalled; a
    // PostThreadMessage sent before the queue exists would be lost.
    static DWORD WINAPI Run(void* self) {
        TextSink* sink = static_cast<TextSink*>(self);
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        SetEvent(sink->ready);
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            if (msg.message != WM_COMM_WAIT_TEXT) continue;
            CommWaitText text;
            // A wParam that does not unpack is skipped; a hide request is kept as "<hide>" so its
            // order among the texts can be checked.
            if (!TakeCommWaitText(msg.wParam, &text)) continue;
            sink->got.push_back(std::make_pair(text.show ? text.text : std::string("<hide>"), text.seconds));
        }
        return 0;
    }
    TextSink() {
        ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread = CreateThread(nullptr, 0, &Run, this, 0, &id);
        WaitForSingleObject(ready, 5000);
    }
    ~TextSink() { CloseHandle(ready); }
    // WM_QUIT makes GetMessageA return 0 and ends the loop; got is read only after the thread has
    // ended.
    std::vector<std::pair<std::string, UINT>> Stop() {
        PostThreadMessageA(id, WM_QUIT, 0, 0);
        WaitForSingleObject(thread, 5000);
        CloseHandle(thread);
        return got;
    }
    HANDLE ready, thread;
    DWORD id = 0;
    std::vector<std::pair<std::string, UINT>> got;
};

// The first call comes before any thread id is set, so only three texts arrive: a shown text with
// 0 seconds, a timed one with its 3 seconds, and the hide request.
TEST_F(AppServicesTest, StatusTextsGoToTheCommunicationThread) {
    services.ShowStatusText("nobody", true);  // no thread yet: nothing happens
    TextSink sink;
    services.SetCommThreadId(sink.id);
    services.ShowStatusText("正在连接游戏服务器......", true);
    services.ShowStatusTextFor("three", 3);
    services.ShowStatusText("ignored", false);
    auto got = sink.Stop();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::make_pair(std::string("正在连接游戏服务器......"), 0u));
    EXPECT_EQ(got[1], std::make_pair(std::string("three"), 3u));
    EXPECT_EQ(got[2], std::make_pair(std::string("<hide>"), 0u));
}

TEST(AppServicesTextTest, OpeningTextShowsTheFirst32Characters) {
    std::string address = "http://127.0.0.1/" + std::string(23, 'x');  // 40 characters
    EXPECT_STREQ(CAppServices::OpeningText(address.c_str()),
                 ("正在打开" + address.substr(0, 32) + "...").c_str());
    // a double-byte character counts as one and is never cut
    std::string wide = "http://127.0.0.1/" + std::string("中文中文中文中文中文中文中文中文");
    EXPECT_STREQ(CAppServices::OpeningText(wide.c_str()),
                 ("正在打开" + wide.substr(0, 17 + 2 * 15) + "...").c_str());
}

// Records each opener call as verb|file|parameters, with "-" for a null verb or null parameters.
std::vector<std::string> g_calls;
INT_PTR g_iexploreResult = 42;
// Gives 42 to every call except one for iexplore, which gets g_iexploreResult; the test below
// shows that 42 ends the opening, while 2 makes it try again with "open".
INT_PTR Opener(const char* verb, const char* file, const char* parameters) {
    g_calls.push_back(std::string(verb ? verb : "-") + "|" + file + "|" + (parameters ? parameters : "-"));
    return std::string(file) == "iexplore" ? g_iexploreResult : 42;
}

// Refused: other schemes, bare and share paths, an address with no host, and addresses holding a
// quote or a line break; none reaches the opener. The scheme is matched in any case, the address
// goes to iexplore in quotes, and after a failure it is opened with "open" and no parameters.
TEST(WebAddressTest, OnlyHttpAndHttpsAddressesAreOpened) {
    SetUrlOpener(&Opener);
    g_calls.clear();
    g_iexploreResult = 42;
    const char* refused[] = {"file:///C:/windows/notepad.exe",
                             "C:\\windows\\notepad.exe",
                             "\\\\host\\share\\x.exe",
                             "http://",
                             "http://a\"b",
                             "http://a\r\nb",
                             "javascript:alert(1)",
                             ""};
    for (const char* address : refused) EXPECT_FALSE(OpenWebAddress(address)) << address;
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(OpenWebAddress("HTTPS://127.0.0.1/a"));
    g_iexploreResult = 2;  // no Internet Explorer: the system's handler
    EXPECT_TRUE(OpenWebAddress("http://127.0.0.1/b"));
    SetUrlOpener(nullptr);
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[0], "-|iexplore|\"HTTPS://127.0.0.1/a\"");
    EXPECT_EQ(g_calls[1], "-|iexplore|\"http://127.0.0.1/b\"");
    EXPECT_EQ(g_calls[2], "open|http://127.0.0.1/b|-");
}

// Waits for WM_URL_OPENED on this thread; returns the request (freed by the caller).
UrlOpenRequest* WaitUrlOpened(HWND window) {
    // Polls this window's messages for up to 5 s, dispatching every other message; it returns null
    // on timeout, so callers assert before they use the result.
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 5000) {
        MSG msg;
        while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_URL_OPENED) return TakeUrlOpenRequest(msg.wParam);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    }
    return nullptr;
}

// The signed address reaches the opener and the request comes back to the main window. A refused
// address is still posted back, but the opener is never called for it. The status text shows the
// unsigned 21-character address, which is under 32 characters, so nothing is cut, for 15 seconds.
TEST_F(AppServicesTest, OpenUrlOpensOnItsThreadAndPostsTheRequestBack) {
    SetUrlOpener(&Opener);
    g_calls.clear();
    g_iexploreResult = 42;
    // A plain popup window, there only to receive WM_URL_OPENED.
    host.main = CreateWindowA("STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    TextSink sink;
    services.SetCommThreadId(sink.id);

    ASSERT_TRUE(services.OpenUrl("http://127.0.0.1/page", true));
    UrlOpenRequest* request = WaitUrlOpened(host.main);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->window, host.main);
    EXPECT_STREQ(request->address, "http://127.0.0.1/page?uid=7001&sign=abc");
    FreeUrlOpenRequest(request);

    ASSERT_TRUE(services.OpenUrl("file:///C:/x.exe", false));
    request = WaitUrlOpened(host.main);
    ASSERT_NE(request, nullptr);  // nothing opened, but the window still hears of it
    FreeUrlOpenRequest(request);

    SetUrlOpener(nullptr);
    auto texts = sink.Stop();
    DestroyWindow(host.main);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], "-|iexplore|\"http://127.0.0.1/page?uid=7001&sign=abc\"");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], std::make_pair(std::string("正在打开http://127.0.0.1/page..."), 15u));
}

// Keeps what it was asked to open without a heap copy.
char g_quietOpened[512];
// Copies into a static buffer so the opener's own record of the address never sits in the heap;
// lstrcpynA keeps at most 511 characters and the terminator.
INT_PTR QuietOpener(const char*, const char* file, const char* parameters) {
    lstrcpynA(g_quietOpened, parameters ? parameters : file, sizeof g_quietOpened);
    return 42;
}

// The sign text of a signed address goes back to the heap only wiped, from
// every copy the opening makes on either thread.
TEST_F(AppServicesTest, OpenUrlLeavesNoSignTextInTheHeap) {
    // The hits are read inside the watch's scope, after the request has been freed.
    const char kSign[] = "Wq4zSignText";
    host.signQuery = "uid=7001&sign=Wq4zSignText";
    host.main = CreateWindowA("STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetUrlOpener(&QuietOpener);
    g_quietOpened[0] = '\0';
    {
        FreedTextWatch watch(kSign);
        ASSERT_TRUE(services.OpenUrl("http://127.0.0.1/page", true));
        UrlOpenRequest* request = WaitUrlOpened(host.main);
        ASSERT_NE(request, nullptr);
        FreeUrlOpenRequest(request);
        EXPECT_EQ(watch.Hits(), 0);
    }
    SetUrlOpener(nullptr);
    DestroyWindow(host.main);
    // The opener itself still got the whole signed address; only the heap copies must hold no sign
    // text.
    EXPECT_STREQ(g_quietOpened, "\"http://127.0.0.1/page?uid=7001&sign=Wq4zSignText\"");
}

// A 32 x 32 24-bit BMP file of one colour.
std::string SolidBmp(uint8_t r, uint8_t g, uint8_t b) {
    // 54 header bytes (14 for the file, 40 for the info block); a 96-byte row is a multiple of 4,
    // so there is no padding, and the pixel bytes total 96 * 32 = 3072. Pixels are stored blue,
    // green, red.
    const int w = 32, h = 32, row = w * 3, size = row * h;
    std::string file(54 + size, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = char(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, 54 + size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    file[26] = 1;
    file[28] = 24;
    put32(34, size);
    for (int i = 0; i < w * h; ++i) {
        file[54 + 3 * i] = char(b);
        file[55 + 3 * i] = char(g);
        file[56 + 3 * i] = char(r);
    }
    return file;
}

// Before loading, the index is -1. Each new picture adds one image to both lists, and a missing
// file still gets an index through the fallback icon; loading 6 again adds nothing. The seat
// loader skips a free seat and a picture already loaded, so only 8 is added, as index 2.
TEST_F(AppServicesTest, PortraitsShareOneIndexAndMissingOnesGetTheIcon) {
    services.SetFallbackIcon(LoadIconA(nullptr, IDI_APPLICATION));
    std::string folder = hall + "Share\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "Image\\").c_str(), nullptr);
    CreateDirectoryA((folder + "Image\\portrait\\").c_str(), nullptr);
    WriteFile(folder + "Image\\portrait\\5_0.bmp", SolidBmp(200, 10, 10));
    DeleteFileA((folder + "Image\\portrait\\6_0.bmp").c_str());

    EXPECT_EQ(services.GetPortraitImageIndex(5), -1);
    services.LoadPortrait(5);
    services.LoadPortrait(6);  // missing file: the icon
    EXPECT_EQ(services.GetPortraitImageIndex(5), 0);
    EXPECT_EQ(services.GetPortraitImageIndex(6), 1);
    services.LoadPortrait(6);
    EXPECT_EQ(services.LargePortraits().GetImageCount(), 2);
    EXPECT_EQ(services.SmallPortraits().GetImageCount(), 2);

    TableRoster roster;
    roster.Seat(0)->userId = 1;
    roster.Seat(0)->pictureId = 5;  // already loaded
    roster.Seat(3)->userId = 2;
    roster.Seat(3)->pictureId = 8;
    roster.Seat(4)->userId = 0;  // a free seat
    roster.Seat(4)->pictureId = 9;
    services.LoadSeatPortraits(roster);
    EXPECT_EQ(services.GetPortraitImageIndex(8), 2);
    EXPECT_EQ(services.GetPortraitImageIndex(9), -1);
    EXPECT_EQ(services.LargePortraits().GetImageCount(), 3);
    EXPECT_EQ(services.SmallPortraits().GetImageCount(), 3);
}

// Drawn on white at 32 x 32, rows from the top.
std::vector<COLORREF> DrawnOnWhite(HIMAGELIST list, HICON icon) {
    // Filling white first makes the icon's transparent parts read as white, so the list image and
    // the directly drawn icon can be compared pixel by pixel.
    return DrawnPixels(32, 32, [&](HDC dc) {
        RECT all = {0, 0, 32, 32};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (list) ImageList_Draw(list, 0, dc, 0, 0, ILD_NORMAL);
        if (icon) DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    });
}

// Without a portrait file the program's own icon stands in (no icon put in by the test).
TEST_F(AppServicesTest, AMissingPortraitShowsTheProgramsIcon) {
    // No fallback icon is set here, so a missing portrait gets the program's own icon, the first
    // image in the list.
    services.LoadPortrait(77);  // no such file
    ASSERT_EQ(services.GetPortraitImageIndex(77), 0);
    HICON program = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_PROGRAM));
    ASSERT_NE(program, nullptr) << "no icon 151 in the resources";
    const std::vector<COLORREF> listed = DrawnOnWhite(services.LargePortraits().GetSafeHandle(), nullptr);
    EXPECT_EQ(listed, DrawnOnWhite(nullptr, program));
    // the icon: a tile standing on a transparent ground, the red stroke of 中 down its middle
    EXPECT_EQ(listed[0], RGB(255, 255, 255));
    // Row 21, column 16: index 21 * 32 + 16 = 688 in the top-down pixel list.
    const COLORREF stroke = listed[21 * 32 + 16];
    EXPECT_GT(GetRValue(stroke), 150);
    EXPECT_LT(GetGValue(stroke), 80);
    EXPECT_EQ(services.SmallPortraits().GetImageCount(), 1);
}

// Subfolders of Sound starting with '0' go to the first list and those starting with '1' to the
// second; "2z" goes to neither, and the file "0file.wav" is not a folder. The enumeration order is
// not fixed, hence the sort.
TEST_F(AppServicesTest, VoiceFoldersByTheirFirstCharacter) {
    std::string sound = exe + "Sound\\";
    CreateDirectoryA(sound.c_str(), nullptr);
    for (const char* name : {"0a", "0b", "1x", "2z"}) CreateDirectoryA((sound + name).c_str(), nullptr);
    WriteFile(sound + "0file.wav", "x");
    std::vector<CString> list0, list1;
    services.LoadVoiceFolders(&list0, &list1);
    ASSERT_EQ(list0.size(), 2u);
    ASSERT_EQ(list1.size(), 1u);
    std::vector<std::string> names0 = {std::string(list0[0]), std::string(list0[1])};
    std::sort(names0.begin(), names0.end());
    EXPECT_EQ(names0, (std::vector<std::string>{"0a", "0b"}));
    EXPECT_STREQ(list1[0], "1x");
}

TEST_F(AppServicesTest, ModalBoxServiceFillsTheBoxAndReturnsTheSecondsLeft) {
    // A box of 1 second with the information icon ends by itself with Cancel.
    int seconds = 1;
    // The seconds are passed by pointer and counted down by the box: it returns 0 left when it
    // ends by timing out.
    INT_PTR result = services.ShowMessageBox("text", "OK", "No", &seconds, 65, 0, 0, false, false);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(seconds, 0);
}

int g_mainCloses = 0;
// Swallows WM_CLOSE and counts it, so the main window survives and the number of boxes that tried
// to close it can be read.
LRESULT CALLBACK CountCloses(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        ++g_mainCloses;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A box is a visible thread window with control 1010, the text control read below.
BOOL CALLBACK CollectBoxes(HWND window, LPARAM boxes) {
    if (GetDlgItem(window, 1010) && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(boxes)->push_back(window);
    return TRUE;
}

// A flood of note boxes (a server text per notification): at most three of a
// kind stay open, the newest; a box replaced closes without closing the main
// window, as a box that ends does.
TEST_F(AppServicesTest, ModelessBoxesOfOneKindAreReplacedNotStacked) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &CountCloses;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MrlkBoxFloodMain";
    RegisterClassA(&wc);
    host.main = CreateWindowExA(0, wc.lpszClassName, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_NE(host.main, nullptr);
    g_mainCloses = 0;
    // Five boxes of kind 0x41 and two of kind 0: the kind-0x41 boxes for notes 0 and 1 are
    // replaced, so 3 + 2 = 5 windows stay open.
    for (int i = 0; i < 5; ++i) {
        std::string text = "note " + std::to_string(i);
        ASSERT_NE(services.ShowMessageBoxModeless(text.c_str(), "OK", "No", 30, 0x41, 0, 0, false, false),
                  nullptr);
        if (i < 2) {
            ASSERT_NE(services.ShowMessageBoxModeless("plain", "OK", "No", 30, 0, 0, 0, true, false),
                      nullptr);
        }
    }
    EXPECT_EQ(services.OpenBoxes(0x41), kMaxOpenBoxesOfKind);
    EXPECT_EQ(services.OpenBoxes(0), 2u);  // another kind keeps its own
    std::vector<HWND> boxes;
    EnumThreadWindows(GetCurrentThreadId(), &CollectBoxes, reinterpret_cast<LPARAM>(&boxes));
    EXPECT_EQ(boxes.size(), kMaxOpenBoxesOfKind + 2);
    std::vector<std::string> notes;
    for (HWND box : boxes) {
        char text[64] = {};
        GetDlgItemTextA(box, 1010, text, sizeof text);
        if (std::string(text).rfind("note ", 0) == 0) notes.push_back(text);
    }
    // Sorted because the thread's windows are not listed in a fixed order.
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<std::string>{"note 2", "note 3", "note 4"}));
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_EQ(g_mainCloses, 0);
    // The last ones end the ordinary way: each closes the main window.
    for (HWND box : boxes) DestroyWindow(box);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    // One close per remaining box: five in all.
    EXPECT_EQ(g_mainCloses, int(boxes.size()));
    DestroyWindow(host.main);
    host.main = nullptr;
}

}  // namespace
