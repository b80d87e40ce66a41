/*
 * Builds the path along which a found widget flies, in the coordinates of the widget's parent. A
 * widget without a parent uses the screen points unchanged.
 */
#include "gameplay/HiddenFlight.h"

#include "Scenery/core/IWidget.h"
#include "platform/IApplication.h"

namespace Orv {

boost::shared_ptr<CPathAnimator> MakeFlyPath(IWidget* widget, const TVec2f& from, const TVec2f& to, uint64_t start,
                                             uint64_t duration) {
    TVec2f a = from;
    TVec2f b = to;
    const irr::core::dimension2d<float> screen =
        g_Application ? g_Application->GetScreenSizeF() : irr::core::dimension2d<float>(0.f, 0.f);
    // Without an application the screen size is 0 by 0, and so are these bounds before conversion.
    irr::core::rectf bounds(0.f, 0.f, screen.Width, screen.Height);
    if (IWidget* parent = widget ? widget->GetParent() : nullptr) {
        a = parent->PointScreenToLocalV(a);
        b = parent->PointScreenToLocalV(b);
        const TVec2f topLeft = parent->PointScreenToLocal(0.f, 0.f);
        const TVec2f bottomRight = parent->PointScreenToLocal(screen.Width, screen.Height);
        bounds = irr::core::rectf(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y);
        // Conversion to local space can swap the corners, for example under a mirrored parent;
        // repair puts the smaller coordinates first again.
        bounds.repair();
    }
    boost::shared_ptr<CPathAnimator> path(new CPathAnimator());
    path->BuildFlyPath(irr::core::vector2df(a.X, a.Y), irr::core::vector2df(b.X, b.Y), bounds);
    path->starttime = start;
    path->duration = duration;
    path->SetFollowAngle(false);
    return path;
}

} // namespace Orv
