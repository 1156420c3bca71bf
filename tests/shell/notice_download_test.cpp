// Notice downloads: the body is capped, the timer period is held within its
// bounds (interval * 1000 no longer wraps).
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <thread>

#include "shell/framework/game_frame_wnd.h"
#include "shell/framework/player_records.h"
#include "tests/fixtures/temp_folder.h"

namespace {

// One-request HTTP server on 127.0.0.1: answers the first request with body and closes.
class OneReplyServer {
public:
    explicit OneReplyServer(const std::string& body)
    {
        WSADATA wsa;
        ::WSAStartup(MAKEWORD(2, 2), &wsa);
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sin = {};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = ::inet_addr("127.0.0.1");
        ::bind(listener_, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
        ::listen(listener_, 1);
        int len = sizeof sin;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&sin), &len);
        port_ = ntohs(sin.sin_port);
        thread_ = std::thread([this, body] {
            SOCKET c = ::accept(listener_, nullptr, nullptr);
            if (c == INVALID_SOCKET) return;
            std::string request;
            char buf[1024];
            int n;
            while (request.find("\r\n\r\n") == std::string::npos && (n = ::recv(c, buf, sizeof buf, 0)) > 0)
                request.append(buf, size_t(n));
            std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
            ::send(c, reply.data(), int(reply.size()), 0);
            ::shutdown(c, 1);
            while (::recv(c, buf, sizeof buf, 0) > 0) {
            }
            ::closesocket(c);
        });
    }
    ~OneReplyServer()
    {
        ::closesocket(listener_);
        if (thread_.joinable()) thread_.join();
        ::WSACleanup();
    }
    int port() const { return port_; }

private:
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::thread thread_;
};

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

size_t FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return data.nFileSizeLow;
}

}  // namespace

TEST(NoticeDownloadTest, BodiesUpToTheCapAreKeptLongerOnesAreNot)
{
    std::string dir = FreshTempFolder("mrlk-notice-");
    struct Case {
        size_t bytes;
        bool kept;
    } cases[] = {{100, true}, {kMaxNoticeBytes, true}, {kMaxNoticeBytes + 1, false}, {4 * kMaxNoticeBytes, false}};
    for (const Case& c : cases) {
        std::string body = std::string(kNoticeMarker) + std::string(c.bytes - std::strlen(kNoticeMarker), 'x');
        OneReplyServer server(body);
        NotifyDownloadRequest request;
        std::memset(&request, 0, sizeof request);
        std::string host = "127.0.0.1:" + std::to_string(server.port());
        SetFieldText(request.host, sizeof request.host, host.c_str());
        std::strcpy(request.remotePath, "/notify/game/7.txt");
        std::string local = dir + "7_7.txt";
        std::strcpy(request.localFile, local.c_str());
        DownloadNotice(&request);
        EXPECT_EQ(request.done, c.kept ? 1 : 0) << c.bytes;
        EXPECT_EQ(Exists(local), c.kept) << c.bytes;
        if (c.kept) {
            EXPECT_EQ(FileSize(local), c.bytes);
        }
        DeleteFileA(local.c_str());
    }
    RemoveFolderTree(dir);
}

TEST(NoticeDownloadTest, TimerPeriodsStayWithinTheirBounds)
{
    struct Case {
        int seconds;
        UINT ms;
    } cases[] = {
        {0, 0},
        {-5, 0},
        {1, kMinNoticeIntervalSeconds * 1000u},
        {30, 30000},
        {kMaxNoticeIntervalSeconds, kMaxNoticeIntervalSeconds * 1000u},
        {4294968, kMaxNoticeIntervalSeconds * 1000u},   // would wrap: 4294968000 > 2^32
        {0x7FFFFFFF, kMaxNoticeIntervalSeconds * 1000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimerPeriodMs(c.seconds, kMinNoticeIntervalSeconds, kMaxNoticeIntervalSeconds), c.ms) << c.seconds;
    EXPECT_EQ(TimerPeriodMs(60, 1, kMaxKeepAliveSeconds), 60000u);
}
