#pragma once
// Zones: the places particles are born in (emitters) and the regions that
// modifiers test particles against. Every zone answers a random point inside
// it (full) or on its border, whether it contains a point, whether a segment
// crosses its border (and where, with the border's normal), and a normal.
// Moving a zone (SetPosition) moves its whole shape.
#include <memory>

#include "Scenery/particles/Particle.h"

namespace Orv {
namespace Particles {

class CZone {
public:
    explicit CZone(const TVec3& position) : m_position(position) {}
    virtual ~CZone() = default;

    virtual TVec3 GetPosition() const { return m_position; }
    virtual void SetPosition(const TVec3& p) { m_position = p; }

    virtual TVec3 RandomPoint(bool full) const = 0;
    virtual bool Contains(const TVec3& p) const = 0;
    // Whether the segment from a to b crosses the border; hit and normal
    // (pointing to the side a is on) when it does.
    virtual bool Intersects(const TVec3& a, const TVec3& b, TVec3* hit, TVec3* normal) const = 0;
    // The outward normal at a point (a unit vector).
    virtual TVec3 NormalAt(const TVec3& p) const = 0;

protected:
    TVec3 m_position;
};

typedef std::shared_ptr<CZone> TZonePtr;

// A random unit vector.
TVec3 RandomDirection();

class CPointZone : public CZone {
public:
    explicit CPointZone(const TVec3& position) : CZone(position) {}
    TVec3 RandomPoint(bool) const override { return m_position; }
    bool Contains(const TVec3&) const override { return false; }
    bool Intersects(const TVec3&, const TVec3&, TVec3*, TVec3*) const override { return false; }
    TVec3 NormalAt(const TVec3&) const override { return RandomDirection(); }
};

class CSphereZone : public CZone {
public:
    CSphereZone(const TVec3& position, float radius);
    TVec3 RandomPoint(bool full) const override;
    bool Contains(const TVec3& p) const override;
    bool Intersects(const TVec3& a, const TVec3& b, TVec3* hit, TVec3* normal) const override;
    TVec3 NormalAt(const TVec3& p) const override;
    float GetRadius() const { return m_radius; }

private:
    float m_radius;
};

// An axis-aligned box around its position; dimension is the full size.
class CAABoxZone : public CZone {
public:
    CAABoxZone(const TVec3& position, const TVec3& dimension);
    TVec3 RandomPoint(bool full) const override;
    bool Contains(const TVec3& p) const override;
    bool Intersects(const TVec3& a, const TVec3& b, TVec3* hit, TVec3* normal) const override;
    TVec3 NormalAt(const TVec3& p) const override;

private:
    TVec3 m_half;
};

// The infinite plane through the position; "inside" is behind the normal.
class CPlaneZone : public CZone {
public:
    CPlaneZone(const TVec3& position, const TVec3& normal);
    TVec3 RandomPoint(bool) const override { return m_position; }
    bool Contains(const TVec3& p) const override;
    bool Intersects(const TVec3& a, const TVec3& b, TVec3* hit, TVec3* normal) const override;
    TVec3 NormalAt(const TVec3&) const override { return m_normal; }

private:
    TVec3 m_normal;
};

// A flat ring (a disc when the inner radius is 0) around the normal.
class CRingZone : public CZone {
public:
    CRingZone(const TVec3& position, const TVec3& normal, float minRadius, float maxRadius);
    TVec3 RandomPoint(bool full) const override;
    bool Contains(const TVec3&) const override { return false; }
    bool Intersects(const TVec3& a, const TVec3& b, TVec3* hit, TVec3* normal) const override;
    TVec3 NormalAt(const TVec3&) const override { return m_normal; }

private:
    TVec3 m_normal;
    float m_min;
    float m_max;
};

// A segment; its position is the middle.
class CLineZone : public CZone {
public:
    CLineZone(const TVec3& bound1, const TVec3& bound2);
    void SetPosition(const TVec3& p) override;
    TVec3 RandomPoint(bool) const override;
    bool Contains(const TVec3&) const override { return false; }
    bool Intersects(const TVec3&, const TVec3&, TVec3*, TVec3*) const override { return false; }
    TVec3 NormalAt(const TVec3& p) const override;
    TVec3 GetBound1() const { return m_position - m_half; }
    TVec3 GetBound2() const { return m_position + m_half; }

private:
    TVec3 m_half;
};

} // namespace Particles
} // namespace Orv
