// The mini-game and the character dialog in the engine's class table, and
// the character dialog told apart by its class.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Scenery/scene/CharacterDialogScene.h"
#include "Scenery/scene/MgScene.h"
#include "Scenery/scene/SceneKinds.h"

using namespace Orv;

TEST(PlaySceneClasses, MiniGameAndCharacterDialogByType) {
    apptest::TempHome home;
    CApplication app(L"Test", "QuillmoorGame", "Brackwater", "");
    const CSceneClasses& classes = app.GetSceneClasses();
    boost::shared_ptr<CBaseScene> mg = classes.CreateByType(Generated::SceneType_mg);
    boost::shared_ptr<CBaseScene> dialog = classes.CreateByType(Generated::SceneType_character_dialog);
    EXPECT_TRUE(dynamic_cast<CMgScene*>(mg.get()));
    EXPECT_TRUE(dynamic_cast<CCharacterDialogScene*>(dialog.get()));
    EXPECT_TRUE(IsGameScene(mg.get()));
    EXPECT_TRUE(IsGameScene(dialog.get()));
    EXPECT_TRUE(IsCharacterDialogScene(dialog.get()));
    EXPECT_FALSE(IsCharacterDialogScene(mg.get()));

    // The class decides, not the type written in the scene's record.
    CBaseGameScene typed;
    typed.scenetype = Generated::SceneType_character_dialog;
    EXPECT_FALSE(IsCharacterDialogScene(&typed));
    EXPECT_FALSE(IsCharacterDialogScene(nullptr));
}
