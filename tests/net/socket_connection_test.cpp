/*
 * Drives SocketConnection against a LoopbackPeer on the local host: each test opens a connection,
 * has the peer read the greeting and the requests, and has it send framed replies and
 * notifications built by MessageFrames. Replies come back through SendRequest's out-record, while
 * notifications and end events are posted to an OwnerThread (or a window) and read back with
 * WaitCount and Messages. Later tests reach into the worker directly: they find its hidden window,
 * post forged socket notifications to it, suspend its thread with HeldThread, or wrap its window
 * procedure to learn when every posted message was handled. The fixture starts Winsock and
 * registers the socket window class before each test and cleans Winsock up after it.
 */
#include "net/socket_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "base/log_file.h"
#include "loopback_peer.h"
#include "net/net_log.h"
#include "net/net_message_hand_over.h"
#include "net_test_environment.h"

namespace {

using namespace nettest;
using Clock = std::chrono::steady_clock;

// Fixture shared by the connection tests; its static helpers build, open and drive connections so
// that each test only states its own steps.
class ConnectionTest : public ::testing::Test {
protected:
    // An ASSERT here stops the test before its body runs, so no test runs without Winsock or the
    // socket window class.
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        ASSERT_TRUE(RegisterSocketWindowClass());
    }
    // Pairs with the WSAStartup in SetUp; runs for every test, including one that failed an
    // assertion.
    void TearDown() override { WSACleanup(); }

    // A fresh, unopened connection; every test builds it with the same constructor arguments, so
    // differences between tests come only from how it is opened and driven.
    static std::unique_ptr<SocketConnection> NewConnection() {
        return std::unique_ptr<SocketConnection>(
            new SocketConnection(kTestKey, 128, 0x100, 0, 1, kMaxPayload));
    }

    // Passes 0 before the greeting, so the greeting goes out at once; the tests that pass 1 there
    // instead see no greeting sent and the first received data dropped. timeoutSec bounds the
    // connect, as the refused-port and full-backlog tests measure.
    static BOOL Open(SocketConnection& c, int port, DWORD ownerThread, int timeoutSec = 5) {
        return c.Create("127.0.0.1", port, timeoutSec, nullptr, ownerThread, 0, kGameGreeting,
                        int(kGameGreetingLength), 10000, 0);
    }

    // A connection to peer, owned by owner, whose greeting the peer has read.
    static std::unique_ptr<SocketConnection> OpenGreeted(LoopbackPeer& peer, OwnerThread& owner) {
        // Accept blocks until the connection arrives and Open blocks until it is made, so one of
        // them runs on its own thread.
        auto conn = NewConnection();
        std::thread accept([&] { EXPECT_TRUE(peer.Accept()); });
        EXPECT_TRUE(Open(*conn, peer.Port(), owner.Id()));
        accept.join();
        // Reading the greeting leaves the peer's stream at the first request frame, and leaves no
        // unread bytes that would turn a later server close into a reset.
        Bytes greeting;
        EXPECT_TRUE(peer.ReadGreeting(&greeting));
        return conn;
    }

    // Wraps SendRequest for one request: the record's data points into the caller's bytes without
    // a copy, so data must outlive the call; the const_cast only satisfies the non-const field.
    // With wantReply false, reply may be null and timeoutMs 0, as several tests pass.
    static BOOL Ask(SocketConnection& c, uint32_t id, const Bytes& data, bool wantReply, DWORD timeoutMs,
                    MessageRecord* reply, int* timedOut) {
        MessageEnvelope request;
        request.replyWanted = wantReply ? 1 : 0;
        MessageRecord message;
        message.id = id;
        message.length = int32_t(data.size());
        message.data = const_cast<uint8_t*>(data.data());
        // Returns SendRequest's result; the tests show FALSE with timedOut set to 1 when no reply
        // came in time or the connection ended while waiting, and FALSE with timedOut 0 when the
        // connection was already gone.
        return c.SendRequest(&request, &message, reply, timedOut, timeoutMs, 0, 0, 1, nullptr, 0);
    }
};

TEST_F(ConnectionTest, GreetingThenRequestWithReply) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = NewConnection();
    Request seen;
    Bytes greeting;
    // The server reads in the order the client writes: greeting, then the request, then answers
    // with a kind-2 frame carrying the request's msgId so it matches.
    std::thread server([&] {
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(peer.ReadGreeting(&greeting));
        ASSERT_TRUE(peer.ReadRequest(&seen));
        uint32_t serial = 0;
        // Kind 2 marks a reply and kind 1 a notification throughout these tests; the fifth
        // argument bounds segment size (smaller values give more frames), and serial is carried
        // across calls on one peer.
        peer.Send(Join(MessageFrames(2, seen.msgId, 10, Bytes{'o', 'k', '!'}, 4000, &serial)));
    });
    ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
    EXPECT_GT(conn->GetConnId(), 0);
    // The worker's hidden window (it may still be coming up when Start returns).
    HWND hidden = nullptr;
    // Polls at most 200 times 10 ms, about two seconds, since the worker may still be creating its
    // window.
    for (int i = 0; i < 200 && !hidden; ++i) {
        hidden = FindWindowA(kSocketWindowClass, nullptr);
        if (!hidden) Sleep(10);
    }
    EXPECT_NE(hidden, nullptr);
    MessageRecord reply;
    int timedOut = -1;
    // A 3 s wait is ample here because the server answers as soon as it reads the request.
    EXPECT_TRUE(Ask(*conn, 201001, Bytes{'v', 'e', 'r'}, true, 3000, &reply, &timedOut));
    server.join();
    EXPECT_EQ(timedOut, 0);
    // The greeting the peer reads is exactly the first 21 bytes of kGameGreeting.
    EXPECT_EQ(greeting, Bytes(kGameGreeting, kGameGreeting + 21));
    EXPECT_EQ(seen.id, 201001u);
    EXPECT_EQ(seen.data, Bytes({'v', 'e', 'r'}));
    // The first request on a connection gets message id 1.
    EXPECT_EQ(seen.msgId, 1);
    EXPECT_EQ(seen.replyWanted, 1u);
    EXPECT_TRUE(seen.crcOk);
    EXPECT_EQ(reply.id, 10u);
    ASSERT_EQ(reply.length, 3);
    EXPECT_EQ(0, std::memcmp(reply.data, "ok!", 3));
    // The reply's buffer was allocated by the connection, so the test must release it with
    // FreeData.
    MessageRecord::FreeData(&reply);
    conn->Close();
    // Close resets the connection id to 0, which later tests use as the sign that nothing is open.
    EXPECT_EQ(conn->GetConnId(), 0);
}

TEST_F(ConnectionTest, RequestWithoutReplyReturnsAtOnceAndTakesAnId) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = NewConnection();
    std::thread server([&] { ASSERT_TRUE(peer.Accept()); });
    ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
    server.join();
    Bytes greeting;
    ASSERT_TRUE(peer.ReadGreeting(&greeting));
    int timedOut = -1;
    // An empty request with no reply wanted still succeeds and returns at once without touching
    // timedOut's meaning: it stays 0.
    EXPECT_TRUE(Ask(*conn, 201020, Bytes(), false, 0, nullptr, &timedOut));
    EXPECT_EQ(timedOut, 0);
    // 5000 bytes give 2 segments by the formula used in the large-request test: 28+20+5000+16 =
    // 5064, rounded down to a multiple of 16 is 5056, plus 20 is 5076, and ceil(5076/4000) = 2.
    EXPECT_TRUE(Ask(*conn, 201020, Bytes(5000, 0x33), false, 0, nullptr, &timedOut));
    Request first, second;
    ASSERT_TRUE(peer.ReadRequest(&first));
    ASSERT_TRUE(peer.ReadRequest(&second));
    // Requests without a reply still take consecutive message ids, 1 and then 2.
    EXPECT_EQ(first.msgId, 1);
    EXPECT_EQ(first.replyWanted, 0u);
    EXPECT_EQ(second.msgId, 2);
    EXPECT_EQ(second.segments, 2);
    EXPECT_EQ(second.data, Bytes(5000, 0x33));
    conn->Close();
}

