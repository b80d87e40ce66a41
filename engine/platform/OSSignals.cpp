// The signals that ask the game to close: noted by the handler, carried out
// by the frame loop. A game that cannot get there (a script that never
// returns, a wait outside the loop) is ended by the signal itself: when the
// first one is sent again (a second Ctrl-C), or when no frame has taken it
// within the grace. A signal of another kind is the same request (a
// session's end sends SIGTERM, then the terminal's SIGHUP).
//
// From the final save on, the close's own work (the save, the teardown, the
// logs' ends) is never cut: signals are held. Only the code of scripts that
// runs in it (an object's __del__ as its scene goes, then the interpreter's
// finalisation with its atexit handlers) is bounded by the grace, once a
// close signal has come; the teardown after the finalisation is the close's
// own work again.
//
// The grace is kept by a thread of its own, which the handler wakes: no
// timer or signal of the process that a script could clear or take for
// itself (Python's signal.alarm(0), a handler of SIGALRM) is involved. It is
// the game's own time: while the thread that runs the frames waits for a
// processor (a busy machine), the grace waits with it.
#include "platform/OS.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Orv {
namespace OS {
namespace {

// How far the close has come; it only ever goes forward.
enum EClosePhase : int {
    // The frame loop runs (or is still to come): a first signal is a
    // request for it, which ends the game when no frame has taken it within
    // the grace; a repeat of its own kind ends the game at once.
    CLOSE_NOT_ASKED,
    // A frame took the request, or the loop ended for another reason;
    // scripts may still run: a repeat of the first signal ends the game.
    CLOSE_UNDER_WAY,
    // Only the close's own work is left: signals are held. The grace bounds
    // a script's code while it runs (NoteCloseScriptCode).
    CLOSE_HOLDING_SIGNALS,
    // The part that can run a script's code at any moment: the grace bounds
    // it from its start (NoteScriptShutDown).
    CLOSE_SCRIPT_SHUT_DOWN,
    // No script runs any more (NoteScriptShutDownDone): what is left is the
    // close's own work again, which no grace bounds.
    CLOSE_SCRIPTS_GONE,
};

// Lock-free, so the handlers may use them.
std::atomic<int> g_phase{CLOSE_NOT_ASKED};
// The first signal (it stays), and when it came (monotonic nanoseconds;
// 0 before).
std::atomic<int> g_closeSignal{0};
std::atomic<long long> g_firstAt{0};
// When the script's code that runs now in the close's own work began (0
// while none runs), and when the script shut-down began.
std::atomic<long long> g_scriptCodeAt{0};
std::atomic<long long> g_scriptShutDownAt{0};
std::atomic<long long> g_graceNs{kCloseSignalGraceSeconds * 1000000000LL};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
static_assert(std::atomic<long long>::is_always_lock_free, "the signal handler needs a lock-free time");

// Posted when a grace may start or its end may move: wakes the thread that
// keeps it. A plain C object, left as it is at the process's end.
sem_t g_graceStarted;
std::atomic<bool> g_installed{false};
// The thread runs (and the semaphore is made).
std::atomic<bool> g_graceKept{false};

constexpr int kCloseSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A repeat this close to the first is the same request sent twice over (a
// closed terminal: SIGHUP from the kernel and again from the shell); a
// person pressing Ctrl-C twice is slower than that.
constexpr long long kSameRequestNs = 100 * 1000 * 1000;

long long MonotonicNs() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The scheduler's account of the thread that runs the frames (the one that
// installed the signals): its second figure is the time the thread has
// spent ready to run, waiting for a processor. Empty when there is none.
char g_frameThreadStats[64];

// That time in nanoseconds, or -1 when the system does not tell it.
long long FrameThreadWaitNs() {
    if (!g_frameThreadStats[0])
        return -1;
    const int fd = open(g_frameThreadStats, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[128];
    ssize_t n;
    do {
        n = read(fd, text, sizeof text - 1);
    } while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    // "<time on a processor> <time waiting for one> <time slices>"
    char* end = nullptr;
    std::strtoull(text, &end, 10);
    if (end == text)
        return -1;
    char* waitEnd = nullptr;
    const unsigned long long wait = std::strtoull(end, &waitEnd, 10);
    return waitEnd != end ? static_cast<long long>(wait) : -1;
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

// Notes the first signal and when it came: the time first, so that a
// signal handled at the same moment on another thread finds it. True for
// the first.
bool NoteFirst(int signal, long long now) {
    long long unset = 0;
    g_firstAt.compare_exchange_strong(unset, now);
    int none = 0;
    return g_closeSignal.compare_exchange_strong(none, signal);
}

extern "C" void NoteCloseSignal(int signal) {
    const int savedErrno = errno;
    const long long now = MonotonicNs();
    if (NoteFirst(signal, now) || g_phase.load() >= CLOSE_HOLDING_SIGNALS) {
        // A grace may start (a hung game's, or one over a script's code in
        // the close).
        sem_post(&g_graceStarted);
    } else if (g_phase.load() <= CLOSE_UNDER_WAY && signal == g_closeSignal.load() &&
               now - g_firstAt.load() >= kSameRequestNs) {
        // Asked again, the same way: a person who insists.
        EndBySignal(signal);
    }
    // Any other is the same request again (a session's end sends SIGTERM,
    // then the terminal's SIGHUP): noted, the close goes on.
    errno = savedErrno;
}

long long Later(long long a, long long b) { return a > b ? a : b; }

// The end of the grace that runs now (monotonic nanoseconds) and the
// signal that ends the process then; 0 while none runs.
long long GraceEnd(int& signal) {
    signal = g_closeSignal.load();
    const long long signalAt = g_firstAt.load();
    if (signal == 0 || signalAt == 0)
        return 0;
    long long from = 0;
    switch (g_phase.load()) {
    case CLOSE_NOT_ASKED:
        from = signalAt;
        break;
    case CLOSE_HOLDING_SIGNALS:
        if (const long long since = g_scriptCodeAt.load())
            from = Later(signalAt, since);
        break;
    case CLOSE_SCRIPT_SHUT_DOWN:
        from = Later(signalAt, g_scriptShutDownAt.load());
        break;
    default:
        break;
    }
    return from != 0 ? from + g_graceNs.load() : 0;
}

// The grace's thread: every signal is blocked on it. It touches nothing
// but the lock-free state above and the semaphore, so it may go on waiting
// while the process ends.
extern "C" void* KeepCloseGrace(void*) {
    // The grace that runs (its end by the clock), and how long the frames'
    // thread had waited for a processor when this thread first saw it.
    long long graceEnd = 0;
    long long waitedBefore = -1;
    for (;;) {
        int signal = 0;
        const long long end = GraceEnd(signal);
        if (end == 0) {
            graceEnd = 0;
            sem_wait(&g_graceStarted);
            continue;
        }
        const long long waited = FrameThreadWaitNs();
        if (end != graceEnd) {
            graceEnd = end;
            waitedBefore = waited;
        }
        // The time the machine kept the frames' thread from a processor
        // since then is not the game's: the grace moves by it. (A thread
        // cannot wait longer than the clock runs, so the end comes.)
        long long due = end;
        if (waitedBefore >= 0 && waited > waitedBefore)
            due += waited - waitedBefore;
        if (MonotonicNs() >= due)
            EndBySignal(signal);
        struct timespec at {};
        at.tv_sec = static_cast<time_t>(due / 1000000000LL);
        at.tv_nsec = static_cast<long>(due % 1000000000LL);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    }
    return nullptr;
}

// Moves the close forward to phase (never back).
void Advance(int phase) {
    int now = g_phase.load();
    while (now < phase && !g_phase.compare_exchange_weak(now, phase)) {
    }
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
    g_graceKept.store(started);
    return started;
}

} // namespace

void InstallCloseSignals(unsigned graceSeconds) {
    if (g_installed.exchange(true))
        return;
    g_graceNs.store(static_cast<long long>(graceSeconds > 0 ? graceSeconds : 1) * 1000000000LL);
    std::snprintf(g_frameThreadStats, sizeof g_frameThreadStats, "/proc/self/task/%ld/schedstat",
                  static_cast<long>(syscall(SYS_gettid)));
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

void NoteClosing() { Advance(CLOSE_UNDER_WAY); }

void HoldCloseSignals() { Advance(CLOSE_HOLDING_SIGNALS); }

void NoteCloseScriptCode(bool running) {
    g_scriptCodeAt.store(running ? MonotonicNs() : 0);
    // The grace's thread learns of it when a grace may start now; one that
    // runs finds the end at its own time.
    if (running && g_closeSignal.load() != 0 && g_graceKept.load())
        sem_post(&g_graceStarted);
}

void NoteScriptShutDown() {
    long long unset = 0;
    g_scriptShutDownAt.compare_exchange_strong(unset, MonotonicNs());
    Advance(CLOSE_SCRIPT_SHUT_DOWN);
    if (g_closeSignal.load() != 0 && g_graceKept.load())
        sem_post(&g_graceStarted);
}

void NoteScriptShutDownDone() {
    // A grace that runs finds no end at its own time and waits again.
    Advance(CLOSE_SCRIPTS_GONE);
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
