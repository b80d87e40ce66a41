#pragma once
// The particle layer's basic types: a particle, the parameters a model gives
// it, and the layer's random source.
//
// Randomness comes from the process-wide generator (platform/Random.h), so
// seeding it makes every run repeatable.
#include <cstdint>

#include <irrlicht.h>

namespace Orv {
namespace Particles {

typedef irr::core::vector3df TVec3;

// The parameters a model can give its particles, in the order of the model's
// flag bits (bit i is 1 << i).
enum EParam : int32_t {
    PARAM_RED = 0,
    PARAM_GREEN = 1,
    PARAM_BLUE = 2,
    PARAM_ALPHA = 3,
    PARAM_SIZE = 4,
    PARAM_MASS = 5,
    PARAM_ANGLE = 6,
    PARAM_TEXTURE_INDEX = 7,
    PARAM_ROTATION_SPEED = 8,
    PARAM_CUSTOM_0 = 9,
    PARAM_CUSTOM_1 = 10,
    PARAM_CUSTOM_2 = 11,
    PARAM_COUNT = 12,
};

inline uint32_t ParamBit(EParam p) { return 1u << uint32_t(p); }

struct TParticle {
    TVec3 position;
    TVec3 oldPosition;
    TVec3 velocity;
    float age = 0.f;
    float life = 0.f;
    // Squared distance to the camera (when the group computes it).
    float distance = 0.f;
    bool alive = true;
    float params[PARAM_COUNT] = {};
    // Start and end values of the parameters that change over the life.
    float start[PARAM_COUNT] = {};
    float end[PARAM_COUNT] = {};
    // Where between the two curves of an interpolator this particle runs.
    float curveBlend[PARAM_COUNT] = {};
};

// A value in [0, 1) from the process-wide generator.
float RandomFraction();
// A value between a and b (either order).
float RandomBetween(float a, float b);

} // namespace Particles
} // namespace Orv
