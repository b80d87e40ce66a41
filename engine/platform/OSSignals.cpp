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
// processor (a busy machine), the grace waits with it; and while the process
// is stopped (SIGSTOP, a person's Ctrl-Z, a debugger) no grace counts: once
// it goes on, the count starts again. The handler of SIGCONT notes that; so
// does the grace's thread itself when a stop cut its wait short, since every
// thread goes on at once and the handler, on another thread, may come after
// it has found its deadline passed.
#include "platform/OS.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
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
// How long the frames' thread had waited for a processor at each of those
// moments (-1: not known): the grace does not count its waiting after the
// moment it is counted from.
std::atomic<long long> g_waitAtFirst{-1};
std::atomic<long long> g_waitAtScriptCode{-1};
std::atomic<long long> g_waitAtScriptShutDown{-1};
// When the process last went on after a stop (0: not yet), and the frames'
// thread's waiting for a processor then: no grace counts from before it.
std::atomic<long long> g_continuedAt{0};
std::atomic<long long> g_waitAtContinued{-1};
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
// installed the signals): its time on a processor and the time it has
// spent ready to run, waiting for one (nanoseconds); and its state line
// ("<id> (<name>) <state> ..."). Empty when there is none.
char g_frameThreadStats[64];
char g_frameThreadState[64];

// Reads a small file whole; its length, or -1. Async-signal-safe.
ssize_t ReadSmallFile(const char* path, char* text, size_t size) {
    if (!path[0])
        return -1;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t n;
    do {
        n = read(fd, text, size);
    } while (n < 0 && errno == EINTR);
    close(fd);
    return n;
}

// The scheduler's two figures for the frames' thread; false when the system
// does not tell them. Async-signal-safe: the handler reads them as the first
// signal comes.
bool FrameThreadTimes(long long& onProcessor, long long& waiting) {
    char text[128];
    const ssize_t n = ReadSmallFile(g_frameThreadStats, text, sizeof text);
    long long* const figures[] = {&onProcessor, &waiting};
    ssize_t i = 0;
    for (long long* figure : figures) {
        const ssize_t first = i;
        *figure = 0;
        for (; i < n && text[i] >= '0' && text[i] <= '9' && i - first < 18; ++i)
            *figure = *figure * 10 + (text[i] - '0');
        if (i == first || i >= n || text[i] != ' ')
            return false;
        ++i;
    }
    return true;
}

// The time the frames' thread has waited for a processor, or -1.
long long FrameThreadWaitNs() {
    long long onProcessor = 0, waiting = 0;
    return FrameThreadTimes(onProcessor, waiting) ? waiting : -1;
}

// Waits for ns on the grace's thread, where every signal is blocked: only a
// stop of the process cuts the wait short (sigtimedwait then fails with
// EINTR once the process goes on, whatever the length of the stop). False
// when that happened.
bool WaitUnlessStopped(long long ns) {
    sigset_t none;
    sigemptyset(&none);
    ns = ns > 0 ? ns : 0;
    struct timespec span {};
    span.tv_sec = static_cast<time_t>(ns / 1000000000LL);
    span.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return !(sigtimedwait(&none, nullptr, &span) < 0 && errno == EINTR);
}

