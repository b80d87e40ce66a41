#pragma once
// The two built-in script modules, "orv" and "scenery". The game hands
// them to the script host, which registers them before the interpreter
// starts; importing a module runs its body once.
#include <Python.h>

#include "quest/SavedGame.h"  // EDifficulty (script enumeration DIFFICULTY)
#include "scripting/ScriptEngine.h"

extern "C" {
PyObject* PyInit_orv();
PyObject* PyInit_scenery();
}

namespace Orv {

namespace Scripting {
// The modules for the script host.
TScriptModules BuiltinModules();
// The quest rows of "orv", in their table order.
void RegisterQuests();
} // namespace Scripting

// Result of a yes/no box (script enumeration DIALOGRESULT). Kept here until
// the message boxes own it.
enum class TDialogResult : int {
    NO_RESULT = 0,
    YES = 1,
    NO = 2,
};

} // namespace Orv
