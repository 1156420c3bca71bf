// The game requester against the test game server, run as a real process.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "net/machine_identity.h"
#include "requester_test_server.h"
#include "shell/framework/game_requester.h"

namespace {

// Ids the fake host reports for the local user, a second seated user, the room, table, chair and
// game. The expected request bodies below are built from these same values, so changing one
// changes what every body check expects on the wire.
constexpr int32_t kMe = 7001;
constexpr int32_t kOther = 7002;
constexpr int32_t kRoom = 31;
constexpr int32_t kTable = 12;
constexpr int32_t kChair = 2;
constexpr int32_t kGame = 5;
// Replaces the request's own time-out where a test withholds a reply, so that test fails in well
// under a second.
constexpr DWORD kShortTimeoutMs = 400;

// Host the requester asks for identity, seating and room settings. Fixed answers come from the
// constants. The public fields let a test steer lookups (haveMe, looker, randomSeat) and read back
// what the requester wrote (optionsA, running, runningSet, snapshot).
class FakeHost : public GameRequesterHost {
public:
    // Zeroes both records and the snapshot first, so every field a test leaves unset is zero in
    // the bytes the requester copies. The 136-byte record appended in the random-seat enter test
    // depends on this.
    FakeHost() {
        std::memset(&me, 0, sizeof me);
        me.userId = kMe;
        me.secondId = 4242;
        me.pictureId = 9;
        me.score = -17;
        std::strcpy(me.userName, "zhang");
        std::memset(&other, 0, sizeof other);
        other.userId = kOther;
        other.chair = 1;
        std::memset(snapshot, 0, sizeof snapshot);
    }
    int32_t GetMyUserId() const override { return kMe; }
    int32_t GetMyRoomId() const override { return kRoom; }
    int32_t GetMyTable() const override { return kTable; }
    int32_t GetMyChair() const override { return kChair; }
    int32_t GetGameId() const override { return kGame; }
    bool IsLooker() const override { return looker; }
    // Only the two known users resolve. Clearing haveMe makes the local user's lookup fail, which
    // EnterWithoutMyRecordSendsNothing relies on.
    const PlayerRecord* FindPlayerRecord(int32_t userId) const override {
        if (userId == kMe && haveMe) return &me;
        if (userId == kOther) return &other;
        return nullptr;
    }
    // Gives 1 for kOther, kChair for kMe and -1 for anyone else. CallPlayer writes this value at
    // offset 20, so calling 9999 sends -1.
    int GetUserChair(int32_t userId) const override {
        return userId == kOther ? 1 : userId == kMe ? kChair : -1;
    }
    bool IsRandomSeatRoom() const override { return randomSeat; }
    bool IsQuickCatch() const override { return true; }
    // Appears at offset 88 of every enter request, as ExpectedEnterHeader lays it out.
    int32_t GetRoomEnterValue() const override { return 77; }
    void SetRoomOptionsA(int32_t value) override { optionsA = value; }
    // runningSet records that the call happened at all, so a test can tell "set to false" apart
    // from "never called".
    void SetInRunningGame(bool on) override {
        running = on;
        runningSet = true;
    }
    uint8_t* GetGameSnapshot() override { return snapshot; }
    // VersionTest compares the server's version with this 5.0. Only an exact 5.0 is accepted.
    int GetVersionMajor() const override { return 5; }
    int GetVersionMinor() const override { return 0; }

    PlayerRecord me;
    PlayerRecord other;
    bool haveMe = true;
    bool looker = false;
    bool randomSeat = false;
    int32_t optionsA = 0;
    bool running = false;
    bool runningSet = false;
    // Sized kGameStateBytes. FetchGameStateStoresAtMostTheBlock checks that the last byte is
    // written and nothing past it.
    uint8_t snapshot[kGameStateBytes];
};

// Server log lines carry bodies as lower-case hex, so expected bytes are converted the same way
// before comparing.
std::string Hex(const std::vector<uint8_t>& bytes) { return HexOf(bytes.data(), bytes.size()); }

// Writes value little-endian at offset at. For example, -17 becomes ef ff ff ff. The caller must
// keep at + 4 within body.
void Put(std::vector<uint8_t>& body, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) body[at + i] = uint8_t(uint32_t(value) >> (8 * i));
}

