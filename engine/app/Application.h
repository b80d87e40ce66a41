#pragma once
// Orv::CApplication: the one object that owns the running game (device,
// scene layers, game data, resource pack, sound, script host, saved game,
// settings, game clock, fade state). Reached everywhere through the
// process-wide pointer Orv::g_Application; the game derives its own class.
//
//   CApplicationMorva app(L"Quillmoor", "QuillmoorGame", "Brackwater", cmdLine);
//   app.CreateDevice(1366, 768, 1024, 768, 1);      // may throw XInitError
//   app.SetBaseDirectory(Orv::OS::GetCurrentFolder());
//   app.ChangeScene(Orv::UI, "UI/INV"); ...
//   app.Run();
#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <functional>
#include <initializer_list>
#include <boost/shared_ptr.hpp>
#include <irrlicht.h>

#include "Scenery/scene/DragDropInfo.h"
#include "Scenery/core/IScene.h"
#include "Scenery/scene/SceneClasses.h"
#include "Scenery/scene/Scheduler.h"
#include "Scenery/widget/WidgetRef.h"
#include "Scenery/widget/Widget.h"
#include "app/AppConfig.h"
#include "app/AppHosts.h"
#include "app/Crossfade.h"
#include "app/Device.h"
#include "app/GameSession.h"
#include "app/InputReceiver.h"
#include "app/ScreenGeometry.h"
#include "app/ScreenInput.h"
#include "records/FlatStorage.h"
#include "data/GameData.h"
#include "data/SceneInfoCache.h"
#include "gameplay/ItemDrag.h"
#include "platform/IApplication.h"
#include "resources/IntlString.h"
#include "quest/SavedGame.h"
#include "scripting/ScriptEngine.h"
#include "sound/SoundEngine.h"

namespace Orv {

class CBaseScene;
class CInventoryItemWidget;
class CTextureAtlasSet;

// A check that runs every period of game time, on the game clock.
struct TPeriodicCheck {
    uint64_t last = 0;
    std::function<void()> callback;
};

// The application is also its game session's host (GameSession.h), in
// private: what the session asks of it is no one else's to ask.
class CApplication : public IApplication, private IGameSessionHost {
public:
    // No render device could be made.
    class XInitError : public std::exception {
    public:
        const char* what() const noexcept override { return "XInitError"; }
    };

    static constexpr uint64_t kMaxStep = 166;
    static constexpr uint64_t kQuestCheckPeriod = 500;
    static constexpr uint64_t kKeepAwakePeriod = 9900;

    CApplication(const std::wstring& windowTitle, const std::string& productId,
                 const std::string& companyName, const char* commandLine);

    // --- IApplication ---------------------------------------------------
    CGameData* GetGameData() override;
    void Run() override;
    void Render() override;
    std::string GetUserDataFolder() override;
    irr::gui::IGUIEnvironment* GetGUIEnvironment() override;
    void Update(uint64_t step) override;
    uint64_t GetTime() override { return m_scheduler.GetClock(); }
    IScene* GetScene(int layer) override;  // the session host's too
    IScene* FindSceneByGuid(const GuidT<GUID_SCENE>& uid) override;
    void DestroyScene(int layer) override;
    void ChangeScene(int layer, const std::string& name) override;
    void ChangeSceneByGuid(int layer, const GuidT<GUID_SCENE>& uid) override;
    void SetBaseDirectory(const std::string& folder) override;
    std::string GetCurrentDir() override;
    boost::shared_ptr<IScene> CreateScene(const std::string& name, int layer) override;
    IWidget* CreateWidget(IScene* scene, IWidget* parent, const std::string& subclass) override;
    IResourcePack* GetResourcePack() override;
    irr::video::IVideoDriver* GetVideoDriver() override { return m_driver; }
    irr::IrrlichtDevice* GetDevice() override;
    void OnInput(const TInputEvent& event) override;
    const float* GetMousePosition() override { return m_mouse; }
    bool IsSurveyMode() override { return false; }
    CSavedGame* GetSavedGame() override;
    bool IsGameSceneFree() override;
    bool IsItemUseExpected(const GuidT<GUID_INVENTORY_ITEM>& item,
                           const GuidT<GUID_SCENE>& scene) override;
    irr::core::dimension2d<int> GetScreenSize() override;
    irr::core::dimension2d<float> GetScreenSizeF() override;
    irr::core::dimension2d<int> GetBackBufferSize() override;
    bool IsDragDropActive() override { return m_busy || m_externalDrag; }

