// The game window made by the document template: the dialog bar, the two
// skinned splitters and their panes with the sizes of the profile, the chat
// pane's fallback, the game entry passed on to the panes, and the server's
// messages of an older connection dropped.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <string>
#include <vector>

#include "game/profile/game_profile.h"
#include "net/net_message_hand_over.h"
#include "net/wire_format.h"
#include "shell/framework/game_player_view.h"
#include "shell/final/game_advertising_view.h"
#include "shell/final/game_chat_view_ex.h"
#include "shell/final/main_frame.h"
#include "shell/framework/game_doc.h"
#include "shell/framework/game_msg_handler.h"
#include "shell/framework/game_view.h"
#include "shell/mahjong/mj_chat_view2.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_game_player_view.h"
#include "shell/mahjong/mj_game_table_view2.h"
#include "shell/mahjong/mj_operate_view.h"
#include "shell/controls/popup_notify_dlg.h"
#include "tests/fixtures/net/one_reply_http_server.h"
#include "tests/shell/e2e_session.h"

namespace {

class CountingHandler : public CGameMsgHandler {
public:
    std::vector<uint32_t> ids;
    int Dispatch(uint32_t id, const uint8_t*, size_t) override {
        ids.push_back(id);
        return 1;
    }
};

class EnterRequester : public CGameRequester {
public:
    bool enterResult = true;
    int enters = 0;
    BOOL EnterGame(CString* text) override {
        ++enters;
        if (!enterResult && text) *text = "refused";
        return enterResult ? TRUE : FALSE;
    }
};

std::vector<DWORD> g_pauses;
void RecordPause(DWORD ms) { g_pauses.push_back(ms); }

class FrameApp : public CMJGameApp {
public:
    FrameApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) { offline_ = true; }
    CGameProfile* GetGameProfile() override { return &profile; }
    CGameMsgHandler* GetMsgHandler() override { return &handler; }
    CGameRequester* GetRequester() override { return &requester; }
    CGameProfile profile;
    CountingHandler handler;
    EnterRequester requester;
};

// A chat pane whose template does not exist: it cannot be made.
class CBrokenChatView : public CGameFormView {
    DECLARE_DYNCREATE(CBrokenChatView)
public:
    CBrokenChatView() : CGameFormView(9999) {}
};
IMPLEMENT_DYNCREATE(CBrokenChatView, CGameFormView)

class CBrokenChatFrame : public CMainFrame {
    DECLARE_DYNCREATE(CBrokenChatFrame)
protected:
    const CRuntimeClass* GetChatPaneClass() override { return RUNTIME_CLASS(CBrokenChatView); }
};
IMPLEMENT_DYNCREATE(CBrokenChatFrame, CMainFrame)

void Pump() {
    MSG msg;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    }
}

class FrameWindowTest : public ::testing::Test {
protected:
    void SetUp() override { app.SetPlayerCount(3); }
    void TearDown() override {
        if (docTemplate) {
            docTemplate->CloseAllDocuments(TRUE);
            delete docTemplate;
        }
        app.m_pMainWnd = nullptr;
        Pump();  // the main window's end posts a quit: taken here
    }
    CMJGameFrameWnd* Make(const CRuntimeClass* frameClass) {
        docTemplate = new CSingleDocTemplate(kGameDocTemplateId, RUNTIME_CLASS(CGameDoc), frameClass,
                                             RUNTIME_CLASS(CGameView));
        if (!docTemplate->OpenDocumentFile(nullptr, FALSE)) return nullptr;
        auto* frame = dynamic_cast<CMJGameFrameWnd*>(app.m_pMainWnd);
        // Kept hidden: a second shown frame in one process upsets Wine's X driver.
        if (frame) ::MoveWindow(frame->m_hWnd, 0, 0, 1024, 768, TRUE);
        return frame;
    }

    FrameApp app;
    CDocTemplate* docTemplate = nullptr;
};

