#pragma once
// Which kind of scene a layer holds. The interface, pocket and game scene
// classes are told apart by their scene type until those classes exist:
// the scene factory gives a scene of type interface (7) the interface-scene
// class, pocket (5) the pocket class, and the game-scene family every type
// that is neither a dialog nor a message box.
#include "Scenery/scene/IScene.h"

namespace Orv {

class CBaseScene;

// The scene as an engine scene, or null.
CBaseScene* AsBaseScene(IScene* scene);
// The interface overlay (layer UI).
bool IsUiScene(IScene* scene);
// A close-up scene.
bool IsPocketScene(IScene* scene);
// A scene of the game-scene family (main scenes, close-ups, mini-games,
// hidden-object scenes).
bool IsGameScene(IScene* scene);
// A character-dialog scene.
bool IsCharacterDialogScene(IScene* scene);

} // namespace Orv
