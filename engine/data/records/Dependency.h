#pragma once
// The "Depend" element of a scene's depends.xml: a condition written as a
// script expression, with the action it guards.
#include "records/Generated.h"

namespace Generated {

enum DependOverride : int32_t { DependOverride_calc = 0, DependOverride_true = 1, DependOverride_false = 2 };
enum DependRepeat : int32_t { DependRepeat_once = 0, DependRepeat_scene = 1, DependRepeat_always = 2 };
enum DependAction : int32_t {
    DependAction_null = 0,
    DependAction_widget = 1,
    DependAction_invstate = 2,
    DependAction_skip = 3,
    DependAction_msg = 4,
    DependAction_item = 5,
    DependAction_scriptobj = 6,
    DependAction_effect = 7,
    DependAction_run = 8,
};

class MDependency : public Orv::ISerializable {
public:
    MDependency() = default;

    void Reserved(void*) override {}
    // Throws Orv::XXmlError for an enumeration value outside its table.
    void Write(pugi::xml_node element) const override;
    // Lenient: an empty or unknown enumeration text takes the field's default.
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_DEPENDENCY> uid;
    Orv::GuidT<Orv::GUID_DEPENDENCY> parentuid;
    std::string expr;
    std::string p1;
    std::string p2;
    DependOverride override_ = DependOverride_calc;
    DependRepeat repeat = DependRepeat_always;
    DependAction action = DependAction_run;
    bool no_inv = true;
    bool no_q = true;
    std::string _title;
    std::string _doc;
    TTags _tags;
};

} // namespace Generated