TEST_F(ConnectionTest, LargeRequestWaitsForTheSocketToDrain) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = OpenGreeted(peer, owner);
    ASSERT_GT(conn->GetConnId(), 0);
    Bytes big(900000);
    // A position-dependent pattern, so a reordered or repeated segment would make the comparison
    // fail.
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7 + i / 4000);
    Request seen;
    bool read = false;
    // The peer reads concurrently with a 10 s bound: 900000 bytes are more than the socket buffers
    // hold, so SendRequest can only finish once the peer drains them.
    std::thread server([&] { read = peer.ReadRequest(&seen, 10000); });
    int timedOut = 0;
    EXPECT_TRUE(Ask(*conn, 42, big, false, 0, nullptr, &timedOut));
    server.join();
    ASSERT_TRUE(read);
    EXPECT_EQ(seen.data, big);
    // Worked number for 900000 bytes: 28+20+900000+16 = 900064, already a multiple of 16, plus 20
    // is 900084, and ceil(900084/4000) = 226 segments.
    EXPECT_EQ(seen.segments, int((28 + 20 + big.size() + 16) / 16 * 16 + 20 + 3999) / 4000);
    conn->Close();
}

TEST_F(ConnectionTest, ReplyThatNeverComesTimesOut) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = NewConnection();
    std::thread server([&] { ASSERT_TRUE(peer.Accept()); });
    // The peer accepts but never reads or answers, so the only way out of the request is its
    // time-out.
    ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
    server.join();
    MessageRecord reply;
    int timedOut = 0;
    // With a 150 ms time-out SendRequest returns FALSE, sets timedOut to 1 and leaves reply.data
    // null, so nothing needs freeing.
    EXPECT_FALSE(Ask(*conn, 201001, Bytes{1}, true, 150, &reply, &timedOut));
    EXPECT_EQ(timedOut, 1);
    EXPECT_EQ(reply.data, nullptr);
    conn->Close();
}

TEST_F(ConnectionTest, LateReplyIsNeverTakenForTheNextRequest) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = NewConnection();
    std::thread server([&] {
        ASSERT_TRUE(peer.Accept());
        Bytes greeting;
        ASSERT_TRUE(peer.ReadGreeting(&greeting));
        Request one, two;
        ASSERT_TRUE(peer.ReadRequest(&one));
        // Waiting for the second request guarantees the first one's 100 ms wait is over before its
        // reply is sent.
        ASSERT_TRUE(peer.ReadRequest(&two));  // the first has timed out by now
        uint32_t serial = 0;
        peer.Send(Join(MessageFrames(2, one.msgId, 111, Bytes{1}, 4000, &serial)));
        peer.Send(Join(MessageFrames(2, two.msgId, 222, Bytes{2}, 4000, &serial)));
    });
    ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
    MessageRecord reply;
    int timedOut = 0;
    // This request times out after 100 ms; its reply, with id 111, arrives later and must not be
    // taken for the next one.
    EXPECT_FALSE(Ask(*conn, 1, Bytes{1}, true, 100, &reply, &timedOut));
    EXPECT_EQ(timedOut, 1);
    EXPECT_TRUE(Ask(*conn, 2, Bytes{2}, true, 5000, &reply, &timedOut));
    EXPECT_EQ(timedOut, 0);
    // The reply matched by message id is 222, not the older 111 that arrived first.
    EXPECT_EQ(reply.id, 222u);
    MessageRecord::FreeData(&reply);
    server.join();
    // The late reply was ignored, not reported as a connection error.
    EXPECT_TRUE(owner.Messages().empty());
    conn->Close();
}

TEST_F(ConnectionTest, LateReplyStoredBeforeTheNextRequestIsDiscarded) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = OpenGreeted(peer, owner);
    ASSERT_GT(conn->GetConnId(), 0);
    MessageRecord reply;
    int timedOut = 0;
    // 50 ms passes before the peer even reads the request, so this one always times out.
    EXPECT_FALSE(Ask(*conn, 1, Bytes{1}, true, 50, &reply, &timedOut));
    Request one;
    ASSERT_TRUE(peer.ReadRequest(&one));
    uint32_t serial = 0;
    Bytes late = Join(MessageFrames(2, one.msgId, 111, Bytes{1}, 4000, &serial));
    long before = conn->BytesReceived();
    peer.Send(late);
    // Waits up to 500 times 5 ms until the connection has counted every byte of the late reply, so
    // it is already stored when the next request starts.
    for (int i = 0; i < 500 && conn->BytesReceived() < before + long(late.size()); ++i) Sleep(5);
    ASSERT_EQ(conn->BytesReceived(), before + long(late.size()));

    std::thread server([&] {
        Request two;
        ASSERT_TRUE(peer.ReadRequest(&two));
        peer.Send(Join(MessageFrames(2, two.msgId, 222, Bytes{2}, 4000, &serial)));
    });
    // The stored late reply carries the old message id, so this request must discard it and wait
    // for the 222 reply.
    EXPECT_TRUE(Ask(*conn, 2, Bytes{2}, true, 5000, &reply, &timedOut));
    EXPECT_EQ(reply.id, 222u);
    MessageRecord::FreeData(&reply);
    server.join();
    conn->Close();
}

TEST_F(ConnectionTest, NotificationInManySegmentsArrivingByteByByte) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = NewConnection();
    std::thread server([&] { ASSERT_TRUE(peer.Accept()); });
    ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
    server.join();
    Bytes data(3000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13);
    uint32_t serial = 0;
    // 3000 bytes split by 300 into more than nine frames, a kind-1 notification with message id 7.
    std::vector<Bytes> frames = MessageFrames(1, 7, 229565, data, 300, &serial);
    ASSERT_GT(frames.size(), 9u);
    // Sending one byte at a time makes the worker see partial frames and reassemble them across
    // many reads.
    ASSERT_TRUE(peer.SendByteByByte(Join(frames)));
    ASSERT_TRUE(owner.WaitCount(1));
    std::vector<Received> got = owner.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 229565u);
    EXPECT_EQ(got[0].data, data);
    EXPECT_EQ(got[0].messageId, 7u);
    // Each owner message carries the connection id, so an owner of several connections can tell
    // them apart.
    EXPECT_EQ(got[0].connId, uint32_t(conn->GetConnId()));
    conn->Close();
}

TEST_F(ConnectionTest, ServerCloseReachesTheOwnerOnce) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = NewConnection();
    std::thread server([&] { ASSERT_TRUE(peer.Accept()); });
    ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
    server.join();
    LONG id = conn->GetConnId();
    EXPECT_TRUE(conn->IsAlive());
    // The peer closes its end; the worker turns that into one kNetEventClosed for the owner, with
    // message id 0.
    peer.CloseClient();
    ASSERT_TRUE(owner.WaitCount(1));
    std::vector<Received> got = owner.Messages();
    EXPECT_EQ(got[0].id, kNetEventClosed);
    EXPECT_EQ(got[0].connId, uint32_t(id));
    EXPECT_EQ(got[0].messageId, 0u);
    EXPECT_FALSE(conn->IsAlive());
    int timedOut = -1;
    // Once the server has ended the connection a send fails at once, and timedOut stays 0 because
    // nothing was waited for.
    EXPECT_FALSE(Ask(*conn, 1, Bytes{1}, false, 0, nullptr, &timedOut));
    EXPECT_EQ(timedOut, 0);
    conn->Close();
    // Close after the server's end adds no second end event.
    EXPECT_EQ(owner.Messages().size(), 1u);
}

