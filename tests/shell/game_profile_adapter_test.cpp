// The game profile in the client: the application hands its profile to the
// table panes, whose questions reach the profile's own records, and the GDI
// table pane runs its round steps on it.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/profile/game_profile.h"
#include "shell/final/main_app.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/mahjong/mj_game_table_view.h"
#include "shell/mahjong/mj_game_table_view2.h"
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
    EXPECT_EQ(profile->GetLookCardButtonHeight(), 24);

    // A drawn round's result line names the stored round.
    std::vector<uint8_t> result(1520, 0);
    Put32(result, 0, 2);
    profile->StoreRoundResult(result.data(), result.size());
    EXPECT_STREQ(profile->GetRoundResultChatText(), "【第5局】流局。<>\r\n");
    EXPECT_STREQ(profile->GetWelcomeChatText(), "");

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
        ::SendMessageA(hwnd, WM_GAME_ENTERED, 0, 0);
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

}  // namespace
