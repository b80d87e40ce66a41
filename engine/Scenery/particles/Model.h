#pragma once
// Models: what a particle looks like over its life. A model holds four masks
// of parameter bits (EParam): enabled, mutable (start to end over the life),
// random (chosen between bounds at birth) and interpolated (read from a
// curve). A parameter is
//   - constant: enabled only;
//   - random at birth: enabled and random;
//   - start to end over age / life: enabled and mutable (random bounds when
//     also random);
//   - from its interpolator: enabled and interpolated (this wins).
// Parameters not enabled keep their default (colour and alpha 1, size 1,
// mass 1, the rest 0).
//
//   CModel m(FLAGS(ALPHA|SIZE), FLAGS(SIZE), 0, FLAGS(ALPHA));
//   m.SetParam(PARAM_SIZE, 10.f, 40.f);          // grows from 10 to 40
//   m.GetInterpolator(PARAM_ALPHA)->AddEntry(0.f, 1.f);
//   m.SetLifeTime(1.f, 2.f);
#include <cstdint>
#include <memory>
#include <vector>

#include "Scenery/particles/Particle.h"

namespace Orv {
namespace Particles {

// A curve over the particle's life: entries (x, y0, y1), x being age / life;
// each particle runs at its own blend between the y0 and y1 curves. Looping
// wraps x into the span of the entries.
class CInterpolator {
public:
    struct TEntry {
        float x;
        float y0;
        float y1;
    };

    void AddEntry(float x, float y) { AddEntry(x, y, y); }
    void AddEntry(float x, float y0, float y1);
    void ClearGraph() { m_entries.clear(); }
    // samples points of offset + amplitude * sin(2 pi (x - startX) / period)
    // from startX over length, the two curves using the min and max bounds.
    void GenerateSinCurve(float period, float amplitudeMin, float amplitudeMax, float offsetMin, float offsetMax,
                          float startX, float length, uint32_t samples);
    void EnableLooping(bool on) { m_looping = on; }
    bool IsLoopingEnabled() const { return m_looping; }
    const std::vector<TEntry>& GetEntries() const { return m_entries; }
    // The value at x for a particle blend in [0, 1]; fallback without entries.
    float Value(float x, float blend, float fallback) const;

private:
    std::vector<TEntry> m_entries;  // sorted by x
    bool m_looping = false;
};

class CModel {
public:
    CModel(uint32_t enableFlag, uint32_t mutableFlag, uint32_t randomFlag, uint32_t interpolatedFlag);

    uint32_t GetEnabled() const { return m_enabled; }
    uint32_t GetMutable() const { return m_mutable; }
    uint32_t GetRandom() const { return m_random; }
    uint32_t GetInterpolated() const { return m_interpolated; }
    bool IsEnabled(EParam p) const { return (m_enabled & ParamBit(p)) != 0; }

    // One value: constant. Two: start and end of a mutable parameter, else
    // the bounds of a random one. Four: start bounds, then end bounds.
    // False (nothing changed) for a parameter that is not enabled.
    bool SetParam(EParam p, float value);
    bool SetParam(EParam p, float a, float b);
    bool SetParam(EParam p, float startMin, float startMax, float endMin, float endMax);
    float GetParamValue(EParam p, int index) const { return m_values[p][index & 3]; }

    void SetLifeTime(float minimum, float maximum);
    float GetLifeTimeMin() const { return m_lifeMin; }
    float GetLifeTimeMax() const { return m_lifeMax; }
    void SetImmortal(bool on) { m_immortal = on; }
    bool IsImmortal() const { return m_immortal; }

    // The interpolator of an interpolated parameter; null for any other.
    CInterpolator* GetInterpolator(EParam p);

    static float DefaultValue(EParam p);
    // A new particle's life, parameters and curve blends.
    void Birth(TParticle& particle) const;
    // The parameters at the particle's age.
    void UpdateParams(TParticle& particle) const;

private:
    uint32_t m_enabled;
    uint32_t m_mutable;
    uint32_t m_random;
    uint32_t m_interpolated;
    float m_values[PARAM_COUNT][4];
    float m_lifeMin = 1.f;
    float m_lifeMax = 1.f;
    bool m_immortal = false;
    std::unique_ptr<CInterpolator> m_interpolators[PARAM_COUNT];
};

typedef std::shared_ptr<CModel> TModelPtr;

} // namespace Particles
} // namespace Orv
