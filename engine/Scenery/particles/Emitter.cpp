/*
 * Turns flow into whole numbers of births and gives each newborn a position and a velocity. A
 * group first asks TakeBirths how many particles to create, then calls Emit on each one after its
 * parameters are set. Emit works out the speed itself and leaves the direction to the subclass's
 * Direction.
 */
#include "Scenery/particles/Emitter.h"

#include <algorithm>
#include <cmath>

namespace Orv {
namespace Particles {

namespace {
TVec3 Unit(const TVec3& v, const TVec3& fallback) {
    const float len = v.getLength();
    return len > 1e-6f ? v / len : fallback;
}
} // namespace

uint32_t CEmitter::TakeBirths(float dt, uint32_t limit) {
    if (!CanEmit() || !(dt > 0.f))
        return 0;
    // At a flow of 30 and steps of 0.05 s, the first step makes 1.5: one birth, 0.5 kept; the
    // second makes 2. Whole births above limit are dropped, not saved.
    m_fraction += double(m_flow) * double(dt);
    const double whole = std::floor(m_fraction);
    m_fraction -= whole;
    uint32_t births = whole >= double(limit) ? limit : uint32_t(whole);
    if (m_tank >= 0) {
        births = std::min(births, uint32_t(m_tank));
        m_tank -= int32_t(births);
    }
    return births;
}

void CEmitter::Emit(TParticle& particle) const {
    const TVec3 point = m_zone ? m_zone->RandomPoint(m_full) : TVec3();
    particle.position = point;
    particle.oldPosition = point;
    const float mass = particle.params[PARAM_MASS];
    const float speed = RandomBetween(m_forceMin, m_forceMax) / (mass != 0.f ? mass : 1.f);
    particle.velocity = Unit(Direction(point), TVec3()) * speed;
}

TVec3 CNormalEmitter::Direction(const TVec3& point) const {
    const TVec3 n = m_zone ? m_zone->NormalAt(point) : TVec3(0.f, 1.f, 0.f);
    return m_inverted ? -n : n;
}

CSphericEmitter::CSphericEmitter(const TVec3& direction, float angleA, float angleB)
    : m_direction(Unit(direction, TVec3(0.f, 1.f, 0.f))) {
    // The angles may come in either order. The smaller half-angle has the larger cosine, so
    // m_cosMin is at least m_cosMax; the cap at pi stops the cosine from rising again.
    const float a = std::min(std::fabs(angleA), std::fabs(angleB)) * 0.5f;
    const float b = std::max(std::fabs(angleA), std::fabs(angleB)) * 0.5f;
    m_cosMin = std::cos(std::min(a, 3.1415927f));
    m_cosMax = std::cos(std::min(b, 3.1415927f));
}

TVec3 CSphericEmitter::Direction(const TVec3&) const {
    // Even over the band of the unit sphere between the two cones.
    const float c = RandomBetween(m_cosMax, m_cosMin);
    const float s = std::sqrt(std::max(0.f, 1.f - c * c));
    const float a = 6.2831853f * RandomFraction();
    // With an axis nearly parallel to the direction the cross product would almost vanish, so Y
    // replaces X there.
    const TVec3 other = std::fabs(m_direction.X) < 0.9f ? TVec3(1.f, 0.f, 0.f) : TVec3(0.f, 1.f, 0.f);
    const TVec3 u = Unit(m_direction.crossProduct(other), TVec3(1.f, 0.f, 0.f));
    const TVec3 v = m_direction.crossProduct(u);
    return m_direction * c + u * (s * std::cos(a)) + v * (s * std::sin(a));
}

CStraightEmitter::CStraightEmitter(const TVec3& direction) : m_direction(Unit(direction, TVec3())) {}

} // namespace Particles
} // namespace Orv
