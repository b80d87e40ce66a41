#pragma once
// A Bezier path: a chain of cubic segments through its points. Segment i runs
// from P[i] to P[i+1] with the inner control points
//   C1 = P[0] + T[0] (first segment) or P[i] - T[i] (every later one),
//   C2 = P[i+1] + T[i+1],
// so the first point's tangent points along the path and every later
// point's tangent points back against it. The parameter runs from 0 to the
// number of points - 1; everything is evaluated in single precision.
//
//   Orv::CBezierPath p;
//   p.AddPointsF(0, 0, 30, 0);
//   p.AddPointsF(100, 0, -30, 0);
//   float angle;
//   Orv::TVec2f mid = p.GetPoint(0.5f, angle);  // (50, 0), angle 0
#include <irrlicht.h>

#include "data/records/BezierPath.h"

namespace Orv {

class CBezierPath : public Generated::MBezierPath {
public:
    typedef irr::core::vector2df TPoint;

    CBezierPath() = default;

    // The point at parameter t and, in angle, the direction of travel there
    // (radians). No point: (0, 0); one point: that point; angle 0 for both.
    // t is clamped to the segments, but a negative t extends the first one.
    TPoint GetPoint(float t, float& angle) const;

    void AddPointsV(const TPoint& point, const TPoint& tangent);
    void AddPointsF(float x, float y, float tx, float ty) { AddPointsV(TPoint(x, y), TPoint(tx, ty)); }

    // The path becomes a two-point path from start to target along which a
    // found item flies; its handles come from the start's height (or the
    // global random generator) and are clipped to the rectangle.
    void BuildFlyPath(const TPoint& start, const TPoint& target, const irr::core::rectf& clip);
    // Appends the point and its tangent after clipping the handle line from
    // point to point + tangent to the rectangle.
    void AddClippedPoint(const TPoint& point, const TPoint& tangent, const irr::core::rectf& clip);

private:
    // The tangent of point i; (0, 0) when the tangent list is shorter.
    TPoint Tangent(size_t i) const;
};

} // namespace Orv
