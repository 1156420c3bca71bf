// The player list: column specs, rows found by user id after seats change,
// scores, round results and calls on the right rows, the custom draw, the
// context menu's items and the look permission.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/controls/icon_menu.h"
#include "shell/controls/report_list_ctrl.h"
#include "shell/final/game_chat_view_ex.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/framework/game_msg_handler.h"
#include "shell/mahjong/look_card_request_dlg.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_game_player_view.h"
#include "shell/mahjong/mj_game_requester.h"
#include "tests/shell/chat_pane_frame.h"
#include "tests/shell/table_view_fixture.h"

namespace {

// Keeps every user id passed to CallPlayer and every look answer as (user id, 1 or 0). CallPlayer
// always reports success; AnswerLookCard reports answerOk, so a test can make an answer request
// fail.
struct RecordingRequester : CMJRequester {
    BOOL CallPlayer(int32_t userId) override {
        calls.push_back(userId);
        return TRUE;
    }
    BOOL AnswerLookCard(int32_t userId, BOOL allow) override {
        answers.push_back({userId, allow ? 1 : 0});
        return answerOk;
    }
    std::vector<int32_t> calls;
    std::vector<std::pair<int32_t, int>> answers;
    // When set to FALSE, the view's allow-look toggle sees a failed request; the test then expects
    // neither the permission nor the chat history to change.
    BOOL answerOk = TRUE;
};

// App whose requester records calls and whose sounds do nothing. SetMe and SetPlace write the
// hall-line fields the view reads for my user id, chair, looker flag, room and table.
class ListApp : public CMJGameApp {
public:
    ListApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) {}
    CGameRequester* GetRequester() override { return &requester; }
    BOOL PlayResourceSound(UINT, DWORD) override { return TRUE; }
    // A true looker flag is stored as 1; the last menu test uses it to make me a looker-on.
    void SetMe(int32_t userId, int chair, bool looker) {
        hallLine_.myUserId = userId;
        hallLine_.myChair = chair;
        hallLine_.lookerFlag = looker ? 1 : 0;
    }
    void SetPlace(int32_t room, int32_t table) {
        hallLine_.roomId = room;
        hallLine_.myTable = table;
    }
    RecordingRequester requester;
};

// This game's chat pane, keeping the records its call lines are printed from.
class CallRecordingChatView : public CGameChatViewEx {
public:
    // Copies the record before passing it to the base, so a test can compare the bytes and still
    // read the line the base prints into the history.
    void ShowCall(const uint8_t* record, size_t length) override {
        calls.emplace_back(record, record + length);
        CGameChatViewEx::ShowCall(record, length);
    }
    std::vector<std::vector<uint8_t>> calls;
};

// The pane with the chat input it set kept, and a real chat pane for its lines.
class TestPlayerView : public CMJGamePlayerView {
public:
    // Sets the row and user that context-menu commands act on, as a right click would; the user
    // comes from the row's item data, which holds the user id.
    void SetContext(int row) {
        contextRow_ = row;
        contextUser_ = int32_t(list_.GetItemData(row));
    }
    CFont& BoldFont() { return boldFont_; }
    std::vector<std::string> inputs;
    bool playPhase = true;
    CallRecordingChatView* chat = nullptr;
    std::string History() const { return ChatHistoryText(chat); }
    // The colour of the history's character at a position.
    COLORREF ColourAt(long position) {
        chat->History().SetSel(position, position + 1);
        CHARFORMATA format = {};
        chat->History().GetSelectionCharFormat(format);
        return format.crTextColor;
    }

protected:
    CWnd* GetChatPane() override { return chat; }
    void SetChatInput(const char* text) override { inputs.push_back(text); }
    // Returning playPhase lets a test take the view out of the play phase, where the allow-look
    // command must do nothing.
    bool MayToggleLook() override { return playPhase; }
};

