/*
 * Geometry of the zone shapes: drawing random points, telling inside from outside, finding where a
 * segment crosses the border. The constructors store absolute sizes and unit normals, which the
 * later arithmetic relies on, and offsets are kept relative to the position, so moving a zone
 * changes nothing else. The crossing tests share one scheme: decide which side a and b are on,
 * stop if it is the same, otherwise solve for the place along a to b and turn the normal towards
 * a. Hit and normal may be null and stay untouched when there is no crossing.
 */
#include "Scenery/particles/Zone.h"

#include <algorithm>
#include <cmath>

namespace Orv {
namespace Particles {

namespace {
const float kTwoPi = 6.2831853f;

// A vector of length 1e-6 or less has no usable direction, so the fallback is returned as it is;
// it must already be a unit vector.
TVec3 SafeNormal(const TVec3& v, const TVec3& fallback) {
    const float len = v.getLength();
    return len > 1e-6f ? v / len : fallback;
}

// Two unit vectors perpendicular to n and to each other.
void Basis(const TVec3& n, TVec3& u, TVec3& v) {
    // The helper axis must not be nearly parallel to n, or the cross product would shrink towards
    // zero. With n along X, the Y axis is taken instead. n must be of unit length, since v is not
    // normalized again.
    const TVec3 other = std::fabs(n.X) < 0.9f ? TVec3(1.f, 0.f, 0.f) : TVec3(0.f, 1.f, 0.f);
    u = SafeNormal(n.crossProduct(other), TVec3(1.f, 0.f, 0.f));
    v = n.crossProduct(u);
}
} // namespace

TVec3 RandomDirection() {
    // A height drawn evenly between -1 and 1 spreads directions evenly over the sphere; drawing
    // two even angles would crowd them at the poles.
    const float z = RandomBetween(-1.f, 1.f);
    const float a = kTwoPi * RandomFraction();
    // Rounding can bring 1 - z * z just below zero, and the square root would then be NaN.
    const float r = std::sqrt(std::max(0.f, 1.f - z * z));
    return TVec3(r * std::cos(a), r * std::sin(a), z);
}

// ---------------------------------------------------------------- sphere

CSphereZone::CSphereZone(const TVec3& position, float radius) : CZone(position), m_radius(std::fabs(radius)) {}

TVec3 CSphereZone::RandomPoint(bool full) const {
    // Volume grows with the cube of the radius, so the cube root keeps the density even: a
    // fraction of 0.125 gives half the radius, which encloses an eighth of the volume.
    const float r = full ? m_radius * std::cbrt(RandomFraction()) : m_radius;
    return m_position + RandomDirection() * r;
}

bool CSphereZone::Contains(const TVec3& p) const {
    return (p - m_position).getLengthSQ() <= m_radius * m_radius;
}

bool CSphereZone::Intersects(const TVec3& a, const TVec3& b, TVec3* hit, TVec3* normal) const {
    const bool inA = Contains(a);
    if (inA == Contains(b))
        return false;
    // The crossing parameter on the segment: |a + t d - c| = r.
    const TVec3 d = b - a;
    const TVec3 f = a - m_position;
    const float qa = d.dotProduct(d);
    const float qb = 2.f * f.dotProduct(d);
    const float qc = f.dotProduct(f) - m_radius * m_radius;
    // Clamped because rounding on a grazing segment could make it slightly negative.
    const float disc = std::max(0.f, qb * qb - 4.f * qa * qc);
    // Leaving the sphere takes the larger root, entering it the smaller. From the centre of a unit
    // sphere to (2, 0, 0): qa = 4, qb = 0, qc = -1, so t = 4 / 8 = 0.5 and the hit is (1, 0, 0),
    // with the normal turned back to (-1, 0, 0). A squared length of zero gives t = 0 instead of a
    // division by zero.
    float t = qa > 0.f ? (-qb + (inA ? 1.f : -1.f) * std::sqrt(disc)) / (2.f * qa) : 0.f;
    t = std::min(1.f, std::max(0.f, t));
    const TVec3 at = a + d * t;
    if (hit)
        *hit = at;
    if (normal) {
        const TVec3 n = NormalAt(at);
        *normal = inA ? -n : n;
    }
    return true;
}

TVec3 CSphereZone::NormalAt(const TVec3& p) const { return SafeNormal(p - m_position, TVec3(0.f, 1.f, 0.f)); }

// ---------------------------------------------------------------- box

CAABoxZone::CAABoxZone(const TVec3& position, const TVec3& dimension)
    : CZone(position), m_half(std::fabs(dimension.X) * 0.5f, std::fabs(dimension.Y) * 0.5f,
                              std::fabs(dimension.Z) * 0.5f) {}

TVec3 CAABoxZone::RandomPoint(bool full) const {
    TVec3 p(RandomBetween(-m_half.X, m_half.X), RandomBetween(-m_half.Y, m_half.Y),
            RandomBetween(-m_half.Z, m_half.Z));
    // Each of the six faces is about equally likely whatever its area, so a small face gets denser
    // points than a large one.
    if (!full) {
        // Push one coordinate onto a face.
        const int axis = int(RandomFraction() * 3.f);
        const float sign = RandomFraction() < 0.5f ? -1.f : 1.f;
        if (axis == 0)
            p.X = sign * m_half.X;
        else if (axis == 1)
            p.Y = sign * m_half.Y;
        else
            p.Z = sign * m_half.Z;
    }
    return m_position + p;
}

bool CAABoxZone::Contains(const TVec3& p) const {
    const TVec3 d = p - m_position;
    return std::fabs(d.X) <= m_half.X && std::fabs(d.Y) <= m_half.Y && std::fabs(d.Z) <= m_half.Z;
}

bool CAABoxZone::Intersects(const TVec3& a, const TVec3& b, TVec3* hit, TVec3* normal) const {
    const bool inA = Contains(a);
    if (inA == Contains(b))
        return false;
    // Bisect for the crossing: plenty for one step of a particle.
    float lo = 0.f, hi = 1.f;
    for (int i = 0; i < 24; ++i) {
        const float mid = 0.5f * (lo + hi);
        // lo stays on a's side and hi on b's, so the hit taken from lo is still on the side the
        // segment came from.
        if (Contains(a + (b - a) * mid) == inA)
            lo = mid;
        else
            hi = mid;
    }
    const TVec3 at = a + (b - a) * lo;
    if (hit)
        *hit = at;
    if (normal) {
        const TVec3 n = NormalAt(at);
        *normal = inA ? -n : n;
    }
    return true;
}

TVec3 CAABoxZone::NormalAt(const TVec3& p) const {
    const TVec3 d = p - m_position;
    // The face the point is nearest to, relative to the box's size.
    const float rx = m_half.X > 0.f ? std::fabs(d.X) / m_half.X : 0.f;
    const float ry = m_half.Y > 0.f ? std::fabs(d.Y) / m_half.Y : 0.f;
    const float rz = m_half.Z > 0.f ? std::fabs(d.Z) / m_half.Z : 0.f;
    // With half sizes (2, 1, 1) and an offset of (1.5, 0.9, 0) the ratios are 0.75, 0.9 and 0, so
    // the Y face wins although X is the larger offset. Ties go to X, then Y.
    if (rx >= ry && rx >= rz)
        return TVec3(d.X < 0.f ? -1.f : 1.f, 0.f, 0.f);
    if (ry >= rz)
        return TVec3(0.f, d.Y < 0.f ? -1.f : 1.f, 0.f);
    return TVec3(0.f, 0.f, d.Z < 0.f ? -1.f : 1.f);
}

// ---------------------------------------------------------------- plane

CPlaneZone::CPlaneZone(const TVec3& position, const TVec3& normal)
    : CZone(position), m_normal(SafeNormal(normal, TVec3(0.f, 1.f, 0.f))) {}

bool CPlaneZone::Contains(const TVec3& p) const { return (p - m_position).dotProduct(m_normal) <= 0.f; }

bool CPlaneZone::Intersects(const TVec3& a, const TVec3& b, TVec3* hit, TVec3* normal) const {
    const float da = (a - m_position).dotProduct(m_normal);
    const float db = (b - m_position).dotProduct(m_normal);
    if ((da <= 0.f) == (db <= 0.f))
        return false;
    // The sides differ, so da - db cannot be zero. Distances of 3 and -1 give t = 0.75.
    const float t = da / (da - db);
    if (hit)
        *hit = a + (b - a) * t;
    if (normal)
        *normal = da > 0.f ? m_normal : -m_normal;
    return true;
}

// ---------------------------------------------------------------- ring

CRingZone::CRingZone(const TVec3& position, const TVec3& normal, float minRadius, float maxRadius)
    : CZone(position), m_normal(SafeNormal(normal, TVec3(0.f, 1.f, 0.f))),
      m_min(std::min(std::fabs(minRadius), std::fabs(maxRadius))),
      m_max(std::max(std::fabs(minRadius), std::fabs(maxRadius))) {}

TVec3 CRingZone::RandomPoint(bool) const {
    TVec3 u, v;
    Basis(m_normal, u, v);
    // Even over the area between the two circles.
    const float r = std::sqrt(RandomBetween(m_min * m_min, m_max * m_max));
    const float a = kTwoPi * RandomFraction();
    return m_position + u * (r * std::cos(a)) + v * (r * std::sin(a));
}

bool CRingZone::Intersects(const TVec3& a, const TVec3& b, TVec3* hit, TVec3* normal) const {
    const float da = (a - m_position).dotProduct(m_normal);
    const float db = (b - m_position).dotProduct(m_normal);
    if ((da <= 0.f) == (db <= 0.f))
        return false;
    const TVec3 at = a + (b - a) * (da / (da - db));
    // The crossing lies in the ring's plane, so its distance from the centre can be compared with
    // both radii directly; the edges count as hits.
    const float r2 = (at - m_position).getLengthSQ();
    if (r2 < m_min * m_min || r2 > m_max * m_max)
        return false;
    if (hit)
        *hit = at;
    if (normal)
        *normal = da > 0.f ? m_normal : -m_normal;
    return true;
}

// ---------------------------------------------------------------- line

CLineZone::CLineZone(const TVec3& bound1, const TVec3& bound2)
    : CZone((bound1 + bound2) * 0.5f), m_half((bound2 - bound1) * 0.5f) {}

void CLineZone::SetPosition(const TVec3& p) { m_position = p; }

TVec3 CLineZone::RandomPoint(bool) const { return m_position + m_half * RandomBetween(-1.f, 1.f); }

// A line has no single normal, so the point is ignored and a random unit vector perpendicular to
// the line is returned, a new one on each call. A line of no length is treated as running along X.
TVec3 CLineZone::NormalAt(const TVec3&) const {
    const TVec3 axis = SafeNormal(m_half, TVec3(1.f, 0.f, 0.f));
    TVec3 u, v;
    Basis(axis, u, v);
    const float a = kTwoPi * RandomFraction();
    return u * std::cos(a) + v * std::sin(a);
}

} // namespace Particles
} // namespace Orv
