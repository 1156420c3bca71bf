// Quit requests: another player's popup shows the asker and the reason, and
// its 同意 or 拒绝 is dropped by this game's player pane (no chat line, no
// request 400007); the asking dialog sends its reason as request 400006.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "net/client_helpers.h"
#include "net/machine_identity.h"
#include "requester_test_server.h"
#include "shell/controls/popup_notify_dlg.h"
#include "shell/final/main_requester.h"
#include "shell/final/quit_request_dlg.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_game_player_view.h"
#include "shell/mahjong/quit_request_popup.h"
#include "tests/fixtures/temp_folder.h"
#include "tests/shell/chat_fixtures.h"
#include "tests/shell/chat_pane_frame.h"
#include "tests/shell/popup_fixture.h"
#include "tests/shell/table_view_fixture.h"

namespace {

constexpr int32_t kMe = 7001;
constexpr int32_t kAsker = 7003;
constexpr int32_t kRoom = 31;
constexpr int32_t kTable = 12;
constexpr int32_t kChair = 0;

class QuitApp : public CMJGameApp {
public:
    QuitApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) {
        CommandLine().myUserId = kMe;
        CommandLine().roomId = kRoom;
        CommandLine().myTable = kTable;
        CommandLine().myChair = kChair;
    }
    CGameRequester* GetRequester() override { return &requester; }
    BOOL PlayResourceSound(UINT id, DWORD) override {
        sounds.push_back(id);
        return TRUE;
    }
    CMainRequester requester;
    std::vector<UINT> sounds;
};

// The player pane with a real chat pane of its own.
class ChatPlayerView : public CMJGamePlayerView {
public:
    CGameChatViewEx* chat = nullptr;
    std::string History() const { return ChatHistoryText(chat); }

protected:
    CWnd* GetChatPane() override { return chat; }
};

PlayerRecord Seat(int32_t userId, const char* name, int chair) {
    PlayerRecord r;
    std::memset(&r, 0, sizeof r);
    r.userId = userId;
    SetFieldText(r.userName, sizeof r.userName, name);
    r.chair = chair;
    return r;
}

