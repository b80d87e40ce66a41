// Any bytes as a sound file named .it (see SoundFuzz.h).
#include "SoundFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return OrvFuzz::TestOneInput(data, size, "data/music/fuzz.it");
}
