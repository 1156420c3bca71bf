// The Mahjong and final requests against the test game server: every body
// as the server logged it, the echoes to the scene, the reply copies and
// codes, and the network recovery of a failed waiting game request.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fake_table_game.h"
#include "requester_test_server.h"
#include "shell/final/main_requester.h"
#include "shell/mahjong/mj_game_app.h"

namespace {

constexpr int32_t kMe = 7001;
constexpr int32_t kRoom = 31;
constexpr int32_t kTable = 12;
constexpr int32_t kChair = 2;
constexpr DWORD kShortTimeoutMs = 400;

struct Echo {
    uint32_t id;
    std::vector<uint8_t> body;
};

class RecordingScene : public FakeTableScene {
public:
    void AppendMoveRecord(uint32_t id, const uint8_t* body, size_t length) override {
        echoes.push_back({id, std::vector<uint8_t>(body, body + length)});
    }
    void SetTanFlag(bool on) override { tanFlags.push_back(on); }
    std::vector<Echo> echoes;
    std::vector<bool> tanFlags;
};

// The application as the requester reaches it: my ids, the scene and the recovery.
class TestApp : public CMJGameApp {
public:
    TestApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) {
        CommandLine().myUserId = kMe;
        CommandLine().roomId = kRoom;
        CommandLine().myTable = kTable;
        CommandLine().myChair = kChair;
    }
    TableSceneServices* GetTableScene() override { return &scene; }
    void OnNetworkException() override { ++recoveries; }
    RecordingScene scene;
    int recoveries = 0;
};

std::string Hex(const std::vector<uint8_t>& bytes) { return HexOf(bytes.data(), bytes.size()); }

void Put(std::vector<uint8_t>& body, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) body[at + i] = uint8_t(uint32_t(value) >> (8 * i));
}

std::vector<uint8_t> HeaderBody(size_t length, int32_t chair = kChair) {
    std::vector<uint8_t> body(length, 0);
    Put(body, 0, kMe);
    Put(body, 4, kRoom);
    Put(body, 8, kTable);
    Put(body, 12, chair);
    return body;
}

// A scene-built body: every byte a function of its offset; long enough for any request.
std::vector<uint8_t> SceneBody(uint8_t seed) {
    std::vector<uint8_t> body(256);
    for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(seed + i * 7);
    return body;
}

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& body, size_t n) {
    return std::vector<uint8_t>(body.begin(), body.begin() + n);
}

// A discard body of n tiles: the count at 100.
std::vector<uint8_t> DiscardBody(int32_t tiles) {
    std::vector<uint8_t> body = SceneBody(0x40);
    Put(body, 100, tiles);
    return body;
}

class MJRequesterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        RegisterSocketWindowClass();
    }
    void SetUp() override { requester.SetHost(&app); }
    void Connect(const std::string& scenario) {
        std::string why;
        ASSERT_TRUE(server.Start(scenario, &why)) << why;
        ASSERT_TRUE(requester.LoadChannelKey(server.IniPath().c_str()));
        ASSERT_TRUE(requester.SetChannelKey());
        int proxyFailed = -1;
        ASSERT_TRUE(requester.OpenChannel("", "127.0.0.1", server.Port(), &proxyFailed));
    }
    void TearDown() override {
        requester.Close();
        server.WaitFor("CLOSED", 0, 1);  // the server has seen the end before it is stopped
        server.Stop();
    }
    // The one request of the id the server received: its body, or why not.
    std::string ReceivedBody(uint32_t id, const char* replyWanted) {
        auto lines = server.WaitFor("RECV", id, 1);
        if (lines.size() != 1) return "<" + std::to_string(lines.size()) + " requests>";
        if (lines[0].Field("reply") != replyWanted) return "<reply flag " + lines[0].Field("reply") + ">";
        return lines[0].Field("body");
    }
    void ExpectNoBadBody() { EXPECT_TRUE(server.WaitFor("BADBODY", 0, 1, 0).empty()); }

    TestApp app;
    CMainRequester requester;
    TestGameServer server;
};

