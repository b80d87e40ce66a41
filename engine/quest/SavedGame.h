#pragma once
// Orv::CSavedGame: the progress of one player profile. The application owns
// exactly one, the current player's, and hands it out through GetSavedGame.
// For now it holds the player's name, the difficulty and the quest engine;
// the save file, the inventories and the per-scene records come with the
// saved-game work.
//
//   Orv::CSavedGame* game = Orv::g_Application->GetSavedGame();
//   game->GetQuestEngine().OnSceneVisited(uid);
#include <cstdint>
#include <string>

#include "quest/QuestEngine.h"

namespace Orv {

// Scoped: the blending modes already use NORMAL.
enum class EDifficulty : int32_t {
    NORMAL = 0,
    CHALLENGE = 1,
    EXTREME = 2,
};

class CSavedGame {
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

private:
    std::string m_player;
    Quest::CQuestEngine m_questEngine;
    EDifficulty m_difficulty = EDifficulty::NORMAL;
};

} // namespace Orv