TEST_F(FrameWindowTest, PanesTakeTheProfileSizes) {
    CMJGameFrameWnd* frame = Make(RUNTIME_CLASS(CMainFrame));
    ASSERT_NE(frame, nullptr);
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    const int tableWidth = screen == 1024 ? 910 : screen * 14 / 18;

    EXPECT_NE(dynamic_cast<CMJGameTableView2*>(frame->GetTableView()), nullptr);
    EXPECT_NE(dynamic_cast<CMJOperateView*>(frame->GetOperateView()), nullptr);
    EXPECT_NE(dynamic_cast<CGameAdvertisingView*>(frame->GetAdvertView()), nullptr);
    EXPECT_EQ(frame->GetAdvertPane(), frame->GetAdvertView());
    EXPECT_NE(dynamic_cast<CMJGamePlayerView*>(frame->GetPlayerView()), nullptr);
    EXPECT_NE(dynamic_cast<CGameChatViewEx*>(frame->GetChatView()), nullptr);
    EXPECT_FALSE(app.IsChatFallback());

    int cur = 0, min = 0;
    frame->OuterSplitter().GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, tableWidth);
    const int heights[3] = {36, 140, 3 * 32 + 72};
    for (int row = 0; row < 3; ++row) {
        frame->InnerSplitter().GetRowInfo(row, cur, min);
        EXPECT_EQ(cur, heights[row]) << "row " << row;
    }
    // The table pane lies one pixel beyond its cell on every side.
    CRect table;
    GetWindowRect(frame->GetTableView()->m_hWnd, &table);
    EXPECT_EQ(table.Width(), tableWidth + 2);

    // The dialog bar is docked at the top of the client area and takes no
    // height: the panes start at the client area's top.
    CWnd* bar = frame->GetDialogBar();
    ASSERT_TRUE(bar && bar->m_hWnd);
    EXPECT_EQ(GetDlgCtrlID(bar->m_hWnd), 141);
    EXPECT_EQ(GetParent(bar->m_hWnd), frame->m_hWnd);
    CRect barRect;
    GetWindowRect(bar->m_hWnd, &barRect);
    POINT clientTop = {0, 0};
    ClientToScreen(frame->m_hWnd, &clientTop);
    EXPECT_EQ(barRect.Height(), 0);
    EXPECT_EQ(barRect.top, clientTop.y);
    CRect panes;
    GetWindowRect(frame->OuterSplitter().m_hWnd, &panes);
    EXPECT_EQ(panes.top, clientTop.y);
    EXPECT_EQ(frame->OuterSplitter().GetDrawStyle(), 2);
}

TEST_F(FrameWindowTest, MahjongFrameAdvertHeightFollowsThePlayerCount) {
    CMJGameFrameWnd* frame = Make(RUNTIME_CLASS(CMJGameFrameWnd));
    ASSERT_NE(frame, nullptr);
    int cur = 0, min = 0;
    frame->InnerSplitter().GetRowInfo(1, cur, min);
    EXPECT_EQ(cur, 3 * 24 + 68);
}

TEST_F(FrameWindowTest, GameEnteredReachesThePanesAndTheFallbackChatPane) {
    CMJGameFrameWnd* frame = Make(RUNTIME_CLASS(CBrokenChatFrame));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(app.IsChatFallback());
    EXPECT_EQ(frame->GetChatView(), nullptr);
    auto* fallback = dynamic_cast<CMJChatView2*>(frame->InnerSplitter().GetPane(kChatRow, 0));
    ASSERT_NE(fallback, nullptr);

    SendGameEntered(frame->m_hWnd);
    Pump();  // the advert pane's copy is posted
    auto* player = dynamic_cast<CGamePlayerView*>(frame->GetPlayerView());
    auto* advert = dynamic_cast<CGameAdvertisingView*>(frame->GetAdvertView());
    ASSERT_TRUE(player && advert);
    EXPECT_EQ(player->List().GetHeaderCtrl()->GetItemCount(), 5);       // the columns come with the game
    EXPECT_EQ(advert->ScoreList().GetHeaderCtrl()->GetItemCount(), 2);  // 用户名, 总成绩
    // the fallback pane only paints itself white: it is no chat pane
    EXPECT_EQ(dynamic_cast<CGameChatView*>(fallback), nullptr);
}

TEST_F(FrameWindowTest, MessagesOfAnOlderConnectionAreNotDispatched) {
    CMJGameFrameWnd* frame = Make(RUNTIME_CLASS(CMainFrame));
    ASSERT_NE(frame, nullptr);
    auto send = [&](uint32_t connId, uint32_t id) {
        auto* envelope = new MessageEnvelope();
        envelope->connId = connId;
        auto* record = new MessageRecord();
        record->id = id;
        record->length = 8;
        record->data = new uint8_t[8]();
        ASSERT_TRUE(HandOverNetMessage(envelope, record));
        SendMessageA(frame->m_hWnd, WM_NET_MESSAGE, reinterpret_cast<WPARAM>(envelope),
                     reinterpret_cast<LPARAM>(record));
    };
    send(5, 211030);  // no connection: current id 0
    app.requester.SetConnId(7);
    send(6, 211030);
    send(6, 1);  // a close of the older connection: no lost-connection handling
    send(7, 211030);
    EXPECT_EQ(app.handler.ids, std::vector<uint32_t>{211030});
    app.requester.SetConnId(0);
}