struct BodyCase {
    const char* name;
    uint32_t id;
    bool waits;
    uint32_t echo;  // 0: none
    std::function<BOOL(CMainRequester&, const uint8_t* body)> send;
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>& scene)> expected;
};

TEST_F(MJRequesterTest, EveryRequestsBodyAsTheServerLoggedIt) {
    Connect("{}");
    const std::string longReason(100, 'q');
    auto scene = [](size_t n) { return [n](const std::vector<uint8_t>& b) { return Prefix(b, n); }; };
    const std::vector<BodyCase> cases = {
        {"look card", 221050, false, 0, [](CMainRequester& r, const uint8_t*) { return r.AskLookCard(); },
         [](const std::vector<uint8_t>&) { return HeaderBody(32); }},
        {"look card answer", 221052, false, 0,
         [](CMainRequester& r, const uint8_t*) { return r.AnswerLookCard(7002, TRUE); },
         [](const std::vector<uint8_t>&) {
             auto b = HeaderBody(40);
             Put(b, 16, 7002);
             Put(b, 20, 1);
             return b;
         }},
        {"229005", 229005, false, 0,
         [](CMainRequester& r, const uint8_t* b) {
             CString t;
             return r.Post229005(&t, b);
         },
         scene(40)},
        {"229080", 229080, true, 229080,
         [](CMainRequester& r, const uint8_t* b) {
             CString t;
             return BOOL(r.Send229080(&t, b) == 10);
         },
         scene(48)},
        {"64 of 229045", 229045, true, 0,
         [](CMainRequester& r, const uint8_t* b) {
             CString t;
             uint8_t reply[32];
             uint32_t code = 0;
             r.SendRequest64(&t, 229045, b, reply, &code);
             return BOOL(code == 10);
         },
         scene(64)},
        {"229025", 229025, true, 229185,
         [](CMainRequester& r, const uint8_t* b) {
             CString t;
             uint32_t c = 0;
             return r.Send229025(&t, &c, b);
         },
         scene(64)},
        {"229030", 229030, true, 229190,
         [](CMainRequester& r, const uint8_t* b) {
             CString t;
             uint32_t c = 0;
             return r.Send229030(&t, b, &c);
         },
         scene(64)},
        {"229020", 229020, false, 0,
         [](CMainRequester& r, const uint8_t* b) {
             CString t;
             return r.Post229020(&t, b);
         },
         scene(64)},
        {"229010", 229010, false, 0,
         [](CMainRequester& r, const uint8_t* b) {
             CString t;
             return r.Post229010(&t, b);
         },
         scene(64)},
        {"229015", 229015, true, 0,
         [](CMainRequester& r, const uint8_t* b) {
             CString t;
             uint8_t reply[48];
             return r.Send229015(&t, b, reply);
         },
         scene(64)},
        {"229000", 229000, true, 229160,
         [](CMainRequester& r, const uint8_t* b) {
             CString t;
             uint8_t reply[32];
             return r.Send229000(&t, b, reply);
         },
         scene(96)},
        {"229060", 229060, true, 229210,
         [](CMainRequester& r, const uint8_t* b) {
             CString t;
             uint8_t reply[32];
             return r.Send229060(&t, b, reply);
         },
         scene(44)},
        {"229405", 229405, false, 0, [](CMainRequester& r, const uint8_t*) { return r.Post229405(); },
         [](const std::vector<uint8_t>&) { return HeaderBody(32); }},
        {"229500", 229500, false, 0, [](CMainRequester& r, const uint8_t*) { return r.Post229500(-6); },
         [](const std::vector<uint8_t>&) {
             auto b = HeaderBody(32);
             Put(b, 16, -6);
             return b;
         }},
        {"229505", 229505, false, 0, [](CMainRequester& r, const uint8_t*) { return r.Post229505(); },
         [](const std::vector<uint8_t>&) { return HeaderBody(32); }},
        {"quit request", 400006, false, 0,
         [&](CMainRequester& r, const uint8_t*) { return r.SendQuitRequest(longReason.c_str()); },
         [](const std::vector<uint8_t>&) {
             auto b = HeaderBody(80);
             std::memset(b.data() + 16, 'q', 63);  // 63 bytes, then the NUL
             return b;
         }},
        {"quit answer", 400007, false, 0,
         [](CMainRequester& r, const uint8_t*) { return r.SendQuitAnswer(7003, FALSE); },
         [](const std::vector<uint8_t>&) {
             auto b = HeaderBody(40);
             Put(b, 16, 7003);
             return b;
         }},
        {"shao", 229565, true, 229565,
         [](CMainRequester& r, const uint8_t* b) {
             CString t;
             uint32_t c = 0;
             return r.SendShao(&t, &c, b);
         },
         scene(64)},
        {"229571", 229571, true, 0,
         [](CMainRequester& r, const uint8_t* b) {
             CString t;
             uint32_t c = 0;
             return r.Send229571(&t, &c, b);
         },
         scene(196)},
        {"tan", 229570, true, 0,
         [](CMainRequester& r, const uint8_t* b) {
             CString t;
             uint32_t c = 0;
             return r.SendTan(&t, &c, b);
         },
         scene(196)},
        {"tan feng pass", 221070, true, 0,
         [](CMainRequester& r, const uint8_t*) { return r.SendTanFengPass(); },
         [](const std::vector<uint8_t>&) { return HeaderBody(16); }},
    };
    uint8_t seed = 1;
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        app.scene.echoes.clear();
        std::vector<uint8_t> body = SceneBody(seed++);
        EXPECT_TRUE(c.send(requester, body.data()));
        std::vector<uint8_t> expected = c.expected(body);
        EXPECT_EQ(ReceivedBody(c.id, c.waits ? "1" : "0"), Hex(expected));
        if (c.echo) {
            ASSERT_EQ(app.scene.echoes.size(), 1u);
            EXPECT_EQ(app.scene.echoes[0].id, c.echo);
            EXPECT_EQ(app.scene.echoes[0].body, expected);
        } else {
            EXPECT_TRUE(app.scene.echoes.empty());
        }
    }
    ExpectNoBadBody();
    EXPECT_EQ(app.recoveries, 0);
}