BOOL CALLBACK FindLookCardPopup(HWND window, LPARAM found) {
    if (::GetDlgItem(window, kLookCardAgreeId) && !::GetDlgItem(window, kQuitPopupReasonId)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindQuitPopup(HWND window, LPARAM found) {
    if (::GetDlgItem(window, kQuitPopupReasonId) && ::GetDlgItem(window, kQuitPopupAgreeId)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

class QuitRequestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        RegisterSocketWindowClass();
    }
    void SetUp() override {
        SetPopupTimers(&timers);
        app.requester.SetHost(&app);
        app.Roster().ClearSeats();
        app.Roster().ClearLookers();
        *app.Roster().Seat(0) = Seat(kMe, "甲", 0);
        *app.Roster().Seat(1) = Seat(7002, "乙", 1);
        *app.Roster().Seat(2) = Seat(kAsker, "丙", 2);
        std::string why;
        ASSERT_TRUE(server.Start("{}", &why)) << why;
        ASSERT_TRUE(app.requester.LoadChannelKey(server.IniPath().c_str()));
        ASSERT_TRUE(app.requester.SetChannelKey());
        int proxyFailed = -1;
        ASSERT_TRUE(app.requester.OpenChannel("", "127.0.0.1", server.Port(), &proxyFailed));
        view = new ChatPlayerView;
        ASSERT_TRUE(CreatePaneIn(view, RECT{0, 0, 300, 200}));
        view->chat = MakeChatPane(RECT{0, 200, 300, 400});
        ASSERT_NE(view->chat, nullptr);
    }
    void TearDown() override {
        // A popup a failed test left open would count in the next one.
        for (WNDENUMPROC find : {&FindLookCardPopup, &FindQuitPopup})
            for (HWND popup = FindPopup(find); popup; popup = FindPopup(find)) ::DestroyWindow(popup);
        if (view && view->chat) ::DestroyWindow(view->chat->GetSafeHwnd());
        if (view) ::DestroyWindow(view->GetSafeHwnd());
        app.requester.Close();
        server.WaitFor("CLOSED", 0, 1);
        server.Stop();
        SetPopupTimers(nullptr);
    }
    static HWND FindPopup(WNDENUMPROC find) {
        HWND popup = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), find, reinterpret_cast<LPARAM>(&popup));
        return popup;
    }
    // Every open popup that find accepts.
    struct Search {
        WNDENUMPROC find;
        std::vector<HWND> found;
    };
    static BOOL CALLBACK CollectPopup(HWND window, LPARAM p) {
        auto* search = reinterpret_cast<Search*>(p);
        HWND one = nullptr;
        search->find(window, reinterpret_cast<LPARAM>(&one));
        if (one) search->found.push_back(one);
        return TRUE;
    }
    static std::vector<HWND> AllPopups(WNDENUMPROC find) {
        Search search{find, {}};
        ::EnumThreadWindows(::GetCurrentThreadId(), &CollectPopup, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    static void Click(HWND popup, UINT label) {
        ::SendMessageA(popup, WM_COMMAND, MAKEWPARAM(label, STN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(popup, int(label))));
    }
    void AskToQuit(int32_t asker) {
        const std::string reason = "有事";
        ShowQuitRequestPopup(view, asker, reinterpret_cast<const uint8_t*>(reason.data()), reason.size());
    }
    static void Tick(HWND popup, UINT_PTR id, int times) {
        for (int i = 0; i < times && ::IsWindow(popup); ++i) ::SendMessageA(popup, WM_TIMER, id, 0);
    }

    NoPopupTimers timers;
    QuitApp app;
    TestGameServer server;
    ChatPlayerView* view = nullptr;
};

// A marker request sent past the pane: every request the pane sent before
// it has reached the server when the marker has; the 400007 requests seen.
std::vector<ServerLogLine> QuitAnswersUpToMarker(QuitApp& app, TestGameServer& server) {
    EXPECT_TRUE(app.requester.SendQuitAnswer(7002, TRUE));
    auto quits = server.WaitFor("RECV", 400007, 1);
    std::string marker =
        Le32(kMe) + Le32(kRoom) + Le32(kTable) + Le32(kChair) + Le32(7002) + Le32(1) + std::string(16, '\0');
    EXPECT_FALSE(quits.empty());
    if (!quits.empty())
        EXPECT_EQ(quits.back().Field("body"),
                  HexOf(reinterpret_cast<const uint8_t*>(marker.data()), marker.size()));
    return quits;
}

TEST_F(QuitRequestTest, PopupShowsTheAskerAndItsAnswerIsDropped) {
    // A reason that fills its 64 bytes without a NUL.
    std::string reason(64, 'r');
    for (UINT label : {kQuitPopupAgreeId, kQuitPopupRefuseId}) {
        SCOPED_TRACE(label);
        ShowQuitRequestPopup(view, kAsker, reinterpret_cast<const uint8_t*>(reason.data()), reason.size());
        HWND popup = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), &FindQuitPopup, reinterpret_cast<LPARAM>(&popup));
        ASSERT_NE(popup, nullptr);
        char text[128] = {};
        ::GetDlgItemTextA(popup, kQuitPopupNameId, text, sizeof text);
        EXPECT_STREQ(text, "丙");
        ::GetDlgItemTextA(popup, kQuitPopupReasonId, text, sizeof text);
        EXPECT_EQ(std::string(text), reason);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(popup, kQuitPopupReasonId)));
        EXPECT_NE(::SendDlgItemMessageA(popup, kQuitPopupPortraitId, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);

        Click(popup, label);
        PumpPaneMessages();
        Tick(popup, kPopupMoveTimer, 64);  // the click lets it sink at once
        EXPECT_FALSE(::IsWindow(popup));
    }
    EXPECT_EQ(view->History(), "");
    EXPECT_EQ(app.sounds, (std::vector<UINT>{29015, 29015}));
    // Only the marker: neither answer was sent.
    EXPECT_EQ(QuitAnswersUpToMarker(app, server).size(), 1u);
}

