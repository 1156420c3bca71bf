// A server that ended the connection before the worker thread registered for
// the socket's notifications: the end still reaches the owner.
#include "net/socket_connection.h"

#include <gtest/gtest.h>

#include <memory>

#include "loopback_peer.h"
#include "net/net_message_hand_over.h"

namespace {

using namespace nettest;

constexpr DWORD kResetPollMs = 10;
constexpr int kResetPolls = 500;

class LateCloseTest : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        ASSERT_TRUE(RegisterSocketWindowClass());
    }
    void TearDown() override { WSACleanup(); }

    // A socket connected to peer, which the peer has closed.
    static SOCKET ClosedByThePeer(LoopbackPeer& peer) {
        SOCKET s = ConnectLoopback(peer.Port());
        EXPECT_NE(s, INVALID_SOCKET);
        EXPECT_TRUE(peer.Accept());
        peer.CloseClient();
        char byte = 0;
        EXPECT_EQ(::recv(s, &byte, 1, MSG_PEEK), 0) << "the peer's end arrives";
        return s;
    }
};

// The two ways a peer's end meets the registration: as an end alone, and as
// the reset a send after the end draws (what a client sending its first
// request into a closed connection meets), which no notification reports.
TEST_F(LateCloseTest, EndBeforeTheRegistrationReachesTheOwnerOnce) {
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "end");
        LoopbackPeer peer;
        OwnerThread owner;
        SOCKET s = ClosedByThePeer(peer);
        if (reset) {
            // The first send still goes out; the one after the reset fails.
            int polls = 0;
            while (::send(s, "x", 1, 0) == 1 && ++polls < kResetPolls) Sleep(kResetPollMs);
            ASSERT_LT(polls, kResetPolls) << "no reset came";
        }
        auto conn =
            std::unique_ptr<SocketConnection>(new SocketConnection(kTestKey, 128, 0x100, 0, 1, kMaxPayload));
        // No greeting to send; the first reception's wait gives up at once and
        // leaves the connection open.
        EXPECT_FALSE(conn->Attach(s, nullptr, owner.Id(), 1, nullptr, 0, 0, nullptr, 0, 5));
        ASSERT_TRUE(owner.WaitCount(1)) << "the end never reached the owner";
        std::vector<Received> got = owner.Messages();
        EXPECT_TRUE(got[0].id == kNetEventClosed || got[0].id == kNetEventError) << got[0].id;
        EXPECT_FALSE(conn->IsAlive());
        conn->Close();
        EXPECT_EQ(owner.Messages().size(), 1u) << "one end only";
    }
}

}  // namespace
