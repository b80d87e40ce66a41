#include "quest/SavedGame.h"

#include "data/GameData.h"
#include "data/Quest.h"
#include "platform/IApplication.h"

namespace Orv {

CSavedGame::CSavedGame(const std::string& player, EDifficulty difficulty)
    : m_player(player), m_difficulty(difficulty) {
    if (Quest::CQuestGroupedStorage* store = Quest::GetQuestStore())
        store->RestoreFileStates();
}

CInventory& CSavedGame::GetInventoryFor(const CInventoryItem& item) {
    if (item.type == Generated::ItemType_magic)
        return m_magicInventory;
    return m_inventory;
}

CInventory& CSavedGame::FindInventoryForItem(const GuidT<GUID_INVENTORY_ITEM>& item) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    CItemTreeStorage::TNode* node = data ? data->m_items.Find(item) : nullptr;
    if (node && node->GetValue())
        return GetInventoryFor(*node->GetValue());
    return m_inventory;
}

void CSavedGame::OnItemFound(const GuidT<GUID_INVENTORY_ITEM>& item, bool playSound) {
    m_questEngine.OnItemFound(item, playSound);
}

bool CSavedGame::IsItemFound(const GuidT<GUID_INVENTORY_ITEM>& item) { return m_questEngine.IsItemFound(item); }

bool CSavedGame::IsItemUsedUp(const GuidT<GUID_INVENTORY_ITEM>& item) { return m_questEngine.IsItemUsedUp(item); }

std::vector<GuidT<GUID_INVENTORY_ITEM>> CSavedGame::GetCompletedAwardItems() {
    std::vector<GuidT<GUID_INVENTORY_ITEM>> out;
    for (const auto& uid : m_questEngine.GetCompleted()) {
        const Quest::CQuest* q = Quest::FindQuest(uid);
        if (q && q->obj == Quest::OBJ_MSGBOX && !q->award.IsNull())
            out.push_back(q->award);
    }
    return out;
}

} // namespace Orv
