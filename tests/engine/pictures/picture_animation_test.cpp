// Frame-list animations against the clock, and mirrors.
#include <gtest/gtest.h>

#include "engine/core/core_manager.h"
#include "engine/pictures/picture_animation.h"

namespace {

class PictureAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Four frames of 250 ms cut from picture 5, 20 x 30 each.
        BuildStripFrames(&list, 4, 5, 20, 30, 250);
        list.frameWidth = 20;
        list.frameHeight = 30;
        // The animation entity matches one frame, 20 x 30.
        anim = core.CreateEntity(ENTITY_ANIMATION, "", 0, 0, 20, 30, 0.0, 0, 1, 1.0);
    }
    void TearDown() override {
        // The entities are cleared before the frame arrays they use are freed. delete[] on
        // second's null frames does nothing.
        core.Clear();
        delete[] list.frames;
        delete[] second.frames;
    }
    CoreManager core;
    AnimationFrameList list = {};
    AnimationFrameList second = {};
    Entity* anim = nullptr;
};

TEST_F(PictureAnimationTest, StripFramesAndKindBlock) {
    // Frames are cut left to right, so frame 3 starts at 3 * 20 = 60.
    EXPECT_EQ(list.frames[3].x, 60);
    EXPECT_EQ(list.frames[3].y, 0);
    ASSERT_EQ(AnimationEntity::Create(anim, &list, 1.0, ANIM_PLAYING), kAnimationDone);
    // Create sets total to 4 frames x 250 ms = 1000.
    EXPECT_EQ(list.total, 1000);
    const EntityKindBlock* block = anim->GetKindBlock();
    EXPECT_EQ(block->kind, ENTITY_ANIMATION);
    EXPECT_EQ(block->resource, 5u);
    EXPECT_EQ(block->width, 20);
    EXPECT_EQ(block->height, 30);
}

// t is the time after the first Advance at 1000, followed by the expected return value and frame
// index.
struct TimeCase {
    uint32_t t;
    int result;
    int index;
};

TEST_F(PictureAnimationTest, OneListEndsOnceItsTotalHasPassed) {
    AnimationEntity::Create(anim, &list, 1.0, ANIM_PLAYING);
    // At 249 ms the frame is still 0 and at 250 ms it is 1. At 1000 ms, which equals total, the
    // list ends with result 0 and index 0.
    const TimeCase cases[] = {{0, 1, 0}, {249, 1, 0}, {250, 1, 1}, {999, 1, 3}, {1000, 0, 0}};
    for (const TimeCase& c : cases) {
        EXPECT_EQ(AnimationEntity::Advance(anim, 1000 + c.t), c.result) << c.t;
        EXPECT_EQ(AnimationEntity::Data(anim)->index, c.index) << c.t;
    }
    EXPECT_EQ(AnimationEntity::IsPlaying(anim), 0);
}

TEST_F(PictureAnimationTest, SpeedTwoPlaysInHalfTheTime) {
    AnimationEntity::Create(anim, &list, 2.0, ANIM_PLAYING);
    EXPECT_EQ(AnimationEntity::Advance(anim, 1000), 1);
    // At speed 2, 499 ms counts as 998 ms, which falls in frame 3. At 500 ms it reaches 1000 and
    // ends.
    EXPECT_EQ(AnimationEntity::Advance(anim, 1499), 1);
    EXPECT_EQ(AnimationEntity::Data(anim)->index, 3);
    EXPECT_EQ(AnimationEntity::Advance(anim, 1500), 0);
}

TEST_F(PictureAnimationTest, RewindSignalsAndStaysStoppedUntilPlayed) {
    AnimationEntity::Create(anim, &list, 1.0, ANIM_PLAYING | ANIM_REWIND | ANIM_REWIND_SIGNAL);
    AnimationEntity::Advance(anim, 1000);
    // With both rewind flags, reaching the total returns kAnimationRewound once; after that the
    // animation reports stopped until Play is called.
    EXPECT_EQ(AnimationEntity::Advance(anim, 2000), kAnimationRewound);
    EXPECT_EQ(AnimationEntity::Advance(anim, 2100), kAnimationStopped);
    EXPECT_EQ(AnimationEntity::Advance(anim, 3000), kAnimationStopped);
    AnimationEntity::Play(anim);
    // Play restarts at frame 0, and 250 ms later it is on frame 1.
    EXPECT_EQ(AnimationEntity::Advance(anim, 3100), 1);
    EXPECT_EQ(AnimationEntity::Data(anim)->index, 0);
    EXPECT_EQ(AnimationEntity::Advance(anim, 3350), 1);
    EXPECT_EQ(AnimationEntity::Data(anim)->index, 1);
}

