/*
 * Moves one condition record between its XML attributes and its fields. Enumerations pass through
 * the text tables below, and attributes left out on writing are restored by the defaults used on
 * reading.
 */
#include "data/records/Dependency.h"

namespace Generated {

namespace {
// A text's position in its table is the enumerator's value, so "scene" at index 1 is
// DependRepeat_scene. A new enumerator needs its text at the matching position and a higher count
// in both Read and Write.
const char* const kOverrideNames[] = {"calc", "true", "false"};
const char* const kRepeatNames[] = {"once", "scene", "always"};
const char* const kActionNames[] = {"null", "widget", "invstate", "skip", "msg", "item", "scriptobj", "effect", "run"};
} // namespace

void MDependency::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_DEPENDENCY>(e, "uid");
    parentuid = ReadGuid<Orv::GUID_DEPENDENCY>(e, "parentuid");
    expr = ReadString(e, "expr", "");
    p1 = ReadString(e, "p1", "");
    p2 = ReadString(e, "p2", "");
    override_ = static_cast<DependOverride>(ReadEnum(e, "override", kOverrideNames, 3, DependOverride_calc));
    repeat = static_cast<DependRepeat>(ReadEnum(e, "repeat", kRepeatNames, 3, DependRepeat_always));
    action = static_cast<DependAction>(ReadEnum(e, "action", kActionNames, 9, DependAction_run));
    no_inv = ReadBool(e, "no_inv", true);
    no_q = ReadBool(e, "no_q", true);
    _title = ReadString(e, "_title", "");
    _doc = ReadString(e, "_doc", "");
    ReadTags(e, "_tags", _tags);
}

void MDependency::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    WriteGuid(e, "parentuid", parentuid);
    if (!expr.empty()) WriteString(e, "expr", expr);
    if (!p1.empty()) WriteString(e, "p1", p1);
    if (!p2.empty()) WriteString(e, "p2", p2);
    WriteEnum(e, "override", "Override", kOverrideNames, 3, override_);
    WriteEnum(e, "repeat", "Repetition", kRepeatNames, 3, repeat);
    WriteEnum(e, "action", "Action", kActionNames, 9, action);
    // Both flags default to true on reading, so only false has to be written; changing one side
    // alone would alter records on a round trip.
    if (!no_inv) WriteBool(e, "no_inv", no_inv);
    if (!no_q) WriteBool(e, "no_q", no_q);
    if (!_title.empty()) WriteString(e, "_title", _title);
    if (!_doc.empty()) WriteString(e, "_doc", _doc);
    WriteTags(e, "_tags", _tags);
}

} // namespace Generated
