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
#include <functional>
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "data/BezierPathsStorage.h"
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

// Reads folder / "animators.xml" into a store. The animator code (which
// knows the animator classes) registers it; without one no animator is read.
typedef std::function<void(TGlobalAnimatorStorage& store, const TPathTemplate& folder)> TAnimatorFileLoader;
// A step of the load that the application does itself.
typedef std::function<void()> TGameDataLoadStep;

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

    // The loader the global-animator step of Load uses (process-wide).
    static void SetAnimatorFileLoader(TAnimatorFileLoader loader);
    // The last two steps of Load belong to the application, which registers
    // them (process-wide): the quests (its LoadQuests hook, run after every
    // location's items) and then the taskbar thumbnail picture. Unset: skipped.
    static void SetQuestLoader(TGameDataLoadStep step);
    static void SetThumbnailCreator(TGameDataLoadStep step);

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
    // 9. pair records: CPairHiddenStorage (comes with that store)
    // 10. counted-set records: CCardinalHiddenStorage (comes with that store)
    // 11. Bezier paths of the scenes, read when a scene loads
    CBezierPathsStorage m_bezierPaths;
};

} // namespace Orv
