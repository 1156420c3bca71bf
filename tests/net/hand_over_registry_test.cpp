// The registry of blocks handed over in window messages, and the cap on the
// bytes of received messages waiting in queues.
#include "net/hand_over_registry.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/net_message_hand_over.h"

namespace {

// Two distinct kind tags. The registry keeps blocks of different kinds apart.
constexpr uint32_t kKindA = 0x41414141;
constexpr uint32_t kKindB = 0x42424242;

TEST(HandOverRegistryTest, ABlockIsTakenOnceUnderItsKindAndPartner) {
    HandOverRegistry registry;
    int block = 0, partner = 0, other = 0;
    // A null block is refused.
    EXPECT_FALSE(registry.Add(kKindA, nullptr, nullptr));
    // The last argument is the block's size in bytes, which Bytes sums per kind.
    ASSERT_TRUE(registry.Add(kKindA, &block, &partner, 12));
    EXPECT_FALSE(registry.Add(kKindB, &block, nullptr)) << "one entry per block";
    EXPECT_EQ(registry.Count(kKindA), 1u);
    EXPECT_EQ(registry.Bytes(kKindA), 12u);
    EXPECT_EQ(registry.Count(kKindB), 0u);
    // Another kind, another partner, or no partner: not this block.
    EXPECT_FALSE(registry.Take(kKindB, &block, &partner));
    EXPECT_FALSE(registry.Take(kKindA, &block, &other));
    EXPECT_FALSE(registry.Take(kKindA, &block, nullptr));
    // Swapping the block and the partner does not match either.
    EXPECT_FALSE(registry.Take(kKindA, &partner, &block));
    // Holds only looks, so the entry is still there for Take.
    EXPECT_TRUE(registry.Holds(kKindA, &block, &partner));
    size_t bytes = 0;
    // Take gives back the size registered with the block and removes the entry.
    EXPECT_TRUE(registry.Take(kKindA, &block, &partner, &bytes));
    EXPECT_EQ(bytes, 12u);
    EXPECT_FALSE(registry.Take(kKindA, &block, &partner)) << "taken once";
    EXPECT_EQ(registry.Count(kKindA), 0u);
}

TEST(HandOverRegistryTest, ForgedValuesAreNotTaken) {
    // What another process may post: any numbers at all.
    for (uintptr_t value : {uintptr_t(0), uintptr_t(1), uintptr_t(0x41414141), ~uintptr_t(0)})
        EXPECT_FALSE(TakeHandedOver(kKindA, reinterpret_cast<void*>(value), "test"));
    MessageEnvelope* envelope = nullptr;
    MessageRecord* record = nullptr;
    // On failure both outputs stay null.
    EXPECT_FALSE(TakeNetMessage(WPARAM(0x41414141), LPARAM(0x42424242), &envelope, &record));
    EXPECT_EQ(envelope, nullptr);
    EXPECT_EQ(record, nullptr);
}

// Makes a record with a zero-filled buffer of the given size, or no buffer for size 0. The caller
// either hands it over or frees it with FreeNetMessage.
MessageRecord* NewRecord(size_t bytes) {
    auto* record = new MessageRecord();
    record->id = 211025;
    record->length = int32_t(bytes);
    record->data = bytes ? new uint8_t[bytes]() : nullptr;
    return record;
}

TEST(NetMessageHandOverTest, AMessageTravelsOnceAndCountsItsBytesMeanwhile) {
    size_t before = PendingNetMessageBytes();
    auto* envelope = new MessageEnvelope();
    MessageRecord* record = NewRecord(100);
    ASSERT_TRUE(HandOverNetMessage(envelope, record));
    // While the pair is handed over, its bytes count toward the pending total.
    EXPECT_EQ(PendingNetMessageBytes(), before + NetMessageBytes(record));
    EXPECT_FALSE(HandOverNetMessage(envelope, record)) << "already handed over";
    MessageEnvelope* e = nullptr;
    MessageRecord* r = nullptr;
    // The envelope with another record (or the reverse) is not the pair.
    EXPECT_FALSE(TakeNetMessage(WPARAM(envelope), LPARAM(envelope), &e, &r));
    // Take needs the exact envelope and record that were handed over together, and it leaves both
    // to the caller to free.
    ASSERT_TRUE(TakeNetMessage(WPARAM(envelope), LPARAM(record), &e, &r));
    EXPECT_EQ(e, envelope);
    EXPECT_EQ(r, record);
    // Taking the pair releases its bytes from the pending total.
    EXPECT_EQ(PendingNetMessageBytes(), before);
    EXPECT_FALSE(TakeNetMessage(WPARAM(envelope), LPARAM(record), &e, &r));
    FreeNetMessage(e, r);
}

TEST(NetMessageHandOverTest, BeyondTheCapMessagesAreRefused) {
    size_t before = PendingNetMessageBytes();
    std::vector<std::pair<MessageEnvelope*, MessageRecord*>> held;
    // Messages of the largest size until the cap refuses one.
    for (int i = 0; i < 64; ++i) {
        auto* envelope = new MessageEnvelope();
        MessageRecord* record = NewRecord(kMaxMessageBytes);
        if (!HandOverNetMessage(envelope, record)) {
            // A refused pair is not registered, so it stays the caller's to free.
            FreeNetMessage(envelope, record);
            break;
        }
        held.emplace_back(envelope, record);
    }
    EXPECT_LT(held.size(), 64u);
    EXPECT_LE(PendingNetMessageBytes(), kMaxPendingNetBytes);
    // The refusal was decided on the pending total: one more message of that size would pass the
    // cap.
    EXPECT_GT(PendingNetMessageBytes() + NetMessageBytes(held.back().second), kMaxPendingNetBytes);
    // Once one is taken, a small message fits again.
    MessageEnvelope* e = nullptr;
    MessageRecord* r = nullptr;
    ASSERT_TRUE(TakeNetMessage(WPARAM(held.back().first), LPARAM(held.back().second), &e, &r));
    FreeNetMessage(e, r);
    held.pop_back();
    auto* envelope = new MessageEnvelope();
    MessageRecord* record = NewRecord(16);
    // The room freed by taking one message lets a 16-byte message in.
    ASSERT_TRUE(HandOverNetMessage(envelope, record));
    held.emplace_back(envelope, record);
    // Every pair still held is taken and freed, so the process-wide pending total returns to where
    // the test started.
    for (auto& pair : held) {
        ASSERT_TRUE(TakeNetMessage(WPARAM(pair.first), LPARAM(pair.second), &e, &r));
        FreeNetMessage(e, r);
    }
    EXPECT_EQ(PendingNetMessageBytes(), before);
}

TEST(NetMessageHandOverTest, APostThatFailsFreesAndForgets) {
    size_t before = PendingNetMessageBytes();
    // The registry is a process-wide instance, so counts are compared with their values from
    // before the test.
    size_t count = HandOverRegistry::Instance().Count(kHandOverNetMessage);
    // No such thread: the post fails, the pair is freed (a leak checker would
    // see a second free) and nothing stays registered.
    EXPECT_FALSE(PostNetMessage(nullptr, 0xFFFFFFF0u, new MessageEnvelope(), NewRecord(8)));
    // Thread id 0 fails the same way.
    EXPECT_FALSE(PostNetMessage(nullptr, 0, new MessageEnvelope(), NewRecord(8)));
    EXPECT_EQ(PendingNetMessageBytes(), before);
    EXPECT_EQ(HandOverRegistry::Instance().Count(kHandOverNetMessage), count);
}

TEST(HandOverTest, PostedBlocksReachTheWindowAndFailedPostsStayTheCallers) {
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    int block = 0;
    // On success the block's address travels in wParam and stays registered under kKindA until it
    // is taken.
    ASSERT_TRUE(PostHandedOver(window, WM_APP + 7, kKindA, &block));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, window, WM_APP + 7, WM_APP + 7, PM_REMOVE));
    EXPECT_TRUE(TakeHandedOver(kKindA, reinterpret_cast<void*>(msg.wParam), "test"));
    DestroyWindow(window);
    // Posting to a destroyed window fails and leaves nothing registered, so the block is still the
    // caller's.
    EXPECT_FALSE(PostHandedOver(window, WM_APP + 7, kKindA, &block)) << "the window is gone";
    EXPECT_FALSE(HandOverRegistry::Instance().Holds(kKindA, &block, nullptr));
}

}  // namespace
