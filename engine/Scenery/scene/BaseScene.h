#pragma once
// Orv::CBaseScene: the engine's scene. It loads one scene folder of the data
// tree (scene.xml, widgets.xml, animators.xml, info_dragdrop.xml,
// info_itemdrop.xml, particles/particles.xml), owns what is described there,
// keeps its own clock and delayed calls, draws and updates its widgets, hands
// input to its Python script class and its widgets, and keeps named flags and
// texts per scene.
//
// The application's scene factory makes one, then:
//   scene->Init("MISC/2LOGO", Orv::SCENE);  // folder data/locations/MISC/2LOGO, name "misc/2logo"
//   (store it on its layer)
//   scene->OnSceneLoad();                   // scripts.MISC_2LOGO.MISC_2LOGO(0), SCENE_SETUP, ...
//   each frame: scene->Update(step); scene->Render(); input: scene->OnInputEvent(e);
//   scene->OnSceneUnLoad();                 // SCENE_UNLOAD, then the layer drops it
//
// The script of a scene is the module "scripts." + the name with "/" as "_"
// in upper case; its class of the same name is made with the layer number.
#include <functional>
#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/python/list.hpp>
#include <boost/python/object.hpp>
#include <boost/shared_ptr.hpp>
#include <irrlicht.h>

#include "platform/LifeToken.h"
#include "Scenery/animator/AnimatorBase.h"
#include "Scenery/particles/SparkLoader.h"
#include "Scenery/scene/Dependency.h"
#include "Scenery/scene/DragDropInfo.h"
#include "Scenery/core/IScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/scene/SceneLoadResult.h"
#include "Scenery/scene/Scheduler.h"
#include "Scenery/scene/ScriptMethod.h"
#include "Scenery/widget/WidgetRef.h"
#include "Scenery/core/WidgetHost.h"
#include "data/records/NavLink.h"
#include "records/InfoStorage.h"

namespace Orv {

class CWidget;
class ISprite;
struct CHiddenObjectIngame;
namespace Quest {
class CQuest;
}

// The event holders of a scene script, by their number in the event table.
enum EScriptEvent {
    SE_SCENE_SETUP = 0,
    SE_SUBCLASS_1 = 1,  // bound by scene classes of their own
    SE_AFTER_SCENE_SETUP = 2,
    SE_SCENE_UNLOAD = 3,
    SE_SUBCLASS_4 = 4,  // bound by scene classes of their own
    SE_MOUSE_MOVE = 5,
    SE_LMOUSE_DOWN = 6,
    SE_CLICK_PROCESSED = 7,
    SE_CLICK_NOT_PROCESSED = 8,
    SE_LMOUSE_UP = 9,
    SE_RMOUSE_DOWN = 10,
    SE_RMOUSE_UP = 11,
    SE_KEY_DOWN = 12,
    SE_MULTI_USE = 13,
    SE_CLOSE_POCKET = 14,
    SE_FINISH_ANIMATION = 15,
    SE_INIT_CHARACTER_DIALOG_TEXT = 16,
    SE_CANCEL_DRAG = 17,
    SE_SET_SYSTEM_PARTICLE = 18,
    SE_CLEAR_SYSTEM_PARTICLE = 19,
    SE_COUNT = 20,
};

// The method name of each holder ("" for the two subclass holders).
const char* GetScriptEventName(int holder);

// A position as the scripts see it (an orv.Vec2f when the module offers one).
boost::python::object MakeScriptPosition(float x, float y);

class CBaseScene : public IScene, public IWidgetHost {
public:
    typedef std::vector<TDragDropWidgetInfoPtr> TDragDropList;
    typedef std::vector<TDragDropInventoryInfoPtr> TItemDropList;

    CBaseScene();
    ~CBaseScene() override;
    CBaseScene(const CBaseScene&) = delete;
    CBaseScene& operator=(const CBaseScene&) = delete;