TEST_F(MJRequesterTest, DiscardLengthFollowsItsTileCount) {
    Connect("{}");
    CString text;
    std::vector<uint8_t> three = DiscardBody(3);
    EXPECT_TRUE(requester.Send221080(&text, three.data()));
    ASSERT_EQ(app.scene.echoes.size(), 1u);
    EXPECT_EQ(app.scene.echoes[0].id, 221170u);
    EXPECT_EQ(app.scene.echoes[0].body, Prefix(three, 116));
    std::vector<uint8_t> none = DiscardBody(0);
    EXPECT_EQ(requester.Send221080GetCode(&text, none.data()), 10u);
    std::vector<uint8_t> one = DiscardBody(1);
    EXPECT_TRUE(requester.Post221080(&text, one.data()));
    auto lines = server.WaitFor("RECV", 221080, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Field("body"), Hex(Prefix(three, 116)));
    EXPECT_EQ(lines[1].Field("body"), Hex(Prefix(none, 104)));
    EXPECT_EQ(lines[2].Field("body"), Hex(Prefix(one, 108)));
    EXPECT_EQ(lines[2].Field("reply"), "0");
    ExpectNoBadBody();

    // A count the body cannot hold is not sent.
    for (int32_t bad : {-1, 33}) {
        std::vector<uint8_t> body = DiscardBody(bad);
        EXPECT_FALSE(requester.Send221080(&text, body.data()));
        EXPECT_EQ(requester.Send221080GetCode(&text, body.data()), 10100u);
        EXPECT_FALSE(requester.Post221080(&text, body.data()));
    }
    requester.SendKeepAlive();  // a marker: everything before it has arrived
    server.WaitFor("RECV", kReqKeepAlive, 1);
    EXPECT_EQ(server.Recv(221080).size(), 3u);
}

