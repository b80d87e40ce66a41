/*
 * Fills the script storage of one location while it is being constructed: first the load scripts
 * of the scenes in the scene-info cache, then the location's own navigation links. A script is
 * stored under its scene and GUID, and its name goes into a separate index, so a look-up by name
 * goes from name to GUID and from GUID to the shared record. The scene-info cache has to be loaded
 * beforehand, because it supplies both the scenes to visit and their folder paths.
 */
#include "data/SceneScriptStorage.h"

#include "data/GameData.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/XmlReader.h"

namespace Generated {

void MSceneLoadScript::Read(const pugi::xml_node& e) {
    name = ReadString(e, "name", "");
    uid = ReadGuid<Orv::GUID_SCRIPT>(e, "uid");
    active = ReadBool(e, "active", false);
    script = ReadString(e, "script", "");
}

void MSceneLoadScript::Write(pugi::xml_node e) const {
    if (!name.empty()) WriteString(e, "name", name);
    WriteGuid(e, "uid", uid);
    WriteBool(e, "active", active);
    if (!script.empty()) WriteString(e, "script", script);
}

} // namespace Generated

namespace Orv {

namespace {

CGameData* Data() { return g_Application ? g_Application->GetGameData() : nullptr; }

} // namespace

// The location must be set before the body runs, as LoadNavLinks builds its path from it.
CSceneScriptStorage::CSceneScriptStorage(const std::string& location) : m_location(location) {
    LoadAllScenes();
    LoadNavLinks();
}

CSceneScriptStorage::~CSceneScriptStorage() = default;

TPathTemplate CSceneScriptStorage::GetLocationPath() const {
    return TPathTemplate("data/locations") / m_location;
}

bool CSceneScriptStorage::LoadAllScenes() {
    CGameData* data = Data();
    if (!data)
        return true;
    // LoadGroup's result is ignored, so a scene without a script file does not stop the others.
    for (const auto& kv : data->m_sceneInfoCache)
        LoadGroup(kv.first);
    return true;
}

bool CSceneScriptStorage::LoadGroup(const GuidT<GUID_SCENE>& scene) {
    CGameData* data = Data();
    IResourcePack* pack = GetApplicationPack();
    if (!data || !pack)
        return false;
    boost::shared_ptr<TSceneInfoCacheItem> info;
    if (!data->m_sceneInfoCache.Get(scene, info) || !info)
        return false; // not a scene of the cache: nothing to read
    // A cached path "kestra/gate" gives "data/locations/kestra/gate/scene_load_scripts.xml".
    const TPathTemplate path("data/locations/" + info->path + "/scene_load_scripts.xml");
    if (!pack->FileExists(path))
        return false;
    try {
        CXmlReader reader(path, "SceneLoadScripts");
        pugi::xml_node root = reader.GetRoot();
        if (!root)
            return false;
        for (pugi::xml_node e = root.child("SceneLoadScript"); e; e = e.next_sibling("SceneLoadScript")) {
            TSceneLoadScriptPtr record(new Generated::MSceneLoadScript());
            record->Read(e);
            // The group and the name index must receive the same GUID, or GetScriptByName could
            // not get from the name to the record.
            Set(scene, record->uid, record);
            m_names.Set(scene, record->name, record->uid);
        }
    } catch (const XXmlError& err) {
        // Scripts stored before the error remain in the group and the index.
        GetAppLog() << path.GetString() << " load error:\n" << err.Message();
        return false;
    }
    return true;
}

bool CSceneScriptStorage::LoadNavLinks() {
    IResourcePack* pack = GetApplicationPack();
    const TPathTemplate path = GetLocationPath() / "navigation.xml";
    if (!pack || !pack->FileExists(path)) {
        GetAppLog().BeginError() << "Storyline resource not found: " << path.GetString();
        GetAppLog();
        return false;
    }
    CXmlReader reader(path, "StorylineGraph");
    // A missing "Edges" element gives a null pugixml node, which has no children, so the loop is
    // skipped and zero links are reported.
    pugi::xml_node edges = reader.GetRoot().child("Edges");
    for (pugi::xml_node e = edges.child("Edge"); e; e = e.next_sibling("Edge")) {
        Generated::MNavLink link;
        link.Read(e);
        m_navLinks.push_back(link);
    }
    GetAppLog() << "Storyline.LoadNavLinks: Loaded " << static_cast<uint32_t>(m_navLinks.size());
    return true;
}

bool CSceneScriptStorage::GetScriptByName(const std::string& name, TSceneLoadScriptPtr& out) {
    GuidT<GUID_SCRIPT> uid;
    if (!m_names.GetAny(name, uid))
        return false;
    return GetAny(uid, out);
}

} // namespace Orv
