/*
 * Kills particles, bounces them, pulls them to a point or spins them round an axis. Apply is the
 * way in: it weighs the trigger against the zone and calls the kind's own Modify only when the
 * trigger fires. Several triggers compare the old and new positions, so oldPosition must still
 * hold the place before the move. The point mass works through the velocity, the vortex moves the
 * position directly, and the obstacle changes both.
 */
#include "Scenery/particles/Modifier.h"

#include <algorithm>
#include <cmath>

namespace Orv {
namespace Particles {

// A value with two bits is refused: 6 & 5 leaves 4.
bool CModifier::SetTrigger(uint32_t trigger) {
    // Exactly one bit, and one this kind understands.
    if (trigger == 0 || (trigger & (trigger - 1)) != 0 || !(trigger & m_accepted))
        return false;
    m_trigger = trigger;
    return true;
}

void CModifier::Apply(TParticle& particle, float dt) {
    if (!m_active)
        return;
    // Handled before the zone test because this trigger needs no zone; the others do nothing
    // without one.
    if (m_trigger == TRIGGER_ALWAYS) {
        Modify(particle, dt, nullptr, nullptr);
        return;
    }
    if (!m_zone)
        return;
    const CZone& zone = *m_zone;
    switch (m_trigger) {
    case TRIGGER_INSIDE_ZONE:
        if (zone.Contains(particle.position))
            Modify(particle, dt, nullptr, nullptr);
        break;
    case TRIGGER_OUTSIDE_ZONE:
        if (!zone.Contains(particle.position))
            Modify(particle, dt, nullptr, nullptr);
        break;
    case TRIGGER_INTERSECT_ZONE: {
        TVec3 hit, normal;
        if (zone.Intersects(particle.oldPosition, particle.position, &hit, &normal))
            Modify(particle, dt, &hit, &normal);
        break;
    }
    case TRIGGER_ENTER_ZONE:
        if (!zone.Contains(particle.oldPosition) && zone.Contains(particle.position))
            Modify(particle, dt, nullptr, nullptr);
        break;
    case TRIGGER_EXIT_ZONE:
        if (zone.Contains(particle.oldPosition) && !zone.Contains(particle.position))
            Modify(particle, dt, nullptr, nullptr);
        break;
    default:
        break;
    }
}

CDestroyer::CDestroyer()
    : CModifier(TRIGGER_INSIDE_ZONE | TRIGGER_OUTSIDE_ZONE | TRIGGER_INTERSECT_ZONE | TRIGGER_ENTER_ZONE |
                    TRIGGER_EXIT_ZONE,
                TRIGGER_INSIDE_ZONE) {}

CObstacle::CObstacle()
    : CModifier(TRIGGER_INTERSECT_ZONE | TRIGGER_ENTER_ZONE | TRIGGER_EXIT_ZONE, TRIGGER_INTERSECT_ZONE) {}

void CObstacle::Modify(TParticle& particle, float, const TVec3* hit, const TVec3* normal) {
    TVec3 n;
    // Only the intersect trigger supplies a normal. For enter and exit the zone is asked for one
    // at the new position.
    if (normal)
        n = *normal;
    else if (m_zone)
        n = m_zone->NormalAt(particle.position);
    // With the normal (0, 1, 0), velocity (3, -4, 0) and both ratios 0.5, along is (0, -4, 0),
    // across is (3, 0, 0) and the result is (1.5, 2, 0).
    const TVec3 along = n * particle.velocity.dotProduct(n);
    const TVec3 across = particle.velocity - along;
    particle.velocity = across * m_friction - along * m_bouncing;
    // Back to where the path met the border, on the side it came from.
    particle.position = hit ? *hit + n * 0.001f : particle.oldPosition;
}

CPointMass::CPointMass() : CModifier(TRIGGER_ALWAYS | TRIGGER_INSIDE_ZONE | TRIGGER_OUTSIDE_ZONE, TRIGGER_INSIDE_ZONE) {}

void CPointMass::Modify(TParticle& particle, float dt, const TVec3*, const TVec3*) {
    const TVec3 d = m_position - particle.position;
    const float dist2 = std::max(d.getLengthSQ(), m_minDistance * m_minDistance);
    // Reached when the particle sits on the point and the minimum distance is 0.
    if (dist2 <= 0.f)
        return;
    const float mass = particle.params[PARAM_MASS] != 0.f ? particle.params[PARAM_MASS] : 1.f;
    // d is not normalised, so dividing by the cube of the distance leaves an inverse square pull.
    // At distance 2 with both masses 1 and dt 0.1, the speed gained is 2 * 0.1 / 8 = 0.025.
    particle.velocity += d * (m_mass * dt / (dist2 * std::sqrt(dist2) * mass));
}

CVortex::CVortex() : CModifier(TRIGGER_ALWAYS, TRIGGER_ALWAYS) {}

void CVortex::SetDirection(const TVec3& d) {
    const float len = d.getLength();
    // A direction too short to normalise leaves the old one, because Modify relies on unit length.
    if (len > 1e-6f)
        m_direction = d / len;
}

void CVortex::Modify(TParticle& particle, float dt, const TVec3*, const TVec3*) {
    const TVec3 rel = particle.position - m_position;
    const TVec3 axial = m_direction * rel.dotProduct(m_direction);
    const TVec3 radial = rel - axial;
    const float dist = radial.getLength();
    if (m_killing && dist < m_eye) {
        particle.alive = false;
        return;
    }
    // On the axis there is no outward direction to turn.
    if (dist <= 1e-6f)
        return;
    // A speed along the circle becomes an angle by dividing by the radius: 2 units per second at
    // distance 4 for 0.1 s turns 0.05 radians.
    const float angle = m_angular ? m_rotation * dt : m_rotation * dt / dist;
    float newDist = m_linear ? dist - m_attraction * dt : dist * (1.f - m_attraction * dt);
    // Strong attraction stops at the axis instead of throwing the particle out on the other side.
    if (newDist < 0.f)
        newDist = 0.f;
    const TVec3 u = radial / dist;
    const TVec3 v = m_direction.crossProduct(u);
    const TVec3 turned = u * std::cos(angle) + v * std::sin(angle);
    particle.position = m_position + axial + turned * newDist;
    // Tested again because this step's attraction may have carried the particle into the eye.
    if (m_killing && newDist < m_eye)
        particle.alive = false;
}

} // namespace Particles
} // namespace Orv
