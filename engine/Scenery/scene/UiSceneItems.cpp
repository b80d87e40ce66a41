// The interface scene's item work: the flight of a picked item into its
// strip, and the dragged item kept under the pointer.
#include <boost/make_shared.hpp>

#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/animator/ParticleAnimatorNew.h"
#include "Scenery/animator/PathAnimator.h"
#include "Scenery/scene/UiScene.h"
#include "Scenery/widget/IInventoryViews.h"
#include "Scenery/widget/IWidget.h"
#include "platform/IApplication.h"

namespace Orv {

namespace {

boost::shared_ptr<CEnvelopeAnimator> Envelope(Generated::EnvelopeType shape, Generated::AnimatorField field,
                                              float aEnd, uint64_t start, uint64_t duration) {
    auto e = boost::make_shared<CEnvelopeAnimator>();
    e->animatortype = Generated::_AnimatorType_envelope;
    e->envelope = shape;
    e->animatorfield = field;
    e->a_start = 0.f;
    e->a_end = aEnd;
    e->p_start = 0.f;
    e->p_end = 1.f;
    e->starttime = start;
    e->duration = duration;
    return e;
}

} // namespace

void CUIScene::FlyItem(IWidget* w, const TVec2f& from, const TVec2f& to, uint64_t delay) {
    if (!w)
        return;
    w->ClearAnimators();
    w->ClearRenderAnimators();
    const uint64_t end = delay + 1000;
    auto* view = dynamic_cast<IInventoryItemView*>(w);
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
    auto scale = Envelope(Generated::EnvelopeType_user, Generated::AnimatorField_scale, 1.f, delay, 1000);
    scale->GetPoints() = {TVec2f(0.f, 1.5f), TVec2f(0.2f, 1.7f), TVec2f(0.7f, 0.5f),
                          TVec2f(1.f, view ? view->GetFitScale() : 1.f)};
    w->AddAnimator(scale);
    w->AddAnimator(Envelope(Generated::EnvelopeType_linear, Generated::AnimatorField_angle, 360.f, delay + 200, 800));
    w->SetAlpha(0);
    auto alpha = Envelope(Generated::EnvelopeType_user, Generated::AnimatorField_alpha, 1.f, delay, 1000);
    alpha->_name = "flying item fade out";
    alpha->GetPoints() = {TVec2f(0.f, 1.f), TVec2f(0.7f, 0.5f), TVec2f(1.f, 1.f)};
    w->AddAnimator(alpha);
    AddParticles(this, w, "ItemFly", w->GetWidth() / 2, w->GetHeight() / 2, 0, end, true, 0);
}

void CUIScene::FlyItemToInventory(IWidget* w, const TVec2f& from) {
    auto* view = dynamic_cast<IInventoryItemView*>(w);
    if (!view)
        return;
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
    const TVec2f at(mouse[0] - w->GetWidth() / 2, mouse[1] - w->GetHeight() / 2);
    w->SetPosition(strip->PointScreenToLocalV(at));
}

} // namespace Orv
