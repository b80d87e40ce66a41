#include "platform/Halt.h"

#include <iostream>

#include "platform/Log.h"

namespace Orv {

void ReportHalt(const std::string& reason) {
    GetAppLog().BeginError() << reason;
    GetAppLog(); // ends (and flushes) the error entry
    // The terminal that started the game shows why it stopped.
    std::cerr << reason << std::endl;
}

void HaltAtStartup(const std::string& reason, int exitCode) {
    ReportHalt(reason);
    throw XHalt(reason, exitCode);
}

} // namespace Orv