TEST_F(PictureAnimationTest, PausedFiveSecondsResumesOnItsFrame) {
    AnimationEntity::Create(anim, &list, 1.0, ANIM_PLAYING);
    AnimationEntity::Advance(anim, 1000);
    EXPECT_EQ(AnimationEntity::Advance(anim, 1600), 1);
    // 600 ms into the list falls in frame 2, which covers 500 to 749 ms.
    EXPECT_EQ(AnimationEntity::Data(anim)->index, 2);
    AnimationEntity::Data(anim)->flags &= ~ANIM_PLAYING;
    for (uint32_t t = 1600; t <= 6600; t += 500)
        EXPECT_EQ(AnimationEntity::Advance(anim, t), kAnimationStopped);
    AnimationEntity::Play(anim);
    EXPECT_EQ(AnimationEntity::Advance(anim, 6600), 1);
    EXPECT_EQ(AnimationEntity::Data(anim)->index, 2);
    // The 5000 ms spent without ANIM_PLAYING does not count, so play resumes on frame 2 at x = 2 *
    // 20.
    EXPECT_EQ(AnimationEntity::Data(anim)->x, 40);
}

TEST_F(PictureAnimationTest, ChainAndReplayOfTheLastList) {
    BuildStripFrames(&second, 2, 6, 20, 30, 100);
    list.next = &second;
    AnimationEntity::Create(anim, &list, 1.0, ANIM_PLAYING | ANIM_REPLAY_LAST);
    AnimationEntity::Advance(anim, 1000);
    // 1050 ms is 50 ms past the first list's total of 1000, so the chain has moved to picture 6,
    // frame 0.
    EXPECT_EQ(AnimationEntity::Advance(anim, 2050), 1);
    EXPECT_EQ(AnimationEntity::Data(anim)->pictureId, 6);
    EXPECT_EQ(AnimationEntity::Data(anim)->index, 0);
    EXPECT_EQ(AnimationEntity::Advance(anim, 2150), 1);  // second list: 200 ms a pass
    EXPECT_EQ(AnimationEntity::Data(anim)->index, 1);
    EXPECT_EQ(AnimationEntity::Advance(anim, 5010), 1);  // replayed for ever
    EXPECT_EQ(AnimationEntity::Data(anim)->pictureId, 6);
}

TEST_F(PictureAnimationTest, ReplayedListOfTotalZeroEndsCleanly) {
    // Durations of 0 give a total of 0. The list ends at once and then stays stopped rather than
    // replaying.
    BuildStripFrames(&second, 3, 6, 20, 30, 0);
    AnimationEntity::Create(anim, &second, 1.0, ANIM_PLAYING | ANIM_REPLAY_LAST);
    EXPECT_EQ(AnimationEntity::Advance(anim, 1000), 0);
    EXPECT_EQ(AnimationEntity::Advance(anim, 9000), kAnimationStopped);
}

TEST_F(PictureAnimationTest, MirrorTakesItsSourceButNotAMirror) {
    Entity* source = core.CreateEntity(ENTITY_PLAIN, "", 10, 10, 44, 22, 30.0, 0, 1, 0.5);
    source->AddToLayer(core.GetRenderer(), 2);
    Entity* mirror = core.CreateEntity(ENTITY_MIRROR, "", 100, 100, 1, 1, 0.0, 0, 1, 1.0);
    Entity* other = core.CreateEntity(ENTITY_MIRROR, "", 0, 0, 1, 1, 0.0, 0, 1, 1.0);
    EXPECT_EQ(MirrorEntity::SetSource(mirror, nullptr, 1), 0);
    // A null source is refused. A valid source is copied in size, angle and alpha, and the mirror
    // keeps its own position.
    ASSERT_EQ(MirrorEntity::SetSource(mirror, source, 1), 1);
    EXPECT_EQ(MirrorEntity::Data(mirror)->sourceItem, static_cast<int>(source->GetItem()));
    EXPECT_EQ(MirrorEntity::Data(mirror)->sourceLayer, 2);
    EXPECT_EQ(mirror->GetWidth(), 44);
    EXPECT_EQ(mirror->GetAngle(), 30.0);
    EXPECT_EQ(mirror->GetAlpha(), 0.5);
    EXPECT_EQ(mirror->GetX(), 100);
    // A mirror cannot be the source of another mirror, and the refused entity is left with no kind
    // block.
    EXPECT_EQ(MirrorEntity::SetSource(other, mirror, 0), 0);
    EXPECT_EQ(other->GetKindBlock(), nullptr);
}

}  // namespace
