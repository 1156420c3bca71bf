// The player details dialog: the texts of a record, the one portrait, the
// links (刷新 asks the hall again, 关闭 and Esc hide), and the application
// showing the hall's answer beside the player list, with the watched
// player's name for a looker-on.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/client_text.h"
#include "net/hand_over_registry.h"
#include "shell/final/main_app.h"
#include "shell/final/main_frame.h"
#include "shell/final/player_details_dlg.h"
#include "shell/framework/game_doc.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/framework/game_view.h"
#include "shell/framework/hall_messages.h"
#include "tests/shell/chat_fixtures.h"
#include "tests/shell/table_view_fixture.h"

namespace {

// The whole record is zeroed first, so every field the test does not set reads as 0 or as empty
// text.
PlayerRecord Record(int32_t userId, const char* name) {
    PlayerRecord r;
    std::memset(&r, 0, sizeof r);
    r.userId = userId;
    SetFieldText(r.userName, sizeof r.userName, name);
    return r;
}

// Reads at most 255 characters of the control's text.
std::string Text(HWND dialog, UINT id) {
    char text[256] = {};
    ::GetDlgItemTextA(dialog, int(id), text, sizeof text);
    return text;
}

TEST(PlayerDetailsTextTest, RatesSilverAndFlags) {
    struct Case {
        int wins, losses, draws, disconnections, silver;
        const char *disconnectRate, *winRate, *silverText;
    };
    // The expected values fit wins / (wins + losses + draws) for the win rate and disconnections
    // over the same total: 3/1/0 with 1 disconnection gives 75.00% and 25.00%, and 1/1/1 gives
    // 33.33%. With no games the win rate is written "100%" without decimals and the disconnect
    // rate "0.00%".
    const Case cases[] = {
        {0, 0, 0, 0, 0, "0.00%", "100%", "0两"},
        {3, 1, 0, 1, 1500, "25.00%", "75.00%", "1500两"},
        {1, 1, 1, 0, -20, "0.00%", "33.33%", "-20两"},
        {0, 7, 1, 8, 5, "100.00%", "0.00%", "5两"},
    };
    for (const Case& c : cases) {
        PlayerRecord r = Record(7, "甲");
        r.wins = c.wins;
        r.losses = c.losses;
        r.draws = c.draws;
        r.disconnections = c.disconnections;
        r.silver = c.silver;
        PlayerDetailTexts t = FormatPlayerDetails(r);
        EXPECT_EQ(t.disconnectRate, c.disconnectRate) << c.wins << "/" << c.losses << "/" << c.draws;
        EXPECT_EQ(t.winRate, c.winRate) << c.wins << "/" << c.losses << "/" << c.draws;
        EXPECT_EQ(t.silver, c.silverText);
        EXPECT_EQ(t.wins, std::to_string(c.wins));
    }
    PlayerRecord r = Record(7, "甲");
    r.friendFlag = 1;
    EXPECT_EQ(FormatPlayerDetails(r).isFriend, "是");
    EXPECT_EQ(FormatPlayerDetails(r).unwelcome, "");
    // Any nonzero flag counts, not only 1.
    r.unwelcomeFlag = 5;
    EXPECT_EQ(FormatPlayerDetails(r).unwelcome, "是");
    // Texts of another process end inside their fields even without a NUL.
    std::memset(r.userName, 'A', sizeof r.userName);
    // Fields filled to the end with no NUL give text one byte shorter than the field.
    std::memset(r.levelText, 'B', sizeof r.levelText);
    EXPECT_EQ(FormatPlayerDetails(r).userName, std::string(sizeof r.userName - 1, 'A'));
    EXPECT_EQ(FormatPlayerDetails(r).level, std::string(sizeof r.levelText - 1, 'B'));
}

// A window that records what the hall receives.
class HallWindow : public CWnd {
public:
    // Only WM_HALL_SHOW_USER is recorded; every message then goes on to the default handling.
    std::vector<MSG> received;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_HALL_SHOW_USER) received.push_back(MSG{m_hWnd, message, wParam, lParam, 0, {}});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The application as start-up leaves it, offline, with no engine in the table pane.
class DetailsApp : public CMainApp {
public:
    // Offline, and the hall's handle is stored as an int in the hall command line, where the
    // dialog's refresh finds it.
    DetailsApp() { offline_ = true; }
    void SetHallWindow(HWND hall) { hallLine_.hallWindow = int(reinterpret_cast<INT_PTR>(hall)); }

protected:
    EngineSystem* GetTableEngine() override { return nullptr; }
};

class PlayerDetailsTest : public ::testing::Test {
protected:
    // Opening a new document creates the main frame, which becomes m_pMainWnd. The 1024 x 768 size
    // fixes the layout that the placement checks compare against.
    void SetUp() override {
        app.SetPlayerCount(kMainPlayerCount);
        ASSERT_TRUE(
            hall.CreateEx(0, AfxRegisterWndClass(0), "hall", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        app.SetHallWindow(hall.m_hWnd);
        docTemplate = new CSingleDocTemplate(kGameDocTemplateId, RUNTIME_CLASS(CGameDoc),
                                             RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CGameView));
        ASSERT_TRUE(docTemplate->OpenDocumentFile(nullptr, FALSE));
        frame = dynamic_cast<CMJGameFrameWnd*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        ::MoveWindow(frame->m_hWnd, 0, 0, 1024, 768, TRUE);
    }
    // Documents are closed before the template is deleted, and the pump runs the destroy messages
    // queued by both.
    void TearDown() override {
        docTemplate->CloseAllDocuments(TRUE);
        delete docTemplate;
        app.m_pMainWnd = nullptr;
        hall.DestroyWindow();
        PumpPaneMessages();
    }
    // The hall's answer as the frame gets it (code 7 of WM_COPYDATA).
    void Answer(PlayerRecord record) {
        bool taken = false;
        SendHandedOver(frame->m_hWnd, WM_SHOW_PLAYER_DETAILS, kHandOverPlayerRecord, &record, 0, &taken);
    }

    DetailsApp app;
    HallWindow hall;
    CDocTemplate* docTemplate = nullptr;
    CMJGameFrameWnd* frame = nullptr;
};

TEST_F(PlayerDetailsTest, TheHallsAnswerIsShownBesideThePlayerList) {
    EXPECT_EQ(app.GetPlayerDetailsDialog(), nullptr);
    PlayerRecord r = Record(501, "阿强");
    SetFieldText(r.nickName, sizeof r.nickName, "强哥");
    SetFieldText(r.levelText, sizeof r.levelText, "雀圣");
    r.silver = 1500;
    r.score = 321;
    r.experience = 4500;
    r.netSpeed = 80;
    r.wins = 3;
    r.losses = 1;
    r.disconnections = 1;
    r.friendFlag = 1;
    Answer(r);
    CPlayerDetailsDlg* dialog = app.GetPlayerDetailsDialog();
    ASSERT_NE(dialog, nullptr);
    HWND window = dialog->m_hWnd;
    EXPECT_TRUE(::IsWindowVisible(window));
    std::string wealth;
    // The expected wealth title comes from the same function the dialog uses, so the test does not
    // fix its text.
    GetWealthTitle(1500, wealth);
    const std::pair<UINT, std::string> fields[] = {
        {kDetailsUserNameId, "阿强"},   {kDetailsNickNameId, "强哥"},
        {kDetailsWealthId, wealth},     {kDetailsSilverId, "1500两"},
        {kDetailsLevelId, "雀圣"},      {kDetailsScoreId, "321"},
        {kDetailsExperienceId, "4500"}, {kDetailsDisconnectRateId, "25.00%"},
        {kDetailsNetSpeedId, "80"},     {kDetailsWinsId, "3"},
        {kDetailsLossesId, "1"},        {kDetailsDrawsId, "0"},
        {kDetailsWinRateId, "75.00%"},  {kDetailsFriendId, "是"},
        {kDetailsUnwelcomeId, ""},      {kDetailsWatchedId, ""},
    };
    for (const auto& field : fields) EXPECT_EQ(Text(window, field.first), field.second) << field.first;

    // Placement: the right edge 5 pixels left of the player list, the top on the table's.
    RECT own, player, table;
    ::GetWindowRect(window, &own);
    ::GetWindowRect(frame->GetPlayerView()->m_hWnd, &player);
    ::GetWindowRect(frame->GetTableView()->m_hWnd, &table);
    // The dialog sits 5 pixels left of the player list, its top level with the table view's.
    EXPECT_EQ(own.right, player.left - 5);
    EXPECT_EQ(own.top, table.top);
    EXPECT_EQ(dialog->Portraits().GetImageCount(), 1);

    // The picture of the card, written into %MRLK_SHOT_DIR% when set.
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpPaneMessages();
    int w = 0, h = 0;
    std::vector<COLORREF> pixels = ClientPixels(window, &w, &h);
    // More than half of the client area must be the white card.
    EXPECT_GT(CountPixels(pixels, RGB(255, 255, 255)), w * h / 2) << "the white card";
    char dir[MAX_PATH] = {};
    if (::GetEnvironmentVariableA("MRLK_SHOT_DIR", dir, sizeof dir)) {
        EXPECT_TRUE(SaveClientBmp(window, std::string(dir) + "\\player_details.bmp"));
    }

    // Esc hides it; the next answer shows the same dialog again, one portrait, new texts.
    ::SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
    // Esc only hides the dialog; it keeps its window, so the next answer reuses the same dialog.
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_FALSE(::IsWindowVisible(window));
    PlayerRecord looker = Record(777, "看客");
    looker.lookerFlag = 1;
    looker.chair = 1;
    // Seat 1 holds 502 "小李", so a looker with chair 1 shows that name as watched. With no games
    // recorded, the looker's win rate reads "100%".
    PlayerRecord* seat = app.Roster().Seat(1);
    *seat = Record(502, "小李");
    Answer(looker);
    EXPECT_EQ(app.GetPlayerDetailsDialog(), dialog);
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_EQ(dialog->Portraits().GetImageCount(), 1);
    EXPECT_EQ(Text(window, kDetailsUserNameId), "看客");
    EXPECT_EQ(Text(window, kDetailsWatchedId), "小李");
    EXPECT_EQ(Text(window, kDetailsWinRateId), "100%");
    EXPECT_EQ(Text(window, kDetailsFriendId), "");
    // a looker-on watching no valid chair: no name
    looker.chair = 9;
    Answer(looker);
    EXPECT_EQ(Text(window, kDetailsWatchedId), "");

    // 刷新 asks the hall for the shown user, 关闭 hides.
    HWND refresh = ::GetDlgItem(window, kDetailsRefreshLinkId);
    ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(kDetailsRefreshLinkId, STN_CLICKED), LPARAM(refresh));
    PumpPaneMessages();
    ASSERT_EQ(hall.received.size(), 1u);
    EXPECT_EQ(HWND(hall.received[0].wParam), frame->m_hWnd);
    EXPECT_EQ(int32_t(hall.received[0].lParam), 777);
    EXPECT_TRUE(::IsWindowVisible(window));
    HWND close = ::GetDlgItem(window, kDetailsCloseLinkId);
    ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(kDetailsCloseLinkId, STN_CLICKED), LPARAM(close));
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_TRUE(::IsWindow(window));

    // A pointer sent from elsewhere is not read.
    ::SendMessageA(frame->m_hWnd, WM_SHOW_PLAYER_DETAILS, 0x41414141, 0);
    // The dialog is still hidden from the close above, so this message showed nothing.
    EXPECT_FALSE(::IsWindowVisible(window));
}

}  // namespace
