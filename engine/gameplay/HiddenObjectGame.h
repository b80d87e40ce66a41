#pragma once
// Orv::Internal::CHiddenObjectGame: the rules of the classic list search. A
// hidden-object scene (Orv::CHiddenScene) owns one while it lies on layer
// SCENE. The game chooses which objects of the scene's hiddens.xml (and of
// the previous hidden-object scene's) take part in a visit, keeps their
// states in the saved game, sets the widgets up by object kind, answers
// clicks, runs the key-on-lock and lock-click steps that unlock an object,
// calls the object scripts of the data, picks hint objects and fills the
// list panel of the interface scene (HiddenObjectList.cpp).
//
//   scene->OnSceneLoad:  game.reset(new CHiddenObjectGame());
//                        game->Load();       // state list, name table, hooks
//                        game->Activate();   // widgets by kind and state
//   click on a widget:   if (game->IsInputEnabled() && game->OnWidgetClicked(w)) ...
//   close-up opened:     game->Activate();   // over the close-up's widgets
//   scene unloaded:      game->ClearList();
//
// The scenes are looked up on their layers at each call (layer SCENE for the
// hidden-object scene, POCKET and SUBPOCKET for close-ups); the states are
// the saved game's own, reached through the hidden-object host.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "data/HiddenObjectIngame.h"
#include "gameplay/HiddenObjectStorage.h"

namespace Orv {

class CBaseScene;
class CHiddenScene;
class CTextWidget;
class CWidget;

namespace Internal {

class CHiddenObjectGame {
public:
    struct TNameEntry {
        int32_t remaining = 0;
        std::vector<GuidT<GUID_HIDDENOBJECT>> uids;
    };
    // Ordered byte-wise by name.
    typedef std::map<std::string, TNameEntry> TNameTable;
    typedef std::vector<CHiddenObjectIngame*> TStates;

    static constexpr uint32_t kBaseBudget = 12;
    static constexpr uint64_t kInputDelay = 1000;
    static constexpr int kRowCount = 12;

    // Made at the application's game time.
    CHiddenObjectGame();
    virtual ~CHiddenObjectGame();
    CHiddenObjectGame(const CHiddenObjectGame&) = delete;
    CHiddenObjectGame& operator=(const CHiddenObjectGame&) = delete;

    // The template from the scene store, else the previous store; empty when neither has it.
    virtual void GetTemplate(const GuidT<GUID_HIDDENOBJECT>& uid, THiddenTemplatePtr& out);
    // The remaining count of the object's name falls by one.
    virtual void OnObjectFound(const CHiddenObjectIngame& state);
    // Refills the list panel; rows of names all found start the found
    // effect of that duration.
    virtual void RefreshList(uint32_t duration);
    // Reads the stores and, on a first visit, builds the state list; then SetupObjects.
    virtual void Load();
    // Sets the objects' widgets up over the open close-up, else the scene;
    // false when a hook it ran detached the scene (it stops there).
    [[nodiscard]] bool Activate();
    // An unfound object chosen with the random generator; empty when all are found.
    virtual THiddenTemplatePtr PickRandomRemaining();
    // True when the click was used.
    virtual bool OnWidgetClicked(CWidget* widget);
    // The row of the first name with a locked pocket or drag object, or null.
    virtual CTextWidget* GetFirstComplexHO();
    // More than a second of game time has passed since the game was made.
    virtual bool IsInputEnabled();

    // --- the list panel (HiddenObjectList.cpp) ----------------------------------------
    void AddFoundEffect(uint32_t duration, CWidget* text, CWidget* marker);
    void ClearList();
    CWidget* GetFirstComplexHOKeyWidget();
    CWidget* GetFirstComplexHOLockWidget();
    int32_t GetCompletedHOCount();
    // The text widget of list row i (1..12) in the interface scene, or null.
    static CTextWidget* GetRowText(CBaseScene* ui, int i);
    // The title the list shows for the template (the localised title, else the name).
    static std::string GetShownTitle(const CHiddenObjectTemplate& t);

    // --- drag and drop of a drag object's key --------------------------------------
    // Each answers whether the scene is still attached after its hook.
    [[nodiscard]] bool Drag(const THiddenTemplatePtr& t);
    [[nodiscard]] bool Drop(const THiddenTemplatePtr& t);
    [[nodiscard]] bool BadDrop(const THiddenTemplatePtr& t);

    // --- steps of Load ---------------------------------------------------------------
    // Fills the name table from the scene's saved list, sets the cursors of
    // unfound objects, schedules the first list refresh, binds the hooks.
    void SetupObjects(CHiddenScene* scene);
    // Generates the scene script's methods of every hook text.
    void BindScriptHooks(CHiddenScene* scene);
    // Calls the hook with the scene's script instance through the scene's
    // CallScript (none on a detached scene); a script failure is reported
    // under the hook's context. Whether the scene is still attached after
    // it (without a scene: true, nothing is called).
    [[nodiscard]] static bool CallHook(const CHiddenObjectTemplate& t, CHiddenObjectTemplate::EHook hook,
                                       CBaseScene* scene);
    // The hook's method-name prefix and error context.
    static const char* GetHookPrefix(CHiddenObjectTemplate::EHook hook);
    static const char* GetHookContext(CHiddenObjectTemplate::EHook hook);

    const TNameTable& GetNameTable() const { return m_names; }
    uint32_t GetBudget() const { return m_budget; }
    uint64_t GetCreationTime() const { return m_created; }
    CHiddenObjectStorage& GetSceneStore() { return m_sceneStore; }
    CHiddenObjectStorage& GetPreviousStore() { return m_previousStore; }

private:
    // The hidden-object scene of layer SCENE, or null.
    static CHiddenScene* GetHiddenScene();
    // The open close-up of layer POCKET, else the hidden-object scene.
    static CBaseScene* GetTargetScene(CHiddenScene* hidden);
    // The first current state whose template has the name, or null.
    CHiddenObjectIngame* FindStateByName(const TStates& states, const std::string& name);

    uint64_t m_created = 0;
    TNameTable m_names;
    uint32_t m_budget = kBaseBudget;
    std::set<std::string> m_complexNames;
    CHiddenObjectStorage m_sceneStore;
    CHiddenObjectStorage m_previousStore;
};

} // namespace Internal
} // namespace Orv
