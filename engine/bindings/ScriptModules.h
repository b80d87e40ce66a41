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
// The player rows of "orv" (three runs of the table, in its order).
void RegisterLocationRows();
void RegisterPlayerChangeRows();
void RegisterPlayerRows();
// The message-box rows after the quests, and the dialog rows after DIALOGRESULT.
void RegisterMessageBoxRows();
void RegisterDialogRows();
// SetLoadedFromExtraContent, GetLoadedFromExtraContent (after PauseGame).
void RegisterExtraContentRows();
// The OPT_ rows (after the dialog and tutorial rows).
void RegisterOptionRows();
// MusicEvent to WidgetIntersection: music, pictures, desktop extras, strings,
// scene-load scripts and the completeness report (the end of the table).
void RegisterMusicAndExtrasRows();
} // namespace Scripting

} // namespace Orv
