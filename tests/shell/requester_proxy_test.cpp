// The game requester's channel through the proxy of the hall's settings: a
// scripted proxy on 127.0.0.1 checks the handshake bytes and then relays to
// the test game server, which must see the greeting and answer requests.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "requester_test_server.h"
#include "shell/framework/game_requester.h"
#include "tests/fixtures/net/fake_proxy.h"

namespace {

using proxytest::Bytes;
using proxytest::BytesOf;
using proxytest::Concat;
using proxytest::Counted;
using proxytest::FakeProxy;
using proxytest::PortBytes;
using proxytest::ProxyConnection;

constexpr DWORD kFastMs = 5000;
const char kUser[] = "player";
const char kPassword[] = "hunter2";

class FixedHost : public GameRequesterHost {
public:
    int32_t GetMyUserId() const override { return 7001; }
    int32_t GetMyRoomId() const override { return 31; }
    int32_t GetMyTable() const override { return 12; }
    int32_t GetMyChair() const override { return 2; }
    int32_t GetGameId() const override { return 5; }
    bool IsLooker() const override { return false; }
    const PlayerRecord* FindPlayerRecord(int32_t) const override { return nullptr; }
    int GetUserChair(int32_t) const override { return -1; }
    bool IsRandomSeatRoom() const override { return false; }
    bool IsQuickCatch() const override { return false; }
    int32_t GetRoomEnterValue() const override { return 0; }
    void SetRoomOptionsA(int32_t) override {}
    void SetInRunningGame(bool) override {}
    uint8_t* GetGameSnapshot() override { return nullptr; }
    int GetVersionMajor() const override { return 5; }
    int GetVersionMinor() const override { return 0; }
};

// The hall's INI file with its [PROXY] section.
std::string HallIni(int type, int port, const char* host = "127.0.0.1") {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string path = std::string(temp) + "DavuZuvo-" + std::to_string(GetCurrentProcessId()) + ".ini";
    DeleteFileA(path.c_str());
    WritePrivateProfileStringA("PROXY", "Need", "1", path.c_str());
    WritePrivateProfileStringA("PROXY", "Port", std::to_string(port).c_str(), path.c_str());
    WritePrivateProfileStringA("PROXY", "Sock", std::to_string(type).c_str(), path.c_str());
    WritePrivateProfileStringA("PROXY", "Host", host, path.c_str());
    WritePrivateProfileStringA("PROXY", "User", kUser, path.c_str());
    WritePrivateProfileStringA("PROXY", "pwd", kPassword, path.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    return path;
}

struct KindCase {
    const char* name;
    int type;
    // The handshake bytes the requester must send for a target port.
    std::function<Bytes(int)> request;
    // Reads the handshake and answers it (before the relay starts).
    std::function<bool(ProxyConnection&, int)> answer;
};

std::vector<KindCase> Kinds() {
    auto http = [](int port) {
        std::string target = "127.0.0.1:" + std::to_string(port);
        // "player:hunter2" in Base64
        return "CONNECT " + target + " HTTP/1.1\r\nHost: " + target +
               "\r\nAuthorization: Basic cGxheWVyOmh1bnRlcjI=\r\nProxy-Authorization: Basic "
               "cGxheWVyOmh1bnRlcjI=\r\n\r\n";
    };
    return {
        {"socks4", 1,
         [](int port) {
             return Concat({{4, 1}, PortBytes(port), {127, 0, 0, 1}, {0}});
         },
         [](ProxyConnection& c, int) {
             return c.Read(9) && c.Send(Bytes{0, 90, 0, 0, 0, 0, 0, 0});
         }},
        {"socks5_password", 3,
         [](int port) {
             return Concat({{5, 2, 2, 0},
                            {1},
                            Counted(kUser),
                            Counted(kPassword),
                            {5, 1, 0, 1, 127, 0, 0, 1},
                            PortBytes(port)});
         },
         [](ProxyConnection& c, int port) {
             return c.Read(4) && c.Send(Bytes{5, 2}) && c.Read(1 + 7 + 8) && c.Send(Bytes{1, 0}) &&
                    c.Read(10) && c.Send(Concat({{5, 0, 0, 1, 127, 0, 0, 1}, PortBytes(port)}));
         }},
        {"http_basic", 4, [http](int port) { return BytesOf(http(port)); },
         [](ProxyConnection& c, int) {
             return c.ReadUntil("\r\n\r\n") &&
                    c.Send(std::string("HTTP/1.1 200 Connection established\r\n\r\n"));
         }},
    };
}

class RequesterProxyTest : public ::testing::TestWithParam<KindCase> {
protected:
    static void SetUpTestSuite() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        RegisterSocketWindowClass();
    }
    void TearDown() override {
        requester.Close();
        server.Stop();
        if (!iniPath.empty()) DeleteFileA(iniPath.c_str());
    }

    FixedHost host;
    CGameRequester requester{&host};
    TestGameServer server;
    std::string iniPath;
};

TEST_P(RequesterProxyTest, ChannelThroughTheProxyReachesTheGameServer) {
    const KindCase& c = GetParam();
    std::string why;
    ASSERT_TRUE(server.Start("{\"version\": [5, 0]}", &why)) << why;
    const int serverPort = server.Port();
    FakeProxy proxy([&c, serverPort](ProxyConnection& connection) {
        if (c.answer(connection, serverPort)) connection.RelayTo(serverPort);
    });
    iniPath = HallIni(c.type, proxy.Port());
    requester.LoadProxySettings(iniPath.c_str());
    ASSERT_TRUE(requester.LoadChannelKey(server.IniPath().c_str()));
    ASSERT_TRUE(requester.SetChannelKey());

    int proxyFailed = -1;
    ASSERT_TRUE(requester.OpenChannel("", "127.0.0.1", serverPort, &proxyFailed));
    EXPECT_EQ(proxyFailed, 0);
    EXPECT_EQ(requester.GetChannelPort(), serverPort);
    // The password served once and is gone.
    const HallProxySettings& settings = requester.GetProxySettings();
    EXPECT_EQ(std::string(settings.password, sizeof settings.password),
              std::string(sizeof settings.password, '\0'));

    auto greeting = server.WaitFor("GREETING", 0, 1);
    ASSERT_EQ(greeting.size(), 1u);
    EXPECT_EQ(greeting[0].Field("ok"), "1");
    CString text = "kept";
    int major = 0, minor = 0;
    EXPECT_TRUE(requester.CheckVersion(&text, &major, &minor));
    EXPECT_STREQ(text, "kept");
    EXPECT_TRUE(requester.SendKeepAlive());
    EXPECT_EQ(server.WaitFor("RECV", kReqKeepAlive, 1).size(), 1u);

    requester.Close();
    EXPECT_EQ(server.WaitFor("CLOSED", 0, 1).size(), 1u);
    requester.Close();  // nothing is closed twice
    EXPECT_EQ(proxy.Finish(), c.request(serverPort));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RequesterProxyTest, ::testing::ValuesIn(Kinds()),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             return std::string(info.param.name);
                         });

class RequesterProxyFailureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        RegisterSocketWindowClass();
    }
    void TearDown() override {
        if (!iniPath.empty()) DeleteFileA(iniPath.c_str());
    }
    FixedHost host;
    CGameRequester requester{&host};
    std::string iniPath;
};

TEST_F(RequesterProxyFailureTest, DeadProxyFailsFastAndTheFailureNamesTheProxy) {
    iniPath = HallIni(3, proxytest::DeadLoopbackPort());
    requester.LoadProxySettings(iniPath.c_str());
    EXPECT_EQ(requester.GetProxySettings().need, 1);
    int proxyFailed = 0;
    DWORD start = GetTickCount();
    EXPECT_FALSE(requester.OpenChannel("", "127.0.0.1", proxytest::DeadLoopbackPort(), &proxyFailed));
    EXPECT_LT(GetTickCount() - start, kFastMs);
    EXPECT_EQ(proxyFailed, 1);
    EXPECT_STREQ(requester.GetProxyDescription(), "127.0.0.1");
    EXPECT_FALSE(requester.IsAlive());
}

TEST_F(RequesterProxyFailureTest, RefusingProxySetsTheProxyFlag) {
    FakeProxy proxy([](ProxyConnection& c) {
        c.Read(4) && c.Send(Bytes{5, 2}) && c.Read(1 + 7 + 8) && c.Send(Bytes{1, 1});
        c.WaitForClose();
    });
    iniPath = HallIni(3, proxy.Port());
    requester.LoadProxySettings(iniPath.c_str());
    int proxyFailed = 0;
    DWORD start = GetTickCount();
    EXPECT_FALSE(requester.OpenChannel("", "127.0.0.1", 4321, &proxyFailed));
    EXPECT_LT(GetTickCount() - start, kFastMs);
    EXPECT_EQ(proxyFailed, 1);
}

TEST_F(RequesterProxyFailureTest, EmptyCredentialsAreStillOffered) {
    // The hall's file names no user: SOCKS5 still offers user/password, with empty fields.
    FakeProxy proxy([](ProxyConnection& c) {
        c.Read(4) && c.Send(Bytes{5, 2}) && c.Read(3) && c.Send(Bytes{1, 1});
        c.WaitForClose();
    });
    iniPath = HallIni(3, proxy.Port());
    WritePrivateProfileStringA("PROXY", "User", nullptr, iniPath.c_str());
    WritePrivateProfileStringA("PROXY", "pwd", nullptr, iniPath.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, iniPath.c_str());
    requester.LoadProxySettings(iniPath.c_str());
    int proxyFailed = 0;
    EXPECT_FALSE(requester.OpenChannel("", "127.0.0.1", 4321, &proxyFailed));
    EXPECT_EQ(proxyFailed, 1);
    EXPECT_EQ(proxy.Finish(), Bytes({5, 2, 2, 0, 1, 0, 0}));
}

}  // namespace