// Whether a SIGCONT waits for its handler: the process went on a moment ago.
bool ContinuePending() {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

// The process goes on after a stop: the grace counts again from now. Noted
// by the handler of SIGCONT and by the grace's thread, whichever comes
// first; the later moment stays. Async-signal-safe.
void NoteContinued() {
    g_waitAtContinued.store(FrameThreadWaitNs());
    const long long now = MonotonicNs();
    long long at = g_continuedAt.load();
    while (at < now && !g_continuedAt.compare_exchange_weak(at, now)) {
    }
}

extern "C" void NoteContinueSignal(int) {
    const int savedErrno = errno;
    NoteContinued();
    errno = savedErrno;
}

// Whether the frames' thread waits for a processor at this moment: ready to
// run ("R"), and no time on a processor in the next 20 ms. The wait it is
// in is added to the scheduler's count only when it ends. False, and
// stopped set, when the process was stopped meanwhile.
bool FrameThreadWaitsNow(bool& stopped) {
    auto ready = [] {
        char text[256];
        const ssize_t n = ReadSmallFile(g_frameThreadState, text, sizeof text);
        ssize_t paren = -1;
        for (ssize_t i = 0; i < n; ++i)
            if (text[i] == ')')
                paren = i;
        return paren >= 0 && paren + 2 < n && text[paren + 2] == 'R';
    };
    long long before = 0, after = 0, waiting = 0;
    if (!ready() || !FrameThreadTimes(before, waiting))
        return false;
    stopped = !WaitUnlessStopped(20 * 1000000LL);
    return !stopped && ready() && FrameThreadTimes(after, waiting) && after == before;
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
    if (g_firstAt.compare_exchange_strong(unset, now))
        g_waitAtFirst.store(FrameThreadWaitNs());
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

// The end of the grace that runs now (monotonic nanoseconds, before the
// frames' thread's waiting for a processor since its start is added), the
// signal that ends the process then, and that thread's waiting at the
// grace's start (-1: not known); 0 while none runs.
long long GraceEnd(int& signal, long long& waitAtStart) {
    signal = g_closeSignal.load();
    const long long signalAt = g_firstAt.load();
    waitAtStart = -1;
    if (signal == 0 || signalAt == 0)
        return 0;
    // From the later of the signal and the moment given.
    long long from = 0;
    auto fromLater = [&](long long at, long long waitAt) {
        if (at > signalAt) {
            from = at;
            waitAtStart = waitAt;
        } else {
            from = signalAt;
            waitAtStart = g_waitAtFirst.load();
        }
    };
    switch (g_phase.load()) {
    case CLOSE_NOT_ASKED:
        fromLater(0, -1);
        break;
    case CLOSE_HOLDING_SIGNALS:
        if (const long long since = g_scriptCodeAt.load())
            fromLater(since, g_waitAtScriptCode.load());
        break;
    case CLOSE_SCRIPT_SHUT_DOWN:
        fromLater(g_scriptShutDownAt.load(), g_waitAtScriptShutDown.load());
        break;
    default:
        break;
    }
    if (from == 0)
        return 0;
    // Stopped since: the count starts again from the moment it went on.
    if (const long long continuedAt = g_continuedAt.load(); continuedAt > from) {
        from = continuedAt;
        waitAtStart = g_waitAtContinued.load();
    }
    return from + g_graceNs.load();
}

// The grace's thread: every signal is blocked on it. It touches nothing
// but the lock-free state above and the semaphore, so it may go on waiting
// while the process ends.
extern "C" void* KeepCloseGrace(void*) {
    for (;;) {
        const long long continuedBefore = g_continuedAt.load();
        int signal = 0;
        long long waitAtStart = -1;
        const long long end = GraceEnd(signal, waitAtStart);
        if (end == 0) {
            sem_wait(&g_graceStarted);
            continue;
        }
        // The time the machine kept the frames' thread from a processor
        // since the grace's start is not the game's: the end moves by it. (A
        // thread cannot wait longer than the clock runs, so the end comes.)
        // A wait counts once it has ended: while the thread still waits, or
        // when it got a processor only during the look, the end is reckoned
        // again.
        auto dueNow = [&] {
            const long long waited = waitAtStart >= 0 ? FrameThreadWaitNs() : -1;
            return waited > waitAtStart ? end + (waited - waitAtStart) : end;
        };
        long long due = dueNow();
        if (MonotonicNs() >= due) {
            bool stopped = false;
            if (waitAtStart >= 0 && FrameThreadWaitsNow(stopped))
                continue;
            if (!stopped) {
                due = dueNow();
                if (MonotonicNs() < due)
                    continue;
                // The grace is over, unless the process went on after a
                // stop while this thread was not waiting (stopped where it
                // ran, or woken and not yet back): then its SIGCONT still
                // waits for the handler, or the handler has noted it.
                stopped = ContinuePending();
                if (!stopped && g_continuedAt.load() == continuedBefore)
                    EndBySignal(signal);
            }
            if (stopped)
                NoteContinued();
            continue;
        }
        if (!WaitUnlessStopped(due - MonotonicNs()))
            NoteContinued();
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
    const long thread = static_cast<long>(syscall(SYS_gettid));
    std::snprintf(g_frameThreadStats, sizeof g_frameThreadStats, "/proc/self/task/%ld/schedstat", thread);
    std::snprintf(g_frameThreadState, sizeof g_frameThreadState, "/proc/self/task/%ld/stat", thread);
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
    struct sigaction act {};
    sigemptyset(&act.sa_mask);
    // Reads, writes and waits go on where the signal found them.
    act.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kCloseSignals); ++i) {
        if (!handled[i])
            continue;
        act.sa_handler = NoteCloseSignal;
        sigaction(kCloseSignals[i], &act, nullptr);
    }
    // The process goes on after a stop whatever SIGCONT's handler is; this
    // one only notes it.
    act.sa_handler = NoteContinueSignal;
    sigaction(SIGCONT, &act, nullptr);
}

int GetCloseSignal() { return g_closeSignal.load(); }

void NoteClosing() { Advance(CLOSE_UNDER_WAY); }

void HoldCloseSignals() { Advance(CLOSE_HOLDING_SIGNALS); }

void NoteCloseScriptCode(bool running) {
    if (running && g_closeSignal.load() != 0)
        g_waitAtScriptCode.store(FrameThreadWaitNs());
    g_scriptCodeAt.store(running ? MonotonicNs() : 0);
    // The grace's thread learns of it when a grace may start now; one that
    // runs finds the end at its own time.
    if (running && g_closeSignal.load() != 0 && g_graceKept.load())
        sem_post(&g_graceStarted);
}

void NoteScriptShutDown() {
    if (g_scriptShutDownAt.load() == 0)
        g_waitAtScriptShutDown.store(FrameThreadWaitNs());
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