// Zero-filled body of the given length, holding user, room, table and chair in bytes 0 to 15. Most
// generic requests start with this block.
std::vector<uint8_t> HeaderBody(size_t length) {
    std::vector<uint8_t> body(length, 0);
    Put(body, 0, kMe);
    Put(body, 4, kRoom);
    Put(body, 8, kTable);
    Put(body, 12, kChair);
    return body;
}

// The buffer starts zeroed, so the returned string ends at the id's terminator.
std::string MachineId() {
    char id[kMachineIdBufferBytes] = {};
    GetMachineUniqueId(id);
    return id;
}

// Copies the characters without a terminator. It relies on the zero-filled body for the end, and
// the caller must make sure the text fits.
void PutText(std::vector<uint8_t>& body, size_t at, const std::string& text) {
    std::memcpy(body.data() + at, text.data(), text.size());
}

// The 96-byte leave body. Word 16 is 1 only when the leaving user is not the local one, so
// LeaveBody(kOther, 1) holds 1 and LeaveBody(kMe, kChair) holds 0. Then come the local table,
// chair and id, and the machine id at 32.
std::vector<uint8_t> LeaveBody(int32_t userId, int32_t chair) {
    std::vector<uint8_t> body(96, 0);
    Put(body, 0, userId);
    Put(body, 4, kRoom);
    Put(body, 8, kTable);
    Put(body, 12, chair);
    Put(body, 16, userId != kMe ? 1 : 0);
    Put(body, 20, kTable);
    Put(body, 24, kChair);
    Put(body, 28, kMe);
    PutText(body, 32, MachineId());
    return body;
}

class RequesterServerTest : public ::testing::Test {
protected:
    // Runs once per suite, before any test opens a channel. Both winsock startup and the socket
    // window class registration come first.
    static void SetUpTestSuite() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        RegisterSocketWindowClass();
    }
    // Starts the server with the scenario and opens the channel to it.
    void Connect(const std::string& scenario) {
        std::string why;
        ASSERT_TRUE(server.Start(scenario, &why)) << why;
        // The key must be loaded from the server's INI and set before OpenChannel. SetChannelKey
        // fails when no key was loaded, as ChannelKeyComesFromTheDeploySetting shows.
        ASSERT_TRUE(requester.LoadChannelKey(server.IniPath().c_str()));
        ASSERT_TRUE(requester.SetChannelKey());
        // Starts at -1 so the check proves OpenChannel wrote 0 for a direct connection (empty
        // proxy argument).
        int proxyFailed = -1;
        ASSERT_TRUE(requester.OpenChannel("", "127.0.0.1", server.Port(), &proxyFailed));
        EXPECT_EQ(proxyFailed, 0);
        // The logged greeting is 21 bytes: the 20 characters plus their terminating NUL.
        auto greeting = server.WaitFor("GREETING", 0, 1);
        ASSERT_EQ(greeting.size(), 1u);
        EXPECT_EQ(greeting[0].Field("ok"), "1");
        EXPECT_EQ(greeting[0].Field("body"),
                  HexOf(reinterpret_cast<const uint8_t*>("Hello! Game Channel."), 21));
    }
    // Closes the requester before stopping the server. Stop also checks that no server process of
    // this test still holds its scenario.
    void TearDown() override {
        requester.Close();
        server.Stop();
    }
    // The body of the single request of the id the server received.
    std::string ReceivedBody(uint32_t id) {
        // Waits up to kServerLogWaitMs. A count other than one becomes a marker string, so the
        // mismatch message shows how many requests arrived.
        auto lines = server.WaitFor("RECV", id, 1);
        if (lines.size() != 1) return "<" + std::to_string(lines.size()) + " requests>";
        return lines[0].Field("body");
    }

    FakeHost host;
    CGameRequester requester{&host};
    TestGameServer server;
};

// One server version with the result, text and required major/minor that CheckVersion must give
// for it.
struct VersionCase {
    int major, minor;
    BOOL accepted;
    const char* text;
    int requiredMajor, requiredMinor;
};

