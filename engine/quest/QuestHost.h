#pragma once
// What the quest engine's effects reach outside the engine: scenes on their
// layers, message boxes, script texts, the inventory and the interface
// scene, and the delayed-call queues. The application installs its
// implementation (SetQuestHost) and removes it before it goes away.
//
// The base class answers the scene questions through Orv::g_Application
// (the kind of a scene is asked of Scenery/scene/SceneKinds.h), and tells game scenes and close-ups directly; every
// effect that it cannot carry out writes the quest-log line
// "Quest effect skipped: " + what, so that a missing part of the game shows
// in the log instead of silently doing nothing.
#include <cstdint>
#include <functional>
#include <string>

#include "records/Guid.h"
#include "data/Quest.h"

namespace Orv {

class IScene;
struct TIntlText;

namespace Quest {

class IQuestHost {
public:
    virtual ~IQuestHost() = default;

    // --- clock and scenes ------------------------------------------------------
    // The game clock in ms.
    virtual uint64_t GetGameTime();
    // The scene of a layer, or null.
    virtual IScene* GetScene(int layer);
    // The application's test: no DIALOG or POPUPS scene, and the SCENE layer
    // empty or holding a scene of type none, comics, mg, ho, pair_ho or cardinal_ho.
    virtual bool IsGameSceneFree();
    // Runs call after delay ms on the scene's / the application's delayed-call queue.
    virtual void ScheduleOnScene(IScene* scene, uint64_t delay, const std::function<void()>& call);
    virtual void ScheduleOnApplication(uint64_t delay, const std::function<void()>& call);

    // --- what scenes are told -----------------------------------------------------
    // ApplyQuestStates, then the navigation and quest-highlight refresh.
    virtual void RefreshQuestScene(IScene* scene);
    virtual void NotifyQuestStarted(IScene* scene, const CQuest& quest);
    virtual void NotifyQuestCompleted(IScene* scene, const CQuest& quest);
    virtual void UpdateCharacterMarkers(IScene* scene);
    // The character-dialog scene shows itself again.
    virtual void ReshowDialog(IScene* scene);
    // A game scene leaves for the scene it came from.
    virtual void NavigateBack(IScene* scene);
    // Starts the close of a pocket scene / closes a character-dialog scene.
    virtual void ClosePocket(IScene* scene);
    virtual void CloseCharacterDialog(IScene* scene);
    // Destroys the scene of layer DIALOG.
    virtual void CloseDialogLayer();

    // --- message boxes ------------------------------------------------------------
    virtual void SetMessageBoxQuest(const GuidT<GUID_QUEST>& quest);
    virtual void ShowMessageBox(const TIntlText& text);
    virtual void ShowYesNoBox(const TIntlText& text);
    // The box that shows an award item: the text and the item's pictures.
    virtual void ShowItemMessageBox(const std::string& text, const GuidT<GUID_INVENTORY_ITEM>& item);

    // --- scripts, items, sound ----------------------------------------------------
    // Runs the statements in the start-up module; errors are reported
    // "Script error in " + context and play goes on.
    virtual void RunScript(const std::string& statements, const std::string& context);
    // Adds the award item to its inventory and flies it in: from the clicked
    // widget of a click quest (clickWidget set) or from the interface scene.
    virtual void AwardItem(const GuidT<GUID_INVENTORY_ITEM>& item, const GuidT<GUID_WIDGET>& clickWidget);
    // The interface scene's item-picked event (magic items their own).
    virtual void OnItemPicked(const GuidT<GUID_INVENTORY_ITEM>& item, bool magic);
    virtual bool HasUiScene();
    virtual void PlaySound(const std::string& code);

protected:
    // The quest-log line "Quest effect skipped: " + what.
    static void Skipped(const std::string& what);
};

// The installed host, or a process-wide base host; never null.
IQuestHost& GetQuestHost();
// Installs host (null: back to the base host).
void SetQuestHost(IQuestHost* host);

} // namespace Quest
} // namespace Orv