TEST_F(ConnectionTest, RefusedPortFailsAndLeavesNothingOpen) {
    // Binding to port 0 lets the system pick a free port, getsockname reads it back, and closing
    // the socket leaves nothing listening there, so the connect is refused.
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(s);  // nothing listens there now

    OwnerThread owner;
    auto conn = NewConnection();
    auto start = Clock::now();
    EXPECT_FALSE(Open(*conn, ntohs(address.sin_port), owner.Id(), 3));
    // A refused connect fails well before its 3 s time-out.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(conn->GetConnId(), 0);
    // After a failed open no socket is kept and no id is assigned, so Close has nothing to release
    // and the owner hears nothing.
    EXPECT_EQ(conn->GetSocket(), INVALID_SOCKET);
    conn->Close();  // harmless
    EXPECT_TRUE(owner.Messages().empty());
}

TEST_F(ConnectionTest, ConnectKeepsToItsTimeOutAgainstAFullBacklog) {
    LoopbackPeer peer(1);
    std::vector<SOCKET> fillers;
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(u_short(peer.Port()));
    // Sixteen non-blocking connects to a peer that never accepts are meant to fill its accept
    // queue, so a further connect can hang.
    for (int i = 0; i < 16; ++i) {
        SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(s);
    }
    Sleep(100);  // let the handshakes that can complete do so
    OwnerThread owner;
    auto conn = NewConnection();
    auto start = Clock::now();
    BOOL opened = Open(*conn, peer.Port(), owner.Id(), 1);
    auto took = Clock::now() - start;
    for (SOCKET s : fillers) closesocket(s);
    // Some hosts complete the connect anyway; the time-out cannot be measured then, so the test is
    // skipped rather than failed.
    if (opened) {
        conn->Close();
        GTEST_SKIP() << "this host's loopback completed the connect despite the full backlog";
    }
    // The connect is given 1 s; 2.5 s leaves slack for a loaded machine while still catching a
    // connect that ignores its time-out.
    EXPECT_LT(took, std::chrono::milliseconds(2500));
    EXPECT_EQ(conn->GetConnId(), 0);
}

TEST_F(ConnectionTest, TwoConnectionsEachWithItsOwnWorkerAndOwner) {
    LoopbackPeer peerA, peerB;
    OwnerThread ownerA, ownerB;
    auto a = NewConnection();
    auto b = NewConnection();
    std::thread acceptA([&] { ASSERT_TRUE(peerA.Accept()); });
    std::thread acceptB([&] { ASSERT_TRUE(peerB.Accept()); });
    ASSERT_TRUE(Open(*a, peerA.Port(), ownerA.Id()));
    ASSERT_TRUE(Open(*b, peerB.Port(), ownerB.Id()));
    acceptA.join();
    acceptB.join();
    // Each open takes a new id, so two live connections never share one.
    EXPECT_NE(a->GetConnId(), b->GetConnId());
    uint32_t serial = 0;
    // One serial counter serves both peers; each connection checks only its own stream.
    peerA.Send(Join(MessageFrames(1, 1, 1001, Bytes{'A'}, 4000, &serial)));
    peerB.Send(Join(MessageFrames(1, 1, 2002, Bytes{'B'}, 4000, &serial)));
    ASSERT_TRUE(ownerA.WaitCount(1));
    ASSERT_TRUE(ownerB.WaitCount(1));
    // Each owner receives only its own connection's notification, with that connection's id.
    EXPECT_EQ(ownerA.Messages()[0].id, 1001u);
    EXPECT_EQ(ownerA.Messages()[0].connId, uint32_t(a->GetConnId()));
    EXPECT_EQ(ownerB.Messages()[0].id, 2002u);
    EXPECT_EQ(ownerB.Messages()[0].connId, uint32_t(b->GetConnId()));
    a->Close();
    b->Close();
}

TEST_F(ConnectionTest, FramingErrorIsReportedOnce) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = NewConnection();
    std::thread server([&] { ASSERT_TRUE(peer.Accept()); });
    ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
    server.join();
    Bytes hostile;
    // A 32-bit value the connection rejects, padded to 64 bytes; the owner gets kNetEventError for
    // it.
    PutU32(hostile, 0x7FFFFFF0u);
    hostile.resize(64, 0xAA);
    peer.Send(hostile);
    ASSERT_TRUE(owner.WaitCount(1));
    uint32_t serial = 0;
    // After the error, a valid frame and 8000 junk bytes produce nothing more within 300 ms: the
    // error is reported once and nothing after it is parsed.
    peer.Send(Join(MessageFrames(1, 1, 5, Bytes{1}, 4000, &serial)));
    peer.Send(Bytes(8000, 0x55));
    EXPECT_FALSE(owner.WaitCount(2, 300));
    std::vector<Received> got = owner.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, kNetEventError);
    conn->Close();
}

// Reply segment sequences: S = segment index sent, in order.
TEST_F(ConnectionTest, ReplySegmentSequences) {
    struct Case {
        const char* what;
        std::vector<int> order;  // indexes of a 3-segment reply, 0 = a reply to an older id
        bool replied;
        bool error;
    };
    const Case cases[] = {
        {"in order", {1, 2, 3}, true, false},
        {"repeated segment", {1, 2, 2, 3}, true, false},
        {"older id first", {0, 1, 2, 3}, true, false},
        {"gap", {1, 3}, false, true},
    };
    // Each case gets its own peer, owner and connection so one case's leftovers cannot reach the
    // next.
    for (const Case& c : cases) {
        LoopbackPeer peer;
        OwnerThread owner;
        auto conn = NewConnection();
        Bytes data(200);
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
        std::thread server([&] {
            ASSERT_TRUE(peer.Accept());
            Bytes greeting;
            ASSERT_TRUE(peer.ReadGreeting(&greeting));
            Request r;
            ASSERT_TRUE(peer.ReadRequest(&r));
            // In the "older id first" case a no-reply request is sent first; the server skips it
            // to answer the second, reply-wanted request.
            if (r.replyWanted == 0) {
                ASSERT_TRUE(peer.ReadRequest(&r));
            }
            uint32_t serial = 0;
            // 200 bytes split by 100 give exactly three frames, checked by the next line.
            std::vector<Bytes> frames = MessageFrames(2, r.msgId, 10, data, 100, &serial);
            ASSERT_EQ(frames.size(), 3u);
            for (int index : c.order) {
                if (index == 0) {
                    // Index 0 sends a complete reply for the previous message id, which the
                    // connection ignores as a late reply.
                    peer.Send(Join(MessageFrames(2, r.msgId - 1, 9, Bytes{9}, 4000, &serial)));
                } else {
                    // Indexes in the case table count from 1, so index 1 is frames[0].
                    peer.Send(frames[size_t(index - 1)]);
                }
            }
        });
        ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
        // Sending one request first makes the reply-wanted request take message id 2, so msgId - 1
        // is a real older id.
        if (std::string(c.what) == "older id first") {
            // Make the request the second one so that an older id exists.
            int t = 0;
            Ask(*conn, 1, Bytes{1}, false, 0, nullptr, &t);
        }
        MessageRecord reply;
        int timedOut = 0;
        // The gap case never completes a reply, so it gets a short 300 ms wait instead of 5 s.
        BOOL ok = Ask(*conn, 3, Bytes{3}, true, c.replied ? 5000 : 300, &reply, &timedOut);
        server.join();
        EXPECT_EQ(ok != FALSE, c.replied) << c.what;
        if (c.replied) {
            EXPECT_EQ(reply.id, 10u) << c.what;
            ASSERT_EQ(reply.length, 200) << c.what;
            EXPECT_EQ(0, std::memcmp(reply.data, data.data(), 200)) << c.what;
        }
        MessageRecord::FreeData(&reply);
        // A missing segment is a connection error reported to the owner, while a repeated segment
        // or an older reply is not.
        if (c.error) {
            ASSERT_TRUE(owner.WaitCount(1)) << c.what;
            EXPECT_EQ(owner.Messages()[0].id, kNetEventError) << c.what;
        } else {
            EXPECT_TRUE(owner.Messages().empty()) << c.what;
        }
        conn->Close();
    }
}