class VersionTest : public RequesterServerTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, ComparesTheServersVersionWithOurs) {
    const VersionCase& c = GetParam();
    // The scenario sets the version the server reports.
    Connect("{\"version\": [" + std::to_string(c.major) + ", " + std::to_string(c.minor) + "]}");
    // Starts non-empty so the accepted case proves CheckVersion leaves the text untouched.
    CString text = "kept";
    int major = 0, minor = 0;
    EXPECT_EQ(requester.CheckVersion(&text, &major, &minor), c.accepted);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(major, c.requiredMajor);
    EXPECT_EQ(minor, c.requiredMinor);
    // CheckVersion sends an empty body and waits for a reply, which the server logs as len=0 and
    // reply=1.
    auto recv = server.WaitFor("RECV", kReqCheckVersion, 1);
    ASSERT_EQ(recv.size(), 1u);
    EXPECT_EQ(recv[0].Field("len"), "0");
    EXPECT_EQ(recv[0].Field("reply"), "1");
    auto frames = server.WaitFor("FRAMES", 0, 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Field("cipher"), "0x100");
    EXPECT_EQ(frames[0].Field("same"), "1");
}

// Cases against the host's 5.0. Equal is accepted with the text kept and outputs at 0. 5.1 reports
// 0 and 1. 4.9 and 5.-1 share one text with outputs left at 0. 6.0 reports 6 and 0 with a third
// text.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionTest,
    ::testing::Values(VersionCase{5, 0, TRUE, "kept", 0, 0},
                      VersionCase{5, 1, FALSE, "您的游戏程序需要更新。", 0, 1},
                      VersionCase{4, 9, FALSE, "服务正在更新中，请稍候再试。", 0, 0},
                      VersionCase{5, -1, FALSE, "服务正在更新中，请稍候再试。", 0, 0},
                      VersionCase{6, 0, FALSE, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 6, 0}));

TEST_F(RequesterServerTest, VersionReplyTooShortMeansServerBusy) {
    // Answers request 201001 with code 10 and only four body bytes. CheckVersion treats that as
    // busy rather than reading a version from it.
    Connect("{\"rules\": [{\"id\": 201001, \"steps\": [{\"reply\": 10, \"body\": \"05000000\"}]}]}");
    CString text;
    int major = 0, minor = 0;
    EXPECT_FALSE(requester.CheckVersion(&text, &major, &minor));
    EXPECT_STREQ(text, "服务器繁忙，请稍候再试。");
}

// The 108-byte enter header: user, second id 4242, game, room, table and chair, machine id at 24,
// looker flag at 56, a 1 at 72 in every enter request here, and the room enter value 77 at 88.
std::vector<uint8_t> ExpectedEnterHeader(bool looker) {
    std::vector<uint8_t> body(108, 0);
    Put(body, 0, kMe);
    Put(body, 4, 4242);
    Put(body, 8, kGame);
    Put(body, 12, kRoom);
    Put(body, 16, kTable);
    Put(body, 20, kChair);
    PutText(body, 24, MachineId());
    Put(body, 56, looker ? 1 : 0);
    Put(body, 72, 1);
    Put(body, 88, 77);
    return body;
}

TEST_F(RequesterServerTest, EnterAnsweredWithGameStateStoresItAndSetsRunning) {
    std::string state;
    // One hundred bytes of 0x5a as hex, so the snapshot checks can show exactly those bytes were
    // copied and byte 100 stayed zero.
    for (int i = 0; i < 100; ++i) state += HexOf(reinterpret_cast<const uint8_t*>("\x5a"), 1);
    Connect("{\"game_state\": \"" + state + "\"}");
    CString text;
    EXPECT_TRUE(requester.EnterGame(&text));
    EXPECT_TRUE(host.runningSet);
    EXPECT_TRUE(host.running);
    EXPECT_EQ(host.snapshot[0], 0x5a);
    EXPECT_EQ(host.snapshot[99], 0x5a);
    EXPECT_EQ(host.snapshot[100], 0);
    // Outside a random-seat room the enter body is only the 108-byte header.
    EXPECT_EQ(ReceivedBody(kReqEnterGame), Hex(ExpectedEnterHeader(false)));
}

