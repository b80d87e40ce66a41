/*
 * Builds and applies 2D affine transforms and answers small questions about rectangles, angles,
 * polygons and segments. Points are row vectors, so a translation sits in the bottom row of the
 * matrix and a product applies its left factor first; the factories, the product and Transform all
 * depend on that layout. No state is kept between calls. A singular matrix, a zero-length segment
 * or parallel lines give a fallback result, not an exception.
 */
#include "Scenery/core/Geometry.h"

#include <cmath>

namespace Orv {

TMatrix3::TMatrix3() {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = r == c ? 1.f : 0.f;
}

TMatrix3 TMatrix3::Translation(float tx, float ty) {
    TMatrix3 t;
    t.m[2][0] = tx;
    t.m[2][1] = ty;
    return t;
}

// The signs fit row vectors: a quarter turn takes (1, 0) to (0, 1), which is clockwise on a screen
// whose y grows downwards.
TMatrix3 TMatrix3::Rotation(float a) {
    TMatrix3 t;
    const float c = std::cos(a), s = std::sin(a);
    t.m[0][0] = c;
    t.m[0][1] = s;
    t.m[1][0] = -s;
    t.m[1][1] = c;
    return t;
}

TMatrix3 TMatrix3::Scale(float sx, float sy) {
    TMatrix3 t;
    t.m[0][0] = sx;
    t.m[1][1] = sy;
    return t;
}

TMatrix3 TMatrix3::operator*(const TMatrix3& o) const {
    TMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    return r;
}

// The product is built in a separate matrix before the assignment, so m *= m works too.
TMatrix3& TMatrix3::operator*=(const TMatrix3& o) {
    *this = *this * o;
    return *this;
}

float TMatrix3::Determinant() const {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

TMatrix3 TMatrix3::Inverse() const {
    const float d = Determinant();
    // Scaling both axes by 0.003 gives a determinant of 0.000009, which already counts as
    // singular; a caller that must tell this from a real identity checks Determinant first.
    if (d >= -0.00001f && d <= 0.00001f)
        return TMatrix3();
    // Cofactor of (r, c): the signed minor without row r and column c.
    auto cof = [this](int r, int c) {
        int r0 = r == 0 ? 1 : 0, r1 = r == 2 ? 1 : 2;
        int c0 = c == 0 ? 1 : 0, c1 = c == 2 ? 1 : 2;
        float minor = m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0];
        return ((r + c) & 1) ? -minor : minor;
    };
    TMatrix3 inv;
    // The swapped indices in cof(j, i) transpose the cofactors, which makes the adjugate.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            inv.m[i][j] = cof(j, i) / d;
    return inv;
}

// The third column is not read and nothing is divided by it, so the result is right only for
// affine matrices.
TVec2f TMatrix3::Transform(const TVec2f& p) const {
    return TVec2f(p.X * m[0][0] + p.Y * m[1][0] + m[2][0], p.X * m[0][1] + p.Y * m[1][1] + m[2][1]);
}

void TRect::AddPoint(const TVec2f& p) {
    // The width grows before x moves, which keeps the right edge in place: x = 10, w = 5 and a
    // point at 7 give w = 8, x = 7.
    if (p.X < x) {
        w += x - p.X;
        x = p.X;
    } else if (p.X > x + w) {
        w = p.X - x;
    }
    if (p.Y < y) {
        h += y - p.Y;
        y = p.Y;
    } else if (p.Y > y + h) {
        h = p.Y - y;
    }
}

bool TRect::Contains(const TVec2f& p) const {
    return x <= p.X && p.X <= x + w && y <= p.Y && p.Y <= y + h;
}

bool TRect::IsInside(const TRect& o) const {
    return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h;
}

float VectorAngleDegrees(float x, float y) {
    if (y == 0.f)
        return x < 0.f ? 180.f : 0.f;
    if (x == 0.f)
        return y < 0.f ? 90.f : 270.f;
    float deg = -std::atan2(y, x) * kRadToDeg;
    while (deg < 0.f)
        deg += 360.f;
    // A tiny negative angle plus 360 can round to exactly 360 in a float; this brings it back to
    // 0.
    while (deg >= 360.f)
        deg -= 360.f;
    return deg;
}

float VectorAngleRadians(float x, float y) { return (360.f - VectorAngleDegrees(x, y)) * kDegToRad; }

TVec2f SegmentNormal(const TVec2f& a, const TVec2f& b) {
    const float dx = b.X - a.X, dy = b.Y - a.Y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.f)
        return TVec2f(1.4142135f, 1.4142135f);
    return TVec2f(-dy / len, dx / len);
}

void Perp(TVec2f& v) {
    const float x = v.X;
    v.X = -v.Y;
    v.Y = x;
}

float Length(const TVec2f& v) { return std::sqrt(v.X * v.X + v.Y * v.Y); }

bool PointsEqual(const TVec2f& a, const TVec2f& b) {
    return std::fabs(a.X - b.X) <= 1e-6f && std::fabs(a.Y - b.Y) <= 1e-6f;
}

bool PointInPolygon(uint32_t count, const TVec2f* p, const TVec2f& pt) {
    bool inside = false;
    for (uint32_t i = 0; i < count; ++i) {
        const TVec2f& a = p[i];
        const TVec2f& b = p[(i + 1) % count];
        // Each edge is half open in y, so a vertex shared by two edges is not counted twice, and a
        // horizontal edge is skipped, which keeps the division below from dividing by zero.
        if ((pt.Y > a.Y && pt.Y <= b.Y) || (pt.Y <= a.Y && pt.Y > b.Y)) {
            if (pt.X - a.X - (pt.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y) < 0.f)
                inside = !inside;
        }
    }
    return inside;
}

bool SegmentIntersection(const TVec2f& p1, const TVec2f& p2, const TVec2f& p3, const TVec2f& p4,
                         TVec2f& point, float& t) {
    const float den = (p4.X - p3.X) * (p2.Y - p1.Y) - (p2.X - p1.X) * (p4.Y - p3.Y);
    // Collinear segments end here too, even when they overlap; point and t stay untouched on every
    // false return.
    if (den == 0.f)
        return false;
    // For (0,0)→(4,0) and (1,-1)→(1,1), den is -8, tt is 0.25 and s is 0.5, so they meet at (1,
    // 0).
    const float tt = ((p4.X - p3.X) * (p3.Y - p1.Y) - (p4.Y - p3.Y) * (p3.X - p1.X)) / den;
    const float s = ((p2.X - p1.X) * (p3.Y - p1.Y) - (p3.X - p1.X) * (p2.Y - p1.Y)) / den;
    if (tt < 0.f || tt > 1.f || s < 0.f || s > 1.f)
        return false;
    t = tt;
    point = TVec2f(p1.X + tt * (p2.X - p1.X), p1.Y + tt * (p2.Y - p1.Y));
    return true;
}

} // namespace Orv