TEST_F(MJRequesterTest, RepliesFillTheCallersBuffersAndCodes) {
    std::string reply32;
    for (int i = 0; i < 40; ++i) reply32 += HexOf(reinterpret_cast<const uint8_t*>("\x11"), 1);
    Connect(
        "{\"rules\": ["
        "{\"id\": 229000, \"nth\": 1, \"steps\": [{\"reply\": 10, \"body\": \"" +
        reply32 +
        "\"}]},"
        "{\"id\": 229000, \"nth\": 2, \"steps\": [{\"reply\": 229101}]},"
        "{\"id\": 229060, \"steps\": [{\"reply\": 1010}]},"
        "{\"id\": 229015, \"steps\": [{\"reply\": 10, \"body\": \"0102030405\"}]},"
        "{\"id\": 229025, \"steps\": [{\"reply\": 5}]},"
        "{\"id\": 229030, \"steps\": [{\"reply\": 10}]},"
        "{\"id\": 229080, \"steps\": [{\"reply\": 77}]},"
        "{\"id\": 229047, \"steps\": [{\"reply\": 10, \"body\": \"aabb\"}]},"
        "{\"id\": 221080, \"steps\": [{\"reply\": 210050}]},"
        "{\"id\": 229565, \"steps\": [{\"reply\": 1000}]}]}");
    std::vector<uint8_t> body = SceneBody(9);
    CString text;

    uint8_t out[48];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_TRUE(requester.Send229000(&text, body.data(), out));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 32), std::vector<uint8_t>(32, 0x11));
    EXPECT_EQ(out[32], 0xEE);  // 32 bytes, not the reply's 40

    std::memset(out, 0, sizeof out);
    EXPECT_FALSE(requester.Send229000(&text, body.data(), out));  // refused
    EXPECT_EQ(std::vector<uint8_t>(out + 4, out + 8), std::vector<uint8_t>(4, 0xFF));
    EXPECT_EQ(out[0], 0);

    std::memset(out, 0, sizeof out);
    EXPECT_FALSE(requester.Send229060(&text, body.data(), out));
    EXPECT_STREQ(text, "请求处理失败。");
    EXPECT_EQ(out[4], 0);

    std::memset(out, 0xEE, sizeof out);
    EXPECT_TRUE(requester.Send229015(&text, body.data(), out));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), std::vector<uint8_t>({1, 2, 3, 4, 5, 0xEE}));

    uint32_t code = 0;
    EXPECT_FALSE(requester.Send229025(&text, &code, body.data()));
    EXPECT_EQ(code, 5u);
    code = 0;
    EXPECT_TRUE(requester.Send229030(&text, body.data(), &code));
    EXPECT_EQ(code, 10u);
    EXPECT_EQ(requester.Send229080(&text, body.data()), 77u);

    std::memset(out, 0, sizeof out);
    code = 0;
    EXPECT_TRUE(requester.SendRequest64(&text, 229047, body.data(), out, &code));
    EXPECT_EQ(code, 10u);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(out[1], 0xBB);

    std::vector<uint8_t> discard = DiscardBody(2);
    EXPECT_EQ(requester.Send221080GetCode(&text, discard.data()), 210050u);

    code = 0;
    EXPECT_FALSE(requester.SendShao(&text, &code, body.data()));
    EXPECT_EQ(code, 1000u);
    EXPECT_STREQ(text, "对象不存在。");

    // Each Send with an echo echoed once, whatever its code.
    std::vector<uint32_t> echoIds;
    for (const Echo& e : app.scene.echoes) echoIds.push_back(e.id);
    EXPECT_EQ(echoIds, std::vector<uint32_t>({229160, 229160, 229210, 229185, 229190, 229080, 229565}));
}