// Risen to its full height, the popup shows every control of its template,
// the two answers included, whatever the dialog font's size; it is never
// smaller than its set size and keeps its right margin.
TEST_F(QuitRequestTest, RisenPopupShowsItsWholeTemplate) {
    const std::string reason = "有事先走";
    ShowQuitRequestPopup(view, kAsker, reinterpret_cast<const uint8_t*>(reason.data()), reason.size());
    HWND popup = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindQuitPopup, reinterpret_cast<LPARAM>(&popup));
    ASSERT_NE(popup, nullptr);
    Tick(popup, kPopupMoveTimer, 200);  // the rise ends at the full height and waits
    ASSERT_TRUE(::IsWindow(popup));
    RECT shown;
    ::GetWindowRect(popup, &shown);
    EXPECT_GE(shown.right - shown.left, ScaleByDpiX(kQuitPopupWidth));
    EXPECT_GE(shown.bottom - shown.top, ScaleByDpiX(kQuitPopupHeight));
    RECT work;  // no main window here: the work area stands in for it
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(shown.right, work.right - ScaleByDpiX(kLookCardPopupMargin));
    RECT client;
    ::GetClientRect(popup, &client);
    ::MapWindowPoints(popup, nullptr, reinterpret_cast<POINT*>(&client), 2);
    for (UINT id : {kQuitPopupPortraitId, kQuitPopupNameId, kQuitPopupAgreeId, kQuitPopupRefuseId,
                    kQuitPopupReasonId, kQuitPopupCaptionId}) {
        HWND control = ::GetDlgItem(popup, int(id));
        ASSERT_NE(control, nullptr) << id;
        RECT r;
        ::GetWindowRect(control, &r);
        EXPECT_GE(r.left, client.left) << id;
        EXPECT_GE(r.top, client.top) << id;
        EXPECT_LE(r.right, client.right) << id;
        EXPECT_LE(r.bottom, client.bottom) << id;
    }
    ::DestroyWindow(popup);
}

// Answers nobody asked for, posted by anyone: with no popup, before the
// popup's click, unlike the click and a second one after it; none reaches the
// server. The one click on the look-card popup does, once; the quit popup's
// click is dropped, also when the round has ended meanwhile.
TEST_F(QuitRequestTest, OnlyAnAskStillPendingIsAnsweredAndOnlyOnce) {
    constexpr int32_t kLooker = 7009;
    PlayerRecord looker = Seat(kLooker, "丁", 0);
    app.Roster().AddLooker(looker);
    HWND pane = view->GetSafeHwnd();
    auto post = [pane](UINT message, int32_t who, LPARAM answer) {
        ::PostMessageA(pane, message, WPARAM(uint32_t(who)), answer);
    };
    for (UINT message : {WM_QUIT_REQUEST_ANSWER, WM_LOOKCARD_ANSWER})
        for (int32_t who : {kAsker, kLooker, 0x41414141, -1, 0}) {
            post(message, who, 1);
            post(message, who, 0);
        }
    PumpPaneMessages();

    // A quit popup of a round that has ended: its click answers nothing.
    AskToQuit(kAsker);
    HWND stale = FindPopup(&FindQuitPopup);
    ASSERT_NE(stale, nullptr);
    std::vector<uint8_t> result(1024, 0);
    view->UpdateRoundResult(result.data(), result.size());
    Click(stale, kQuitPopupAgreeId);
    PumpPaneMessages();
    Tick(stale, kPopupMoveTimer, 64);
    ASSERT_FALSE(::IsWindow(stale));

    // A pending ask of each kind: a forged answer queued before the click
    // (unlike it), the click, and the same answer again.
    AskToQuit(kAsker);
    HWND quit = FindPopup(&FindQuitPopup);
    ShowLookCardPopup(view, kLooker);
    HWND look = FindPopup(&FindLookCardPopup);
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(look, nullptr);
    post(WM_QUIT_REQUEST_ANSWER, kAsker, 1);
    post(WM_LOOKCARD_ANSWER, kLooker, 0);
    PumpPaneMessages();  // a popup not clicked yet answers nothing either
    post(WM_QUIT_REQUEST_ANSWER, kAsker, 1);
    post(WM_LOOKCARD_ANSWER, kLooker, 0);
    Click(quit, kQuitPopupRefuseId);
    Click(look, kLookCardAgreeId);
    PumpPaneMessages();
    post(WM_QUIT_REQUEST_ANSWER, kAsker, 0);
    post(WM_LOOKCARD_ANSWER, kLooker, 1);
    PumpPaneMessages();
    EXPECT_EQ(view->History(), " 甲允许丁看牌 \n");
    // Every answer above went out before the marker: no quit answer at all.
    EXPECT_EQ(QuitAnswersUpToMarker(app, server).size(), 1u);
    auto looks = server.Recv(221052);
    ASSERT_EQ(looks.size(), 1u);
    std::string allowed = Le32(kMe) + Le32(kRoom) + Le32(kTable) + Le32(kChair) + Le32(kLooker) + Le32(1) +
                          std::string(16, '\0');
    EXPECT_EQ(looks[0].Field("body"),
              HexOf(reinterpret_cast<const uint8_t*>(allowed.data()), allowed.size()));
    Tick(quit, kPopupMoveTimer, 64);
    Tick(look, kPopupMoveTimer, 64);
}

