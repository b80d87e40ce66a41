/*
 * Reads and writes one hidden-object record: the widgets and the scene it refers to, its state
 * flags, the script texts for its events, and two enumerations kept as text. False flags and empty
 * texts are left out on writing, and Read puts the same values back when the attribute is missing.
 */
#include "data/records/HiddenObject.h"

namespace Generated {

namespace {
// The index of a text is cast directly to the enumeration, so reordering a table would change the
// meaning of existing data. "norm" occurs in both tables, which are looked up separately.
const char* const kTypeNames[] = {"norm", "pocket", "drag", "click"};
const char* const kDifficultyNames[] = {"norm", "challenge", "both"};
} // namespace

void MHiddenObject::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_HIDDENOBJECT>(e, "uid");
    w_uid = ReadGuid<Orv::GUID_WIDGET>(e, "w_uid");
    _name = ReadString(e, "_name", "");
    complex = ReadBool(e, "complex", false);
    accessible = ReadBool(e, "accessible", false);
    found = ReadBool(e, "found", false);
    keywidget = ReadGuid<Orv::GUID_WIDGET>(e, "keywidget");
    lockwidget = ReadGuid<Orv::GUID_WIDGET>(e, "lockwidget");
    pocketscene = ReadGuid<Orv::GUID_SCENE>(e, "pocketscene");
    s_drag = ReadString(e, "s_drag", "");
    s_drop = ReadString(e, "s_drop", "");
    s_baddrop = ReadString(e, "s_baddrop", "");
    s_clickonce = ReadString(e, "s_clickonce", "");
    s_after = ReadString(e, "s_after", "");
    s_taking_after = ReadString(e, "s_taking_after", "");
    s_taking = ReadString(e, "s_taking", "");
    type = static_cast<EHiddenObjectType>(ReadEnum(e, "type", kTypeNames, 4, HiddenObjectType_norm));
    // The fallback is "both", the last entry, and not "norm" as for the type above.
    difficulty = static_cast<EHiddenObjectDifficulty>(
        ReadEnum(e, "difficulty", kDifficultyNames, 3, HiddenObjectDifficulty_both));
}

void MHiddenObject::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    WriteGuid(e, "w_uid", w_uid);
    if (!_name.empty()) WriteString(e, "_name", _name);
    if (complex) WriteBool(e, "complex", complex);
    if (accessible) WriteBool(e, "accessible", accessible);
    if (found) WriteBool(e, "found", found);
    WriteGuid(e, "keywidget", keywidget);
    WriteGuid(e, "lockwidget", lockwidget);
    WriteGuid(e, "pocketscene", pocketscene);
    if (!s_drag.empty()) WriteString(e, "s_drag", s_drag);
    if (!s_drop.empty()) WriteString(e, "s_drop", s_drop);
    if (!s_baddrop.empty()) WriteString(e, "s_baddrop", s_baddrop);
    if (!s_clickonce.empty()) WriteString(e, "s_clickonce", s_clickonce);
    if (!s_after.empty()) WriteString(e, "s_after", s_after);
    if (!s_taking_after.empty()) WriteString(e, "s_taking_after", s_taking_after);
    if (!s_taking.empty()) WriteString(e, "s_taking", s_taking);
    // Both enumerations are written even at their defaults, unlike the flags and texts above.
    WriteEnum(e, "type", "Type", kTypeNames, 4, type);
    WriteEnum(e, "difficulty", "Difficulty", kDifficultyNames, 3, difficulty);
}

} // namespace Generated