TEST_F(ConnectionTest, UnexpectedReplyIsAConnectionError) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = NewConnection();
    std::thread server([&] { ASSERT_TRUE(peer.Accept()); });
    ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
    server.join();
    uint32_t serial = 0;
    // A kind-2 reply with message id 1 arrives before any request was sent, and the owner gets
    // kNetEventError.
    peer.Send(Join(MessageFrames(2, 1, 10, Bytes{1}, 4000, &serial)));
    ASSERT_TRUE(owner.WaitCount(1));
    EXPECT_EQ(owner.Messages()[0].id, kNetEventError);
    conn->Close();
}

TEST_F(ConnectionTest, NotificationInterleavedWithReplySegments) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = NewConnection();
    Bytes note(150, 0x4E), answer(150, 0x52);
    std::thread server([&] {
        ASSERT_TRUE(peer.Accept());
        Bytes greeting;
        ASSERT_TRUE(peer.ReadGreeting(&greeting));
        Request r;
        ASSERT_TRUE(peer.ReadRequest(&r));
        uint32_t serial = 0;
        // Both messages are split by 80 into at least two frames and then interleaved, so the
        // worker must reassemble the notification and the reply side by side.
        std::vector<Bytes> n = MessageFrames(1, 40, 221170, note, 80, &serial);
        std::vector<Bytes> a = MessageFrames(2, r.msgId, 10, answer, 80, &serial);
        ASSERT_GE(n.size(), 2u);
        ASSERT_GE(a.size(), 2u);
        for (size_t i = 0; i < std::max(n.size(), a.size()); ++i) {
            if (i < n.size()) peer.Send(n[i]);
            if (i < a.size()) peer.Send(a[i]);
        }
    });
    ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
    MessageRecord reply;
    int timedOut = 0;
    // The reply is assembled from its own segments only, even though notification segments arrive
    // between them.
    EXPECT_TRUE(Ask(*conn, 5, Bytes{5}, true, 5000, &reply, &timedOut));
    server.join();
    ASSERT_EQ(reply.length, 150);
    EXPECT_EQ(0, std::memcmp(reply.data, answer.data(), 150));
    MessageRecord::FreeData(&reply);
    ASSERT_TRUE(owner.WaitCount(1));
    EXPECT_EQ(owner.Messages()[0].id, 221170u);
    EXPECT_EQ(owner.Messages()[0].data, note);
    conn->Close();
}

TEST_F(ConnectionTest, NotificationOrderRules) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = NewConnection();
    std::thread server([&] { ASSERT_TRUE(peer.Accept()); });
    ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
    server.join();
    uint32_t serial = 0;
    // Three 150-byte notifications, each split by 80 into at least two frames; only parts of the
    // first two are sent.
    std::vector<Bytes> first = MessageFrames(1, 1, 100, Bytes(150, 1), 80, &serial);
    std::vector<Bytes> second = MessageFrames(1, 2, 200, Bytes(150, 2), 80, &serial);
    std::vector<Bytes> third = MessageFrames(1, 3, 300, Bytes(150, 3), 80, &serial);
    Bytes stream;
    // A segment 2 with nothing in progress is dropped.
    stream = first[1];
    // Message 1 interrupted by segment 1 of message 2: both dropped.
    Bytes more = Join({first[0], second[0], second[1]});
    stream.insert(stream.end(), more.begin(), more.end());
    Bytes last = Join(third);
    stream.insert(stream.end(), last.begin(), last.end());
    // The stream holds a stray second segment, then message 1's first segment interrupted by
    // message 2's first and second, then message 3 whole; only message 3 may come through.
    peer.Send(stream);
    ASSERT_TRUE(owner.WaitCount(1));
    // Nothing else arrives within 200 ms, so the dropped messages were not delivered late.
    EXPECT_FALSE(owner.WaitCount(2, 200));
    EXPECT_EQ(owner.Messages()[0].id, 300u);
    conn->Close();
}

TEST_F(ConnectionTest, CloseEndsAWaitingRequestAtOnce) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = NewConnection();
    std::thread server([&] { ASSERT_TRUE(peer.Accept()); });
    ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
    server.join();
    Bytes greeting;
    ASSERT_TRUE(peer.ReadGreeting(&greeting));
    BOOL ok = TRUE;
    int timedOut = 0;
    // The request waits up to 20 s on its own thread while the main thread closes the connection
    // under it.
    std::thread asker([&] {
        MessageRecord reply;
        ok = Ask(*conn, 1, Bytes{1}, true, 20000, &reply, &timedOut);
    });
    Request r;
    ASSERT_TRUE(peer.ReadRequest(&r));
    auto start = Clock::now();
    conn->Close();
    asker.join();
    // Close ends the wait well inside the 5 s bound and far before the 20 s time-out, with FALSE
    // and timedOut 1.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(ok);
    EXPECT_EQ(timedOut, 1);
}

TEST_F(ConnectionTest, CloseTwiceThenCreateGivesTheNextId) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = NewConnection();
    std::thread first([&] { ASSERT_TRUE(peer.Accept()); });
    ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
    first.join();
    LONG id = conn->GetConnId();
    conn->Close();
    // A second Close is harmless and leaves the id at 0.
    conn->Close();
    EXPECT_EQ(conn->GetConnId(), 0);
    peer.CloseClient();
    std::thread second([&] { ASSERT_TRUE(peer.Accept()); });
    ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
    second.join();
    // Ids keep growing across opens, so a reopened connection is never mistaken for the old one.
    EXPECT_GT(conn->GetConnId(), id);
    Bytes greeting;
    ASSERT_TRUE(peer.ReadGreeting(&greeting));
    int timedOut = 0;
    EXPECT_TRUE(Ask(*conn, 1, Bytes{1}, false, 0, nullptr, &timedOut));
    Request r;
    ASSERT_TRUE(peer.ReadRequest(&r));
    // Message ids restart at 1 on the new connection.
    EXPECT_EQ(r.msgId, 1);  // counters start again on a new connection
    conn->Close();
}

TEST_F(ConnectionTest, EndedOwnerThreadMakesPostsFailWithoutLeaking) {
    LoopbackPeer peer;
    DWORD gone = 0;
    {
        OwnerThread owner;
        gone = owner.Id();
    }
    auto conn = NewConnection();
    std::thread server([&] { ASSERT_TRUE(peer.Accept()); });
    ASSERT_TRUE(Open(*conn, peer.Port(), gone));
    server.join();
    uint32_t serial = 0;
    Bytes note = Join(MessageFrames(1, 1, 5, Bytes{1}, 4000, &serial));
    long before = conn->BytesReceived();
    peer.Send(note);
    // The worker still reads the notification, counted by BytesReceived, even though it cannot be
    // delivered; the loop bounds the wait at 500 times 5 ms.
    for (int i = 0; i < 500 && conn->BytesReceived() < before + long(note.size()); ++i) Sleep(5);
    EXPECT_EQ(conn->BytesReceived(), before + long(note.size()));
    conn->Close();
}

