/*
 * Sorts scenes by their run-time class with dynamic_cast. A null scene gives null or false, so
 * callers may pass an empty layer's result; derived classes match too, so one scene can answer to
 * several kinds.
 */
#include "app/SceneKinds.h"

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/CharacterDialogScene.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/scene/UiScene.h"

namespace Orv {

CBaseScene* AsBaseScene(IScene* scene) { return dynamic_cast<CBaseScene*>(scene); }

bool IsUiScene(IScene* scene) { return dynamic_cast<CUIScene*>(scene) != nullptr; }

bool IsPocketScene(IScene* scene) { return dynamic_cast<CPocketScene*>(scene) != nullptr; }

bool IsCharacterDialogScene(IScene* scene) { return dynamic_cast<CCharacterDialogScene*>(scene) != nullptr; }

bool IsGameScene(IScene* scene) { return dynamic_cast<CBaseGameScene*>(scene) != nullptr; }

} // namespace Orv
