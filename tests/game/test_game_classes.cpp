// The game's rows of the scene class table.
#include <gtest/gtest.h>

#include "ApplicationMorva.h"
#include "PocketSceneMorva.h"
#include "Scenery/scene/CursorScene.h"
#include "support/EnvGuard.h"
#include "support/TempFolder.h"

TEST(GameClasses, TheGamesOwnSceneClassesByType) {
    OrvTest::CTempDir home;
    OrvTest::CEnvGuard env;
    env.Set("HOME", home.Path());
    env.Set("XDG_DATA_HOME", home.Path() + "/share");
    CApplicationMorva app(L"Test", "QuillmoorGame", "Brackwater", "");
    const Orv::CSceneClasses& classes = app.GetSceneClasses();
    EXPECT_TRUE(dynamic_cast<Orv::CPocketSceneMorva*>(classes.CreateByType(Generated::SceneType_pocket).get()));
    // The cursor scene in the game, a game scene in the engine.
    EXPECT_TRUE(dynamic_cast<Orv::CCursorScene*>(classes.CreateByType(Generated::SceneType_cursor).get()));
    EXPECT_TRUE(dynamic_cast<Orv::CBaseGameScene*>(classes.CreateByType(Generated::SceneType_none).get()));
    EXPECT_EQ(Orv::StringToGuid<Orv::GUID_TEXTURE>("651d5b97-876f-47a4-866f-d0d55719f99f"),
              Orv::TextToGuid("651d5b97-876f-47a4-866f-d0d55719f99f"));
    EXPECT_TRUE(Orv::TextToGuid("not a guid").IsNull());
}
