#pragma once
// The "Animator" element of animators.xml.
#include "records/Generated.h"

namespace Generated {

// Required on reading.
enum _AnimatorType : int32_t {
    _AnimatorType_bad_animator_type = 0,
    _AnimatorType_envelope = 1,
    _AnimatorType_script = 2,
    _AnimatorType_physical = 3,
    _AnimatorType_distort = 4,
    _AnimatorType_sequencer = 5,
};
enum AnimatorField : int32_t {
    AnimatorField_badvalue = 0,
    AnimatorField_x = 1,
    AnimatorField_y = 2,
    AnimatorField_angle = 3,
    AnimatorField_width = 4,
    AnimatorField_height = 5,
    AnimatorField_scale = 6,
    AnimatorField_scale_x = 7,
    AnimatorField_scale_y = 8,
    AnimatorField_alpha = 9,
    AnimatorField_red = 10,
    AnimatorField_green = 11,
    AnimatorField_blue = 12,
};
enum EnvelopeType : int32_t {
    EnvelopeType_linear = 0,
    EnvelopeType_sin = 1,
    EnvelopeType_cos = 2,
    EnvelopeType_rnd = 3,
    EnvelopeType_user = 4,
    EnvelopeType_oscil = 5,
};

// The names the animation code also uses for the same enumerations.
typedef _AnimatorType EAnimatorType;
typedef AnimatorField EAnimatorField;
typedef EnvelopeType EEnvelopeType;

class MEffectBase : public Orv::ISerializable {
public:
    MEffectBase() = default;

    void Reserved(void*) override {}
    void Write(pugi::xml_node element) const override;
    // Raises Orv::XXmlError for a missing, empty or unknown "animatortype";
    // the fields before it then hold their new values.
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_ANIMATOR> uid;
    Orv::GuidT<Orv::GUID_SCENE> scene_uid;
    std::string _name;
    uint64_t starttime = 0;
    uint64_t duration = 0;
    float speed = 0.f;
    Orv::GuidT<Orv::GUID_ANIMATOR> next;
    float a_start = 0.f;
    float a_end = 1.f;
    float p_start = 0.f;
    float p_end = 1.f;
    bool auto_p_s = false;
    bool r_before = false;
    float attn = 0.f;
    float starty = 0.f;
    _AnimatorType animatortype = _AnimatorType_bad_animator_type;
    AnimatorField animatorfield = AnimatorField_badvalue;
    EnvelopeType envelope = EnvelopeType_linear;
    std::string _doc;
    TTags _tags;
};

} // namespace Generated
