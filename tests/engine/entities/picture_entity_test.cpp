// Single-picture sprites: frames by index and by time, durations.
#include <gtest/gtest.h>

#include "engine/core/core_manager.h"
#include "engine/entities/picture_entity.h"
#include "tests/engine/picture_test_images.h"

namespace {

constexpr int kTimed = 7;    // 4 frames of 40 rows, 100/200/300/400 ms
constexpr int kUntimed = 8;  // 4 frames, no durations
constexpr int kZero = 9;     // 3 frames whose durations sum to 0
constexpr int kEmpty = 10;   // 0 frames

// Each test registers the four fake pictures by id in SetUp, and Sprite then builds BIT_SINGLE
// entities that refer to them by that id; the tests use id 0, which is never registered, as a
// sprite with no picture.
class PictureSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        pictures.Add(kTimed, 4, 40, {100, 200, 300, 400});
        pictures.Add(kUntimed, 4, 40);
        pictures.Add(kZero, 3, 40, {0, 0, 0});
        pictures.Add(kEmpty, 0, 40);
    }
    // Places a 32 x 40 sprite at 50,50, points it at frame 0 of the picture with no back colour,
    // and adds it to layer 2 of the core's renderer.
    Entity* Sprite(int picture) {
        Entity* e = core.CreateEntity(BIT_SINGLE, "", 50, 50, 32, 40, 0.0, 0, 1, 1.0);
        BitSingle::SetImage(e, picture, 0, 0, 32, 40, kNoBackColor);
        e->AddToLayer(core.GetRenderer(), 2);
        return e;
    }
    FakePictures pictures;
    CoreManager core;
};

// SetPicture overrides what SetImage stored: the kind block holds the picture id as resource, the
// 20 x 30 size and the back colour in extra, while the 3,4 source offset goes to the sprite's own
// data and the frame restarts at 0. SetBackColour writes straight into that same extra field.
TEST_F(PictureSpriteTest, SetImageFillsTheKindBlock) {
    Entity* e = Sprite(kTimed);
    BitSingle::SetPicture(e, kTimed, 3, 4, 20, 30, 12345, RGB(1, 2, 3));
    const EntityKindBlock* block = e->GetKindBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->kind, BIT_SINGLE);
    EXPECT_EQ(block->resource, static_cast<uintptr_t>(kTimed));
    EXPECT_EQ(block->width, 20);
    EXPECT_EQ(block->height, 30);
    EXPECT_EQ(block->extra, static_cast<int>(RGB(1, 2, 3)));
    const SinglePictureData* d = BitSingle::Data(e);
    EXPECT_EQ(d->sourceX, 3);
    EXPECT_EQ(d->sourceY, 4);
    EXPECT_EQ(d->frame, 0);
    EXPECT_EQ(BitSingle::GetBackColor(e), RGB(1, 2, 3));
    BitSingle::SetBackColor(e, RGB(9, 9, 9));
    EXPECT_EQ(block->extra, static_cast<int>(RGB(9, 9, 9)));
}

// SelectFrame takes the index modulo the frame count (5 mod 4 = 1), moves sourceY down one 40-row
// frame per index and returns the chosen frame's duration. 0x10003 keeps only its low 16 bits, 3,
// and NextFrame from frame 3 wraps to 0 and returns 100.
TEST_F(PictureSpriteTest, SelectFrameWrapsAndReturnsItsDuration) {
    Entity* e = Sprite(kTimed);
    EXPECT_EQ(BitSingle::SelectFrame(e, 5), 200);
    EXPECT_EQ(BitSingle::GetFrame(e), 1);
    EXPECT_EQ(BitSingle::Data(e)->sourceY, 40);
    EXPECT_EQ(BitSingle::Data(e)->sourceX, 0);
    EXPECT_EQ(BitSingle::SelectFrame(e, 0x10003), 400);  // taken as 16 bits
    EXPECT_EQ(BitSingle::GetFrame(e), 3);
    EXPECT_EQ(BitSingle::NextFrame(e), 100);
    EXPECT_EQ(BitSingle::GetFrame(e), 0);
}

