// The signals that ask the game to close: noted by the handler, carried out
// by the frame loop. A game that cannot get there (a script that never
// returns, a wait outside the loop) is ended by the signal itself: at a
// second signal, or when no frame has taken the first within the grace.
// Once the close has come to its own work (the final save, the teardown,
// the logs' ends), a signal no longer cuts it: it is held, and ends the
// process only when that work has not ended within the grace.
//
// The grace is kept by a thread of its own, which the handler wakes: no
// timer or signal of the process that a script could clear or take for
// itself (Python's signal.alarm(0), a handler of SIGALRM) is involved.
#include "platform/OS.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <iterator>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

namespace Orv {
namespace OS {
namespace {

// How far the close has come; it only ever goes forward.
enum EClosePhase : int {
    // The frame loop runs (or is still to come): a first signal is a
    // request for it, a second one ends the game.
    CLOSE_NOT_ASKED,
    // A frame took the request, or the loop ended for another reason;
    // scripts may still run: a second signal ends the game.
    CLOSE_UNDER_WAY,
    // Only the close's own work is left: signals are held.
    CLOSE_HOLDING_SIGNALS,
};

// Lock-free, so the handlers may use them.
std::atomic<int> g_phase{CLOSE_NOT_ASKED};
// The first signal (it stays), and when it came (monotonic nanoseconds;
// 0 before).
std::atomic<int> g_closeSignal{0};
std::atomic<long long> g_firstAt{0};
// The first signal held, and when it came.
std::atomic<int> g_heldSignal{0};
std::atomic<long long> g_heldAt{0};
std::atomic<long long> g_graceNs{kCloseSignalGraceSeconds * 1000000000LL};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
static_assert(std::atomic<long long>::is_always_lock_free, "the signal handler needs a lock-free time");

// Posted by the handler when a grace starts: wakes the thread that keeps
// it. A plain C object, left as it is at the process's end.
sem_t g_graceStarted;
std::atomic<bool> g_installed{false};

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
    // Inside its own handler, and on the grace's thread, the signal is
    // blocked: it would never be delivered here.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// Notes when the first of several signals came and which it was: the time
// first, so that a signal handled at the same moment on another thread
// finds it. True for the first.
bool NoteFirst(std::atomic<long long>& at, std::atomic<int>& which, int signal, long long now) {
    long long unset = 0;
    at.compare_exchange_strong(unset, now);
    int none = 0;
    return which.compare_exchange_strong(none, signal);
}

extern "C" void NoteCloseSignal(int signal) {
    const int savedErrno = errno;
    const long long now = MonotonicNs();
    const bool first = NoteFirst(g_firstAt, g_closeSignal, signal, now);
    if (g_phase.load() == CLOSE_HOLDING_SIGNALS) {
        // The close goes on to its end; the grace bounds it from the first
        // signal held.
        if (NoteFirst(g_heldAt, g_heldSignal, signal, now))
            sem_post(&g_graceStarted);
    } else if (first) {
        sem_post(&g_graceStarted);
    } else if (now - g_firstAt.load() >= kSameRequestNs) {
        EndBySignal(signal);
    }
    errno = savedErrno;
}

// The end of the grace that runs now (monotonic nanoseconds) and the
// signal that ends the process then; 0 while none runs.
long long GraceEnd(int& signal) {
    switch (g_phase.load()) {
    case CLOSE_NOT_ASKED:
        signal = g_closeSignal.load();
        return signal != 0 ? g_firstAt.load() + g_graceNs.load() : 0;
    case CLOSE_HOLDING_SIGNALS:
        signal = g_heldSignal.load();
        return signal != 0 ? g_heldAt.load() + g_graceNs.load() : 0;
    default:
        return 0;
    }
}

// The grace's thread: every signal is blocked on it. It touches nothing
// but the lock-free state above and the semaphore, so it may go on waiting
// while the process ends.
extern "C" void* KeepCloseGrace(void*) {
    for (;;) {
        int signal = 0;
        const long long end = GraceEnd(signal);
        if (end == 0) {
            sem_wait(&g_graceStarted);
            continue;
        }
        if (MonotonicNs() >= end)
            EndBySignal(signal);
        struct timespec at {};
        at.tv_sec = static_cast<time_t>(end / 1000000000LL);
        at.tv_nsec = static_cast<long>(end % 1000000000LL);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    }
    return nullptr;
}

// Starts the grace's thread with every signal blocked, so that the close
// signals are handled on the others; false when it cannot run.
bool StartGraceKeeper() {
    if (sem_init(&g_graceStarted, 0, 0) != 0)
        return false;
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attr, KeepCloseGrace, nullptr) == 0;
    pthread_attr_destroy(&attr);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return started;
}

} // namespace

void InstallCloseSignals(unsigned graceSeconds) {
    if (g_installed.exchange(true))
        return;
    g_graceNs.store(static_cast<long long>(graceSeconds > 0 ? graceSeconds : 1) * 1000000000LL);
    bool handled[std::size(kCloseSignals)] = {};
    bool any = false;
    for (size_t i = 0; i < std::size(kCloseSignals); ++i) {
        struct sigaction old {};
        handled[i] = sigaction(kCloseSignals[i], nullptr, &old) == 0 && old.sa_handler != SIG_IGN;
        any = any || handled[i];
    }
    // Without the grace's thread a signal that no frame takes would never
    // end a hung game: the signals then keep their default action.
    if (!any || !StartGraceKeeper())
        return;
    for (size_t i = 0; i < std::size(kCloseSignals); ++i) {
        if (!handled[i])
            continue;
        struct sigaction act {};
        act.sa_handler = NoteCloseSignal;
        sigemptyset(&act.sa_mask);
        // Reads, writes and waits go on where the signal found them.
        act.sa_flags = SA_RESTART;
        sigaction(kCloseSignals[i], &act, nullptr);
    }
}

int GetCloseSignal() { return g_closeSignal.load(); }

void NoteClosing() {
    int notAsked = CLOSE_NOT_ASKED;
    g_phase.compare_exchange_strong(notAsked, CLOSE_UNDER_WAY);
}

void HoldCloseSignals() { g_phase.store(CLOSE_HOLDING_SIGNALS); }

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