// The whole record is zeroed first, so flags such as friendFlag and unwelcomeFlag start at 0
// unless a test sets them.
PlayerRecord Record(int32_t userId, const char* name, int chair, int32_t score, int32_t silver,
                    const char* level) {
    PlayerRecord r;
    std::memset(&r, 0, sizeof r);
    r.userId = userId;
    SetFieldText(r.userName, sizeof r.userName, name);
    r.chair = chair;
    r.score = score;
    r.silver = silver;
    SetFieldText(r.levelText, sizeof r.levelText, level);
    return r;
}

// Writes the value's four bytes in host order; at + 4 must not pass the body's end, since memcpy
// is unchecked.
void Put(std::vector<uint8_t>& body, size_t at, int32_t value) { std::memcpy(&body[at], &value, 4); }

class PlayerListTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.SetMe(101, 0, false);
        app.Roster().ClearSeats();
        app.Roster().ClearLookers();
        // optionsA 0 gives the menu's default order; the context-menu test sets kRoomASilverFirst
        // and sends game-entered again.
        app.Roster().Room().optionsA = 0;
        *app.Roster().Seat(0) = Record(101, "甲", 0, 100, 1000, "一级");
        *app.Roster().Seat(1) = Record(102, "乙", 1, 200, 2000, "二级");
        *app.Roster().Seat(2) = Record(103, "丙", 2, 300, 3000, "三级");
        app.SetPlace(31, 12);
        view = new TestPlayerView;
        ASSERT_TRUE(CreatePaneIn(view, RECT{0, 0, 400, 200}));
        view->chat = new CallRecordingChatView;
        ASSERT_TRUE(CreatePaneIn(view->chat, RECT{0, 200, 400, 400}));
        ::SendMessageA(view->chat->GetSafeHwnd(), WM_INITIALUPDATE, 0, 0);
        ::SendMessageA(view->GetSafeHwnd(), WM_INITIALUPDATE, 0, 0);
        SendGameEntered(view->GetSafeHwnd());
    }
    void TearDown() override {
        // The chat pane is reached through the view, so it is destroyed first while the view
        // pointer still holds it.
        if (view && view->chat) ::DestroyWindow(view->chat->GetSafeHwnd());
        if (view) ::DestroyWindow(view->GetSafeHwnd());
    }
    // Returns the first row whose item data equals the user id, or -1 if there is none.
    int Row(int32_t userId) { return view->List().FindItemByData(DWORD_PTR(userId)); }
    std::string Text(int32_t userId, const char* title) {
        return view->GetColumnText(Row(userId), title).GetString();
    }
    // Sends the command as a menu choice would; it acts on the row and user last set by
    // SetContext.
    void Command(UINT id) { ::SendMessageA(view->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    ListApp app;
    TestPlayerView* view = nullptr;
};

// A spec is title|width|format triples. Format 0 is left, 1 right and 2 centre. A trailing triple
// without its format is dropped, a non-numeric width gives 0, and an empty spec gives no columns.
TEST(ReportListTest, ColumnSpecsGiveColumns) {
    struct Case {
        const char* spec;
        std::vector<std::string> titles;
        std::vector<int> widths, formats;
    };
    const Case cases[] = {
        {"a|10|0|b|20|1|", {"a", "b"}, {10, 20}, {LVCFMT_LEFT, LVCFMT_RIGHT}},
        {"a|10|0|b|20", {"a"}, {10}, {LVCFMT_LEFT}},
        {"用户名|110|0|总成绩|75|2|", {"用户名", "总成绩"}, {110, 75}, {LVCFMT_LEFT, LVCFMT_CENTER}},
        {"x|wide|0|", {"x"}, {0}, {LVCFMT_LEFT}},
        {"", {}, {}, {}},
    };
    CReportListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 300, 100), PaneTestParent(), 77));
    list.InsertColumn(0, "old");  // SetColumns removes what was there
    for (const Case& c : cases) {
        list.SetColumnSpec(c.spec);
        list.SetColumns();
        ASSERT_EQ(list.GetHeaderCtrl()->GetItemCount(), int(c.titles.size())) << c.spec;
        for (size_t i = 0; i < c.titles.size(); ++i) {
            char title[64] = {};
            LVCOLUMNA column = {};
            column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            column.pszText = title;
            column.cchTextMax = sizeof title;
            ASSERT_TRUE(list.GetColumn(int(i), &column));
            EXPECT_EQ(title, c.titles[i]) << c.spec;
            EXPECT_EQ(column.cx, c.widths[i]) << c.spec;
            EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, c.formats[i]) << c.spec;
        }
    }
    // FindColumn answers from the spec alone, without SetColumns, ignores case ("SCORE" finds
    // Score) and returns -1 for an unknown title.
    list.SetColumnSpec(kPlayerColumns);
    EXPECT_EQ(list.FindColumn("用户名"), 0);
    EXPECT_EQ(list.FindColumn("旁观对象"), 4);
    EXPECT_EQ(list.FindColumn("nothing"), -1);
    list.SetColumnSpec("Name|10|0|Score|10|0|");
    EXPECT_EQ(list.FindColumn("SCORE"), 1);
    list.DestroyWindow();
}