TEST_F(ConnectionTest, AttachSkipsConnectAndStillGreets) {
    LoopbackPeer peer;
    OwnerThread owner;
    // The socket is connected outside the class, then handed over with Attach, which skips the
    // connect but still sends the greeting.
    SOCKET s = ConnectLoopback(peer.Port());
    ASSERT_NE(s, INVALID_SOCKET);
    ASSERT_TRUE(peer.Accept());
    auto conn = NewConnection();
    ASSERT_TRUE(
        conn->Attach(s, nullptr, owner.Id(), 0, kGameGreeting, int(kGameGreetingLength), 0, nullptr, 0, 5));
    Bytes greeting;
    ASSERT_TRUE(peer.ReadGreeting(&greeting));
    // The attached connection sends the same 21-byte greeting as Create.
    EXPECT_EQ(greeting.size(), 21u);
    conn->Close();
}

TEST_F(ConnectionTest, WaitForFirstReceptionSendsNoGreetingAndDropsTheFirstData) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = NewConnection();
    std::thread server([&] {
        ASSERT_TRUE(peer.Accept());
        // 37 bytes that are not a frame; with the flag set to 1 the first reception is dropped
        // unparsed, so they cause no framing error.
        peer.Send(Bytes(37, 0xEE));  // not a frame: dropped unparsed
    });
    ASSERT_TRUE(conn->Create("127.0.0.1", peer.Port(), 5, nullptr, owner.Id(), 1, kGameGreeting,
                             int(kGameGreetingLength), 5000, 0));
    server.join();
    uint32_t serial = 0;
    peer.Send(Join(MessageFrames(1, 1, 4242, Bytes{4}, 4000, &serial)));
    ASSERT_TRUE(owner.WaitCount(1));
    EXPECT_EQ(owner.Messages()[0].id, 4242u);
    // Nothing was sent to the peer: the next bytes it reads are a request.
    int timedOut = 0;
    // If a greeting had been sent, the peer's next read would hit it instead of this request.
    EXPECT_TRUE(Ask(*conn, 77, Bytes{7}, false, 0, nullptr, &timedOut));
    Request r;
    ASSERT_TRUE(peer.ReadRequest(&r));
    EXPECT_EQ(r.id, 77u);
    conn->Close();
}

TEST_F(ConnectionTest, FirstReceptionThatNeverComesLeavesTheConnectionOpen) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = NewConnection();
    std::thread server([&] { ASSERT_TRUE(peer.Accept()); });
    // With the flag set to 1, no greeting and a 100 ms wait for a first reception that never
    // comes, Create returns FALSE yet leaves the connection open with an id, so Close is still
    // needed.
    EXPECT_FALSE(conn->Create("127.0.0.1", peer.Port(), 5, nullptr, owner.Id(), 1, nullptr, 0, 100, 0));
    server.join();
    EXPECT_GT(conn->GetConnId(), 0);
    conn->Close();
    EXPECT_EQ(conn->GetConnId(), 0);
}

TEST_F(ConnectionTest, OwnerWindowReceivesTheMessages) {
    LoopbackPeer peer;
    // A window on this thread takes the place of an owner thread id (0 is passed), so the messages
    // land in this thread's queue.
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    auto conn = NewConnection();
    std::thread server([&] { ASSERT_TRUE(peer.Accept()); });
    ASSERT_TRUE(conn->Create("127.0.0.1", peer.Port(), 5, window, 0, 0, kGameGreeting,
                             int(kGameGreetingLength), 0, 0));
    server.join();
    uint32_t serial = 0;
    peer.Send(Join(MessageFrames(1, 1, 31337, Bytes{3, 1}, 4000, &serial)));
    uint32_t got = 0;
    int32_t length = -1;
    // Polls up to 500 times 10 ms, draining every WM_NET_MESSAGE each time; TakeNetMessage unpacks
    // wParam and lParam, and FreeNetMessage releases both parts.
    for (int i = 0; i < 500 && !got; ++i) {
        MSG msg;
        while (PeekMessageA(&msg, window, WM_NET_MESSAGE, WM_NET_MESSAGE, PM_REMOVE)) {
            MessageEnvelope* envelope = nullptr;
            MessageRecord* record = nullptr;
            if (!TakeNetMessage(msg.wParam, msg.lParam, &envelope, &record)) continue;
            got = record->id;
            length = record->length;
            FreeNetMessage(envelope, record);
        }
        if (!got) Sleep(10);
    }
    EXPECT_EQ(got, 31337u);
    EXPECT_EQ(length, 2);
    conn->Close();
    DestroyWindow(window);
}

// The worker's hidden window of this connection (it may still be coming up).
HWND HiddenWindowOf(DWORD ownerPid = GetCurrentProcessId()) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 20000) {  // a bound for a loaded machine
        HWND window = nullptr;
        // Passing the previous match makes FindWindowExA continue the enumeration after it.
        while ((window = FindWindowExA(nullptr, window, kSocketWindowClass, nullptr)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (pid == ownerPid) return window;
        }
        Sleep(10);
    }
    return nullptr;
}

// An "end task" sends WM_CLOSE to every top-level window of the program: the
// socket's window stays, and replies keep coming.
TEST_F(ConnectionTest, HiddenWindowIsNotClosedByWmClose) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = OpenGreeted(peer, owner);
    ASSERT_GT(conn->GetConnId(), 0);
    HWND hidden = HiddenWindowOf();
    ASSERT_NE(hidden, nullptr);
    // WM_CLOSE, sent and then posted, leaves the window alive; SendMessageA returning 0 shows it
    // was handled without destroying the window.
    EXPECT_EQ(SendMessageA(hidden, WM_CLOSE, 0, 0), 0);
    PostMessageA(hidden, WM_CLOSE, 0, 0);
    Sleep(100);
    EXPECT_TRUE(IsWindow(hidden));
    Request seen;
    std::thread server([&] {
        ASSERT_TRUE(peer.ReadRequest(&seen));
        uint32_t serial = 0;
        peer.Send(Join(MessageFrames(2, seen.msgId, 10, Bytes{7}, 4000, &serial)));
    });
    MessageRecord reply;
    int timedOut = -1;
    // A request and its reply still go through the window that received the WM_CLOSE.
    EXPECT_TRUE(Ask(*conn, 201130, Bytes(32, 0), true, 3000, &reply, &timedOut));
    server.join();
    EXPECT_EQ(reply.id, 10u);
    MessageRecord::FreeData(&reply);
    conn->Close();
}

// A marker posted to the hidden window behind the messages under test: its
// loop takes posted messages in order and handles each before the next, so
// the marker reaches the window procedure once all of them were handled.
constexpr UINT kMsgMarker = WM_APP + 0x4D;
// The socket window's own procedure, saved by HandlePostedSoFar; it is a global because
// MarkingWindowProc is a plain callback with nowhere else to find it.
WNDPROC g_socketWindowProc = nullptr;

// Signals the event whose handle rides in lParam of the marker and passes every other message to
// the saved procedure unchanged.
LRESULT CALLBACK MarkingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgMarker) {
        SetEvent(HANDLE(lParam));
        return 0;
    }
    return CallWindowProcA(g_socketWindowProc, window, message, wParam, lParam);
}

