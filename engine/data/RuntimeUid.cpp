/*
 * Builds identifier words from a count, a replaceable tick source and a counter.
 */
#include "data/RuntimeUid.h"

#include "platform/OS.h"

namespace Orv {

namespace {
std::function<uint64_t()> g_ticks;
uint16_t g_counter = 0;
} // namespace

void SetRuntimeUidTickSource(const std::function<uint64_t()>& ticks) { g_ticks = ticks; }

void NextRuntimeUidWords(uint32_t n, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
    // Repeats n's low 16 bits in both halves: 3 gives 0x00030003.
    a = (n % 65536u) * 65537u;
    b = static_cast<uint32_t>(g_ticks ? g_ticks() : OS::GetTicks());
    c = g_counter++;
    d = n;
}

} // namespace Orv
