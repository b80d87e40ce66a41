#pragma once
// Orv::CCursorScene: the game's own mouse cursor on the top layer. Its
// widget "cursor" follows the mouse; each child of it is one cursor picture
// whose id is the cursor name, and exactly the selected one shows:
//
//   cursorScene->SelectCursor("hand");   // children "hand" opaque, others transparent
#include <string>

#include "Scenery/scene/BaseScene.h"

namespace Orv {

class CCursorScene : public CBaseScene {
public:
    CCursorScene() = default;
    ~CCursorScene() override;

    // Moves the "cursor" widget to the pointer. The move is never reported
    // as handled here unless the base scene handles it: a handled move would
    // stop it reaching the layers below (drags, their "MOUSE_MOVE").
    bool OnSceneMouseMove(const irr::core::vector2df& position) override;

    // A name no child carries shows no cursor at all.
    void SelectCursor(const std::string& name);

private:
    CWidget* CursorWidget();
};

} // namespace Orv
