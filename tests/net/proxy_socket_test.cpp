// The proxy socket against scripted proxies on 127.0.0.1: each proxy kind's
// request bytes (built here from the protocol layouts), the answers that let
// the connection through, and the refusals, short and malformed answers
// that must each end in a failure with its error value.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/fixtures/net/fake_proxy.h"
#include "net/proxy_socket.h"

namespace {

using proxytest::Bytes;
using proxytest::BytesOf;
using proxytest::Concat;
using proxytest::Counted;
using proxytest::FakeProxy;
using proxytest::ProxyConnection;

constexpr int kTargetPort = 4321;          // 0x10E1
constexpr DWORD kHandshakeWaitMs = 10000;  // generous: every case ends well before
// The game requester's time-out for the proxy handshake: a failure must end
// the wait before it, by its own error, for the requester to see that error.
constexpr DWORD kGameProxyTimeoutMs = 10000;
const char kTargetData[] = "target-speaks";

// A target name for the proxy to resolve. Its first label is 64 bytes long,
// one more than a DNS name can carry, so no resolver can put it in a query:
// the look-up fails on this machine and asks nobody outside.
const std::string& TargetName() {
    static const std::string name = std::string(64, 't') + ".invalid";
    return name;
}

Bytes TargetPortBytes() { return proxytest::PortBytes(kTargetPort); }
Bytes Loopback() { return {127, 0, 0, 1}; }
Bytes NameBytes(const std::string& name) { return BytesOf(name); }

Bytes Socks4Granted() { return {0, 90, 0, 0, 0, 0, 0, 0}; }
Bytes Socks5Ok() { return Concat({{5, 0, 0, 1}, Loopback(), TargetPortBytes()}); }
Bytes Socks5ConnectIPv4() { return Concat({{5, 1, 0, 1}, Loopback(), TargetPortBytes()}); }

class ProxySocketTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AfxSocketInit(); }

    // Connects through the proxy; the released handle, or INVALID_SOCKET.
    SOCKET ConnectThrough(int proxyPort, int type, const char* target, const char* user, const char* password,
                          DWORD waitMs = kHandshakeWaitMs) {
        DWORD start = GetTickCount();
        BOOL ok = socket.ConnectAndWaitMs(target, kTargetPort, type, "127.0.0.1", proxyPort, user, password,
                                          waitMs);
        took = GetTickCount() - start;
        lastError = socket.GetLastProxyError();
        return ok ? socket.Release() : INVALID_SOCKET;
    }

    // Blocking read of what the target sends next.
    static std::string ReadTarget(SOCKET s, size_t n) {
        DWORD ms = 5000;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
        std::string got;
        while (got.size() < n) {
            char buffer[64];
            int r = recv(s, buffer, int(sizeof buffer), 0);
            if (r <= 0) break;
            got.append(buffer, size_t(r));
        }
        return got;
    }

    BlockingProxySocket socket;
    DWORD took = 0;
    int lastError = -1;
};

// ---- connections that go through

struct PassCase {
    const char* name;
    int type;
    const char* target;
    const char* user;  // null: no credentials
    const char* password;
    Bytes request;  // everything the client must send, in order
    // The proxy's side: reads the request in its steps and answers.
    std::function<void(ProxyConnection&)> answer;
};

