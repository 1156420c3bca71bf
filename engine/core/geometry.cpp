/*
 * Finds how two segments meet, turns points about a centre, and tests points against turned
 * rectangles. Every function takes plain coordinates and uses no shared state. Orientation tests
 * use kGeometryTolerance, and rounding is half away from zero.
 */
#include "engine/core/geometry.h"

#include <cmath>
#include <cstdint>

namespace {

// Sign of a cross product with the tolerance: +1 above it, 0 within it,
// -1 otherwise.
int Orientation(double q) {
    if (std::fabs(q) < kGeometryTolerance) return 0;
    return q > 0 ? 1 : -1;
}

// Gives twice the signed area of U, V and P. For example, U(0,0), V(2,0) and P(1,-1) give -2.
double Cross(double ux, double uy, double vx, double vy, double px, double py) {
    return (vx - ux) * (py - uy) - (vy - uy) * (px - ux);
}

// P lies between U and V (it is already known to be on their line).
bool Between(double px, double py, double ux, double uy, double vx, double vy) {
    // A dot product of (U-P) and (V-P) that is zero or negative places P between U and V. A P at
    // either end gives 0, so end points count.
    return (ux - px) * (vx - px) + (uy - py) * (vy - py) < kGeometryTolerance;
}

bool Opposite(int a, int b) { return (a == 1 && b == -1) || (a == -1 && b == 1); }

}  // namespace

double GeometryRound(double v) { return std::trunc(v > 0 ? v + 0.5 : v - 0.5); }

int SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
                  PointD* at) {
    const double qC = Cross(ax, ay, bx, by, cx, cy);
    const double qD = Cross(ax, ay, bx, by, dx, dy);
    const int o1 = Orientation(qC);
    const int o2 = Orientation(qD);
    const int o3 = Orientation(Cross(cx, cy, dx, dy, ax, ay));
    const int o4 = Orientation(Cross(cx, cy, dx, dy, bx, by));
    // A crossing needs the ends of each segment strictly on opposite sides of the other segment's
    // line.
    if (Opposite(o1, o2) && Opposite(o3, o4)) {
        if (at) {
            const double d = qD - qC;  // non-zero: the signs differ
            // For example, A(0,0), B(2,0), C(1,-1) and D(1,1) give qC -2, qD 2 and d 4, so the
            // crossing is at (1,0).
            at->x = (cx * qD - qC * dx) / d;
            at->y = (cy * qD - qC * dy) / d;
        }
        return kSegmentsCross;
    }
    // Collinear segments that overlap end up here and are reported as touching.
    if (o1 == 0 && Between(cx, cy, ax, ay, bx, by)) return kSegmentsTouch;
    if (o2 == 0 && Between(dx, dy, ax, ay, bx, by)) return kSegmentsTouch;
    if (o3 == 0 && Between(ax, ay, cx, cy, dx, dy)) return kSegmentsTouch;
    if (o4 == 0 && Between(bx, by, cx, cy, dx, dy)) return kSegmentsTouch;
    return kSegmentsApart;
}

PointD RotatePointF(double x, double y, double cx, double cy, double angle, int flag) {
    // A zero angle returns the point as given, without rounding.
    if (angle == 0) return {x, y};
    const double a = angle * kGeometryPi / 180;
    const double c = std::cos(a), s = std::sin(a);
    const double dx = x - cx, dy = y - cy;
    // For example, at 90 degrees with flag 0, a point one unit right of the centre moves one unit
    // below it.
    if (flag == 0) return {cx + GeometryRound(dx * c - dy * s), cy + GeometryRound(dx * s + dy * c)};
    return {cx + GeometryRound(dx * c + dy * s), cy + GeometryRound(dy * c - dx * s)};
}

PointI RotatePoint(int x, int y, int cx, int cy, double angle, int flag) {
    const PointD p = RotatePointF(x, y, cx, cy, angle, flag);
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

bool PointInTurnedRect(int px, int py, int cx, int cy, int w, int h, double angle) {
    if (angle != 0) {
        const PointI p = RotatePoint(px, py, cx, cy, angle, 0);
        px = p.x;
        py = p.y;
    }
    // The half sizes round up. For example, w 5 gives hw 3, so five columns, cx-2 to cx+2, pass. w
    // 4 gives hw 2, so only three columns pass.
    const int hw = (w + 1) / 2, hh = (h + 1) / 2;
    return cx - hw < px && px < cx + hw && cy - hh < py && py < cy + hh;
}

int BoundingRadius(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    // The squares are taken in 64 bits so they cannot overflow. For example, 3 x 4 gives half
    // sizes 2 and 2, and sqrt(8) rounds to 3.
    const int64_t hw = (static_cast<int64_t>(width) + 1) / 2;
    const int64_t hh = (static_cast<int64_t>(height) + 1) / 2;
    return static_cast<int>(std::sqrt(static_cast<double>(hw * hw + hh * hh)) + 0.5);
}
