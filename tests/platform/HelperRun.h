#pragma once
// The platform tests' runs of platform_test_helper, a process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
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
    void Kill() { kill(m_pid, SIGKILL); }
    void Signal(int signal) { kill(m_pid, signal); }
    // Whether the helper has ended within seconds (times
    // ORV_TEST_TIME_SCALE); killed when it has not, so that Wait returns.
    bool EndsWithin(double seconds) {
        if (m_pid <= 0)
            return true;
        const double scale = std::getenv("ORV_TEST_TIME_SCALE") ? std::atof(std::getenv("ORV_TEST_TIME_SCALE")) : 1.0;
        const long ticks = static_cast<long>(seconds * (scale > 0 ? scale : 1.0) * 100);
        for (long i = 0; i <= ticks; ++i) {
            int st = 0;
            const pid_t r = waitpid(m_pid, &st, WNOHANG);
            if (r == m_pid) {
                m_pid = 0;
                m_status = st;
                return true;
            }
            usleep(10000);
        }
        Kill();
        return false;
    }
    const std::vector<std::string>& Lines() const { return m_lines; }
    bool Saw(const std::string& word) const {
        return std::find(m_lines.begin(), m_lines.end(), word) != m_lines.end();
    }

private:
    pid_t m_pid = 0;
    int m_status = 0;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_pending;
    std::vector<std::string> m_lines;
};

} // namespace OrvTest
