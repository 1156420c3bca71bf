// The move history: which echoes are kept, how much of a body, and bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/fixtures/guarded_buffer.h"
#include "tests/game/scene_fixture.h"

namespace {

// Writes v as four little-endian bytes whatever the host byte order; the cast to uint32_t makes a
// negative value come out as its two's-complement bytes, so -1 gives FF FF FF FF.
void PutLE32(uint8_t* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

// Each byte holds its index plus one, so bodies up to 255 bytes have no zero byte and can be told
// apart from the record's zero fill; the chair word goes at offset 44 only when the body reaches
// 48 bytes, so Body(40, 0) carries no chair at all.
std::vector<uint8_t> Body(size_t size, int chairAt44) {
    std::vector<uint8_t> body(size);
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<uint8_t>(i + 1);
    if (size >= 48) PutLE32(&body[44], chairAt44);
    return body;
}

class SceneMoveHistoryTest : public ::testing::Test {
protected:
    // The own chair is 1, so bodies built with chairAt44 of 1 count as own moves and bodies built
    // with 0 do not.
    SceneMoveHistoryTest() { app_.header.chair = 1; }
    SceneTestApp app_;
    TestScene scene_;
};

TEST_F(SceneMoveHistoryTest, OnlyTheMoveEchoesAreRecorded) {
    struct Case {
        int id;
        bool recorded;
    } cases[] = {{221170, true},  {229080, true}, {229185, true},  {229190, true},  {229195, true},
                 {229197, true},  {229199, true}, {229160, false}, {229210, false}, {229565, false},
                 {229000, false}, {0, false},     {-1, false}};
    // One 64-byte body serves every case; its word at 44 is 0, which is not the own chair.
    const std::vector<uint8_t> body = Body(64, 0);
    size_t expected = 0;
    std::vector<int> others;
    // Each recorded id must land next in the history with a sequence equal to its 1-based
    // position, while each unrecorded id, including 0 and -1, must appear in scene_.otherEchoes in
    // the order it was sent.
    for (const Case& c : cases) {
        scene_.AppendMoveRecord(c.id, body.data(), body.size());
        if (c.recorded) {
            ++expected;
            ASSERT_EQ(expected, scene_.GetMoveHistory().Count()) << c.id;
            const MoveRecord* r = scene_.GetMoveHistory().At(expected - 1);
            EXPECT_EQ(c.id, r->echoId);
            EXPECT_EQ(static_cast<int>(expected), r->sequence);
        } else {
            others.push_back(c.id);
        }
    }
    EXPECT_EQ(expected, scene_.GetMoveHistory().Count());
    EXPECT_EQ(others, scene_.otherEchoes);
}

TEST_F(SceneMoveHistoryTest, KeepsTheFirst64BytesAndReadsNoFurther) {
    // A 96-byte draw body is cut at 64 bytes; a 48-byte 胡 body is read to its
    // end and no further (the byte after it faults); a short body and a null
    // one leave zeros.
    const std::vector<uint8_t> draw = Body(96, 1);
    const std::vector<uint8_t> hu = Body(48, 1);
    const std::vector<uint8_t> shortBody = Body(40, 0);
    GuardedBuffer guardedHu(hu.data(), hu.size());
    GuardedBuffer guardedShort(shortBody.data(), shortBody.size());
    scene_.AppendMoveRecord(229185, draw.data(), draw.size());
    scene_.AppendMoveRecord(229080, guardedHu.data(), guardedHu.size());
    scene_.AppendMoveRecord(229190, guardedShort.data(), guardedShort.size());
    // A null body with a nonzero size still produces a record, and that record's body is all
    // zeros.
    scene_.AppendMoveRecord(229195, nullptr, 48);

    const MoveHistory& h = scene_.GetMoveHistory();
    ASSERT_EQ(4u, h.Count());
    EXPECT_EQ(0, std::memcmp(draw.data(), h.At(0)->body, kMoveBodyBytes));
    EXPECT_EQ(0, std::memcmp(hu.data(), h.At(1)->body, hu.size()));
    EXPECT_EQ(0, std::memcmp(shortBody.data(), h.At(2)->body, shortBody.size()));
    for (size_t i = hu.size(); i < kMoveBodyBytes; ++i) EXPECT_EQ(0, h.At(1)->body[i]) << i;
    for (size_t i = shortBody.size(); i < kMoveBodyBytes; ++i) EXPECT_EQ(0, h.At(2)->body[i]) << i;
    for (size_t i = 0; i < kMoveBodyBytes; ++i) EXPECT_EQ(0, h.At(3)->body[i]) << i;
    // The words after the body stay zero even though the source body ran past 64 bytes.
    EXPECT_EQ(0, h.At(0)->unused[0]);
    EXPECT_EQ(0, h.At(0)->unused[1]);
    // Own moves: the word at 44 is the own chair, in bodies that hold it.
    EXPECT_EQ(2, h.GetOwnMoveCount());
}

// The fixture's profile and scene are not involved here; a bare history starts empty, so At(0)
// gives null.
TEST_F(SceneMoveHistoryTest, BoundsAndClearing) {
    MoveHistory h;
    EXPECT_EQ(nullptr, h.At(0));
    const std::vector<uint8_t> body = Body(48, 3);
    // The last argument, 3, matches the word at 44, so every append counts as an own move; once
    // capacity is reached the next append returns false and leaves the count and the last sequence
    // unchanged.
    for (size_t i = 0; i < kMoveHistoryCapacity; ++i) ASSERT_TRUE(h.Append(229080, body.data(), 48, 3));
    EXPECT_FALSE(h.Append(229080, body.data(), 48, 3));
    EXPECT_EQ(kMoveHistoryCapacity, h.Count());
    EXPECT_NE(nullptr, h.At(kMoveHistoryCapacity - 1));
    EXPECT_EQ(nullptr, h.At(kMoveHistoryCapacity));
    EXPECT_EQ(static_cast<int>(kMoveHistoryCapacity), h.At(kMoveHistoryCapacity - 1)->sequence);
    EXPECT_EQ(static_cast<int>(kMoveHistoryCapacity), h.GetOwnMoveCount());

    // Clear resets the count, the sequence and the own count together, so the next append starts
    // again at sequence 1.
    h.Clear();
    EXPECT_EQ(0u, h.Count());
    EXPECT_EQ(0, h.GetSequence());
    EXPECT_EQ(0, h.GetOwnMoveCount());
    EXPECT_EQ(nullptr, h.At(0));
    // The body's word at 44 is still 3, but the last argument is 0, so this record is not counted
    // as own.
    ASSERT_TRUE(h.Append(229185, body.data(), 48, 0));
    EXPECT_EQ(1, h.At(0)->sequence);
    EXPECT_EQ(0, h.GetOwnMoveCount());
}

// With three players, chair 2 maps to view 0, chair 0 to view 2 and chair 1 to view 3, and
// NextChair and PrevChair wrap around the player count; after switching to four players,
// PrevChair(0) becomes 3.
TEST_F(SceneMoveHistoryTest, SeatAccessorsUseTheScenesPlayerCount) {
    scene_.SetPlayerCount(3);
    EXPECT_EQ(0, scene_.ViewOfChair(2));
    EXPECT_EQ(2, scene_.ViewOfChair(0));
    EXPECT_EQ(3, scene_.ViewOfChair(1));
    EXPECT_EQ(0, scene_.NextChair(2));
    EXPECT_EQ(2, scene_.PrevChair(0));
    scene_.SetPlayerCount(4);
    EXPECT_EQ(0, scene_.PrevChair(1));
    EXPECT_EQ(3, scene_.PrevChair(0));
    EXPECT_EQ(1, scene_.ViewOfChair(3));
}

}  // namespace
