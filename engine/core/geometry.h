// Plane geometry for turned entities: segment contact, turning a point about
// a centre, and the point-in-turned-rectangle test. Free functions, no state.
#pragma once

// SegmentsCross answers.
constexpr int kSegmentsApart = 0;
constexpr int kSegmentsCross = 1;  // they cross at a point inside both
constexpr int kSegmentsTouch = 2;  // an end point lies on the other segment

// Orientation and touch tolerance.
constexpr double kGeometryTolerance = 1e-7;
// The engine's value of pi.
constexpr double kGeometryPi = 3.14159;

struct PointD {
    double x, y;
};

struct PointI {
    int x, y;
};

// Segment AB against segment CD; the crossing point goes to `at` when given.
int SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
                  PointD* at = nullptr);

// Turns (x, y) about (cx, cy) by `angle` degrees. Flag 0: clockwise on the
// screen (y grows downward), back into an item's own frame; non-zero: the
// opposite turn, the way items are drawn. Results rounded half away from zero.
PointI RotatePoint(int x, int y, int cx, int cy, double angle, int flag);
// The same rounded results as doubles.
PointD RotatePointF(double x, double y, double cx, double cy, double angle, int flag);

// Whether the integer point lies strictly inside the rectangle of centre
// (cx, cy), size w x h, turned by `angle` degrees.
bool PointInTurnedRect(int px, int py, int cx, int cy, int w, int h, double angle);

// Radius of the circle around a width x height box centred on its middle:
// the half sizes rounded up, the hypotenuse rounded to the nearest; 0 for an
// empty box.
int BoundingRadius(int width, int height);

// Half away from zero: 2.5 -> 3, -2.5 -> -3.
double GeometryRound(double v);
