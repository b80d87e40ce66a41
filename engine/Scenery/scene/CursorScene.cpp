/*
 * Draws the mouse pointer as a widget: both the move and the picture choice look up "cursor"
 * afresh and do nothing when the scene has none.
 */
#include "Scenery/scene/CursorScene.h"

#include <list>

#include "Scenery/widget/Widget.h"

namespace Orv {

CCursorScene::~CCursorScene() = default;

CWidget* CCursorScene::CursorWidget() {
    std::list<CWidget*> found;
    FindWidgetsById("cursor", found);
    return found.empty() ? nullptr : found.front();
}

bool CCursorScene::OnSceneMouseMove(const irr::core::vector2df& position) {
    CWidget* cursor = CursorWidget();
    // Returns before the base scene sees the move, which then counts as unhandled.
    if (!cursor)
        return false;
    cursor->SetPositionXY(position.X, position.Y);
    return CBaseScene::OnSceneMouseMove(position);
}

void CCursorScene::SelectCursor(const std::string& name) {
    CWidget* cursor = CursorWidget();
    if (!cursor)
        return;
    for (IWidget* child : cursor->GetChildren()) {
        // Children of another class keep their alpha.
        auto* picture = dynamic_cast<CWidget*>(child);
        if (picture)
            picture->SetAlphaF(picture->GetId() == name ? 1.f : 0.f);
    }
}

} // namespace Orv
