#pragma once
// The game-wide data read from the "data/locations" tree. The application
// holds one by value and hands it out through GetGameData; its users read
// and write the members directly.
//
//   Orv::CGameData* data = Orv::g_Application->GetGameData();
//   data->Load();                                       // once, at start-up
//   const Orv::TIntlText* t = data->m_strings.GetText(uid, "TITLE");
//   Orv::CSceneScriptStorage* s = data->GetSceneScriptStorage("kestra");
//
// Members are built in declaration order and destroyed in reverse; the
// scene-script storages are deleted first of all.
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "data/BezierPathsStorage.h"
#include "data/HiddenSetStorage.h"
#include "records/FlatStorage.h"
#include "records/Guid.h"
#include "data/ItemTreeStorage.h"
#include "data/Quest.h"
#include "data/SceneInfoCache.h"
#include "data/SceneScriptStorage.h"
#include "resources/IntlString.h"
#include "resources/TextureInfo.h"

namespace Orv {

class IWidgetAnimator;

typedef CFlatStorage<GuidT<GUID_ANIMATOR>, boost::shared_ptr<IWidgetAnimator>> TGlobalAnimatorStorage;

// The load steps that belong to the layers above the game data, answered by
// the application that owns the data (installed before Load, removed after).
class IGameDataHost {
public:
    virtual ~IGameDataHost() = default;
    // Reads folder / "animators.xml" into store (the animator classes live above).
    virtual void LoadAnimatorFile(TGlobalAnimatorStorage& store, const TPathTemplate& folder) = 0;
    // The game's quests, run after every location's items.
    virtual void LoadQuests() = 0;
    // The taskbar thumbnail picture, run last.
    virtual void CreateThumbnail() = 0;
};

class CGameData {
public:
    CGameData();
    ~CGameData();
    CGameData(const CGameData&) = delete;
    CGameData& operator=(const CGameData&) = delete;

    // The start-up load: scene-info cache, strings, scene textures, global
    // animators, item textures, every location's items.xml, quests, thumbnail.
    void Load();

    // The location's storage, made (and loaded) on the first request; never null.
    // The name is used as given: names differing in case are different storages.
    CSceneScriptStorage* GetSceneScriptStorage(const std::string& location);

    // Who answers the global animators, the quests and the thumbnail steps of
    // Load. Without a host those steps are skipped.
    void SetHost(IGameDataHost* host) { m_host = host; }

    // 1. location name -> its scene-script storage (owned)
    std::map<std::string, CSceneScriptStorage*> m_sceneScripts;
    // 2. animators of "data/locations/animators.xml"
    TGlobalAnimatorStorage m_globalAnimators;
    // 3.
    CTextureStorage m_sceneTextures;
    // 4.
    CItemTextureStorage m_itemTextures;
    // 5.
    CIntlString m_strings;
    // 6.
    CSceneInfoCache m_sceneInfoCache;
    // 7.
    CItemTreeStorage m_items;
    // 8. quest definitions by scene (filled by the application's quest step)
    Quest::CQuestGroupedStorage m_quests;
    // 9. pair records by scene, read when a pair scene loads
    CPairHiddenStorage m_pairHiddens;
    // 10. counted-set records by scene, read when a counted-set scene loads
    CCardinalHiddenStorage m_cardinalHiddens;
    // 11. Bezier paths of the scenes, read when a scene loads
    CBezierPathsStorage m_bezierPaths;

private:
    IGameDataHost* m_host = nullptr;
};

} // namespace Orv
