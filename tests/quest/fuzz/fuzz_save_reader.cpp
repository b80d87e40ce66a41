// Save files of arbitrary bytes. The first byte picks the road: even, the
// archive reader alone (what lies behind the digest check); odd, a whole
// file whose digest is made to match, read from disk as the game reads it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Log.h"
#include "quest/SaveFile.h"
#include "quest/Sha1.h"

// The engine's log is not part of the report.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Orv::CreateLogFiles("/dev", "null", "null");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Up to 17 MiB, enough for the reader's memory budget to be reached
    // (the size bound of save files, kMaxSnapshotSize, is far beyond a
    // fuzzer's inputs; the save file's tests check it).
    if (size == 0 || size > (17u << 20))
        return 0;
    const char* archive = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    Orv::TSnapshotResult r;
    if ((data[0] & 1) == 0) {
        r = Orv::ReadSnapshotArchive(archive, length);
    } else {
        static const std::string path = [] {
            const char* tmp = std::getenv("TMPDIR");
            return std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_save_reader." + std::to_string(getpid()) +
                   ".prog";
        }();
        const auto digest = Orv::Internal::StoredDigest(Orv::Internal::Sha1Digest(archive, length));
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(digest.data(), 1, digest.size(), f);
            std::fwrite(archive, 1, length, f);
            std::fclose(f);
        }
        r = Orv::LoadSnapshot(path);
    }
    if (r.game) {
        r.game->SetAutosave(false);
        // What was read writes again without trouble.
        Orv::BuildSnapshot(*r.game);
    }
    return 0;
}
