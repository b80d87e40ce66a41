// Runs one data-layer step as a process of its own, for the tests that check
// how the process ends.
//   data_test_helper scene-cache <base folder>
#include <cstdio>
#include <cstring>

#include "support/FakeApplication.h"
#include "data/SceneInfoCache.h"
#include "platform/Halt.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "scene-cache") == 0) {
        // A halt ends the process the way the game's entry point ends it.
        try {
            OrvTest::CFakeApplication app(argv[2]);
            Orv::CSceneInfoCache cache;
            cache.LoadStorage(Orv::TPathTemplate());
            std::printf("\nscenes: %u\n", cache.Size());
        } catch (const Orv::XHalt& halt) {
            return halt.ExitCode();
        }
        return 0;
    }
    std::fprintf(stderr, "usage: data_test_helper scene-cache <base folder>\n");
    return 2;
}
