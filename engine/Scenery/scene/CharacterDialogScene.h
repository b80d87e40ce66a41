#pragma once
// Orv::CCharacterDialogScene: a conversation with a character, on the layer
// CHARACTER_DIALOG above the game scene. Each line is a talk quest of the
// scene (objective "script"): the dialog shows the "TOOLTIP" text of the
// first active quest with one, a click reaches the objective of the first
// ready talk quest, and the quest engine shows the next line; "skip_dialog"
// reaches every ready objective at once and closes the dialog.
//
// The scene builds its frame itself when it loads, from four textures of
// the game data (a shadow over the screen, the text window, the skip button
// and its rollover); the scene's own data adds the character and its script,
// which hears INIT_CHARACTER_DIALOG_TEXT with the speaker's name before each
// line is shown.
//
//   bg_shadow_dialog      at the screen's top-left corner, behind everything
//   dialog_text_window    (0, 768)
//   dialog_text1          a text widget at (0, 0) of the window
//   skip_dialog           (1086, 768)
#include <string>
#include <vector>

#include "Scenery/scene/GameScene.h"

namespace Orv {

class CTextWidget;

class CCharacterDialogScene : public CBaseGameScene {
public:
    static constexpr const char* kShadowTexture = "fca3ac60-944e-4d62-a9fb-2b21951f10e7";
    static constexpr const char* kWindowTexture = "38072aee-a269-4abb-93cd-5ccdd85996a3";
    static constexpr const char* kSkipTexture = "5d1c7255-d2f9-4679-b28c-4a1ac8d05bd9";
    static constexpr const char* kSkipRollTexture = "54776e95-4d7e-4b86-a667-5aaef82c1950";
    static constexpr uint64_t kCloseDelay = 500;

    CCharacterDialogScene();
    ~CCharacterDialogScene() override;

    // The game scene's drawing; the text follows its window wherever the
    // window has moved.
    void Render() override;
    bool OnSceneMouseMove(const irr::core::vector2df& position) override {
        return CBaseGameScene::OnSceneMouseMove(position);
    }
    // The game scene's load, the frame, then the first line.
    void OnSceneLoad() override;
    // Every click is the dialog's (see the class comment); always handled.
    bool OnWidgetClick(CWidget* widget) override;
    virtual bool IsClosing() { return m_closing; }

    // The text of the first active quest of the scene that has one.
    void ShowDialog();
    // Reaches every ready talk quest's objective, then closes.
    void FinishDialog();
    // The animations stop, the dialog closes 500 ms later.
    void CloseLater();
    // Asks the application to destroy the layer CHARACTER_DIALOG.
    void CloseDialog();

    // Active, with the objective "script"; ready: also not completed, and
    // the quest engine would let it complete (its finish-after rule).
    bool IsTalkQuest(const TSceneQuest& quest);
    bool IsReadyTalkQuest(const TSceneQuest& quest);

private:
    // A frame widget with the texture's size; a missing texture leaves it
    // without a picture and writes a line naming the GUID.
    CWidget* AddFrameWidget(CWidget* widget, const std::string& id, const char* texture);
    // The first ready talk quest among the scene's quests; false when none is.
    bool FindFirstReadyQuest(TSceneQuest& out);
    void AdvanceTalk();

    bool m_closing = false;
};

} // namespace Orv
