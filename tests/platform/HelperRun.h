#pragma once
// The platform tests' runs of platform_test_helper, a process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace OrvTest {

// One run of the helper: its standard input and output are pipes; a parent
// and the new process it starts share the output pipe, so the order of
// their lines is the order of the events.
class CHelperRun {
public:
    explicit CHelperRun(const std::string& mode) : CHelperRun(std::vector<std::string>{mode}) {}
    // The helper started with these arguments, the close signals at their
    // default action whatever the test inherited.
    explicit CHelperRun(const std::vector<std::string>& args) {
        int in[2], out[2];
        EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&defaults, s);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        const std::string helper = ORV_PLATFORM_HELPER;
        std::vector<char*> argv{const_cast<char*>(helper.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&m_pid, helper.c_str(), &actions, &attr, argv.data(), environ), 0);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }
    ~CHelperRun() {
        if (m_stdin >= 0)
            close(m_stdin);
        close(m_stdout);
        Wait();
    }
    // Reads lines until one equals word (or one read earlier did); false at
    // the end of the output.
    bool ReadUntil(const std::string& word) {
        if (Saw(word))
            return true;
        while (true) {
            const size_t nl = m_pending.find('\n');
            if (nl != std::string::npos) {
                const std::string line = m_pending.substr(0, nl);
                m_pending.erase(0, nl + 1);
                m_lines.push_back(line);
                if (line == word)
                    return true;
                continue;
            }
            char buf[256];
            const ssize_t n = read(m_stdout, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            m_pending.append(buf, static_cast<size_t>(n));
        }
    }
    // Every line up to the end of the output (all writers gone).
    void ReadToEnd() { ReadUntil("\x01never"); }
    void CloseInput() {
        close(m_stdin);
        m_stdin = -1;
    }
    int Wait() {
        if (m_pid <= 0)
            return m_status;
        int st = 0;
        while (waitpid(m_pid, &st, 0) < 0 && errno == EINTR) {
        }
        m_pid = 0;
        m_status = st;
        return st;
    }
    // Nothing once the helper has ended (and been waited for: its id may be
    // another's, and 0 is the test's own process group).
    void Kill() { Signal(SIGKILL); }
    void Signal(int signal) {
        if (m_pid > 0)
            kill(m_pid, signal);
    }
    // Whether the helper has ended; its status is kept for Wait.
    bool Ended() {
        if (m_pid <= 0)
            return true;
        int st = 0;
        if (waitpid(m_pid, &st, WNOHANG) != m_pid)
            return false;
        m_pid = 0;
        m_status = st;
        return true;
    }
    // Waits until the helper has taken signal (it no longer waits for one
    // of the helper's threads to take it), or has ended: its handler has
    // then seen it, however long the machine kept the helper from a
    // processor.
    void WaitUntilTaken(int signal) {
        while (!Ended() && Pending(signal))
            usleep(1000);
    }
    // Waits until the helper is stopped (SIGSTOP, its own or the test's),
    // or has ended.
    void WaitUntilStopped() {
        while (!Ended() && !Stopped())
            usleep(1000);
    }
    // Whether the helper ends before its first thread (the one that runs
    // its loop and handles the signals) has had seconds (times
    // ORV_TEST_TIME_SCALE) of its own time from now: the clock's time less
    // the time the thread spent ready to run, waiting for a processor, which
    // a busy machine stretches without end. That is the time the signals'
    // grace counts. No bound on the clock: the test's own timeout is that.
    // Killed when it has not ended, so that Wait returns.
    bool EndsWithinItsOwnTime(double seconds) {
        const double scale = std::getenv("ORV_TEST_TIME_SCALE") ? std::atof(std::getenv("ORV_TEST_TIME_SCALE")) : 1.0;
        const long long bound = static_cast<long long>(seconds * (scale > 0 ? scale : 1.0) * 1e9);
        const long long start = MonotonicNs();
        TThreadTimes first, last;
        const bool known = ThreadTimes(first);
        last = first;
        while (!Ended()) {
            long long own = MonotonicNs() - start;
            bool waitingNow = false;
            if (known) {
                TThreadTimes now;
                if (!ThreadTimes(now)) {
                    usleep(10000);
                    continue;
                }
                own -= now.waiting - first.waiting;
                // The scheduler counts a wait when it ends: a thread ready
                // to run that has had no processor since the last look is
                // in one still.
                waitingNow = now.onProcessor == last.onProcessor && ReadyToRun();
                last = now;
            }
            if (own >= bound && !waitingNow) {
                Kill();
                Wait();
                return false;
            }
            usleep(10000);
        }
        return true;
    }
    const std::vector<std::string>& Lines() const { return m_lines; }
    bool Saw(const std::string& word) const {
        return std::find(m_lines.begin(), m_lines.end(), word) != m_lines.end();
    }

private:
    // The scheduler's account of the helper's first thread (nanoseconds).
    struct TThreadTimes {
        long long onProcessor = 0;
        long long waiting = 0;
    };

    static long long MonotonicNs() {
        struct timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }
    std::string ThreadFile(const char* name) const {
        return "/proc/" + std::to_string(m_pid) + "/task/" + std::to_string(m_pid) + "/" + name;
    }
    // False when the system does not tell them (or the helper is gone).
    bool ThreadTimes(TThreadTimes& times) const {
        std::ifstream f(ThreadFile("schedstat"));
        return static_cast<bool>(f >> times.onProcessor >> times.waiting);
    }
    // The first thread's state letter ("R" ready to run, "T" stopped...),
    // or 0.
    char ThreadState() const {
        std::ifstream f(ThreadFile("stat"));
        const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const size_t paren = text.rfind(')');
        return paren != std::string::npos && paren + 2 < text.size() ? text[paren + 2] : 0;
    }
    bool ReadyToRun() const { return ThreadState() == 'R'; }
    bool Stopped() const { return ThreadState() == 'T'; }
    // Whether signal waits, sent to the helper and taken by none of its
    // threads yet.
    bool Pending(int signal) const {
        std::ifstream f("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(f, line)) {
            if (line.rfind("ShdPnd:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
        }
        return false;
    }

    pid_t m_pid = 0;
    int m_status = 0;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_pending;
    std::vector<std::string> m_lines;
};

} // namespace OrvTest
