#include "data/GameData.h"

#include <memory>
#include <set>

#include "data/HiddenObjectTemplate.h"
#include "data/SceneInfoCache.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"

namespace Orv {

namespace {

const TPathTemplate kLocations("data/locations");

// Hidden-object titles come from the string table of the application's game data.
TIntlText* LookupTitle(const GuidT<GUID_STRING>& uid, const std::string& code) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    return data ? data->m_strings.GetText(uid, code) : nullptr;
}

} // namespace

CGameData::CGameData() {
    CHiddenObjectTemplate::SetTitleLookup(&LookupTitle);
    // The scene list's walk, the first step of every load, has just read
    // each scene folder's scene.xml: the texture lists' walk takes its word
    // for those and reads any other folder's file itself.
    m_sceneTextures.SetSceneFolderTest([this](const TPathTemplate& folder, const std::string& name) {
        return m_sceneInfoCache.WalkedAsScene(folder) || IsSceneFolder(folder, name);
    });
}

CGameData::~CGameData() {
    // The storages were built from the scene-info cache: they go first.
    for (auto& kv : m_sceneScripts)
        delete kv.second;
    m_sceneScripts.clear();
}

void CGameData::Load() {
    IResourcePack* pack = GetApplicationPack();

    // 1. Ends the process when no scene is found.
    m_sceneInfoCache.LoadStorage(TPathTemplate());
    // 2.
    m_strings.Load();
    // 3.
    m_sceneTextures.LoadStorage(TPathTemplate());
    // 4. Global animators: "data/locations/animators.xml" (root "Scene", one
    //    "Animator" per animator) through the host, which knows the classes.
    if (m_host)
        m_host->LoadAnimatorFile(m_globalAnimators, kLocations);
    // 5.
    std::set<std::string> locations;
    if (pack)
        pack->ListFolders(kLocations, locations);
    // 6.
    m_itemTextures.LoadStorage(TPathTemplate());
    // 7. A location without items.xml only leaves its log line.
    for (const std::string& location : locations)
        m_items.Load(kLocations / location / "items.xml");
    // 8. Quests: the application's quest loading (the game's LoadQuests).
    if (m_host)
        m_host->LoadQuests();
    // 9. The taskbar thumbnail picture, where the application makes one.
    if (m_host)
        m_host->CreateThumbnail();
}

CSceneScriptStorage* CGameData::GetSceneScriptStorage(const std::string& location) {
    auto it = m_sceneScripts.find(location);
    if (it != m_sceneScripts.end())
        return it->second;
    std::unique_ptr<CSceneScriptStorage> storage(new CSceneScriptStorage(location));
    CSceneScriptStorage* raw = storage.get();
    m_sceneScripts[location] = raw;
    storage.release();
    return raw;
}

} // namespace Orv
