#pragma once
// Starting programs from tests: an argument vector, never a shell.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace OrvTest {

// Runs args[0] (looked up on PATH when it holds no "/") with the arguments
// and waits for it. With output, its standard output and error are
// collected there instead of shown. Answers the exit code; -1 when it could
// not be started or ended by a signal, 127 when it could not be executed.
inline int RunProgram(const std::vector<std::string>& args, std::string* output = nullptr) {
    if (args.empty())
        return -1;
    int fds[2] = {-1, -1};
    if (output && pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        if (output) {
            close(fds[0]);
            close(fds[1]);
        }
        return -1;
    }
    if (pid == 0) {
        if (output) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
        }
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (output) {
        close(fds[1]);
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            output->append(buf, static_cast<size_t>(n));
        close(fds[0]);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sends the X window `window` what a window manager sends to close it (a
// WM_DELETE_WINDOW client message), after a message of another kind when
// noteFirst, from a separate connection (python3-xlib), synced before it
// returns. 0 when sent; what the sender printed goes to output.
inline int SendCloseRequest(unsigned long window, bool noteFirst = false, std::string* output = nullptr) {
    static const char kScript[] =
        "import sys\n"
        "from Xlib import X, display, protocol\n"
        "d = display.Display()\n"
        "w = d.create_resource_object('window', int(sys.argv[1]))\n"
        "messages = [(d.intern_atom('WM_PROTOCOLS'), d.intern_atom('WM_DELETE_WINDOW'))]\n"
        "if sys.argv[2] == '1':\n"
        "    messages.insert(0, (d.intern_atom('ORV_NOTE'), 7))\n"
        "for kind, first in messages:\n"
        "    w.send_event(protocol.event.ClientMessage(window=w, client_type=kind,\n"
        "                 data=(32, [first, X.CurrentTime, 0, 0, 0])), event_mask=X.NoEventMask)\n"
        "d.sync()\n";
    return RunProgram({"/usr/bin/python3", "-c", kScript, std::to_string(window), noteFirst ? "1" : "0"}, output);
}

// A message sent and synced is on its way to the receiving connection: polls
// seen() every 10 ms for at most 5 s and answers its last answer.
template <class F>
bool WaitForDelivery(F seen) {
    for (int i = 0; i < 500; ++i) {
        if (seen())
            return true;
        usleep(10000);
    }
    return seen();
}

} // namespace OrvTest
