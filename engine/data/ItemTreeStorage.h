#pragma once
// The item definitions of every location, nested as in items.xml.
//
//   CItemTreeStorage items;
//   items.Load("data/locations/forest/items.xml");   // appends below the root
//   CItemTreeStorage::TNode* n = items.Find(uid);     // pre-order, first match
#include "records/Guid.h"
#include "data/InventoryItem.h"
#include "records/TreeStorage.h"

namespace Orv {

class CItemTreeStorage : public CTreeStorage<GuidT<GUID_INVENTORY_ITEM>, CInventoryItem> {
public:
    CItemTreeStorage() = default;
    ~CItemTreeStorage() override = default;

    // Reads the "Item" elements of the file (root "Items") below the root,
    // nested "Item" elements as children. Never clears. False when the file
    // is missing or a record raised Orv::XXmlError (items read so far stay).
    bool Load(const TPathTemplate& path) override;

    // Deeper "Item" elements are left out (with an error line).
    static constexpr int kMaxItemDepth = 1000;

private:
    void ReadItemNodes(const pugi::xml_node& element, TNode* parent, int depth, bool& tooDeep);
};

} // namespace Orv
