#include "data/BezierPath.h"

#include <algorithm>
#include <cmath>

#include "platform/Random.h"
#include "resources/DebugDraw.h"

namespace Orv {

CBezierPath::TPoint CBezierPath::Tangent(size_t i) const {
    return i < tangents.size() ? tangents[i] : TPoint(0.f, 0.f);
}

CBezierPath::TPoint CBezierPath::GetPoint(float t, float& angle) const {
    angle = 0.f;
    const size_t n = points.size();
    if (n == 0)
        return TPoint(0.f, 0.f);
    if (n == 1)
        return points[0];

    // The segment is held to 0 .. n - 2 as an integer: a float holds n - 2
    // only up to 2^24, beyond which it can round up to n - 1, one segment
    // past the end.
    const size_t last = n - 2;
    const float segment = std::floor(t);
    size_t i = 0;
    if (!(segment > 0.f))
        i = 0;  // negative, and NaN
    else if (segment >= 18446744073709551616.f)
        i = last;  // also infinity
    else
        i = std::min(static_cast<size_t>(segment), last);
    float u = t - static_cast<float>(i);
    if (u > 1.f)
        u = 1.f;

    const TPoint& p = points[i];
    const TPoint& q = points[i + 1];
    const TPoint c1 = i == 0 ? p + Tangent(0) : p - Tangent(i);
    const TPoint c2 = q + Tangent(i + 1);
    const TPoint q0 = p + (c1 - p) * u;
    const TPoint q1 = c1 + (c2 - c1) * u;
    const TPoint q2 = c2 + (q - c2) * u;
    const TPoint r0 = q0 + (q1 - q0) * u;
    const TPoint r1 = q1 + (q2 - q1) * u;

    // At the ends of a segment the direction is the point's tangent, turned
    // round for every point after the first, whose tangent points back.
    TPoint direction = r1 - r0;
    if (u < 0.00001f)
        direction = i == 0 ? Tangent(0) : -Tangent(i);
    else if (u >= 0.99999f)
        direction = -Tangent(i + 1);
    angle = std::atan2(direction.Y, direction.X);
    return r0 + (r1 - r0) * u;
}

void CBezierPath::AddPointsV(const TPoint& point, const TPoint& tangent) {
    points.push_back(point);
    tangents.push_back(tangent);
}

void CBezierPath::AddClippedPoint(const TPoint& point, const TPoint& tangent, const irr::core::rectf& clip) {
    TPoint from = point;
    TPoint to = point + tangent;
    ClipLine(clip, from, to);  // its answer does not matter: the line is stored as the clipper left it
    AddPointsV(from, to - from);
}

void CBezierPath::BuildFlyPath(const TPoint& start, const TPoint& target, const irr::core::rectf& clip) {
    points.clear();
    tangents.clear();
    const float length = (target - start).getLength();
    TPoint startTangent, targetTangent;
    if (start.Y >= 550.f) {
        startTangent.set(0.f, -length);
        targetTangent.set(-length, -length);
    } else if (RandomUInt() & 1u) {
        startTangent.set(0.f, length);
        targetTangent.set(0.f, -length);
    } else {
        startTangent.set(length, 0.f);
        targetTangent.set(0.f, -200.f);
    }
    AddClippedPoint(start, startTangent, clip);
    AddClippedPoint(target, targetTangent, clip);
}

} // namespace Orv