TEST(ReportListTest, RowsSelectionAndFixedColumns) {
    CReportListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 300, 100), PaneTestParent(), 78));
    list.SetColumnSpec("a|50|0|b|50|0|");
    list.SetColumns();
    for (int i = 0; i < 3; ++i) list.InsertItem(i, "row");
    list.SetItemData(0, 5);
    list.SetItemData(1, 7);
    list.SetItemData(2, 7);
    // Data 7 sits on rows 1 and 2; FindItemByData gives the first, 1.
    EXPECT_EQ(list.FindItemByData(7), 1);
    EXPECT_EQ(list.FindItemByData(9), -1);
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // ClearSelection drops the selected state but leaves row 1 focused.
    EXPECT_EQ(list.ClearSelection(), 3);
    EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED), UINT(LVIS_FOCUSED));

    // The flags are bounded: a score board with more columns than flags reads none past them.
    EXPECT_FALSE(list.IsColumnFixed(1));
    // SetColumnFixed refuses indexes from kFixedColumnFlags on, and IsColumnFixed reads false for
    // any index outside the flags, negative included.
    EXPECT_TRUE(list.SetColumnFixed(1, true));
    EXPECT_FALSE(list.SetColumnFixed(kFixedColumnFlags, true));
    EXPECT_FALSE(list.IsColumnFixed(kFixedColumnFlags + 50));
    EXPECT_FALSE(list.IsColumnFixed(-1));
    HWND header = list.GetHeaderCtrl()->GetSafeHwnd();
    // Sends the header's begin-track notice; a nonzero reply refuses the drag. Fixed column 1 is
    // refused, while column 0 and an index past the flags are allowed.
    auto beginTrack = [&](int item) {
        NMHEADERA nm = {};
        nm.hdr.hwndFrom = header;
        nm.hdr.idFrom = 0;
        nm.hdr.code = HDN_BEGINTRACKA;
        nm.iItem = item;
        return ::SendMessageA(list.GetSafeHwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    };
    EXPECT_EQ(beginTrack(1), 1);  // refused
    EXPECT_EQ(beginTrack(0), 0);
    EXPECT_EQ(beginTrack(kFixedColumnFlags + 3), 0);
    list.DestroyWindow();
}

