#pragma once
// Where every scene lives and what kind it is, read once at start-up from the
// scene.xml of every folder data/locations/<location>/<scene>.
//
//   boost::shared_ptr<TSceneInfoCacheItem> info;
//   if (cache.Get(uid, info)) ... info->path  ("location/scene", lower case)
//
// Scans (for example a look-up by path) visit the items in GUID order.
#include <cstdint>
#include <set>
#include <string>

#include <boost/shared_ptr.hpp>

#include "records/FlatStorage.h"
#include "records/Guid.h"

namespace Orv {

struct TSceneInfoCacheItem {
    std::string path;      // location folder "/" scene folder, lower case
    int32_t scenetype = 0; // Generated::SceneType
    GuidT<GUID_SCENE> uid;
    GuidT<GUID_SCENE> _parentuid;
};

// A folder directly in a location that holds data ("items", "quests",
// "strings"), never a scene.
bool IsLocationDataFolder(const std::string& name);
// A folder of a location that holds a scene: not a data folder, and its
// scene.xml has a readable "Scene" root.
bool IsSceneFolder(const TPathTemplate& folder, const std::string& name);

class CSceneInfoCache : public CFlatStorage<GuidT<GUID_SCENE>, boost::shared_ptr<TSceneInfoCacheItem>> {
public:
    // Walks data/locations through the application's resource pack (path is
    // not used). A walk that finds no scene at all writes the error line
    // "Scene cache empty. No pack file/bad pack path/bad resource path?" and
    // ends the process with exit code 1. Does not clear first.
    bool LoadStorage(const TPathTemplate& path) override;
    // Whether the last walk read folder (a location's scene folder) as a
    // scene, as IsSceneFolder would have.
    bool WalkedAsScene(const TPathTemplate& folder) const { return m_walkedScenes.count(folder.GetString()) != 0; }

private:
    std::set<std::string> m_walkedScenes;
};

} // namespace Orv
