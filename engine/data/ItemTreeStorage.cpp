#include "data/ItemTreeStorage.h"

#include <memory>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/XmlReader.h"

namespace Orv {

bool CItemTreeStorage::Load(const TPathTemplate& path) {
    GetAppLog() << "Loading Items: " << path.GetString();
    IResourcePack* pack = g_Application ? g_Application->GetResourcePack() : nullptr;
    if (!pack || !pack->FileExists(path)) {
        GetAppLog() << "Items resource not found";
        return false;
    }
    try {
        CXmlReader reader(path, "Items");
        ReadItemNodes(reader.GetRoot(), &m_root);
    } catch (const XXmlError& e) {
        GetAppLog() << "Items loading error:\n" << e.m_message;
        return false;
    }
    return true;
}

void CItemTreeStorage::ReadItemNodes(const pugi::xml_node& element, TNode* parent) {
    if (!element)
        return;
    for (pugi::xml_node e = element.child("Item"); e; e = e.next_sibling("Item")) {
        std::unique_ptr<CInventoryItem> item(new CInventoryItem());
        item->Read(e);
        TNode* node = new TNode();
        node->SetValue(item.release());
        parent->AddChild(node);
        ReadItemNodes(e, node);
    }
}

} // namespace Orv
