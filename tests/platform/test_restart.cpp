/*
 * Checks that a restarted game waits until the process before it has ended. The tests steer a
 * helper program through CHelperRun, by the lines it prints and by closing its input or killing
 * it. Lines of the old process and of the one it spawns arrive through the same CHelperRun, so
 * their order can be compared. A flock on a file in the runtime folder, or else in the per-user
 * folder, is what the new process waits for.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HelperRun.h"
#include "PlatformTestSupport.h"
#include "platform/OS.h"

extern char** environ;

namespace {

using OrvTest::CEnvGuard;
using OrvTest::CTempDir;

using OrvTest::CHelperRun;

class RestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_env.Set("XDG_RUNTIME_DIR", m_dir / "run");
        m_env.Set("XDG_DATA_HOME", m_dir / "data");
        // Only the runtime folder is made beforehand; the per-user folder under "data" must be
        // created on demand.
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
    // Going back two lines is valid because "spawned" and "waiting" have been read by now.
    const std::vector<std::string> tail(parent.Lines().end() - 2, parent.Lines().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"parent-exiting", "started"}));
    // The file outlives the restart: the lock on it, not its existence, holds a process back.
    EXPECT_TRUE(std::filesystem::exists(m_dir / "run/Orv_RESTART_5c2e9a41d07b4f3e8a16c93b2f70d4e8"));
}

TEST_F(RestartTest, TheNewProcessStartsAfterTheOldOneIsKilled) {
    CHelperRun parent("parent");
    ASSERT_TRUE(parent.ReadUntil("spawned"));
    ASSERT_TRUE(parent.ReadUntil("waiting"));
    EXPECT_FALSE(parent.Saw("started"));
    // A killed process cannot clean up, but the kernel drops a flock when the last descriptor for
    // it closes.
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
    // LOCK_NB makes the call fail at once instead of blocking while another process holds the
    // lock.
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
    // The pair "--re", "start" must not match, so the arguments are not searched as if run
    // together.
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
        // As in main, the array ends with a null pointer that the count leaves out.
        argv.push_back(nullptr);
        EXPECT_EQ(Orv::OS::HasRestartSwitch(static_cast<int>(c.args.size()), argv.data()), c.expected)
            << c.args.back();
    }
}

} // namespace
