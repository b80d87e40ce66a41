#pragma once
// What the scenes and their widgets need of the application, the saved
// game, the quest engine and the interface scene beyond Orv::IApplication. The application installs
// its implementation once (SetSceneHost) and removes it before it goes away;
// without one the defaults below apply: no fade, never quitting, scene flags
// and strings kept in memory for the life of the process.
//
//   class CMyHost : public Orv::ISceneHost { ... };
//   Orv::SetSceneHost(&host);
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Scenery/core/Geometry.h"
#include "records/Guid.h"

namespace Orv {

class CBaseScene;
class IScene;
class IWidget;

// Quest objectives, by their number in the quest files.
enum EQuestObjective {
    QUEST_OBJ_NONE = 0,
    QUEST_OBJ_MG = 1,
    QUEST_OBJ_VISIT = 2,
    QUEST_OBJ_FINDITEM = 3,
    QUEST_OBJ_CLICK = 4,
    QUEST_OBJ_SCRIPT = 5,
    QUEST_OBJ_TIMER = 6,
    QUEST_OBJ_USEITEM = 7,
    QUEST_OBJ_MSGBOX = 8,
    QUEST_OBJ_YESNO = 9,
    QUEST_OBJ_DRAGDROP = 10,
    QUEST_OBJ_CONDITIONAL = 11,
};

// One quest definition as the scenes read it (a copy; the quest engine
// keeps the quest itself).
struct TSceneQuest {
    GuidT<GUID_QUEST> uid;
    std::string id;
    GuidT<GUID_SCENE> scene;
    bool showHint = false;
    // The quest's award item is set.
    bool hasAward = false;
    int objective = QUEST_OBJ_NONE;
    // A GUID text for click, useitem and visit.
    std::string objparam;
    // The quest-state scripts d_before, d_inprogress, d_after.
    std::string before;
    std::string inProgress;
    std::string after;
    std::vector<GuidT<GUID_QUEST>> startAfter;
    std::vector<GuidT<GUID_QUEST>> finishAfter;
    // The speaker of a talk quest (the dialog scenes pass it to their script).
    std::string characterName;
};

// The host comes in parts by what its users need: each part below is one
// interface, and a widget, animator or scene asks for the part it uses
// (GetSceneAppHost, ...). ISceneHost is their sum, the one the application
// implements and installs.

// --- application ----------------------------------------------------------------
class ISceneAppHost {
public:
    virtual ~ISceneAppHost() = default;
    // The cross-fade value (1: black); above 0.1 a SCENE-layer scene starts
    // the fade-in when it has loaded.
    virtual float GetFadeValue() { return 0.f; }
    // Hands a new fade-in state to the application's state holder.
    virtual void StartFadeIn() {}
    // The application's quit flag.
    virtual bool IsQuitting() { return false; }
    // The last click position and the clicked-widget reference (a TWidgetRef
    // assigned from the widget; null resets it).
    virtual void SetLastClickPosition(float x, float y) {}
    virtual void SetLastClickedWidget(IWidget* widget) {}
    // Keeps music streaming during long loads (CApplication::UpdateSound).
    virtual void UpdateSound() {}
};

// --- drawing --------------------------------------------------------------------
class ISceneDrawHost {
public:
    virtual ~ISceneDrawHost() = default;
    // Takes the widget into the list drawn after the interface layer; false
    // when there is no such list (the widget then draws at once).
    virtual bool DrawAfterUi(IWidget* widget) { return false; }
    // The picture is scaled to the screen (widgets then always filter their
    // textures); the game runs full screen.
    virtual bool IsScreenScaled() { return false; }
    virtual bool IsFullScreen() { return false; }
    // The cursor shape the widget under the pointer asks for this frame.
    virtual void SetCursor(const std::string& name) {}
    // The widget under the pointer this frame (hover changes are worked out
    // after the draw).
    virtual void SetHoveredWidget(IWidget* widget) {}
    // The horizontal wide-screen margin (OPT_GetWideScreenMargin).
    virtual int GetWideScreenMarginX() { return 0; }
};

// --- game data, saved game, quests ----------------------------------------------
class ISceneGameHost {
public:
    virtual ~ISceneGameHost() = default;
    // Loads the Bezier paths of the scene.
    virtual void LoadScenePaths(const GuidT<GUID_SCENE>& scene) {}
    // Saves the current player's game.
    virtual void SaveGame() {}
    // The quest engine of the current saved game.
    virtual void OnSceneVisited(const GuidT<GUID_SCENE>& scene) {}
    virtual void RestartSceneQuests(CBaseScene* scene) {}
    virtual void CheckQuests() {}
    virtual bool OnObjectClicked(const GuidT<GUID_SCENE>& scene, const GuidT<GUID_WIDGET>& widget) {
        return false;
    }
    // Scene types ho, pair_ho and cardinal_ho: whether a started, open quest
    // of the scene with the objective msgbox names an award item (the POPUPS
    // layer is then destroyed at unload).
    virtual bool HasOpenAwardMessageQuest(const GuidT<GUID_SCENE>& scene) { return false; }

