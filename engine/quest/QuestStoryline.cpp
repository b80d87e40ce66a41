// Clearing the progress of one storyline (a location folder): the quests
// read from its folder, its scenes and the items it defines.
#include "quest/QuestEngine.h"

#include "data/GameData.h"
#include "platform/IApplication.h"
#include "platform/Text.h"

namespace Orv {
namespace Quest {

namespace {

CGameData* Data() { return g_Application ? g_Application->GetGameData() : nullptr; }

// Expects storyline in lower case, since only the item's own value is lowered. An item the data
// doesn't hold counts as no match, so its entry stays.
bool IsItemOfStoryline(const GuidT<GUID_INVENTORY_ITEM>& item, const std::string& storyline) {
    CGameData* data = Data();
    auto* node = data ? data->m_items.Find(item) : nullptr;
    const CInventoryItem* value = node ? node->GetValue() : nullptr;
    return value && AsciiLower(value->sl) == storyline;
}

template <class Set, class Pred>
void EraseIf(Set& set, Pred pred) {
    // erase returns the iterator after the removed element, so the loop steps forward itself only
    // when it keeps one.
    for (auto it = set.begin(); it != set.end();)
        it = pred(*it) ? set.erase(it) : std::next(it);
}

} // namespace

bool IsSceneOfStoryline(const GuidT<GUID_SCENE>& scene, const std::string& storyline) {
    CGameData* data = Data();
    boost::shared_ptr<TSceneInfoCacheItem> info;
    if (!data || !data->m_sceneInfoCache.Get(scene, info) || !info)
        return false;
    const std::string& path = info->path;
    // Compares the whole first folder, not a prefix: "castle2/hall" gives "castle2", which differs
    // from "castle". Without a slash, find returns npos and the full path is compared.
    return path.compare(0, path.find('/'), storyline) == 0;
}

void CQuestEngine::ClearProgressByStoryline(const std::string& storyline) {
    auto questOfStoryline = [&](const GuidT<GUID_QUEST>& uid) {
        const CQuest* quest = FindQuest(uid);
        return quest && AsciiLower(quest->location) == storyline;
    };
    auto sceneOfStoryline = [&](const GuidT<GUID_SCENE>& uid) { return IsSceneOfStoryline(uid, storyline); };
    auto itemOfStoryline = [&](const GuidT<GUID_INVENTORY_ITEM>& uid) { return IsItemOfStoryline(uid, storyline); };

    EraseIf(m_active, questOfStoryline);
    EraseIf(m_pending, questOfStoryline);
    EraseIf(m_completed, questOfStoryline);
    EraseIf(m_completedScenes, sceneOfStoryline);
    // Emptied whole, whichever storyline its entries came from.
    m_taskList.clear();
    EraseIf(m_visited, sceneOfStoryline);
    EraseIf(m_usedItems, itemOfStoryline);
    // The item alone decides; the widget paired with it isn't looked at.
    EraseIf(m_multiUse, [&](const TMultiUseSet::value_type& pair) { return itemOfStoryline(pair.first); });
    m_objectives.clear();
    // The save writer copies the objectives' bytes from its last file while the stamp is
    // unchanged, so without a new one the cleared texts would be saved again.
    m_objectivesStamp = NewStamp();
    m_hintQuest = GuidT<GUID_QUEST>();
    EraseIf(m_foundItems, itemOfStoryline);
}

} // namespace Quest
} // namespace Orv
