/*
 * Tests CInternetSession against a local server that sends one reply, against a port with no
 * listener, and with a non-web scheme. The first test reads the body in small pieces and checks
 * the request line the server received. The others check the error codes and that a refused
 * connection fails before the connect timeout.
 */
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <string>
#include <thread>
#include "platform/classlib/internet_session.h"
#include "tests/fixtures/net/one_reply_http_server.h"

namespace {

TEST(Classlib2Internet, FetchesATextFileInPieces) {
    const std::string body = "<notify>\r\n今天维护，请注意。\r\n</notify>";
    OneReplyHttpServer server(body);
    CInternetSession session;
    ASSERT_NE(nullptr, session.m_hSession);
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/notify/game/7.txt";
    CHttpFile* file = session.OpenURL(
        url.c_str(), 1, INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE);
    ASSERT_NE(nullptr, file) << session.GetLastError();
    DWORD status = 0;
    EXPECT_TRUE(file->QueryInfoStatusCode(status));
    EXPECT_EQ(200u, status);
    std::string got;
    // A 7-byte buffer forces several reads over the body, which the EXPECT_GT below requires.
    char piece[7];
    UINT n;
    int reads = 0;
    while ((n = file->Read(piece, sizeof piece)) > 0) {
        got.append(piece, n);
        ++reads;
    }
    EXPECT_EQ(body, got);
    EXPECT_GT(reads, 1);
    file->Close();
    delete file;
    session.Close();
    // The request must begin with the request line for the path; the HTTP minor version is not
    // fixed.
    EXPECT_EQ(0u, server.request().find("GET /notify/game/7.txt HTTP/1."));
}

TEST(Classlib2Internet, DeadHostFailsWithinItsTimeOut) {
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(1, 1), &wsa);
    // Binding to port 0 lets the system choose a free port; closing the socket leaves nothing
    // listening on it.
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = ::inet_addr("127.0.0.1");
    ::bind(s, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
    int len = sizeof sin;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&sin), &len);
    UINT port = ntohs(sin.sin_port);
    ::closesocket(s);  // nothing listens there now
    ::WSACleanup();

    const DWORD timeoutMs = 3000;
    CInternetSession session;
    ASSERT_TRUE(session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, timeoutMs));
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/notify/game/7.txt";
    DWORD start = ::GetTickCount();
    CHttpFile* file = session.OpenURL(url.c_str(), 1, INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_RELOAD);
    DWORD elapsed = ::GetTickCount() - start;
    EXPECT_EQ(nullptr, file);
    delete file;
    EXPECT_EQ((DWORD)ERROR_INTERNET_CANNOT_CONNECT, session.GetLastError());
    // A refused connection is reported at once, so it must fail well before the 3000 ms timeout.
    EXPECT_LT(elapsed, timeoutMs);
}

TEST(Classlib2Internet, OnlyWebSchemesAreOpened) {
    CInternetSession session;
    EXPECT_EQ(nullptr, session.OpenURL("file:///c:/windows/win.ini"));
    EXPECT_EQ((DWORD)ERROR_INTERNET_UNRECOGNIZED_SCHEME, session.GetLastError());
}

}  // namespace
