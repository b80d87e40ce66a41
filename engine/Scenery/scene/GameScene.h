#pragma once
// Orv::CBaseGameScene: the base of every scene the player plays in. On top
// of the base scene it keeps the player aids and constraints they share:
// the hint and skip buttons, misclick punishment, the cursor refresh of
// navigation widgets and quest targets, character markers, the quest-state
// scripts of the scene and the interface button modes by scene type.
//
//   scene->Init(name, layer);   // arms the misclick state and the cursor refresh
//   scene->OnSceneLoad();       // music, modes, BUTTON_HINT/BUTTON_SKIP/PUNISH, markers
//   each frame: Update (cursor refresh every 500 ms of scene time), Render (misclick decay)
//
// Orv::ISceneWithHO is the game scene that takes found hidden objects
// (pocket close-ups, hidden-object scenes).
#include <cstdint>
#include <string>

#include <functional>
#include <irrlicht.h>

#include "Scenery/scene/BaseScene.h"
#include "data/HiddenObjectIngame.h"
#include "data/HiddenObjectTemplate.h"

namespace Orv {

class CBaseGameScene : public CBaseScene {
public:
    static constexpr uint64_t kCursorRefreshPeriod = 500;
    static constexpr uint64_t kMisclickDecay = 3000;
    static constexpr uint64_t kPunishTime = 2000;
    // The clicked object of a click quest that gives an item fades out and
    // shrinks towards the item's cell while the item flies off it.
    static constexpr uint64_t kAwardFadeTime = 400;
    static const char* const kAwardFadeName;

    CBaseGameScene();
    ~CBaseGameScene() override;

    // --- scene operations it overrides ------------------------------------------
    void Render() override;
    // The base update, then the cursor refresh; never stops the layers below.
    bool Update(uint64_t step) override;
    bool OnInputEvent(const TInputEvent& event) override { return CBaseScene::OnInputEvent(event); }
    void OnSceneLoad() override;
    TSceneLoadResult Init(const std::string& name, EApplicationSceneLayer layer) override;
    void OnCorrectAction() override;
    bool PlayerClickHint() override;
    // The base handling, then handled.
    bool OnSceneMouseMove(const irr::core::vector2df& position) override;
    void SetupWidgetCursors() override;

    // --- its own virtual operations ---------------------------------------------
    virtual void RefreshProgress() {}
    virtual void PlayerClickSkip();
    // The quest engine completed the quest (told to the top game scene).
    virtual void OnQuestCompleted(const Quest::CQuest& quest) { m_questCompleted = true; }
    virtual void OnGameSceneSetup() {}
    // The hint search; `to` stays (0, 0) here.
    virtual void FindHint(irr::core::vector2df& from, irr::core::vector2df& to);

    // --- misclicks ----------------------------------------------------------------
    // Punishes when the counter reached the difficulty's limit.
    void Punish();
    void HidePunishArrow();
    // The limit of counted presses by difficulty (NORMAL 10, CHALLENGE 7, EXTREME 5).
    static int32_t GetMisclickLimit(int difficulty);
    int32_t GetMisclickCount() const { return m_misclicks; }
    // Counted by the hidden-object scene (and by tests).
    void SetMisclickCount(int32_t count, uint64_t gameTime) {
        m_misclicks = count;
        m_misclickTime = gameTime;
    }
    uint64_t GetMisclickTime() const { return m_misclickTime; }
    bool IsQuestCompletedFlag() const { return m_questCompleted; }

