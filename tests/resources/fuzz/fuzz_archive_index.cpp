// The archive's index reader over arbitrary bytes, and the lookups over
// whatever tree it accepts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Log.h"

#include "resources/ResourceArchive.h"

using Orv::Internal::CResourcePack;

namespace {

void Visit(const CResourcePack::TFolder& folder, size_t length, int depth) {
    if (depth > CResourcePack::MAX_FOLDER_LEVEL)
        __builtin_trap(); // the reader must refuse deeper trees
    for (const auto& [name, sub] : folder.folders) {
        if (sub->parent != &folder)
            __builtin_trap();
        Visit(*sub, length, depth + 1);
    }
    for (const auto& [name, entry] : folder.files)
        (void)CResourcePack::CheckEntry(entry, length);
}

} // namespace

// The engine's log is not part of the report.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Orv::CreateLogFiles("/dev", "null", "null");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResourcePack::TFolder root;
    std::string error;
    if (CResourcePack::ReadIndex(data, size, root, error))
        Visit(root, size, 0);
    return 0;
}
