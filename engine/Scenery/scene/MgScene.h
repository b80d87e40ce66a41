#pragma once
// Orv::CMgScene: a mini-game. The puzzle lives in the scene script; the
// scene decides when the game becomes active and what happens after the
// script reports a win.
//
//   active at load when no item is needed, when the last needed item has
//   been used on it, or when the script calls ManualMinigameActivate:
//       the UI's SKIP_STARTED (the skip button starts to charge), then the
//       script's MINIGAME_ACTIVATED
//   the script's win (scene.OnVictory()): scene flag FLAG_FINISH_MINIGAME,
//       the UI's HIDE_SKIP, the script's MINIGAME_FINISHED, and the quest
//       engine hears that the scene is completed, at once or after the
//       auto-complete time (the shorter one when the skip button was used)
//
// While the game waits for items, its input filter lets the player reach
// only the widgets that still wait for one and the way back; after a win,
// only the widgets of quests still open and the way back.
#include <cstdint>
#include <string>

#include "Scenery/scene/GameScene.h"

namespace Orv {

class CMgScene : public CBaseGameScene {
public:
    static constexpr const char* kFinishFlag = "FLAG_FINISH_MINIGAME";

    CMgScene();
    ~CMgScene() override;

    void OnSceneLoad() override;
    // Every setting back to its default, then the upper tooltip of the
    // first open useitem quest with a "TOOLTIP" text.
    TSceneLoadResult Init(const std::string& name, EApplicationSceneLayer layer) override;
    void OnVictory() override;
    void ManualMinigameActivate() override;
    // A negative time counts as 0 (with a log line).
    void SetTimeAutoComplete(int32_t ms) override;
    void SetTimeAutoCompleteWithSkip(int32_t ms) override;
    void OnSkipDown() override { m_skipPressed = true; }
    void SetFlagUseAutoMiniGame(bool on) override { m_useAutoMiniGame = on; }
    void SetFlagManualActivateMiniGame(bool on) override { m_manualActivation = on; }
    // A used item may be the last one the game waits for.
    void OnQuestCompleted(const Quest::CQuest& quest) override;

    void MiniGameActivated();
    void MiniGameFinished();

    int32_t GetTimeAutoComplete() const { return m_autoComplete; }
    int32_t GetTimeAutoCompleteWithSkip() const { return m_autoCompleteWithSkip; }
    bool IsSkipPressed() const { return m_skipPressed; }
    bool IsUseAutoMiniGame() const { return m_useAutoMiniGame; }
    bool IsManualActivation() const { return m_manualActivation; }

private:
    void ShowFirstItemTooltip();
    // The UI scene's StartSkipCharging; nothing without a UI scene.
    void StartSkipCharging();
    void PrepareActivation();
    // Calls the holder with the scene's script instance, reporting a
    // script error under context.
    // Whether the scene is still attached after the event.
    [[nodiscard]] bool CallMiniGameEvent(const CScriptMethod& holder, const char* context);
    int32_t CheckedTime(int32_t ms, const char* what);

    int32_t m_autoComplete = 0;
    int32_t m_autoCompleteWithSkip = 0;
    bool m_useAutoMiniGame = false;
    bool m_skipPressed = false;
    bool m_manualActivation = false;
    CScriptMethod m_activatedEvent;
    CScriptMethod m_finishedEvent;
};

} // namespace Orv
