#include "platform/Random.h"

#include <memory>

#include <boost/random/mersenne_twister.hpp>

#include "platform/OS.h"

namespace Orv {

namespace {
std::unique_ptr<boost::random::mt19937> g_random;

boost::random::mt19937& Generator() {
    if (!g_random)
        InitRandom();
    return *g_random;
}
} // namespace

void InitRandom() { InitRandomWithSeed(static_cast<uint32_t>(OS::GetTicks())); }

void InitRandomWithSeed(uint32_t seed) { g_random.reset(new boost::random::mt19937(seed)); }

uint32_t RandomUInt() { return static_cast<uint32_t>(Generator()()); }

float RandomFloat() {
    // The top 24 bits: every value is exact in single precision, the largest
    // is 1 - 2^-24, so rounding can never reach 1.0.
    return static_cast<float>(RandomUInt() >> 8) * (1.0f / 16777216.0f);
}

} // namespace Orv