TEST_F(RequesterServerTest, EnterInRandomSeatRoomCarriesMyPlayerRecord) {
    host.randomSeat = true;
    host.looker = true;
    // The reply carries a 4-byte body, but the looker flag keeps the host out of the running game
    // anyway.
    Connect("{\"rules\": [{\"id\": 200110, \"steps\": [{\"reply\": 200500, \"body\": \"01020304\"}]}]}");
    CString text;
    EXPECT_TRUE(requester.EnterGame(&text));
    EXPECT_FALSE(host.running);  // a looker-on is never in the running game
    // In a random-seat room the 136-byte player record follows the header: id at 0, second id at
    // 4, picture at 24, name at 36 and score at 92. The rest stays zero from FakeHost's memset.
    std::vector<uint8_t> body = ExpectedEnterHeader(true);
    std::vector<uint8_t> record(136, 0);
    Put(record, 0, kMe);
    Put(record, 4, 4242);
    Put(record, 24, 9);  // picture id
    PutText(record, 36, "zhang");
    Put(record, 92, -17);  // score
    body.insert(body.end(), record.begin(), record.end());
    EXPECT_EQ(ReceivedBody(kReqEnterGame), Hex(body));
}

TEST_F(RequesterServerTest, EnterAnsweredWithoutBodyClearsRunning) {
    Connect("{\"rules\": [{\"id\": 200110, \"steps\": [{\"reply\": 200500}]}]}");
    // Set after Connect so the test proves a bodiless reply actively clears running, rather than
    // merely leaving it false.
    host.running = true;
    CString text;
    EXPECT_TRUE(requester.EnterGame(&text));
    EXPECT_TRUE(host.runningSet);
    EXPECT_FALSE(host.running);
    EXPECT_EQ(host.snapshot[0], 0);
}

TEST_F(RequesterServerTest, EnterRefusedGivesTheCodesText) {
    // A refusal code makes EnterGame fail with that code's text. SetInRunningGame is never called
    // on this path.
    Connect("{\"rules\": [{\"id\": 200110, \"steps\": [{\"reply\": 210020}]}]}");
    CString text;
    EXPECT_FALSE(requester.EnterGame(&text));
    EXPECT_STREQ(text, "没有空余的旁观位置。");
    EXPECT_FALSE(host.runningSet);
}

TEST_F(RequesterServerTest, EnterWithoutMyRecordSendsNothing) {
    Connect("{}");
    // With the local record missing, EnterGame fails before sending. It gives the same text
    // GetErrorText gives code 1000.
    host.haveMe = false;
    CString text;
    EXPECT_FALSE(requester.EnterGame(&text));
    EXPECT_STREQ(text, "对象不存在。");
    requester.SendKeepAlive();  // a marker after which nothing else may have come
    server.WaitFor("RECV", kReqKeepAlive, 1);
    EXPECT_TRUE(server.Recv(kReqEnterGame).empty());
}

TEST_F(RequesterServerTest, WithheldReplyTimesOutWith1030) {
    // Empty steps mean the server never answers this id.
    Connect("{\"rules\": [{\"id\": 201140, \"steps\": []}]}");
    requester.SetRequestTimeoutMs(kShortTimeoutMs);
    CString text;
    uint32_t code = 0;
    int length = 0;
    // Preset to a non-null value so the test proves the requester resets the reply pointer to
    // nullptr on failure.
    uint8_t* reply = reinterpret_cast<uint8_t*>(1);
    uint8_t body[32] = {};
    length = 32;
    // The last argument asks for a reply. With the shortened wait this times out after about 400
    // ms with kReplyTimedOut.
    EXPECT_FALSE(requester.SendRequest(&text, kReqFetchGameState, &length, body, &code, &reply, TRUE));
    EXPECT_EQ(code, kReplyTimedOut);
    EXPECT_STREQ(text, "请求处理超时。");
    EXPECT_EQ(reply, nullptr);
    // FetchGameState uses the same withheld id and the same shortened wait, so it fails too.
    EXPECT_FALSE(requester.FetchGameState());
}

TEST_F(RequesterServerTest, AskLeaveWithheldTimesOutAfterItsRealFiveSeconds) {
    Connect("{\"rules\": [{\"id\": 201125, \"steps\": []}]}");
    CString text = "x";
    // AskLeave is not shortened here and keeps its own 5-second time-out. 4500 ms leaves room for
    // tick-count granularity.
    DWORD start = GetTickCount();
    EXPECT_FALSE(requester.AskLeave(&text, kMe, kChair));
    DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 4500u);
    EXPECT_STREQ(text, "请求处理超时。");
}

