#include "quest/SavedGame.h"

#include "data/Quest.h"

namespace Orv {

CSavedGame::CSavedGame(const std::string& player, EDifficulty difficulty)
    : m_player(player), m_difficulty(difficulty) {
    if (Quest::CQuestGroupedStorage* store = Quest::GetQuestStore())
        store->RestoreFileStates();
}

} // namespace Orv
