#pragma once
// The game's hidden-object scene: the engine's list search as it is.
#include "gameplay/HiddenScene.h"

namespace Orv {

class CHiddenSceneMorva : public CHiddenScene {
public:
    void OnGameSceneSetup() override {}
};

} // namespace Orv