// A notice host that takes connections and never answers: a download to it
// stays open (its record in the frame's list) until the host goes.
class SilentNoticeHost {
public:
    SilentNoticeHost() {
        WSADATA wsa;
        ::WSAStartup(MAKEWORD(1, 1), &wsa);
        UINT port = 0;
        listener_ = ListenOnLoopback(4, &port);
        host_ = "127.0.0.1:" + std::to_string(port);
    }
    ~SilentNoticeHost() {
        ::closesocket(listener_);  // the waiting connections end with it
        ::WSACleanup();
    }
    const std::string& host() const { return host_; }

private:
    SOCKET listener_ = INVALID_SOCKET;
    std::string host_;
};

// Another process posts and sends the frame's messages with forged values
// (PostMessage(frame, 2025, 0x41414141, 0x42424242) once ended the client
// with 0xC0000005): each is dropped, and a message handed over still works.
// A forged game entry to the frame or a pane enters nothing: no chat line,
// no player columns, no score board, no notice download.
TEST_F(FrameWindowTest, ForgedMessagesFromAnotherProcessAreDropped) {
    if (!E2eSession::HasPoster()) GTEST_SKIP() << "MessagePoster.exe not built";
    CMJGameFrameWnd* frame = Make(RUNTIME_CLASS(CMainFrame));
    ASSERT_NE(frame, nullptr);
    SilentNoticeHost notices;
    SetFieldText(app.Roster().Room().noticeHost, sizeof app.Roster().Room().noticeHost,
                 notices.host().c_str());
    app.requester.SetConnId(7);
    auto* advert = dynamic_cast<CGameAdvertisingView*>(frame->GetAdvertView());
    auto* chat = dynamic_cast<CGameChatViewEx*>(frame->GetChatView());
    auto* player = dynamic_cast<CGamePlayerView*>(frame->GetPlayerView());
    ASSERT_TRUE(advert && chat && player);
    std::string to = Decimal(uintptr_t(frame->m_hWnd)) + " ";
    std::string pane = Decimal(uintptr_t(advert->m_hWnd)) + " ";
    std::vector<std::string> commands;
    for (const char* how : {"post ", "send "}) {
        commands.push_back(how + to + "2025 0x41414141 0x42424242");
        commands.push_back(how + to + Decimal(WM_NOTIFY_DOWNLOADED) + " 0x41414141 0");
        commands.push_back(how + to + Decimal(WM_URL_OPENED) + " 0x41414141 0");
        commands.push_back(how + to + Decimal(WM_SHOW_PLAYER_DETAILS) + " 0x41414141 0x41414141");
        commands.push_back(how + pane + Decimal(WM_GAME_ENTERED) + " 0x41414141 0");
        commands.push_back(how + pane + Decimal(WM_ADVERT_URL) + " 0x41414141 0");
        for (HWND entered : {frame->m_hWnd, chat->m_hWnd, player->m_hWnd})
            for (const char* wParam : {" 0 0", " 0x41414141 0"})
                commands.push_back(how + Decimal(uintptr_t(entered)) + " " + Decimal(WM_GAME_ENTERED) +
                                   wParam);
    }
    std::string log = E2eSession::Poster(commands);
    EXPECT_EQ(log.find("ok=0"), std::string::npos) << log;
    Pump();
    EXPECT_TRUE(IsWindow(frame->m_hWnd));
    EXPECT_TRUE(app.handler.ids.empty());
    EXPECT_EQ(advert->ScoreList().GetHeaderCtrl()->GetItemCount(), 0);  // no game entry reached the pane
    CString history;
    chat->History().GetTextRange(0, -1, history);
    EXPECT_TRUE(history.IsEmpty()) << history.GetString();
    EXPECT_EQ(player->List().GetHeaderCtrl()->GetItemCount(), 0);
    EXPECT_EQ(frame->GetNoticeRequestCount(), 0u);
    // The real thing still gets through.
    auto* envelope = new MessageEnvelope();
    envelope->connId = 7;
    auto* record = new MessageRecord();
    record->id = 211030;
    ASSERT_TRUE(PostNetMessage(frame->m_hWnd, 0, envelope, record));
    Pump();
    EXPECT_EQ(app.handler.ids, std::vector<uint32_t>{211030});
    app.requester.SetConnId(0);
    SendGameEntered(frame->m_hWnd);
    Pump();  // the advert pane takes its copy
    chat->History().GetTextRange(0, -1, history);
    EXPECT_GE(history.Find("欢迎来到"), 0) << history.GetString();
    EXPECT_EQ(player->List().GetHeaderCtrl()->GetItemCount(), 5);
    EXPECT_EQ(frame->GetNoticeRequestCount(), 1u);  // waiting on the silent host
}

