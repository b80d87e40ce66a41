#pragma once
// The two built-in script modules, "orv" and "scenery". Their init
// functions are registered as built-in modules before the interpreter
// starts; importing the module runs its body once.
#include <Python.h>

#include "quest/SavedGame.h"  // EDifficulty (script enumeration DIFFICULTY)

extern "C" {
PyObject* PyInit_orv();
PyObject* PyInit_scenery();
}

namespace Orv {

// Result of a yes/no box (script enumeration DIALOGRESULT). Kept here until
// the message boxes own it.
enum class TDialogResult : int {
    NO_RESULT = 0,
    YES = 1,
    NO = 2,
};

} // namespace Orv
