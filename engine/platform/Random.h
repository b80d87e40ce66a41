#pragma once
// The process-wide random generator (MT19937, seeded with the tick count).
#include <cstdint>

namespace Orv {

// Makes a new generator seeded with the tick count (InitRandomWithSeed: with
// the given seed); the previous one is deleted.
void InitRandom();
void InitRandomWithSeed(uint32_t seed);
// The generator's next 32-bit output.
uint32_t RandomUInt();
// A value in [0, 1): never exactly 1.0.
float RandomFloat();

} // namespace Orv