TEST_F(RequesterServerTest, ClosedConnectionGives1031WithoutSending) {
    Connect("{\"rules\": [{\"id\": 201020, \"steps\": [{\"close\": true}]}]}");
    EXPECT_TRUE(requester.SendKeepAlive());
    // The keep-alive only has to be sent. The scenario then closes the connection, and the loop
    // polls up to 5 s for the requester to notice.
    DWORD start = GetTickCount();
    while (requester.IsAlive() && GetTickCount() - start < 5000) Sleep(10);
    ASSERT_FALSE(requester.IsAlive());
    CString text;
    uint32_t code = 0;
    int length = 0;
    // Once the requester is down, SendRequest fails with kReplyNotConnected before anything goes
    // out. The empty Recv afterwards confirms nothing reached the server.
    EXPECT_FALSE(requester.SendRequest(&text, kReqCheckVersion, &length, nullptr, &code, nullptr, TRUE));
    EXPECT_EQ(code, kReplyNotConnected);
    EXPECT_STREQ(text, "与服务器连接断开。");
    EXPECT_TRUE(server.Recv(kReqCheckVersion).empty());
}

TEST_F(RequesterServerTest, RequestWithoutReplyKeepsTheCallersText) {
    Connect("{}");
    CString text = "caller";
    uint32_t code = 99;
    uint8_t body[16] = {};
    int length = 16;
    uint8_t* reply = reinterpret_cast<uint8_t*>(1);
    // Without a reply wanted, the call succeeds at once. It zeroes code and length, nulls the
    // reply pointer and keeps the caller's text, and the server logs reply=0.
    EXPECT_TRUE(requester.SendRequest(&text, kReqKeepAlive, &length, body, &code, &reply, FALSE));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(reply, nullptr);
    EXPECT_STREQ(text, "caller");
    auto recv = server.WaitFor("RECV", kReqKeepAlive, 1);
    ASSERT_EQ(recv.size(), 1u);
    EXPECT_EQ(recv[0].Field("reply"), "0");
}

// One generic request: a trace name, the id to look up in the server log, the call that sends it
// and the body bytes the server must have logged.
struct BodyCase {
    const char* name;
    uint32_t id;
    std::function<BOOL(CGameRequester&)> send;
    std::function<std::vector<uint8_t>()> expected;
};

// Every case runs in order on one connection against the default scenario. Each one waits for its
// own RECV line.
TEST_F(RequesterServerTest, EachGenericRequestsBodyAsTheServerLoggedIt) {
    Connect("{}");
    const std::string longText(100, 'a');
    const std::vector<BodyCase> cases = {
        {"ready", kReqReady,
         [](CGameRequester& r) {
             // Success must also clear the text, so it starts non-empty.
             CString t = "x";
             BOOL ok = r.SendReady(&t);
             return ok && t.IsEmpty();
         },
         [] { return HeaderBody(32); }},
        {"leave other", kReqLeave, [](CGameRequester& r) { return r.SendLeave(kOther, 1); },
         [] { return LeaveBody(kOther, 1); }},
        {"chat", kReqChat, [&](CGameRequester& r) { return r.SendChat(longText.c_str()); },
         [&] {
             // The machine id at 16 follows the header's chair word, and the text at 48 is cut to
             // 61 of the 100 characters.
             auto b = HeaderBody(128);
             PutText(b, 16, MachineId());
             PutText(b, 48, longText.substr(0, 61));
             return b;
         }},
        {"chat no echo", kReqChatNoEcho, [](CGameRequester& r) { return r.SendChatNoEcho("hi"); },
         [] {
             auto b = HeaderBody(128);
             PutText(b, 16, MachineId());
             PutText(b, 48, "hi");
             return b;
         }},
        {"call absent", kReqCallPlayer, [](CGameRequester& r) { return r.CallPlayer(9999); },
         [] {
             // 9999 is unknown to the host, so its chair goes out as -1.
             auto b = HeaderBody(40);
             Put(b, 16, 9999);
             Put(b, 20, -1);
             return b;
         }},
        {"201180", kReqUnnamed201180, [](CGameRequester& r) { return r.SendRequest201180(-3); },
         [] {
             auto b = HeaderBody(36);
             Put(b, 16, -3);
             return b;
         }},
        {"keep-alive", kReqKeepAlive, [](CGameRequester& r) { return r.SendKeepAlive(); },
         [] {
             // A keep-alive carries only the user id in a 16-byte body.
             std::vector<uint8_t> b(16, 0);
             Put(b, 0, kMe);
             return b;
         }},
        {"is running", kReqIsGameRunning,
         [](CGameRequester& r) {
             // The result depends on the default reply. Only the body is checked here.
             r.IsGameRunning();
             return TRUE;
         },
         [] { return HeaderBody(32); }},
        {"game state", kReqFetchGameState, [](CGameRequester& r) { return r.FetchGameState(); },
         [] { return HeaderBody(32); }},
        {"ask leave self", kReqAskLeave,
         [](CGameRequester& r) {
             CString t;
             // The result is ignored. Only the logged body matters.
             r.AskLeave(&t, kMe, kChair);
             return TRUE;
         },
         [] { return LeaveBody(kMe, kChair); }},
    };
    // SCOPED_TRACE names the failing case, since all cases share one test.
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.send(requester));
        EXPECT_EQ(ReceivedBody(c.id), Hex(c.expected()));
    }
}

