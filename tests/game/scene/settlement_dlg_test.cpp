// The settlement dialog: rows and score items from a round result built
// here, chairs and counts from the body kept in bounds, the created state,
// the closing and the click on the seat list.
#include "game/scene/settlement_dlg.h"

#include "platform/classlib/win_thread.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"
#include "resources/resource_ids.h"
#include "tests/fixtures/engine/fake_app_services.h"

namespace {

void Put32(uint8_t* block, size_t offset, int32_t value) { std::memcpy(block + offset, &value, 4); }

// A round result as the server lays it out: flags, points, silver, win flags,
// discarder, winner and the score-item names.
struct Result {
    uint8_t bytes[kRoundResultSize] = {};
    uint8_t details[kPlayerDetailsSize] = {};

    Result(int flags, int winner, int discarder) {
        Put32(bytes, 0, flags);
        Put32(bytes, 676, discarder);
        Put32(bytes, 680, winner);
        const char names[] = "平胡|自摸|杠上花|清一色|对对胡|门清|海底";
        std::memcpy(bytes + 1228, names, sizeof names);
    }
    void Seat(int chair, int points, int silver, int won) {
        Put32(bytes, 288 + 4 * chair, points);
        Put32(bytes, 320 + 4 * chair, silver);
        Put32(bytes, 660 + 4 * chair, won);
    }
    void Item(int chair, int item, int value) { Put32(details, 176 * chair + 12 + 4 * item, value); }
};

class ClosingScene : public GameTableScene {
public:
    int closed = 0;
    void OnSettlementClosed() override { ++closed; }
};

class DialogApp : public FakeAppServices {
public:
    CGameProfile* profile = nullptr;
    CGameProfile* GetGameProfile() override { return profile; }
};

class SettlementDlgTest : public ::testing::Test {
protected:
    SettlementDlgTest() {
        app.profile = &profile;
        app.header.chair = 0;
        app.captionTitle = "第3桌";
        app.tableViewWidth = 800;
        app.tableViewHeight = 600;
        const char* names[] = {"alpha", "bravo", "charlie"};
        for (int c = 0; c < 3; ++c) {
            app.seats[c].userId = 100 + c;
            std::strcpy(app.seats[c].userName, names[c]);
        }
        // Dealer chair 1, base silver 250 (round-start header offsets 44 and 36).
        std::vector<uint8_t> start(kRoundStartBodySize, 0);
        Put32(start.data(), 44, 1);
        Put32(start.data(), 36, 250);
        profile.SetRoundStart(start.data(), start.size());
        dialog.SetScene(&scene);
    }
    ~SettlementDlgTest() override { dialog.Close(1); }

    void Open(const Result& result) {
        dialog.SetData(result.bytes, result.details, sizeof result.details);
        ASSERT_NE(dialog.Show(nullptr), 0);
        ASSERT_TRUE(dialog.GetSafeHwnd());
    }
    HWND Players() { return GetDlgItem(dialog.GetSafeHwnd(), IDC_SETTLE_PLAYERS); }
    HWND Items() { return GetDlgItem(dialog.GetSafeHwnd(), IDC_SETTLE_ITEMS); }
    static std::string Cell(HWND list, int row, int column) {
        char text[128] = {};
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        return text;
    }
    static std::vector<std::vector<std::string>> Rows(HWND list, int columns) {
        std::vector<std::vector<std::string>> rows;
        const int n = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int r = 0; r < n; ++r) {
            rows.emplace_back();
            for (int c = 0; c < columns; ++c) rows.back().push_back(Cell(list, r, c));
        }
        return rows;
    }
    std::string Static(int id) {
        char text[128] = {};
        GetDlgItemTextA(dialog.GetSafeHwnd(), id, text, sizeof text);
        return text;
    }
    void Click(int row) {
        NMITEMACTIVATE click = {};
        click.hdr.hwndFrom = Players();
        click.hdr.idFrom = IDC_SETTLE_PLAYERS;
        click.hdr.code = NM_CLICK;
        click.iItem = row;
        SendMessageA(dialog.GetSafeHwnd(), WM_NOTIFY, IDC_SETTLE_PLAYERS, reinterpret_cast<LPARAM>(&click));
    }

    DialogApp app;
    CGameProfile profile;
    ClosingScene scene;
    CSettlementDlg dialog;
};

using Table = std::vector<std::vector<std::string>>;

