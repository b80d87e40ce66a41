// The restart handshake: the old process holds an flock'ed lock file until it
// ends; a process started with "--restart" takes and drops that lock first.
#include "platform/OS.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PathTemplate.h"

extern char** environ;

namespace Orv {
namespace OS {
namespace {

const char* const kRestartLockName = "Orv_RESTART_5c2e9a41d07b4f3e8a16c93b2f70d4e8";

int g_lockFd = -1;

std::string LockFilePath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st{};
    if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return JoinPath(runtime, kRestartLockName);
    return JoinPath(GetUserDataFolder(), kRestartLockName);
}

int OpenLockFile() {
    std::string path;
    try {
        path = LockFilePath();
    } catch (const std::exception&) {
        return -1;
    }
    int fd;
    do {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int Flock(int fd, int operation) {
    int r;
    do {
        r = flock(fd, operation);
    } while (r != 0 && errno == EINTR);
    return r;
}

} // namespace

bool HasRestartSwitch(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc && argv && argv[i]; ++i) {
        if (i)
            line += ' ';
        line += argv[i];
    }
    return line.find("--restart") != std::string::npos;
}

bool WaitForPreviousInstance() {
    const int fd = OpenLockFile();
    if (fd < 0)
        return true; // no lock file can be made: nothing to wait for
    Flock(fd, LOCK_EX);
    Flock(fd, LOCK_UN);
    close(fd);
    return true;
}

bool RestartProcess() {
    if (g_lockFd < 0) {
        const int fd = OpenLockFile();
        if (fd < 0)
            return false;
        if (Flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Another handover is under way: let it finish, start nothing.
            Flock(fd, LOCK_EX);
            Flock(fd, LOCK_UN);
            close(fd);
            return false;
        }
        g_lockFd = fd;
    }
    char exe[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
    std::string self = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("/proc/self/exe");
    char restart[] = "--restart";
    char* args[] = {const_cast<char*>(self.c_str()), restart, nullptr};

    // Only standard input, output and error go to the new process; the lock
    // file is close-on-exec, so the new process never holds the old one's lock.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

void ReleaseRestartMutex() {
    if (g_lockFd < 0)
        return;
    Flock(g_lockFd, LOCK_UN);
    close(g_lockFd);
    g_lockFd = -1;
}

} // namespace OS
} // namespace Orv
