#pragma once
// A small blocking message window of our own (X11), for failures the player
// must see, such as a script module that did not import. The application
// installs it with CScriptEngine::SetMessageBoxHandler when it runs
// interactively; tests and CI never do.
#include <string>

namespace Orv {
namespace Scripting {

// Shows text under the caption with an OK button and waits until the
// player presses OK, a key, or closes the window. False (nothing shown)
// when no X display can be opened.
bool ShowMessageBox(const std::string& text, const std::string& caption);

} // namespace Scripting
} // namespace Orv
