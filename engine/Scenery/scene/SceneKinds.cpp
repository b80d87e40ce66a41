/*
 * Tells which kind a scene is, both for CBaseScene objects and for other IScene implementations.
 * For a CBaseScene the C++ class decides; for the rest scenetype does. A null scene is of no kind.
 */
#include "Scenery/scene/SceneKinds.h"

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/CharacterDialogScene.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/scene/UiScene.h"

namespace Orv {

namespace {

// Dereferences scene, so callers rule out null first.
bool OfType(IScene* scene, Generated::SceneType type) { return scene->scenetype == type; }

} // namespace

CBaseScene* AsBaseScene(IScene* scene) { return dynamic_cast<CBaseScene*>(scene); }

bool IsUiScene(IScene* scene) {
    if (!scene)
        return false;
    // The class has the last word here: a CBaseScene whose scenetype is interface but which is no
    // CUIScene gets false, without reaching the type test below.
    if (AsBaseScene(scene))
        return dynamic_cast<CUIScene*>(scene) != nullptr;
    return OfType(scene, Generated::SceneType_interface);
}

bool IsPocketScene(IScene* scene) {
    if (!scene)
        return false;
    if (AsBaseScene(scene))
        return dynamic_cast<CPocketScene*>(scene) != nullptr;
    return OfType(scene, Generated::SceneType_pocket);
}

bool IsCharacterDialogScene(IScene* scene) {
    if (!scene)
        return false;
    if (AsBaseScene(scene))
        return dynamic_cast<CCharacterDialogScene*>(scene) != nullptr;
    return OfType(scene, Generated::SceneType_character_dialog);
}

bool IsGameScene(IScene* scene) {
    if (!scene)
        return false;
    if (AsBaseScene(scene))
        return dynamic_cast<CBaseGameScene*>(scene) != nullptr;
    // This is a list of exclusions, so a type added later counts as a game scene until it is named
    // here. Pocket is not listed: a pocket scene outside CBaseScene passes both this test and
    // IsPocketScene.
    switch (scene->scenetype) {
    case Generated::SceneType_character_dialog:
    case Generated::SceneType_interface:
    case Generated::SceneType_tutorial:
    case Generated::SceneType_msg:
    case Generated::SceneType_item_msg:
    case Generated::SceneType_yes_no:
    case Generated::SceneType_cursor:
        return false;
    default:
        return true;
    }
}

bool IsSceneOfSoundClass(IScene* scene, ESoundSceneClass cls) {
    switch (cls) {
    case SOUNDSCENE_BASE_GAME:
        return IsGameScene(scene);
    case SOUNDSCENE_POCKET:
        return IsPocketScene(scene);
    case SOUNDSCENE_UI:
        return IsUiScene(scene);
    case SOUNDSCENE_CHARACTER_DIALOG:
        return IsCharacterDialogScene(scene);
    }
    // Reached for a value that no case names.
    return false;
}

} // namespace Orv
