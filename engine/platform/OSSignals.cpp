// The signals that ask the game to close: noted by the handler, carried out
// by the frame loop.
#include "platform/OS.h"

#include <atomic>
#include <csignal>

namespace Orv {
namespace OS {
namespace {

// Lock-free, so the handler may write it; the first signal stays.
std::atomic<int> g_closeSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

constexpr int kCloseSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void NoteCloseSignal(int signal) {
    int none = 0;
    g_closeSignal.compare_exchange_strong(none, signal);
}

} // namespace

void InstallCloseSignals() {
    for (int signal : kCloseSignals) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction act {};
        act.sa_handler = NoteCloseSignal;
        sigemptyset(&act.sa_mask);
        // Reads, writes and waits go on where the signal found them.
        act.sa_flags = SA_RESTART;
        sigaction(signal, &act, nullptr);
    }
}

int GetCloseSignal() { return g_closeSignal.load(); }

const char* CloseSignalName(int signal) {
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "signal";
    }
}

} // namespace OS
} // namespace Orv
