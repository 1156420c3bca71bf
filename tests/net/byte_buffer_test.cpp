/*
 * Exercises ByteBuffer, which stores bytes with a capacity rounded up to whole kilobytes that
 * never shrinks. Append and Prepend add bytes at either end, Read and Discard take them from the
 * front, and Data points into the stored bytes. Each test builds its own buffer.
 */
#include "net/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(ByteBufferTest, CapacityGrowsInWholeKilobytes) {
    struct Case {
        size_t appended;
        size_t capacity;
    };
    // Capacity is the length rounded up to a multiple of 1024: 1025 bytes take 2048, and 5000
    // bytes take five kilobytes, 5120.
    const Case cases[] = {{1, 1024}, {1024, 1024}, {1025, 2048}, {2048, 2048}, {5000, 5120}};
    for (const Case& c : cases) {
        ByteBuffer b;
        std::vector<uint8_t> bytes(c.appended, 0x5A);
        ASSERT_EQ(b.Append(bytes.data(), bytes.size()), c.appended);
        EXPECT_EQ(b.Capacity(), c.capacity) << c.appended;
        EXPECT_EQ(b.Length(), c.appended);
    }
    // Growth follows the running total rather than each call: 1 byte plus 1024 more makes 1025, so
    // the capacity must reach 2048.
    ByteBuffer split;
    uint8_t one = 1;
    split.Append(&one, 1);
    std::vector<uint8_t> rest(1024, 2);
    split.Append(rest.data(), rest.size());
    EXPECT_EQ(split.Capacity(), 2048u);
}

TEST(ByteBufferTest, ResetKeepsCapacityAndNeverShrinks) {
    ByteBuffer b;
    EXPECT_EQ(b.Length(), 0u);
    b.Reset();
    EXPECT_EQ(b.Capacity(), 1024u);
    std::vector<uint8_t> big(3000, 7);
    b.Append(big.data(), big.size());
    // One byte is left stored, but the 3072 reached for 3000 bytes stays.
    b.Discard(2999);
    EXPECT_EQ(b.Capacity(), 3072u);
    b.Reset();
    EXPECT_EQ(b.Length(), 0u);
    EXPECT_EQ(b.Capacity(), 3072u);
}

TEST(ByteBufferTest, PrependPutsHeaderLengthAndDataInOrder) {
    ByteBuffer b;
    std::vector<uint8_t> data(100);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    b.Append(data.data(), data.size());
    const uint8_t length[4] = {100, 0, 0, 0};
    uint8_t header[16];
    std::memset(header, 0xEE, sizeof header);
    // The length goes in before the header because each prepend lands at the front, which leaves
    // header, length, data: 16 + 4 + 100 = 120 bytes.
    b.Prepend(length, 4);
    b.Prepend(header, 16);
    ASSERT_EQ(b.Length(), 120u);
    EXPECT_EQ(0, std::memcmp(b.Data(0), header, 16));
    EXPECT_EQ(0, std::memcmp(b.Data(16), length, 4));
    EXPECT_EQ(0, std::memcmp(b.Data(20), data.data(), 100));
}

TEST(ByteBufferTest, ReadAndDiscardTakeAtMostWhatIsStored) {
    ByteBuffer b;
    const uint8_t four[4] = {1, 2, 3, 4};
    b.Append(four, 4);
    uint8_t out[10] = {0};
    EXPECT_EQ(b.Read(out, 10), 4u);
    EXPECT_EQ(0, std::memcmp(out, four, 4));
    EXPECT_EQ(b.Length(), 0u);

    b.Append(four, 4);
    EXPECT_EQ(b.Discard(1), 1u);
    const uint8_t more[2] = {9, 8};
    b.Append(more, 2);
    const uint8_t expected[5] = {2, 3, 4, 9, 8};
    ASSERT_EQ(b.Length(), 5u);
    EXPECT_EQ(0, std::memcmp(b.Data(), expected, 5));
    EXPECT_EQ(b.Discard(100), 5u);
    EXPECT_EQ(b.Discard(1), 0u);
}

TEST(ByteBufferTest, DataBeyondTheStoredBytesIsNull) {
    ByteBuffer b;
    EXPECT_EQ(b.Data(), nullptr);
    const uint8_t two[2] = {1, 2};
    b.Append(two, 2);
    // Data(n) accepts n equal to the length, one past the last byte, and is null only beyond it.
    EXPECT_NE(b.Data(2), nullptr);
    EXPECT_EQ(b.Data(3), nullptr);
}

TEST(ByteBufferTest, OversizedAppendIsRefusedAndLeavesTheBufferAlone) {
    ByteBuffer b;
    const uint8_t two[2] = {1, 2};
    b.Append(two, 2);
    // Adding SIZE_MAX to the two stored bytes would overflow, so these calls return 0 and the
    // length stays at 2.
    EXPECT_EQ(b.Append(two, SIZE_MAX), 0u);
    EXPECT_EQ(b.Prepend(two, SIZE_MAX - 1), 0u);
    EXPECT_EQ(b.Length(), 2u);
    EXPECT_FALSE(b.Reserve(SIZE_MAX));
}

}  // namespace
