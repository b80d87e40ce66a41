/*
 * Draws the layer's random numbers, as plain fractions or scaled between two bounds.
 */
#include "Scenery/particles/Particle.h"

#include "platform/Random.h"

namespace Orv {
namespace Particles {

float RandomFraction() { return RandomFloat(); }

float RandomBetween(float a, float b) { return a + (b - a) * RandomFraction(); }

} // namespace Particles
} // namespace Orv
