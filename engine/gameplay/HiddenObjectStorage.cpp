/*
 * Fills the template store of one scene from its XML file, logging failures and returning false
 * rather than throwing XML errors on.
 */
#include "gameplay/HiddenObjectStorage.h"

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/XmlReader.h"

namespace Orv {

bool CHiddenObjectStorage::LoadStorage(const TPathTemplate& folder) {
    const TPathTemplate file = folder / "hiddens.xml";
    IResourcePack* pack = g_Application ? g_Application->GetResourcePack() : nullptr;
    // A missing application or resource pack is treated and logged like a missing file.
    if (!pack || !pack->FileExists(file)) {
        GetAppLog() << "Resource not found: " << file.GetString();
        return false;
    }
    try {
        CXmlReader reader(file, "Scene");
        const pugi::xml_node root = reader.GetRoot();
        if (!root)
            return false;  // the reader has logged what is wrong with the file
        for (pugi::xml_node e = root.child("Object"); e; e = e.next_sibling("Object")) {
            THiddenTemplatePtr t(new CHiddenObjectTemplate());
            t->Read(e);
            // Stored only after Read has succeeded, so a record that throws leaves no half-read
            // template behind.
            Set(t->uid, t);
        }
        // Objects read before a parse error stay in the store even though the result is false.
        return !reader.HasParseError();
    } catch (const XXmlError& err) {
        GetAppLog().BeginError() << "Clues loading error:\n" << err.Message() << " (" << file.GetString() << ")";
    }
    return false;
}

} // namespace Orv