// Returns once the window's thread has handled every message posted to it
// before the call.
void HandlePostedSoFar(HWND window) {
    // A manual-reset event, so it stays signalled once set, even if the wait starts late.
    HANDLE handled = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(handled, nullptr);
    // The procedure is saved before the replacement is installed, so any message that arrives
    // meanwhile is still forwarded.
    g_socketWindowProc = WNDPROC(GetWindowLongPtrA(window, GWLP_WNDPROC));
    // SetWindowLongPtrA returns the previous procedure, which is never 0 for a working window, so
    // 0 means the replacement failed.
    ASSERT_NE(SetWindowLongPtrA(window, GWLP_WNDPROC, LONG_PTR(MarkingWindowProc)), 0);
    EXPECT_TRUE(PostMessageA(window, kMsgMarker, 0, LPARAM(handled)));
    // a bound for a loaded machine
    EXPECT_EQ(WaitForSingleObject(handled, 20000), WAIT_OBJECT_0);
    // Restoring the saved procedure leaves the window as it was, so the next call saves the real
    // procedure rather than the marker's.
    SetWindowLongPtrA(window, GWLP_WNDPROC, LONG_PTR(g_socketWindowProc));
    CloseHandle(handled);
}

// The hidden window of this process's connection, once its worker is idle.
HWND IdleHiddenWindow() {
    // Finding the window and then draining its queue means any setup posts from the open are
    // handled before the test posts its own.
    HWND hidden = HiddenWindowOf();
    if (hidden) HandlePostedSoFar(hidden);
    return hidden;
}

// Another process posts the hidden window's socket message: for another
// socket, or for this one claiming an end or an error that the socket does
// not show. None of them ends the connection; the server's next
// notification, sent once they were all handled, still arrives alone.
TEST_F(ConnectionTest, ForgedSocketNotificationsChangeNothing) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = OpenGreeted(peer, owner);
    HWND hidden = HiddenWindowOf();
    ASSERT_NE(hidden, nullptr);
    const WPARAM own = WPARAM(conn->GetSocket());
    // The connection's own socket plus four other values, so both the "other socket" and the "own
    // socket" paths are covered.
    const WPARAM sockets[] = {own, own + 4, 0x41414141, 0, WPARAM(-1)};
    // Plain events, combined events, events carrying an error code packed by WSAMAKESELECTREPLY,
    // and two values no event uses.
    const LPARAM events[] = {FD_CLOSE,
                             FD_READ,
                             FD_WRITE,
                             FD_READ | FD_CLOSE,
                             WSAMAKESELECTREPLY(FD_READ, WSAECONNRESET),
                             WSAMAKESELECTREPLY(FD_CLOSE, WSAECONNABORTED),
                             WSAMAKESELECTREPLY(FD_WRITE, WSAENETDOWN),
                             WSAMAKESELECTREPLY(0, 0xFFFF),
                             LPARAM(-1)};
    // Every socket value is posted with every event, 5 times 9 = 45 forged messages.
    for (WPARAM socket : sockets)
        for (LPARAM event : events) ASSERT_TRUE(PostMessageA(hidden, kMsgSocketNotify, socket, event));
    // (else a forged read could take the server's bytes, and a forged error
    // left behind would be believed once the server really closes)
    HandlePostedSoFar(hidden);
    // Having handled all 45, the connection is still open.
    EXPECT_TRUE(conn->IsAlive());
    uint32_t serial = 0;
    // The next real notification arrives alone, with none of the forged events turned into a
    // message.
    peer.Send(Join(MessageFrames(1, 1, 211025, Bytes{42, 0, 0, 0}, 4000, &serial)));
    ASSERT_TRUE(owner.WaitCount(1));
    std::vector<Received> got = owner.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 211025u);
    EXPECT_TRUE(conn->IsAlive());
    // A real end is still seen, once.
    peer.CloseClient();
    ASSERT_TRUE(owner.WaitCount(2));
    got = owner.Messages();
    EXPECT_EQ(got[1].id, kNetEventClosed);
    conn->Close();
    EXPECT_EQ(owner.Messages().size(), 2u);
}

// A fixed time for the log, so the log file name and each line's time prefix can be predicted.
LogTime FloodDay() { return LogTime{2013, 1, 2, 3, 4, 5}; }
// The drop-log clock in milliseconds, moved only by the test, so the counting period passes
// exactly when the test says.
uint64_t g_floodMs = 0;
uint64_t FloodClock() { return g_floodMs; }

// Reads in binary mode, so each line keeps the '\r' of its line end, as the expected lines below
// include.
std::vector<std::string> LinesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A flood of forged notifications, each dropped: the log holds the first few
// lines of each kind and then a count a minute, not a line each.
TEST_F(ConnectionTest, AFloodOfForgedNotificationsWritesAFewLines) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = OpenGreeted(peer, owner);
    HWND hidden = IdleHiddenWindow();
    ASSERT_NE(hidden, nullptr);
    // A day of its own and a fresh bound.
    ResetLogState();
    SetLogClock(FloodDay);
    g_floodMs = 0;
    SetDropLogClock(FloodClock);
    const WPARAM own = WPARAM(conn->GetSocket());
    // Posts n forged closes and n forged errors for the open socket, then waits until the worker
    // has handled all of them.
    auto flood = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(PostMessageA(hidden, kMsgSocketNotify, own, FD_CLOSE));
            ASSERT_TRUE(
                PostMessageA(hidden, kMsgSocketNotify, own, WSAMAKESELECTREPLY(FD_READ, WSAECONNRESET)));
        }
        HandlePostedSoFar(hidden);
    };
    constexpr int kFlood = 2000;
    flood(kFlood);
    // Moving the clock on by one counting period lets the counts for the first flood be written
    // when the next notifications arrive.
    g_floodMs += kBoundCountMs;
    flood(1);
    // Read before the clocks are reset, so nothing else can write into this file first.
    std::vector<std::string> lines = LinesOf(nettest::TestLogFolder() + "PXNLog20130102.log");
    // The hooks are restored before the assertions, so a failure below cannot leave them set for
    // later tests.
    SetLogClock(nullptr);
    SetDropLogClock(nullptr);
    ResetLogState();
    EXPECT_TRUE(conn->IsAlive());
    conn->Close();
    // Of 2000 posts per kind, the first kBoundFirstLines are logged one by one and the rest are
    // counted; the single post after the clock moved is not part of that count.
    const std::string count = "2013/01/02  03:04:05  " + std::to_string(kFlood - kBoundFirstLines) +
                              " more not logged one by one: socket: ";
    // kBoundFirstLines lines for each of the two kinds plus one count line per kind; the post
    // after the clock moved adds no line of its own.
    ASSERT_EQ(lines.size(), 2 * kBoundFirstLines + 2);
    EXPECT_EQ(lines[2 * kBoundFirstLines], count + "close notification dropped, the socket is open\r");
    EXPECT_EQ(lines[2 * kBoundFirstLines + 1], count + "error notification %u dropped, the socket is open\r");
}

// Holds the thread of a window (suspended) until released.
class HeldThread {
public:
    // Suspends the thread that owns the window; held_ is set only when both the open and the
    // suspend succeeded.
    explicit HeldThread(HWND window) {
        thread_ = OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(window, nullptr));
        held_ = thread_ && SuspendThread(thread_) != DWORD(-1);
    }
    // Resumes the thread if it is still held, so a failed assertion inside the held scope cannot
    // leave the worker suspended.
    ~HeldThread() {
        Release();
        if (thread_) CloseHandle(thread_);
    }
    bool Held() const { return held_; }
    // Resumes only while held and then clears held_, so calling it again, or the destructor after
    // it, does nothing.
    void Release() {
        if (held_) ResumeThread(thread_);
        held_ = false;
    }

