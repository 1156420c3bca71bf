// The advert and score-board pane: the tab geometry and colours, the
// switching by the mouse and back to the advert by the timer, the score
// board's rows and round columns, the restore from the game snapshot, the
// dispatcher's steps that reach the pane in the frame, and a picture of the
// board after two rounds.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/app_services.h"
#include "game/profile/game_profile.h"
#include "net/hand_over_registry.h"
#include "net/wire_format.h"
#include "shell/final/game_advertising_view.h"
#include "shell/final/main_frame.h"
#include "shell/framework/game_doc.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/framework/game_view.h"
#include "shell/framework/skin_manager.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_msg_handler.h"
#include "tests/fixtures/temp_folder.h"
#include "tests/shell/chat_fixtures.h"
#include "tests/shell/fake_web_host.h"
#include "tests/shell/table_view_fixture.h"

namespace {

struct ColourSkin : CGameSkinManager {
    COLORREF ReadColor(const char* section, const char* key, COLORREF defaultColor) const override {
        std::string k = std::string(section) + "/" + key;
        if (k == "CommColors/WaitBarfg") return selected;
        if (k == "CommColors/WaitBarbg") return unselected;
        return defaultColor;
    }
    COLORREF selected = 0, unselected = 0;
};

class PaneApp : public CMJGameApp {
public:
    PaneApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) {
        offline_ = true;
        profile.SetPlayerCount(3);
    }
    CGameProfile* GetGameProfile() override { return &profile; }
    CGameSkinManager* GetSkinManager() override { return &skin; }
    uint8_t* GetGameSnapshot() override { return snapshot.empty() ? nullptr : snapshot.data(); }
    bool IsGamePlaying() override { return playing; }
    void SetRunningGame(bool on) { inRunningGame_ = on; }
    void SetLooker(bool on) { hallLine_.lookerFlag = on ? 1 : 0; }

    CGameProfile profile;
    ColourSkin skin;
    std::vector<uint8_t> snapshot;
    bool playing = false;
};

// The pane with the cursor where the test says.
template <class Base>
class TestPane : public Base {
public:
    bool cursorOver = false;

protected:
    bool IsCursorOverPane() override { return cursorOver; }
};
using BetPane = TestPane<CAdvertBetView>;
using FinalPane = TestPane<CGameAdvertisingView>;

void Put(std::vector<uint8_t>& body, size_t at, int32_t value) { std::memcpy(&body[at], &value, 4); }

PlayerRecord* Seat(CGameApp& app, int chair, int32_t userId, const char* name) {
    PlayerRecord* seat = app.Roster().Seat(chair);
    std::memset(seat, 0, sizeof *seat);
    seat->userId = userId;
    seat->chair = chair;
    SetFieldText(seat->userName, sizeof seat->userName, name);
    return seat;
}

// The round-start header's round number (+32) and silver flag (+84).
void StartRound(CGameProfile& profile, int round, bool silver) {
    std::vector<uint8_t> body(kRoundStartBodySize, 0);
    Put(body, 32, round);
    Put(body, 84, silver ? 1 : 0);
    ASSERT_TRUE(profile.SetRoundStart(body.data(), body.size()));
}

// A round result with the score changes (+288) and silver changes (+320) by chair.
std::vector<uint8_t> Result(std::vector<int> scores, std::vector<int> silver) {
    std::vector<uint8_t> body(kRoundResultSize, 0);
    Put(body, 8, 3);
    for (size_t c = 0; c < scores.size(); ++c) Put(body, 288 + 4 * c, scores[c]);
    for (size_t c = 0; c < silver.size(); ++c) Put(body, 320 + 4 * c, silver[c]);
    return body;
}

// Sends the frame's game entry: a handed-over copy of the address.
void Enter(CWnd* pane, const char* address) {
    size_t n = std::strlen(address);
    char* copy = new char[n + 1];
    std::memcpy(copy, address, n + 1);
    bool taken = false;
    SendHandedOver(pane->GetSafeHwnd(), WM_GAME_ENTERED, kHandOverPaneText, copy, 0, &taken);
    if (!taken) delete[] copy;
}

