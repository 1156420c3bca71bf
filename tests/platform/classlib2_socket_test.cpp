/*
 * Exercises the socket wrapper over loopback with a real peer. A blocking Listener, served on a
 * background thread, plays the server. The test thread drives the wrapper's asynchronous
 * notifications by pumping its own messages through PumpUntil, and RecordingSocket counts each
 * OnConnect, OnReceive and OnClose call. Events tie the two threads together, so the server sends
 * only at the point the test is waiting for. The later tests move an open handle out of one object
 * with Detach and into another with Attach, and check which object gets the notifications
 * afterwards.
 */
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <string>
#include <thread>
#include <functional>
#include "platform/classlib/async_socket.h"

namespace {

// Upper bound of any wait on loopback; the waits end as soon as their condition holds.
const DWORD kGuardMs = 5000;

// Runs the thread's messages until done() or the guard time has passed.
bool PumpUntil(const std::function<bool()>& done) {
    // The elapsed time is an unsigned difference, so it stays right across the tick counter's
    // wrap. Returning false on timeout lets each caller put the result in an EXPECT.
    DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > kGuardMs) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        // Drains every queued message before done() is checked again, since one network event may
        // post more than one notification.
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return true;
}

// Dispatches only what is already queued and never waits, so it shows whether anything at all was
// posted for a handle.
void PumpPending() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
}

// A blocking listener on 127.0.0.1 with an ephemeral port.
struct Listener {
    SOCKET s = INVALID_SOCKET;
    UINT port = 0;
    // The port left at zero by the empty initializer lets the system pick a free port, and
    // getsockname reads it back in network order. A backlog of 1 is enough because each test
    // accepts a single client.
    Listener() {
        s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sin = {};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = ::inet_addr("127.0.0.1");
        ::bind(s, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
        ::listen(s, 1);
        int len = sizeof sin;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&sin), &len);
        port = ntohs(sin.sin_port);
    }
    ~Listener() { ::closesocket(s); }
};

// Gives a loopback port that listened a moment ago but has no listener by the time a client
// connects.
UINT ClosedPort() {
    Listener l;
    return l.port;  // closed again when l goes
}

class RecordingSocket : public CAsyncSocket {
public:
    // The error fields start at -1, so they tell "never called" apart from a success code of 0.
    int connects = 0, connectError = -1, receives = 0, closes = 0, closeError = -1;
    std::string data;
    void OnConnect(int error) override {
        ++connects;
        connectError = error;
    }
    // Reads until Receive returns 0 or less, so one notification may take several 4-byte chunks;
    // receives counts notifications, not chunks.
    void OnReceive(int) override {
        ++receives;
        char buf[4];  // small reads: the data arrives over several calls as well
        int n;
        while ((n = Receive(buf, sizeof buf)) > 0) data.append(buf, (size_t)n);
    }
    void OnClose(int error) override {
        ++closes;
        closeError = error;
    }
};

// Each test gets its own socket initialisation, paired with WSACleanup in TearDown.
class Classlib2Socket : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AfxSocketInit()); }
    void TearDown() override { ::WSACleanup(); }
};

TEST_F(Classlib2Socket, ConnectReceiveInPiecesAndClose) {
    Listener listener;
    // This auto-reset event holds back the second piece until the first has been checked, so the
    // two pieces arrive as separate reads. The second piece's size counts bytes, not characters.
    HANDLE secondPiece = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const std::string first = "HEL", second = "LO 你好";
    std::thread server([&] {
        SOCKET c = ::accept(listener.s, nullptr, nullptr);
        ::send(c, first.data(), (int)first.size(), 0);
        ::WaitForSingleObject(secondPiece, kGuardMs);
        ::send(c, second.data(), (int)second.size(), 0);
        ::closesocket(c);
    });

    RecordingSocket sock;
    ASSERT_TRUE(sock.Create());
    // A non-blocking connect normally fails at once with WSAEWOULDBLOCK, and the outcome arrives
    // later through OnConnect.
    BOOL ok = sock.Connect("127.0.0.1", listener.port);
    EXPECT_TRUE(ok || CAsyncSocket::GetLastError() == WSAEWOULDBLOCK);
    EXPECT_TRUE(PumpUntil([&] { return sock.connects > 0; }));
    EXPECT_EQ(0, sock.connectError);
    EXPECT_TRUE(PumpUntil([&] { return sock.data.size() >= first.size(); }));
    EXPECT_EQ(first, sock.data);
    ::SetEvent(secondPiece);
    // Waits for the close first and then for the full byte count, so the test does not depend on
    // which notification delivers the last bytes.
    EXPECT_TRUE(PumpUntil([&] { return sock.closes > 0; }));
    EXPECT_TRUE(PumpUntil([&] { return sock.data.size() >= first.size() + second.size(); }));
    EXPECT_EQ(first + second, sock.data);
    // There are at least two receives, because the server sends the second piece only after the
    // first has been read.
    EXPECT_GE(sock.receives, 2);
    EXPECT_EQ(1, sock.closes);
    EXPECT_EQ(0, sock.closeError);
    server.join();
    ::CloseHandle(secondPiece);

    CString peer;
    UINT port = 0;
    // After Close the handle is INVALID_SOCKET, so a peer-name query on it must fail.
    sock.Close();
    EXPECT_EQ(INVALID_SOCKET, sock.m_hSocket);
    EXPECT_FALSE(sock.GetPeerName(peer, port));
}

