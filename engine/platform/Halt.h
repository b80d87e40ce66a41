#pragma once
// The process's early end at start-up, when the game cannot go on (no base
// folder, no scenes, no scripts, a broken archive): the reason as an error
// entry of the application log and as one line on standard error, then what
// the application asked to close first, then exit.
//
//   Orv::SetBeforeHalt([this] { m_sound.Shutdown(); });  // the application, once its device is open
//   Orv::HaltAtStartup("Scene cache empty. ...");         // any layer
#include <functional>
#include <string>

namespace Orv {

// What to close before an early end (the sound device: a device left open
// makes the audio library complain after the reason). An empty function:
// nothing.
void SetBeforeHalt(std::function<void()> close);

// Writes the reason, closes what SetBeforeHalt named and ends the process
// with the exit code.
[[noreturn]] void HaltAtStartup(const std::string& reason, int exitCode = 1);

} // namespace Orv
