/*
 * Turns scene time into a parameter on a Bezier path and sets the widget so that its pivot lies on
 * that point.
 */
#include "Scenery/animator/PathAnimator.h"

#include "Scenery/core/IWidget.h"

namespace Orv {

void CPathAnimator::SetWidget(IWidget* widget) {
    CAnimatorBase::SetWidget(widget);
    m_endTime = starttime + duration;
}

bool CPathAnimator::Update(uint64_t now) {
    if (now >= starttime && m_widget) {
        const float last = points.empty() ? 0.f : static_cast<float>(points.size() - 1);
        float t = m_forward ? last : 0.f;
        if (duration != 0) {
            uint64_t elapsed = now - starttime;
            // Backwards this is the time left: 500 ms into 2000, 1500 remain, which on 5 points
            // gives t = 3. Past the end the unsigned difference would wrap, hence the 0.
            if (!m_forward)
                elapsed = now > m_endTime ? 0 : starttime + duration - now;
            t = static_cast<float>(elapsed) / static_cast<float>(duration) * last;
        }
        float angle = 0.f;
        const TPoint at = GetPoint(t, angle);
        m_widget->SetPosition(at - m_widget->GetPivot());
        // At the last point the rotation is left as it was.
        if (m_followAngle && t < last)
            m_widget->SetRotation(TAngle(m_angleOffset + angle));
    }
    if (duration == 0)
        return now < starttime;
    return now <= m_endTime;
}

} // namespace Orv
