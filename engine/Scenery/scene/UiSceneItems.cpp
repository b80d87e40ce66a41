// The interface scene's item work: the flight of a picked item into its
// strip, and the dragged item kept under the pointer.
#include <boost/make_shared.hpp>

#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/animator/ParticleAnimatorNew.h"
#include "Scenery/animator/PathAnimator.h"
#include "Scenery/scene/UiScene.h"
#include "Scenery/core/IInventoryViews.h"
#include "Scenery/core/IWidget.h"
#include "platform/IApplication.h"

namespace Orv {

// All effects end together at delay + 1000: the curves start at delay, the path and the turn 200
// later. With delay 200 the scale curve starts at 200, the item moves and turns from 400, and
// everything ends at 1200.
void CUIScene::FlyItem(IWidget* w, const TVec2f& from, const TVec2f& to, uint64_t delay) {
    if (!w)
        return;
    // Animators left from an earlier flight go first, or they would run alongside the new ones.
    w->ClearAnimators();
    w->ClearRenderAnimators();
    const uint64_t end = delay + 1000;
    auto* view = dynamic_cast<IInventoryItemView*>(w);
    // Only a widget with a parent gets a path and the flying mark; the other effects run either
    // way. The screen's corners are turned into the parent's space to bound the path.
    if (IWidget* parent = w->GetParent()) {
        const irr::core::dimension2d<float> screen = GetApplication().GetScreenSizeF();
        const TVec2f topLeft = parent->PointScreenToLocalV(TVec2f(0.f, 0.f));
        const TVec2f bottomRight = parent->PointScreenToLocalV(TVec2f(screen.Width, screen.Height));
        auto path = boost::make_shared<CPathAnimator>();
        path->BuildFlyPath(from, to, irr::core::rectf(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y));
        path->starttime = delay + 200;
        path->duration = end - (delay + 200);
        w->AddAnimator(path);
        if (view)
            view->SetFlying(true);
    }
    auto scale = MakeEnvelope(Generated::AnimatorField_scale, Generated::EnvelopeType_user, 0.f, 1.f, delay, 1000);
    // Each point is a share of the duration and a scale: 1.7 falls at delay + 200, just as the
    // path starts, and 0.5 at delay + 700. The last point is the view's fit scale, or 1 for a
    // widget that is no inventory item.
    scale->GetPoints() = {TVec2f(0.f, 1.5f), TVec2f(0.2f, 1.7f), TVec2f(0.7f, 0.5f),
                          TVec2f(1.f, view ? view->GetFitScale() : 1.f)};
    w->AddAnimator(scale);
    w->AddAnimator(
        MakeEnvelope(Generated::AnimatorField_angle, Generated::EnvelopeType_linear, 0.f, 360.f, delay + 200, 800));
    w->SetAlpha(0);
    auto alpha = MakeEnvelope(Generated::AnimatorField_alpha, Generated::EnvelopeType_user, 0.f, 1.f, delay, 1000);
    alpha->_name = "flying item fade out";
    // The curve dips to half at delay + 700 and returns to 1, so the item ends opaque.
    alpha->GetPoints() = {TVec2f(0.f, 1.f), TVec2f(0.7f, 0.5f), TVec2f(1.f, 1.f)};
    w->AddAnimator(alpha);
    AddParticles(this, w, "ItemFly", w->GetWidth() / 2, w->GetHeight() / 2, 0, end, true, 0);
}

void CUIScene::FlyItemToInventory(IWidget* w, const TVec2f& from) {
    auto* view = dynamic_cast<IInventoryItemView*>(w);
    if (!view)
        return;
    // The scroll comes before GetFlyTarget, so the target is asked for with the strip already
    // scrolled.
    view->ScrollIntoView();
    FlyItem(w, from, view->GetFlyTarget(), 200);
}

void CUIScene::FlyNewItemToInventory(IWidget* w) {
    auto* view = dynamic_cast<IInventoryItemView*>(w);
    if (!view)
        return;
    const irr::core::dimension2d<float> screen = GetApplication().GetScreenSizeF();
    IWidget* strip = view->GetOwnStrip();
    TVec2f centre(screen.Width / 2, screen.Height / 2);
    if (strip)
        centre = strip->PointScreenToLocalV(centre);
    // Half the size is taken off to centre the item: without a strip, a 1024 by 768 screen and a
    // 100 by 80 item give (462, 344).
    w->SetPositionXY(centre.X - w->GetWidth() / 2, centre.Y - w->GetHeight() / 2);
    view->ScrollIntoView();
    FlyItem(w, centre, view->GetFlyTarget(), 200);
}

void CUIScene::MoveDraggedItem(IWidget* w) {
    auto* view = dynamic_cast<IInventoryItemView*>(w);
    IWidget* strip = view ? view->GetOwnStrip() : nullptr;
    if (!strip)
        return;
    const float* mouse = GetApplication().GetMousePosition();
    // The pointer holds the item's middle: at (300, 200) a 64 by 64 item goes to (268, 168), which
    // is then turned into the strip's space.
    const TVec2f at(mouse[0] - w->GetWidth() / 2, mouse[1] - w->GetHeight() / 2);
    w->SetPosition(strip->PointScreenToLocalV(at));
}

} // namespace Orv