    // Per-scene flags and texts of the current saved game; an empty value
    // erases the key. The application keeps them in the player's saved game;
    // a host without one (tests, tools) keeps them in memory.
    virtual void SetSceneFlag(const GuidT<GUID_SCENE>& scene, const std::string& name, bool on);
    virtual bool GetSceneFlag(const GuidT<GUID_SCENE>& scene, const std::string& name);
    virtual void SetSceneString(const GuidT<GUID_SCENE>& scene, const std::string& name, const std::string& value);
    virtual std::string GetSceneString(const GuidT<GUID_SCENE>& scene, const std::string& name);

private:
    std::map<std::pair<GuidT<GUID_SCENE>, std::string>, bool> m_flags;
    std::map<std::pair<GuidT<GUID_SCENE>, std::string>, std::string> m_strings;
};

// --- the quest view (quests of the current saved game) ----------------------------
class ISceneQuestView {
public:
    virtual ~ISceneQuestView() = default;
    // Without a quest engine there are no quests and the difficulty is NORMAL.
    // The quests whose scene or end scene is the scene, in deporder.
    virtual std::vector<TSceneQuest> GetSceneQuests(const GuidT<GUID_SCENE>& scene) { return {}; }
    // The quest of that uid; false when there is none.
    virtual bool GetQuest(const GuidT<GUID_QUEST>& quest, TSceneQuest& out) { return false; }
    // In the completed set; in the active or the completed set; in the active set.
    virtual bool IsQuestCompleted(const GuidT<GUID_QUEST>& quest) { return false; }
    virtual bool IsQuestStarted(const GuidT<GUID_QUEST>& quest) { return false; }
    virtual bool IsQuestActive(const GuidT<GUID_QUEST>& quest) { return false; }
    // The quest engine's rule: every quest of the quest's finish-after list
    // is known and completed (an empty list holds; an unknown quest does
    // not). Without an engine every quest is unknown: false, as the
    // application answers without a saved game.
    virtual bool AreFinishQuestsCompleted(const GuidT<GUID_QUEST>& quest) { return false; }
    // The active and the pending quest sets, in set order.
    virtual std::vector<GuidT<GUID_QUEST>> GetActiveQuests() { return {}; }
    virtual std::vector<GuidT<GUID_QUEST>> GetPendingQuests() { return {}; }
    virtual std::vector<GuidT<GUID_QUEST>> GetCompletedQuests() { return {}; }
    // The scene (or mini-game) was reported completed.
    virtual bool IsSceneCompleted(const GuidT<GUID_SCENE>& scene) { return false; }
    virtual void CompleteQuest(const GuidT<GUID_QUEST>& quest) {}
    // The current saved game's serial number (0: none); a new game, or one
    // read again, has a new one.
    virtual uint64_t GetGameSerial() { return 0; }
    // The item is in the found-items set and all its parts are found.
    virtual bool IsItemFoundWithParts(const GuidT<GUID_INVENTORY_ITEM>& item) { return false; }
    // The player has visited the scene.
    virtual bool IsSceneVisited(const GuidT<GUID_SCENE>& scene) { return false; }
    // The saved game's difficulty: 0 NORMAL, 1 CHALLENGE, 2 EXTREME.
    virtual int GetDifficulty() { return 0; }
    // The quest engine hears that a scene (a mini-game) is completed / that a
    // script objective is reached.
    virtual void OnSceneCompleted(const GuidT<GUID_SCENE>& scene) {}
    virtual void OnScriptObjectiveReached(const std::string& objective) {}
};

// --- input, cursor and drags of the application ----------------------------------
class ISceneInputHost {
public:
    virtual ~ISceneInputHost() = default;
    // No input reaches the scenes before the game clock reaches the time.
    virtual void SetInputBlockTime(uint64_t gameTime) {}
    // The application draws its own cursor (custom cursor on, system cursor off).
    virtual bool DrawsOwnCursor() { return false; }
    // Confines the pointer to the window / releases it again.
    virtual void ClipCursorToWindow() {}
    virtual void ReleaseCursorClip() {}
    // The external-drag flag of the scripts.
    virtual bool IsExternalDragActive() { return false; }
    virtual void ClearExternalDrag() {}
    // The inventory item being dragged, or null.
    virtual IWidget* GetDraggedItem() { return nullptr; }
    // Ends the current drag as cancelled (the application's CancelDrag).
    virtual void CancelDrag() {}
    // Begins the drag of the dragged item again over the scene.
    virtual void BeginItemDrag(CBaseScene* scene) {}
    // The application's tooltip-owner reference (null resets it).
    virtual void SetTooltipOwner(IWidget* widget) {}
    // What a press opened inside a scene came up over it, or went (the
    // guide's large picture): a card in all but name, which any press closes.
    // The application counts it as a new screen, so that only a press made
    // while it shows closes it.
    virtual void OnScreenChangedInScene() {}
    // The current saved game's inventories rebuild their item widgets and
    // merge their group items (the interface scene's load).
    virtual void SyncInventories() {}
    // The current saved game's normal and magic inventories rebuild their
    // item widgets; group items are not merged.
    virtual void SyncItemWidgets() {}
};

// --- the strategy guide -----------------------------------------------------------
class ISceneGuideHost {
public:
    virtual ~ISceneGuideHost() = default;
    // The scene name the saved game keeps as the player's location ("" without one).
    virtual std::string GetLastVisitedScene() { return std::string(); }
    // The message box with the string-table text of that uid and code (and
    // the quest text); without a message box the request is only logged.
    virtual void MessageByUid(const std::string& uid, const std::string& code, const std::string& quest);
};

class ISceneHost : public ISceneAppHost,
                   public ISceneDrawHost,
                   public ISceneGameHost,
                   public ISceneQuestView,
                   public ISceneInputHost,
                   public ISceneGuideHost {};

// The installed host, or a process-wide default host; never null.
ISceneHost& GetSceneHost();
// Its parts, for users that need only one.
ISceneAppHost& GetSceneAppHost();
ISceneDrawHost& GetSceneDrawHost();
ISceneGameHost& GetSceneGameHost();
ISceneQuestView& GetSceneQuestView();
ISceneInputHost& GetSceneInputHost();
ISceneGuideHost& GetSceneGuideHost();
// Installs host (null: back to the default).
void SetSceneHost(ISceneHost* host);

// What the interface scene (layer UI) offers the other scenes; the interface
// scene class implements it, and the base scene finds it by a typed cast of
// the scene on layer UI.
class IUiSceneServices {
public:
    virtual ~IUiSceneServices() = default;
    // A scene on layer SCENE finished its set-up.
    virtual void OnGameSceneLoad(CBaseScene* scene) = 0;
    // Runs the saved active load scripts of the scene again, each through
    // owner's CallScript (the scene they are run for; null: the interface
    // scene's own). Whether owner is still attached after them; they stop
    // at the one that detached it.
    [[nodiscard]] bool RestoreActiveScripts(const GuidT<GUID_SCENE>& scene, IScene* owner) {
        return DoRestoreActiveScripts(scene, owner);
    }
    // Fades the named tooltip out after delay ms.
    virtual void HideTooltip(const std::string& id, uint64_t delay) = 0;
    // Shows the text in the named tooltip widget.
    virtual void ShowTooltip(const std::string& id, bool autoWidth, bool autoHeight, const std::string& text) = 0;
    // Shows the string-table entry (uid, code); without one the widget keeps
    // its text and still fades in.
    virtual void ShowTooltipByUid(const std::string& id, bool autoWidth, bool autoHeight,
                                  const GuidT<GUID_STRING>& uid, const std::string& code) {}
    // Sets its buttons by the interface modes of the SCENE-layer scene.
    virtual void UpdateButtons() {}

