#pragma once
// A private virtual X server for tests whose outcome depends on global X
// state (the pointer, window properties, screenshots).
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace OrvTest {

// A virtual X server of its own for one test. The first attempt lets the
// server pick a free display number itself (-displayfd). Two servers started
// at the same moment can still both go for the same number, and the loser
// exits; the next attempts then ask for display numbers of their own, spread
// by the process id so that the tests running side by side ask for
// different ones.
class CVirtualDisplay {
public:
    explicit CVirtualDisplay(const std::string& screen) {
        const int attempts = 8;
        for (int attempt = 0; attempt < attempts && m_display.empty(); ++attempt) {
            std::string number;
            if (attempt > 0)
                number = std::to_string(200 + (static_cast<int>(getpid()) * 7 + attempt * 131) % 3000);
            Start(screen, number);
        }
    }
    ~CVirtualDisplay() { Stop(); }
    CVirtualDisplay(const CVirtualDisplay&) = delete;
    CVirtualDisplay& operator=(const CVirtualDisplay&) = delete;

    // ":N", or empty when no server started.
    const std::string& Name() const { return m_display; }
    // The server's process (a test may end it under a client), or -1.
    pid_t Pid() const { return m_pid; }

private:
    // One server; number empty lets the server choose. m_display stays
    // empty (and no process is left) when the server did not come up.
    void Start(const std::string& screen, const std::string& number) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            // The server's own chatter (keymap warnings) stays out of the test output.
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            const std::string fd = std::to_string(fds[1]);
            const std::string name = ":" + number;
            if (number.empty())
                execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                      "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            else
                execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                      screen.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it accepts clients; a
        // server that fails closes the pipe without writing.
        std::string got;
        pollfd p{fds[0], POLLIN, 0};
        while (m_pid > 0 && poll(&p, 1, 120000) > 0) {
            char c;
            const ssize_t n = read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == '\n')
                break;
            got += c;
        }
        close(fds[0]);
        if (got.empty())
            Stop();
        else
            m_display = ":" + got;
    }
    void Stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }

    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace OrvTest
