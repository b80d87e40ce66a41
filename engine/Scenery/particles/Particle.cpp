#include "Scenery/particles/Particle.h"

#include <random>

namespace Orv {
namespace Particles {

namespace {
std::mt19937& OwnGenerator() {
    static std::mt19937 generator(5489u);
    return generator;
}

float OwnFraction() { return float(OwnGenerator()() >> 8) * (1.0f / 16777216.0f); }

float (*g_source)() = OwnFraction;
} // namespace

float RandomFraction() { return g_source(); }

float RandomBetween(float a, float b) { return a + (b - a) * RandomFraction(); }

void SetRandomSource(float (*source)()) { g_source = source ? source : OwnFraction; }

void SeedOwnRandom(uint32_t seed) { OwnGenerator().seed(seed); }

} // namespace Particles
} // namespace Orv
