#pragma once
// The early end of the start-up, when the game cannot go on (no base folder,
// no scenes, no scripts, a broken archive): the reason as an error entry of
// the application log and as one line on standard error, then an XHalt that
// unwinds to the game's entry point. The application's destructor runs on
// the way (it closes the sound device and the script host), and the entry
// point gives up the restart lock, closes the logs and ends the process
// with the exit code, as for any other fatal stop.
//
//   Orv::HaltAtStartup("Scene cache empty. ...");  // any layer
//
// A loader's own catch lets an XHalt pass on (catch it first and rethrow).
#include <stdexcept>
#include <string>

namespace Orv {

class XHalt : public std::runtime_error {
public:
    XHalt(const std::string& reason, int exitCode) : std::runtime_error(reason), m_exitCode(exitCode) {}
    int ExitCode() const { return m_exitCode; }

private:
    int m_exitCode;
};

// Every halt's report, wherever the game stops: the reason as an error
// entry of the application log and as one line on standard error.
void ReportHalt(const std::string& reason);

// Reports the halt, then throws XHalt with the reason and the exit code.
[[noreturn]] void HaltAtStartup(const std::string& reason, int exitCode = 1);

} // namespace Orv