std::vector<PassCase> PassCases() {
    const Bytes socks5Offer = {5, 1, 0};
    const Bytes socks5OfferAuth = {5, 2, 2, 0};
    const std::string httpLine = "CONNECT 127.0.0.1:4321 HTTP/1.1\r\nHost: 127.0.0.1:4321\r\n";
    return {
        {"socks4", kProxySocks4, "127.0.0.1", nullptr, nullptr,
         Concat({{4, 1}, TargetPortBytes(), Loopback(), {0}}),
         [](ProxyConnection& c) { c.Read(9) && c.Send(Socks4Granted()); }},
        {"socks4a by name", kProxySocks4a, TargetName().c_str(), nullptr, nullptr,
         Concat({{4, 1}, TargetPortBytes(), {0, 0, 0, 1, 0}, NameBytes(TargetName()), {0}}),
         [](ProxyConnection& c) { c.Read(10 + TargetName().size()) && c.Send(Socks4Granted()); }},
        {"socks5 no auth", kProxySocks5, "127.0.0.1", nullptr, nullptr,
         Concat({socks5Offer, Socks5ConnectIPv4()}),
         [](ProxyConnection& c) {
             c.Read(3) && c.Send(Bytes{5, 0}) && c.Read(10) && c.Send(Socks5Ok());
         }},
        {"socks5 user and password", kProxySocks5, "127.0.0.1", "user", "secret",
         Concat({socks5OfferAuth, {1}, Counted("user"), Counted("secret"), Socks5ConnectIPv4()}),
         [](ProxyConnection& c) {
             c.Read(4) && c.Send(Bytes{5, 2}) && c.Read(1 + 5 + 7) && c.Send(Bytes{1, 0}) && c.Read(10) &&
                 c.Send(Socks5Ok());
         }},
        {"socks5 credentials offered, none asked", kProxySocks5, "127.0.0.1", "user", "secret",
         Concat({socks5OfferAuth, Socks5ConnectIPv4()}),
         [](ProxyConnection& c) {
             c.Read(4) && c.Send(Bytes{5, 0}) && c.Read(10) && c.Send(Socks5Ok());
         }},
        {"socks5 by name, reply names a 12-byte host", kProxySocks5, TargetName().c_str(), nullptr, nullptr,
         Concat({socks5Offer, {5, 1, 0, 3}, Counted(TargetName()), TargetPortBytes()}),
         [](ProxyConnection& c) {
             // 19 bytes: 5, 0, 0, 3, 12, twelve name bytes, the port
             c.Read(3) && c.Send(Bytes{5, 0}) && c.Read(4 + 1 + TargetName().size() + 2) &&
                 c.Send(Concat({{5, 0, 0, 3}, Counted("proxy.local1"), TargetPortBytes()}));
         }},
        {"socks5 reply with an IPv6 address", kProxySocks5, "127.0.0.1", nullptr, nullptr,
         Concat({socks5Offer, Socks5ConnectIPv4()}),
         [](ProxyConnection& c) {
             c.Read(3) && c.Send(Bytes{5, 0}) && c.Read(10) &&
                 c.Send(Concat({{5, 0, 0, 4}, Bytes(16, 0xAB), TargetPortBytes()}));
         }},
        {"http", kProxyHttp, "127.0.0.1", nullptr, nullptr, BytesOf(httpLine + "\r\n"),
         [](ProxyConnection& c) {
             c.ReadUntil("\r\n\r\n") && c.Send(std::string("HTTP/1.0 200 Connection established\r\n\r\n"));
         }},
        {"http basic, padded code", kProxyHttp, "127.0.0.1", "Aladdin", "open sesame",
         BytesOf(httpLine + "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n" +
                 "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n"),
         [](ProxyConnection& c) {
             c.ReadUntil("\r\n\r\n") && c.Send(std::string("HTTP/1.1 200 OK\r\nProxy-agent: test\r\n\r\n"));
         }},
        {"http basic, whole groups", kProxyHttp, "127.0.0.1", "user", "pass",
         BytesOf(httpLine +
                 "Authorization: Basic dXNlcjpwYXNz\r\nProxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n"),
         [](ProxyConnection& c) {
             c.ReadUntil("\r\n\r\n") && c.Send(std::string("HTTP/1.1 200 OK\r\n\r\n"));
         }},
        {"http by name", kProxyHttp, TargetName().c_str(), nullptr, nullptr,
         BytesOf("CONNECT " + TargetName() + ":4321 HTTP/1.1\r\nHost: " + TargetName() + ":4321\r\n\r\n"),
         [](ProxyConnection& c) {
             c.ReadUntil("\r\n\r\n") && c.Send(std::string("HTTP/1.1 200 OK\r\n\r\n"));
         }},
    };
}

