/*
 * Fills the Bezier path store one scene at a time and keeps a second index, from path names to
 * uids, in step with it. LoadGroup finds the scene's folder through the scene-info cache, so that
 * cache has to be filled first.
 */
#include "data/BezierPathsStorage.h"

#include "data/GameData.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/XmlReader.h"

namespace Orv {

bool CBezierPathsStorage::LoadGroup(const GuidT<GUID_SCENE>& scene) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    IResourcePack* pack = g_Application ? g_Application->GetResourcePack() : nullptr;
    if (!data || !pack)
        return false;
    boost::shared_ptr<TSceneInfoCacheItem> info;
    if (!data->m_sceneInfoCache.Get(scene, info) || !info)
        return false;
    const TPathTemplate path("data/locations/" + info->path + "/bezier_paths.xml");
    if (!pack->FileExists(path))
        return false;
    try {
        CXmlReader reader(path, "BezierPaths");
        const pugi::xml_node root = reader.GetRoot();
        if (!root)
            return false;  // the reader has logged what is wrong with the file
        for (pugi::xml_node e = root.child("BezierPath"); e; e = e.next_sibling("BezierPath")) {
            CBezierPath bezier;
            bezier.Read(e);
            // Read comes before both writes, so an element whose Read throws leaves no entry in
            // either store. The paths read before it stay, although the result is then false.
            Set(scene, bezier.uid, bezier);
            m_names.Set(scene, bezier.name, bezier.uid);
        }
    } catch (const XXmlError& err) {
        GetAppLog().BeginError() << path.GetString() << " load error:\n" << err.Message();
        return false;
    }
    return true;
}

bool CBezierPathsStorage::FindByName(const std::string& name, CBezierPath& out) {
    GuidT<GUID_BEZIER_PATH> uid;
    return m_names.GetAny(name, uid) && GetAny(uid, out);
}

void CBezierPathsStorage::Clear() {
    // The base class knows nothing of the name index, so it is emptied separately; otherwise
    // FindByName would start from uids whose paths are gone.
    CGroupedStorage::Clear();
    m_names.Clear();
}

} // namespace Orv
