/*
 * Converts an inventory item record to and from the attributes of its XML element. Write omits
 * strings, flags and the slot number when they equal the default that Read passes, so those
 * defaults have to agree in both methods and in the class.
 */
#include "data/records/Item.h"

namespace Generated {

namespace {
// The position is the ItemType value: "compo_drop" at index 3 is ItemType_compo_drop. A new type
// goes into both lists, and the count 5 in Read and Write grows with them.
const char* const kItemTypeNames[] = {"norm", "group", "compo", "compo_drop", "magic"};
} // namespace

void MItem::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_INVENTORY_ITEM>(e, "uid");
    Id = ReadString(e, "Id", "");
    DragIcon = ReadString(e, "DragIcon", "");
    tex = ReadGuid<Orv::GUID_TEXTURE>(e, "tex");
    msg_tex = ReadGuid<Orv::GUID_TEXTURE>(e, "msg_tex");
    msg_sh_tex = ReadGuid<Orv::GUID_TEXTURE>(e, "msg_sh_tex");
    msg_tex_xy = ReadVec2(e, "msg_tex_xy", 0.f, 0.f);
    msg_sh_tex_xy = ReadVec2(e, "msg_sh_tex_xy", 0.f, 0.f);
    sl = ReadString(e, "sl", "");
    plural = ReadBool(e, "plural", false);
    consume = ReadBool(e, "consume", true);
    multiquest = ReadBool(e, "multiquest", false);
    type = static_cast<ItemType>(ReadEnum(e, "type", kItemTypeNames, 5));
    magic_slot = ReadInt(e, "magic_slot", 0);
}

void MItem::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    if (!Id.empty()) WriteString(e, "Id", Id);
    if (!DragIcon.empty()) WriteString(e, "DragIcon", DragIcon);
    WriteGuid(e, "tex", tex);
    WriteGuid(e, "msg_tex", msg_tex);
    WriteGuid(e, "msg_sh_tex", msg_sh_tex);
    WriteVec2(e, "msg_tex_xy", msg_tex_xy);
    WriteVec2(e, "msg_sh_tex_xy", msg_sh_tex_xy);
    if (!sl.empty()) WriteString(e, "sl", sl);
    if (plural) WriteBool(e, "plural", plural);
    // The default is true, so here the false value is the one stored.
    if (!consume) WriteBool(e, "consume", consume);
    if (multiquest) WriteBool(e, "multiquest", multiquest);
    WriteEnum(e, "type", "ItemType", kItemTypeNames, 5, type);
    if (magic_slot != 0) WriteInt(e, "magic_slot", magic_slot);
}

} // namespace Generated
