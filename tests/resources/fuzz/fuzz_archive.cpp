// A whole archive file: opened by the archive pack, every entry read and
// decoded. Inputs with index position 0 are skipped (the pack ends the
// process for those by design).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "resources/ResourceArchive.h"

using Orv::Internal::CResourcePack;

namespace {

std::string ArchivePath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/orv-fuzz-archive-" + std::to_string(getpid()) + ".bin";
    }();
    return path;
}

void ReadAll(CResourcePack& pack, const CResourcePack::TFolder& folder, const std::string& prefix) {
    for (const auto& [name, sub] : folder.folders)
        ReadAll(pack, *sub, prefix + name + "/");
    for (const auto& [name, entry] : folder.files) {
        if (entry.size > (1u << 22))
            continue; // keep the fuzzer's memory small; sizes are checked elsewhere
        // Stored names may hold separators, capitals or variants of each
        // other: check against the entry the request really finds.
        const std::string request = prefix + name;
        const auto* found = pack.FindEntry(pack.LocalizeResourceName(request));
        const uint32_t full = found ? found->size : 0;
        Orv::TResourceBuffer buffer;
        int32_t size = -1;
        pack.GetResource(request, buffer, size);
        if (size < 0 || static_cast<uint32_t>(size) > full)
            __builtin_trap();
        if (size > 0 && (!buffer || buffer[full] != 0))
            __builtin_trap();
    }
}

} // namespace

// The engine's log is not part of the report.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Orv::CreateLogFiles("/dev", "null", "null");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 0)
        return 0;
    const std::string path = ArchivePath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    CResourcePack pack(path);
    ReadAll(pack, pack.GetRoot(), "data/");
    std::set<std::string> names;
    pack.ListFolders("data", names);
    pack.ListFiles("data", names);
    std::remove(path.c_str());
    return 0;
}
