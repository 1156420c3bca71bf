// The game profile in the client: the application hands its profile to the
// table panes, whose questions reach the profile's own records, the GDI
// table pane runs its round steps on it, and the chat pane prints its
// round-start text.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/profile/game_profile.h"
#include "shell/final/main_app.h"
#include "shell/final/main_msg_handler.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/mahjong/mj_game_table_view.h"
#include "shell/mahjong/mj_game_table_view2.h"
#include "tests/shell/chat_pane_frame.h"
#include "tests/shell/fake_table_game.h"
#include "tests/shell/table_view_fixture.h"

namespace {

void Put32(std::vector<uint8_t>& body, size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i) body[offset + i] = uint8_t(uint32_t(value) >> (8 * i));
}

// A round-start notification (211040, 928 bytes): the round number at 32,
// the round flags at 56, the silver stake at 84.
std::vector<uint8_t> RoundStart(int round, int flags, int silver) {
    std::vector<uint8_t> body(928, 0);
    Put32(body, 32, round);
    Put32(body, 56, flags);
    Put32(body, 84, silver);
    return body;
}

class ProfileApp : public CMainApp {
public:
    ProfileApp() { offline_ = true; }
    void SetLooker(bool looker) { hallLine_.lookerFlag = looker ? 1 : 0; }
};

TEST(GameProfileAdapterTest, TheApplicationsProfileAnswersTheTablePanes) {
    ProfileApp app;
    GameProfileServices* profile = ResolveTableServices(TableGameServices{}).profile;
    ASSERT_EQ(profile, app.GetProfileServices());
    ASSERT_NE(profile, nullptr);
    CGameProfile* own = app.GetGameProfile();
    EXPECT_EQ(profile->GameState(), app.GetGameSnapshot());

    struct Case {
        int round, flags, silver;
        bool playPhase;
    };
    const Case cases[] = {{3, 257, 1, true}, {4, 0x100, 0, false}, {5, 1, 0, true}};
    for (const Case& c : cases) {
        std::vector<uint8_t> body = RoundStart(c.round, c.flags, c.silver);
        profile->StoreRoundStart(body.data(), body.size());
        EXPECT_EQ(profile->GetRoundNumber(), c.round);
        EXPECT_EQ(profile->GetRoundFlags(), c.flags);
        EXPECT_EQ(profile->IsSilverStake(), c.silver != 0) << c.round;
        EXPECT_EQ(profile->IsPlayPhase(), c.playPhase) << c.round;
    }
    profile->SetRoundFlags(0);
    EXPECT_EQ(own->GetStateFlags(), 0);
    EXPECT_FALSE(profile->IsPlayPhase());
    EXPECT_EQ(own->GetLookCardButtonHeight(), 24);
    EXPECT_EQ(profile->GetLookCardButtonHeight(), 24);

    // A drawn round's result line names the stored round.
    std::vector<uint8_t> result(1520, 0);
    Put32(result, 0, 2);
    profile->StoreRoundResult(result.data(), result.size());
    EXPECT_STREQ(profile->GetRoundResultChatText(), "【第5局】流局。<>\r\n");
    EXPECT_STREQ(profile->GetWelcomeChatText(), "");
    // The round-start line names the stored round (dealer chair 0 has no seat here).
    EXPECT_STREQ(profile->GetRoundStartChatText(),
                 "【第5局】庄：<c=255> <>\r\n         番：<c=255>0<> 分\r\n");

    // The counts and styles the application sets reach the profile.
    app.SetPlayerCount(3);
    app.SetOperateStyle(2);
    EXPECT_EQ(own->GetPlayerCount(), 3);
    EXPECT_EQ(own->GetMode(), 2);
    profile->SetPlayerCount(4);
    profile->SetSeatLayoutCount(3);
    profile->SetOperateStyle(1);
    profile->SetTableViewStyle(1);
    EXPECT_EQ(own->GetPlayerCount(), 4);
    EXPECT_EQ(own->GetSecondCount(), 3);
    EXPECT_EQ(own->GetMode(), 1);
    EXPECT_EQ(own->GetTableViewStyle(), 1);
}

