/*
 * Builds the scene index by walking two folder levels below data/locations and reading each
 * scene.xml into an item stored under the scene's GUID. IsSceneFolder applies the same tests to a
 * single folder: its name, the presence of the file and a successful read. The walk also remembers
 * the folders it accepted, so that a later question about one of them needs no second parse.
 */
#include "data/SceneInfoCache.h"

#include <cstdlib>
#include <set>

#include "data/records/Scene.h"
#include "platform/Halt.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/XmlReader.h"
#include "platform/Text.h"

namespace Orv {

bool IsLocationDataFolder(const std::string& name) {
    return name == "items" || name == "quests" || name == "strings";
}

bool IsSceneFolder(const TPathTemplate& folder, const std::string& name) {
    IResourcePack* pack = GetApplicationPack();
    if (!pack || IsLocationDataFolder(name))
        return false;
    const TPathTemplate sceneFile = folder / "scene.xml";
    if (!pack->FileExists(sceneFile))
        return false;
    try {
        CXmlReader reader(sceneFile, "Scene");
        pugi::xml_node root = reader.GetRoot();
        if (!root)
            return false;
        // The record is thrown away; reading it is the test, since a value that raises XXmlError
        // means the folder is not a scene.
        Generated::MScene scene;
        scene.Read(root);
        return true;
    } catch (const XXmlError&) {
        return false;
    }
}

bool CSceneInfoCache::LoadStorage(const TPathTemplate&) {
    IResourcePack* pack = GetApplicationPack();
    const TPathTemplate root("data/locations");

    std::set<std::string> locations;
    // Without a pack the set stays empty, so the loop below never runs and never dereferences the
    // null pointer.
    if (pack)
        pack->ListFolders(root, locations);

    // Only this set starts afresh; items already in the storage stay.
    m_walkedScenes.clear();
    for (const std::string& location : locations) {
        const TPathTemplate locationPath = root / location;
        GetAppLog() << "SceneInfoCache.LoadStorage " << locationPath.GetString();

        std::set<std::string> scenes;
        if (!pack->ListFolders(locationPath, scenes))
            continue;

        for (const std::string& scene : scenes) {
            if (IsLocationDataFolder(scene))
                continue;
            const TPathTemplate file = locationPath / scene / "scene.xml";
            if (!pack->FileExists(file))
                continue;
            try {
                CXmlReader reader(file, "Scene");
                pugi::xml_node element = reader.GetRoot();
                if (!element)
                    continue;
                Generated::MScene record;
                record.Read(element);

                boost::shared_ptr<TSceneInfoCacheItem> item(new TSceneInfoCacheItem());
                // Folders "Kestra" and "Gate" give "kestra/gate".
                item->path = AsciiLower(location + "/" + scene);
                item->scenetype = static_cast<int32_t>(record.scenetype);
                item->uid = record.uid;
                item->_parentuid = record._parentuid;
                Set(record.uid, item);
                // Comes after the read, so a scene that raised an error is not remembered as
                // walked.
                m_walkedScenes.insert((locationPath / scene).GetString());
            } catch (const XXmlError&) {
                // A scene whose values cannot be read is left out.
            }
        }
    }

    GetAppLog() << "SceneCache XML: Loaded " << Size();
    if (Size() == 0) {
        // A player who started the game outside its data folder sees why on
        // the terminal, not only in the log file.
        HaltAtStartup("Scene cache empty. No pack file/bad pack path/bad resource path?");
    }
    return true;
}

} // namespace Orv