    // --- record -------------------------------------------------------------
    // Scenes are never written back.
    void Write(pugi::xml_node element) const override {}
    // The scene.xml attributes; empties the drawing list.
    void Read(const pugi::xml_node& element) override;

    // --- IScene -------------------------------------------------------------
    EApplicationSceneLayer GetLayer() override { return m_layer; }
    // The token of this object's lifetime.
    const TLifeToken& GetLifeToken() const { return m_life; }
    // The application log, one empty line, then "[SCN] ".
    TLogStatement Log() override;
    void Render() override;
    std::string GetName() override { return m_name; }
    CWidgetSet& GetWidgets() override;
    IApplication& GetApplication() override;
    bool Update(uint64_t step) override;
    TPathTemplate GetPath() override { return m_path; }
    bool OnInputEvent(const TInputEvent& event) override;
    uint64_t GetTime() override { return m_scheduler.GetClock(); }
    void OnSceneLoad() override;
    void MakeShownPictures() override;
    void OnSceneUnLoad() override;
    bool CancelActiveDrag() override;
    IWidget* FindWidget(const GuidT<GUID_WIDGET>& uid) override;
    bool IsPaused() override { return m_paused; }

    // Every widget of the tree whose id equals the text, appended to out
    // (top-level widgets in drawing order, each before its children).
    virtual std::list<CWidget*>& FindWidgetsById(const std::string& id, std::list<CWidget*>& out);
    virtual boost::python::object GetScriptModule() { return m_scriptModule; }
    boost::python::object GetScriptInstance() override { return m_scriptInstance; }
    boost::python::object GetScriptClass() override { return m_scriptClass; }

    // --- IWidgetHost ----------------------------------------------------------
    TVec2f GetSceneOffset() override { return m_sceneOffset; }
    TAnimatorStorage& GetAnimatorStorage() override { return m_animators; }
    // MethodFinishAnimation: FINISH_ANIMATION with the animator's name
    // (when the script has it); whether the scene is still attached after it.
    // A CVideoPlayerAnimator.
    TAnimatorPtr CreateVideoPlayer(const std::string& animatorName, const TPathTemplate& path,
                                   int loopCount) override;
    // Runs callable (with the list's elements as arguments) after delay ms of
    // scene time; lists of more than 5 elements are never called. Asked of a
    // detached scene: nothing is scheduled, a log line says so.
    virtual void CallLater(uint64_t delay, const boost::python::object& callable);
    virtual void CallLaterParam(uint64_t delay, const boost::python::object& callable,
                                const boost::python::list& arguments);
    // The hidden-object states this scene plays with (the saved states
    // themselves); none here.
    virtual void CollectRemainingHiddenObjects(std::vector<CHiddenObjectIngame*>& out) {}

    // --- flag store (the current saved game, keyed by this scene's uid) ----------
    void SetFlag(const std::string& name, bool on) override;
    bool GetFlag(const std::string& name) override;
    void SetString(const std::string& name, const std::string& value) override;
    std::string GetString(const std::string& name) override;

