/*
 * Reads and writes one animator record. Numbers, flags and texts equal to their defaults are left
 * out on writing and filled in again on reading, so the defaults in Read, the conditions in Write
 * and the initial values in the class have to agree. The animator type is the one field that Read
 * insists on.
 */
#include "data/records/EffectBase.h"

namespace Generated {

namespace {
// Each table is in enumerator order, as the index is cast straight to the enumeration: "distort"
// at index 4 is _AnimatorType_distort.
const char* const kAnimatorTypeNames[] = {"bad_animator_type", "envelope", "script",
                                          "physical",          "distort",  "sequencer"};
const char* const kAnimatorFieldNames[] = {"badvalue", "x",       "y",       "angle", "width",
                                           "height",   "scale",   "scale_x", "scale_y",
                                           "alpha",    "red",     "green",   "blue"};
const char* const kEnvelopeNames[] = {"linear", "sin", "cos", "rnd", "user", "oscil"};
} // namespace

void MEffectBase::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_ANIMATOR>(e, "uid");
    scene_uid = ReadGuid<Orv::GUID_SCENE>(e, "scene_uid");
    _name = ReadString(e, "_name", "");
    starttime = ReadInt64(e, "starttime", 0);
    duration = ReadInt64(e, "duration", 0);
    speed = ReadFloat(e, "speed", 0.f);
    next = ReadGuid<Orv::GUID_ANIMATOR>(e, "next");
    a_start = ReadFloat(e, "a_start", 0.f);
    // The two end values default to 1, not 0, so an end of 0 has to appear in the XML to survive.
    a_end = ReadFloat(e, "a_end", 1.f);
    p_start = ReadFloat(e, "p_start", 0.f);
    p_end = ReadFloat(e, "p_end", 1.f);
    auto_p_s = ReadBool(e, "auto_p_s", false);
    r_before = ReadBool(e, "r_before", false);
    attn = ReadFloat(e, "attn", 0.f);
    starty = ReadFloat(e, "starty", 0.f);
    // An error here leaves the fields read further down, from animatorfield to the tags, at their
    // previous values.
    animatortype = static_cast<_AnimatorType>(
        ReadRequiredEnum(e, "animatortype", "_AnimatorType", kAnimatorTypeNames, 6));
    animatorfield = static_cast<AnimatorField>(ReadEnum(e, "animatorfield", kAnimatorFieldNames, 13));
    envelope = static_cast<EnvelopeType>(ReadEnum(e, "envelope", kEnvelopeNames, 6));
    _doc = ReadString(e, "_doc", "");
    ReadTags(e, "_tags", _tags);
}

void MEffectBase::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    WriteGuid(e, "scene_uid", scene_uid);
    if (!_name.empty()) WriteString(e, "_name", _name);
    if (starttime != 0) WriteInt64(e, "starttime", starttime);
    if (duration != 0) WriteInt64(e, "duration", duration);
    if (speed != 0.f) WriteFloat(e, "speed", speed);
    WriteGuid(e, "next", next);
    if (a_start != 0.f) WriteFloat(e, "a_start", a_start);
    if (a_end != 1.f) WriteFloat(e, "a_end", a_end);
    if (p_start != 0.f) WriteFloat(e, "p_start", p_start);
    if (p_end != 1.f) WriteFloat(e, "p_end", p_end);
    if (auto_p_s) WriteBool(e, "auto_p_s", auto_p_s);
    if (r_before) WriteBool(e, "r_before", r_before);
    if (attn != 0.f) WriteFloat(e, "attn", attn);
    if (starty != 0.f) WriteFloat(e, "starty", starty);
    // Written without a condition, since Read would reject an element lacking it. Even the initial
    // value 0 has a text, "bad_animator_type", which reads back.
    WriteEnum(e, "animatortype", "_AnimatorType", kAnimatorTypeNames, 6, animatortype);
    WriteEnum(e, "animatorfield", "AnimatorField", kAnimatorFieldNames, 13, animatorfield);
    WriteEnum(e, "envelope", "EnvelopeType", kEnvelopeNames, 6, envelope);
    if (!_doc.empty()) WriteString(e, "_doc", _doc);
    WriteTags(e, "_tags", _tags);
}

} // namespace Generated
