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

} // namespace OrvTest
