// Runs one data-layer step as a process of its own, for the tests that check
// how the process ends.
//   data_test_helper scene-cache <base folder>
#include <cstdio>
#include <cstring>

#include "support/FakeApplication.h"
#include "data/SceneInfoCache.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "scene-cache") == 0) {
        OrvTest::CFakeApplication app(argv[2]);
        Orv::CSceneInfoCache cache;
        cache.LoadStorage(Orv::TPathTemplate());
        std::printf("\nscenes: %u\n", cache.Size());
        return 0;
    }
    std::fprintf(stderr, "usage: data_test_helper scene-cache <base folder>\n");
    return 2;
}