class ProxyPassTest : public ProxySocketTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(ProxyPassTest, SendsTheRequestBytesAndHandsOverAConnectedSocket) {
    const PassCase& c = GetParam();
    FakeProxy proxy([&c](ProxyConnection& connection) {
        c.answer(connection);
        // What comes next on the socket is the target's.
        connection.Send(std::string(kTargetData));
        connection.WaitForClose();
    });
    SOCKET s = ConnectThrough(proxy.Port(), c.type, c.target, c.user, c.password);
    ASSERT_NE(s, INVALID_SOCKET) << "proxy error " << lastError;
    EXPECT_EQ(lastError, kProxyErrorNone);
    EXPECT_EQ(socket.GetMode(), kProxyModePlain);
    EXPECT_EQ(socket.m_hSocket, INVALID_SOCKET);  // the handle is the caller's now
    EXPECT_EQ(ReadTarget(s, sizeof kTargetData - 1), kTargetData);
    closesocket(s);
    EXPECT_EQ(proxy.Finish(), c.request);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProxyPassTest, ::testing::ValuesIn(PassCases()),
                         [](const ::testing::TestParamInfo<PassCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += (isalnum(uint8_t(*p)) ? *p : '_');
                             return name;
                         });

// ---- answers that end the handshake

struct FailCase {
    const char* name;
    int type;
    const char* user;
    const char* password;
    std::function<void(ProxyConnection&)> answer;
    int error;
};

const std::string& LongPassword() {
    static const std::string password(256, 'p');
    return password;
}

std::vector<FailCase> FailCases() {
    auto thenWait = [](std::function<bool(ProxyConnection&)> f) {
        return [f](ProxyConnection& c) {
            f(c);
            c.WaitForClose();  // a failure must not wait for the proxy to hang up
        };
    };
    auto closeAfter = [](std::function<bool(ProxyConnection&)> f) {
        return [f](ProxyConnection& c) { f(c); };
    };
    return {
        {"socks4 rejected", kProxySocks4, nullptr, nullptr, thenWait([](ProxyConnection& c) {
             return c.Read(9) && c.Send(Bytes{0, 91, 0, 0, 0, 0, 0, 0});
         }),
         2},
        {"socks4 wrong reply version", kProxySocks4, nullptr, nullptr, thenWait([](ProxyConnection& c) {
             return c.Read(9) && c.Send(Bytes{4, 90, 0, 0, 0, 0, 0, 0});
         }),
         2},
        {"socks4 short reply then close", kProxySocks4, nullptr, nullptr, closeAfter([](ProxyConnection& c) {
             return c.Read(9) && c.Send(Bytes{0, 90, 0});
         }),
         2},
        {"socks4 closes without answer", kProxySocks4a, nullptr, nullptr,
         closeAfter([](ProxyConnection& c) { return c.Read(9); }), 2},
        {"socks5 answers as version 4", kProxySocks5, nullptr, nullptr, thenWait([](ProxyConnection& c) {
             return c.Read(3) && c.Send(Bytes{4, 0});
         }),
         3},
        {"socks5 accepts no method", kProxySocks5, "u", "p", thenWait([](ProxyConnection& c) {
             return c.Read(4) && c.Send(Bytes{5, 0xFF});
         }),
         4},
        {"socks5 password refused", kProxySocks5, "u", "p", thenWait([](ProxyConnection& c) {
             return c.Read(4) && c.Send(Bytes{5, 2}) && c.Read(5) && c.Send(Bytes{1, 1});
         }),
         5},
        // Its one-byte length cannot hold it: refused before anything of it is sent.
        {"socks5 password over 255 bytes", kProxySocks5, "u", LongPassword().c_str(),
         thenWait([](ProxyConnection& c) {
             return c.Read(4) && c.Send(Bytes{5, 2});
         }),
         2},
        {"socks5 wants a password, none set", kProxySocks5, nullptr, nullptr,
         thenWait([](ProxyConnection& c) {
             return c.Read(3) && c.Send(Bytes{5, 2});
         }),
         6},
        {"socks5 connect refused", kProxySocks5, nullptr, nullptr, thenWait([](ProxyConnection& c) {
             return c.Read(3) && c.Send(Bytes{5, 0}) && c.Read(10) &&
                    c.Send(Concat({{5, 5, 0, 1}, Loopback(), TargetPortBytes()}));
         }),
         2},
        {"socks5 unknown address type", kProxySocks5, nullptr, nullptr, thenWait([](ProxyConnection& c) {
             return c.Read(3) && c.Send(Bytes{5, 0}) && c.Read(10) &&
                    c.Send(Bytes{5, 0, 0, 9, 0, 0, 0, 0, 0, 0});
         }),
         2},
        {"socks5 reply cut short", kProxySocks5, nullptr, nullptr, closeAfter([](ProxyConnection& c) {
             return c.Read(3) && c.Send(Bytes{5, 0}) && c.Read(10) && c.Send(Bytes{5, 0, 0, 1, 127, 0});
         }),
         2},
        {"http 407 fails at the status line", kProxyHttp, "u", "p", thenWait([](ProxyConnection& c) {
             return c.ReadUntil("\r\n\r\n") &&
                    c.Send(std::string("HTTP/1.1 407 Proxy Authentication Required\r\n"));
         }),
         2},
        {"http not http", kProxyHttp, nullptr, nullptr, thenWait([](ProxyConnection& c) {
             return c.ReadUntil("\r\n\r\n") && c.Send(std::string("SSH-2.0"));
         }),
         2},
        {"http status line without a blank", kProxyHttp, nullptr, nullptr, thenWait([](ProxyConnection& c) {
             return c.ReadUntil("\r\n\r\n") && c.Send(std::string("HTTP/1.1\r\n"));
         }),
         2},
        {"http closes mid-answer", kProxyHttp, nullptr, nullptr, closeAfter([](ProxyConnection& c) {
             return c.ReadUntil("\r\n\r\n") && c.Send(std::string("HTTP/1.1 200 Connection est"));
         }),
         2},
        {"http answer without end", kProxyHttp, nullptr, nullptr, thenWait([](ProxyConnection& c) {
             std::string endless = "HTTP/1.1 200 OK\r\n";
             while (endless.size() <= kHttpProxyMaxReply) endless += "X-Padding: 0123456789abcdef\r\n";
             return c.ReadUntil("\r\n\r\n") && c.Send(endless);
         }),
         2},
    };
}

