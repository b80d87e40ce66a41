#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PlatformTestSupport.h"
#include "platform/OS.h"

extern char** environ;

namespace {

using OrvTest::CEnvGuard;
using OrvTest::CTempDir;

// One run of the helper: its standard input and output are pipes; a parent
// and the new process it starts share the output pipe, so the order of
// their lines is the order of the events.
class CHelperRun {
public:
    explicit CHelperRun(const std::string& mode) {
        int in[2], out[2];
        EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const std::string helper = ORV_PLATFORM_HELPER;
        char* argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(mode.c_str()), nullptr};
        EXPECT_EQ(posix_spawn(&m_pid, helper.c_str(), &actions, nullptr, argv, environ), 0);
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

class RestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_env.Set("XDG_RUNTIME_DIR", m_dir / "run");
        m_env.Set("XDG_DATA_HOME", m_dir / "data");
        std::filesystem::create_directories(m_dir / "run");
    }
    CTempDir m_dir;
    CEnvGuard m_env;
};

TEST_F(RestartTest, TheNewProcessStartsOnlyAfterTheOldOneHasEnded) {
    CHelperRun parent("parent");
    ASSERT_TRUE(parent.ReadUntil("spawned"));
    ASSERT_TRUE(parent.ReadUntil("waiting"));
    // While the old process runs, a start without "--restart" does not wait.
    {
        CHelperRun plain("plain");
        plain.CloseInput();
        EXPECT_TRUE(plain.ReadUntil("started"));
        EXPECT_EQ(plain.Wait(), 0);
    }
    EXPECT_FALSE(parent.Saw("started"));
    parent.CloseInput(); // the old process ends
    parent.ReadToEnd();
    EXPECT_EQ(parent.Wait(), 0);
    const std::vector<std::string> tail(parent.Lines().end() - 2, parent.Lines().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"parent-exiting", "started"}));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "run/Orv_RESTART_5c2e9a41d07b4f3e8a16c93b2f70d4e8"));
}

TEST_F(RestartTest, TheNewProcessStartsAfterTheOldOneIsKilled) {
    CHelperRun parent("parent");
    ASSERT_TRUE(parent.ReadUntil("spawned"));
    ASSERT_TRUE(parent.ReadUntil("waiting"));
    EXPECT_FALSE(parent.Saw("started"));
    parent.Kill();
    const int status = parent.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(parent.ReadUntil("started"));
    EXPECT_FALSE(parent.Saw("parent-exiting"));
}

TEST_F(RestartTest, WithoutXdgRuntimeDirTheLockLivesInThePerUserFolder) {
    m_env.Clear("XDG_RUNTIME_DIR");
    CHelperRun parent("parent");
    ASSERT_TRUE(parent.ReadUntil("spawned"));
    ASSERT_TRUE(parent.ReadUntil("waiting"));
    const std::string lock = m_dir / "data/Brackwater/QuillmoorGame/Orv_RESTART_5c2e9a41d07b4f3e8a16c93b2f70d4e8";
    EXPECT_TRUE(std::filesystem::exists(lock));
    // The lock is held: a try from here fails until the old process ends.
    const int fd = open(lock.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
    parent.CloseInput();
    parent.ReadToEnd();
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
    EXPECT_EQ(parent.Lines().back(), "started");
}

TEST_F(RestartTest, WaitingWithNoPreviousProcessReturnsAtOnce) {
    EXPECT_TRUE(Orv::OS::WaitForPreviousInstance());
    Orv::OS::ReleaseRestartMutex(); // nothing held: nothing happens
}

TEST(RestartSwitch, IsAPlainCaseSensitiveSubstringOfTheCommandLine) {
    struct TCase {
        std::vector<std::string> args;
        bool expected;
    } cases[] = {
        {{"/opt/game/quillmoor", "--restart"}, true},
        {{"/opt/my game/quillmoor", "--console", "--restart"}, true},
        {{"quillmoor", "--restarting"}, true},
        {{"quillmoor", "x--restart"}, true},
        {{"quillmoor", "--RESTART"}, false},
        {{"quillmoor", "--re", "start"}, false},
        {{"quillmoor"}, false},
    };
    for (const TCase& c : cases) {
        std::vector<char*> argv;
        for (const std::string& a : c.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        EXPECT_EQ(Orv::OS::HasRestartSwitch(static_cast<int>(c.args.size()), argv.data()), c.expected)
            << c.args.back();
    }
}

} // namespace
