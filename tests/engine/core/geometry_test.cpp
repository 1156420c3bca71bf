// Segment contact, point turning and the turned-rectangle test.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/geometry.h"

namespace {

TEST(SegmentsCross, Table) {
    struct Case {
        double ax, ay, bx, by, cx, cy, dx, dy;
        int expect;
    } cases[] = {
        {0, 0, 10, 10, 0, 10, 10, 0, kSegmentsCross},  // an X
        {0, 0, 10, 0, 5, 0, 5, 5, kSegmentsTouch},     // end of CD on AB
        {0, 0, 10, 0, 0, 5, 10, 5, kSegmentsApart},    // parallel, apart
        {0, 0, 10, 0, 5, 0, 15, 0, kSegmentsTouch},    // collinear overlap
        {0, 0, 10, 0, 11, 0, 15, 0, kSegmentsApart},   // collinear, apart
        {0, 0, 10, 0, 10, 0, 20, 5, kSegmentsTouch},   // ends meet
        {0, 0, 10, 0, 5, 1, 5, 5, kSegmentsApart},     // T that stops short
        {5, -5, 5, 5, 0, 0, 10, 0, kSegmentsCross},    // the other way round
        {0, 0, 4, 4, 5, 5, 9, 9, kSegmentsApart},      // same line, gap
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentsCross(c.ax, c.ay, c.bx, c.by, c.cx, c.cy, c.dx, c.dy), c.expect)
            << c.ax << "," << c.ay << "-" << c.bx << "," << c.by << " / " << c.cx << "," << c.cy << "-"
            << c.dx << "," << c.dy;
    }
}

TEST(SegmentsCross, WritesCrossingPoint) {
    PointD at = {-1, -1};
    ASSERT_EQ(SegmentsCross(0, 0, 10, 10, 0, 10, 10, 0, &at), kSegmentsCross);
    EXPECT_NEAR(at.x, 5, 1e-9);
    EXPECT_NEAR(at.y, 5, 1e-9);
    ASSERT_EQ(SegmentsCross(0, 0, 8, 0, 2, -2, 2, 6, &at), kSegmentsCross);
    EXPECT_NEAR(at.x, 2, 1e-9);
    EXPECT_NEAR(at.y, 0, 1e-9);
}

TEST(RotatePoint, QuarterTurnBothWays) {
    PointI p = RotatePoint(10, 0, 0, 0, 90, 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 10);
    p = RotatePoint(10, 0, 0, 0, 90, 1);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, -10);
    // About another centre; angle 0 leaves the point alone.
    p = RotatePoint(15, 7, 5, 7, 90, 0);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 17);
    p = RotatePoint(3, -4, 100, 100, 0, 1);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, -4);
}

TEST(RotatePoint, RoundsHalfAwayFromZero) {
    // 60 degrees: (1, 0) -> (0.5, 0.866) turned with flag 0; halves round outward.
    PointD f = RotatePointF(1, 0, 0, 0, 60, 0);
    EXPECT_EQ(f.x, 1.0);  // 0.50000... rounds up
    EXPECT_EQ(f.y, 1.0);
    f = RotatePointF(-1, 0, 0, 0, 60, 0);
    EXPECT_EQ(f.x, -1.0);  // -0.5 rounds to -1
    EXPECT_EQ(f.y, -1.0);
    // Flag 0 and flag 1 undo each other for exact quarter turns.
    PointI a = RotatePoint(7, -3, 2, 2, 180, 0);
    PointI b = RotatePoint(a.x, a.y, 2, 2, 180, 1);
    EXPECT_EQ(b.x, 7);
    EXPECT_EQ(b.y, -3);
}

TEST(PointInTurnedRect, EdgesAreOutside) {
    // 10 x 6 at (50, 50): halves 5 and 3, strict on both sides.
    EXPECT_TRUE(PointInTurnedRect(54, 52, 50, 50, 10, 6, 0));
    EXPECT_FALSE(PointInTurnedRect(55, 50, 50, 50, 10, 6, 0));
    EXPECT_FALSE(PointInTurnedRect(45, 50, 50, 50, 10, 6, 0));
    EXPECT_FALSE(PointInTurnedRect(50, 53, 50, 50, 10, 6, 0));
    EXPECT_TRUE(PointInTurnedRect(46, 48, 50, 50, 10, 6, 0));
    // Odd size: (w + 1) / 2 = 4 for w = 7.
    EXPECT_TRUE(PointInTurnedRect(53, 50, 50, 50, 7, 7, 0));
    EXPECT_FALSE(PointInTurnedRect(54, 50, 50, 50, 7, 7, 0));
}

TEST(PointInTurnedRect, QuarterTurnSwapsExtents) {
    // Turned a quarter, a 20 x 4 bar stands upright.
    EXPECT_TRUE(PointInTurnedRect(50, 58, 50, 50, 20, 4, 90));
    EXPECT_FALSE(PointInTurnedRect(58, 50, 50, 50, 20, 4, 90));
    EXPECT_TRUE(PointInTurnedRect(58, 50, 50, 50, 20, 4, 0));
}

}  // namespace