TEST_F(SettlementDlgTest, WinByDiscardRowsAndTheWinnersItems) {
    Result r(0, 2, 0);
    r.Seat(0, -30, -60, 0);
    r.Seat(1, 0, 0, 0);
    r.Seat(2, 30, 60, 1);
    r.Item(2, 0, 10);  // 平胡
    r.Item(2, 2, 20);  // 杠上花
    r.Item(2, 3, -5);  // not a gain: no row
    r.Item(2, 6, 0);
    Open(r);

    EXPECT_EQ(Rows(Players(), 5), (Table{{"alpha", "-30垒", "-30分", "-60两", "放冲"},
                                         {"bravo(庄)", "", "", "", ""},
                                         {"charlie", "30垒", "30分", "60两", "胡"}}));
    // The winner's details: its gains, an empty row and the sum.
    EXPECT_EQ(Rows(Items(), 2), (Table{{"平胡", "10垒"}, {"杠上花", "20垒"}, {"", ""}, {"总计", "30垒"}}));
    EXPECT_EQ(Static(IDC_SETTLE_NAME), "charlie");
    EXPECT_EQ(Static(IDC_SETTLE_POINTS), "得：30分");
    EXPECT_EQ(Static(IDC_SETTLE_SILVER), "赢：60两");
    EXPECT_EQ(Static(IDC_SETTLE_BASE), "本局基础银两：250两");

    char title[64] = {};
    GetWindowTextA(dialog.GetSafeHwnd(), title, sizeof title);
    EXPECT_STREQ(title, "第3桌");
    // Centred on the 800 x 600 table pane, 40 pixels up.
    RECT w;
    GetWindowRect(dialog.GetSafeHwnd(), &w);
    EXPECT_EQ(w.left, (800 - (w.right - w.left)) / 2);
    EXPECT_EQ(w.top, (600 - (w.bottom - w.top)) / 2 - 40);
}