std::vector<std::string> Columns(CReportListCtrl& list) {
    std::vector<std::string> titles;
    CHeaderCtrl* header = list.GetHeaderCtrl();
    for (int i = 0; header && i < header->GetItemCount(); ++i) {
        char text[64] = {};
        HDITEMA item = {};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        header->GetItem(i, &item);
        titles.push_back(text);
    }
    return titles;
}

std::string Cell(CReportListCtrl& list, int32_t userId, int column) {
    int row = list.FindItemByData(DWORD_PTR(userId));
    return row < 0 ? "(no row)" : std::string(list.GetItemText(row, column));
}

template <class Pane>
class AdvertPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = FreshTempFolder("advert-pane-");
        app.Services().SetExeFolder(folder_.c_str());
        Seat(app, 0, 101, "甲");
        Seat(app, 1, 102, "乙");
        Seat(app, 2, 103, "丙");
    }
    void TearDown() override {
        if (pane && pane->GetSafeHwnd()) ::DestroyWindow(pane->GetSafeHwnd());
        PumpPaneMessages();
        RemoveFolderTree(folder_);
    }
    void Make(const RECT& cell = RECT{0, 0, 300, 140}) {
        pane = new Pane;
        ASSERT_TRUE(CreatePaneIn(pane, cell));
        ::SendMessageA(pane->GetSafeHwnd(), WM_INITIALUPDATE, 0, 0);
    }
    void WriteGameSet(const char* key, const char* value) {
        ::WritePrivateProfileStringA("GAMESET", key, value, app.Services().GetGameIniPath());
    }
    void Move(int x, int y) { ::SendMessageA(pane->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    void Tick() { ::SendMessageA(pane->GetSafeHwnd(), WM_TIMER, kAdvertReturnTimer, 0); }
    // The x of tab i's top left corner: h/2, then each tab's width and h/2.
    int TabX(int tab) {
        int h = pane->GetTabHeight(), x = h / 2;
        for (int i = 0; i < tab; ++i) x += pane->GetTabWidth(i) + h / 2;
        return x;
    }

    FakeWebHostFactory factory;
    PaneApp app;
    Pane* pane = nullptr;
    std::string folder_;
};

using BetPaneTest = AdvertPaneTest<BetPane>;
using FinalPaneTest = AdvertPaneTest<FinalPane>;

TEST_F(BetPaneTest, TabsAreHitByTheirShapesLessTheCoveredCorner) {
    Make();
    ASSERT_EQ(pane->GetTabCount(), 2);
    const int h = pane->GetTabHeight();
    ASSERT_EQ(h, 24);
    const int x0 = TabX(0), w0 = pane->GetTabWidth(0), x1 = TabX(1), w1 = pane->GetTabWidth(1);
    ASSERT_EQ(x0, 12);
    ASSERT_GT(w0, kTabTitlePadding);
    struct Case {
        int selected, x, y, tab;
        const char* where;
    };
    const Case cases[] = {
        // tab 1 selected: tab 0 is tested without the corner that tab 1 covers
        {1, x0 + w0 / 2, h / 2, 0, "middle of tab 0"},
        {1, x0 - h / 2 + 2, h - 1, 0, "tab 0's lower left slope"},
        {1, x0 + w0 + h / 4 - 2, h / 2 - 1, 0, "tab 0's right slope above the corner"},
        {1, x0 + w0 + 2, h - 2, 1, "tab 0's lower right corner, under tab 1"},
        {1, x0 - h / 2 + 1, 1, 1, "left of tab 0's top: strip"},
        {1, x1 + w1 / 2, h / 2, 1, "middle of tab 1"},
        {1, x1 + w1 + h, h / 2, 1, "right of all tabs"},
        // tab 0 selected: tab 1, the last, is tested with its whole shape
        {0, x1 + w1 / 2, h / 2, 1, "middle of tab 1"},
        {0, x1 + w1 + h / 2 - 3, h - 2, 1, "tab 1's lower right slope"},
        {0, x0 + w0 / 2, h / 2, 0, "middle of tab 0"},
        {0, x1 + w1 / 2, h + 5, 0, "below the strip"},
    };
    for (const Case& c : cases) {
        // select by moving over the tab's middle, then test the point
        Move(TabX(c.selected) + pane->GetTabWidth(c.selected) / 2, h / 2);
        ASSERT_EQ(pane->GetSelectedTab(), c.selected);
        EXPECT_EQ(pane->HitTestTab(c.x, c.y), c.tab) << c.where;
    }
    CAdvertBetView empty;
    EXPECT_EQ(empty.HitTestTab(5, 5), -1);
}

TEST_F(BetPaneTest, TabColoursComeFromTheIniTheSkinOrThePane) {
    struct Case {
        const char *sel, *unsel;  // INI values (null: none)
        COLORREF skinSel, skinUnsel;
        COLORREF wantSel, wantUnsel;
    };
    const Case cases[] = {
        {nullptr, nullptr, 0, 0, 0x78AC54, 0x437401},
        {"0", "0", 0x112233, 0x445566, 0x112233, 0x445566},
        {"255", "65280", 0x112233, 0x445566, 255, 65280},
        {nullptr, nullptr, 0x112233, 0, 0x112233, 0x437401},
    };
    for (const Case& c : cases) {
        WriteGameSet("TabSelColor", c.sel);
        WriteGameSet("TabUnSelColor", c.unsel);
        app.skin.selected = c.skinSel;
        app.skin.unselected = c.skinUnsel;
        Make();
        EXPECT_EQ(pane->GetSelectedColour(), c.wantSel);
        EXPECT_EQ(pane->GetUnselectedColour(), c.wantUnsel);
        ::DestroyWindow(pane->GetSafeHwnd());
        pane = nullptr;
    }
}

TEST_F(FinalPaneTest, ThisGamesPaneHasItsOwnValues) {
    Make();
    EXPECT_EQ(pane->GetAutoReturnSeconds(), 10);
    EXPECT_EQ(pane->GetAutoReturnsLeft(), 3);
    EXPECT_EQ(pane->GetSelectedColour(), COLORREF(0x547319));
    EXPECT_EQ(pane->GetUnselectedColour(), COLORREF(0x76A058));
    Enter(pane, "http://qivara.example/advert/window/5/vn.htm");
    EXPECT_EQ(Columns(pane->ScoreList()), (std::vector<std::string>{"用户名", "总成绩"}));
    EXPECT_EQ(pane->ScoreList().GetColumnWidth(0), 110);
    EXPECT_EQ(pane->ScoreList().GetColumnWidth(1), 75);
    WriteGameSet("AdvertACSencond", "7");
    WriteGameSet("AdvertACMaxCount", "1");
    ::DestroyWindow(pane->GetSafeHwnd());
    Make();
    EXPECT_EQ(pane->GetAutoReturnSeconds(), 7);
    EXPECT_EQ(pane->GetAutoReturnsLeft(), 1);
}

TEST_F(BetPaneTest, TheBoardGoesBackToTheAdvertOnlyWhenLoadedAndTheMouseIsAway) {
    WriteGameSet("AdvertACMaxCount", "2");
    Make();
    FakeWebHost* host = FakeWebHostFactory::Last();
    ASSERT_NE(host, nullptr);
    // the domain list is the platform's, which this test has not: let the page through
    pane->WebControl().EnableDomainFilter(false);
    Enter(pane, "http://qivara.example/advert/window/5/vn.htm");
    EXPECT_EQ(host->went, std::vector<std::string>{"http://qivara.example/advert/window/5/vn.htm"});
    EXPECT_EQ(pane->GetSelectedTab(), kScoreTab);
    EXPECT_TRUE(::IsWindowVisible(pane->ScoreList().m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(pane->WebControl().m_hWnd));
    EXPECT_EQ(pane->GetAutoReturnsLeft(), 2) << "the entry's timer is not counted";

    Tick();  // the page has not loaded
    EXPECT_EQ(pane->GetSelectedTab(), kScoreTab);
    host->Complete("http://qivara.example/advert/window/5/vn.htm");
    pane->cursorOver = true;
    Tick();  // the mouse rests over the pane
    EXPECT_EQ(pane->GetSelectedTab(), kScoreTab);
    pane->cursorOver = false;
    Tick();
    EXPECT_EQ(pane->GetSelectedTab(), kAdvertTab);
    ::UpdateWindow(pane->GetSafeHwnd());
    EXPECT_TRUE(::IsWindowVisible(pane->WebControl().m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(pane->ScoreList().m_hWnd));

    // Over the board's tab: the board, and the return armed while returns are left.
    const int h = pane->GetTabHeight();
    HWND window = pane->GetSafeHwnd();
    for (int left : {1, 0}) {
        Move(TabX(1) + pane->GetTabWidth(1) / 2, h / 2);
        EXPECT_EQ(pane->GetSelectedTab(), kScoreTab);
        EXPECT_EQ(pane->GetAutoReturnsLeft(), left);
        EXPECT_TRUE(::KillTimer(window, kAdvertReturnTimer)) << "the return is armed";
        Tick();
        EXPECT_EQ(pane->GetSelectedTab(), kAdvertTab);
        Move(TabX(0) + pane->GetTabWidth(0) / 2, h / 2);  // over the advert tab: at once
        EXPECT_EQ(pane->GetSelectedTab(), kAdvertTab);
    }
    // No returns left: the board stays until the mouse goes over the advert tab.
    Move(TabX(1) + pane->GetTabWidth(1) / 2, h / 2);
    EXPECT_EQ(pane->GetSelectedTab(), kScoreTab);
    EXPECT_EQ(pane->GetAutoReturnsLeft(), 0);
    EXPECT_FALSE(::KillTimer(window, kAdvertReturnTimer)) << "no return armed";
    Move(TabX(0) + pane->GetTabWidth(0) / 2, h / 2);
    EXPECT_EQ(pane->GetSelectedTab(), kAdvertTab);
    // A move elsewhere changes nothing.
    Move(2, h + 20);
    EXPECT_EQ(pane->GetSelectedTab(), kAdvertTab);
    // A tick on the advert stops the timer; other timers are not the pane's.
    ::SendMessageA(pane->GetSafeHwnd(), WM_TIMER, 99, 0);
    Tick();
    EXPECT_EQ(pane->GetSelectedTab(), kAdvertTab);
}

TEST_F(BetPaneTest, ABlockedAdvertPageNeverComesBack) {
    Make();
    FakeWebHost* host = FakeWebHostFactory::Last();
    // the platform's domain list is missing here: the filter refuses the page
    Enter(pane, "http://qivara.example/advert/window/5/vn.htm");
    EXPECT_TRUE(host->went.empty());
    host->Complete("http://qivara.example/advert/window/5/vn.htm");
    Tick();
    EXPECT_EQ(pane->GetSelectedTab(), kScoreTab);
    EXPECT_FALSE(pane->WebControl().IsPageLoaded());
}

TEST_F(BetPaneTest, RoundsAddColumnsNextToTheTotal) {
    Make();
    Enter(pane, "");
    CReportListCtrl& list = pane->ScoreList();
    EXPECT_EQ(Columns(list), (std::vector<std::string>{"用户名", "总成绩"}));
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(Cell(list, 102, 0), "乙");
    EXPECT_EQ(Cell(list, 102, 1), "0");

    const int scores[3][3] = {{10, -4, -6}, {-8, 20, -12}, {5, 5, -10}};
    for (int round = 1; round <= 3; ++round) {
        StartRound(app.profile, round, false);
        const int* s = scores[round - 1];
        std::vector<uint8_t> body = Result({s[0], s[1], s[2]}, {100, 200, 300});
        pane->AddRoundScores(body.data(), body.size());
    }
    EXPECT_EQ(Columns(list), (std::vector<std::string>{"用户名", "总成绩", "第3局", "第2局", "第1局"}));
    const int32_t ids[3] = {101, 102, 103};
    for (int c = 0; c < 3; ++c) {
        int total = scores[0][c] + scores[1][c] + scores[2][c];
        EXPECT_EQ(Cell(list, ids[c], 1), std::to_string(total));
        EXPECT_EQ(pane->GetRoundTotal(c), total);
        for (int round = 1; round <= 3; ++round)
            EXPECT_EQ(Cell(list, ids[c], 5 - round), std::to_string(scores[round - 1][c]));
    }
    // A silver round counts the silver changes.
    StartRound(app.profile, 4, true);
    std::vector<uint8_t> silver = Result({1, 1, 1}, {-300, 100, 200});
    pane->AddRoundScores(silver.data(), silver.size());
    EXPECT_EQ(Cell(list, 101, 2), "-300");
    EXPECT_EQ(Cell(list, 101, 1), std::to_string(scores[0][0] + scores[1][0] + scores[2][0] - 300));
    // No round number, or a body too short for the changes: nothing.
    std::vector<std::string> before = Columns(list);
    pane->AddRoundScores(silver.data(), kRoundResultLeastBody - 1);
    StartRound(app.profile, 0, false);
    pane->AddRoundScores(silver.data(), silver.size());
    EXPECT_EQ(Columns(list), before);
    EXPECT_EQ(pane->GetRoundTotal(0), scores[0][0] + scores[1][0] + scores[2][0] - 300);
}

TEST_F(BetPaneTest, ALongGameKeepsTheNewestColumnsAndTotalsThatNeverWrap) {
    Make();
    Enter(pane, "");
    CReportListCtrl& list = pane->ScoreList();
    const int rounds = kMaxRoundColumns + 5;
    const int32_t big = 1500000000;
    for (int round = 1; round <= rounds; ++round) {
        StartRound(app.profile, round, false);
        std::vector<uint8_t> body = Result({big, -big, round}, {});
        pane->AddRoundScores(body.data(), body.size());
    }
    std::vector<std::string> columns = Columns(list);
    ASSERT_EQ(int(columns.size()), 2 + kMaxRoundColumns);
    EXPECT_EQ(columns[2], "第" + std::to_string(rounds) + "局");
    EXPECT_EQ(columns.back(), "第" + std::to_string(rounds - kMaxRoundColumns + 1) + "局");
    // the sums stop at the int range's ends; a small one is exact
    EXPECT_EQ(Cell(list, 101, 1), "2147483647");
    EXPECT_EQ(Cell(list, 102, 1), "-2147483648");
    EXPECT_EQ(Cell(list, 103, 1), std::to_string(rounds * (rounds + 1) / 2));
    EXPECT_EQ(pane->GetRoundTotal(0), INT32_MAX);
    EXPECT_EQ(pane->GetRoundTotal(1), INT32_MIN);
    // a total at the end comes back down
    StartRound(app.profile, rounds + 1, false);
    std::vector<uint8_t> body = Result({-big, big, 0}, {});
    pane->AddRoundScores(body.data(), body.size());
    EXPECT_EQ(pane->GetRoundTotal(0), INT32_MAX - big);
    EXPECT_EQ(pane->GetRoundTotal(1), INT32_MIN + big);
}

TEST_F(BetPaneTest, SeatsChangingHandsKeepTheValuesOnTheRightRows) {
    Make();
    Enter(pane, "");
    CReportListCtrl& list = pane->ScoreList();
    StartRound(app.profile, 1, false);
    std::vector<uint8_t> body = Result({10, 20, -30}, {});
    pane->AddRoundScores(body.data(), body.size());

    // chair 1 leaves: the board is empty of rounds, its row gone
    PlayerRecord left = *app.Roster().Seat(1);
    pane->RemovePlayerRow(&left);
    EXPECT_EQ(Columns(list), (std::vector<std::string>{"用户名", "总成绩"}));
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(Cell(list, 101, 1), "0");
    EXPECT_EQ(Cell(list, 103, 1), "0");
    EXPECT_EQ(pane->GetRoundTotal(0), 0);
    // another player takes chair 1: appended after chair 2's row
    PlayerRecord* newcomer = Seat(app, 1, 205, "丁");
    pane->AddPlayerRow(newcomer);
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemData(2), DWORD_PTR(205));
    StartRound(app.profile, 2, false);
    body = Result({1, 2, 3}, {});
    pane->AddRoundScores(body.data(), body.size());
    EXPECT_EQ(Cell(list, 205, 2), "2");
    EXPECT_EQ(Cell(list, 103, 2), "3");
    // adding a row again refreshes it; a record without id or name adds none
    pane->AddPlayerRow(newcomer);
    EXPECT_EQ(list.GetItemCount(), 3);
    PlayerRecord nameless = *newcomer;
    nameless.userId = 300;
    nameless.userName[0] = 0;
    pane->AddPlayerRow(&nameless);
    EXPECT_EQ(list.GetItemCount(), 3);
    // a random table: the rows of the seats in chair order, no rounds
    pane->RebuildRows();
    EXPECT_EQ(Columns(list), (std::vector<std::string>{"用户名", "总成绩"}));
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemData(0), DWORD_PTR(101));
    EXPECT_EQ(list.GetItemData(1), DWORD_PTR(205));
    EXPECT_EQ(list.GetItemData(2), DWORD_PTR(103));
}

TEST_F(FinalPaneTest, ALateComerSeesTheRoundsPlayedSoFar) {
    struct Case {
        const char* name;
        bool running, looker, playing;
        int rounds;
        int columns;    // round columns shown
        bool restored;  // the totals come from the snapshot
    };
    const Case cases[] = {
        {"looker, round being played", false, true, true, 2, 1, true},
        {"entered a running game between rounds", true, false, false, 2, 2, true},
        {"an ordinary entry", false, false, false, 2, 0, false},
        {"more rounds than the snapshot holds", true, false, false, 500, kSnapshotRoundSlots, true},
        {"a negative count", false, true, false, -3, 0, true},
    };
    for (const Case& c : cases) {
        app.SetRunningGame(c.running);
        app.SetLooker(c.looker);
        app.playing = c.playing;
        app.snapshot.assign(kGameSnapshotSize, 0);
        Put(app.snapshot, kSnapshotRoundsOffset, c.rounds);
        for (int chair = 0; chair < 3; ++chair) {
            Put(app.snapshot, kSnapshotTotalsOffset + 4 * size_t(chair), 1000 + chair);
            for (int k = 0; k < kSnapshotRoundSlots; ++k)
                Put(app.snapshot, kSnapshotRoundScoresOffset + 400 * size_t(chair) + 4 * size_t(k),
                    chair * 100 + k + 1);
        }
        Make();
        Enter(pane, "");
        CReportListCtrl& list = pane->ScoreList();
        std::vector<std::string> columns = Columns(list);
        ASSERT_EQ(int(columns.size()), 2 + c.columns) << c.name;
        EXPECT_EQ(Cell(list, 102, 1), c.restored ? "1001" : "0") << c.name;
        EXPECT_EQ(pane->GetRoundTotal(2), c.restored ? 1002 : 0) << c.name;
        if (c.columns > 0) {
            EXPECT_EQ(columns[2], "第" + std::to_string(c.columns) + "局") << c.name;
            EXPECT_EQ(columns.back(), "第1局") << c.name;
            EXPECT_EQ(Cell(list, 103, 2), std::to_string(200 + c.columns)) << c.name;
            EXPECT_EQ(Cell(list, 101, 1 + c.columns), "1") << c.name;
        }
        ::DestroyWindow(pane->GetSafeHwnd());
        pane = nullptr;
    }
}

TEST_F(BetPaneTest, OnlyTheFramesHandedOverMessagesAreTaken) {
    Make();
    ::SendMessageA(pane->GetSafeHwnd(), WM_GAME_ENTERED, 0x41414141, 0);
    ::SendMessageA(pane->GetSafeHwnd(), WM_GAME_ENTERED, 0, 0);
    ::SendMessageA(pane->GetSafeHwnd(), WM_ADVERT_URL, 0x41414141, 0);
    EXPECT_EQ(pane->ScoreList().GetHeaderCtrl()->GetItemCount(), 0);
    EXPECT_TRUE(FakeWebHostFactory::Last()->asked.empty());
    // the dispatcher's new address: the web control goes there
    char* copy = new char[40];
    std::strcpy(copy, "http://qivara.example/new.htm");
    ASSERT_TRUE(PostHandedOver(pane->GetSafeHwnd(), WM_ADVERT_URL, kHandOverPaneText, copy));
    PumpPaneMessages();
    EXPECT_EQ(FakeWebHostFactory::Last()->asked, std::vector<std::string>{"http://qivara.example/new.htm"});
    EXPECT_EQ(HandOverRegistry::Instance().Count(kHandOverPaneText), 0u);
}

TEST_F(BetPaneTest, TheChildrenFillThePaneBelowTheStrip) {
    Make(RECT{0, 0, 260, 150});
    RECT client;
    ::GetClientRect(pane->GetSafeHwnd(), &client);
    for (HWND child : {pane->ScoreList().m_hWnd, pane->WebControl().m_hWnd}) {
        RECT r;
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, pane->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, kTabHeight);
        EXPECT_EQ(r.right, client.right);
        EXPECT_EQ(r.bottom, client.bottom);
    }
    ::MoveWindow(pane->GetSafeHwnd(), 0, 0, 300, 200, TRUE);
    ::GetClientRect(pane->GetSafeHwnd(), &client);
    RECT r;
    ::GetWindowRect(pane->ScoreList().m_hWnd, &r);
    EXPECT_EQ(r.bottom - r.top, client.bottom - kTabHeight);
    EXPECT_EQ(r.right - r.left, client.right);
}

