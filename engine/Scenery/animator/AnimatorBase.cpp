/*
 * Common ground for widget animators: attaching turns a start delay into scene time, and the
 * helpers draw a sprite over a widget's screen quad, find an animator by name and load a script
 * animator's text.
 */
#include "Scenery/animator/ScriptAnimator.h"
#include "Scenery/core/IScene.h"
#include "Scenery/core/IWidget.h"
#include "resources/Sprite.h"

namespace Orv {

void CAnimatorBase::SetWidget(IWidget* widget) {
    m_widget = widget;
    IScene* scene = widget ? widget->GetScene() : nullptr;
    // Without a scene there is no clock to add, so starttime stays a delay. Each call adds again:
    // 500 at scene time 2000 becomes 2500, and a second attach then gives 4500.
    if (scene)
        starttime += scene->GetTime();
}

bool CAnimatorBase::WidgetShown() const { return m_widget && m_widget->GetVisible(); }

void DrawSpriteOverWidget(ISprite& sprite, IWidget& widget, uint8_t alpha) {
    // Corners come as (0,0), (w,0), (0,h), (w,h); the quad goes round.
    const TScreenCorners c = widget.GetScreenCorners();
    auto at = [](const TVec2f& p) { return irr::core::vector3df(p.X, p.Y, 500.f); };
    sprite.DrawQuad(irr::video::SColor(alpha, 255, 255, 255), at(c[0]), at(c[1]), at(c[3]), at(c[2]));
}

CAnimatorBase* FindAnimatorByName(const TAnimatorStorage& store, const std::string& name) {
    // The cast also gives null when the name is found on an animator of another base.
    return dynamic_cast<CAnimatorBase*>(FindNamedAnimator(store, name));
}

void CScriptAnimator::Read(const pugi::xml_node& element) {
    CAnimatorBase::Read(element);
    m_script = element.child("ScriptEffect").text().as_string();
}

} // namespace Orv