TEST_F(SettlementDlgTest, ColumnsOfBothLists) {
    Open(Result(0, 0, -1));
    struct Column {
        HWND list;
        int index;
        const char* title;
        int width;
        int format;
    };
    // Wine's screen has 96 dots per inch: the widths as written.
    const Column columns[] = {
        {Players(), 0, "用户名", 150, LVCFMT_LEFT}, {Players(), 1, "总垒数", 50, LVCFMT_LEFT},
        {Players(), 2, "总积分", 60, LVCFMT_LEFT},  {Players(), 3, "银子", 100, LVCFMT_LEFT},
        {Players(), 4, "状态", 100, LVCFMT_LEFT},   {Items(), 0, "名目", 110, LVCFMT_LEFT},
        {Items(), 1, "垒数", 95, LVCFMT_RIGHT},
    };
    for (const Column& c : columns) {
        SCOPED_TRACE(c.title);
        char text[32] = {};
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = text;
        column.cchTextMax = sizeof text;
        ASSERT_TRUE(SendMessageA(c.list, LVM_GETCOLUMNA, c.index, reinterpret_cast<LPARAM>(&column)));
        EXPECT_STREQ(text, c.title);
        EXPECT_EQ(column.cx, c.width);
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, c.format);
    }
    LVCOLUMNA extra = {};
    extra.mask = LVCF_WIDTH;
    EXPECT_FALSE(SendMessageA(Players(), LVM_GETCOLUMNA, 5, reinterpret_cast<LPARAM>(&extra)));
    const DWORD ex = static_cast<DWORD>(SendMessageA(Players(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(ex & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), DWORD(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
}

TEST_F(SettlementDlgTest, SelfDrawnAndDrawnRounds) {
    struct Case {
        const char* name;
        int flags, winner, discarder;
        Table players;
        Table items;  // of the winner, or of the own chair 0
        const char* points;
    };
    const Case cases[] = {
        // 自摸: no 放冲 anywhere.
        {"self-drawn",
         0,
         1,
         -1,
         {{"alpha", "-10垒", "-10分", "", ""},
          {"bravo(庄)", "20垒", "20分", "", "自摸"},
          {"charlie", "-10垒", "-10分", "", ""}},
         {{"自摸", "8垒"}, {"", ""}, {"总计", "8垒"}},
         "得：20分"},
        // 流局: the flags word 2 marks no 放冲 even with a discarder, and the own
        // chair's items start with 流局 and an empty row.
        {"drawn",
         2,
         -1,
         1,
         {{"alpha", "-10垒", "-10分", "", ""},
          {"bravo(庄)", "20垒", "20分", "", ""},
          {"charlie", "-10垒", "-10分", "", ""}},
         {{"流局", ""}, {"", ""}},
         "失：10分"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r(c.flags, c.winner, c.discarder);
        r.Seat(0, -10, 0, 0);
        r.Seat(1, 20, 0, c.winner == 1 ? 1 : 0);
        r.Seat(2, -10, 0, 0);
        r.Item(1, 1, 8);
        Open(r);
        EXPECT_EQ(Rows(Players(), 5), c.players);
        EXPECT_EQ(Rows(Items(), 2), c.items);
        EXPECT_EQ(Static(IDC_SETTLE_POINTS), c.points);
        EXPECT_EQ(Static(IDC_SETTLE_SILVER), "赢：0两");
        dialog.Close(1);
        EXPECT_FALSE(dialog.IsCreated());
    }
}

TEST_F(SettlementDlgTest, ChairsAndNamesFromTheBodyStayInBounds) {
    struct Case {
        int winner, discarder;
        const char* detailsOf;  // whose name the details show
    };
    // A winner outside the seats shows the own chair (0); a discarder outside
    // them marks nothing.
    const Case cases[] = {
        {9, 5, "alpha"}, {-7, 3, "alpha"}, {0x7fffffff, -2, "alpha"}, {2, 1 << 30, "charlie"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winner);
        Result r(0, c.winner, c.discarder);
        // Names that fill their whole field, without an end; only seven are read.
        std::memset(r.bytes + 1228, 'n', kRoundResultSize - 1228);
        r.bytes[1228 + 3] = '|';
        r.Seat(0, 5, 0, 1);
        r.Item(0, 0, 3);
        r.Item(0, 1, 4);
        r.Item(2, 0, 1);
        Open(r);
        for (int row = 0; row < 3; ++row) EXPECT_NE(Cell(Players(), row, 4), "放冲");
        EXPECT_EQ(Static(IDC_SETTLE_NAME), c.detailsOf);
        const Table items = Rows(Items(), 2);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0][0], "nnn");
        dialog.Close(1);
    }
    // The names' field ends at the result's end: the second name is the rest.
    Result r(0, 0, -1);
    std::memset(r.bytes + 1228, 'n', kRoundResultSize - 1228);
    r.bytes[1228 + 3] = '|';
    char name[400];
    CSettlementDlg::GetItemName(r.bytes, 1, name, sizeof name);
    EXPECT_EQ(std::string(name), std::string(kRoundResultSize - 1228 - 4, 'n'));
    CSettlementDlg::GetItemName(r.bytes, 2, name, sizeof name);
    EXPECT_STREQ(name, "");
    CSettlementDlg::GetItemName(r.bytes, 32, name, sizeof name);
    EXPECT_STREQ(name, "");
}

TEST_F(SettlementDlgTest, ClickingARowShowsItsDetailsAndOutsideChangesNothing) {
    Result r(0, 2, 0);
    r.Seat(0, -30, -60, 0);
    r.Seat(2, 30, 60, 1);
    r.Item(0, 4, 6);
    Open(r);
    EXPECT_EQ(Static(IDC_SETTLE_NAME), "charlie");

    LVITEMA focus = {};
    focus.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    focus.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageA(Players(), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focus));
    Click(-1);
    EXPECT_EQ(Static(IDC_SETTLE_NAME), "charlie");
    Click(0);
    EXPECT_EQ(Static(IDC_SETTLE_NAME), "alpha");
    EXPECT_EQ(Static(IDC_SETTLE_POINTS), "失：30分");
    EXPECT_EQ(Static(IDC_SETTLE_SILVER), "输：60两");
    EXPECT_EQ(Rows(Items(), 2), (Table{{"对对胡", "6垒"}, {"", ""}, {"总计", "6垒"}}));
}

TEST_F(SettlementDlgTest, ACreatedDialogIsNotRefreshedAndClosingEndsIt) {
    Result first(0, 1, -1);
    first.Seat(1, 11, 0, 1);
    Open(first);
    // 确定 only hides the dialog: it stays created and a new result is not shown.
    SendMessageA(dialog.GetSafeHwnd(), WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(IsWindowVisible(dialog.GetSafeHwnd()));
    EXPECT_TRUE(dialog.IsCreated());
    Result second(0, 2, -1);
    second.Seat(2, 22, 0, 1);
    dialog.SetData(second.bytes, second.details, sizeof second.details);
    EXPECT_NE(dialog.Show(nullptr), 0);
    EXPECT_EQ(Cell(Players(), 1, 1), "11垒");
    EXPECT_EQ(app.sounds.size(), 0u);

    // Closing by the player: the sound, the scene's reset, the window gone.
    dialog.Close(0);
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_EQ(scene.closed, 1);
    ASSERT_EQ(app.sounds.size(), 1u);
    EXPECT_EQ(app.sounds[0], std::make_pair(IDSND_BUTTON, 1u));
    dialog.Close(0);  // not created: nothing
    EXPECT_EQ(scene.closed, 1);

    // Made again, it shows the stored result; a forced close makes no sound.
    ASSERT_NE(dialog.Show(nullptr), 0);
    EXPECT_EQ(Cell(Players(), 2, 1), "22垒");
    dialog.Close(1);
    EXPECT_EQ(scene.closed, 2);
    EXPECT_EQ(app.sounds.size(), 1u);

    // The window's close box closes it as the player does.
    ASSERT_NE(dialog.Show(nullptr), 0);
    SendMessageA(dialog.GetSafeHwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_EQ(app.sounds.size(), 2u);

    // Null data changes nothing.
    dialog.SetData(nullptr, second.details, sizeof second.details);
    dialog.SetData(first.bytes, nullptr, sizeof first.details);
    dialog.SetData(first.bytes, first.details, 0);
    ASSERT_NE(dialog.Show(nullptr), 0);
    EXPECT_EQ(Cell(Players(), 2, 1), "22垒");
}

}  // namespace

namespace {

// The table's reset when the dialog closes, with the steps of other layers recorded.
class ResetScene : public GameTableScene {
public:
    std::vector<std::string> steps;
    int autoPlay = 0;
    void HideVolumePanel() override { steps.push_back("hide volume panel"); }
    void ResetTableDisplay() override { steps.push_back("reset display"); }
    void RefreshTable(int part) override { steps.push_back("refresh " + std::to_string(part)); }
    void ShowButtonBars(int show) override { steps.push_back("button bars " + std::to_string(show)); }
    void ShowStartControl(int show) override { steps.push_back("start control " + std::to_string(show)); }
    int IsAutoPlayOn() override { return autoPlay; }
    void ToggleAutoPlay() override {
        autoPlay = !autoPlay;
        steps.push_back("auto-play toggled");
    }
    void SetRunning(int on) { m_roundRunning = on; }
    void Dirty() {
        m_restoringLayout = 1;
        m_mayDeclareOpening = 0;
        m_shaoKeys[2] = 17;
        m_shaoKeysThisTurn[0] = 23;
    }
    bool KeysEmpty() const {
        for (int k : m_shaoKeys)
            if (k != -1) return false;
        for (int k : m_shaoKeysThisTurn)
            if (k != -1) return false;
        return true;
    }
};

class PlayingApp : public DialogApp {
public:
    int playing = 0;
    int IsGamePlaying() override { return playing; }
};

TEST(SettlementResetTest, ClosingResetsTheTableUnlessARoundRuns) {
    PlayingApp app;
    CGameProfile profile;
    app.profile = &profile;
    profile.SetStateFlags(0x103);
    ResetScene scene;
    scene.OnSettlementClosed();  // no main window yet: nothing
    EXPECT_TRUE(scene.steps.empty());

    CWinApp winApp("test");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    winApp.m_pMainWnd = &main;
    // A running round, or a game the application says is played: nothing.
    scene.SetRunning(1);
    scene.OnSettlementClosed();
    scene.SetRunning(0);
    app.playing = 1;
    scene.OnSettlementClosed();
    EXPECT_TRUE(scene.steps.empty());
    EXPECT_EQ(profile.GetStateFlags(), 0x103);

    app.playing = 0;
    scene.Dirty();
    scene.autoPlay = 1;
    scene.OnSettlementClosed();
    EXPECT_EQ(scene.steps,
              (std::vector<std::string>{"hide volume panel", "reset display", "refresh 100", "button bars 0",
                                        "start control 1", "auto-play toggled"}));
    EXPECT_EQ(profile.GetStateFlags(), 0);
    EXPECT_EQ(scene.IsRestoringLayout(), 0);
    EXPECT_EQ(scene.MayDeclareOpening(), 1);
    EXPECT_TRUE(scene.KeysEmpty());

    // A looker-on gets no start control nor button bars.
    app.lookingOn = 1;
    scene.steps.clear();
    scene.OnSettlementClosed();
    EXPECT_EQ(scene.steps, (std::vector<std::string>{"hide volume panel", "reset display", "refresh 100"}));
    winApp.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

}  // namespace