    // --- own virtual operations ------------------------------------------------
    // Stores name, layer and folder, then Load; returns Load's result.
    virtual TSceneLoadResult Init(const std::string& name, EApplicationSceneLayer layer);
    virtual void OnVictory() {}
    virtual void ManualMinigameActivate() {}
    virtual void OnCorrectAction() {}
    virtual void SetTimeAutoComplete(int32_t value) {}
    virtual void SetTimeAutoCompleteWithSkip(int32_t value) {}
    virtual void OnSkipDown() {}
    virtual void SetFlagUseAutoMiniGame(bool value) {}
    virtual void SetFlagManualActivateMiniGame(bool value) {}
    // The first animator of the store (uid order) with that name, or null.
    virtual CAnimatorBase* GetAnimatorById(const std::string& id);
    // A copy of it that the caller owns, or null.
    virtual CAnimatorBase* CopyAnimatorById(const std::string& id);
    virtual bool PlayerClickHint() { return false; }
    // Whether the scene's own rules take a press now (a search takes no
    // find for a moment after it loads). Part of what the window tells a
    // program that drives the game (CScreenInput::IsInputReady).
    virtual bool TakesPressesNow() { return true; }
    // True, with a log line naming the operation, when the scene is
    // detached: an operation of the engine asked of it by a script after a
    // player change (the hint, the skip) then does nothing.
    bool RefuseWhenDetached(const char* operation);
    virtual bool OnSceneMouseMove(const irr::core::vector2df& position);
    // The last top-level widget (drawing order) that reports a hit, or one of
    // its descendants; out is left alone when nothing is hit.
    virtual void FindWidgetUnderCursor(IWidget*& out, bool ignoreVisibility);
    virtual CWidget* GetWidgetUnderCursor(bool ignoreVisibility);
    // ON_QUEST_STARTED for a quest that shows in the task list.
    virtual void OnQuestStarted(const Quest::CQuest& quest);
    virtual TSceneLoadResult Load(const std::string& name);
    virtual void OnWidgetsLoaded() {}
    virtual bool LMouseDown(const irr::core::vector2df& position);
    virtual bool RMouseDown(const irr::core::vector2df& position);
    virtual bool OnWidgetClick(CWidget* widget);
    // The quest-state scripts of the scene's quests; whether the scene is
    // still attached after them (they stop at the one that detached it).
    [[nodiscard]] bool ApplyQuestStates() { return DoApplyQuestStates(); }
    virtual void SetupWidgetCursors() {}

    // --- scripts ------------------------------------------------------------------
    // The lower-case name with every "/" as "_".
    std::string GetScriptModuleName() const;
    // Imports the module, makes the instance, binds the holders and the
    // generated methods of the drag-drop and item-drop records.
    void LoadScripts();
    // Reloads the module object the scene uses when it was imported before.
    void ReloadScriptModule();
    const CScriptMethod& GetEventHolder(int holder) const { return m_events[holder]; }
    CScriptMethod& GetEventHolder(int holder) { return m_events[holder]; }
    // Event entry points called by other parts of the engine; script errors
    // are reported under the contexts of the event table.
    bool CallClickProcessedEffect();
    bool CallClickNotProcessedEffect();
    // The MULTI_USE handler with the item's Id and the target widget's id;
    // true when it was called.
    bool MultiItemUsed(const std::string& widgetId, const std::string& itemId);
    // These answer whether the scene is still attached after the script.
    [[nodiscard]] bool MethodInitCharacterDialogText(const std::string& text);
    [[nodiscard]] bool SetSystemParticle(const std::string& widgetId);
    [[nodiscard]] bool ClearSystemParticle(const std::string& widgetId);

    // --- input ----------------------------------------------------------------
    bool TryClickWidget(CWidget* widget);
    bool TryShowTooltip(CWidget* widget);
    void TryShowTooltipForWidget(const std::string& id);
    std::vector<std::string>& GetInputFilter() { return m_inputFilter; }
    bool IsAllowedByInputFilter(const std::string& id) const;

