/*
 * Loads a scene's pair and counted-set records through one shared template; the two LoadGroup
 * overrides differ only in the file, root and element names they pass. The scene-info cache turns
 * the scene uid into a folder, so a scene absent from it cannot be loaded.
 */
#include "data/HiddenSetStorage.h"

#include "data/GameData.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/XmlReader.h"

namespace Orv {

namespace {

// TStorage names its record type as ValueType, which needs a Read taking the element and a uid to
// be stored under. True means the file was read to its end, even if no element matched.
template <class TStorage>
bool LoadRecords(TStorage& store, const GuidT<GUID_SCENE>& scene, const char* file, const char* root,
                 const char* element) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    IResourcePack* pack = g_Application ? g_Application->GetResourcePack() : nullptr;
    if (!data || !pack)
        return false;
    boost::shared_ptr<TSceneInfoCacheItem> info;
    if (!data->m_sceneInfoCache.Get(scene, info) || !info) {
        GetAppLog() << "Scene " << GuidToString(scene) << " is not in the scene cache: no " << file << " read";
        return false;
    }
    const TPathTemplate path("data/locations/" + info->path + "/" + file);
    if (!pack->FileExists(path))
        return false;
    try {
        CXmlReader reader(path, root);
        const pugi::xml_node r = reader.GetRoot();
        if (!r)
            return false;  // the reader has logged what is wrong with the file
        for (pugi::xml_node e = r.child(element); e; e = e.next_sibling(element)) {
            // A fresh record for each element, so no field carries over from the one before.
            typename TStorage::ValueType record;
            record.Read(e);
            store.Set(scene, record.uid, record);
        }
    } catch (const XXmlError& err) {
        GetAppLog().BeginError() << path.GetString() << " load error:\n" << err.Message();
        return false;
    }
    return true;
}

} // namespace

bool CPairHiddenStorage::LoadGroup(const GuidT<GUID_SCENE>& scene) {
    return LoadRecords(*this, scene, "pair_hiddens.xml", "PairHiddens", "PairHidden");
}

bool CCardinalHiddenStorage::LoadGroup(const GuidT<GUID_SCENE>& scene) {
    return LoadRecords(*this, scene, "cardinal_hiddens.xml", "CardinalHiddens", "CardinalHidden");
}

} // namespace Orv
