/*
 * Loads and stores one navigation link, whose two ends each consist of an id text, a scene GUID
 * and a widget GUID. Nothing here compares the id with the GUID of the same end, so code that
 * changes one has to update the other itself.
 */
#include "data/records/NavLink.h"

namespace Generated {

void MNavLink::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_NAVLINK>(e, "uid");
    id = ReadString(e, "id", "");
    exprguid = ReadString(e, "exprguid", "");
    startid = ReadString(e, "startid", "");
    startuid = ReadGuid<Orv::GUID_SCENE>(e, "startuid");
    startw = ReadGuid<Orv::GUID_WIDGET>(e, "startw");
    endid = ReadString(e, "endid", "");
    enduid = ReadGuid<Orv::GUID_SCENE>(e, "enduid");
    endw = ReadGuid<Orv::GUID_WIDGET>(e, "endw");
    // Both flags default to true; a link without these attributes allows reverse and resizes.
    allowreverse = ReadBool(e, "allowreverse", true);
    autoresize = ReadBool(e, "autoresize", true);
    pass_sound_forward = ReadString(e, "pass_sound_forward", "");
    pass_sound_backward = ReadString(e, "pass_sound_backward", "");
}

void MNavLink::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    if (!id.empty()) WriteString(e, "id", id);
    if (!exprguid.empty()) WriteString(e, "exprguid", exprguid);
    if (!startid.empty()) WriteString(e, "startid", startid);
    WriteGuid(e, "startuid", startuid);
    WriteGuid(e, "startw", startw);
    if (!endid.empty()) WriteString(e, "endid", endid);
    WriteGuid(e, "enduid", enduid);
    WriteGuid(e, "endw", endw);
    // Stored just when false. Changing the default in Read would change the meaning of files that
    // omit the attribute.
    if (!allowreverse) WriteBool(e, "allowreverse", allowreverse);
    if (!autoresize) WriteBool(e, "autoresize", autoresize);
    if (!pass_sound_forward.empty()) WriteString(e, "pass_sound_forward", pass_sound_forward);
    if (!pass_sound_backward.empty()) WriteString(e, "pass_sound_backward", pass_sound_backward);
}

} // namespace Generated