    // --- own virtual operations ------------------------------------------
    ~CApplication() override;
    // Called when the quest storage loads; the game loads its quests.
    virtual void LoadQuests() {}
    // Loads the fixed font list.
    virtual void LoadFonts();
    // The pointer entered an item widget while nothing is dragged; the
    // engine shows no hover effect of its own.
    virtual void OnBeginDragEffect(IWidget* dragged) {}
    // Begins the drag of an inventory item widget placed at (x, y), with
    // the scene's item-drop record for the item (or none); the engine's
    // version hands it to the item drag.
    virtual void BeginDrag(IWidget* widget, float x, float y, const TDragDropInventoryInfoPtr& record);
    // A new scene of the class of the name's scene type (the scene class table).
    virtual boost::shared_ptr<IScene> CreateGameScene(const std::string& name, int layer);
    // Every key-down event before the scenes see it; nothing in the engine.
    virtual void OnKeyDown(const TInputEvent& event) {}

    // --- start-up and shut-down ------------------------------------------
    // Creates the window and renderer; XInitError when no device can be made.
    void CreateDevice(int32_t wideWidth, int32_t wideHeight, int32_t normalWidth,
                      int32_t normalHeight, int32_t unused);
    // Stops the sounds, removes every texture and closes the device (before a restart).
    void ShutdownDevice();
    static void UpdateSound();
    // Hands the device the maker of the window-thumbnail picture (texture
    // record 2b4f08d7-d2fe-4933-ac68-3970718dd7d7), decoded when first asked
    // for; the game data's load calls it.
    void CreateDwmThumbnail();

    // --- scene layers -----------------------------------------------------
    // False when the scene's folder is missing (the layer keeps its scene)
    // or the window was asked to close (nothing is loaded any more).
    bool ChangeSceneNow(int layer, const std::string& name);
    // The scene unloaded and the layer emptied at once (the session host's
    // too).
    void DestroyLayer(int layer) override;
    void FinishMainSceneChange();
    void StartFirstScene(const std::string& defaultName);
    // The scene type of the scene-info-cache entry whose path is the name
    // exactly (0 when none); the entry itself, or empty.
    int32_t GetSceneTypeByName(const std::string& name);
    boost::shared_ptr<TSceneInfoCacheItem> FindSceneInfoByName(const std::string& name);
    const std::string& GetPendingSceneName(int layer) const { return m_pendingNames[layer]; }
    bool IsDestroyPending(int layer) const { return m_pendingDestroy[layer]; }