private:
    HANDLE thread_ = nullptr;
    bool held_ = false;
};

// Waits until the socket holds at least n unread bytes.
bool WaitUnread(SOCKET s, u_long n) {
    const DWORD start = GetTickCount();
    u_long waiting = 0;
    while (ioctlsocket(s, FIONREAD, &waiting) == 0 && waiting < n) {
        if (GetTickCount() - start > 20000) return false;  // a bound for a loaded machine
        Sleep(1);
    }
    return waiting >= n;
}

// Both a close and an error count as the connection's one end.
bool IsEnd(const Received& r) { return r.id == kNetEventClosed || r.id == kNetEventError; }

// With the worker held, forged notifications are posted and the server's last
// bytes and its end arrive, in each order; then the worker goes on. The bytes
// reach the owner once, a real end reaches it once and last, and without one
// the connection stays open until the server really ends it. A forged error
// taken once the socket shows the end is that end (under Wine a reset comes
// as an orderly end, so this is the error's road here): the server's own
// notifications after it add none.
TEST_F(ConnectionTest, EndReachesTheOwnerOnceWhateverTheOrderOfNotifications) {
    // Forged steps are posted to the suspended worker's window; server steps act on the real
    // socket while the worker cannot read it.
    enum Step { kForgedRead, kForgedClose, kForgedError, kServerBytes, kServerEnds, kServerResets };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"forged close, then the bytes", {kForgedClose, kServerBytes}},
        {"the bytes, then a forged close", {kServerBytes, kForgedClose}},
        {"forged read and close, then the bytes", {kForgedRead, kForgedClose, kServerBytes}},
        {"forged read, then the bytes", {kForgedRead, kServerBytes}},
        {"forged close, then the end", {kForgedClose, kServerEnds}},
        {"forged close, the bytes, the end", {kForgedClose, kServerBytes, kServerEnds}},
        {"the bytes, the end, a forged close", {kServerBytes, kServerEnds, kForgedClose}},
        {"forged read, the bytes, the end", {kForgedRead, kServerBytes, kServerEnds}},
        {"the bytes, then the end", {kServerBytes, kServerEnds}},
        {"the end alone", {kServerEnds}},
        {"forged close, the bytes, a reset", {kForgedClose, kServerBytes, kServerResets}},
        {"the bytes, then a reset", {kServerBytes, kServerResets}},
        {"a reset, then a forged close", {kServerResets, kForgedClose}},
        {"forged error, then the end", {kForgedError, kServerEnds}},
        {"forged error, the bytes, the end", {kForgedError, kServerBytes, kServerEnds}},
        {"forged error, then the bytes", {kForgedError, kServerBytes}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto has = [&c](Step s) { return std::find(c.steps.begin(), c.steps.end(), s) != c.steps.end(); };
        const bool reset = has(kServerResets);
        const bool ends = has(kServerEnds) || reset;
        // (the forged error comes first in every case that has one)
        const uint32_t endId = has(kForgedError) && ends ? kNetEventError : kNetEventClosed;
        LoopbackPeer peer;
        OwnerThread owner;
        auto conn = OpenGreeted(peer, owner);
        HWND hidden = IdleHiddenWindow();
        ASSERT_NE(hidden, nullptr);
        const SOCKET own = conn->GetSocket();
        uint32_t serial = 0;
        const Bytes bytes = Join(MessageFrames(1, 1, 211025, Bytes{42, 0, 0, 0}, 4000, &serial));
        {
            // The worker stays suspended for every step and resumes when this block ends, so it
            // meets the notifications in the order posted.
            HeldThread worker(hidden);
            ASSERT_TRUE(worker.Held());
            for (Step step : c.steps) {
                switch (step) {
                    case kForgedRead:
                        ASSERT_TRUE(PostMessageA(hidden, kMsgSocketNotify, WPARAM(own), FD_READ));
                        break;
                    case kForgedClose:
                        ASSERT_TRUE(PostMessageA(hidden, kMsgSocketNotify, WPARAM(own), FD_CLOSE));
                        break;
                    case kForgedError:
                        ASSERT_TRUE(PostMessageA(hidden, kMsgSocketNotify, WPARAM(own),
                                                 WSAMAKESELECTREPLY(FD_READ, WSAECONNRESET)));
                        break;
                    case kServerBytes:
                        ASSERT_TRUE(peer.Send(bytes));
                        // Waiting until the bytes sit in the socket makes the data really precede
                        // the steps that follow it.
                        ASSERT_TRUE(WaitUnread(own, u_long(bytes.size())));
                        break;
                    case kServerEnds:
                        peer.CloseClient();
                        break;
                    case kServerResets:
                        peer.ResetClient();
                        break;
                }
            }
        }
        // For example, "the bytes, then the end" wants 2 messages, "a reset, then a forged close"
        // wants 1, and "forged read, then the bytes" wants 1 until the later CloseClient adds the
        // end.
        const size_t want = (has(kServerBytes) && !reset ? 1 : 0) + (ends ? 1 : 0);
        ASSERT_TRUE(owner.WaitCount(want));
        // (after a reset the server's bytes may or may not come before the end)
        if (ends) {
            // After a reset the data may be lost, so the wait is for an end among the messages
            // rather than for a count.
            ASSERT_TRUE(owner.WaitUntil(
                [](const std::vector<Received>& got) { return std::any_of(got.begin(), got.end(), IsEnd); }));
        } else {
            // Every notification so far handled: none of them ended the connection.
            HandlePostedSoFar(hidden);
            EXPECT_TRUE(conn->IsAlive());
            peer.CloseClient();
            ASSERT_TRUE(owner.WaitCount(want + 1));
        }
        // Lets any notification still queued be handled, so a duplicate end would already be in
        // the messages checked below.
        HandlePostedSoFar(hidden);
        EXPECT_FALSE(conn->IsAlive());
        conn->Close();
        std::vector<Received> got = owner.Messages();
        ASSERT_FALSE(got.empty());
        EXPECT_TRUE(IsEnd(got.back()));
        // Exactly one end reached the owner, and it was the last message.
        EXPECT_EQ(std::count_if(got.begin(), got.end(), IsEnd), 1);
        const auto notifications =
            std::count_if(got.begin(), got.end(), [](const Received& r) { return r.id == 211025u; });
        if (reset) {
            EXPECT_LE(notifications, 1);
        } else {
            EXPECT_EQ(notifications, has(kServerBytes) ? 1 : 0);
        }
        if (!reset) {
            EXPECT_EQ(got.back().id, endId);
        }
    }
}