TEST_F(MJRequesterTest, TanClearsTheTanFlagAfterItsReply) {
    Connect("{\"rules\": [{\"id\": 229570, \"steps\": [{\"reply\": 1010}]}]}");
    std::vector<uint8_t> body = SceneBody(3);
    CString text;
    uint32_t code = 0;
    EXPECT_FALSE(requester.SendTan(&text, &code, body.data()));
    EXPECT_EQ(code, 1010u);
    EXPECT_EQ(app.scene.tanFlags, std::vector<bool>({false}));
}

TEST_F(MJRequesterTest, TanFengPassForAnotherChairAndNotWhileLookingOn) {
    Connect("{}");
    EXPECT_TRUE(requester.SendTanFengPassFor(0));
    EXPECT_EQ(ReceivedBody(221070, "1"), Hex(HeaderBody(16, 0)));
    app.CommandLine().lookerFlag = 1;
    EXPECT_FALSE(requester.SendTanFengPass());
    EXPECT_FALSE(requester.SendTanFengPassFor(1));
    requester.SendKeepAlive();
    server.WaitFor("RECV", kReqKeepAlive, 1);
    EXPECT_EQ(server.Recv(221070).size(), 1u);
}

TEST_F(MJRequesterTest, WaitingGameRequestThatTimesOutOnALiveConnectionStartsTheRecoveryOnce) {
    Connect("{\"rules\": [{\"id\": 229000, \"steps\": []}, {\"id\": 201140, \"steps\": []}]}");
    requester.SetRequestTimeoutMs(kShortTimeoutMs);
    std::vector<uint8_t> body = SceneBody(5);
    uint8_t out[32] = {};
    CString text;
    EXPECT_FALSE(requester.Send229000(&text, body.data(), out));
    EXPECT_STREQ(text, "请求处理超时。");
    EXPECT_EQ(app.recoveries, 1);
    EXPECT_TRUE(app.scene.echoes.empty());
    // A generic request (201140 is below the game ids) never starts it.
    EXPECT_FALSE(requester.FetchGameState());
    EXPECT_EQ(app.recoveries, 1);
}

TEST_F(MJRequesterTest, GameRequestsOnALostConnectionCountAsSentWithoutRecovery) {
    Connect("{\"rules\": [{\"id\": 201020, \"steps\": [{\"close\": true}]}]}");
    EXPECT_TRUE(requester.SendKeepAlive());
    DWORD start = GetTickCount();
    while (requester.IsAlive() && GetTickCount() - start < 5000) Sleep(10);
    ASSERT_FALSE(requester.IsAlive());
    std::vector<uint8_t> body = SceneBody(6);
    CString text;
    uint32_t code = 0;
    EXPECT_TRUE(requester.Post229020(&text, body.data()));
    EXPECT_FALSE(requester.Send229025(&text, &code, body.data()));  // sent as far as it goes: code 1031
    EXPECT_EQ(code, uint32_t(kReplyDisconnected));
    EXPECT_STREQ(text, "与服务器连接断开。");
    std::vector<uint8_t> discard = DiscardBody(1);
    EXPECT_TRUE(requester.Send221080(&text, discard.data()));
    EXPECT_EQ(requester.Send221080GetCode(&text, discard.data()), uint32_t(kReplyDisconnected));
    EXPECT_EQ(app.recoveries, 0);
    std::vector<uint32_t> echoIds;
    for (const Echo& e : app.scene.echoes) echoIds.push_back(e.id);
    EXPECT_EQ(echoIds, std::vector<uint32_t>({229185, 221170}));
    // A generic request still fails as before.
    EXPECT_FALSE(requester.SendKeepAlive());
}

TEST(MJRequesterTimeoutTest, TimeoutsOfTheFinalRequester) {
    CMainRequester requester;
    const std::pair<uint32_t, int> table[] = {{221080, 10}, {229000, 10}, {229570, 10}, {400006, 10},
                                              {200110, 30}, {201001, 15}, {201125, 5},  {201130, 5}};
    for (auto& entry : table)
        EXPECT_EQ(requester.GetRequestTimeout(entry.first), entry.second) << entry.first;
}

}  // namespace
