#pragma once
// The drag-and-drop rules of a scene: "DragDrop" elements of
// info_dragdrop.xml (widget onto widget) and "ItemDrop" elements of
// info_itemdrop.xml (inventory item onto widget).
#include "records/Generated.h"

namespace Generated {

class MDragDropWidgetInfo : public Orv::ISerializable {
public:
    MDragDropWidgetInfo() = default;

    void Reserved(void*) override {}
    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_DRAGDROP_WIDGET> uid;
    Orv::GuidT<Orv::GUID_WIDGET> draguid;
    Orv::GuidT<Orv::GUID_WIDGET> dropuid;
    std::string name;
    bool dropclickable = false;
    std::string s_drop;
    std::string s_drag;
    std::string s_cancel;
    std::string s_baddrop;
};

class MDragDropInventoryInfo : public Orv::ISerializable {
public:
    MDragDropInventoryInfo() = default;

    void Reserved(void*) override {}
    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_DRAGDROP_INVENTORY> uid;
    Orv::GuidT<Orv::GUID_INVENTORY_ITEM> draguid;
    Orv::GuidT<Orv::GUID_WIDGET> dropuid;
    std::string name;
    std::string s_drop;
    std::string s_cancel;
    std::string s_baddrop;
};

} // namespace Generated
