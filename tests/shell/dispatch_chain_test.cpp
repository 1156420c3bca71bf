// The dispatcher chain: which layer's handler an id reaches, bodies that do
// not fit their layout dropped, and the texts and record changes of the
// handlers that work on the application alone.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>

#include "fake_table_game.h"
#include "shell/final/main_msg_handler.h"
#include "shell/framework/game_frame_wnd.h"
#include "shell/mahjong/mj_game_app.h"
#include "tests/shell/chat_pane_frame.h"

namespace {

// Writes value little-endian and grows the body when it is short. For example, Put32(b, 4, 9) on
// an empty body makes it 8 bytes, with b[4]=9 and every other byte 0.
void Put32(std::vector<uint8_t>& body, size_t offset, int32_t value) {
    if (body.size() < offset + 4) body.resize(offset + 4);
    for (int i = 0; i < 4; ++i) body[offset + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

// Copies the text and a terminating NUL, growing the body to at least offset+size+1 bytes. For
// example, "hello" at 48 needs 54 bytes.
void PutText(std::vector<uint8_t>& body, size_t offset, const std::string& text) {
    if (body.size() < offset + text.size() + 1) body.resize(offset + text.size() + 1);
    std::memcpy(body.data() + offset, text.data(), text.size());
    body[offset + text.size()] = 0;
}

// A Mahjong application whose table scene is the FakeTableScene. The tests therefore check handler
// effects through scene.calls and scene.Count.
class DispatchApp : public CMJGameApp {
public:
    DispatchApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) { tableViewStyle_ = 2; }
    TableSceneServices* GetTableScene() override { return &scene; }
    // The handlers compare incoming ids, chairs and the looker flag against these hall-line
    // fields. The flag is stored as 1 or 0.
    void SetMe(int32_t userId, int chair, bool looker) {
        hallLine_.myUserId = userId;
        hallLine_.myChair = chair;
        hallLine_.lookerFlag = looker ? 1 : 0;
    }
    FakeTableScene scene;
};

// Records what the handlers show and which handlers ran; the chat pane's
// lines go to a real pane.
class RecordingHandler : public CMainMsgHandler {
public:
    // boxes, boxSeconds and boxHeights are parallel, with one entry for each ShowBox call. ran
    // lists the overridden handlers in the order they ran.
    std::vector<std::string> boxes, lines, ran;
    std::vector<int> boxSeconds, boxHeights;
    // When withFrame is false, GetMainFrame returns null; BoxTexts uses this to show that boxes
    // are then skipped.
    bool withFrame = true;
    ChatPaneFrame frame;  // never made a window: its table-live flag and chat pane are used

    CGameFrameWnd* GetMainFrame() override { return withFrame ? &frame : nullptr; }
    // Each override records its name and then forwards, so the real handling still runs.
    int OnPlayerReady(const uint8_t* b, size_t n) override {
        ran.push_back("Main::OnPlayerReady");
        return CMainMsgHandler::OnPlayerReady(b, n);
    }
    int OnWaitForTable(const uint8_t* b, size_t n) override {
        ran.push_back("Main::OnWaitForTable");
        return CMainMsgHandler::OnWaitForTable(b, n);
    }
    // Forwards to CMJMsgHandler, the Mahjong layer, and is recorded as "MJ::". A round start
    // therefore shows which layer handled it.
    int OnRoundStart(const uint8_t* b, size_t n) override {
        ran.push_back("MJ::OnRoundStart");
        return CMJMsgHandler::OnRoundStart(b, n);
    }

protected:
    // Records the box instead of making a window, so tests can compare text, seconds and extra
    // height.
    void ShowBox(const char* text, int seconds, int extraHeight) override {
        boxes.push_back(text);
        boxSeconds.push_back(seconds);
        boxHeights.push_back(extraHeight);
    }
    void ShowChatLine(const char* line) override { lines.push_back(line); }
};

class DispatchChainTest : public ::testing::Test {
protected:
    // The handler gets the application before any seat is filled. The local player is user 42 in
    // chair 1, not looking on. The seats hold users 41, 42 and 43 at table 5, the table the leave
    // and seat bodies later name. If the chat pane cannot be made, the ASSERT ends SetUp.
    void SetUp() override {
        handler.SetApp(&app);
        app.SetMe(42, 1, false);
        Seat(0, 41, "alpha");
        Seat(1, 42, "me");
        Seat(2, 43, "gamma");
        chat = MakeChatPane(RECT{0, 0, 300, 200});
        ASSERT_NE(chat, nullptr);
        handler.frame.chat = chat;
    }
    void TearDown() override {
        // Only the window is destroyed; the view frees itself when its window goes.
        if (chat && chat->m_hWnd) ::DestroyWindow(chat->m_hWnd);  // the view deletes itself
    }
    // The chat pane's history, one "\n" a line.
    std::string History() { return ChatHistoryText(chat); }
    // Clears the whole record before filling it, so no field from an earlier test remains. Returns
    // the record inside the roster, so callers can change it in place.
    PlayerRecord* Seat(int chair, int32_t userId, const char* name) {
        PlayerRecord* seat = app.Roster().Seat(chair);
        std::memset(seat, 0, sizeof *seat);
        seat->userId = userId;
        seat->chair = chair;
        seat->table = 5;
        SetFieldText(seat->userName, sizeof seat->userName, name);
        return seat;
    }
    // Returns the dispatcher's result. The tests expect 1 when a body was handled and 0 when it
    // was dropped or its id is unknown.
    int Run(uint32_t id, const std::vector<uint8_t>& body) {
        return handler.Dispatch(id, body.data(), body.size());
    }

    DispatchApp app;
    RecordingHandler handler;
    CGameChatViewEx* chat = nullptr;
};

// Each case clears the scene log and sends a zeroed body sized for that id. It then expects
// exactly one call of the named scene method. For 201160, 16 bytes pass, while the 15 bytes in the
// next test are dropped.
TEST_F(DispatchChainTest, EachIdReachesItsLayer) {
    struct Case {
        uint32_t id;
        size_t bodyBytes;
        const char* expected;  // a scene call or a handler name
    } cases[] = {
        {211300, 4, "OnWaitForTable"},  // this game's handler, not the Mahjong layer's animation
        {201160, 16, "ShowReadyIcon"},  {229565, 8, "OnShaoNotify"}, {229570, 8, "OnTanNotify"},
        {229571, 8, "OnTanTileNotify"}, {229160, 8, "OnDrawNotify"}, {229165, 0, "OnTurnNotify"},
        {229197, 8, "OnKongNotify"},    {221200, 8, "OnHandNotify"}, {229500, 8, "OnSystemNotify"},
        {211040, 8, "OnRoundStart"},
    };
    for (const Case& c : cases) {
        app.scene.calls.clear();
        std::vector<uint8_t> body(c.bodyBytes, 0);
        Run(c.id, body);
        EXPECT_EQ(app.scene.Count(c.expected), 1) << c.id;
    }
    // 211300 must reach this game's OnWaitForTable and not the Mahjong layer's wait animation.
    EXPECT_EQ(app.scene.Count("ShowWaitAnimation"), 0);
    // 211028's round-start tail runs the Mahjong layer's round start.
    std::vector<uint8_t> table;
    // Table 9 at +4 and a seat count of 0 at +8, with 16 tail bytes past the round offset. Only
    // "MJ::OnRoundStart" may appear in ran, so no Main-layer handler runs on this path.
    Put32(table, 4, 9);
    Put32(table, 8, 0);
    table.resize(kRandomTableRoundOffset + 16);
    handler.ran.clear();
    Run(211028, table);
    EXPECT_EQ(handler.ran, std::vector<std::string>{"MJ::OnRoundStart"});
    // Unknown ids are ignored.
    app.scene.calls.clear();
    // An unknown id returns 0 and makes no scene call.
    EXPECT_EQ(Run(123456, std::vector<uint8_t>(64, 0)), 0);
    EXPECT_TRUE(app.scene.calls.empty());
}

TEST_F(DispatchChainTest, BodiesThatDoNotFitAreDropped) {
    // Snapshots every seat so that the memcmp after all the dropped bodies can prove no byte
    // changed.
    PlayerRecord guard[kSeatSlots];
    for (int i = 0; i < kSeatSlots; ++i) guard[i] = *app.Roster().Seat(i);

    std::vector<uint8_t> seated(sizeof(NetPlayerRecord), 0);
    // The user id is at +0 and the chair at +16. Chair 8 and chair -1 are dropped, and so is a
    // 100-byte body with chair 2.
    Put32(seated, 0, 77);
    Put32(seated, 16, 8);  // chair 8: outside the seat table
    EXPECT_EQ(Run(211011, seated), 0);
    Put32(seated, 16, -1);
    EXPECT_EQ(Run(211011, seated), 0);
    seated.resize(100);
    Put32(seated, 16, 2);
    EXPECT_EQ(Run(211011, seated), 0);

    std::vector<uint8_t> table;
    // A count of 9 is dropped even though the body has room for nine records. A count of 3 with
    // room for only two is dropped too.
    Put32(table, 8, 9);  // nine seat records
    table.resize(kRandomTableRoundOffset + 9 * sizeof(NetPlayerRecord));
    EXPECT_EQ(Run(211028, table), 0);
    Put32(table, 8, 3);
    table.resize(kRandomTableRoundOffset + 2 * sizeof(NetPlayerRecord));
    EXPECT_EQ(Run(211028, table), 0);

    // A count of 9 in a 200-byte hours body is dropped.
    std::vector<uint8_t> hours;
    Put32(hours, 8, 9);
    hours.resize(200);
    EXPECT_EQ(Run(211137, hours), 0);

    std::vector<uint8_t> scores;
    // Three score entries are claimed but only two fit, so the body is dropped.
    Put32(scores, 0, 3);
    scores.resize(kScoresEntriesOffset + 2 * kScoresEntryBytes);
    EXPECT_EQ(Run(211030, scores), 0);

    // Bodies one byte short of their layout are dropped: 211000 at 27 bytes (BoxTexts sends 28),
    // 201160 at 15, and 400006 at 79.
    EXPECT_EQ(Run(211000, std::vector<uint8_t>(27, 0)), 0);
    EXPECT_EQ(Run(201160, std::vector<uint8_t>(15, 0)), 0);
    EXPECT_EQ(Run(400006, std::vector<uint8_t>(79, 0)), 0);
    for (int i = 0; i < kSeatSlots; ++i)
        EXPECT_EQ(std::memcmp(&guard[i], app.Roster().Seat(i), sizeof guard[i]), 0) << "seat " << i;
    EXPECT_TRUE(handler.boxes.empty());
}

// Entry e0 is for user 43, who sits in chair 2. It carries the score at +8, the silver at +12, the
// level at +16 and 31 'L's of level text at +20. The text is cut to 15 characters. Entry e1 names
// user 999, who has no seat; it is skipped and the call still returns 1.
TEST_F(DispatchChainTest, ScoresCopyIntoRecordsAndCutTheLevelText) {
    std::vector<uint8_t> scores;
    Put32(scores, 0, 2);
    const size_t e0 = kScoresEntriesOffset, e1 = kScoresEntriesOffset + kScoresEntryBytes;
    Put32(scores, e0, 43);
    Put32(scores, e0 + 8, 1200);
    Put32(scores, e0 + 12, 5000);
    Put32(scores, e0 + 16, 7);
    PutText(scores, e0 + 20, std::string(31, 'L'));
    Put32(scores, e1, 999);  // nobody: skipped
    scores.resize(e1 + kScoresEntryBytes);
    PlayerRecord* gamma = app.Roster().Seat(2);
    // A pattern in the next field shows whether the score copy writes past its own fields.
    gamma->experience = 0x5A5A5A5A;  // the field after the score
    EXPECT_EQ(Run(211030, scores), 1);
    EXPECT_EQ(gamma->score, 1200);
    EXPECT_EQ(gamma->silver, 5000);
    EXPECT_EQ(gamma->level, 7);
    EXPECT_EQ(std::string(gamma->levelText), std::string(15, 'L'));
    EXPECT_EQ(gamma->experience, 0x5A5A5A5A);
}

// Range starts sit at +28+4i and ends at +60+4i, and each value is hours*100+minutes: 830 shows as
// 8点30分. A count of 2 gives two lines, a 60-second box and a positive extra height. A count of 0
// gives the short text with height 0.
TEST_F(DispatchChainTest, BoxTexts) {
    std::vector<uint8_t> hours;
    Put32(hours, 8, 2);
    Put32(hours, 28, 830);
    Put32(hours, 32, 1330);
    Put32(hours, 60, 1200);
    Put32(hours, 64, 2300);
    EXPECT_EQ(Run(211137, hours), 1);

    std::vector<uint8_t> noHours;
    Put32(noHours, 8, 0);
    Run(211137, noHours);

    std::vector<uint8_t> aborted;
    // Chair 2 (gamma), then the two negative amounts at +20 and +24. The box prints them without
    // the sign: 200 silver and 10 points. The body is 28 bytes long.
    Put32(aborted, 4, 2);
    Put32(aborted, 8, 1);
    Put32(aborted, 20, -10);
    Put32(aborted, 24, -200);
    Run(211000, aborted);

    std::vector<uint8_t> limit;
    // User 43 at +0 names gamma, and 16 at +12 is the round count shown in the box.
    Put32(limit, 0, 43);
    Put32(limit, 12, 16);
    Run(211134, limit);

    ASSERT_EQ(handler.boxes.size(), 4u);
    EXPECT_EQ(handler.boxes[0],
              "已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n8点30分 ~ 12点00分\r\n13点30分 ~ "
              "23点00分\r\n");
    EXPECT_EQ(handler.boxSeconds[0], 60);
    EXPECT_GT(handler.boxHeights[0], 0);
    EXPECT_EQ(handler.boxes[1], "已超出限定时间，不能继续游戏。");
    EXPECT_EQ(handler.boxHeights[1], 0);
    EXPECT_EQ(handler.boxes[2], "gamma 已经强行退出，游戏结束。(扣除200两,10分)");
    EXPECT_EQ(handler.boxSeconds[2], 30);
    EXPECT_FALSE(handler.frame.IsTableLive());
    EXPECT_EQ(handler.boxes[3], "gamma的总局数超出限制(16局)，这一桌游戏结束。");

    // Without a main frame these boxes are not shown.
    handler.withFrame = false;
    Run(211137, noHours);
    EXPECT_EQ(handler.boxes.size(), 4u);
}

TEST_F(DispatchChainTest, PlayerLeftAndSeatedChangeRecordsBetweenRounds) {
    // The user is at +0, the chair at +4 and the table at +28. Table 6 is not this table (5), so
    // nothing changes. At table 5 the seat is cleared, and the chat line shows table 5 as 第6桌,
    // counted from 1.
    std::vector<uint8_t> left;
    Put32(left, 0, 43);
    Put32(left, 4, 2);
    Put32(left, 28, 6);  // another table: nothing
    EXPECT_EQ(Run(211010, left), 0);
    EXPECT_EQ(app.Roster().Seat(2)->userId, 43);
    Put32(left, 28, 5);
    EXPECT_EQ(Run(211010, left), 1);
    EXPECT_EQ(app.Roster().Seat(2)->userId, 0);
    EXPECT_EQ(History(), " gamma离开第6桌 \n");

    // User 44 with table 5 at +12, chair 2 at +16 and the name at +36. The body fills the seat
    // emptied above only when no round is in progress.
    std::vector<uint8_t> seated(sizeof(NetPlayerRecord), 0);
    Put32(seated, 0, 44);
    Put32(seated, 12, 5);
    Put32(seated, 16, 2);
    PutText(seated, 36, "delta");
    app.scene.isRoundInProgressResult = true;  // dropped while a round runs
    EXPECT_EQ(Run(211011, seated), 0);
    EXPECT_EQ(app.Roster().Seat(2)->userId, 0);
    app.scene.isRoundInProgressResult = false;
    EXPECT_EQ(Run(211011, seated), 1);
    EXPECT_EQ(app.Roster().Seat(2)->userId, 44);
    EXPECT_EQ(std::string(app.Roster().Seat(2)->userName), "delta");

    // A looker-on whose watched chair leaves gets the box.
    app.SetMe(42, 0, true);
    Put32(left, 0, 41);
    Put32(left, 4, 0);
    EXPECT_EQ(Run(211010, left), 1);
    ASSERT_EQ(handler.boxes.size(), 1u);
    EXPECT_NE(handler.boxes[0].find("已经离开，旁观结束。"), std::string::npos);
}

TEST_F(DispatchChainTest, RandomTableSetsTheSeatsAndMyChair) {
    std::vector<uint8_t> table;
    // Table 11 at +4 and a count of 3 at +8, then the ids at +12+4i. Record i starts at
    // kRandomTableRoundOffset + i*sizeof(NetPlayerRecord), with the table at +12, the chair at +16
    // and the name at +36. Id 42 is at index 2, so my chair becomes 2. Seats 3 and up are cleared.
    // The history must start with table 11 shown as 第12桌.
    Put32(table, 4, 11);
    Put32(table, 8, 3);
    const int32_t ids[3] = {51, 52, 42};
    for (int i = 0; i < 3; ++i) {
        Put32(table, 12 + 4 * size_t(i), ids[i]);
        size_t record = kRandomTableRoundOffset + size_t(i) * sizeof(NetPlayerRecord);
        Put32(table, record, ids[i]);
        Put32(table, record + 12, 11);
        Put32(table, record + 16, i);
        PutText(table, record + 36, "p" + std::to_string(i));
    }
    table.resize(kRandomTableRoundOffset + 3 * sizeof(NetPlayerRecord) + 8);
    EXPECT_EQ(Run(211028, table), 1);
    EXPECT_EQ(app.GetMyChair(), 2);
    EXPECT_EQ(app.GetMyTable(), 11);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(app.Roster().Seat(i)->userId, ids[i]);
    for (int i = 3; i < kSeatSlots; ++i) EXPECT_EQ(app.Roster().Seat(i)->userId, 0);
    EXPECT_EQ(app.scene.Count("OnRoundStart"), 1);
    EXPECT_EQ(History().find(" 您已经被随机分配到第12桌\n"), 0u) << History();
}

TEST_F(DispatchChainTest, ChatAndAdvertAddress) {
    // The speaker's id is at +0 and the text at +48, and the line takes the speaker's name from
    // the roster. Id 999 has no record, so it prints nothing.
    std::vector<uint8_t> chat;
    Put32(chat, 0, 41);
    PutText(chat, 48, "hello");
    Run(201210, chat);
    Put32(chat, 0, 999);  // no record: nothing
    Run(201210, chat);
    EXPECT_EQ(History(), " alpha说：hello\n");

    std::vector<uint8_t> advert;
    // An address of 317 characters is cut to kAdvertAddressBytes-1 characters and keeps its
    // beginning.
    PutText(advert, kAdvertUrlOffset, "http://127.0.0.1/" + std::string(300, 'a'));
    Run(211400, advert);
    EXPECT_EQ(std::strlen(app.GetAdvertAddress()), size_t(kAdvertAddressBytes - 1));
    EXPECT_EQ(std::string(app.GetAdvertAddress()).substr(0, 17), "http://127.0.0.1/");
}

// 400006 and 400007 print through the application: the asker's line, and
// the answer's line whose word (at +20) says 答应 or 拒绝 whatever the asker's id.
TEST_F(DispatchChainTest, QuitRequestAndAnswerLines) {
    // The asker at +0 (43, gamma) gives the first line. Each answer body has the answerer at +0
    // and the asker at +16. Word 0 reads 拒绝 and words 1 and 7 read 答应. An id with no record (0 or
    // 999) leaves its name out of the line.
    std::vector<uint8_t> ask(kQuitRequestReasonOffset + kQuitRequestReasonBytes, 0);
    Put32(ask, 0, 43);
    EXPECT_EQ(Run(400006, ask), 1);
    const struct {
        int32_t answerer, asker, word;
        const char* line;
    } answers[] = {
        {41, 43, 0, " <c=2906200>alpha拒绝gamma的退出请求 \r\n"},
        {41, 43, 1, " <c=2906200>alpha答应gamma的退出请求 \r\n"},
        {43, 0, 7, " <c=2906200>gamma答应的退出请求 \r\n"},
        {999, 41, 0, " <c=2906200>拒绝alpha的退出请求 \r\n"},
    };
    for (const auto& a : answers) {
        std::vector<uint8_t> body(40, 0);
        Put32(body, 0, a.answerer);
        Put32(body, 16, a.asker);
        Put32(body, 20, a.word);
        EXPECT_EQ(Run(400007, body), 1);
    }
    ASSERT_EQ(handler.lines.size(), 5u);
    EXPECT_EQ(handler.lines[0], " <c=2906200>gamma请求退出 \r\n");
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(handler.lines[i + 1], answers[i].line) << i;
    // Shorter than its 24 bytes: dropped.
    EXPECT_EQ(Run(400007, std::vector<uint8_t>(23, 1)), 0);
    EXPECT_EQ(handler.lines.size(), 5u);
}

}  // namespace
