#pragma once
// The path animator: moves a widget's pivot along its own copy of a Bezier
// path in a given time, from the first point to the last (forward) or back,
// and can turn the widget to the path's direction plus an offset.
//
//   boost::shared_ptr<Orv::CPathAnimator> a(new Orv::CPathAnimator());
//   a->SetPath(pathFromStore);       // or AddPointsF(...) point by point
//   a->duration = 2000;
//   widget->AddAnimator(a);          // start made absolute, end time fixed
//
// The parameter of the path at scene time now is elapsed / duration × (n - 1);
// the last update before the end puts the pivot on the path's end. With a
// duration of 0 the pivot goes straight to the end and the animator ends at
// its start time.
#include <cstdint>

#include "Scenery/animator/AnimatorBase.h"
#include "data/BezierPath.h"

namespace Orv {

class CPathAnimator : public CAnimatorBase, public CBezierPath {
public:
    CPathAnimator() = default;
    CPathAnimator(const CPathAnimator&) = default;

    // The record operations are the animator's (the path is not written).
    void Write(pugi::xml_node element) const override { CAnimatorBase::Write(element); }
    void Read(const pugi::xml_node& element) override { CAnimatorBase::Read(element); }
    void Reserved(void* unused) override {}

    void SetWidget(IWidget* widget) override;
    bool Update(uint64_t now) override;
    IWidgetAnimator* Clone() override { return new CPathAnimator(*this); }

    // Replaces the path (points, tangents, name and uid) by a copy of path.
    void SetPath(const CBezierPath& path) { static_cast<CBezierPath&>(*this) = path; }
    void SetFollowAngle(bool on) { m_followAngle = on; }
    // Radians added to the path's direction.
    void SetAngleOffset(float radians) { m_angleOffset = radians; }
    void SetForward(bool on) { m_forward = on; }
    uint64_t GetEndTime() const { return m_endTime; }

private:
    uint64_t m_endTime = 0;
    bool m_followAngle = true;
    float m_angleOffset = 0.f;
    bool m_forward = true;
};

} // namespace Orv
