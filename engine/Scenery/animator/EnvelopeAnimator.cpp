/*
 * Drives one field of a widget along a shape in time. Attaching picks the setter for the field and
 * fixes the absolute start and end. Each Update turns scene time into a parameter t, lets Shape
 * make a value of it scaled by a_start and a_end, and maps that onto p_start and p_end for the
 * setter. The field must therefore be chosen before attaching, while the shape and the end values
 * are read anew on each update.
 */
#include "Scenery/animator/EnvelopeAnimator.h"

#include <cmath>

#include "Scenery/core/SceneHost.h"
#include "Scenery/core/IWidget.h"
#include "platform/Random.h"

namespace Orv {

namespace {

constexpr float kPi = 3.1415927f;
// Degrees to radians as the envelope converts them (the same float as kDegToRad).
constexpr float kEnvelopeDegToRad = 0.0174532924f;

// A colour byte from 0..1: v × 255 truncated toward zero, its low byte.
uint8_t ColourByte(float v) {
    // Values above 1 wrap rather than clamp: 0.5 gives 127, but 1.2 gives 306, whose low byte is
    // 50.
    float x = v * 255.f;
    if (!(x > -2147483648.f))
        x = 0.f;  // NaN and huge negatives
    // This is the largest float below 2^31; converting a NaN or a value outside the int32_t range
    // would be undefined.
    if (x > 2147483520.f)
        x = 2147483520.f;
    return static_cast<uint8_t>(static_cast<int32_t>(x) & 0xFF);
}

// The bad value gets a setter that does nothing, so such an envelope still runs its full time. A
// field not listed gets an empty function, on which Update ends at once.
CEnvelopeAnimator::TFieldSetter SetterFor(int field) {
    switch (field) {
    case Generated::AnimatorField_badvalue:
        return [](IWidget*, float) {};
    case Generated::AnimatorField_x:
        return [](IWidget* w, float v) { w->SetX(v); };
    case Generated::AnimatorField_y:
        return [](IWidget* w, float v) { w->SetY(v); };
    case Generated::AnimatorField_angle:
        return [](IWidget* w, float v) { w->SetRotation(TAngle(v * kEnvelopeDegToRad)); };
    case Generated::AnimatorField_width:
        return [](IWidget* w, float v) { w->SetWidth(v); };
    case Generated::AnimatorField_height:
        return [](IWidget* w, float v) { w->SetHeight(v); };
    case Generated::AnimatorField_scale:
        return [](IWidget* w, float v) { w->SetScaleXY(v, v); };
    case Generated::AnimatorField_scale_x:
        return [](IWidget* w, float v) { w->SetScaleX(v); };
    case Generated::AnimatorField_scale_y:
        return [](IWidget* w, float v) { w->SetScaleY(v); };
    case Generated::AnimatorField_alpha:
        return [](IWidget* w, float v) { w->SetAlphaF(v); };
    case Generated::AnimatorField_red:
        return [](IWidget* w, float v) { w->SetRed(ColourByte(v)); };
    case Generated::AnimatorField_green:
        return [](IWidget* w, float v) { w->SetGreen(ColourByte(v)); };
    case Generated::AnimatorField_blue:
        return [](IWidget* w, float v) { w->SetBlue(ColourByte(v)); };
    default:
        return CEnvelopeAnimator::TFieldSetter();
    }
}

} // namespace

void CEnvelopeAnimator::Read(const pugi::xml_node& element) {
    CAnimatorBase::Read(element);
    // Points are appended in document order and not sorted, yet Polyline's binary search needs
    // ascending x. A missing attribute counts as 0.
    for (pugi::xml_node v = element.child("Vertex"); v; v = v.next_sibling("Vertex"))
        m_points.emplace_back(v.attribute("x").as_float(), v.attribute("y").as_float());
}

void CEnvelopeAnimator::SetWidget(IWidget* widget) {
    CAnimatorBase::SetWidget(widget);
    // Runs after the base class has added the scene time: a start of 0 with a rewind of 1200 gives
    // 3800 at scene time 5000. At scene time 1000 it gives 0, where the unsigned subtraction would
    // wrap.
    starttime = starttime > m_rewind ? starttime - m_rewind : 0;
    // Cleared so that another attach does not rewind again.
    m_rewind = 0;
    // Must follow the rewind, so that the end moves back together with the start.
    m_endTime = starttime + duration;
    GetSceneAppHost().UpdateSound();
    m_setter = SetterFor(animatorfield);
}

float CEnvelopeAnimator::ReadField() const {
    IWidget* w = m_widget;
    switch (animatorfield) {
    case Generated::AnimatorField_x:
        return w->GetX();
    case Generated::AnimatorField_y:
        return w->GetY();
    case Generated::AnimatorField_angle:
        // Back to degrees, the unit the angle setter expects, so a start value read here can be
        // written unchanged.
        return w->GetRotation().GetRadians() * kRadToDeg;
    case Generated::AnimatorField_width:
        return w->GetWidth();
    case Generated::AnimatorField_height:
        return w->GetHeight();
    // The scale setter writes both axes, but only x is read back.
    case Generated::AnimatorField_scale:
    case Generated::AnimatorField_scale_x:
        return w->GetScaleX();
    case Generated::AnimatorField_scale_y:
        return w->GetScaleY();
    case Generated::AnimatorField_alpha:
        return w->GetAlphaF();
    case Generated::AnimatorField_red:
        return w->GetRed() / 255.f;
    case Generated::AnimatorField_green:
        return w->GetGreen() / 255.f;
    case Generated::AnimatorField_blue:
        return w->GetBlue() / 255.f;
    default:
        return 0.f;
    }
}

float CEnvelopeAnimator::Polyline(float u) const {
    const int n = static_cast<int>(m_points.size());
    if (n == 0)
        return 0.f;
    int low = 0, high = n - 1, mid = 0;
    while (low <= high) {
        mid = low + (high - low) / 2;
        const float x = m_points[mid].X;
        if (x == u)
            break;
        if (x < u)
            low = mid + 1;
        else
            high = mid - 1;
        if (mid + 1 > n - 1 || (x < u && u < m_points[mid + 1].X))
            break;
    }
    // Reached with a single point or with u at or past the last x: the curve stays flat there.
    if (mid >= n - 1)
        return m_points[mid].Y;
    const TVec2f& a = m_points[mid];
    const TVec2f& b = m_points[mid + 1];
    // Two points on one x (a step) would divide by zero: the step's first value.
    if (b.X == a.X)
        return a.Y;
    // With points (0, 0), (0.5, 1), (1, 0) and u = 0.75, the search stops at the middle point and
    // this gives 1 - 2 * 0.25 = 0.5. Below the first x, the first segment's line is carried on
    // backwards.
    return a.Y + (b.Y - a.Y) / (b.X - a.X) * (u - a.X);
}

float CEnvelopeAnimator::Shape(float t) const {
    const float a0 = a_start, a1 = a_end;
    auto wrapped = [&]() {
        float u = t;
        // Only values above 1 wrap, so t = 1 still gives the end of the course; 1.25 becomes 0.25
        // and 2 becomes 0. Without loop they are held at 1.
        if (m_loop && u > 1.f)
            u = u - std::floor(u);
        return u < 0.f ? 0.f : (u > 1.f ? 1.f : u);
    };
    switch (envelope) {
    case Generated::EnvelopeType_linear:
        return a0 + wrapped() * (a1 - a0);
    case Generated::EnvelopeType_sin:
        // Sine and cosine take t unwrapped and need t = 2 for a full period. Sine starts halfway,
        // peaks at t = 0.5 and is halfway again at 1; cosine starts at a_end and reaches a_start
        // at 1.
        return a0 + (0.5f + 0.5f * std::sin(kPi * t)) * (a1 - a0);
    case Generated::EnvelopeType_cos:
        return a0 + (0.5f + 0.5f * std::cos(kPi * t)) * (a1 - a0);
    case Generated::EnvelopeType_rnd:
        // A new random value on each call, so the field jumps with every update.
        return a0 + RandomFloat() * (a1 - a0);
    case Generated::EnvelopeType_user:
        return a0 + Polyline(wrapped()) * (a1 - a0);
    case Generated::EnvelopeType_oscil: {
        const float h = (a1 - a0) * 0.5f;
        // Swings about the midpoint, starting at a_start, with attn shrinking the swing over time.
        // For 0..1 and attn 1, t = 0 gives 0 and t = 1 gives 0.5 + 0.5 / 2 = 0.75.
        return (a0 + h) - std::cos(kPi * t) * h / (attn * t + 1.f);
    }
    default:
        return 0.f;
    }
}

bool CEnvelopeAnimator::Update(uint64_t now) {
    // An envelope that was never attached, or whose field has no setter,
    // has nothing to drive.
    if (!m_setter || !m_widget)
        return false;
    // Updates rarely fall exactly on the end time, so the value for t = 1 is written once before
    // the animator ends.
    if (duration != 0 && now > m_endTime && !m_loop) {
        m_setter(m_widget, p_start + (p_end - p_start) * Shape(1.f));
        m_started = false;
        return false;
    }
    // The field is left alone during the delay, and the unsigned subtraction below cannot wrap.
    if (now < starttime)
        return true;
    // Read once, when the course begins rather than at attaching, so changes made during the delay
    // count. Reading on each update would feed the envelope's own output back in as its start.
    if (!m_started && auto_p_s)
        p_start = ReadField();
    m_started = true;

    const float elapsed = static_cast<float>(now - starttime);
    float t = 0.f;
    // Speed takes precedence over duration: at 0.002 per ms, t reaches 1 after 500 ms and keeps
    // growing.
    if (speed > 0.f)
        t = elapsed * speed;
    else if (duration != 0)
        t = elapsed / static_cast<float>(duration);
    // No speed and no duration: no finite course, the envelope holds its start.
    m_setter(m_widget, p_start + (p_end - p_start) * Shape(t));
    return true;
}

boost::shared_ptr<CEnvelopeAnimator> MakeEnvelope(Generated::AnimatorField field, Generated::EnvelopeType shape,
                                                  float from, float to, uint64_t start, uint64_t duration) {
    boost::shared_ptr<CEnvelopeAnimator> e(new CEnvelopeAnimator());
    e->animatortype = Generated::_AnimatorType_envelope;
    e->envelope = shape;
    e->animatorfield = field;
    e->starttime = start;
    e->duration = duration;
    // An amplitude of 0..1 passes the shape's value on unchanged: from 20 to 60, a value of 0.25
    // gives 30.
    e->a_start = 0.f;
    e->a_end = 1.f;
    e->p_start = from;
    e->p_end = to;
    return e;
}

} // namespace Orv
