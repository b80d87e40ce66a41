#pragma once
// Quest definitions: one per file of a location's "quests" folder, read once
// at start-up into the game data's quest store and kept, grouped by the scene
// they belong to, for the life of the process. A player's progress is kept
// apart, as sets of quest uids, by the quest engine of the saved game.
//
//   Orv::Quest::LoadQuests("data/locations/KESTRA");   // into GetGameData()->m_quests
//   const Orv::Quest::CQuest* q = Orv::Quest::FindQuest(uid);
//   for (Orv::Quest::CQuest* q : Orv::Quest::GetSceneQuests(sceneUid)) ...
//
// Only the start and due times, "is_conditional" and "show_hint" change
// after loading; RestoreFileState puts them back to what the file said.
#include <cstdint>
#include <string>
#include <vector>

#include "records/GroupedStorage.h"
#include "data/records/Quest.h"
#include "resources/IntlString.h"

namespace Orv {
namespace Quest {

class CQuest : public Generated::MQuest {
public:
    CQuest() = default;
    // Every member copied, the lists by value; the text references still
    // point into the game data's string table.
    CQuest(const CQuest&) = default;
    CQuest& operator=(const CQuest&) = default;

    // The record, the two lists ("StartAfter", "FinishAfter": one "Data"
    // child per quest uid), the string-table references (TASK, ONSTART,
    // ONFINISH), the objective item and the multiquest flag.
    void Read(const pugi::xml_node& element) override;

    // "vis" and a non-empty task text or "id".
    bool IsTaskVisible() const;
    // "[invis] " for a hidden quest, then the task text, else "id".
    std::string GetDescription() const;
    // Start and due time to 0, "is_conditional" and "show_hint" to the values read.
    void RestoreFileState();

    uint64_t startTime = 0;
    uint64_t dueTime = 0;
    std::vector<GuidT<GUID_QUEST>> StartAfter;
    std::vector<GuidT<GUID_QUEST>> FinishAfter;
    // Entries of the game data's string table, or null when the quest's uid
    // has no strings at all.
    TIntlText* taskText = nullptr;
    TIntlText* startText = nullptr;
    TIntlText* finishText = nullptr;
    bool multiquest = false;
    std::string location;
    GuidT<GUID_INVENTORY_ITEM> objectiveItem;
    // The file the quest came from (for the log).
    std::string fileName;

private:
    bool m_fileShowHint = true;
    bool m_fileIsConditional = true;
};

// Scene uid -> quest uid -> quest. Quests are loaded by location, so a group
// never loads itself; the store deletes every quest it was ever given.
class CQuestGroupedStorage : public COwningGroupedStorage<GuidT<GUID_SCENE>, GuidT<GUID_QUEST>, CQuest> {
public:
    CQuestGroupedStorage() = default;
    ~CQuestGroupedStorage() override;

    bool LoadGroup(const GuidT<GUID_SCENE>&) override { return true; }
    // A new, empty quest that the caller fills and stores.
    virtual CQuest* CreateQuest();
    // Stores the quest under its scene; a quest of that uid stored under
    // another scene leaves that scene's group.
    virtual void AddQuest(void* unused, const GuidT<GUID_QUEST>& key, CQuest* quest);

    // RestoreFileState of every stored quest.
    void RestoreFileStates();
};

// Loads every file of location / "quests" in name order into the game data's
// store; logs "Bad quest file ", "<name> loading error:" and
// "Loaded quests for <location>: <count>".
void LoadQuests(const std::string& locationPath);

// The quest of that uid in the game data's store, or null.
CQuest* FindQuest(const GuidT<GUID_QUEST>& uid);
// The quests whose "scene" or "endsceneuid" is the scene, in uid order, then
// stably sorted by "deporder".
std::vector<CQuest*> GetSceneQuests(const GuidT<GUID_SCENE>& scene);
// The game data's quest store, or null without an application.
CQuestGroupedStorage* GetQuestStore();

} // namespace Quest
} // namespace Orv