TEST_F(PlayerListTest, SeatsTakenAndLeftKeepScoresAndCallsOnTheirRows) {
    ASSERT_EQ(view->List().GetItemCount(), 3);
    // 乙 leaves; 丁 takes chair 1 and is listed last; a looker-on watches chair 0.
    view->RemovePlayer(*app.Roster().Seat(1));
    *app.Roster().Seat(1) = Record(104, "丁", 1, 400, 4000, "四级");
    view->AddPlayer(*app.Roster().Seat(1));
    app.Roster().AddLooker(Record(201, "戊", 0, 5, 50, "新手"));
    view->AddLooker(*app.Roster().Looker(0));
    ASSERT_EQ(view->List().GetItemCount(), 4);
    // The new player's row is appended after the other rows, not placed by chair, so 丁 on chair 1
    // is row 2.
    EXPECT_EQ(Row(104), 2);
    // A looker-on's watched column shows the name seated on the chair it watches (chair 0 is 甲);
    // seated players' column is empty, and the looker-on row has no image.
    EXPECT_EQ(Text(201, kColumnWatched), "甲");
    EXPECT_EQ(Text(104, kColumnWatched), "");
    LVITEMA item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = Row(201);
    view->List().GetItem(&item);
    EXPECT_EQ(item.iImage, -1);

    // Scores (211030): the records already hold the values, entries in any order.
    std::vector<uint8_t> scores(kScoresEntriesOffset + 3 * kScoresEntryBytes);
    const int32_t order[3] = {104, 999, 103};
    // The body holds the count at offset 0, then one entry per user starting with the user id. The
    // id 999 is not on the table and is skipped; 101 is not listed and keeps 100.
    Put(scores, 0, 3);
    for (int i = 0; i < 3; ++i) Put(scores, kScoresEntriesOffset + i * kScoresEntryBytes, order[i]);
    app.Roster().FindPlayerRecord(104)->score = 444;
    app.Roster().FindPlayerRecord(103)->silver = 3333;
    view->UpdateScores(scores.data(), scores.size());
    EXPECT_EQ(Text(104, kColumnScore), "444");
    EXPECT_EQ(Text(103, kColumnSilver), "3333");
    EXPECT_EQ(Text(101, kColumnScore), "100");
    // A count larger than the body reads only the entries that are there.
    Put(scores, 0, 1000000);
    view->UpdateScores(scores.data(), scores.size());

    // Round result (211080): chair c's values go to the row of chair c's user.
    std::vector<uint8_t> result(1520);
    Put(result, kResultCountOffset, 3);
    for (int c = 0; c < 3; ++c) {
        Put(result, kResultScoreOffset + 4 * c, 1000 * (c + 1));
        Put(result, kResultScoreChangeOffset + 4 * c, c + 1);
        Put(result, kResultSilverOffset + 4 * c, 500);
        Put(result, kResultSilverChangeOffset + 4 * c, -10 * c);
        std::string level = "L" + std::to_string(c);
        std::memcpy(&result[kResultLevelTextOffset + 16 * c], level.c_str(), level.size());
    }
    view->UpdateRoundResult(result.data(), result.size());
    EXPECT_EQ(Text(101, kColumnScore), "1001");
    EXPECT_EQ(Text(104, kColumnScore), "2002");
    EXPECT_EQ(Text(104, kColumnSilver), "490");
    EXPECT_EQ(Text(103, kColumnScore), "3003");
    EXPECT_EQ(Text(103, kColumnLevel), "L2");
    EXPECT_EQ(Text(201, kColumnScore), "5");  // lookers-on keep theirs
    // The seat record itself is updated, not only the row text.
    EXPECT_EQ(app.Roster().Seat(1)->score, 2002);

    // A count the server got wrong indexes no seat past the table; a short body changes nothing.
    PlayerRecord guard = *app.Roster().Looker(0);
    Put(result, kResultCountOffset, 200);
    view->UpdateRoundResult(result.data(), result.size());
    EXPECT_EQ(std::memcmp(&guard, app.Roster().Looker(0), sizeof guard), 0);
    Put(result, kResultCountOffset, 3);
    Put(result, kResultScoreOffset, 7);
    // Chair 0's score is changed to 7 but the length given is 300, too short for the layout, so
    // the row keeps 1001.
    view->UpdateRoundResult(result.data(), 300);
    EXPECT_EQ(Text(101, kColumnScore), "1001");

    // Calling 丙 from its row: the chat pane prints the call from the record
    // {me, room, table, chair, 丙, 丙's chair} of 40 bytes.
    view->SetContext(Row(103));
    Command(kCmdPlayerCall);
    EXPECT_EQ(app.requester.calls, std::vector<int32_t>{103});
    ASSERT_EQ(view->chat->calls.size(), 1u);
    // Six 4-byte words in 40 zero-filled bytes: my id, room, table, my chair, the callee's id and
    // the callee's chair.
    std::vector<uint8_t> record(40, 0);
    const int32_t words[] = {101, 31, 12, 0, 103, 2};
    for (size_t i = 0; i < 6; ++i) Put(record, 4 * i, words[i]);
    EXPECT_EQ(view->chat->calls[0], record);
    EXPECT_EQ(view->History(), " 甲呼叫 丙\n");
    // Position 5 is the first character of the callee's name, 丙, which is drawn in green.
    EXPECT_EQ(view->ColourAt(5), COLORREF(0x008000));  // " 甲呼叫 " is five characters
    view->SetContext(Row(104));
    Command(kCmdPlayerAddress);
    // Choosing the address command puts the player's name and a comma into the chat input.
    EXPECT_EQ(view->inputs, std::vector<std::string>{"丁,"});

    // The looker-on leaves: its row and its record go.
    view->RemoveLooker(app.Roster().Looker(0));
    EXPECT_EQ(Row(201), -1);
    // The looker slot is emptied, leaving user id 0 in it.
    EXPECT_EQ(app.Roster().Looker(0)->userId, 0);
}

