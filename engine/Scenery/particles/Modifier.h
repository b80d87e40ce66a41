#pragma once
// Modifiers act on the particles of a group after they moved in a step. Each
// runs for a particle when its trigger fires:
//   always 1, inside zone 2, outside zone 4, intersect zone 8 (the step's
//   path crosses the zone's border), enter zone 16, exit zone 32.
// A modifier kind accepts only some triggers; SetTrigger keeps the previous
// one when given another.
#include <cstdint>
#include <memory>

#include "Scenery/particles/Zone.h"

namespace Orv {
namespace Particles {

enum ETrigger : uint32_t {
    TRIGGER_ALWAYS = 1,
    TRIGGER_INSIDE_ZONE = 2,
    TRIGGER_OUTSIDE_ZONE = 4,
    TRIGGER_INTERSECT_ZONE = 8,
    TRIGGER_ENTER_ZONE = 16,
    TRIGGER_EXIT_ZONE = 32,
};

class CModifier {
public:
    CModifier(uint32_t acceptedTriggers, uint32_t trigger) : m_accepted(acceptedTriggers), m_trigger(trigger) {}
    virtual ~CModifier() = default;

    // False (trigger unchanged) unless one accepted trigger bit is given.
    bool SetTrigger(uint32_t trigger);
    uint32_t GetTrigger() const { return m_trigger; }
    void SetZone(const TZonePtr& zone, bool full = false) {
        m_zone = zone;
        m_full = full;
    }
    const TZonePtr& GetZone() const { return m_zone; }
    bool IsFullZone() const { return m_full; }
    void SetActive(bool on) { m_active = on; }
    bool IsActive() const { return m_active; }
    // The group has no transform of its own, so zones are always where they
    // are given; the flag is kept for the effect file.
    void SetLocalToSystem(bool on) { m_local = on; }
    bool IsLocalToSystem() const { return m_local; }

    // Runs the modifier on a live particle when its trigger fires.
    void Apply(TParticle& particle, float dt);

protected:
    // hit and normal are set for the intersect trigger.
    virtual void Modify(TParticle& particle, float dt, const TVec3* hit, const TVec3* normal) = 0;

    TZonePtr m_zone;

private:
    uint32_t m_accepted;
    uint32_t m_trigger;
    bool m_full = false;
    bool m_active = true;
    bool m_local = true;
};

typedef std::shared_ptr<CModifier> TModifierPtr;

// Kills the particles it triggers on.
class CDestroyer : public CModifier {
public:
    CDestroyer();

protected:
    void Modify(TParticle& particle, float, const TVec3*, const TVec3*) override { particle.alive = false; }
};

// Bounces particles off its zone's border: the speed along the normal is
// turned back and scaled by the bouncing ratio, the speed along the border
// scaled by the friction.
class CObstacle : public CModifier {
public:
    CObstacle();
    void SetBouncingRatio(float r) { m_bouncing = r < 0.f ? 0.f : r; }
    float GetBouncingRatio() const { return m_bouncing; }
    void SetFriction(float f) { m_friction = f; }
    float GetFriction() const { return m_friction; }

protected:
    void Modify(TParticle& particle, float dt, const TVec3* hit, const TVec3* normal) override;

private:
    float m_bouncing = 1.f;
    float m_friction = 1.f;
};

// Pulls particles towards a point: acceleration mass / distance², the
// distance never below the minimum distance.
class CPointMass : public CModifier {
public:
    CPointMass();
    void SetMass(float m) { m_mass = m; }
    void SetMinDistance(float d) { m_minDistance = d < 0.f ? -d : d; }
    void SetPosition(const TVec3& p) { m_position = p; }
    TVec3 GetPosition() const { return m_position; }

protected:
    void Modify(TParticle& particle, float dt, const TVec3*, const TVec3*) override;

private:
    TVec3 m_position;
    float m_mass = 1.f;
    float m_minDistance = 0.05f;
};

// Turns particles around an axis through its position: rotation speed in
// radians per second (angular) or units per second along the circle, and an
// attraction towards the axis in units per second (linear) or as a share of
// the distance per second. Particles inside the eye are killed when killing
// is on.
class CVortex : public CModifier {
public:
    CVortex();
    void SetPosition(const TVec3& p) { m_position = p; }
    TVec3 GetPosition() const { return m_position; }
    void SetDirection(const TVec3& d);
    TVec3 GetDirection() const { return m_direction; }
    void SetRotationSpeed(float speed, bool angular) {
        m_rotation = speed;
        m_angular = angular;
    }
    void SetAttractionSpeed(float speed, bool linear) {
        m_attraction = speed;
        m_linear = linear;
    }
    void SetEyeRadius(float r) { m_eye = r < 0.f ? -r : r; }
    float GetEyeRadius() const { return m_eye; }
    void EnableParticleKilling(bool on) { m_killing = on; }
    bool IsParticleKillingEnabled() const { return m_killing; }

protected:
    void Modify(TParticle& particle, float dt, const TVec3*, const TVec3*) override;

private:
    TVec3 m_position;
    TVec3 m_direction{0.f, 1.f, 0.f};
    float m_rotation = 1.f;
    bool m_angular = true;
    float m_attraction = 0.f;
    bool m_linear = true;
    float m_eye = 0.f;
    bool m_killing = false;
};

} // namespace Particles
} // namespace Orv
