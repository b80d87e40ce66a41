// Started by the platform tests as a process of its own.
//
//   platform_test_helper parent    holds the restart lock, starts itself with
//                                  "--restart", waits for standard input to
//                                  close, then ends
//   platform_test_helper --restart the new process: waits for the old one
//   platform_test_helper plain     a start without the switch
//   platform_test_helper console <folder>   log statements with the console mirror on
//   platform_test_helper console-repeats <folder>   runs of one line, mirrored
//   platform_test_helper repeats <folder>   a run of one line, then the close
//   platform_test_helper signals <grace> hung    the close signals handled with
//                                  a grace of seconds, then a loop that never
//                                  asks for them
//   platform_test_helper signals <grace> frame   the same with a loop that
//                                  takes the first, then a shut-down that
//                                  ends twice the grace after standard input
//                                  closes; exit code 0
//   platform_test_helper signals <grace> hung-clearing-alarm   the hung loop
//                                  clearing the process's alarm on each pass
//   platform_test_helper signals <grace> hung-taking-alarm   the hung loop
//                                  with a handler of SIGALRM of its own
//   platform_test_helper signals <grace> busy    a frame still at work
//                                  until standard input closes, then the
//                                  loop takes the signal; exit code 0
//   platform_test_helper signals <grace> held    takes the first, then holds
//                                  signals for a shut-down that ends when
//                                  standard input closes; exit code 0
//   platform_test_helper signals <grace> held-long   the same, with a
//                                  shut-down that goes on for twice the
//                                  grace after standard input closes
//   platform_test_helper signals <grace> script-call-hung   takes the
//                                  first, holds signals, notes a script's
//                                  call that returns, works for twice the
//                                  grace, then notes one that never returns
//   platform_test_helper signals <grace> script-shut-down-hung   takes the
//                                  first, holds signals, works for twice the
//                                  grace, then comes to the script shut-down
//                                  and never ends
//   platform_test_helper signals <grace> script-shut-down-done   takes the
//                                  first, holds signals, comes to the script
//                                  shut-down, ends it, then works for twice
//                                  the grace; exit code 0
//   platform_test_helper signals <grace> frame-behind-a-busier   a frame
//                                  at work until the signal has come, and
//                                  100 ms on a processor after it, made to
//                                  wait for one (below), then the loop takes
//                                  the signal; exit code 0
//   platform_test_helper signals <grace> hung-behind-a-busier   the hung
//                                  loop, made to wait the same way
//                                  (both: the loop's thread on one processor
//                                  at the lowest priority, beside a process
//                                  that spins there at the usual one)
//   platform_test_helper signals <grace> hung-script-shut-down   comes to
//                                  the script shut-down at once (a close
//                                  that did not come from a signal), then
//                                  never ends
//   platform_test_helper signals <grace> frame-stopped   once the signal
//                                  has come, a frame still at work stops the
//                                  process (as a person's Ctrl-Z would) and,
//                                  once it goes on, works for a third of the
//                                  grace on a processor; then the loop takes
//                                  the signal; exit code 0
//   platform_test_helper signals <grace> script-call-stopped   takes the
//                                  first, holds signals, and a script's call
//                                  in the held shut-down stops the process,
//                                  then works the same way and returns; exit
//                                  code 0
//
// Progress goes to standard output, one word per line, unbuffered.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/Log.h"
#include "platform/OS.h"

namespace {

void Say(const std::string& word) {
    const std::string line = word + "\n";
    (void)!write(STDOUT_FILENO, line.data(), line.size());
}

int RunParent() {
    if (!Orv::OS::RestartProcess()) {
        Say("spawn-failed");
        return 2;
    }
    Say("spawned");
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    Say("parent-exiting");
    return 0;
}

int RunConsole(const std::string& folder) {
    Orv::SetLogConsole(true);
    Orv::CreateLogFiles(folder, "AppLog.html", "QuestLog.html");
    Orv::GetAppLog() << "plain";
    Orv::GetAppLog().SetColor(10) << "green" << "back";
    Orv::GetAppLog().BeginError() << "boom " << 7;
    Orv::GetQuestLog() << "quest";
    Orv::GetAppLog().SetColor(114) << "<tag>";
    return 0;
}

// Two runs of one line: one ended by another line, one by the close.
int RunConsoleRepeats(const std::string& folder) {
    Orv::SetLogConsole(true);
    Orv::CreateLogFiles(folder, "AppLog.html", "QuestLog.html");
    for (int i = 0; i < 6; ++i)
        Orv::GetAppLog() << "same";
    Orv::GetAppLog() << "other";
    for (int i = 0; i < 5; ++i)
        Orv::GetAppLog().SetColor(10) << "again";
    Orv::DestroyLogFiles();
    return 0;
}

int RunRepeats(const std::string& folder) {
    Orv::CreateLogFiles(folder, "AppLog.html", "QuestLog.html");
    for (int i = 0; i < 6; ++i)
        Orv::GetAppLog() << "same";
    Orv::DestroyLogFiles();
    return 0;
}

void SleepMs(long ms) {
    struct timespec t {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

extern "C" void IgnoreAlarm(int) {}

// This thread made to wait for a processor most of the time, as on a busy
// machine: kept to one processor at the lowest priority, beside a process
// that spins there at the usual one until this one ends.
void BehindABusierProcess() {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof mine, &mine) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &mine)) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                sched_setaffinity(0, sizeof one, &one);
                break;
            }
        }
    }
    const pid_t parent = getpid();
    if (fork() == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(0);
        for (volatile unsigned long n = 0;; n = n + 1) {
        }
    }
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