TEST_F(PlayerListTest, CustomDrawBoldsMyRowAndMarksColoursOnlyWhenOn) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    // Builds a custom-draw notice for one stage; lItemlParam carries the user id just as the rows'
    // item data does. Returns the reply and the background colour after the handler ran.
    auto draw = [&](DWORD stage, int32_t userId) {
        NMLVCUSTOMDRAW cd = {};
        cd.nmcd.hdr.hwndFrom = view->List().GetSafeHwnd();
        cd.nmcd.hdr.idFrom = kPlayerListId;
        cd.nmcd.hdr.code = NM_CUSTOMDRAW;
        cd.nmcd.dwDrawStage = stage;
        cd.nmcd.hdc = dc;
        cd.nmcd.lItemlParam = LPARAM(userId);
        cd.clrTextBk = 0x123456;
        LRESULT r =
            ::SendMessageA(view->GetSafeHwnd(), WM_NOTIFY, kPlayerListId, reinterpret_cast<LPARAM>(&cd));
        return std::make_pair(r, cd.clrTextBk);
    };
    EXPECT_EQ(draw(CDDS_PREPAINT, 0).first, CDRF_NOTIFYITEMDRAW);
    EXPECT_EQ(draw(CDDS_ITEMPREPAINT, 102).first, CDRF_NOTIFYSUBITEMDRAW);
    EXPECT_EQ(draw(CDDS_ITEMPOSTPAINT, 102).first, CDRF_DODEFAULT);
    // My own row, 101, gets CDRF_NEWFONT, and the handler selects the bold font (weight 700) into
    // the device context.
    EXPECT_EQ(draw(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 101).first, CDRF_NEWFONT);
    LOGFONTA font = {};
    ::GetObjectA(::GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
    EXPECT_EQ(font.lfWeight, 700);

    app.Roster().Seat(1)->friendFlag = 1;
    app.Roster().Seat(2)->unwelcomeFlag = 1;
    // Friend and unwelcome flags are set, but with colour marking off the background stays as it
    // was sent.
    auto off = draw(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 102);
    EXPECT_EQ(off.first, CDRF_NEWFONT);
    EXPECT_EQ(off.second, 0x123456u);
    view->SetColourMarking(true);
    EXPECT_EQ(draw(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 102).second, 0x808040u);  // FriendColor's default
    EXPECT_EQ(draw(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 103).second, 0x303030u);  // UnwelcomeColor's default
    ::DeleteDC(dc);
}