// A look-card popup still showing when the round ends: its click answers
// once, as during the round: one request 221052 and one chat line, and the
// permission it gives holds into the next round.
TEST_F(QuitRequestTest, ALookCardPopupShowingAtTheRoundsEndAnswersOnce) {
    constexpr int32_t kLooker = 7009;
    PlayerRecord looker = Seat(kLooker, "丁", 0);
    app.Roster().AddLooker(looker);
    for (int32_t asker : {kLooker, 7002}) ShowLookCardPopup(view, asker);
    std::vector<HWND> popups = AllPopups(&FindLookCardPopup);
    ASSERT_EQ(popups.size(), 2u);
    std::vector<uint8_t> result(1520, 0);
    view->UpdateRoundResult(result.data(), result.size());
    // 丁's popup first (agreed), then 乙's (refused).
    auto nameOf = [](HWND popup) {
        char name[64] = {};
        ::GetDlgItemTextA(popup, kLookCardNameId, name, sizeof name);
        return std::string(name);
    };
    if (nameOf(popups[0]) != "丁") std::swap(popups[0], popups[1]);
    ASSERT_EQ(nameOf(popups[0]), "丁");
    ASSERT_EQ(nameOf(popups[1]), "乙");
    Click(popups[0], kLookCardAgreeId);
    Click(popups[1], kLookCardRefuseId);
    PumpPaneMessages();
    for (HWND popup : popups) Click(popup, kLookCardAgreeId);  // while it sinks: nothing more
    PumpPaneMessages();

    auto looks = server.WaitFor("RECV", 221052, 2);
    EXPECT_EQ(looks.size(), 2u);
    std::vector<std::string> bodies;
    for (const auto& line : looks) bodies.push_back(line.Field("body"));
    for (auto answer : {std::make_pair(kLooker, 1), std::make_pair(7002, 0)}) {
        std::string body = Le32(kMe) + Le32(kRoom) + Le32(kTable) + Le32(kChair) + Le32(answer.first) +
                           Le32(answer.second) + std::string(16, '\0');
        EXPECT_EQ(std::count(bodies.begin(), bodies.end(),
                             HexOf(reinterpret_cast<const uint8_t*>(body.data()), body.size())),
                  1)
            << answer.first;
    }
    EXPECT_EQ(view->History(), " 甲允许丁看牌 \n 甲禁止乙看牌 \n");
    EXPECT_TRUE(view->IsAllowedToLook(kLooker));
    EXPECT_FALSE(view->IsAllowedToLook(7002));
    // Every answer has reached the server before the marker: no third one.
    QuitAnswersUpToMarker(app, server);
    EXPECT_EQ(server.Recv(221052).size(), 2u);
    for (HWND popup : popups) Tick(popup, kPopupMoveTimer, 64);
}