TEST_F(RequesterServerTest, CallPlayerCarriesTheCalledUsersChair) {
    Connect("{}");
    // kOther's chair 1 comes from GetUserChair.
    EXPECT_TRUE(requester.CallPlayer(kOther));
    auto b = HeaderBody(40);
    Put(b, 16, kOther);
    Put(b, 20, 1);
    EXPECT_EQ(ReceivedBody(kReqCallPlayer), Hex(b));
}

TEST_F(RequesterServerTest, AskLeaveRefusalsAndTheirTexts) {
    // Rules keyed by nth answer successive requests of the same id differently, one for each
    // AskLeave call below.
    Connect(
        "{\"rules\": [{\"id\": 201125, \"nth\": 1, \"steps\": [{\"reply\": 210086}]},"
        " {\"id\": 201125, \"nth\": 2, \"steps\": [{\"reply\": 210085, \"body\": \"2d000000\"}]},"
        " {\"id\": 201125, \"nth\": 3, \"steps\": [{\"reply\": 210085}]},"
        " {\"id\": 201125, \"nth\": 4, \"steps\": [{\"reply\": 10}]}]}");
    CString text;
    EXPECT_TRUE(requester.AskLeave(&text, kMe, kChair));
    EXPECT_STREQ(text, "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)");
    // "2d000000" read little-endian is 45, which appears as the seconds in the text. The next
    // reply has no body and gives 0.
    EXPECT_TRUE(requester.AskLeave(&text, kMe, kChair));
    EXPECT_STREQ(text, "系统已经为您分配了随机桌位，\r\n\r\n必须再等 45 秒钟才能离开。");
    EXPECT_TRUE(requester.AskLeave(&text, kMe, kChair));
    EXPECT_STREQ(text, "系统已经为您分配了随机桌位，\r\n\r\n必须再等 0 秒钟才能离开。");
    // Code 10 makes AskLeave fail, and the text left by the previous call becomes empty.
    EXPECT_FALSE(requester.AskLeave(&text, kMe, kChair));
    EXPECT_STREQ(text, "");
}

TEST_F(RequesterServerTest, IsGameRunningTakesTheOptionsWordWhateverTheCode) {
    // The options word comes from the reply body whenever one is present; the result follows the
    // code alone. "00400000" gives 0x4000, and "05000000" gives 5.
    Connect(
        "{\"rules\": [{\"id\": 201130, \"nth\": 1, \"steps\": [{\"reply\": 210030, \"body\": \"00400000\"}]},"
        " {\"id\": 201130, \"nth\": 2, \"steps\": [{\"reply\": 10, \"body\": \"05000000\"}]},"
        " {\"id\": 201130, \"nth\": 3, \"steps\": [{\"reply\": 210030}]}]}");
    EXPECT_TRUE(requester.IsGameRunning());
    EXPECT_EQ(host.optionsA, 0x4000);
    EXPECT_FALSE(requester.IsGameRunning());
    EXPECT_EQ(host.optionsA, 5);
    // No body this time, so the options keep the previous 5 even though the result is true.
    EXPECT_TRUE(requester.IsGameRunning());
    EXPECT_EQ(host.optionsA, 5);
}