// Command ids in menu order; separators read as 0.
std::vector<UINT> Commands(CIconMenu* menu) {
    std::vector<UINT> ids;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) ids.push_back(menu->GetMenuItemID(i));
    return ids;
}

// The resource has one plain top item whose popup is a CIconMenu with 11 records. Each popup item
// is owner-drawn and carries a pointer to the record at its own index.
TEST_F(PlayerListTest, MenuResourceLoadsOwnerDrawnPopups) {
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kPlayerMenuResource));
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    MENUITEMINFOA top = {};
    top.cbSize = sizeof top;
    top.fMask = MIIM_FTYPE;
    ::GetMenuItemInfoA(menu.m_hMenu, 0, TRUE, &top);
    EXPECT_FALSE(top.fType & MFT_OWNERDRAW);
    auto* popup = dynamic_cast<CIconMenu*>(menu.GetSubMenu(0));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetRecordCount(), 11);
    int separators = 0;
    for (int i = 0; i < 11; ++i) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        ::GetMenuItemInfoA(popup->m_hMenu, UINT(i), TRUE, &info);
        EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
        EXPECT_EQ(reinterpret_cast<IconMenuItem*>(info.dwItemData), popup->GetRecord(i));
        if (popup->GetRecord(i)->flags & MF_SEPARATOR) ++separators;
    }
    EXPECT_EQ(separators, 4);
    EXPECT_EQ(popup->GetRecord(2)->GetText(), CString("详细信息"));
    // Command 0 always makes a separator; position -1 appends.
    popup->InsertItem(UINT(-1), MF_BYPOSITION | MF_STRING, 0, "x");
    EXPECT_TRUE(popup->GetRecord(11)->flags & MF_SEPARATOR);
    // After the insert there are 12 records, so position 12 is one past the end and an unknown
    // command is refused too.
    EXPECT_FALSE(popup->SetItemText(12, "y", MF_BYPOSITION));
    EXPECT_FALSE(popup->SetItemText(4242, "y", MF_BYCOMMAND));
    menu.DestroyMenu();
}

