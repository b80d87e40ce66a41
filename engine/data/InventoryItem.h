#pragma once
// One inventory item definition: the "Item" record of items.xml. The item
// tree owns these objects; the inventory code adds its operations (sprites,
// award-message pictures) to this class.
#include <string>

#include "data/records/Item.h"

namespace Orv {

class CInventoryItem : public Generated::MItem {
public:
    CInventoryItem() = default;
    CInventoryItem(const CInventoryItem&) = default;
    CInventoryItem& operator=(const CInventoryItem&) = default;

    void Read(const pugi::xml_node& element) override { Generated::MItem::Read(element); }

    // The item's name (its "Id").
    std::string GetName() const { return Id; }
    // The uid and the texture uid as GUID text.
    std::string GetUid() const { return GuidToString(uid); }
    std::string GetTextureUid() const { return GuidToString(tex); }
};

} // namespace Orv