class ProxyFailTest : public ProxySocketTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ProxyFailTest, EndsAtOnceWithItsErrorAndClosesTheSocket) {
    const FailCase& c = GetParam();
    FakeProxy proxy(c.answer);
    // The failure itself must end the wait, with its error, before the time-out would.
    SOCKET s = ConnectThrough(proxy.Port(), c.type, "127.0.0.1", c.user, c.password, kGameProxyTimeoutMs);
    EXPECT_EQ(s, INVALID_SOCKET);
    EXPECT_EQ(lastError, c.error);
    EXPECT_LT(took, kGameProxyTimeoutMs);
    EXPECT_EQ(socket.m_hSocket, INVALID_SOCKET);
    EXPECT_EQ(socket.GetMode(), kProxyModePlain);
    EXPECT_EQ(socket.GetStep(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, ProxyFailTest, ::testing::ValuesIn(FailCases()),
                         [](const ::testing::TestParamInfo<FailCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += (isalnum(uint8_t(*p)) ? *p : '_');
                             return name;
                         });

// ---- around the handshake

TEST_F(ProxySocketTest, DeadProxyPortFailsFastWithTheConnectError) {
    for (int type : {kProxySocks4, kProxySocks5, kProxyHttp}) {
        SOCKET s =
            ConnectThrough(proxytest::DeadLoopbackPort(), type, "127.0.0.1", "u", "p", kGameProxyTimeoutMs);
        EXPECT_EQ(s, INVALID_SOCKET) << type;
        EXPECT_EQ(lastError, kProxyErrorConnect) << type;
        EXPECT_LT(took, kGameProxyTimeoutMs) << type;
    }
}

TEST_F(ProxySocketTest, Socks4TargetNameThatDoesNotResolveFailsWithoutContactingTheProxy) {
    FakeProxy proxy([](ProxyConnection& c) { c.WaitForClose(); });
    EXPECT_EQ(gethostbyname(TargetName().c_str()), nullptr);
    SOCKET s = ConnectThrough(proxy.Port(), kProxySocks4, TargetName().c_str(), nullptr, nullptr,
                              kGameProxyTimeoutMs);
    EXPECT_EQ(s, INVALID_SOCKET);
    EXPECT_EQ(lastError, kProxyErrorSocks4Name);
    EXPECT_LT(took, kGameProxyTimeoutMs);
    proxy.Finish();
    EXPECT_FALSE(proxy.Accepted());
}

TEST_F(ProxySocketTest, ProxyThatNeverAnswersTimesOutAndClosesTheSocket) {
    FakeProxy proxy([](ProxyConnection& c) { c.WaitForClose(); });
    SOCKET s = ConnectThrough(proxy.Port(), kProxySocks5, "127.0.0.1", nullptr, nullptr, 300);
    EXPECT_EQ(s, INVALID_SOCKET);
    EXPECT_GE(took, 290u);
    EXPECT_EQ(socket.m_hSocket, INVALID_SOCKET);
    EXPECT_EQ(proxy.Finish(), Bytes({5, 1, 0}));
}

TEST_F(ProxySocketTest, UnknownProxyTypeIsRefusedAtOnce) {
    EXPECT_FALSE(socket.ConnectAndWaitMs("127.0.0.1", kTargetPort, 5, "127.0.0.1", 1080, "", "", 60000));
    EXPECT_FALSE(socket.ConnectAndWaitMs("127.0.0.1", kTargetPort, -1, "127.0.0.1", 1080, "", "", 60000));
    EXPECT_EQ(socket.m_hSocket, INVALID_SOCKET);
}

TEST_F(ProxySocketTest, QuitMessageEndsTheWait) {
    FakeProxy proxy([](ProxyConnection& c) { c.WaitForClose(); });
    PostQuitMessage(0);
    SOCKET s = ConnectThrough(proxy.Port(), kProxySocks5, "127.0.0.1", nullptr, nullptr, kGameProxyTimeoutMs);
    EXPECT_EQ(s, INVALID_SOCKET);
    EXPECT_LT(took, kGameProxyTimeoutMs);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));  // consumed
}

