// The scene the player plays in, chosen over the layers of real scenes:
// close-up on SUBPOCKET, close-up on POCKET, game scene on SCENE, and the
// character dialog first when asked for.
#include <gtest/gtest.h>

#include "Scenery/scene/CharacterDialogScene.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/MgScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/scene/SceneKinds.h"
#include "Scenery/scene/UiScene.h"
#include "support/FakeApplication.h"

namespace {

using namespace Orv;

// Checks which scene PlayScene picks from the layers of a fake application, and how the kind
// predicates and the sound classes sort scenes. One TScenes holds a real object for each value of
// EHolds but NONE, and Of turns the values in a table row into the addresses of those objects,
// both to fill the layers and to name the expected answer. A row therefore passes only if
// PlayScene returns the very object put on a layer, not merely one of the same kind. The other two
// tests ask the predicates and the sound classes directly, with null among the inputs.
struct TScenes {
    CPocketScene pocketA, pocketB;
    CBaseGameScene game;
    CMgScene miniGame;
    CCharacterDialogScene dialog;
    CUIScene ui;
};

// Two pockets are needed so that a row can tell the scene on SUBPOCKET from the one on POCKET when
// both are up.
enum EHolds { NONE, POCKET_A, POCKET_B, GAME, MINI_GAME, DIALOG_SCENE, UI_SCENE };

IScene* Of(TScenes& s, EHolds what) {
    switch (what) {
    case POCKET_A: return &s.pocketA;
    case POCKET_B: return &s.pocketB;
    case GAME: return &s.game;
    case MINI_GAME: return &s.miniGame;
    case DIALOG_SCENE: return &s.dialog;
    case UI_SCENE: return &s.ui;
    // NONE falls out of the switch to nullptr, which serves both as an empty layer and as the
    // expected answer when there is no scene to play in.
    case NONE: break;
    }
    return nullptr;
}

struct TCase {
    const char* name;
    EHolds dialogLayer, subpocket, pocket, scene;
    // The answers expected from PlayScene with its flag false and then true; they differ only in
    // rows with a real dialog on CHARACTER_DIALOG.
    EHolds withoutDialog, withDialog;
};

const TCase kCases[] = {
    {"all three layers: the sub-pocket", NONE, POCKET_B, POCKET_A, GAME, POCKET_B, POCKET_B},
    {"pocket over the game scene", NONE, NONE, POCKET_A, GAME, POCKET_A, POCKET_A},
    {"the game scene alone", NONE, NONE, NONE, GAME, GAME, GAME},
    {"a mini-game is a game scene", NONE, NONE, NONE, MINI_GAME, MINI_GAME, MINI_GAME},
    {"nothing up", NONE, NONE, NONE, NONE, NONE, NONE},
    {"the interface on SCENE is no game scene", NONE, NONE, NONE, UI_SCENE, NONE, NONE},
    {"a game scene that is no close-up on SUBPOCKET is passed over", NONE, MINI_GAME, POCKET_A, GAME, POCKET_A, POCKET_A},
    {"a game scene that is no close-up on POCKET is passed over", NONE, NONE, MINI_GAME, GAME, GAME, GAME},
    {"the dialog first when asked for", DIALOG_SCENE, POCKET_B, POCKET_A, GAME, POCKET_B, DIALOG_SCENE},
    {"the dialog over nothing else", DIALOG_SCENE, NONE, NONE, NONE, NONE, DIALOG_SCENE},
    {"a game scene on CHARACTER_DIALOG is no dialog", GAME, NONE, POCKET_A, NONE, POCKET_A, POCKET_A},
};

TEST(SceneKinds, PlaySceneChoosesOverTheLayers) {
    OrvTest::CFakeApplication app;
    TScenes scenes;
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The application is shared by all rows, so every layer is emptied first, or a scene from
        // the row before could be picked.
        for (IScene*& layer : app.layers)
            layer = nullptr;
        app.layers[CHARACTER_DIALOG] = Of(scenes, c.dialogLayer);
        app.layers[SUBPOCKET] = Of(scenes, c.subpocket);
        app.layers[POCKET] = Of(scenes, c.pocket);
        app.layers[SCENE] = Of(scenes, c.scene);
        EXPECT_EQ(Of(scenes, c.withoutDialog), PlayScene(app, false));
        EXPECT_EQ(Of(scenes, c.withDialog), PlayScene(app, true));
    }
}

// An engine scene is its class whatever type its record says; a scene that
// is only its record is its type.
class CRecordOnly : public IScene {
public:
    explicit CRecordOnly(Generated::SceneType type) { scenetype = type; }
};

TEST(SceneKinds, ClassDecidesForEngineScenesTypeForRecords) {
    OrvTest::CFakeApplication app;
    CBaseGameScene typedPocket;
    // The type contradicts the class on purpose: a predicate that trusted the type of an engine
    // scene would call this one a pocket.
    typedPocket.scenetype = Generated::SceneType_pocket;
    CRecordOnly recordPocket(Generated::SceneType_pocket), recordDialog(Generated::SceneType_character_dialog),
        recordUi(Generated::SceneType_interface), recordPlain(Generated::SceneType_none);

    EXPECT_FALSE(IsPocketScene(&typedPocket));
    EXPECT_TRUE(IsGameScene(&typedPocket));
    EXPECT_TRUE(IsPocketScene(&recordPocket));
    EXPECT_TRUE(IsCharacterDialogScene(&recordDialog));
    EXPECT_FALSE(IsGameScene(&recordDialog));
    EXPECT_TRUE(IsUiScene(&recordUi));
    EXPECT_FALSE(IsGameScene(&recordUi));
    EXPECT_TRUE(IsGameScene(&recordPlain));
    EXPECT_FALSE(IsPocketScene(nullptr));
    EXPECT_FALSE(IsGameScene(nullptr));

    // The object on SUBPOCKET is passed over although its type says pocket, so the answer comes
    // from POCKET, ahead of the plain record on SCENE.
    app.layers[SUBPOCKET] = &typedPocket;
    app.layers[POCKET] = &recordPocket;
    app.layers[SCENE] = &recordPlain;
    EXPECT_EQ(&recordPocket, PlayScene(app, false));
}

TEST(SceneKinds, SoundClassesAreTheKinds) {
    OrvTest::CFakeApplication app;
    TScenes s;
    // The classes overlap: a pocket and a dialog each count as a base game scene too, while the
    // interface belongs to its own class alone.
    struct {
        IScene* scene;
        bool game, pocket, ui, dialog;
    } const rows[] = {
        {&s.game, true, false, false, false},   {&s.pocketA, true, true, false, false},
        {&s.dialog, true, false, false, true},  {&s.ui, false, false, true, false},
        {nullptr, false, false, false, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.game, IsSceneOfSoundClass(r.scene, SOUNDSCENE_BASE_GAME));
        EXPECT_EQ(r.pocket, IsSceneOfSoundClass(r.scene, SOUNDSCENE_POCKET));
        EXPECT_EQ(r.ui, IsSceneOfSoundClass(r.scene, SOUNDSCENE_UI));
        EXPECT_EQ(r.dialog, IsSceneOfSoundClass(r.scene, SOUNDSCENE_CHARACTER_DIALOG));
    }
}

} // namespace