// Work of the given time on a processor.
void WorkForMs(long ms) {
    struct timespec start {}, now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    for (volatile unsigned long n = 0;; n = n + 1) {
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        if ((now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L >= ms)
            return;
    }
}

// Stops the whole process where it is, until the test lets it go on; then
// works for a third of the grace on a processor (the time the thread gets,
// however long a busy machine makes it on the clock).
void StopThenWork(unsigned graceSeconds) {
    Say("stopping");
    kill(getpid(), SIGSTOP);
    Say("continued");
    WorkForMs(1000L * graceSeconds / 3);
}

// Reads standard input to its end (the test closes it).
void WaitForInputEnd() {
    char c;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        break;
    }
}

int RunSignals(const std::string& grace, const std::string& loop) {
    const unsigned seconds = static_cast<unsigned>(std::atoi(grace.c_str()));
    Orv::OS::InstallCloseSignals(seconds);
    if (loop == "hung-taking-alarm") {
        struct sigaction act {};
        act.sa_handler = IgnoreAlarm;
        sigemptyset(&act.sa_mask);
        sigaction(SIGALRM, &act, nullptr);
    }
    Say("ready");
    if (loop == "hung" || loop == "hung-taking-alarm") {
        for (;;)
            SleepMs(10);
    }
    if (loop == "hung-clearing-alarm") {
        for (;;) {
            alarm(0);
            SleepMs(10);
        }
    }
    if (loop == "hung-behind-a-busier" || loop == "frame-behind-a-busier") {
        BehindABusierProcess();
        Say("working");
        if (loop == "hung-behind-a-busier") {
            for (;;)
                SleepMs(10);
        }
        // At work when the signal comes, whenever the test sends it.
        while (!Orv::OS::GetCloseSignal())
            WorkForMs(1);
        WorkForMs(100);
        Orv::OS::NoteClosing();
        Say(std::string("taken-") + Orv::OS::CloseSignalName(Orv::OS::GetCloseSignal()));
        Say("closed");
        return 0;
    }
    if (loop == "frame-stopped") {
        while (!Orv::OS::GetCloseSignal())
            SleepMs(10);
        StopThenWork(seconds);
        Orv::OS::NoteClosing();
        Say(std::string("taken-") + Orv::OS::CloseSignalName(Orv::OS::GetCloseSignal()));
        Say("closed");
        return 0;
    }
    if (loop == "hung-script-shut-down") {
        Orv::OS::NoteClosing();
        Orv::OS::HoldCloseSignals();
        Orv::OS::NoteScriptShutDown();
        Say("script-shut-down");
        for (;;)
            SleepMs(10);
    }
    const bool known = loop == "frame" || loop == "busy" || loop == "held" || loop == "held-long" ||
                       loop == "script-call-hung" || loop == "script-shut-down-hung" ||
                       loop == "script-shut-down-done" || loop == "script-call-stopped";
    if (!known)
        return 64;
    if (loop == "busy")
        WaitForInputEnd();
    while (!Orv::OS::GetCloseSignal())
        SleepMs(10);
    Orv::OS::NoteClosing();
    Say(std::string("taken-") + Orv::OS::CloseSignalName(Orv::OS::GetCloseSignal()));
    if (loop == "frame" || loop == "busy") {
        // A shut-down that takes its time: the grace must not end it. It
        // lasts until the test has sent what it sends during it.
        if (loop == "frame") {
            WaitForInputEnd();
            SleepMs(2000L * seconds);
        }
        Say("closed");
        return 0;
    }
    Orv::OS::HoldCloseSignals();
    Say("held");
    if (loop == "script-call-hung") {
        Orv::OS::NoteCloseScriptCode(true);
        Orv::OS::NoteCloseScriptCode(false);
    }
    if (loop == "script-shut-down-done") {
        Orv::OS::NoteScriptShutDown();
        Say("script-shut-down");
        Orv::OS::NoteScriptShutDownDone();
        Say("scripts-gone");
    }
    if (loop == "script-call-stopped") {
        Orv::OS::NoteCloseScriptCode(true);
        StopThenWork(seconds);
        Orv::OS::NoteCloseScriptCode(false);
        Say("closed");
        return 0;
    }
    // The shut-down's own work: done when the test says so, or taking
    // longer than the grace.
    if (loop == "held" || loop == "held-long")
        WaitForInputEnd();
    if (loop != "held")
        SleepMs(2000L * seconds);
    if (loop == "script-call-hung") {
        Say("script-call");
        Orv::OS::NoteCloseScriptCode(true);
        for (;;)
            SleepMs(10);
    }
    if (loop == "script-shut-down-hung") {
        Say("script-shut-down");
        Orv::OS::NoteScriptShutDown();
        for (;;)
            SleepMs(10);
    }
    Say("closed");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (Orv::OS::HasRestartSwitch(argc, argv)) {
        Say("waiting");
        Orv::OS::WaitForPreviousInstance();
        Say("started");
        return 0;
    }
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "parent")
        return RunParent();
    if (mode == "plain") {
        Say("started");
        return 0;
    }
    if (mode == "console" && argc > 2)
        return RunConsole(argv[2]);
    if (mode == "console-repeats" && argc > 2)
        return RunConsoleRepeats(argv[2]);
    if (mode == "repeats" && argc > 2)
        return RunRepeats(argv[2]);
    if (mode == "signals" && argc > 3)
        return RunSignals(argv[2], argv[3]);
    return 64;
}
