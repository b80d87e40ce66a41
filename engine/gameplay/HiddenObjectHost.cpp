/*
 * Finds saved state lists by scene and hands out the installed host, or a static default while
 * none is set.
 */
#include "gameplay/HiddenObjectHost.h"

namespace Orv {

namespace {

IHiddenObjectHost g_defaultHost;
IHiddenObjectHost* g_host = nullptr;

} // namespace

IHiddenObjectHost::TStateList* IHiddenObjectHost::GetHiddenStates(const GuidT<GUID_SCENE>& scene, bool create) {
    auto it = m_lists.find(scene);
    // A plain query must not insert an empty list, because callers read null as no saved state.
    if (it != m_lists.end())
        return &it->second;
    return create ? &m_lists[scene] : nullptr;
}

IHiddenObjectHost& GetHiddenObjectHost() { return g_host ? *g_host : g_defaultHost; }

void SetHiddenObjectHost(IHiddenObjectHost* host) { g_host = host; }

} // namespace Orv
