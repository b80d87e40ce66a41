#include "platform/Halt.h"

#include <iostream>

#include "platform/Log.h"

namespace Orv {

void HaltAtStartup(const std::string& reason, int exitCode) {
    GetAppLog().BeginError() << reason;
    GetAppLog(); // ends (and flushes) the error entry
    // The terminal that started the game shows why it stopped.
    std::cerr << reason << std::endl;
    throw XHalt(reason, exitCode);
}

} // namespace Orv
