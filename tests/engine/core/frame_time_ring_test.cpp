// The frame gate across clock values, and the average frame time.
#include <gtest/gtest.h>

#include "engine/core/core_manager.h"
#include "engine/core/frame_time_ring.h"

namespace {

TEST(FrameGate, AdmitsAFrameAfterExactlyOneInterval) {
    ManualClock clock(1000);
    CoreManager core;
    core.SetClock(&clock);
    core.SetAnimInterval(30);
    ASSERT_EQ(core.IsFrameDue(), 1);  // 1000 - 0 >= 30
    clock.Advance(29);
    EXPECT_EQ(core.IsFrameDue(), 0);
    clock.Advance(1);
    EXPECT_EQ(core.IsFrameDue(), 1);
    EXPECT_EQ(core.GetLastNowMs(), 1030u);
}

TEST(FrameGate, ClockWrapNeverStallsFrames) {
    struct Case {
        uint32_t last;  // time of the admitted frame
        uint32_t next;  // reading after the wrap
        int due;
    } cases[] = {
        {0xFFFFFFF0u, 0x0000000Eu, 1},  // 30 ms later, across the wrap
        {0xFFFFFFF0u, 0x0000000Du, 0},  // 29 ms later
        {0xFFFFFFFFu, 0x0000001Du, 1},  // from the very last value
        {0xFFFFFFE2u, 0x00000000u, 1},  // lands on 0
    };
    for (const Case& c : cases) {
        ManualClock clock(c.last);
        CoreManager core;
        core.SetClock(&clock);
        core.SetAnimInterval(30);
        ASSERT_EQ(core.IsFrameDue(), 1);
        clock.Set(c.next);
        EXPECT_EQ(core.IsFrameDue(), c.due) << std::hex << c.last << " -> " << c.next;
    }
}

TEST(FrameGate, TheCoreStartsAtFortyMilliseconds) {
    ManualClock clock(40);
    CoreManager core;
    core.SetClock(&clock);
    EXPECT_EQ(core.GetAnimInterval(), 40u);
    EXPECT_EQ(core.IsFrameDue(), 1);
    clock.Advance(39);
    EXPECT_EQ(core.IsFrameDue(), 0);
}

TEST(FrameTimes, AverageOfFewerThanAHundredFramesDividesByAHundred) {
    FrameTimeRing ring;
    EXPECT_EQ(ring.Average(), 0);
    for (int i = 0; i < 10; ++i) ring.Add(35);  // 350 / 100
    EXPECT_EQ(ring.Average(), 3);
    for (int i = 0; i < 90; ++i) ring.Add(10);  // 350 + 900
    EXPECT_EQ(ring.Average(), 12);
    for (int i = 0; i < 10; ++i) ring.Add(110);  // the 35s are overwritten: 1100 + 900
    EXPECT_EQ(ring.Average(), 20);
}

}  // namespace