// The GDI pane is never made by this game; made here over the application's
// real profile, with a fake scene and fake plates.
class GdiPaneProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.m_pMainWnd = PaneTestParent();
        pane = new CMJGameTableView;
        pane->SetGameServices({&scene, nullptr, &plates});
        ASSERT_TRUE(CreatePaneIn(pane, RECT{10, 20, 310, 220}));
        hwnd = pane->GetSafeHwnd();
        ::SendMessageA(hwnd, WM_INITIALUPDATE, 0, 0);
    }
    void TearDown() override {
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
        app.m_pMainWnd = nullptr;
        PumpPaneMessages();
    }
    void StoreRoundStart(int flags) {
        std::vector<uint8_t> body = RoundStart(2, flags, 0);
        app.GetGameProfile()->SetRoundStart(body.data(), body.size());
    }
    int IndexOf(const std::string& call) const {
        auto it = std::find(scene.calls.begin(), scene.calls.end(), call);
        return it == scene.calls.end() ? -1 : int(it - scene.calls.begin());
    }

    ProfileApp app;
    PaneSkinLibrary skin;
    FakeTableScene scene;
    FakeSeatPlates plates;
    CMJGameTableView* pane = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(GdiPaneProfileTest, TheFirstUpdateLoadsTheCommonPicturesBeforeTheTableIsReset) {
    ASSERT_EQ(pane->GetProfile(), app.GetProfileServices());
    EXPECT_EQ(scene.Count("LoadCommonPictures"), 1);
    EXPECT_GE(IndexOf("LoadCommonPictures"), 0);
    EXPECT_LT(IndexOf("LoadCommonPictures"), IndexOf("ResetTableDisplay"));
}

TEST_F(GdiPaneProfileTest, EnteringARunningRoundAsALookerResyncsTheTable) {
    struct Case {
        bool looker;
        int flags;
        int resyncs;
    };
    const Case cases[] = {{true, 257, 1}, {true, 0x100, 0}, {false, 257, 0}};
    for (const Case& c : cases) {
        scene.calls.clear();
        plates.calls.clear();
        app.SetLooker(c.looker);
        StoreRoundStart(c.flags);
        SendGameEntered(hwnd);
        EXPECT_EQ(scene.Count("ResetRound"), c.resyncs) << c.looker << " " << c.flags;
        EXPECT_EQ(plates.Count("RefreshRound"), c.resyncs) << c.looker << " " << c.flags;
        EXPECT_EQ(::IsWindowVisible(::GetDlgItem(hwnd, kLookCardButtonId)) != FALSE, c.looker);
        ::ShowWindow(::GetDlgItem(hwnd, kLookCardButtonId), SW_HIDE);
    }
}

TEST_F(GdiPaneProfileTest, TheNextRoundClearsTheRoundFlagsAndHidesTheScenesControls) {
    StoreRoundStart(257);
    scene.calls.clear();
    pane->PrepareNextRound();
    EXPECT_EQ(app.GetGameProfile()->GetStateFlags(), 0);
    EXPECT_EQ(scene.Count("ResetTableDisplay"), 1);
    EXPECT_EQ(scene.Count("ShowSceneControls 0"), 1);
    EXPECT_EQ(scene.Count("ShowSceneControls 1"), 0);
    EXPECT_EQ(plates.Count("SetRoundMarks"), 1);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hwnd, kStartButtonId)));
}

TEST_F(GdiPaneProfileTest, TheLookCardButtonSitsAtTheBottomAsHighAsTheProfileSays) {
    ::SetWindowPos(hwnd, nullptr, 10, 20, 240, 180, SWP_NOZORDER);
    RECT client = {};
    ::GetClientRect(hwnd, &client);
    RECT button = {};
    ::GetWindowRect(::GetDlgItem(hwnd, kLookCardButtonId), &button);
    ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&button), 2);
    EXPECT_EQ(button.left, 0);
    EXPECT_EQ(button.top, client.bottom - 24);
    EXPECT_EQ(button.right - button.left, 70);
    EXPECT_EQ(button.bottom - button.top, 24);
}

// The real application and profile, this game's chat pane and dispatcher;
// the scene and the plates are fakes.
class RoundApp : public ProfileApp {
public:
    TableSceneServices* GetTableScene() override { return &scene; }
    SeatPlateServices* GetSeatPlates() override { return &plates; }
    FakeTableScene scene;
    FakeSeatPlates plates;
};

