#include "bindings/ScriptModules.h"

namespace Orv {
namespace Scripting {

TScriptModules BuiltinModules() {
    // "orv" holds the log stream class: it is imported at once.
    return {
        {"orv", &PyInit_orv, "Orv", true},
        {"scenery", &PyInit_scenery, "scenery", false},
    };
}

} // namespace Scripting
} // namespace Orv