// A notice download's record leaves the frame's list when the download
// reports back; the list no longer grows by one record per interval.
TEST_F(FrameWindowTest, NoticeRecordsLeaveWhenTheirDownloadReports) {
    CMJGameFrameWnd* frame = Make(RUNTIME_CLASS(CMainFrame));
    ASSERT_NE(frame, nullptr);
    SetFieldText(app.Roster().Room().noticeHost, sizeof app.Roster().Room().noticeHost, "127.0.0.1:1");
    for (int i = 0; i < 3; ++i) {
        frame->StartNoticeDownload();
        EXPECT_EQ(frame->GetNoticeRequestCount(), 1u);
        DWORD start = GetTickCount();
        while (frame->GetNoticeRequestCount() != 0 && GetTickCount() - start < 20000) Pump();
        EXPECT_EQ(frame->GetNoticeRequestCount(), 0u);
    }
}

// A notice from the room's notice host goes into the chat, links live, and
// no popup opens for it.
TEST_F(FrameWindowTest, ADownloadedNoticeReachesTheChatAndOpensNoPopup) {
    CMJGameFrameWnd* frame = Make(RUNTIME_CLASS(CMainFrame));
    ASSERT_NE(frame, nullptr);
    auto* chat = dynamic_cast<CGameChatViewEx*>(frame->GetChatView());
    ASSERT_NE(chat, nullptr);
    OneReplyHttpServer server("<notify>今晚维护 <e=l,l=http://127.0.0.1/n>详情<>\r\n");
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    SetFieldText(app.Roster().Room().noticeHost, sizeof app.Roster().Room().noticeHost, host.c_str());
    const int popupsBefore = CPopupNotifyDlg::GetOpenCount();
    frame->StartNoticeDownload();
    CString history;
    DWORD start = GetTickCount();
    do {
        Pump();
        chat->History().GetTextRange(0, -1, history);
    } while (history.Find("今晚维护") < 0 && GetTickCount() - start < 20000);
    EXPECT_GE(history.Find("今晚维护 详情"), 0) << history.GetString();
    EXPECT_EQ(chat->History().GetLinkRecordCount(), 1u);
    EXPECT_EQ(frame->GetNoticeRequestCount(), 0u);
    EXPECT_EQ(CPopupNotifyDlg::GetOpenCount(), popupsBefore);
    EXPECT_EQ(popupsBefore, 0);
}

TEST_F(FrameWindowTest, HallStartEntersOnceAndStartsTheKeepAlive) {
    CMJGameFrameWnd* frame = Make(RUNTIME_CLASS(CMainFrame));
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->GetTimerId(kHallWatchTimer), 0u);
    EXPECT_EQ(frame->GetTimerId(kKeepAliveTimer), 0u);
    PostMessageA(frame->m_hWnd, WM_HALL_START, 0, 0);
    Pump();
    EXPECT_EQ(app.requester.enters, 1);
    EXPECT_TRUE(frame->IsEntered());
    EXPECT_NE(frame->GetTimerId(kKeepAliveTimer), 0u);
    auto* chat = dynamic_cast<CGameChatViewEx*>(frame->GetChatView());
    ASSERT_NE(chat, nullptr);
    CString history;
    chat->History().GetTextRange(0, -1, history);
    EXPECT_GE(history.Find("欢迎来到"), 0) << history.GetString();
    EXPECT_NE(chat->Input().GetStyle() & WS_VISIBLE, 0u);  // the frame itself stays hidden here
    // A second start data does not enter again.
    PostMessageA(frame->m_hWnd, WM_HALL_START, 0, 0);
    Pump();
    EXPECT_EQ(app.requester.enters, 1);
    chat->History().GetTextRange(0, -1, history);
    const int welcome = history.Find("欢迎来到");
    EXPECT_GE(welcome, 0);
    EXPECT_LT(history.Find("欢迎来到", welcome + 1), 0) << "welcomed twice";
    EXPECT_EQ(dynamic_cast<CGamePlayerView*>(frame->GetPlayerView())->List().GetHeaderCtrl()->GetItemCount(),
              5);
}

TEST_F(FrameWindowTest, RefusedEnterPausesThenClosesTheFrame) {
    CMJGameFrameWnd* frame = Make(RUNTIME_CLASS(CMainFrame));
    ASSERT_NE(frame, nullptr);
    HWND window = frame->m_hWnd;
    app.requester.enterResult = false;
    g_pauses.clear();
    SetAppSleep(RecordPause);
    PostMessageA(window, WM_ENTER_GAME, 0, 0);
    Pump();
    SetAppSleep(nullptr);
    EXPECT_EQ(g_pauses, std::vector<DWORD>{3000});
    EXPECT_FALSE(IsWindow(window));  // WM_CLOSE ran the closing sequence
}

}  // namespace
