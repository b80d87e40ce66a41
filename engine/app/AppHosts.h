/*
 * Adapters that turn calls on the engine's host interfaces into calls on one shared CApplication.
 * Each class implements one interface and stores nothing but a reference to the application, so
 * the layers, saved game, item drag and input state live there and the hosts answer from the same
 * state. Control runs from a module through its interface into the host and on into the
 * application; the item drag's host, for example, mostly forwards, with null or false where no
 * saved game exists. A click can replace the player or a scene between two calls, so callers
 * should ask again instead of keeping returned pointers.
 */
#pragma once
// What the game data, the sound engine and the scenes ask of the application, answered by
// the application that owns them (installed at device creation and removed
// before the application goes away).
#include "Scenery/core/SceneHost.h"
#include "app/ScreenInput.h"
#include "data/GameData.h"
#include "gameplay/HiddenObjectHost.h"
#include "gameplay/InventoryHost.h"
#include "gameplay/ItemDrag.h"
#include "quest/QuestHost.h"
#include "sound/SoundEngine.h"

namespace Orv {

// The hosts hold only references, so a forward declaration is enough here. Bodies that call
// through m_app need the full class from app/Application.h, which is why they belong in source
// files.
class CApplication;

namespace Internal {

class CAppGameDataHost : public IGameDataHost {
public:
    explicit CAppGameDataHost(CApplication& app) : m_app(app) {}
    void LoadAnimatorFile(TGlobalAnimatorStorage& store, const TPathTemplate& folder) override;
    void LoadQuests() override;
    void CreateThumbnail() override;

private:
    // The reference cannot be pointed at another application and does not keep this one alive, so
    // the host must be out of use before m_app is destroyed.
    CApplication& m_app;
};

class CAppSoundHost : public ISoundHost {
public:
    explicit CAppSoundHost(CApplication& app) : m_app(app) {}
    float GetEffectsVolume() override;
    float GetEnvironmentVolume() override;
    float GetMusicVolume() override;
    bool IsQuitting() override;
    // The call runs after this function has returned, so the std::function must be copied, and
    // whatever it captures by reference must still exist when the delay ends.
    void ScheduleOnApplication(uint64_t delayMs, const std::function<void()>& call) override;
    bool IsSceneOfClass(IScene* scene, ESoundSceneClass cls) override;
    GuidT<GUID_SOUND> GetSceneSoundGroup(IScene* scene) override;
    void ScheduleOnScene(IScene* scene, uint64_t delayMs, const std::function<void()>& call) override;

private:
    CApplication& m_app;
};

class CAppSceneHost : public ISceneHost {
public:
    explicit CAppSceneHost(CApplication& app) : m_app(app) {}
    // FinishMainSceneChange reads the same kind of value: when a scene request is dropped at a
    // fade of 0.5 it starts a fade-in, because 0.5 is above its 0.1 limit, while at 0.05 the scene
    // counts as visible already.
    float GetFadeValue() override;
    void StartFadeIn() override;
    bool IsQuitting() override;
    void SetLastClickPosition(float x, float y) override;
    // Record the click before asking for a scene change. ChangeSceneByGuid picks its pass sound
    // from the last clicked widget: the start widget of a navigation link gives the forward sound,
    // the end widget the backward one. With a stale widget the sound is missing or belongs to
    // another link.
    void SetLastClickedWidget(IWidget* widget) override;
    void UpdateSound() override;
    bool DrawAfterUi(IWidget* widget) override;
    bool IsScreenScaled() override;
    bool IsFullScreen() override;
    void SetCursor(const std::string& name) override;
    // The application drops its hover and tooltip references whenever a layer is destroyed or
    // replaced, so a scene has to report the hovered widget again after such a change.
    void SetHoveredWidget(IWidget* widget) override;
    int GetWideScreenMarginX() override;
    void LoadScenePaths(const GuidT<GUID_SCENE>& scene) override;
    // This is a moment on the game clock, not a duration. OnInput drops events while GetTime() is
    // below the block time: with 5000, an event at 4999 is lost and one at 5000 passes this test.
    void SetInputBlockTime(uint64_t gameTime) override;
    bool DrawsOwnCursor() override;
    void ClipCursorToWindow() override;
    void ReleaseCursorClip() override;
    bool IsExternalDragActive() override;
    void ClearExternalDrag() override;
    IWidget* GetDraggedItem() override;
    void SetTooltipOwner(IWidget* widget) override;
    void OnScreenChangedInScene() override;
    void OnSceneVisited(const GuidT<GUID_SCENE>& scene) override;
    void RestartSceneQuests(CBaseScene* scene) override;
    void CheckQuests() override;
    bool OnObjectClicked(const GuidT<GUID_SCENE>& scene, const GuidT<GUID_WIDGET>& widget) override;
    bool HasOpenAwardMessageQuest(const GuidT<GUID_SCENE>& scene) override;
    std::vector<TSceneQuest> GetSceneQuests(const GuidT<GUID_SCENE>& scene) override;
    bool GetQuest(const GuidT<GUID_QUEST>& quest, TSceneQuest& out) override;
    bool IsQuestCompleted(const GuidT<GUID_QUEST>& quest) override;
    bool IsQuestStarted(const GuidT<GUID_QUEST>& quest) override;
    bool IsQuestActive(const GuidT<GUID_QUEST>& quest) override;
    bool AreFinishQuestsCompleted(const GuidT<GUID_QUEST>& quest) override;
    // The quest lists are returned by value, so a caller can walk one while completing a quest
    // changes the engine's own list.
    std::vector<GuidT<GUID_QUEST>> GetActiveQuests() override;
    std::vector<GuidT<GUID_QUEST>> GetPendingQuests() override;
    std::vector<GuidT<GUID_QUEST>> GetCompletedQuests() override;
    bool IsSceneCompleted(const GuidT<GUID_SCENE>& scene) override;
    void CompleteQuest(const GuidT<GUID_QUEST>& quest) override;
    uint64_t GetGameSerial() override;
    bool IsItemFoundWithParts(const GuidT<GUID_INVENTORY_ITEM>& item) override;
    bool IsSceneVisited(const GuidT<GUID_SCENE>& scene) override;
    // The saved game's value is written by OnMainSceneLoaded, after the load has succeeded. A
    // request that ReplaceScene drops leaves the earlier name in place.
    std::string GetLastVisitedScene() override;
    void MessageByUid(const std::string& uid, const std::string& code, const std::string& quest) override;
    int GetDifficulty() override;
    void OnSceneCompleted(const GuidT<GUID_SCENE>& scene) override;
    void OnScriptObjectiveReached(const std::string& objective) override;
    void SaveGame() override;
    void SetSceneFlag(const GuidT<GUID_SCENE>& scene, const std::string& name, bool on) override;
    bool GetSceneFlag(const GuidT<GUID_SCENE>& scene, const std::string& name) override;
    void SetSceneString(const GuidT<GUID_SCENE>& scene, const std::string& name, const std::string& value) override;
    std::string GetSceneString(const GuidT<GUID_SCENE>& scene, const std::string& name) override;
    void CancelDrag() override;
    void BeginItemDrag(CBaseScene* scene) override;
    void SyncInventories() override;
    void SyncItemWidgets() override;

private:
    CApplication& m_app;
};

// The current player's inventories, the game clock and the item drag.
class CAppInventoryHost : public IInventoryHost {
public:
    explicit CAppInventoryHost(CApplication& app) : m_app(app) {}
    CInventory* GetInventory() override;
    CInventory* GetMagicInventory() override;
    void Schedule(uint64_t delay, const std::function<void()>& call) override;
    IWidget* GetDraggedItem() override;
    void StopDrag() override;
    void OnItemWidgetEnter(IWidget* widget) override;

private:
    CApplication& m_app;
};

// The quest engine's effects. What belongs to parts of the game that are not
// there yet stays with the base host, which logs it as skipped.
class CAppQuestHost : public Quest::IQuestHost {
public:
    explicit CAppQuestHost(CApplication& app) : m_app(app) {}
    uint64_t GetGameTime() override;
    IScene* GetScene(int layer) override;
    // CApplication::IsGameSceneFree first requires the POPUPS and DIALOG layers to be empty. Then
    // an empty SCENE layer is free, and so are the none, comics, mg and hidden-object types. A
    // SceneType_ho scene is therefore free, but not while a dialog is open over it.
    bool IsGameSceneFree() override;
    void ScheduleOnApplication(uint64_t delay, const std::function<void()>& call) override;
    // The game scenes and the character dialog.
    void ReshowDialog(IScene* scene) override;
    void CloseCharacterDialog(IScene* scene) override;
    void CloseDialogLayer() override;
    void RunScript(const std::string& statements, const std::string& context) override;
    bool HasUiScene() override;
    void PlaySound(const std::string& code) override;
    void AwardItem(const GuidT<GUID_INVENTORY_ITEM>& item, const GuidT<GUID_WIDGET>& clickWidget) override;
    void OnItemPicked(const GuidT<GUID_INVENTORY_ITEM>& item, bool magic) override;
    void SetMessageBoxQuest(const GuidT<GUID_QUEST>& quest) override;
    void ShowMessageBox(const TIntlText& text) override;
    void ShowYesNoBox(const TIntlText& text) override;
    void ShowItemMessageBox(const std::string& text, const GuidT<GUID_INVENTORY_ITEM>& item) override;

private:
    CApplication& m_app;
};

// The current saved game's hidden-object states and its quest engine.
class CAppHiddenObjectHost : public IHiddenObjectHost {
public:
    explicit CAppHiddenObjectHost(CApplication& app) : m_app(app) {}
    TStateList* GetHiddenStates(const GuidT<GUID_SCENE>& scene, bool create) override;
    void OnSceneCompleted(const GuidT<GUID_SCENE>& scene) override;
    bool IsSceneCompleted(const GuidT<GUID_SCENE>& scene) override;

private:
    CApplication& m_app;
};

// What the item drag asks: the current saved game and its quest engine,
// the layers, the input state and the game's own begin-drag.
class CAppItemDragHost : public IItemDragHost {
public:
    explicit CAppItemDragHost(CApplication& app) : m_app(app) {}
    IInventoryOwner* GetSavedGame() override;
    CInventory* GetInventory() override;
    CInventory* FindInventoryForItem(const GuidT<GUID_INVENTORY_ITEM>& item) override;
    // True only if an active quest has the objective OBJ_USEITEM, this scene, and the item's GUID
    // text as its parameter. The same item dropped in another scene gives false unless a second
    // active quest asks for it there.
    bool IsItemUseExpected(const GuidT<GUID_INVENTORY_ITEM>& item, const GuidT<GUID_SCENE>& scene) override;
    void OnItemUsed(const GuidT<GUID_INVENTORY_ITEM>& item) override;
    void OnMultiUseItemUsed(const GuidT<GUID_INVENTORY_ITEM>& item, const GuidT<GUID_WIDGET>& target) override;
    void SyncInventories() override;
    CGameData& GetGameData() override;
    // The pointer is null for an empty layer or an index out of range, and it owns nothing. Code
    // that may trigger a scene change must hold the scene's shared_ptr for the call, as OnInput
    // does.
    IScene* GetScene(int layer) override;
    CBaseScene* GetDropScene() override;
    const float* GetMousePosition() override;
    IWidget* GetHoveredWidget() override;
    IWidget* GetLastClickedWidget() override;
    void BeginDrag(IWidget* widget, float x, float y, const TDragDropInventoryInfoPtr& record) override;
    bool IsDragDropActive() override;
    void SetExternalDragActive(bool on) override;
    void PlaySoundEvent(const std::string& code) override;

private:
    CApplication& m_app;
};

// What the input rule of the screens asks: the device's pumps and the
// application's states that keep a press from being taken.
class CAppScreenInputHost : public IScreenInputHost {
public:
    // OnInput puts an event to the screen input rule before any layer sees it, and DestroyLayer
    // and ReplaceScene tell the rule about screen changes.
    explicit CAppScreenInputHost(CApplication& app) : m_app(app) {}
    uint32_t GetPumpCount() override;
    bool TakesPresses() override;

private:
    CApplication& m_app;
};

} // namespace Internal
} // namespace Orv