    // --- frame loop ---------------------------------------------------------
    void DrawFrame();
    // One pass of the loop after the window states are read: the step capped
    // at 166 ms (a step of 0 skips the update), the update when allowed, the
    // draw when the mode allows it. Run calls it with the tick difference.
    void FrameStep(uint64_t step);
    bool IsUpdateAllowed() const;
    void CheckQuestsTimer();
    // The pass sound of the navigation link of the last clicked widget.
    void PlayPassSound();
    // The draw-time animators of the UI scene's widgets of these ids go.
    void ClearHintWidgets(std::initializer_list<const char*> ids);
    // Runs the due periodic checks on the game clock (the end of Update).
    void RunPeriodicChecks();
    TPeriodicCheck& GetQuestCheck() { return m_questCheck; }
    TPeriodicCheck& GetKeepAwakeCheck() { return m_keepAwakeCheck; }
    CScheduler& GetScheduler() { return m_scheduler; }
    int32_t GetFrameCounter() const { return m_frameCounter; }
    void SetQuit() { m_quit = true; }
    bool IsQuit() const { return m_quit; }
    // The window was asked to close: the frame loop ends at its next pump,
    // and no scene is loaded from then on (ChangeSceneNow asks).
    bool IsCloseRequested() { return m_device && m_device->CloseRequested(); }
    std::vector<TWidgetRef>& GetDrawAfterUiList() { return m_drawAfterUi; }
    TWidgetRef& GetHoveredWidget() { return m_hovered; }
    TWidgetRef& GetPrevHoveredWidget() { return m_prevHovered; }
    TWidgetRef& GetLastClickedWidget() { return m_lastClicked; }
    TWidgetRef& GetTooltipOwner() { return m_tooltipOwner; }
    uint64_t GetInputBlockTime() const { return m_inputBlockTime; }
    // The pointer confined to the window (the misclick punishment); released
    // again by the scene, or at the latest by the first frame after the input
    // block ends or the window loses the focus.
    void ClipCursor();
    void ReleaseCursorClip();
    void ReleaseCursorClipWhenDue();
    bool IsCursorClipped() const { return m_cursorClipped; }
    // The scripts' external-drag flag.
    bool IsExternalDragActive() const { return m_externalDrag; }
    void SetExternalDragActive(bool on) { m_externalDrag = on; }
    void SetInputBlockTime(uint64_t t) { m_inputBlockTime = t; }
    // Window states read by the frame loop: active, focused, minimised, foreground.
    void SetWindowStates(bool active, bool focused, bool minimized, bool foreground);
    bool IsWindowActive() const { return m_active; }
    // --- cross-fade ------------------------------------------------------------
    // A running fade state counts for IsUpdateAllowed and blocks input.
    bool IsFadeRunning() const { return m_stateHolder && m_stateHolder->IsRunning(); }
    float GetFadeValue() const { return m_fadeValue; }
    void SetFadeValue(float v) { m_fadeValue = v; }
    Internal::CStateHolder& GetStateHolder() { return *m_stateHolder; }
    CCrossfadeQuad& GetFadeQuad() { return m_fadeQuad; }

    // --- input ------------------------------------------------------------------
    // An item is dragged, or a scene drags a widget of its own (layers 9 to 0).
    bool IsInputBusy();
    bool IsBusy() const { return m_busy; }
    // The device reported that the window lost the activation.
    void OnWindowDeactivated() { m_active = false; }
    // The position of the last click a scene took.
    void SetLastClickPosition(float x, float y) {
        m_lastClick[0] = x;
        m_lastClick[1] = y;
    }
    const float* GetLastClickPosition() const { return m_lastClick; }
    // The inventory item being dragged, or null.
    IWidget* GetDraggedItem();

    // --- item drag and drop -----------------------------------------------------
    // The drag and its drop rules (gameplay/ItemDrag.h); the application
    // hands it the input and answers what it asks (AppItemDrag.cpp).
    CItemDrag& GetItemDrag() { return m_itemDrag; }
    bool TryBeginItemDrag(IScene* scene) { return m_itemDrag.TryBeginItemDrag(scene); }
    void BeginItemDrag(IScene* scene, IWidget* widget) { m_itemDrag.BeginItemDrag(scene, widget); }
    bool DropDraggedItem(IScene* scene, bool withMessages) { return m_itemDrag.DropDraggedItem(scene, withMessages); }
    void FlyItemBack(bool animated) { m_itemDrag.FlyItemBack(animated); }
    void BadDropItem(bool animated) { m_itemDrag.BadDropItem(animated); }
    void StopDrag(bool animated) { m_itemDrag.StopDrag(animated); }
    void CancelDrag(bool animated) { m_itemDrag.CancelDrag(animated); }
    const TIntlText* BadMagicItemDrop(int slot) { return m_itemDrag.BadMagicItemDrop(slot); }
    IWidget* FindDropTargetWidget(IScene* scene, const GuidT<GUID_INVENTORY_ITEM>& item) {
        return m_itemDrag.FindDropTargetWidget(scene, item);
    }
    // The current game's inventories rebuild their widgets and merge groups
    // (the session host's too).
    void SyncInventories() override;

