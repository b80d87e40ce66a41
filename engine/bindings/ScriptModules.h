#pragma once
// The two built-in script modules, "orv" and "scenery". The game hands
// them to the script host, which registers them before the interpreter
// starts; importing a module runs its body once (the steps of each body:
// Registration.h).
#include <Python.h>

#include "scripting/ScriptEngine.h"

extern "C" {
PyObject* PyInit_orv();
PyObject* PyInit_scenery();
}

namespace Orv {

namespace Scripting {
// The modules for the script host.
TScriptModules BuiltinModules();
} // namespace Scripting

} // namespace Orv