    // --- the inventory side (item widgets, strips) ------------------------------
    // The strips "Inventory" and "MagicInventory" (IInventoryStrip widgets), or null.
    virtual IWidget* GetInventoryStrip() { return nullptr; }
    virtual IWidget* GetMagicInventoryStrip() { return nullptr; }
    // Empties the named tooltip text widget.
    virtual void ClearTooltip(const std::string& id) {}
    // Flies the item widget from one point to another of its strip's
    // coordinates, starting delay ms later on the scene clock.
    virtual void FlyItem(IWidget* item, const TVec2f& from, const TVec2f& to, uint64_t delay) {}
    // Flies it into its cell from a point of its strip / from the screen centre.
    virtual void FlyItemToInventory(IWidget* item, const TVec2f& from) {}
    virtual void FlyNewItemToInventory(IWidget* item) {}
    // Keeps the dragged item widget under the pointer.
    virtual void MoveDraggedItem(IWidget* item) {}
    // The UI script's events COMBINE_COMPODROP_ITEM, ANIM_COMPODROP_ITEM and
    // CLEAR_COMPODROP_ITEM with the id of an item widget.
    virtual void CombineCompoDropItem(const std::string& widgetId) {}
    virtual void AnimCompoDropItem(const std::string& widgetId) {}
    virtual void ClearCompoDropItem(const std::string& widgetId) {}

    // --- the skip button's charge (the UI script's SKIP_STARTED and HIDE_SKIP) ---
    virtual void StartSkipCharging() {}
    virtual void Hide_Skip() {}

private:
    // RestoreActiveScripts' work. An answer that says whether a scene is
    // still attached comes from a function that is not virtual: the
    // compiler does not warn of a dropped answer of a virtual call.
    virtual bool DoRestoreActiveScripts(const GuidT<GUID_SCENE>& scene, IScene* owner) = 0;
};

} // namespace Orv