TEST_F(Classlib2Socket, RefusedConnectIsReportedToOnConnect) {
    UINT port = ClosedPort();
    RecordingSocket sock;
    ASSERT_TRUE(sock.Create());
    sock.Connect("127.0.0.1", port);
    EXPECT_TRUE(PumpUntil([&] { return sock.connects > 0; }));
    // The refusal reaches the object as OnConnect's error code; the return value of Connect is not
    // checked here.
    EXPECT_EQ(WSAECONNREFUSED, sock.connectError);
}

TEST_F(Classlib2Socket, DetachHandsTheOpenSocketOverWithoutNotifications) {
    Listener listener;
    std::string echoed;
    std::thread server([&] {
        SOCKET c = ::accept(listener.s, nullptr, nullptr);
        char buf[16];
        int n = ::recv(c, buf, sizeof buf, 0);
        if (n > 0) ::send(c, buf, n, 0);
        ::closesocket(c);
    });

    SOCKET handle = INVALID_SOCKET;
    int receivesAfterDetach = 0;
    {
        RecordingSocket sock;
        ASSERT_TRUE(sock.Create());
        sock.Connect("127.0.0.1", listener.port);
        ASSERT_TRUE(PumpUntil([&] { return sock.connects > 0; }));
        // Detach hands back the open handle and unhooks the object from it. The two checks that
        // follow show both halves: the object's handle is cleared, and the handle no longer maps
        // to any object.
        handle = sock.Detach();
        EXPECT_EQ(INVALID_SOCKET, sock.m_hSocket);
        EXPECT_EQ(nullptr, CAsyncSocket::FromHandle(handle));
        // the object goes here; the handle must stay open
        u_long blocking = 0;
        // Switches the handle to blocking with FIONBIO 0, so the plain send and recv that follow
        // wait for the echo.
        ASSERT_EQ(0, ::ioctlsocket(handle, FIONBIO, &blocking));
        ASSERT_EQ(4, ::send(handle, "PING", 4, 0));
        char buf[16];
        int n = ::recv(handle, buf, sizeof buf, 0);
        ASSERT_EQ(4, n);
        echoed.assign(buf, (size_t)n);
        // Flushes anything that was queued for the handle; receives must stay 0 because the object
        // no longer owns it.
        PumpPending();
        receivesAfterDetach = sock.receives;
    }
    EXPECT_EQ("PING", echoed);
    EXPECT_EQ(0, receivesAfterDetach);
    char probe;
    EXPECT_EQ(0, ::recv(handle, &probe, 1, 0));  // the server's orderly close: the handle is still ours
    EXPECT_EQ(0, ::closesocket(handle));
    server.join();
}

TEST_F(Classlib2Socket, AttachedHandleNotifiesItsNewOwner) {
    Listener listener;
    // The server speaks only once the handle has its new owner, so nothing
    // can reach the first object legitimately.
    HANDLE attached = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread server([&] {
        SOCKET c = ::accept(listener.s, nullptr, nullptr);
        ::WaitForSingleObject(attached, 5000);
        ::send(c, "AB", 2, 0);
        ::closesocket(c);
    });
    RecordingSocket first;
    ASSERT_TRUE(first.Create());
    first.Connect("127.0.0.1", listener.port);
    bool connected = PumpUntil([&] { return first.connects > 0; });
    RecordingSocket second;
    // The handle moves straight from first to second. The event is set only after this, so the
    // server's bytes can only be noticed by second.
    bool attachedOk = second.Attach(first.Detach());
    ::SetEvent(attached);
    // These checks come after SetEvent, so the server thread is released before any assertion can
    // return from the test.
    ASSERT_TRUE(connected);
    ASSERT_TRUE(attachedOk);
    EXPECT_EQ(&second, CAsyncSocket::FromHandle(second.m_hSocket));
    EXPECT_TRUE(PumpUntil([&] { return second.data == "AB" && second.closes > 0; }));
    // first never sees the data sent after the handle moved.
    EXPECT_EQ(0, first.receives);
    server.join();
    ::CloseHandle(attached);
}

}  // namespace
