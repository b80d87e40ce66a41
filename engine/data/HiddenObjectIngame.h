#pragma once
// The saved state of one hidden object: the saved game keeps a list of them
// per scene, and the hidden-object scenes and their close-ups change those
// stored states in place.
#include "records/Guid.h"

namespace Orv {

struct CHiddenObjectIngame {
    GuidT<GUID_HIDDENOBJECT> uid;
    bool found = false;
    bool accessible = false;

    bool operator==(const CHiddenObjectIngame& o) const {
        return uid == o.uid && found == o.found && accessible == o.accessible;
    }
};

} // namespace Orv