    // --- drag and drop of scene widgets -------------------------------------------
    // Shows the widget's tooltips and, when a drag-drop record names it,
    // begins its drag; true when a drag began.
    virtual bool StartDrag(CWidget* widget);
    // The press while a widget is dragged: a drop on a target of its records,
    // else a bad drop. The press is consumed either way.
    virtual bool Drop(const irr::core::vector2df& position);
    // The dragged widget goes back to its drag start.
    virtual bool BadDrop();
    // The script event CANCEL_DRAG with the pointer position.
    virtual bool CancelDrag();
    // The input filter is empty or holds the id.
    bool IsDropAllowed(const std::string& id) const { return IsAllowedByInputFilter(id); }
    // The item-use tooltip of a useitem quest of the set whose item drops on the widget.
    virtual bool ShowDragTooltip(CWidget* widget, const std::vector<GuidT<GUID_QUEST>>& quests);
    // The dragged widget; null when none is dragged. A dragged widget that
    // left the scene ends the drag quietly.
    CWidget* GetDraggedWidget();
    const TDragDropWidgetInfoPtr& GetDragRecord() const { return m_dragRecord; }
    irr::core::vector2df GetDragStart() const { return m_dragStart; }
    irr::core::vector2df GetGripPosition() const { return m_grip; }
    // Script operations.
    void SetDragDropMode(bool on) { dragdropmode = on; }
    void SetDragDropModeDistance(float distance) { dragdropmodedistance = distance; }
    void SetDragDropByPivotMode(bool on) { dragdropbypivotmode = on; }
    void SetDragCorrection(float x, float y) { m_grip.set(x, y); }
    bool IsDragActive() { return GetDraggedWidget() != nullptr; }
    void SetDragStart(float x, float y);
    void SetGripPosition(float x, float y);
    std::string GetDragId();
    void StartDragByWidgetId(const std::string& id);
    // Where the hidden-object scenes show their effect after a bad drop.
    virtual void ShowDragParticle() {}

    // --- operations offered to scripts ---------------------------------------------
    // Moves W before `before` among the children of parent (or of the scene
    // when parent is null) without moving it on the screen. A parent that is
    // W or lies inside W is refused with a log line; a `before` that is not
    // among the new siblings counts as none (the end).
    void InsertWidget(CWidget* widget, CWidget* parent, CWidget* before);
    // ClearAnimators on every top-level widget.
    void ClearAnimatorsScene();
    // ClearRenderAnimators on every widget of the scene, in uid order.
    void ClearRenderAnimatorsScene();
    // The id of every widget of the scene, in uid order.
    std::vector<std::string> GetListWidgetId();
    // The first top-level widget in drawing order, or null.
    CWidget* GetFirstWidget();

    // --- navigation links of the scene's location ---------------------------------
    // The links of the location, in file order (null without game data).
    const std::vector<Generated::MNavLink>* GetLocationLinks();

    // --- set-up steps of OnSceneLoad (filled in by navigation) -----------------
    virtual void SetupNavLinkClicks();
    virtual void UpdateWidgetsByQuestState();
    // Reads depends.xml of the scene folder into the dependency store; a
    // broken file leaves the store empty.
    virtual void LoadDependencies();
    virtual void NotifyUiGameSceneLoaded();
    // Whether the scene is still attached after them.
    [[nodiscard]] bool RunSceneLoadScripts();
    virtual void UpdateNavLinkWidgets();
    virtual void UpdateQuestWidgets();
    virtual void UpdateNavLinkParticles();
    // The three updates above, in that order (after quest changes).
    void RefreshQuestState();

    // --- navigation links (the location's navigation.xml) -----------------------
    // Closed while the end scene is completed; open while an active, else a
    // completed, visit quest names the end scene.
    bool IsNavLinkOpen(IWidget* widget, const GuidT<GUID_SCENE>& endScene);
    // The first link of the location whose end or start widget is the widget.
    bool FindNavLink(IWidget* widget, Generated::MNavLink& out);
    bool FindNavLinkBetween(const GuidT<GUID_SCENE>& start, const GuidT<GUID_SCENE>& end, Generated::MNavLink& out);
    // Reads particles/particles.xml of the scene folder (when there is one)
    // into the scene's particle loader.
    virtual void LoadParticles();
    Pfx::CSparkLoader* GetParticleLoader() override { return m_particleLoader.get(); }

