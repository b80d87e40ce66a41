/*
 * Keeps the one host through which scenes reach the application, and hands out its parts as views
 * of that same object, so installing another host switches them all at once. It also holds the
 * default bodies that store scene flags and texts in maps keyed by scene and name.
 */
#include "Scenery/core/SceneHost.h"

#include "platform/Log.h"

namespace Orv {

namespace {
ISceneHost g_defaultHost;
// Not owned: the installer resets it to null before its host is destroyed. References fetched
// earlier do not follow a change.
ISceneHost* g_host = nullptr;
} // namespace

ISceneHost& GetSceneHost() { return g_host ? *g_host : g_defaultHost; }

void SetSceneHost(ISceneHost* host) { g_host = host; }

ISceneAppHost& GetSceneAppHost() { return GetSceneHost(); }
ISceneDrawHost& GetSceneDrawHost() { return GetSceneHost(); }
ISceneGameHost& GetSceneGameHost() { return GetSceneHost(); }
ISceneQuestView& GetSceneQuestView() { return GetSceneHost(); }
ISceneInputHost& GetSceneInputHost() { return GetSceneHost(); }
ISceneGuideHost& GetSceneGuideHost() { return GetSceneHost(); }

void ISceneGameHost::SetSceneFlag(const GuidT<GUID_SCENE>& scene, const std::string& name, bool on) {
    m_flags[{scene, name}] = on;
}

bool ISceneGameHost::GetSceneFlag(const GuidT<GUID_SCENE>& scene, const std::string& name) {
    // Looking up with find keeps a query from adding an entry; a flag that was not set reads as
    // false.
    auto it = m_flags.find({scene, name});
    return it != m_flags.end() && it->second;
}

void ISceneGameHost::SetSceneString(const GuidT<GUID_SCENE>& scene, const std::string& name,
                                const std::string& value) {
    // A text set to empty and one that was not set thus read the same.
    if (value.empty())
        m_strings.erase({scene, name});
    else
        m_strings[{scene, name}] = value;
}

std::string ISceneGameHost::GetSceneString(const GuidT<GUID_SCENE>& scene, const std::string& name) {
    auto it = m_strings.find({scene, name});
    return it == m_strings.end() ? std::string() : it->second;
}

void ISceneGuideHost::MessageByUid(const std::string& uid, const std::string& code, const std::string& quest) {
    GetAppLog() << "Message box requested: " << uid << " " << code << " (no message box here)";
}

} // namespace Orv
