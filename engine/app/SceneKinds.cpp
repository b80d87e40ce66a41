#include "app/SceneKinds.h"

#include "Scenery/scene/BaseScene.h"

namespace Orv {

CBaseScene* AsBaseScene(IScene* scene) { return dynamic_cast<CBaseScene*>(scene); }

bool IsUiScene(IScene* scene) {
    return scene && scene->scenetype == Generated::SceneType_interface;
}

bool IsPocketScene(IScene* scene) {
    return scene && scene->scenetype == Generated::SceneType_pocket;
}

bool IsCharacterDialogScene(IScene* scene) {
    return scene && scene->scenetype == Generated::SceneType_character_dialog;
}

bool IsGameScene(IScene* scene) {
    if (!scene)
        return false;
    switch (scene->scenetype) {
    case Generated::SceneType_character_dialog:
    case Generated::SceneType_interface:
    case Generated::SceneType_tutorial:
    case Generated::SceneType_msg:
    case Generated::SceneType_item_msg:
    case Generated::SceneType_yes_no:
        return false;
    default:
        return true;
    }
}

} // namespace Orv