TEST_F(RequesterServerTest, FetchGameStateStoresAtMostTheBlock) {
    // kGameStateBytes + 20 bytes of 0x77 as hex. Only kGameStateBytes of them may land in the
    // snapshot.
    std::string big(2 * (kGameStateBytes + 20), '7');
    Connect("{\"rules\": [{\"id\": 201140, \"nth\": 1, \"steps\": [{\"reply\": 10, \"body\": \"" + big +
            "\"}]},"
            " {\"id\": 201140, \"nth\": 2, \"steps\": [{\"reply\": 1010, \"body\": \"01\"}]}]}");
    EXPECT_TRUE(requester.FetchGameState());
    EXPECT_EQ(host.snapshot[kGameStateBytes - 1], 0x77);
    // Cleared so the failing fetch can be shown to leave the snapshot untouched.
    host.snapshot[0] = 0;
    EXPECT_FALSE(requester.FetchGameState());
    EXPECT_EQ(host.snapshot[0], 0);
}

// ---- without a server

class RequesterTest : public ::testing::Test {
protected:
    // The same per-suite setup as RequesterServerTest, for tests that never start a server.
    static void SetUpTestSuite() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        RegisterSocketWindowClass();
    }
};

// No channel was ever opened. Requests fail at once with kReplyNotConnected, and a keep-alive
// reports failure.
TEST_F(RequesterTest, RequestWhileDownGives1031AtOnce) {
    FakeHost host;
    CGameRequester requester(&host);
    CString text;
    uint32_t code = 0;
    int length = 0;
    EXPECT_FALSE(requester.SendRequest(&text, kReqCheckVersion, &length, nullptr, &code, nullptr, TRUE));
    EXPECT_EQ(code, kReplyNotConnected);
    EXPECT_STREQ(text, "与服务器连接断开。");
    EXPECT_FALSE(requester.SendKeepAlive());
}

TEST_F(RequesterTest, TimeoutsPerRequestId) {
    CGameRequester requester;
    // Time-outs in seconds by request id. Id 0 stands for any id without its own entry and gets
    // the 10-second default.
    const std::pair<uint32_t, int> table[] = {{200110, 30}, {201001, 15}, {201125, 5},  {201130, 5},
                                              {201140, 10}, {201160, 10}, {229000, 10}, {0, 10}};
    for (auto& entry : table)
        EXPECT_EQ(requester.GetRequestTimeout(entry.first), entry.second) << entry.first;
}

// A shortened wait replaces every request's time-out, or only those of the
// requests named; the others keep their own.
TEST_F(RequesterTest, ShortenedTimeoutsReachTheNamedRequestsOnly) {
    CGameRequester requester;
    EXPECT_EQ(requester.GetRequestTimeoutMs(201001), 15000u);
    // With no ids named, the override applies to every request, including 200110, whose own wait
    // is 30000 ms.
    requester.SetRequestTimeoutMs(1500);
    EXPECT_EQ(requester.GetRequestTimeoutMs(201001), 1500u);
    EXPECT_EQ(requester.GetRequestTimeoutMs(200110), 1500u);
    // Once ids are named, only those take the override. The others, such as 201001, return to
    // their own time-outs.
    EXPECT_TRUE(requester.ShortenRequest(221080));
    EXPECT_TRUE(requester.ShortenRequest(201130));
    const std::pair<uint32_t, DWORD> table[] = {
        {221080, 1500}, {201130, 1500}, {201001, 15000}, {200110, 30000}, {201140, 10000}};
    for (auto& entry : table)
        EXPECT_EQ(requester.GetRequestTimeoutMs(entry.first), entry.second) << entry.first;
    // Duplicate ids still take a slot. Starting at 2 counts the two ids already named, so the
    // table is full afterwards and 201001 is refused.
    for (int i = 2; i < CGameRequester::kMaxShortenedRequests; ++i) EXPECT_TRUE(requester.ShortenRequest(1));
    EXPECT_FALSE(requester.ShortenRequest(201001));
    EXPECT_EQ(requester.GetRequestTimeoutMs(201001), 15000u);
    // Zero removes the override. 221080 falls back to the 10000 ms default.
    requester.SetRequestTimeoutMs(0);
    EXPECT_EQ(requester.GetRequestTimeoutMs(221080), 10000u);
}

