/*
 * Reads a scene folder's XML record files through the application's resource pack. Each Load names
 * its file and element, LoadInfoRecords wraps the storage in a callback, and ReadInfoFile opens
 * the file and runs it. Failures end as a log line and false, so the count is logged only after a
 * successful read.
 */
#include "Scenery/scene/SceneInfoFiles.h"

#include "records/XmlError.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/XmlReader.h"

namespace Orv {
namespace Internal {

bool ReadInfoFile(const TPathTemplate& folder, const std::string& file,
                  const std::function<void(const pugi::xml_node&)>& read, bool wholeOnly) {
    IResourcePack* pack = GetApplicationPack();
    // Having no pack at all is logged like a missing file.
    if (!pack || !pack->FileExists(folder / file)) {
        GetAppLog() << "CInfoStorage: Resource not found- " << file;
        return false;
    }
    try {
        CXmlReader reader(folder / file, "Scene");
        // Tested before the root is handed out, because read stores records as it goes and nothing
        // here takes them back.
        if (wholeOnly && reader.HasParseError())
            reader.RaiseError(reader.GetParseError());
        pugi::xml_node root = reader.GetRoot();
        // A missing root is no failure: read is skipped and the answer is still true.
        if (root)
            read(root);
    } catch (const XXmlError& e) {
        GetAppLog() << folder.GetString() << " // " << file << " load error:\n" << e.what();
        return false;
    }
    return true;
}

void LogInfoFileCount(const std::string& file, size_t count) {
    GetAppLog() << "CInfoStorage: " << file << " - Loaded " << static_cast<unsigned long>(count) << " records";
}

template <>
bool CInfoStorage<CDragDropWidgetInfo>::Load(const TPathTemplate& folder) {
    return LoadInfoRecords(*this, folder, "info_dragdrop.xml", "DragDrop");
}

template <>
bool CInfoStorage<CDragDropInventoryInfo>::Load(const TPathTemplate& folder) {
    return LoadInfoRecords(*this, folder, "info_itemdrop.xml", "ItemDrop");
}

template <>
bool CInfoStorage<CDependency>::Load(const TPathTemplate& folder) {
    return LoadInfoRecords(*this, folder, "depends.xml", "Depend", true);
}

} // namespace Internal
} // namespace Orv
