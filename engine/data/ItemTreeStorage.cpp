/*
 * Appends the nested Item elements of one file to the item tree. Load opens the file and handles
 * errors, while ReadItemNodes takes the elements in document order and calls itself for each
 * item's children, so a parent is in the tree before anything below it.
 */
#include "data/ItemTreeStorage.h"

#include <memory>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/XmlReader.h"

namespace Orv {

bool CItemTreeStorage::Load(const TPathTemplate& path) {
    GetAppLog() << "Loading Items: " << path.GetString();
    IResourcePack* pack = GetApplicationPack();
    if (!pack || !pack->FileExists(path)) {
        GetAppLog() << "Items resource not found";
        return false;
    }
    try {
        CXmlReader reader(path, "Items");
        bool tooDeep = false;
        // Top-level items have depth 1, so items at level 1000 are still kept and their own Item
        // children, reached with depth 1001, are dropped.
        ReadItemNodes(reader.GetRoot(), &m_root, 1, tooDeep);
        if (tooDeep)
            GetAppLog().BeginError() << path.GetString() << ": \"Item\" elements nested deeper than "
                                     << kMaxItemDepth << " levels are left out";
    } catch (const XXmlError& e) {
        GetAppLog() << path.GetString() << " load error:\n" << e.m_message;
        return false;
    }
    return true;
}

void CItemTreeStorage::ReadItemNodes(const pugi::xml_node& element, TNode* parent, int depth,
                                     bool& tooDeep) {
    if (!element)
        return;
    for (pugi::xml_node e = element.child("Item"); e; e = e.next_sibling("Item")) {
        // A hostile file must not exhaust the stack of this reader, of Find or of
        // the node destructors, which all descend one level per nesting.
        if (depth > kMaxItemDepth) {
            // Only the flag is raised here, so Load logs one line however many branches were cut.
            tooDeep = true;
            return;
        }
        // Read may throw, so the unique_ptr holds the item until it has succeeded; a failed item
        // never reaches the tree.
        std::unique_ptr<CInventoryItem> item(new CInventoryItem());
        item->Read(e);
        TNode* node = new TNode();
        node->SetValue(item.release());
        parent->AddChild(node);
        ReadItemNodes(e, node, depth + 1, tooDeep);
    }
}

} // namespace Orv