    // --- cursors, interface modes, markers, navigation ----------------------------
    // The arrow cursor of a point by screen region.
    std::string GetArrowName(const irr::core::vector2df& point);
    void SetHintMode(bool on) { hint = on ? Generated::HintMode_true : Generated::HintMode_false; }
    void SetHelpMode(bool on) { help = on ? Generated::HelpMode_true : Generated::HelpMode_false; }
    // Modes still auto take the scene type's row; the interface updates its buttons.
    void SetUIMode();
    void UpdateCharacterMarkers();
    // Starts that fade on the clicked object: alpha 1 to 0 and scale from
    // its smaller factor to cellSize / its larger side, around its middle.
    // The quest-state refresh leaves it shown until the fade is over.
    static void FadeOutAwardedObject(IWidget* widget, int cellSize);
    void ShowExclamationMark(const std::string& sceneUid, CWidget* marker);
    // Back to the start scene of the first link that leads here.
    void NavigateBack();
    std::string GetBackWidgetId();
    bool IsQuestReadyToStart(const TSceneQuest& quest);
    // Started, not completed, and the quest engine would let it complete.
    bool IsQuestReadyToFinish(const TSceneQuest& quest);

protected:
    // The interface scene of layer UI as an engine scene, or null.
    CBaseScene* GetUiScene();
    // The interface scene's string-table text with the code, shown in
    // "upper_tooltip" and hidden after 6000 ms.
    void ShowHintText(const std::string& code);
    // "Hint for " + text, console colour 2.
    void LogHint(const std::string& text);
    // The widget of this scene named by a GUID text, or null.
    CWidget* FindWidgetByText(const std::string& uidText);
    // The drop widget of the scene's item-drop record for the item, when clickable.
    static CWidget* FindDropTargetWidget(CBaseScene* scene, const GuidT<GUID_INVENTORY_ITEM>& item);
    // Calls BUTTON_HINT with the two points.
    // Whether the scene is still attached after the hint script.
    [[nodiscard]] bool CallHintEvent(const irr::core::vector2df& from, const irr::core::vector2df& to);

    CScriptMethod m_skipEvent;
    CScriptMethod m_hintEvent;
    CScriptMethod m_punishEvent;
    bool m_questCompleted = false;
    // From Punish to HidePunishArrow.
    bool m_punishing = false;
    int32_t m_misclicks = 0;
    uint64_t m_misclickTime = 0;
    struct TTimer {
        uint64_t last = 0;
        bool ran = false;
        std::function<void()> callback;
    } m_cursorTimer;

private:
    // The quest-state scripts (ApplyQuestStates).
    bool DoApplyQuestStates() override;
};

// The uid of the texture named name (lower-cased) in the tex folder of the
// scene; the zero GUID when the scene or the texture is unknown.
GuidT<GUID_TEXTURE> FindSceneTexture(const GuidT<GUID_SCENE>& scene, const std::string& name);
// The script function: the scene uid text all zero means the game scene of
// layer SCENE. The answer in text form.
std::string GetTextureUid(const std::string& name, const std::string& sceneUid);

// A game scene that takes found hidden objects: the hidden-object scenes
// and the close-ups that open over them. The states are the saved states
// themselves (changing one changes the saved game).
class ISceneWithHO : public CBaseGameScene {
public:
    typedef std::vector<CHiddenObjectIngame*> THiddenStates;

    // The object of the state was found; current are the scene's current
    // states (gathered again by the scene where it needs them). Whether the
    // scene is still attached after the scripts the find ran.
    [[nodiscard]] bool HiddenFound(CHiddenObjectIngame& state, THiddenStates& current) {
        return DoHiddenFound(state, current);
    }

    // What a close-up asks of the hidden-object scene of layer SCENE; the
    // hidden-object scene answers them, every other scene has no game.
    virtual bool HasHiddenObjectGame() { return false; }
    // The template of the object (this scene's, else the previous scene's); null when unknown.
    virtual boost::shared_ptr<CHiddenObjectTemplate> GetHiddenTemplate(const GuidT<GUID_HIDDENOBJECT>& uid) {
        return {};
    }
    // The game lowers the remaining count of the object's name.
    virtual void OnObjectFound(const CHiddenObjectIngame& state) {}
    // The found widget flies to its list row (a close-up's object: a copy
    // flies and the widget goes).
    virtual void CollectObject(CWidget* widget) {}
    virtual void CollectObjectHidden(CWidget* widget) {}
    // The game sets the objects up again over the newly opened close-up;
    // whether the scene is still attached after the hooks it ran.
    [[nodiscard]] bool ActivateGame() { return DoActivateGame(); }

private:
    // The work of HiddenFound and ActivateGame, by scene class.
    virtual bool DoHiddenFound(CHiddenObjectIngame& state, THiddenStates& current) { throw XAbstractMethodCall(); }
    virtual bool DoActivateGame() { return !IsDetached(); }
};

} // namespace Orv
