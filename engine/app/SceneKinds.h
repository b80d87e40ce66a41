#pragma once
// Which kind of scene a layer holds: the interface, close-ups and game scenes
// by their class; character dialogs by their scene type until their own
// class comes.
#include "Scenery/core/IScene.h"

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
