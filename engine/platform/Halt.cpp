#include "platform/Halt.h"

#include <cstdlib>
#include <iostream>
#include <utility>

#include "platform/Log.h"

namespace Orv {

namespace {
std::function<void()>& BeforeHalt() {
    static std::function<void()> close;
    return close;
}
} // namespace

void SetBeforeHalt(std::function<void()> close) { BeforeHalt() = std::move(close); }

void HaltAtStartup(const std::string& reason, int exitCode) {
    GetAppLog().BeginError() << reason;
    GetAppLog(); // ends (and flushes) the error entry
    // The terminal that started the game shows why it stopped.
    std::cerr << reason << std::endl;
    // Taken out first: a failure while closing must not come back here.
    std::function<void()> close;
    close.swap(BeforeHalt());
    if (close)
        close();
    std::exit(exitCode);
}

} // namespace Orv
