#pragma once
// Orv::Quest::CQuestEngine: the quest progress of one player (it lives in the
// saved game) and the rules that move quests from not started through pending
// (waiting for their StartAfter quests) and active to completed.
//
// Play events come in (OnSceneVisited, OnObjectClicked, OnItemFound, ...),
// are recorded in the sets and, except OnItemFound, followed by CheckQuests,
// which completes the active quests whose objective is met, retries the
// pending ones and starts the quests of the scenes on screen. The application
// runs CheckQuests again every 500 ms of game time.
//
// Effects (message boxes, scripts, award items, scene notifications) go
// through the installed IQuestHost, so the engine runs with stand-in scenes
// and a recording host in tests. Effects may call back into the engine, so
// every walk over a set works on a copy.
//
// A script run by an effect may change the player or load a checkpoint: the
// application then retires this engine with its saved game and frees both
// only at the frame's safe point. A retired engine does nothing more once
// the script returns (its quests belong to a game no longer played).
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "records/Guid.h"
#include "data/Quest.h"
#include "platform/FlatSet.h"

namespace Orv {

class IScene;

namespace Quest {

class IQuestHost;

// "Quest=", "Scene=", "Item=", "Widget=" and the first four hex digits of the uid.
std::string QuestTag(const GuidT<GUID_QUEST>& uid);
std::string SceneTag(const GuidT<GUID_SCENE>& uid);
std::string ItemTag(const GuidT<GUID_INVENTORY_ITEM>& uid);
std::string WidgetTag(const GuidT<GUID_WIDGET>& uid);
template <class Tag>
std::string FormatGuid(const GuidT<Tag>& uid) {
    return GuidToString(uid);
}

// The scene-info path of the scene ("location/scene") starts with the
// storyline as its first piece; false for a scene the cache does not know.
bool IsSceneOfStoryline(const GuidT<GUID_SCENE>& scene, const std::string& storyline);

class CQuestEngine {
public:
    // Sorted vectors: a saved game holds thousands of these identifiers.
    typedef CFlatSet<GuidT<GUID_QUEST>> TQuestSet;
    typedef CFlatSet<GuidT<GUID_SCENE>> TSceneSet;
    typedef CFlatSet<GuidT<GUID_INVENTORY_ITEM>> TItemSet;
    typedef CFlatSet<std::pair<GuidT<GUID_INVENTORY_ITEM>, GuidT<GUID_WIDGET>>> TMultiUseSet;
    typedef CFlatSet<std::string> TTextSet;

    CQuestEngine() = default;

    // --- queries --------------------------------------------------------------
    bool IsQuestActive(const GuidT<GUID_QUEST>& q) const { return m_active.count(q) != 0; }
    bool IsQuestPending(const GuidT<GUID_QUEST>& q) const { return m_pending.count(q) != 0; }
    bool IsQuestCompleted(const GuidT<GUID_QUEST>& q) const { return m_completed.count(q) != 0; }
    bool IsQuestStarted(const GuidT<GUID_QUEST>& q) const { return IsQuestActive(q) || IsQuestCompleted(q); }
    bool IsSceneCompleted(const GuidT<GUID_SCENE>& s) const { return m_completedScenes.count(s) != 0; }
    bool IsSceneVisited(const GuidT<GUID_SCENE>& s) const { return m_visited.count(s) != 0; }
    bool IsItemFound(const GuidT<GUID_INVENTORY_ITEM>& i) const { return m_foundItems.count(i) != 0; }
    bool IsItemUsed(const GuidT<GUID_INVENTORY_ITEM>& i) const { return m_usedItems.count(i) != 0; }
    bool IsObjectiveReached(const std::string& text) const { return m_objectives.count(text) != 0; }
    // Every quest of the FinishAfter list is in the store and completed (an
    // empty list holds). The one rule for "may this quest complete": the
    // engine's completion and the scenes (through their quest view) ask it.
    bool AreFinishQuestsCompleted(const CQuest& quest) const;
    // The same for a quest of the store by uid; false for an unknown quest.
    bool AreFinishQuestsCompleted(const GuidT<GUID_QUEST>& quest) const;

    // --- events ------------------------------------------------------------------
    void OnSceneVisited(const GuidT<GUID_SCENE>& scene);
    void OnSceneCompleted(const GuidT<GUID_SCENE>& scene);
    void OnItemUsed(const GuidT<GUID_INVENTORY_ITEM>& item);
    void OnMultiUseItemUsed(const GuidT<GUID_INVENTORY_ITEM>& item, const GuidT<GUID_WIDGET>& widget);
    // True when a click quest completed (the scene then hides the widget).
    bool OnObjectClicked(const GuidT<GUID_SCENE>& scene, const GuidT<GUID_WIDGET>& widget);
    void OnScriptObjectiveReached(const std::string& text);
    // Records the item; no quest check.
    void OnItemFound(const GuidT<GUID_INVENTORY_ITEM>& item, bool playSound);

