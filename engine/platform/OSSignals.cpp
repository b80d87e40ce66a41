// The signals that ask the game to close: noted by the handler, carried out
// by the frame loop. A game that cannot get there (a script that never
// returns, a wait outside the loop) is ended by the signal itself: at a
// second signal, or when no frame has taken the first within the grace.
#include "platform/OS.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <unistd.h>

namespace Orv {
namespace OS {
namespace {

// Lock-free, so the handlers may use them; the first signal stays.
std::atomic<int> g_closeSignal{0};
// When the first signal came (monotonic nanoseconds), 0 before.
std::atomic<long long> g_firstAt{0};
// The game closes in order from here on: no grace runs out any more.
std::atomic<bool> g_closing{false};
std::atomic<unsigned> g_graceSeconds{kCloseSignalGraceSeconds};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
static_assert(std::atomic<long long>::is_always_lock_free, "the signal handler needs a lock-free time");
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

constexpr int kCloseSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Signals this close to the first are the same request sent twice over: a
// session's end sends SIGTERM and SIGHUP at once, a closed terminal SIGHUP
// from the kernel and again from the shell. A person pressing Ctrl-C twice
// is slower than that.
constexpr long long kSameRequestNs = 100 * 1000 * 1000;

long long MonotonicNs() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Ends the process the way the signal does when nobody handles it (the
// shell then reports the signal). Only async-signal-safe calls.
[[noreturn]] void EndBySignal(int signal) {
    struct sigaction act {};
    act.sa_handler = SIG_DFL;
    sigemptyset(&act.sa_mask);
    sigaction(signal, &act, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    // Inside its own handler the signal is blocked: it would only be
    // delivered once the handler returns.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

extern "C" void NoteCloseSignal(int signal) {
    const int savedErrno = errno;
    const long long now = MonotonicNs();
    // The time first, so that a signal handled at the same moment on
    // another thread finds it.
    long long unset = 0;
    g_firstAt.compare_exchange_strong(unset, now);
    int none = 0;
    if (g_closeSignal.compare_exchange_strong(none, signal)) {
        if (!g_closing.load())
            alarm(g_graceSeconds.load());
    } else if (now - g_firstAt.load() >= kSameRequestNs) {
        EndBySignal(signal);
    }
    errno = savedErrno;
}

// The grace is over: still no frame has taken the signal.
extern "C" void OnCloseGraceOver(int) {
    const int savedErrno = errno;
    const int signal = g_closeSignal.load();
    if (signal != 0 && !g_closing.load())
        EndBySignal(signal);
    errno = savedErrno;
}

} // namespace

void InstallCloseSignals(unsigned graceSeconds) {
    g_graceSeconds.store(graceSeconds > 0 ? graceSeconds : 1);
    bool any = false;
    for (int signal : kCloseSignals) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction act {};
        act.sa_handler = NoteCloseSignal;
        sigemptyset(&act.sa_mask);
        // Reads, writes and waits go on where the signal found them.
        act.sa_flags = SA_RESTART;
        if (sigaction(signal, &act, nullptr) == 0)
            any = true;
    }
    if (!any)
        return;
    struct sigaction act {};
    act.sa_handler = OnCloseGraceOver;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &act, nullptr);
}

int GetCloseSignal() { return g_closeSignal.load(); }

void NoteClosing() {
    g_closing.store(true);
    // A grace that ran from a signal's arrival ends here; should its alarm
    // come all the same (armed on another thread just now), it finds the
    // game closing and leaves it be.
    if (g_closeSignal.load() != 0)
        alarm(0);
}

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
