// The navigation links of a scene's location as the scenes ask about them.
#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/SceneHost.h"
#include "Scenery/widget/IWidget.h"
#include "data/GameData.h"

namespace Orv {

const std::vector<Generated::MNavLink>* CBaseScene::GetLocationLinks() {
    CGameData* data = GetApplication().GetGameData();
    if (!data)
        return nullptr;
    CSceneScriptStorage* storage = data->GetSceneScriptStorage(GetStoryline());
    return storage ? &storage->GetNavLinks() : nullptr;
}

bool CBaseScene::IsNavLinkOpen(IWidget*, const GuidT<GUID_SCENE>& endScene) {
    ISceneHost& host = GetSceneHost();
    if (host.IsSceneCompleted(endScene))
        return false;
    const std::string end = GuidToString(endScene);
    for (const auto& set : {host.GetActiveQuests(), host.GetCompletedQuests()}) {
        for (const GuidT<GUID_QUEST>& q : set) {
            TSceneQuest quest;
            if (host.GetQuest(q, quest) && quest.objective == QUEST_OBJ_VISIT &&
                StringToGuid<GUID_SCENE>(quest.objparam) == endScene)
                return true;
        }
    }
    return false;
}

bool CBaseScene::FindNavLink(IWidget* widget, Generated::MNavLink& out) {
    const std::vector<Generated::MNavLink>* links = GetLocationLinks();
    if (!widget || !links)
        return false;
    for (const Generated::MNavLink& link : *links) {
        if (link.endw == widget->uid || link.startw == widget->uid) {
            out = link;
            return true;
        }
    }
    return false;
}

} // namespace Orv