TEST_F(ProxySocketTest, SendAndReceiveRefuseWhileTheHandshakeRuns) {
    FakeProxy proxy([](ProxyConnection& c) { c.WaitForClose(); });
    socket.SetProxy(kProxySocks5, "127.0.0.1", proxy.Port());
    ASSERT_TRUE(socket.Create(0));
    BOOL connected = socket.Connect("127.0.0.1", kTargetPort);
    EXPECT_TRUE(connected || WSAGetLastError() == WSAEWOULDBLOCK);
    EXPECT_EQ(socket.GetMode(), kProxyModeConnect);
    char byte = 'x';
    EXPECT_EQ(socket.Send(&byte, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_EQ(socket.Receive(&byte, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    socket.Close();
    EXPECT_EQ(socket.GetMode(), kProxyModePlain);
}

TEST_F(ProxySocketTest, WithoutProxyTypeTheDirectConnectionIsTheTarget) {
    // The "proxy" here is the target itself, reached without a handshake.
    FakeProxy target([](ProxyConnection& c) {
        c.Send(std::string(kTargetData));
        c.WaitForClose();
    });
    BOOL ok = socket.ConnectAndWaitMs("127.0.0.1", target.Port(), kProxyNone, "", 0, nullptr, nullptr,
                                      kHandshakeWaitMs);
    ASSERT_TRUE(ok);
    SOCKET s = socket.Release();
    EXPECT_EQ(ReadTarget(s, sizeof kTargetData - 1), kTargetData);
    closesocket(s);
    EXPECT_TRUE(target.Finish().empty());
}

}  // namespace