// Anybody may post WM_QUIT to the worker's thread or to its window: the loop
// ends, and with it the connection, as when the server closes: what waited
// in the socket is passed on first, and the owner hears the end once.
TEST_F(ConnectionTest, ForeignQuitOfTheWorkerEndsTheConnectionAsAClose) {
    // WM_QUIT is posted once to the worker's thread and once to its window; both end the worker's
    // message loop.
    for (bool toWindow : {false, true}) {
        SCOPED_TRACE(toWindow ? "to the window" : "to the thread");
        LoopbackPeer peer;
        OwnerThread owner;
        auto conn = OpenGreeted(peer, owner);
        HWND hidden = IdleHiddenWindow();
        ASSERT_NE(hidden, nullptr);
        const LONG id = conn->GetConnId();
        const SOCKET own = conn->GetSocket();
        {
            HeldThread worker(hidden);
            ASSERT_TRUE(worker.Held());
            uint32_t serial = 0;
            const Bytes bytes = Join(MessageFrames(1, 1, 211025, Bytes{42, 0, 0, 0}, 4000, &serial));
            // The bytes wait in the socket while the worker is suspended, so the quit is taken
            // with unread data behind it.
            ASSERT_TRUE(peer.Send(bytes));
            ASSERT_TRUE(WaitUnread(own, u_long(bytes.size())));
            if (toWindow)
                ASSERT_TRUE(PostMessageA(hidden, WM_QUIT, 0, 0));
            else
                ASSERT_TRUE(PostThreadMessageA(GetWindowThreadProcessId(hidden, nullptr), WM_QUIT, 0, 0));
        }
        // The waiting data is passed on first and the end follows as kNetEventClosed with the
        // connection's id.
        ASSERT_TRUE(owner.WaitCount(2));
        std::vector<Received> got = owner.Messages();
        EXPECT_EQ(got[0].id, 211025u);
        EXPECT_EQ(got[1].id, kNetEventClosed);
        EXPECT_EQ(got[1].connId, uint32_t(id));
        EXPECT_FALSE(conn->IsAlive());
        // The worker has ended: its window goes with it.
        const DWORD start = GetTickCount();
        while (IsWindow(hidden) && GetTickCount() - start < 20000) Sleep(10);  // a bound for a loaded machine
        EXPECT_FALSE(IsWindow(hidden));
        peer.CloseClient();
        conn->Close();
        // Closing the peer and then the connection after the worker ended adds no second end.
        EXPECT_EQ(owner.Messages().size(), 2u);
    }
}

// No reply can follow the end of the connection: a waiting request ends then,
// not at its time-out, as timed out ("the connection was closed while waiting").
TEST_F(ConnectionTest, AWaitingRequestEndsWhenTheServerCloses) {
    LoopbackPeer peer;
    OwnerThread owner;
    auto conn = OpenGreeted(peer, owner);
    ASSERT_GT(conn->GetConnId(), 0);
    // The close case runs first and reopens the connection, so the framing-error case then runs on
    // a live connection too.
    for (bool hostile : {false, true}) {
        BOOL ok = TRUE;
        int timedOut = 0;
        std::thread asker([&] {
            MessageRecord reply;
            ok = Ask(*conn, 201001, Bytes(), true, 20000, &reply, &timedOut);
        });
        Request r;
        ASSERT_TRUE(peer.ReadRequest(&r));
        auto start = Clock::now();
        if (hostile) {
            Bytes bytes;
            // The same rejected 32-bit value as in the framing-error test; the error ends the
            // connection, and with it the wait.
            PutU32(bytes, 0x7FFFFFF0u);  // a framing error
            peer.Send(bytes);
        } else {
            peer.CloseClient();
        }
        asker.join();
        // The wait ends within 5 s of the end, far before its 20 s time-out.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << hostile;
        EXPECT_FALSE(ok);
        EXPECT_EQ(timedOut, 1);
        conn->Close();
        if (!hostile) {
            std::thread again([&] { ASSERT_TRUE(peer.Accept()); });
            ASSERT_TRUE(Open(*conn, peer.Port(), owner.Id()));
            again.join();
            Bytes greeting;
            ASSERT_TRUE(peer.ReadGreeting(&greeting));
        }
    }
}

// What the server sent just before it closed is still passed on, before the end.
TEST_F(ConnectionTest, DataBeforeTheCloseArrivesFirst) {
    LoopbackPeer peer;
    OwnerThread owner;
    // The greeting is read first: a close with unread bytes would be a reset.
    auto conn = OpenGreeted(peer, owner);
    uint32_t serial = 0;
    peer.Send(Join(MessageFrames(1, 1, 211025, Bytes{42, 0, 0, 0}, 4000, &serial)));
    peer.CloseClient();
    ASSERT_TRUE(owner.WaitCount(2));
    std::vector<Received> got = owner.Messages();
    EXPECT_EQ(got[0].id, 211025u);
    EXPECT_EQ(got[1].id, kNetEventClosed);
    conn->Close();
}

// A server that ended the connection before the worker thread registered for
// the socket's notifications, in the two ways the end meets the registration:
// as an end alone, and as the reset that a send after the end draws (a client
// sending its first request into a closed connection), which no notification
// reports. The end still reaches the owner, once.
TEST_F(ConnectionTest, EndBeforeTheRegistrationReachesTheOwnerOnce) {
    constexpr DWORD kResetPollMs = 10;
    constexpr int kResetPolls = 500;
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "end");
        LoopbackPeer peer;
        OwnerThread owner;
        SOCKET s = ConnectLoopback(peer.Port());
        ASSERT_NE(s, INVALID_SOCKET);
        ASSERT_TRUE(peer.Accept());
        // The peer closes before Attach, so the worker registers for notifications only after the
        // end has arrived.
        peer.CloseClient();
        char byte = 0;
        // A peek returning 0 confirms the end is already waiting in this socket.
        ASSERT_EQ(::recv(s, &byte, 1, MSG_PEEK), 0) << "the peer's end arrives";
        if (reset) {
            // The first send still goes out; the one after the reset fails.
            int polls = 0;
            while (::send(s, "x", 1, 0) == 1 && ++polls < kResetPolls) Sleep(kResetPollMs);
            ASSERT_LT(polls, kResetPolls) << "no reset came";
        }
        auto conn = NewConnection();
        // No greeting to send; the first reception's wait gives up at once and
        // leaves the connection open.
        EXPECT_FALSE(conn->Attach(s, nullptr, owner.Id(), 1, nullptr, 0, 0, nullptr, 0, 5));
        ASSERT_TRUE(owner.WaitCount(1)) << "the end never reached the owner";
        std::vector<Received> got = owner.Messages();
        // Either kind of end is accepted, since a reset may be reported as an error or as a close.
        EXPECT_TRUE(got[0].id == kNetEventClosed || got[0].id == kNetEventError) << got[0].id;
        EXPECT_FALSE(conn->IsAlive());
        conn->Close();
        EXPECT_EQ(owner.Messages().size(), 1u) << "one end only";
    }
}

TEST(ResolveAddressTest, HostsAndBounds) {
    // This test has no fixture, so it starts and cleans up Winsock itself.
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    sockaddr_in a;
    ASSERT_TRUE(ResolveAddress("127.0.0.1", 21247, &a));
    EXPECT_EQ(a.sin_family, AF_INET);
    EXPECT_EQ(ntohs(a.sin_port), 21247);
    EXPECT_EQ(a.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    // An empty host resolves to INADDR_ANY rather than failing.
    ASSERT_TRUE(ResolveAddress("", 80, &a));
    EXPECT_EQ(a.sin_addr.s_addr, htonl(INADDR_ANY));
    ASSERT_TRUE(ResolveAddress("localhost", 80, &a));
    EXPECT_EQ(a.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    // A host name of 32 characters is refused, with WSAEINVAL as the last error.
    EXPECT_FALSE(ResolveAddress(std::string(32, 'a').c_str(), 80, &a));
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    // Both an invalid socket and 0 give -1 for the connect time.
    EXPECT_EQ(GetSocketConnectTime(INVALID_SOCKET), -1);
    EXPECT_EQ(GetSocketConnectTime(0), -1);
    SOCKET unconnected = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // A socket that was never connected is not reported alive.
    EXPECT_FALSE(IsSocketAlive(unconnected));
    closesocket(unconnected);
    WSACleanup();
}

}  // namespace