    // --- screen geometry ---------------------------------------------------
    void SetScreenSize(int32_t width, int32_t height);
    bool CanUseFullScreen();
    void UpdateBackBufferSize();
    void GetWideScreenMargin();
    irr::core::vector2df ScreenToLogical(float x, float y) const;
    void SetupViewport();
    void SetupProjection();
    TScreenGeometry& GetGeometry() { return m_geometry; }
    bool IsWindowImpossible() const { return m_windowImpossible; }

    // --- services for scripts -----------------------------------------------
    // Saves the settings and the game, closes the device, starts a new copy
    // of the process in the stored mode and ends the frame loop: this copy
    // ends through the ordinary shut-down, which the new copy waits for.
    // Once done, a further switch is refused with a log line (as by
    // RefuseFullScreenSwitch): this copy's script may still run, and one
    // switch starts one new copy.
    void ToggleFullScreen();
    void RefuseFullScreenSwitch();
    // Once per process, when the desktop is too small for a window.
    void ShowResolutionMessage();
    bool IsResolutionMessageShown() const { return m_resolutionMessageShown; }
    bool IsDeviceClosed() const { return m_deviceClosed; }
    void SetLoadedFromExtraContent(bool on) { m_loadedFromExtraContent = on; }
    bool GetLoadedFromExtraContent() const { return m_loadedFromExtraContent; }
    void SetCursor(const std::string& name) { m_cursorName = name; }
    const std::string& GetCursorName() const { return m_cursorName; }
    void ApplyCursor();

    // --- players (AppPlayers.cpp) ------------------------------------------------
    // The running game's operations, handed over to the game session
    // (GameSession.h), which keeps their rules.
    void ChangePlayer(const std::string& name, EDifficulty difficulty);
    // The current game written when it changed (a scene's unload).
    void SaveGame();
    void DeletePlayer();
    bool GetPlayerLoadErrorFlag() const;
    void ResetPlayerLoadErrorFlag();
    bool LoadCheckpoint(const std::string& fileName);
    bool CheckpointExists(const std::string& fileName);
    // The running game, to look at: its start, end and safe point are the
    // application's own (Application.cpp, AppFrame.cpp).
    const CGameSession& GetSession() const { return m_session; }

    // --- settings -------------------------------------------------------------
    CAppConfig& GetConfig() { return m_config; }
    bool GetConfigErrorFlag() const { return m_configError; }
    void ResetConfigErrorFlag() { m_configError = false; }
    bool IsConsole() const { return m_console; }
    const std::string& GetProductId() const { return m_productId; }
    // The settings file's name in the per-user folder: the product
    // identifier and ".ini" ("QuillmoorGame.ini").
    std::string SettingsFileName() const { return m_productId + ".ini"; }
    const std::string& GetCompanyName() const { return m_companyName; }

    // The device layer (window states, multi-click, thumbnails); null before CreateDevice.
    CDevice* GetDeviceLayer() { return m_device.get(); }

    // --- class tables -----------------------------------------------------------
    // The classes of new scenes and widgets; the engine's rows are in at
    // construction, the game adds its own in its constructor.
    CSceneClasses& GetSceneClasses() { return m_sceneClasses; }
    TWidgetClasses& GetWidgetClasses() { return m_widgetClasses; }

