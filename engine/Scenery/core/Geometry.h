#pragma once
// Small 2D geometry shared by widgets, polygons and scripts: the 3 by 3
// transform matrix, the float rectangle, angles and a few vector helpers.
//
// Points are row vectors: (x, y) maps to (x·m00 + y·m10 + m20, x·m01 + y·m11 + m21),
// and in A × B the matrix A applies first.
//
//   Orv::TMatrix3 m = Orv::TMatrix3::Translation(-px, -py);
//   m *= Orv::TMatrix3::Rotation(a);
//   m *= Orv::TMatrix3::Translation(x + px, y + py);
//   irr::core::vector2df s = m.Transform(irr::core::vector2df(0, 0));
#include <cstdint>

#include <irrlicht.h>

namespace Orv {

typedef irr::core::vector2df TVec2f;

// Degrees per radian and radians per degree, as single-precision constants.
constexpr float kRadToDeg = 57.295784f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;

// An angle held in radians.
class TAngle {
public:
    TAngle() = default;
    explicit TAngle(float radians) : m_radians(radians) {}
    static TAngle FromDegrees(float degrees) { return TAngle(degrees * kDegToRad); }

    float GetRadians() const { return m_radians; }
    float GetDegrees() const { return m_radians * kRadToDeg; }

private:
    float m_radians = 0.f;
};

class TMatrix3 {
public:
    // Identity.
    TMatrix3();

    static TMatrix3 Identity() { return TMatrix3(); }
    static TMatrix3 Translation(float tx, float ty);
    static TMatrix3 Rotation(float radians);
    static TMatrix3 Scale(float sx, float sy);

    // this := this × other (this applies first).
    TMatrix3& operator*=(const TMatrix3& other);
    TMatrix3 operator*(const TMatrix3& other) const;

    float Determinant() const;
    // The identity when |determinant| <= 0.00001, else adjugate / determinant.
    TMatrix3 Inverse() const;

    TVec2f Transform(const TVec2f& p) const;
    TVec2f Transform(float x, float y) const { return Transform(TVec2f(x, y)); }

    float m[3][3];
};

// A rectangle of floats: position and size.
struct TRect {
    float x = 0.f, y = 0.f, w = 0.f, h = 0.f;

    TRect() = default;
    TRect(float rx, float ry, float rw, float rh) : x(rx), y(ry), w(rw), h(rh) {}

    // Extends the rectangle so that the point lies inside.
    void AddPoint(const TVec2f& p);
    // x <= px <= x + w and y <= py <= y + h.
    bool Contains(const TVec2f& p) const;
    // All four edges within the other rectangle (inclusive).
    bool IsInside(const TRect& other) const;
};

// Direction of (x, y) in degrees, in [0, 360); y grows downwards, so
// (0, -1) is 90.
float VectorAngleDegrees(float x, float y);
// (360 - VectorAngleDegrees) in radians: (0, 2π].
float VectorAngleRadians(float x, float y);

// Unit normal (-(by - ay), bx - ax) / |b - a|; (1.4142135, 1.4142135) for a = b.
TVec2f SegmentNormal(const TVec2f& a, const TVec2f& b);
// (x, y) becomes (-y, x).
void Perp(TVec2f& v);
float Length(const TVec2f& v);

// Both coordinates within 1e-6.
bool PointsEqual(const TVec2f& a, const TVec2f& b);

// Even-odd test of the point against the ring of count points.
bool PointInPolygon(uint32_t count, const TVec2f* points, const TVec2f& point);

// Intersection of P1→P2 with P3→P4: false for parallel segments or when a
// parameter leaves [0, 1]; t is the parameter along P1→P2.
bool SegmentIntersection(const TVec2f& p1, const TVec2f& p2, const TVec2f& p3, const TVec2f& p4,
                         TVec2f& point, float& t);

} // namespace Orv
