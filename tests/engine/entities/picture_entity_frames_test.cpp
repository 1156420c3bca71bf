// Frame animations of picture sprites driven by the manual clock.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/entities/picture_entity.h"
#include "tests/engine/picture_test_images.h"

namespace {

constexpr int kPicture = 21;  // 4 frames, 100/200/300/400 ms

class AnimationFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        pictures.Add(kPicture, 4, 40, {100, 200, 300, 400});
        core = engine.GetCoreManager();
        core->SetClock(&clock);
        core->SetAnimInterval(30);
        core->NowMs();
        sprite = core->CreateEntity(BIT_SINGLE, "", 50, 50, 32, 40, 0.0, 0, 1, 1.0);
        BitSingle::SetImage(sprite, kPicture, 0, 0, 32, 40, kNoBackColor);
        sprite->AddToLayer(core->GetRenderer(), 2);
    }
    void TearDown() override {
        core->ClearRequests();
        while (core->GetQueuedCommandCount() > 0) FreeCommandData(core->PopCommand().data);
        core->SetClock(nullptr);
    }
    // Frame and end commands seen at each 10 ms step up to `until`.
    std::vector<std::pair<uint32_t, int>> Run(uint32_t until, std::vector<int>* frames) {
        std::vector<std::pair<uint32_t, int>> ends;
        for (uint32_t t = 10; t <= until; t += 10) {
            clock.Set(kStart + t);
            core->UpdateRequests();
            frames->push_back(BitSingle::GetFrame(sprite));
            while (core->GetQueuedCommandCount() > 0) {
                EngineCommand c = core->PopCommand();
                ends.push_back({t, c.code});
                FreeCommandData(c.data);
            }
        }
        return ends;
    }
    static EngineCommand End(int code) {
        EngineCommand c;
        c.code = code;
        return c;
    }
    // Expected frame at each 10 ms step when the first call is at `first`
    // and the frames then follow their durations cyclically, each change
    // landing on the tick its predecessor's duration asked for.
    static int FrameAt(uint32_t t, uint32_t first) {
        if (t < first + 100) return 0;
        uint32_t r = (t - first) % 1000;
        const uint32_t sums[] = {100, 300, 600, 1000};
        for (int i = 0; i < 4; ++i)
            if (r < sums[i]) return i;
        return 0;
    }

    static constexpr uint32_t kStart = 5000;
    FakePictures pictures;
    ManualClock clock{kStart};
    EngineSystem engine;
    CoreManager* core = nullptr;
    Entity* sprite = nullptr;
};

TEST_F(AnimationFramesTest, PlaysByDurationsAndLoops) {
    ASSERT_NE(engine.AnimateFrames(sprite, 0, -1, 0, 0, End(77)), 0u);
    std::vector<int> frames;
    auto ends = Run(2500, &frames);
    EXPECT_TRUE(ends.empty());
    // First call at 100 (the start frame's duration), then a tick whenever
    // the shown frame's duration has passed.
    for (uint32_t i = 0; i < frames.size(); ++i) {
        uint32_t t = 10 * (i + 1);
        EXPECT_EQ(frames[i], FrameAt(t, 100)) << t;
    }
}

TEST_F(AnimationFramesTest, ForADurationThenTheEndCommand) {
    engine.AnimateFrames(sprite, 2, 1500, 0, 0, End(78));
    std::vector<int> frames;
    auto ends = Run(2500, &frames);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].second, 78);
    // First call at 100; done at the first due tick more than 1500 ms later.
    EXPECT_GT(ends[0].first, 1600u);
    EXPECT_LE(ends[0].first, 1600u + 400u);
    EXPECT_EQ(core->GetRequestCount(), 0);
}

TEST_F(AnimationFramesTest, SingleStepsAndJump) {
    engine.AnimateFrames(sprite, 1, 3, 1, 0, End(79));  // start at frame 1 (200 ms)
    std::vector<int> frames;
    auto ends = Run(1500, &frames);
    // Steps at 200 (to 2), 500 (to 3), 900 (to 0, done).
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, 900u);
    EXPECT_EQ(frames[19], 2);  // t = 200
    EXPECT_EQ(frames[49], 3);  // t = 500
    EXPECT_EQ(frames.back(), 0);
    engine.AnimateFrames(sprite, 3, 0x20002, 0, 0, End(80));
    frames.clear();
    clock.Set(kStart + 1500);
    ends = Run(100, &frames);
    EXPECT_EQ(BitSingle::GetFrame(sprite), 2);
}

TEST_F(AnimationFramesTest, SpriteWithoutPictureEndsAtOnce) {
    BitSingle::SetImage(sprite, 0, 0, 0, 32, 40, kNoBackColor);
    engine.AnimateFrames(sprite, 0, -1, 0, 0, End(81));
    std::vector<int> frames;
    auto ends = Run(100, &frames);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].second, 81);
}

}  // namespace