// The asking dialog on its template: its texts, and "请求退出" sending the
// typed reason as request 400006, counting it for my chair, printing it in
// the chat and closing the dialog.
TEST_F(QuitRequestTest, TheAskingDialogSendsTheReason) {
    CGameChatViewEx* chat = MakeChatPane(RECT{0, 0, 300, 200});
    ASSERT_NE(chat, nullptr);
    HWND main =
        ::CreateWindowExA(0, "STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ChatPaneFrame frame;
    frame.Attach(main);
    frame.chat = chat;
    app.m_pMainWnd = &frame;

    CQuitRequestDlg dialog;
    ASSERT_TRUE(dialog.Create(kQuitRequestTemplate));
    HWND window = dialog.GetSafeHwnd();
    auto textOf = [](HWND w) {
        char text[256] = {};
        ::GetWindowTextA(w, text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(textOf(window), "请求退出");
    EXPECT_EQ(textOf(::GetDlgItem(window, IDOK)), "强行退出");
    EXPECT_EQ(textOf(::GetDlgItem(window, IDCANCEL)), "继续游戏");
    EXPECT_EQ(textOf(::GetDlgItem(window, kQuitRequestSendId)), "请求退出");
    HWND edit = ::GetDlgItem(window, kQuitRequestReasonId);
    ASSERT_NE(edit, nullptr);
    const LONG editStyle = ::GetWindowLongA(edit, GWL_STYLE);
    EXPECT_NE(editStyle & ES_MULTILINE, 0);
    EXPECT_NE(editStyle & ES_WANTRETURN, 0);
    bool promise = false;
    for (HWND c = ::GetWindow(window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        promise |=
            textOf(c) ==
            "游戏还没结束，强退操作将扣除大量积分。输入理由请求其他玩家同意。(最多20个汉字，最多请求2次)";
    EXPECT_TRUE(promise);

    const int before = CQuitRequestDlg::GetRequestCount(kChair);
    const int otherBefore = CQuitRequestDlg::GetRequestCount(2);
    ::ShowWindow(window, SW_SHOW);
    ::SetWindowTextA(edit, "家里有事");
    ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(kQuitRequestSendId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(window, kQuitRequestSendId)));
    PumpPaneMessages();
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_EQ(CQuitRequestDlg::GetRequestCount(kChair), before + 1);
    EXPECT_EQ(CQuitRequestDlg::GetRequestCount(2), otherBefore);

    // Header {me, room, table, chair}, the reason in 64 bytes, zeros to 80.
    auto sent = server.WaitFor("RECV", 400006, 1);
    ASSERT_EQ(sent.size(), 1u);
    std::string reason = "家里有事";
    std::string body = Le32(kMe) + Le32(kRoom) + Le32(kTable) + Le32(kChair) + reason +
                       std::string(64 - reason.size(), '\0');
    EXPECT_EQ(sent[0].Field("len"), "80");
    EXPECT_EQ(sent[0].Field("reply"), "0");
    EXPECT_EQ(sent[0].Field("body"), HexOf(reinterpret_cast<const uint8_t*>(body.data()), body.size()));

    CString history;
    chat->History().GetTextRange(0, -1, history);
    EXPECT_GE(history.Find(" 甲请求退出 "), 0) << history.GetString();

    dialog.DestroyWindow();
    app.m_pMainWnd = nullptr;
    ::DestroyWindow(chat->m_hWnd);
    frame.Detach();
    ::DestroyWindow(main);
}

// Asks in a flood: one popup per asker of each kind, whoever asks (an asker
// without a record shows no name), up to one of each kind for each looker-on
// slot.
TEST_F(QuitRequestTest, AFloodOfAsksOpensOnePopupPerAsker) {
    constexpr int32_t kLooker = 7009;
    PlayerRecord looker = Seat(kLooker, "丁", 0);
    app.Roster().AddLooker(looker);
    const int before = CPopupNotifyDlg::GetOpenCount();
    for (int round = 0; round < 3; ++round) {
        ShowLookCardPopup(view, kLooker);
        ShowLookCardPopup(view, 0x41414141);  // in neither table: a popup without a name
        for (int i = 0; i < 100; ++i) {
            AskToQuit(kAsker);
            AskToQuit(7002);
            AskToQuit(0x41414141);
            AskToQuit(i);
            ShowLookCardPopup(view, 9000 + i);
        }
    }
    EXPECT_EQ(CPopupNotifyDlg::GetOpenCount() - before, 2 * kLookerSlots);
    EXPECT_EQ(view->OpenAsks(), size_t(2 * kLookerSlots));
    auto namesOf = [](const std::vector<HWND>& popups, UINT nameId) {
        std::vector<std::string> names;
        for (HWND popup : popups) {
            char name[64] = {};
            ::GetDlgItemTextA(popup, int(nameId), name, sizeof name);
            names.push_back(name);
        }
        return names;
    };
    auto count = [](const std::vector<std::string>& names, const std::string& name) {
        return std::count(names.begin(), names.end(), name);
    };
    std::vector<HWND> looks = AllPopups(&FindLookCardPopup);
    ASSERT_EQ(looks.size(), size_t(kLookerSlots));
    std::vector<std::string> names = namesOf(looks, kLookCardNameId);
    EXPECT_EQ(count(names, "丁"), 1);
    EXPECT_EQ(count(names, ""), kLookerSlots - 1);
    std::vector<HWND> quits = AllPopups(&FindQuitPopup);
    ASSERT_EQ(quits.size(), size_t(kLookerSlots));
    std::vector<std::string> quitNames = namesOf(quits, kQuitPopupNameId);
    EXPECT_EQ(count(quitNames, "丙"), 1);
    EXPECT_EQ(count(quitNames, "乙"), 1);
    EXPECT_EQ(count(quitNames, ""), kLookerSlots - 2);
    // Once a popup has gone, another asker may ask.
    for (auto* kind : {&looks, &quits}) {
        std::vector<std::string> shown = namesOf(*kind, kind == &looks ? kLookCardNameId : kQuitPopupNameId);
        auto nameless = std::find(shown.begin(), shown.end(), std::string()) - shown.begin();
        ::DestroyWindow((*kind)[size_t(nameless)]);
        kind->erase(kind->begin() + nameless);
    }
    ShowLookCardPopup(view, kLooker);  // still open: nothing
    AskToQuit(kAsker);
    ShowLookCardPopup(view, 8000);
    AskToQuit(8000);
    EXPECT_EQ(CPopupNotifyDlg::GetOpenCount() - before, 2 * kLookerSlots);
    EXPECT_EQ(view->OpenAsks(), size_t(2 * kLookerSlots));
    for (HWND popup = FindPopup(&FindQuitPopup); popup; popup = FindPopup(&FindQuitPopup))
        ::DestroyWindow(popup);
    for (HWND popup = FindPopup(&FindLookCardPopup); popup; popup = FindPopup(&FindLookCardPopup))
        ::DestroyWindow(popup);
}

// An asker nobody at the table knows: the popup shows an empty name and the
// portrait of picture id 0, or the fallback portrait without that file.
TEST_F(QuitRequestTest, AnUnknownAskersPopupShowsNoNameAndAPortrait) {
    const std::string hall = FreshTempFolder("quit-hall-");
    const std::string identity = hall + "wdqh.ini";
    ASSERT_TRUE(
        ::WritePrivateProfileStringA("SYSTEM", "ExePath", (hall + "hall.exe").c_str(), identity.c_str()));
    SetPlatformIniPath(identity.c_str());
    struct Restore {
        ~Restore() { SetPlatformIniPath(nullptr); }
    } restore;
    const std::string portraits = hall + "Share\\Image\\portrait\\";
    for (const std::string& dir : {hall + "Share\\", hall + "Share\\Image\\", portraits})
        ::CreateDirectoryA(dir.c_str(), nullptr);
    // A size no other portrait has.
    constexpr int kWidth = 21, kHeight = 19;
    ASSERT_TRUE(WriteBmp24(portraits + "0_0.bmp", kWidth, kHeight, [](int, int) { return RGB(1, 2, 3); }));
    auto sizeOf = [](HWND popup) {
        auto bitmap = reinterpret_cast<HBITMAP>(
            ::SendDlgItemMessageA(popup, kQuitPopupPortraitId, STM_GETIMAGE, IMAGE_BITMAP, 0));
        BITMAP info = {};
        if (!bitmap || !::GetObjectA(bitmap, sizeof info, &info)) return SIZE{0, 0};
        return SIZE{info.bmWidth, info.bmHeight};
    };
    for (bool withFile : {true, false}) {
        SCOPED_TRACE(withFile);
        if (!withFile) ::DeleteFileA((portraits + "0_0.bmp").c_str());
        AskToQuit(0x41414141);
        HWND popup = FindPopup(&FindQuitPopup);
        ASSERT_NE(popup, nullptr);
        char name[64] = "unset";
        ::GetDlgItemTextA(popup, kQuitPopupNameId, name, sizeof name);
        EXPECT_STREQ(name, "");
        SIZE shown = sizeOf(popup);
        if (withFile) {
            EXPECT_EQ(shown.cx, kWidth);
            EXPECT_EQ(shown.cy, kHeight);
        } else {
            EXPECT_GT(shown.cx, 0);
            EXPECT_FALSE(shown.cx == kWidth && shown.cy == kHeight);
        }
        ::DestroyWindow(popup);
    }
    RemoveFolderTree(hall);
}

}  // namespace
