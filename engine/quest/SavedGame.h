#pragma once
// Orv::CSavedGame: the progress of one player profile. The application owns
// exactly one, the current player's, and hands it out through GetSavedGame.
// It holds the player's name, the difficulty, the quest engine and the two
// inventories; the save file and the per-scene records come with the
// saved-game work.
//
//   Orv::CSavedGame* game = Orv::g_Application->GetSavedGame();
//   game->GetQuestEngine().OnSceneVisited(uid);
#include <cstdint>
#include <string>

#include "gameplay/Inventory.h"
#include "quest/QuestEngine.h"

namespace Orv {

// Scoped: the blending modes already use NORMAL.
enum class EDifficulty : int32_t {
    NORMAL = 0,
    CHALLENGE = 1,
    EXTREME = 2,
};

class CSavedGame : public IInventoryOwner {
public:
    // A new game for the player. The run-time state of the quest definitions
    // (start and due times, "is_conditional", "show_hint") goes back to the
    // files' values, so one player's play never shows in another's quests.
    explicit CSavedGame(const std::string& player = std::string(), EDifficulty difficulty = EDifficulty::NORMAL);
    CSavedGame(const CSavedGame&) = delete;
    CSavedGame& operator=(const CSavedGame&) = delete;

    const std::string& GetPlayer() const { return m_player; }
    EDifficulty GetFlagDifficulty() const { return m_difficulty; }
    void SetFlagDifficulty(EDifficulty difficulty) { m_difficulty = difficulty; }
    Quest::CQuestEngine& GetQuestEngine() { return m_questEngine; }

    // The two inventories; only the normal one's slot list is saved.
    CInventory& GetInventory() { return m_inventory; }
    CMagicInventory& GetMagicInventory() { return m_magicInventory; }
    // The magic inventory for magic items, else the normal one.
    CInventory& GetInventoryFor(const CInventoryItem& item) override;
    // The inventory for the item of that uid; the normal one when the item
    // tree does not know it.
    CInventory& FindInventoryForItem(const GuidT<GUID_INVENTORY_ITEM>& item);

    // --- what the inventories ask of the quest engine ---
    void OnItemFound(const GuidT<GUID_INVENTORY_ITEM>& item, bool playSound) override;
    bool IsItemFound(const GuidT<GUID_INVENTORY_ITEM>& item) override;
    bool IsItemUsedUp(const GuidT<GUID_INVENTORY_ITEM>& item) override;
    std::vector<GuidT<GUID_INVENTORY_ITEM>> GetCompletedAwardItems() override;

private:
    std::string m_player;
    Quest::CQuestEngine m_questEngine;
    // Declared after the quest engine: delayed inventory work that outlives
    // nothing else still finds the engine while the inventories go.
    CInventory m_inventory{this};
    CMagicInventory m_magicInventory{this};
    EDifficulty m_difficulty = EDifficulty::NORMAL;
};

} // namespace Orv
