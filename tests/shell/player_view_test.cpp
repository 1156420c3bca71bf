// This game's own player list pane, made from its runtime class in the
// player row of a real frame that enters the game at the test game server:
// the list's colours after the entry, command 1906 outside a round, the
// look-card answer, the quit answer (chat line and request 400007) and the
// framework's round result.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/profile/game_profile.h"
#include "net/client_helpers.h"
#include "requester_test_server.h"
#include "shell/controls/icon_menu.h"
#include "shell/controls/popup_notify_dlg.h"
#include "shell/final/main_frame.h"
#include "shell/final/main_requester.h"
#include "shell/final/player_view.h"
#include "shell/framework/game_doc.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/framework/game_requester.h"
#include "shell/framework/game_view.h"
#include "shell/mahjong/look_card_request_dlg.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_game_requester.h"
#include "shell/mahjong/quit_request_popup.h"
#include "tests/shell/chat_pane_frame.h"
#include "tests/shell/popup_fixture.h"
#include "tests/shell/fake_web_host.h"
#include "tests/shell/table_view_fixture.h"

namespace {

constexpr int32_t kMe = 7001;
constexpr int32_t kOther = 7002;
constexpr int32_t kAsker = 7003;
constexpr int32_t kLooker = 7009;
constexpr int32_t kStranger = 0x41414141;
constexpr int32_t kRoom = 31;
constexpr int32_t kTable = 12;
constexpr int32_t kChair = 0;
// The colour the Mahjong layer gives the list at its initial update here,
// unlike the one this pane sets at the game's entry.
constexpr COLORREF kInitialBack = 0x204060;
constexpr COLORREF kEnteredBack = 0xFFFFF0;
// Far beyond the request time-outs: the machine may be busy.
constexpr DWORD kWaitMs = 30000;

class ViewApp : public CMJGameApp {
public:
    ViewApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) {
        offline_ = true;
        CommandLine().myUserId = kMe;
        CommandLine().roomId = kRoom;
        CommandLine().myTable = kTable;
        CommandLine().myChair = kChair;
    }
    CGameRequester* GetRequester() override { return &requester; }
    CGameProfile* GetGameProfile() override { return &profile; }
    COLORREF GetPaneBackColor() const override { return kInitialBack; }
    BOOL PlayResourceSound(UINT, DWORD) override { return TRUE; }
    CMainRequester requester;
    CGameProfile profile;
};

// This game's frame with its player row made from CPlayerView's runtime
// class, the way the frame makes its own pane there.
class CPlayerViewFrame : public CMainFrame {
    DECLARE_DYNCREATE(CPlayerViewFrame)
protected:
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override {
        if (!CMainFrame::OnCreateClient(cs, context)) return FALSE;
        if (CWnd* made = InnerSplitter().GetPane(kPlayerRow, 0)) made->DestroyWindow();
        return InnerSplitter().CreateView(kPlayerRow, 0, RUNTIME_CLASS(CPlayerView),
                                          CSize(0, GetPaneSizes().playerHeight), context);
    }
};
IMPLEMENT_DYNCREATE(CPlayerViewFrame, CMainFrame)

PlayerRecord Record(int32_t userId, const char* name, int chair, int32_t score, int32_t silver) {
    PlayerRecord r;
    std::memset(&r, 0, sizeof r);
    r.userId = userId;
    SetFieldText(r.userName, sizeof r.userName, name);
    r.chair = chair;
    r.score = score;
    r.silver = silver;
    return r;
}

// A 40-byte answer as sent: the header {me, room, table, chair}, the other
// user and the answer, zeros to the end.
std::string AnswerBody(int32_t user, int32_t answer) {
    std::string body = Le32(kMe) + Le32(kRoom) + Le32(kTable) + Le32(kChair) + Le32(user) + Le32(answer) +
                       std::string(16, '\0');
    return HexOf(reinterpret_cast<const uint8_t*>(body.data()), body.size());
}

std::vector<std::string> Bodies(const std::vector<ServerLogLine>& lines) {
    std::vector<std::string> bodies;
    for (const ServerLogLine& line : lines) bodies.push_back(line.Field("body"));
    return bodies;
}

