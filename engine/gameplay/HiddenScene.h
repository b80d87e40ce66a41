#pragma once
// Orv::CHiddenScene: the scene of the classic list search, a game scene on
// layer SCENE whose objects the player finds from the list panel of the
// interface scene. It makes and drives its hidden-object game, records the
// finds in the saved game, plays the take sound, flies taken objects to
// their list row, answers hints and skip, counts misclicks and tells the
// quest engine when every object is found.
//
//   scene->Init("KESTRA/ATTIC", Orv::SCENE);
//   scene->OnSceneLoad();      // import, new game: Load, Activate; list refresh
//   click: OnWidgetClick -> game->OnWidgetClicked -> HiddenFound, CollectObject
//   last object found: ReportSceneCompleted 1750 ms later
//   scene->OnSceneUnLoad();    // the list panel is cleared
//
// On any other layer the scene runs without a game: clicks go to the base
// scene, hints find nothing and the list queries answer null and 0.
#include <cstdint>
#include <memory>

#include "Scenery/scene/GameScene.h"
#include "gameplay/HiddenObjectGame.h"

namespace Orv {

class CTextWidget;

class CHiddenScene : public ISceneWithHO {
public:
    static constexpr uint64_t kCompletionDelay = 1750;
    static constexpr uint64_t kPunishDelay = 250;
    static constexpr uint64_t kFlyStart = 500;
    static constexpr uint64_t kFlyTime = 1250;
    static constexpr uint64_t kFadeTime = 250;
    static constexpr uint64_t kAboveUiTime = 2500;
    static constexpr uint64_t kCopyLifetime = 3000;

    CHiddenScene();
    ~CHiddenScene() override;

    // --- ISceneWithHO -----------------------------------------------------------------
    bool HasHiddenObjectGame() override { return GetGame() != nullptr; }
    // No find is taken in the search's first second.
    bool TakesPressesNow() override;
    boost::shared_ptr<CHiddenObjectTemplate> GetHiddenTemplate(const GuidT<GUID_HIDDENOBJECT>& uid) override;
    void OnObjectFound(const CHiddenObjectIngame& state) override;
    // Sound event "find_clue", then the flight (the widget itself).
    void CollectObject(CWidget* widget) override;
    // Sound event "find_clue", then the flight of a copy (close-up objects).
    void CollectObjectHidden(CWidget* widget) override;

    // --- its own operations -------------------------------------------------------------
    // Out of this scene's widget set, destroyed.
    virtual void RemoveWidget(CWidget* widget);
    // The game's list refresh with duration 1200.
    virtual void RefreshList();
    // The saved game holds a state list for this scene.
    virtual bool HasSavedState();
    // The widget (or, with hide, a copy of it in the interface scene) flies to
    // the list row of its object, else to (535, 730).
    virtual void FlyToList(CWidget* widget, bool hide);
    // The quest engine hears that this scene is completed.
    void ReportSceneCompleted();

    // --- the base and game scene's operations ---------------------------------------------
    void OnSceneLoad() override;
    void OnSceneUnLoad() override;
    // This scene's saved list, then the previous scene's, each state once.
    void CollectRemainingHiddenObjects(std::vector<CHiddenObjectIngame*>& out) override;
    bool LMouseDown(const irr::core::vector2df& position) override;
    bool OnWidgetClick(CWidget* widget) override;
    void ShowDragParticle() override { CBaseScene::ShowDragParticle(); }
    void RefreshProgress() override;
    void PlayerClickSkip() override;
    void OnGameSceneSetup() override {}
    void FindHint(irr::core::vector2df& from, irr::core::vector2df& to) override;

    // --- script getters (null and 0 without a game) -------------------------------------------
    CTextWidget* GetFirstComplexHO();
    CWidget* GetFirstComplexHOKeyWidget();
    CWidget* GetFirstComplexHOLockWidget();
    int32_t GetCompletedHOCount();

    // The game while the scene lies on layer SCENE, else null.
    Internal::CHiddenObjectGame* GetGame();

protected:
    // True when a saved list exists and no state of it is unfound.
    bool IsSavedListComplete();

    std::unique_ptr<Internal::CHiddenObjectGame> m_game;
    CScriptMethod m_hiddenFoundEvent;

private:
    // HiddenFound and ActivateGame.
    bool DoHiddenFound(CHiddenObjectIngame& state, THiddenStates& current) override;
    bool DoActivateGame() override;
};

// Every hidden-object scene runs it while it loads: the objects of the
// previous scene that were found there are hidden in the scene on layer
// SCENE (ho: made transparent; pair and counted sets: hidden).
void HidePreviouslyFoundObjects(const GuidT<GUID_SCENE>& previous);

} // namespace Orv
