#pragma once
// Emitters: they give birth to particles in their zone (anywhere inside it
// with full emission, else on its border) at flow particles per second, each
// thrown at a speed between the two force bounds (divided by the particle's
// mass) in the emitter's direction. The part of a particle that a step's
// flow leaves over is kept for the next step. A tank counts the particles
// still to emit; without one (-1) the emitter never runs dry.
//
//   auto e = std::make_shared<CStraightEmitter>(TVec3(0.f, -1.f, 0.f));
//   e->SetZone(std::make_shared<CSphereZone>(TVec3(100.f, 100.f, 500.f), 20.f));
//   e->SetFlow(30.f);
//   e->SetForce(10.f, 20.f);
//   e->SetTank(60);
#include <cstdint>
#include <memory>

#include "Scenery/particles/Zone.h"

namespace Orv {
namespace Particles {

class CEmitter {
public:
    virtual ~CEmitter() = default;

    void SetZone(const TZonePtr& zone, bool full = true) {
        m_zone = zone;
        m_full = full;
    }
    const TZonePtr& GetZone() const { return m_zone; }
    bool IsFullZone() const { return m_full; }
    void SetFlow(float flow) { m_flow = flow; }
    float GetFlow() const { return m_flow; }
    void SetForce(float minimum, float maximum) {
        m_forceMin = minimum;
        m_forceMax = maximum;
    }
    float GetForceMin() const { return m_forceMin; }
    float GetForceMax() const { return m_forceMax; }
    // -1: unlimited.
    void SetTank(int32_t tank) { m_tank = tank < 0 ? -1 : tank; }
    int32_t GetTank() const { return m_tank; }
    void SetActive(bool on) { m_active = on; }
    bool IsActive() const { return m_active; }

    // Whether the emitter can still give birth to a particle.
    bool CanEmit() const { return m_active && m_zone && m_tank != 0 && m_flow > 0.f; }
    // How many particles are born in a step of dt seconds, at most limit; the
    // tank pays for them.
    uint32_t TakeBirths(float dt, uint32_t limit);
    // Places a new particle and gives it its speed.
    void Emit(TParticle& particle) const;

protected:
    // The direction of a particle born at point (need not be a unit vector).
    virtual TVec3 Direction(const TVec3& point) const = 0;

    TZonePtr m_zone;
    bool m_full = true;
    float m_flow = 0.f;
    float m_forceMin = 0.f;
    float m_forceMax = 0.f;
    int32_t m_tank = -1;
    bool m_active = true;
    double m_fraction = 0.0;
};

typedef std::shared_ptr<CEmitter> TEmitterPtr;

// Along the zone's normal at the birth point (inverted on request).
class CNormalEmitter : public CEmitter {
public:
    explicit CNormalEmitter(bool inverted = false) : m_inverted(inverted) {}
    bool IsInverted() const { return m_inverted; }

protected:
    TVec3 Direction(const TVec3& point) const override;

private:
    bool m_inverted;
};

// In a cone around the direction: between the two angles (radians, full
// aperture) from its axis.
class CSphericEmitter : public CEmitter {
public:
    CSphericEmitter(const TVec3& direction, float angleA, float angleB);
    TVec3 GetDirection() const { return m_direction; }

protected:
    TVec3 Direction(const TVec3& point) const override;

private:
    TVec3 m_direction;
    float m_cosMin;
    float m_cosMax;
};

// Always in the one direction.
class CStraightEmitter : public CEmitter {
public:
    explicit CStraightEmitter(const TVec3& direction);
    TVec3 GetDirection() const { return m_direction; }

protected:
    TVec3 Direction(const TVec3&) const override { return m_direction; }

private:
    TVec3 m_direction;
};

} // namespace Particles
} // namespace Orv
