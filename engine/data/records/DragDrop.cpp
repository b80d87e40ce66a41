/*
 * Reads and writes the two kinds of drop rule of a scene. Both have the same shape, a dragged
 * thing, a target and script texts for the outcomes, but the records are separate classes because
 * their GUID types differ.
 */
#include "data/records/DragDrop.h"

namespace Generated {

void MDragDropWidgetInfo::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_DRAGDROP_WIDGET>(e, "uid");
    draguid = ReadGuid<Orv::GUID_WIDGET>(e, "draguid");
    dropuid = ReadGuid<Orv::GUID_WIDGET>(e, "dropuid");
    name = ReadString(e, "name", "");
    dropclickable = ReadBool(e, "dropclickable", false);
    s_drop = ReadString(e, "s_drop", "");
    s_drag = ReadString(e, "s_drag", "");
    s_cancel = ReadString(e, "s_cancel", "");
    s_baddrop = ReadString(e, "s_baddrop", "");
}

void MDragDropWidgetInfo::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    WriteGuid(e, "draguid", draguid);
    WriteGuid(e, "dropuid", dropuid);
    if (!name.empty()) WriteString(e, "name", name);
    // Left out when false, which is what Read assumes for a missing attribute.
    if (dropclickable) WriteBool(e, "dropclickable", dropclickable);
    if (!s_drop.empty()) WriteString(e, "s_drop", s_drop);
    if (!s_drag.empty()) WriteString(e, "s_drag", s_drag);
    if (!s_cancel.empty()) WriteString(e, "s_cancel", s_cancel);
    if (!s_baddrop.empty()) WriteString(e, "s_baddrop", s_baddrop);
}

// This kind has no s_drag or dropclickable, so such attributes on the element are ignored and
// would be lost on rewriting.
void MDragDropInventoryInfo::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_DRAGDROP_INVENTORY>(e, "uid");
    // Here the dragged side is an inventory item, while the target below is still a widget.
    draguid = ReadGuid<Orv::GUID_INVENTORY_ITEM>(e, "draguid");
    dropuid = ReadGuid<Orv::GUID_WIDGET>(e, "dropuid");
    name = ReadString(e, "name", "");
    s_drop = ReadString(e, "s_drop", "");
    s_cancel = ReadString(e, "s_cancel", "");
    s_baddrop = ReadString(e, "s_baddrop", "");
}

void MDragDropInventoryInfo::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    WriteGuid(e, "draguid", draguid);
    WriteGuid(e, "dropuid", dropuid);
    if (!name.empty()) WriteString(e, "name", name);
    if (!s_drop.empty()) WriteString(e, "s_drop", s_drop);
    if (!s_cancel.empty()) WriteString(e, "s_cancel", s_cancel);
    if (!s_baddrop.empty()) WriteString(e, "s_baddrop", s_baddrop);
}

} // namespace Generated