// Two rounds on the board of this game's pane: the strip's colours and the
// numbers are painted, and the picture is written into %MRLK_SHOT_DIR% when set.
TEST_F(FinalPaneTest, TheBoardAfterTwoRoundsIsPainted) {
    Make(RECT{0, 0, 320, 140});
    Enter(pane, "");
    StartRound(app.profile, 1, false);
    std::vector<uint8_t> body = Result({12, -4, -8}, {});
    pane->AddRoundScores(body.data(), body.size());
    StartRound(app.profile, 2, false);
    body = Result({-6, 16, -10}, {});
    pane->AddRoundScores(body.data(), body.size());
    // The strip as the pane paints it, into a bitmap of the pane's size.
    RECT client;
    ::GetClientRect(pane->GetSafeHwnd(), &client);
    const int w = client.right, h = client.bottom;
    std::vector<COLORREF> pixels =
        DrawnPixels(w, h, [&](HDC memory) { pane->OnDraw(CDC::FromHandle(memory)); });
    ASSERT_EQ(pixels.size(), size_t(w) * size_t(h));
    std::vector<COLORREF> strip(pixels.begin(), pixels.begin() + size_t(w) * kTabHeight);
    EXPECT_GT(CountPixels(strip, 0x4D5F10), w * 4) << "the strip's background";
    EXPECT_GT(CountPixels(strip, 0x547319), 100) << "the selected tab";
    EXPECT_GT(CountPixels(strip, 0x76A058), 100) << "the other tab";
    EXPECT_EQ(strip[0], COLORREF(0x4D5F10));
    // Near the bottom the shapes overlap (tab 0's right slope reaches x1, tab 1's left slope
    // starts at x1 - 12): the selected board tab, drawn last, covers the advert tab.
    const int x1 = TabX(1);
    EXPECT_EQ(strip[size_t(kTabHeight - 3) * size_t(w) + size_t(x1 - 6)], COLORREF(0x547319));
    EXPECT_TRUE(::IsWindowVisible(pane->ScoreList().m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(pane->WebControl().m_hWnd));
    ::RedrawWindow(pane->GetSafeHwnd(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpPaneMessages();
    EXPECT_EQ(Cell(pane->ScoreList(), 102, 1), "12");
    EXPECT_EQ(Cell(pane->ScoreList(), 101, 2), "-6");
    char dir[MAX_PATH] = {};
    if (::GetEnvironmentVariableA("MRLK_SHOT_DIR", dir, sizeof dir)) {
        EXPECT_TRUE(SaveClientBmp(pane->GetSafeHwnd(), std::string(dir) + "\\score_board.bmp"));
    }
}

// The dispatcher's steps in the frame: a seat taken adds a row, a round
// result adds the round through the player pane, the round's start and
// result click the advert page's "刷新排名", and a new advert address is
// navigated to.
class FrameApp : public PaneApp {
public:
    CGameMsgHandler* GetMsgHandler() override { return &handler; }
    void SetGameId(int id) { hallLine_.gameId = id; }
    CMJMsgHandler handler;
};

TEST(AdvertPaneInFrameTest, TheDispatcherReachesThePane) {
    FakeWebHostFactory factory;
    FrameApp app;
    app.SetPlayerCount(3);
    SetFieldText(app.GetAdvertAddress(), kAdvertAddressBytes, "http://qivara.example/advert/window/5/vn.htm");
    Seat(app, 0, 101, "甲");
    auto* docTemplate = new CSingleDocTemplate(kGameDocTemplateId, RUNTIME_CLASS(CGameDoc),
                                               RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CGameView));
    ASSERT_TRUE(docTemplate->OpenDocumentFile(nullptr, FALSE));
    auto* frame = dynamic_cast<CMJGameFrameWnd*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* advert = dynamic_cast<CGameAdvertisingView*>(frame->GetAdvertView());
    ASSERT_NE(advert, nullptr);
    FakeWebHost* host = FakeWebHostFactory::Last();
    ASSERT_NE(host, nullptr);
    host->links = {"刷新排名"};
    SendGameEntered(frame->m_hWnd);
    PumpPaneMessages();
    EXPECT_EQ(host->asked, std::vector<std::string>{"http://qivara.example/advert/window/5/vn.htm"});
    ASSERT_EQ(advert->ScoreList().GetItemCount(), 1);

    // 211011: a player takes chair 1 (the server's 136-byte record)
    std::vector<uint8_t> seated(sizeof(NetPlayerRecord), 0);
    NetPlayerRecord net = {};
    net.userId = 102;
    net.chair = 1;
    SetFieldText(net.userName, sizeof net.userName, "乙");
    std::memcpy(seated.data(), &net, sizeof net);
    app.handler.Dispatch(211011, seated.data(), seated.size());
    ASSERT_EQ(advert->ScoreList().GetItemCount(), 2);
    EXPECT_EQ(Cell(advert->ScoreList(), 102, 0), "乙");

    std::vector<uint8_t> start(kRoundStartBodySize, 0);
    Put(start, 32, 1);
    app.handler.Dispatch(211040, start.data(), start.size());
    EXPECT_EQ(host->clicks, std::vector<int>{0});
    std::vector<uint8_t> result = Result({7, -7, 0}, {});
    app.handler.Dispatch(211080, result.data(), result.size());
    EXPECT_EQ(host->clicks, (std::vector<int>{0, 0}));
    EXPECT_EQ(Columns(advert->ScoreList()), (std::vector<std::string>{"用户名", "总成绩", "第1局"}));
    EXPECT_EQ(Cell(advert->ScoreList(), 102, 2), "-7");

    // 211400: the server's new advert address, navigated to by the pane
    std::vector<uint8_t> address(kAdvertUrlOffset + 64, 0);
    std::strcpy(reinterpret_cast<char*>(&address[kAdvertUrlOffset]), "http://qivara.example/advert/new.htm");
    app.handler.Dispatch(kNoteAdvertUrl, address.data(), address.size());
    PumpPaneMessages();
    ASSERT_EQ(host->asked.size(), 2u);
    EXPECT_EQ(host->asked[1], "http://qivara.example/advert/new.htm");

    docTemplate->CloseAllDocuments(TRUE);
    delete docTemplate;
    app.m_pMainWnd = nullptr;
    PumpPaneMessages();
}

// At game entry, with no address from the server, the pane goes to the
// game's own advert page: [ADVERT] WWW3 of the game INI (trimmed), or the
// page under the room's web base with the game id.
TEST(AdvertPaneInFrameTest, EntryNavigatesToTheGamesAdvertPage) {
    struct Case {
        const char* www3;
        std::string page;
    };
    const Case cases[] = {
        {"", std::string("http://127.0.0.1/") + "/advert/window/" + std::to_string(7) + "/vn.htm"},
        {"  http://127.0.0.1/own/advert.htm ", "http://127.0.0.1/own/advert.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.www3);
        std::string folder = FreshTempFolder("advert-entry-");
        FakeWebHostFactory factory;
        FrameApp app;
        app.Services().SetExeFolder(folder.c_str());
        ::WritePrivateProfileStringA("ADVERT", "WWW3", c.www3, app.Services().GetGameIniPath());
        app.SetGameId(7);
        SetFieldText(app.Roster().Room().webBase, sizeof app.Roster().Room().webBase, "http://127.0.0.1/");
        app.SetPlayerCount(3);
        auto* docTemplate = new CSingleDocTemplate(kGameDocTemplateId, RUNTIME_CLASS(CGameDoc),
                                                   RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CGameView));
        ASSERT_TRUE(docTemplate->OpenDocumentFile(nullptr, FALSE));
        auto* frame = dynamic_cast<CMJGameFrameWnd*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        FakeWebHost* host = FakeWebHostFactory::Last();
        ASSERT_NE(host, nullptr);
        SendGameEntered(frame->m_hWnd);
        PumpPaneMessages();
        EXPECT_EQ(host->asked, std::vector<std::string>{c.page});
        docTemplate->CloseAllDocuments(TRUE);
        delete docTemplate;
        app.m_pMainWnd = nullptr;
        PumpPaneMessages();
        RemoveFolderTree(folder);
    }
}

}  // namespace
