#pragma once
// Identifiers of objects made at run time (widgets made by code, generated
// dependency records): {a: (n mod 65536) * 65537, b: the millisecond tick
// count, c: a process-wide 16-bit counter (incremented per identifier),
// d: n}, n being a count the caller names. Uniqueness rests on the tick
// count and the counter.
//
//   auto uid = Orv::MakeRuntimeUid<Orv::GUID_WIDGET>(widgetCount);
//   Orv::SetRuntimeUidTickSource([] { return 1234u; });   // tests
#include <cstdint>
#include <functional>

#include "records/Guid.h"

namespace Orv {

// The tick source behind word b; an empty function restores OS::GetTicks.
void SetRuntimeUidTickSource(const std::function<uint64_t()>& ticks);

// The next (a, b, c, d) words for n; advances the counter.
void NextRuntimeUidWords(uint32_t n, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d);

template <class Tag>
GuidT<Tag> MakeRuntimeUid(uint32_t n) {
    GuidT<Tag> uid;
    NextRuntimeUidWords(n, uid.a, uid.b, uid.c, uid.d);
    return uid;
}

} // namespace Orv