    // --- owned subsystems ---------------------------------------------------------
    CSoundEngine& GetSoundEngine() { return m_sound; }
    CScriptEngine* GetScriptEngine() { return m_scriptEngine.get(); }
    // The built-in modules the script host registers when it starts (in
    // SetBaseDirectory); the game hands them over before.
    void SetScriptModules(const TScriptModules& modules) { m_scriptModules = modules; }
    // The atlas set "$PARTICLES" (1024 by 512 atlases).
    CTextureAtlasSet& GetParticleAtlasSet() { return *m_particleAtlas; }

protected:
    // Init of a new engine scene with the name and layer.
    boost::shared_ptr<IScene> InitScene(const boost::shared_ptr<CBaseScene>& scene, const std::string& name,
                                        int layer);
    // The scene a layer's update goes to: null for an empty layer or a paused scene.
    IScene* SceneForUpdate(int layer);

private:
    // The engine's rows of the class tables.
    void AddEngineClasses();
    // --- the game session's host ----------------------------------------------
    // The layer destructions asked for, carried out: only at the session's
    // safe point, at the start of the frame and before the draw.
    void DestroyPendingLayers() override;
    bool TakeDestroyRequest(int layer) override;
    std::string TakeMainSceneRequest() override;
    bool SceneExists(const std::string& name) override;
    bool ReplaceMainScene(const std::string& name, const std::function<void()>& betweenUnloadAndLoad) override;
    void SetLastPlayer(const std::string& name) override;
    void OnPlayerChanged() override;

    // ChangeSceneNow with a step between the old scene's unload and the new
    // scene's load.
    bool ReplaceScene(int layer, const std::string& name, const std::function<void()>& betweenUnloadAndLoad);
    // What follows a new main scene's load: it becomes the game's last
    // visited scene, and when its load asked for the next main scene at once
    // the interface comes along and the popups go.
    void OnMainSceneLoaded(const std::string& name);
    void ResetHoverRefs();
    // The frame's hover changes: OnMouseLeave for the widget the pointer
    // left, OnMouseEnter for the opaque widget it entered.
    void UpdateHover();
    // Calls the click-processed or click-not-processed effect of the scene of
    // every layer but COMMON_ANIM, top down.
    void CallClickEffects(bool processed);
    // The scene whose script gets the item-drop events: the close-up on
    // SUBPOCKET, else on POCKET, else the game scene on SCENE.
    CBaseScene* CurrentDropScene();
    friend class Internal::CAppItemDragHost;
    // Tells the input rule of a screen changed inside a scene.
    friend class Internal::CAppSceneHost;

