/*
 * Turns a model's parameter masks and values into the numbers a particle carries, at birth and as
 * it ages. Birth draws the life, the start and end values and the curve blends once and stores
 * them in the particle; UpdateParams then derives the current values from those and from age over
 * life, so it draws nothing random and can be repeated. The model is only read by both, which lets
 * many particles share it. Curves have to be filled through GetInterpolator, as a parameter whose
 * curve has no entries stays at its start value.
 */
#include "Scenery/particles/Model.h"

#include <algorithm>
#include <cmath>

namespace Orv {
namespace Particles {

namespace {
// Twelve parameters give 0xFFF. Higher bits are cut from the enable flag and, through it, from the
// other three masks.
const uint32_t kAllParams = (1u << PARAM_COUNT) - 1u;
}

// ---------------------------------------------------------------- interpolator

void CInterpolator::AddEntry(float x, float y0, float y1) {
    const TEntry e{x, y0, y1};
    // An entry with an x already present goes after the earlier ones. Two entries at the same x
    // inside the curve therefore make a step, and the later one counts from that x on.
    auto at = std::upper_bound(m_entries.begin(), m_entries.end(), x,
                               [](float v, const TEntry& entry) { return v < entry.x; });
    m_entries.insert(at, e);
}

void CInterpolator::GenerateSinCurve(float period, float amplitudeMin, float amplitudeMax, float offsetMin,
                                     float offsetMax, float startX, float length, uint32_t samples) {
    // One sample would divide by zero below and zero samples would wrap around, so neither adds
    // anything.
    if (samples < 2)
        return;
    // Five samples over a length of 1 are 0.25 apart, the last one landing on startX + length.
    const float step = length / float(samples - 1);
    for (uint32_t i = 0; i < samples; ++i) {
        const float x = startX + step * float(i);
        const float s = period != 0.f ? std::sin(6.2831853f * (x - startX) / period) : 0.f;
        AddEntry(x, offsetMin + amplitudeMin * s, offsetMax + amplitudeMax * s);
    }
}

float CInterpolator::Value(float x, float blend, float fallback) const {
    if (m_entries.empty())
        return fallback;
    const TEntry& first = m_entries.front();
    const TEntry& last = m_entries.back();
    if (m_looping && last.x > first.x) {
        const float span = last.x - first.x;
        // fmod keeps the sign of its first argument, so an x before the first entry comes out
        // negative and needs one span added. With entries from 0 to 0.5, x = 1.2 is read at 0.2.
        x = first.x + std::fmod(x - first.x, span);
        if (x < first.x)
            x += span;
    }
    auto y = [blend](const TEntry& e) { return e.y0 + (e.y1 - e.y0) * blend; };
    // Clamping at both ends also ensures that the search below finds a neighbour on each side.
    if (x <= first.x)
        return y(first);
    if (x >= last.x)
        return y(last);
    auto next = std::upper_bound(m_entries.begin(), m_entries.end(), x,
                                 [](float v, const TEntry& entry) { return v < entry.x; });
    const TEntry& b = *next;
    const TEntry& a = *(next - 1);
    const float t = b.x > a.x ? (x - a.x) / (b.x - a.x) : 0.f;
    return y(a) + (y(b) - y(a)) * t;
}

// ---------------------------------------------------------------- model

CModel::CModel(uint32_t enableFlag, uint32_t mutableFlag, uint32_t randomFlag, uint32_t interpolatedFlag)
    : m_enabled(enableFlag & kAllParams), m_mutable(mutableFlag & m_enabled), m_random(randomFlag & m_enabled),
      m_interpolated(interpolatedFlag & m_enabled) {
    for (int p = 0; p < PARAM_COUNT; ++p) {
        const float d = DefaultValue(EParam(p));
        for (float& v : m_values[p])
            v = d;
        // UpdateParams uses the curve of an interpolated parameter without a null check, so the
        // bit and the object must go together.
        if (m_interpolated & ParamBit(EParam(p)))
            m_interpolators[p].reset(new CInterpolator());
    }
}

float CModel::DefaultValue(EParam p) {
    switch (p) {
    case PARAM_RED:
    case PARAM_GREEN:
    case PARAM_BLUE:
    case PARAM_ALPHA:
    case PARAM_SIZE:
    case PARAM_MASS:
        return 1.f;
    default:
        return 0.f;
    }
}

bool CModel::SetParam(EParam p, float value) { return SetParam(p, value, value, value, value); }

bool CModel::SetParam(EParam p, float a, float b) {
    // For a mutable parameter 10 and 40 are stored as 10, 10, 40, 40, so the start and end have no
    // spread even when it is also random. Otherwise they become the bounds 10 to 40.
    if (m_mutable & ParamBit(p))
        return SetParam(p, a, a, b, b);
    return SetParam(p, a, b, a, b);
}

bool CModel::SetParam(EParam p, float startMin, float startMax, float endMin, float endMax) {
    // The range test comes first because IsEnabled shifts by p.
    if (p < 0 || p >= PARAM_COUNT || !IsEnabled(p))
        return false;
    m_values[p][0] = startMin;
    m_values[p][1] = startMax;
    m_values[p][2] = endMin;
    m_values[p][3] = endMax;
    return true;
}

void CModel::SetLifeTime(float minimum, float maximum) {
    m_lifeMin = std::min(minimum, maximum);
    m_lifeMax = std::max(minimum, maximum);
}

CInterpolator* CModel::GetInterpolator(EParam p) {
    return p >= 0 && p < PARAM_COUNT ? m_interpolators[p].get() : nullptr;
}

void CModel::Birth(TParticle& particle) const {
    particle.age = 0.f;
    particle.alive = true;
    particle.life = RandomBetween(m_lifeMin, m_lifeMax);
    for (int i = 0; i < PARAM_COUNT; ++i) {
        const EParam p = EParam(i);
        const uint32_t bit = ParamBit(p);
        const float* v = m_values[i];
        const bool random = (m_random & bit) != 0;
        particle.start[i] = random ? RandomBetween(v[0], v[1]) : v[0];
        particle.end[i] = (m_mutable & bit) ? (random ? RandomBetween(v[2], v[3]) : v[2]) : particle.start[i];
        particle.curveBlend[i] = (m_interpolated & bit) ? RandomFraction() : 0.f;
        particle.params[i] = particle.start[i];
    }
    // At age 0 this replaces the start value of interpolated parameters with the curve's value.
    UpdateParams(particle);
}

void CModel::UpdateParams(TParticle& particle) const {
    // A life of zero keeps the ratio at 0 instead of dividing by it.
    const float ratio = particle.life > 0.f ? particle.age / particle.life : 0.f;
    const uint32_t changing = m_mutable | m_interpolated;
    for (int i = 0; i < PARAM_COUNT; ++i) {
        const uint32_t bit = 1u << uint32_t(i);
        if (!(changing & bit))
            continue;
        // The curve gets the ratio unclamped, so looping can carry on past 1. The straight blend
        // below stops at the end value: from 10 to 40 at a ratio of 0.25 gives 17.5.
        if (m_interpolated & bit)
            particle.params[i] = m_interpolators[i]->Value(ratio, particle.curveBlend[i], particle.start[i]);
        else
            particle.params[i] = particle.start[i] + (particle.end[i] - particle.start[i]) * std::min(ratio, 1.f);
    }
}

} // namespace Particles
} // namespace Orv