// SumDurations(0, 3) adds frames 0 to 2: 100 + 200 + 300 = 600, and an end equal to the count
// gives 0. An untimed picture reports 100 ms per frame, so 4 x 100 = 400 in total, yet SelectFrame
// on it returns 0.
TEST_F(PictureSpriteTest, DurationQueries) {
    Entity* timed = Sprite(kTimed);
    Entity* untimed = Sprite(kUntimed);
    Entity* none = Sprite(0);
    EXPECT_EQ(BitSingle::SumDurations(timed, 0, 3), 600);
    EXPECT_EQ(BitSingle::SumDurations(timed, 0, 4), 0);  // end not below the count
    EXPECT_EQ(BitSingle::TotalDuration(timed), 1000);
    EXPECT_EQ(BitSingle::GetFrameDuration(untimed, 2), 100);
    EXPECT_EQ(BitSingle::SelectFrame(untimed, 2), 0);
    EXPECT_EQ(BitSingle::GetFrame(untimed), 2);
    EXPECT_EQ(BitSingle::TotalDuration(untimed), 400);
    EXPECT_EQ(BitSingle::GetFrameCount(none), 0);
    EXPECT_EQ(BitSingle::GetFrameDuration(none, 0), 0);
    EXPECT_EQ(BitSingle::SelectFrame(none, 1), 0);
}

// One row of the table: the time passed in, the frame expected afterwards and the expected return
// value.
struct AtTimeCase {
    uint32_t t;
    int frame;
    int result;
};

// Rows run in order on one sprite. A return of 0 comes with an unchanged frame: 99 keeps frame 0,
// the repeated 2350 keeps frame 2, and t = 0 also leaves frame 2 in place. A change returns the
// new frame's duration, e.g. 750 gives frame 3 and 400.
TEST_F(PictureSpriteTest, SelectFrameAtTimeTable) {
    // Running sums 100, 300, 600, 1000: the first sum above t mod 1000.
    const AtTimeCase cases[] = {
        {750, 3, 400},  {1000, 0, 100}, {99, 0, 0}, {100, 1, 200},
        {2350, 2, 300}, {2350, 2, 0},   {0, 2, 0},  {0xFFFFFFFFu, 1, 200},  // 4294967295 % 1000 = 295
    };
    Entity* e = Sprite(kTimed);
    BitSingle::SelectFrame(e, 1);
    for (const AtTimeCase& c : cases) {
        EXPECT_EQ(BitSingle::SelectFrameAtTime(e, c.t), c.result) << c.t;
        EXPECT_EQ(BitSingle::GetFrame(e), c.frame) << c.t;
    }
}

// Pictures whose durations sum to 0, and pictures with no frames, answer 0 to every query.
// SetImage on an ENTITY_PLAIN entity returns 0 and attaches no kind block.
TEST_F(PictureSpriteTest, DegeneratePicturesEndCleanly) {
    Entity* zero = Sprite(kZero);
    EXPECT_EQ(BitSingle::SelectFrameAtTime(zero, 500), 0);
    EXPECT_EQ(BitSingle::TotalDuration(zero), 0);
    Entity* empty = Sprite(kEmpty);
    EXPECT_EQ(BitSingle::SelectFrame(empty, 3), 0);
    EXPECT_EQ(BitSingle::NextFrame(empty), 0);
    EXPECT_EQ(BitSingle::SelectFrameAtTime(empty, 500), 0);
    Entity* plain = core.CreateEntity(ENTITY_PLAIN, "", 0, 0, 1, 1, 0.0, 0, 1, 1.0);
    EXPECT_EQ(BitSingle::SetImage(plain, kTimed, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(plain->GetKindBlock(), nullptr);
}

}  // namespace
