/*
 * Moves the pair and counted-set records between XML attributes and fields. Each Read assigns all
 * fields of its record, so an object used again keeps nothing from an earlier element.
 */
#include "data/records/HiddenSets.h"

namespace Generated {

void MPairHidden::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_PAIR_HIDDEN>(e, "uid");
    name = ReadString(e, "name", "");
    first = ReadGuid<Orv::GUID_WIDGET>(e, "first");
    second = ReadGuid<Orv::GUID_WIDGET>(e, "second");
}

void MPairHidden::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    // An empty name is left out, since Read falls back to the same empty string.
    if (!name.empty()) WriteString(e, "name", name);
    WriteGuid(e, "first", first);
    WriteGuid(e, "second", second);
}

void MCardinalHidden::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_CARDINAL_HIDDEN>(e, "uid");
    name = ReadString(e, "name", "");
    widget = ReadGuid<Orv::GUID_WIDGET>(e, "widget");
}

void MCardinalHidden::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    if (!name.empty()) WriteString(e, "name", name);
    WriteGuid(e, "widget", widget);
}

} // namespace Generated