TEST_F(PlayerListTest, ContextMenuTextsOrderAndGrayedItems) {
    // The silver-first option takes effect only when game-entered is sent again, which rebuilds
    // the menu order.
    app.Roster().Room().optionsA = int32_t(kRoomASilverFirst);
    SendGameEntered(view->GetSafeHwnd());
    app.Roster().AddLooker(Record(201, "戊", 0, 5, 50, "新手"));
    view->AddLooker(*app.Roster().Looker(0));
    app.Roster().AddLooker(Record(202, "己", 2, 6, 60, "新手"));
    view->AddLooker(*app.Roster().Looker(1));

    // Sets the context to the user's row, then builds the menu into `menu` and returns its popup.
    auto build = [&](int32_t userId, CIconMenu& menu) {
        view->SetContext(Row(userId));
        return view->BuildContextMenu(Row(userId), menu);
    };
    {
        CIconMenu menu;
        CIconMenu* popup = build(102, menu);
        ASSERT_NE(popup, nullptr);
        // The order is name, separator, 1901, separator, silver, level, score, separator, the
        // allow-look item, separator, 1905.
        const std::vector<UINT> silverFirst = {1900, 0, 1901, 0, 1904, 1902, 1903, 0, 1906, 0, 1905};
        EXPECT_EQ(Commands(popup), silverFirst);
        for (int i = 0; i < popup->GetRecordCount(); ++i)
            EXPECT_EQ(popup->GetRecord(i)->command, silverFirst[size_t(i)]);
        EXPECT_EQ(popup->GetRecord(0)->GetText(), CString("乙"));
        EXPECT_EQ(popup->GetRecord(4)->GetText(), CString("银子：2000两"));
        EXPECT_EQ(popup->GetRecord(5)->GetText(), CString("级别：二级"));
        EXPECT_EQ(popup->GetRecord(6)->GetText(), CString("积分：200分"));
        EXPECT_EQ(popup->GetBoldItem(), kCmdPlayerDetails);
        EXPECT_FALSE(popup->GetMenuState(kCmdPlayerCall, MF_BYCOMMAND) & MF_GRAYED);
        // A seated player's allow-look item carries no name and is grayed.
        EXPECT_TRUE(popup->GetMenuState(kCmdPlayerAllowLook, MF_BYCOMMAND) & MF_GRAYED);  // a seated player
        EXPECT_EQ(popup->GetRecord(8)->GetText(), CString("允许看牌"));
        menu.DestroyMenu();
    }
    // Builds the menu for a user and returns the allow-look item's text (record 8) and, through
    // grayed, whether it is grayed.
    auto lookItem = [&](int32_t userId, bool* grayed) {
        CIconMenu menu;
        CIconMenu* popup = build(userId, menu);
        *grayed = (popup->GetMenuState(kCmdPlayerAllowLook, MF_BYCOMMAND) & MF_GRAYED) != 0;
        std::string text = popup->GetRecord(8)->GetText().GetString();
        menu.DestroyMenu();
        return text;
    };
    bool grayed = false;
    // Only a looker-on of my own chair may be allowed: 己 watches chair 2 and is grayed, while 戊
    // watches chair 0 and is not.
    EXPECT_EQ(lookItem(202, &grayed), "允许己看牌");  // watches another chair
    EXPECT_TRUE(grayed);
    EXPECT_EQ(lookItem(201, &grayed), "允许戊看牌");  // watches mine
    EXPECT_FALSE(grayed);
    {
        CIconMenu menu;
        CIconMenu* popup = build(101, menu);
        EXPECT_TRUE(popup->GetMenuState(kCmdPlayerCall, MF_BYCOMMAND) & MF_GRAYED);  // my own row
        menu.DestroyMenu();
    }

    // 1906 toggles: allow, then refuse; a round result resets the permission.
    view->SetContext(Row(201));
    Command(kCmdPlayerAllowLook);
    EXPECT_TRUE(view->IsAllowedToLook(201));
    EXPECT_EQ(lookItem(201, &grayed), "禁止戊看牌");
    Command(kCmdPlayerAllowLook);
    ASSERT_EQ(app.requester.answers.size(), 2u);
    EXPECT_EQ(app.requester.answers[0], std::make_pair(201, 1));
    EXPECT_EQ(app.requester.answers[1], std::make_pair(201, 0));
    EXPECT_EQ(view->History(), " 甲允许戊看牌 \n 甲禁止戊看牌 \n");
    EXPECT_EQ(view->ColourAt(1), COLORREF(0x2C5858));
    // 戊 is allowed once more; a zero-filled round result (count 0) still resets the permission, so
    // the item offers 允许 again.
    Command(kCmdPlayerAllowLook);
    std::vector<uint8_t> result(1520);
    view->UpdateRoundResult(result.data(), result.size());
    EXPECT_EQ(lookItem(201, &grayed), "允许戊看牌");
    // A failed answer request leaves the permission and the chat as they were.
    app.requester.answerOk = FALSE;
    const std::string history = view->History();
    Command(kCmdPlayerAllowLook);
    EXPECT_FALSE(view->IsAllowedToLook(201));
    EXPECT_EQ(view->History(), history);
    // Outside the play phase the item does nothing.
    view->playPhase = false;
    size_t answers = app.requester.answers.size();
    Command(kCmdPlayerAllowLook);
    EXPECT_EQ(app.requester.answers.size(), answers);
    // When I only look on, nobody's 1906 is offered.
    app.SetMe(101, 0, true);
    EXPECT_EQ(lookItem(201, &grayed), "允许看牌");
    EXPECT_TRUE(grayed);
}

}  // namespace