class FrameHandler : public CMainMsgHandler {
public:
    ChatPaneFrame frame;  // never made a window: its chat pane is used
    CGameFrameWnd* GetMainFrame() override { return &frame; }
};

class RoundStartChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* names[] = {"甲", "乙", "丙<c=255>"};
        for (int chair = 0; chair < 3; ++chair) {
            PlayerRecord* seat = app.Roster().Seat(chair);
            std::memset(seat, 0, sizeof *seat);
            seat->userId = 100 + chair;
            seat->chair = chair;
            SetFieldText(seat->userName, sizeof seat->userName, names[chair]);
        }
        chat = MakeChatPane(RECT{0, 0, 400, 200});
        ASSERT_NE(chat, nullptr);
        handler.frame.chat = chat;
        handler.SetApp(&app);
    }
    void TearDown() override {
        if (chat && chat->m_hWnd) ::DestroyWindow(chat->m_hWnd);  // the view deletes itself
    }
    std::string History() { return ChatHistoryText(chat); }
    COLORREF ColourOf(const char* what) {
        CString text;
        chat->History().GetTextRange(0, -1, text);
        int at = text.Find(what);
        if (at < 0) return CLR_INVALID;
        // a character position: the wide characters before the byte offset
        long position = ::MultiByteToWideChar(CP_ACP, 0, text, at, nullptr, 0);
        chat->History().SetSel(position, position + 1);
        CHARFORMATA format = {};
        chat->History().GetSelectionCharFormat(format);
        return format.crTextColor;
    }

    RoundApp app;
    FrameHandler handler;
    CGameChatViewEx* chat = nullptr;
};

// Round start (211040): the chat shows the profile's text, the round, the
// dealer and the stake, in silver (两) when the round is played for silver,
// else in points (分).
TEST_F(RoundStartChatTest, TheRoundStartPrintsTheProfilesTextInSilverOrInPoints) {
    struct Case {
        int round, dealer, silverGame, silver, score;
        const char* shown;
    };
    const Case cases[] = {
        {7, 2, 1, 500, 20, "【第7局】庄：丙<c=255> \n         番：500 两\n"},
        {8, 0, 0, 500, 20, "【第8局】庄：甲 \n         番：20 分\n"},
        {9, 1, 5, -3, 0, "【第9局】庄：乙 \n         番：-3 两\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.round);
        ::SendMessageA(chat->m_hWnd, WM_CHAT_CLEAR, 0, 0);
        std::vector<uint8_t> body = RoundStart(c.round, 1, c.silverGame);
        Put32(body, 36, c.silver);
        Put32(body, 40, c.score);
        Put32(body, 44, c.dealer);
        EXPECT_EQ(handler.Dispatch(211040, body.data(), body.size()), 1);
        EXPECT_EQ(History(), c.shown);
        EXPECT_EQ(ColourOf("局】庄"), COLORREF(0));
        EXPECT_EQ(ColourOf(c.round == 8 ? "甲" : c.round == 9 ? "乙" : "丙"), COLORREF(255));
        EXPECT_EQ(ColourOf(c.round == 8 ? "20" : c.round == 9 ? "-3" : "500"), COLORREF(255));
    }
    EXPECT_EQ(app.scene.Count("OnRoundStart"), 3);
}

// Entering the game while a round's play phase runs prints the same text
// after the welcome line; outside the play phase it is not printed.
TEST_F(RoundStartChatTest, EnteringARunningRoundPrintsItsRoundStartText) {
    for (int flags : {257, 0x100}) {
        SCOPED_TRACE(flags);
        ::SendMessageA(chat->m_hWnd, WM_CHAT_CLEAR, 0, 0);
        std::vector<uint8_t> body = RoundStart(3, flags, 0);
        Put32(body, 40, 6);
        Put32(body, 44, 1);
        app.GetGameProfile()->SetRoundStart(body.data(), body.size());
        SendGameEntered(chat->m_hWnd);
        const std::string history = History();
        const std::string line = "【第3局】庄：乙 \n         番：6 分\n";
        EXPECT_EQ(history.find(" 欢迎来到"), 0u) << history;
        const size_t at = history.find(line);
        if (flags & 1) {
            ASSERT_NE(at, std::string::npos) << history;
            EXPECT_EQ(at + line.size(), history.size()) << history;
        } else {
            EXPECT_EQ(at, std::string::npos) << history;
        }
    }
}

}  // namespace