    // 1. aspect ratios
    float m_aspect = 0.f, m_invAspect = 0.f, m_normalAspect = 0.f;
    // 2. cursor shape asked for by the current frame
    std::string m_cursorName;
    // 3.
    CCrossfadeQuad m_fadeQuad;
    // 4.
    std::string m_productId;
    CGameData m_gameData;
    // 5.
    std::string m_companyName;
    // 6.
    int32_t m_frameCounter = 0;
    // 7. render device (our layer around Irrlicht's) and video driver
    std::unique_ptr<CDevice> m_device;
    irr::video::IVideoDriver* m_driver = nullptr;
    // 8.
    Internal::CInputReceiver m_inputReceiver;
    // 9.
    float m_mouse[2] = {0.f, 0.f};
    // 10. resource pack
    std::unique_ptr<IResourcePack> m_resourcePack;
    // 11.
    std::array<bool, LAYER_COUNT> m_pendingDestroy{};
    // 12.
    CFlatStorage<int, boost::shared_ptr<IScene>> m_layers;
    // 13.
    std::unique_ptr<CScriptEngine> m_scriptEngine;
    TScriptModules m_scriptModules;
    // 14.
    TPeriodicCheck m_questCheck;
    TPeriodicCheck m_keepAwakeCheck;
    // 15.
    bool m_active = true, m_focused = true, m_minimized = false, m_foreground = true;
    bool m_busy = false, m_windowImpossible = false, m_resolutionMessageShown = false;
    bool m_externalDrag = false;
    bool m_cursorClipped = false;
    // 16.
    bool m_loadedFromExtraContent = false;
    // 17.
    uint64_t m_inputBlockTime = 0;
    // 18.
    std::array<std::string, LAYER_COUNT> m_pendingNames;
    // 19. the running game: the current player's saved game, the ones it
    // replaced and the rules of replacing it
    CGameSession m_session{*this};
    // 20.
    TScreenGeometry m_geometry;
    // 21.
    CSoundEngine m_sound;
    // 22.
    std::wstring m_windowTitle;
    // 23.
    bool m_quit = false;
    // Set once ShutdownDevice ran: nothing may draw or play any more.
    bool m_deviceClosed = false;
    bool m_firstFrameDrawn = false;
    bool m_firstSceneDrawn = false;
    bool m_firstSceneShown = false;
    // The screens, the frames that showed them and the presses made for
    // them (ScreenInput.h).
    CScreenInput m_screenInput{std::make_unique<Internal::CAppScreenInputHost>(*this)};
    // 24.
    std::vector<TWidgetRef> m_drawAfterUi;
    // 25. the game clock
    CScheduler m_scheduler;
    // 26.
    std::unique_ptr<Internal::CStateHolder> m_stateHolder;
    float m_fadeValue = 1.0f;
    // 27. the dragged item widget, its item-drop record and grab offset:
    // m_itemDrag, below with its host
    // 28.
    CAppConfig m_config;
    // 29.
    TWidgetRef m_hovered, m_prevHovered, m_lastClicked, m_tooltipOwner;
    // 30.
    bool m_console = false;
    bool m_configError = false;

    // What the sound engine and the scenes ask of the application.
    Internal::CAppGameDataHost m_gameDataHost{*this};
    Internal::CAppSoundHost m_soundHost{*this};
    Internal::CAppSceneHost m_sceneHost{*this};
    Internal::CAppQuestHost m_questHost{*this};
    Internal::CAppInventoryHost m_inventoryHost{*this};
    Internal::CAppHiddenObjectHost m_hiddenObjectHost{*this};
    Internal::CAppItemDragHost m_itemDragHost{*this};
    CItemDrag m_itemDrag{m_itemDragHost};
    // The particles' texture atlases.
    std::unique_ptr<CTextureAtlasSet> m_particleAtlas;
    float m_lastClick[2] = {0.f, 0.f};
    CSceneClasses m_sceneClasses;
    TWidgetClasses m_widgetClasses;

    // Publishes the application through g_Application for exactly its
    // life. Declared last: set once every member stands, taken back after
    // the destructor's body and before any member goes, and also when a
    // constructor throws, so a script, a timer or the next application
    // finds null there rather than a destroyed object.
    class TPublication {
    public:
        explicit TPublication(IApplication* app) : m_app(app) { g_Application = app; }
        ~TPublication() {
            // A newer application, published since, keeps its place.
            if (g_Application == m_app)
                g_Application = nullptr;
        }
        TPublication(const TPublication&) = delete;
        TPublication& operator=(const TPublication&) = delete;

    private:
        IApplication* m_app;
    };
    TPublication m_publication{this};
};

// The running application as the engine's class; null when g_Application is
// some other IApplication (or none).
CApplication* GetEngineApplication();

// What needs the engine's application where there is none.
class XNoApplication : public std::runtime_error {
public:
    explicit XNoApplication(const std::string& what) : std::runtime_error(what) {}
};

// The engine's application for a caller that cannot go on without one;
// XNoApplication ("<caller>: no application") when there is none. Scripts
// see it as RuntimeError.
CApplication& RequireApplication(const char* caller);

// The scripts' show-wallpapers flag (false at start, not stored).
void SetShowWallpapers(bool on);
bool GetShowWallpapers();

} // namespace Orv
