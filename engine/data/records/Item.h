#pragma once
// The "Item" element of a location's items.xml.
#include "records/Generated.h"

namespace Generated {

enum ItemType : int32_t {
    ItemType_norm = 0,
    ItemType_group = 1,
    ItemType_compo = 2,
    ItemType_compo_drop = 3,
    ItemType_magic = 4,
};
typedef ItemType EItemType;

class MItem : public Orv::ISerializable {
public:
    MItem() = default;

    void Reserved(void*) override {}
    // Raises Orv::XXmlError "Bad value for 'ItemType'" for a type outside the table.
    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_INVENTORY_ITEM> uid;
    std::string Id;
    std::string DragIcon;
    Orv::GuidT<Orv::GUID_TEXTURE> tex;
    Orv::GuidT<Orv::GUID_TEXTURE> msg_tex;
    Orv::GuidT<Orv::GUID_TEXTURE> msg_sh_tex;
    TVec2 msg_tex_xy{0.f, 0.f};
    TVec2 msg_sh_tex_xy{0.f, 0.f};
    std::string sl;
    bool plural = false;
    bool consume = true;
    bool multiquest = false;
    ItemType type = ItemType_norm;
    int32_t magic_slot = 0;
};

} // namespace Generated