TEST_F(RequesterTest, ErrorTextsOfServerCodes) {
    CGameRequester requester;
    const std::pair<uint32_t, const char*> table[] = {{1000, "对象不存在。"},
                                                      {1001, "对象已存在。"},
                                                      {1010, "请求处理失败。"},
                                                      {10000, "不支持的请求。"},
                                                      {210008, "用户认证失败。"},
                                                      {210010, "游戏还没有准备好,请稍候再旁观。"},
                                                      {210020, "没有空余的旁观位置。"},
                                                      {210060, "进入游戏失败，请重新开始。"},
                                                      {210070, "进入游戏失败，请重新开始。"},
                                                      {210078, "进入游戏失败，请重新开始。"},
                                                      {10, "unchanged"},
                                                      {200500, "unchanged"}};
    // Codes 10 and 200500 have no text and leave the caller's string as it was.
    for (auto& entry : table) {
        CString text = "unchanged";
        requester.GetErrorText(&text, entry.first);
        EXPECT_STREQ(text, entry.second) << entry.first;
    }
}

// Writes the content into the temp folder under the given name and returns the path even when the
// file could not be opened.
std::string TempIni(const char* name, const char* content) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string path = std::string(temp) + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fputs(content, f);
        std::fclose(f);
    }
    return path;
}

TEST_F(RequesterTest, ProxySettingsFromTheHallsFile) {
    // An empty file gives the defaults: need 0, port 1080, type 3.
    std::string empty = TempIni("mrlk-req-proxy0.ini", "");
    CGameRequester requester;
    requester.LoadProxySettings(empty.c_str());
    EXPECT_EQ(requester.GetProxySettings().need, 0);
    EXPECT_EQ(requester.GetProxySettings().port, 1080);
    EXPECT_EQ(requester.GetProxySettings().type, 3);

    std::string set =
        TempIni("mrlk-req-proxy1.ini",
                "[PROXY]\r\nNeed=1\r\nPort=3128\r\nSock=4\r\nHost=proxy.example\r\nUser=u\r\npwd=p\r\n");
    // Sock sets type, Host becomes the description, and Need, Port and User map directly.
    requester.LoadProxySettings(set.c_str());
    EXPECT_EQ(requester.GetProxySettings().need, 1);
    EXPECT_EQ(requester.GetProxySettings().port, 3128);
    EXPECT_EQ(requester.GetProxySettings().type, 4);
    EXPECT_STREQ(requester.GetProxySettings().user, "u");
    EXPECT_STREQ(requester.GetProxyDescription(), "proxy.example");
    // The channel through the proxy: requester_proxy_test.cpp.
}

TEST_F(RequesterTest, DirectConnectionFailureLeavesProxyFlagClear) {
    CGameRequester requester;
    int proxyFailed = 5;
    // Port 1 on loopback: nothing listens.
    EXPECT_FALSE(requester.OpenChannel("", "127.0.0.1", 1, &proxyFailed));
    EXPECT_EQ(proxyFailed, 0);
}

TEST_F(RequesterTest, ChannelKeyComesFromTheDeploySetting) {
    // 256 hex characters make a 128-byte key, the size TestGameServer writes. The 4-character
    // value is rejected.
    std::string hex(256, '0');
    hex[0] = 'a';
    hex[1] = 'b';
    std::string good = TempIni("mrlk-req-key1.ini", ("[DEPLOY]\r\nChannelKey=" + hex + "\r\n").c_str());
    std::string bad = TempIni("mrlk-req-key2.ini", "[DEPLOY]\r\nChannelKey=abcd\r\n");
    CGameRequester none;
    // Without a loaded key SetChannelKey fails, and a rejected load leaves none loaded.
    EXPECT_FALSE(none.SetChannelKey());
    EXPECT_FALSE(none.LoadChannelKey(bad.c_str()));
    EXPECT_FALSE(none.HasChannelKey());
    CGameRequester keyed;
    EXPECT_TRUE(keyed.LoadChannelKey(good.c_str()));
    EXPECT_TRUE(keyed.SetChannelKey());
}

}  // namespace
