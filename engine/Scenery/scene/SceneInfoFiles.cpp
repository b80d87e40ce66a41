#include "Scenery/scene/SceneInfoFiles.h"

#include "platform/IApplication.h"
#include "resources/ResourcePack.h"

namespace Orv {
namespace Internal {

bool InfoFileExists(const TPathTemplate& folder, const std::string& file) {
    IResourcePack* pack = g_Application ? g_Application->GetResourcePack() : nullptr;
    if (!pack || !pack->FileExists(folder / file)) {
        GetAppLog() << "CInfoStorage: Resource not found- " << file;
        return false;
    }
    return true;
}

void LogInfoFileError(const TPathTemplate& folder, const std::string& file, const std::string& message) {
    GetAppLog() << folder.GetString() << " // " << file << " load error:\n" << message;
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

} // namespace Internal
} // namespace Orv
