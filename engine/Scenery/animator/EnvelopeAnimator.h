#pragma once
// The envelope animator: drives one field of a widget (position, angle,
// size, scale, alpha or a colour byte) from p_start to p_end along a shape
// in time, the shape's value mapped through a_start..a_end first. It is the
// "envelope" element of animators.xml, what scripts make with
// scenery.AddEnvelopeAnimator, and what engine code uses for fades and pops.
//
//   boost::shared_ptr<Orv::CEnvelopeAnimator> e(new Orv::CEnvelopeAnimator());
//   e->animatorfield = Generated::AnimatorField_alpha;
//   e->a_start = 0.f; e->a_end = 1.f; e->duration = 400;
//   widget->AddAnimator(e);   // binds the field setter, starttime and end time
//
// Each update writes p_start + (p_end - p_start) * S(t), t being the time
// since the start times speed (speed > 0) or divided by duration. With a
// duration and without loop it writes S(1) once after the end time and ends.
// Angles are in degrees, alpha and colours in 0..1.
//
// Engine code that only needs a field driven from one value to another
// makes it with MakeEnvelope:
//
//   widget->AddAnimator(Orv::MakeEnvelope(Generated::AnimatorField_alpha,
//                                         Generated::EnvelopeType_linear, 1.f, 0.f, 1750, 250));
#include <cstdint>
#include <functional>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Scenery/animator/AnimatorBase.h"
#include "Scenery/core/Geometry.h"

namespace Orv {

class CEnvelopeAnimator : public CAnimatorBase {
public:
    typedef std::function<void(IWidget*, float)> TFieldSetter;

    CEnvelopeAnimator() = default;
    CEnvelopeAnimator(const CEnvelopeAnimator&) = default;

    // The record, then every child "Vertex" (x, y) in document order.
    void Read(const pugi::xml_node& element) override;
    // Start made absolute (less the rewind), end time, the field setter.
    void SetWidget(IWidget* widget) override;
    bool Update(uint64_t now) override;
    IWidgetAnimator* Clone() override { return new CEnvelopeAnimator(*this); }
    int GetAnimatorType() override { return 1; }
    int GetAnimatedField() override { return animatorfield; }

    void SetLoop(bool on) { m_loop = on; }
    bool GetLoop() const { return m_loop; }
    // Starts the envelope this many ms into its course once attached (a
    // negative script start); the absolute start never goes below 0.
    void SetRewind(uint64_t ms) { m_rewind = ms; }

    // Script setters; an attached envelope keeps its end time.
    void SetAmplEnd(float v) { a_end = v; }
    void SetParamStart(float v) { p_start = v; }
    void SetParamEnd(float v) { p_end = v; }
    void SetStart(uint64_t ms) { starttime = ms; }
    void SetDuration(uint64_t ms) { duration = ms; }

    // The shape's value at parameter t (a_start..a_end).
    float Shape(float t) const;
    // The user points' polyline at u; 0 without points.
    float Polyline(float u) const;

    std::vector<TVec2f>& GetPoints() { return m_points; }
    uint64_t GetEndTime() const { return m_endTime; }
    bool IsStarted() const { return m_started; }
    bool HasSetter() const { return bool(m_setter); }

private:
    // The current value of the field, for auto_p_s.
    float ReadField() const;

    std::vector<TVec2f> m_points;
    TFieldSetter m_setter;
    uint64_t m_endTime = 0;
    bool m_started = false;
    bool m_loop = false;
    uint64_t m_rewind = 0;
};

// An envelope of the given shape that takes the field from `from` to `to`
// (the shape's value 0..1 mapped onto from..to), starting `start` ms after
// the animator is attached, for `duration` ms.
boost::shared_ptr<CEnvelopeAnimator> MakeEnvelope(Generated::AnimatorField field, Generated::EnvelopeType shape,
                                                  float from, float to, uint64_t start, uint64_t duration);

} // namespace Orv