// The popups of this thread that have the control and not the other one
// (the quit popup's reason, the look-card popup's answer).
struct PopupSearch {
    UINT control;
    UINT without;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectPopup(HWND window, LPARAM p) {
    auto* search = reinterpret_cast<PopupSearch*>(p);
    if (::GetDlgItem(window, int(search->control)) &&
        !(search->without && ::GetDlgItem(window, int(search->without))))
        search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> Popups(UINT control, UINT without = 0) {
    PopupSearch search{control, without, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectPopup, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Of those, the one whose name label reads name; null when none does.
HWND PopupNamed(UINT control, UINT without, UINT nameId, const std::string& name) {
    for (HWND popup : Popups(control, without)) {
        char text[64] = {};
        ::GetDlgItemTextA(popup, int(nameId), text, sizeof text);
        if (name == text) return popup;
    }
    return nullptr;
}

void Click(HWND popup, UINT label) {
    ::SendMessageA(popup, WM_COMMAND, MAKEWPARAM(label, STN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(popup, int(label))));
}

class PlayerViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        RegisterSocketWindowClass();
    }
    void SetUp() override {
        SetPopupTimers(&timers);
        app.SetPlayerCount(3);
        app.Roster().ClearSeats();
        app.Roster().ClearLookers();
        *app.Roster().Seat(0) = Record(kMe, "甲", 0, 100, 1000);
        *app.Roster().Seat(1) = Record(kOther, "乙", 1, 200, 2000);
        *app.Roster().Seat(2) = Record(kAsker, "丙", 2, 300, 3000);
        app.Roster().AddLooker(Record(kLooker, "丁", kChair, 5, 50));
        app.requester.SetHost(&app);
        std::string why;
        ASSERT_TRUE(server.Start("{}", &why)) << why;
        ASSERT_TRUE(app.requester.LoadChannelKey(server.IniPath().c_str()));
        ASSERT_TRUE(app.requester.SetChannelKey());
        int proxyFailed = -1;
        ASSERT_TRUE(app.requester.OpenChannel("", "127.0.0.1", server.Port(), &proxyFailed));
        docTemplate = new CSingleDocTemplate(kGameDocTemplateId, RUNTIME_CLASS(CGameDoc),
                                             RUNTIME_CLASS(CPlayerViewFrame), RUNTIME_CLASS(CGameView));
        ASSERT_TRUE(docTemplate->OpenDocumentFile(nullptr, FALSE));
        frame = dynamic_cast<CMJGameFrameWnd*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        ::MoveWindow(frame->m_hWnd, 0, 0, 1024, 768, TRUE);
        pane = dynamic_cast<CPlayerView*>(frame->GetPlayerView());
        chat = dynamic_cast<CGameChatView*>(frame->GetChatView());
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(chat, nullptr);
    }
    void TearDown() override {
        for (UINT control : {kQuitPopupReasonId, kLookCardAgreeId})
            for (HWND popup : Popups(control)) ::DestroyWindow(popup);
        if (docTemplate) {
            docTemplate->CloseAllDocuments(TRUE);
            delete docTemplate;
        }
        app.m_pMainWnd = nullptr;
        PumpPaneMessages();
        app.requester.Close();
        server.WaitFor("CLOSED", 0, 1);
        server.Stop();
        SetPopupTimers(nullptr);
    }
    // The frame's own entering: the request 200110 and its answer, then the panes' entry.
    void Enter() {
        ::PostMessageA(frame->m_hWnd, WM_ENTER_GAME, 0, 0);
        const DWORD start = ::GetTickCount();
        while (!(frame->IsEntered() && pane->List().GetItemCount() == 4) &&
               ::GetTickCount() - start < kWaitMs) {
            PumpPaneMessages();
            ::Sleep(10);
        }
    }
    int Row(int32_t userId) { return pane->List().FindItemByData(DWORD_PTR(uint32_t(userId))); }
    // A double click on the user's row makes it the one the commands are about.
    void DoubleClick(int32_t userId) {
        const int row = Row(userId);
        pane->List().SetItemState(row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        NMITEMACTIVATE activate = {};
        activate.hdr.hwndFrom = pane->List().m_hWnd;
        activate.hdr.idFrom = kPlayerListId;
        activate.hdr.code = NM_DBLCLK;
        activate.iItem = row;
        ::SendMessageA(pane->m_hWnd, WM_NOTIFY, kPlayerListId, reinterpret_cast<LPARAM>(&activate));
    }
    // The look item's text and whether it is grayed, for the context user.
    std::string LookItem(bool* grayed) {
        CIconMenu menu;
        CIconMenu* popup = pane->BuildContextMenu(pane->GetContextRow(), menu);
        std::string text;
        if (popup) {
            *grayed = (popup->GetMenuState(kCmdPlayerAllowLook, MF_BYCOMMAND) & MF_GRAYED) != 0;
            for (int i = 0; i < popup->GetRecordCount(); ++i)
                if (popup->GetRecord(i)->command == kCmdPlayerAllowLook)
                    text = popup->GetRecord(i)->GetText().GetString();
        }
        menu.DestroyMenu();
        return text;
    }
    void Command(UINT id) { ::SendMessageA(pane->m_hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    void Post(UINT message, int32_t who, LPARAM answer) {
        ::PostMessageA(pane->m_hWnd, message, WPARAM(uint32_t(who)), answer);
    }
    std::string History() { return ChatHistoryText(chat); }

    FakeWebHostFactory webHosts;
    NoPopupTimers timers;
    ViewApp app;
    TestGameServer server;
    CDocTemplate* docTemplate = nullptr;
    CMJGameFrameWnd* frame = nullptr;
    CPlayerView* pane = nullptr;
    CGameChatView* chat = nullptr;
};

TEST_F(PlayerViewTest, MadeByItsRuntimeClassInTheFrame) {
    EXPECT_EQ(pane->GetRuntimeClass(), RUNTIME_CLASS(CPlayerView));
    EXPECT_TRUE(RUNTIME_CLASS(CPlayerView)->IsDerivedFrom(RUNTIME_CLASS(CMJGamePlayerView)));
    EXPECT_STREQ(RUNTIME_CLASS(CPlayerView)->m_lpszClassName, "CPlayerView");
    // On the player pane's template, filling the pane.
    EXPECT_EQ(::GetDlgCtrlID(pane->List().m_hWnd), int(kPlayerListId));
    EXPECT_EQ(pane->List().GetBkColor(), kInitialBack);
    // An entry another program posts is not the frame's: nothing changes.
    ::SendMessageA(pane->GetSafeHwnd(), WM_GAME_ENTERED, 0, 0);
    EXPECT_EQ(pane->List().GetBkColor(), kInitialBack);
    EXPECT_EQ(pane->List().GetItemCount(), 0);

    Enter();
    ASSERT_TRUE(frame->IsEntered());
    EXPECT_EQ(server.WaitFor("RECV", kReqEnterGame, 1).size(), 1u);
    ASSERT_EQ(pane->List().GetItemCount(), 4);  // three seats and the looker-on
    EXPECT_EQ(pane->List().GetHeaderCtrl()->GetItemCount(), 5);
    EXPECT_EQ(pane->List().GetBkColor(), kEnteredBack);
    EXPECT_EQ(pane->List().GetTextBkColor(), kEnteredBack);
}

// Outside a round, 1906 toggles the looker-on's permission; the popup's
// click answers its ask once; the quit popup's click prints the answer and
// sends it, for a player and for an asker without a record; answers nobody
// asked for are dropped.
TEST_F(PlayerViewTest, AnswersLooksAndQuitsOutsideARound) {
    Enter();
    ASSERT_EQ(pane->List().GetItemCount(), 4);
    ASSERT_FALSE(app.profile.IsRoundRunning());
    const std::string entered = History();

    DoubleClick(kLooker);
    ASSERT_EQ(pane->GetContextUser(), kLooker);
    bool grayed = true;
    EXPECT_EQ(LookItem(&grayed), "允许丁看牌");
    EXPECT_FALSE(grayed);
    Command(kCmdPlayerAllowLook);
    EXPECT_TRUE(pane->IsAllowedToLook(kLooker));
    EXPECT_EQ(LookItem(&grayed), "禁止丁看牌");
    EXPECT_EQ(History(), entered + " 甲允许丁看牌 \n");

    // Forged answers before any popup: nothing.
    Post(WM_LOOKCARD_ANSWER, kLooker, 0);
    Post(WM_QUIT_REQUEST_ANSWER, kAsker, 1);
    PumpPaneMessages();
    EXPECT_TRUE(pane->IsAllowedToLook(kLooker));
    EXPECT_EQ(History(), entered + " 甲允许丁看牌 \n");

    ShowLookCardPopup(pane, kLooker);
    HWND look = PopupNamed(kLookCardAgreeId, kQuitPopupReasonId, kLookCardNameId, "丁");
    ASSERT_NE(look, nullptr);
    Click(look, kLookCardRefuseId);
    PumpPaneMessages();
    EXPECT_FALSE(pane->IsAllowedToLook(kLooker));

    // 丙 asks, then somebody without a record (the popup shows no name).
    const std::string reason = "有事";
    const auto* why = reinterpret_cast<const uint8_t*>(reason.data());
    ShowQuitRequestPopup(pane, kAsker, why, reason.size());
    HWND quit = PopupNamed(kQuitPopupReasonId, 0, kQuitPopupNameId, "丙");
    ASSERT_NE(quit, nullptr);
    Click(quit, kQuitPopupAgreeId);
    PumpPaneMessages();
    ShowQuitRequestPopup(pane, kStranger, why, reason.size());
    HWND stranger = PopupNamed(kQuitPopupReasonId, 0, kQuitPopupNameId, "");
    ASSERT_NE(stranger, nullptr);
    Click(stranger, kQuitPopupRefuseId);
    PumpPaneMessages();
    // The same answers again, and one unlike the click: nothing more.
    Post(WM_QUIT_REQUEST_ANSWER, kAsker, 1);
    Post(WM_QUIT_REQUEST_ANSWER, kStranger, 1);
    Post(WM_LOOKCARD_ANSWER, kLooker, 0);
    PumpPaneMessages();

    EXPECT_EQ(History(),
              entered + " 甲允许丁看牌 \n 甲禁止丁看牌 \n 甲答应丙的退出请求 \n 甲拒绝的退出请求 \n");
    // A marker after every answer: the server has all of them when it has the marker.
    ASSERT_TRUE(app.requester.SendQuitAnswer(kOther, TRUE));
    auto quitAnswers = server.WaitFor("RECV", kReqQuitAnswer, 3, kWaitMs);
    EXPECT_EQ(Bodies(quitAnswers), (std::vector<std::string>{AnswerBody(kAsker, 1), AnswerBody(kStranger, 0),
                                                             AnswerBody(kOther, 1)}));
    for (const ServerLogLine& line : quitAnswers) EXPECT_EQ(line.Field("len"), "40");
    EXPECT_EQ(Bodies(server.Recv(kReqAnswerLookCard)),
              (std::vector<std::string>{AnswerBody(kLooker, 1), AnswerBody(kLooker, 0)}));
}

// The round result is the framework's: the seats' new scores in the rows,
// while the look permission and the round flags stay.
TEST_F(PlayerViewTest, RoundResultKeepsThePermissionAndTheFlags) {
    Enter();
    ASSERT_EQ(pane->List().GetItemCount(), 4);
    DoubleClick(kLooker);
    Command(kCmdPlayerAllowLook);
    ASSERT_TRUE(pane->IsAllowedToLook(kLooker));
    constexpr int kFlags = 0x101;
    app.profile.SetStateFlags(kFlags);

    std::vector<uint8_t> result(kResultLevelTextOffset + 3 * kResultLevelTextBytes, 0);
    auto put = [&](size_t at, int32_t v) { std::memcpy(&result[at], &v, 4); };
    put(kResultCountOffset, 3);
    for (int c = 0; c < 3; ++c) {
        put(kResultScoreOffset + 4 * size_t(c), 1000 * (c + 1));
        put(kResultScoreChangeOffset + 4 * size_t(c), 10 - c);
        put(kResultSilverOffset + 4 * size_t(c), 50);
        put(kResultSilverChangeOffset + 4 * size_t(c), -c);
    }
    pane->UpdateRoundResult(result.data(), result.size());

    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const int row = Row(app.Roster().Seat(c)->userId);
        EXPECT_EQ(pane->GetColumnText(row, kColumnScore),
                  CString(std::to_string(1000 * (c + 1) + 10 - c).c_str()));
        EXPECT_EQ(pane->GetColumnText(row, kColumnSilver), CString(std::to_string(50 - c).c_str()));
    }
    EXPECT_TRUE(pane->IsAllowedToLook(kLooker));
    EXPECT_EQ(app.profile.GetStateFlags(), kFlags);
}

}  // namespace
