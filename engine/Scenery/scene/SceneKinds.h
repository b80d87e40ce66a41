#pragma once
// Which kind of scene a layer holds, asked in one place. An engine scene
// answers by its class: the interface, close-ups, game scenes and character
// dialogs. A scene that is only its record (a stand-in outside the engine's
// classes) answers by the scene type written in it. A new kind of scene is
// one function here.
#include "Scenery/core/IScene.h"
#include "sound/SoundEngine.h"

namespace Orv {

class CBaseScene;

// The scene as an engine scene, or null.
CBaseScene* AsBaseScene(IScene* scene);
// The interface overlay (layer UI).
bool IsUiScene(IScene* scene);
// A close-up scene.
bool IsPocketScene(IScene* scene);
// A scene of the game-scene family (main scenes, close-ups, mini-games,
// hidden-object scenes and the character dialog's class); a record-only
// scene of any type but the dialogs, boxes, interface and cursor ones.
bool IsGameScene(IScene* scene);
// A character-dialog scene.
bool IsCharacterDialogScene(IScene* scene);
// The sound engine's scene classes, answered by the functions above.
bool IsSceneOfSoundClass(IScene* scene, ESoundSceneClass cls);

// The scene the player plays in: the close-up on SUBPOCKET, else the
// close-up on POCKET, else the game scene on SCENE; null without one. With
// withDialog a character dialog on CHARACTER_DIALOG comes first. layers is
// anything that answers GetScene(layer) (the application, the quest host).
template <class TLayers>
IScene* PlayScene(TLayers& layers, bool withDialog) {
    if (withDialog) {
        if (IScene* s = layers.GetScene(CHARACTER_DIALOG); IsCharacterDialogScene(s))
            return s;
    }
    if (IScene* s = layers.GetScene(SUBPOCKET); IsPocketScene(s))
        return s;
    if (IScene* s = layers.GetScene(POCKET); IsPocketScene(s))
        return s;
    IScene* s = layers.GetScene(SCENE);
    return IsGameScene(s) ? s : nullptr;
}

} // namespace Orv
