#pragma once
// The two built-in script modules, "orv" and "scenery". Their init
// functions are registered as built-in modules before the interpreter
// starts; importing the module runs its body once.
#include <Python.h>

extern "C" {
PyObject* PyInit_orv();
PyObject* PyInit_scenery();
}

namespace Orv {

// Difficulty of a player's game (script enumeration DIFFICULTY).
// Kept here until the saved game owns it; the values are stored in save files.
enum class EDifficulty : int {
    NORMAL = 0,
    CHALLENGE = 1,
    EXTREME = 2,
};

// Result of a yes/no box (script enumeration DIALOGRESULT). Kept here until
// the message boxes own it.
enum class TDialogResult : int {
    NO_RESULT = 0,
    YES = 1,
    NO = 2,
};

} // namespace Orv