    // --- members offered to other parts -----------------------------------------
    CScheduler& GetScheduler() { return m_scheduler; }
    TAnimatorStorage& GetAnimators() { return m_animators; }
    TDragDropList& GetDragDropRecords() { return m_dragDrops; }
    TItemDropList& GetItemDropRecords() { return m_itemDrops; }
    TDependencyStorage& GetDependencies() { return m_dependencies; }
    // The location: the first "/"-separated piece of the lower-case name.
    std::string GetStoryline() const;
    void SetPaused(bool on) { m_paused = on; }
    void SetSceneOffset(const TVec2f& offset) { m_sceneOffset = offset; }
    std::vector<std::pair<GuidT<GUID_QUEST>, GuidT<GUID_WIDGET>>>& GetQuestWidgets() { return m_questWidgets; }

protected:
    // Lets observers (script handles) see that the object is gone.
    TLifeToken m_life;
    // The base click on the widget; without runClickBody its click
    // expressions and handler are not run (another scene ran them for this
    // click already) and count as not handling it.
    bool ClickWidget(CWidget* widget, bool runClickBody);
    // Reports the pending script error under context.
    void ReportScriptError(const std::string& context);
    // Calls the holder, when bound, with no argument / a position / a text,
    // through CallScript (errors reported under context); each answers
    // whether the scene is still attached afterwards. The boolean forms put
    // the script's answer in result (an error, an unbound holder or a
    // refused call: false).
    [[nodiscard]] bool CallEvent0(int holder, const char* context);
    [[nodiscard]] bool CallEventBool0(int holder, const char* context, bool& result);
    [[nodiscard]] bool CallEventBoolPosition(int holder, const irr::core::vector2df& position, const char* context,
                                             bool& result);
    [[nodiscard]] bool CallEventPosition(int holder, const irr::core::vector2df& position, const char* context);
    [[nodiscard]] bool CallEventText(int holder, const std::string& text, const char* context);
    // A press or release event: whether the script took it; an event whose
    // script detached the scene (or one refused) counts as taken.
    bool CallEventBoolPositionTaken(int holder, const irr::core::vector2df& position, const char* context);
    // A drag record's callback, not on a detached scene; whether the scene
    // (and the one the callback ran its script in) is still attached.
    [[nodiscard]] bool RunDragCallback(const TDragCallback& callback);
    // True, with a log line, when the scene is detached: a delayed call asked
    // of it is dropped.
    bool RefuseDelayedCall(const char* operation);
    // The interface scene's services, or null without an interface scene.
    class IUiSceneServices* GetUiServices();

    IApplication* m_application = nullptr;
    std::string m_name;
    TPathTemplate m_path;
    // Script block: module, class, instance, then the 20 event holders.
    boost::python::object m_scriptModule;
    boost::python::object m_scriptClass;
    boost::python::object m_scriptInstance;
    std::array<CScriptMethod, SE_COUNT> m_events;
    EApplicationSceneLayer m_layer = SCENE;
    std::unique_ptr<Pfx::CSparkLoader> m_particleLoader;
    TDependencyStorage m_dependencies;
    // The frames of the flip-books of the scene's texture list, made with
    // its load (MakeShownPictures) and held while it lives.
    std::vector<boost::shared_ptr<ISprite>> m_flipBookPictures;
    std::vector<std::string> m_inputFilter;
    CScheduler m_scheduler;
    std::shared_ptr<CWidgetSet> m_widgets;
    TItemDropList m_itemDrops;
    TDragDropList m_dragDrops;
    // The dragged widget by layer and uid: a script may remove it.
    TWidgetRef m_dragged;
    irr::core::vector2df m_dragStart{0.f, 0.f};
    irr::core::vector2df m_grip{0.f, 0.f};
    TDragDropWidgetInfoPtr m_dragRecord;
    TAnimatorStorage m_animators;
    irr::core::vector2df m_sceneOffset{0.f, 0.f};
    CScriptMethod m_questStarted;
    // The scene clock of the last "ON_QUEST_STARTED" call, once there was one.
    bool m_questStartedCalled = false;
    uint64_t m_questStartedClock = 0;
    bool m_paused = false;
    std::vector<std::pair<GuidT<GUID_QUEST>, GuidT<GUID_WIDGET>>> m_questWidgets;

private:
    bool DoMethodFinishAnimation(const std::string& animatorName) override;
    // ApplyQuestStates' work: none here (a game scene has quest scripts).
    virtual bool DoApplyQuestStates() { return !IsDetached(); }
};

} // namespace Orv