    // --- quest operations -----------------------------------------------------
    void StartQuest(const GuidT<GUID_QUEST>& quest);
    void CompleteQuest(const GuidT<GUID_QUEST>& quest);
    void CheckQuests();
    // Starts again the active "restart" quests of the scene.
    void RestartSceneQuests(const GuidT<GUID_SCENE>& scene);
    // CompleteQuest when the quest is active.
    void CompleteStartedQuest(const GuidT<GUID_QUEST>& quest);
    // Active quests of the type move to completed without effects (with
    // needsFinish only those whose FinishAfter list holds).
    void CompleteActiveQuestsOfType(EObjectiveType type, bool needsFinish);
    // Active quests of the type that are no visible task leave the active set.
    void DropHiddenActiveQuestsOfType(EObjectiveType type);
    // After a saved game was read: open message boxes and hidden timers go.
    void OnLoaded();
    // The saved game holding this engine was replaced; see the top of the file.
    void Retire() { m_retired = true; }
    bool IsRetired() const { return m_retired; }
    void CompleteUseItemQuests(const GuidT<GUID_INVENTORY_ITEM>& item);
    bool IsItemUsedUp(const GuidT<GUID_INVENTORY_ITEM>& item);
    CQuest* GetQuest(const GuidT<GUID_QUEST>& quest) const { return FindQuest(quest); }
    void RefreshTaskList();
    void UpdateAllCharacterMarkers();
    void RefreshQuestScenes();
    // Takes the storyline's (lower-case location name's) quests, scenes and
    // items out of every progress set; empties the task list, the objectives
    // and the hint quest. Identifiers the game data does not know stay.
    void ClearProgressByStoryline(const std::string& storyline);

    // The saved members in file order (SaveFile.cpp).
    template <class A>
    void Serialize(A& ar);

    // --- state (for the saved game, scripts and scenes) ------------------------------
    const TQuestSet& GetActive() const { return m_active; }
    const TQuestSet& GetPending() const { return m_pending; }
    const TQuestSet& GetCompleted() const { return m_completed; }
    const TSceneSet& GetCompletedScenes() const { return m_completedScenes; }
    const std::vector<std::string>& GetTaskList() const { return m_taskList; }
    const TSceneSet& GetVisited() const { return m_visited; }
    const TItemSet& GetUsedItems() const { return m_usedItems; }
    const TMultiUseSet& GetMultiUsePairs() const { return m_multiUse; }
    const TTextSet& GetObjectives() const { return m_objectives; }
    // A number that changes whenever the objectives do, and that no other
    // state of any engine's objectives had: a save copies what it wrote of
    // them last while it is the same.
    uint64_t GetObjectivesStamp() const { return m_objectivesStamp; }
    const GuidT<GUID_QUEST>& GetHintQuest() const { return m_hintQuest; }
    const TItemSet& GetFoundItems() const { return m_foundItems; }

private:
    // The character-dialog scene of layer 4, else the pocket of layer 3, else
    // of layer 2, else the game scene of layer 0; the second form leaves the dialog out.
    IScene* CurrentScene(bool withDialog = true) const;
    void OnStart(CQuest& quest);
    void OnComplete(CQuest& quest);
    void ShowAwardMessage(const CQuest& quest);
    void StartSceneGroup(IScene* scene);
    // StartQuest for each quest that wanted accepts at its turn, with one
    // scene refresh for the series instead of one for each start.
    void StartInTurn(const std::vector<GuidT<GUID_QUEST>>& quests,
                     const std::function<bool(const GuidT<GUID_QUEST>&)>& wanted);

    // A series of starts under way: whether its first start refreshed the
    // scenes, and whether a later one still waits for a refresh.
    struct TStartBatch {
        bool refreshed = false;
        bool owed = false;
    };

    TQuestSet m_active;
    TQuestSet m_pending;
    TQuestSet m_completed;
    TSceneSet m_completedScenes;
    std::vector<std::string> m_taskList;
    TSceneSet m_visited;
    TItemSet m_usedItems;
    TMultiUseSet m_multiUse;
    TTextSet m_objectives;
    static uint64_t NewStamp();
    uint64_t m_objectivesStamp = NewStamp();
    GuidT<GUID_QUEST> m_hintQuest;
    TItemSet m_foundItems;
    // The series of starts under way (StartInTurn), the innermost last;
    // a start script can begin a series of its own.
    std::vector<TStartBatch> m_batches;
    bool m_retired = false;
};

} // namespace Quest
} // namespace Orv
