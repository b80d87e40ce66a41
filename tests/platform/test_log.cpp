#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <pty.h>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "PlatformTestSupport.h"
#include "platform/Halt.h"
#include "platform/Log.h"

extern char** environ;

namespace {

using OrvTest::CTempDir;
using OrvTest::ReadWholeFile;

const std::string kTail = "</PRE></BODY></HTML>";

std::string Golden(const std::string& name) {
    return ReadWholeFile(std::string(ORV_PLATFORM_GOLDEN) + "/" + name);
}

// Every time stamp becomes "T: ", after checking its form.
std::string MaskStamps(const std::string& text) {
    static const std::regex stamp("(Sun|Mon|Tue|Wed|Thu|Fri|Sat), [0-2][0-9]:[0-5][0-9]:[0-6][0-9]: ");
    return std::regex_replace(text, stamp, "T: ");
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Orv::DestroyLogFiles(); }
    void TearDown() override {
        Orv::DestroyLogFiles();
        Orv::SetLogConsole(false);
    }
    void Create() { Orv::CreateLogFiles(m_dir.Path(), "AppLog.html", "QuestLog.html"); }
    // Ends both logs (with their tail) and gives the text after the head.
    std::string Body(const std::string& name) {
        Orv::DestroyLogFiles();
        const std::string text = ReadWholeFile(m_dir / name);
        const std::string head = Golden(name == "AppLog.html" ? "AppLog.head" : "QuestLog.head");
        EXPECT_EQ(text.substr(0, head.size()), head);
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), kTail.size())), kTail);
        if (text.size() < head.size() + kTail.size())
            return std::string();
        return MaskStamps(text.substr(head.size(), text.size() - head.size() - kTail.size()));
    }
    CTempDir m_dir;
};

TEST_F(LogTest, BothHeadsMatchTheGoldenFilesByteForByte) {
    Create();
    Orv::DestroyLogFiles();
    EXPECT_EQ(ReadWholeFile(m_dir / "AppLog.html"), Golden("AppLog.head") + kTail);
    EXPECT_EQ(ReadWholeFile(m_dir / "QuestLog.html"), Golden("QuestLog.head") + kTail);
}

TEST_F(LogTest, StatementsWithTwoErrorsGetNumbersAndAnchors) {
    Create();
    Orv::GetAppLog() << "a" << 5;
    Orv::GetAppLog().BeginError() << "first";
    Orv::GetAppLog() << "between " << 0.5f << " " << 2.0f << " " << -3 << " " << 4000000000u;
    Orv::GetAppLog().BeginError() << "second";
    Orv::GetAppLog();
    Orv::GetAppLog() << std::wstring(L"caf\u00e9");
    EXPECT_EQ(Body("AppLog.html"),
              "\n"
              "T:  a5\n"
              "<a class='nav' href='#error1'>next &raquo;</a><a name='error0' />"
              "<div class='e'>[ERROR] T:  first\n</div>"
              "T:  between 0.5 2 -3 4000000000\n"
              "<a class='nav' href='#error0'>&laquo; prev</a>"
              "<a class='nav' href='#error2'>next &raquo;</a><a name='error1' />"
              "<div class='e'>[ERROR] T:  second\n</div>"
              "\n"
              "T:  caf\xC3\xA9");
}

TEST_F(LogTest, TheQuestLogCountsItsOwnErrors) {
    Create();
    for (int i = 0; i < 5; ++i)
        Orv::GetAppLog().BeginError() << "app " << i;
    Orv::GetQuestLog().BeginError() << "quest";
    Orv::GetQuestLog() << "done";
    EXPECT_EQ(Body("QuestLog.html"),
              "\n<a class='nav' href='#error1'>next &raquo;</a><a name='error0' />"
              "<div class='e'>[ERROR] T:  quest\n</div>T:  done");
}

TEST_F(LogTest, ItemTextIsEscapedButTheLogMarkupIsNot) {
    Create();
    Orv::GetAppLog().BeginError() << "File \"<module>\", line 3 & <b>bold</b>";
    Orv::GetAppLog() << std::wstring(L"<script>") << "&amp;";
    EXPECT_EQ(Body("AppLog.html"),
              "\n<a class='nav' href='#error1'>next &raquo;</a><a name='error0' />"
              "<div class='e'>[ERROR] T:  File \"&lt;module&gt;\", line 3 &amp; "
              "&lt;b&gt;bold&lt;/b&gt;\n</div>"
              "T:  &lt;script&gt;&amp;amp;");
}

// A damaged file that reports each of its entries the same way: the first
// few reports are written, the rest are counted in one line that comes
// before the next different line; the error numbers stay without gaps.
TEST_F(LogTest, ARunOfIdenticalLinesIsCountedInsteadOfWritten) {
    Create();
    for (int i = 0; i < 10; ++i) {
        Orv::GetAppLog().BeginError() << "Inventory: item " << "1a00" << " is unknown";
        Orv::GetAppLog();
    }
    Orv::GetAppLog().BeginError() << "other";
    Orv::GetAppLog();
    const std::string entry = "T:  Inventory: item 1a00 is unknown\n</div>";
    EXPECT_EQ(Body("AppLog.html"),
              "\n<a class='nav' href='#error1'>next &raquo;</a><a name='error0' /><div class='e'>[ERROR] " + entry +
                  "\n<a class='nav' href='#error0'>&laquo; prev</a><a class='nav' href='#error2'>next &raquo;</a>"
                  "<a name='error1' /><div class='e'>[ERROR] " + entry +
                  "\n<a class='nav' href='#error1'>&laquo; prev</a><a class='nav' href='#error3'>next &raquo;</a>"
                  "<a name='error2' /><div class='e'>[ERROR] " + entry +
                  "\nT:  Previous line repeated 7 more times\n"
                  "<a class='nav' href='#error2'>&laquo; prev</a><a class='nav' href='#error4'>next &raquo;</a>"
                  "<a name='error3' /><div class='e'>[ERROR] T:  other\n</div>");
}

// A line is a repeat by its text, however its statement split it; one that
// stops short of the repeated line or goes on past it ends the run, and a
// run still held when the log closes is counted before the tail.
TEST_F(LogTest, OnlyTheSameTextContinuesARun) {
    Create();
    for (int i = 0; i < 3; ++i)
        Orv::GetQuestLog() << "ab";
    Orv::GetQuestLog() << "a" << "b";
    Orv::GetQuestLog() << "a";
    for (int i = 0; i < 4; ++i)
        Orv::GetQuestLog() << "a";
    Orv::GetQuestLog() << "a" << "bc";
    for (int i = 0; i < 5; ++i)
        Orv::GetQuestLog() << "x " << i / 5;
    Orv::GetQuestLog();
    EXPECT_EQ(Body("QuestLog.html"),
              "\nT:  ab\nT:  ab\nT:  ab\nT:  Previous line repeated 1 more time\nT:  a"
              "\nT:  a\nT:  a\nT:  Previous line repeated 2 more times\nT:  abc"
              "\nT:  x 0\nT:  x 0\nT:  x 0\nT:  Previous line repeated 2 more times\n");
}

// The file holds every item as soon as it is written, a repeat too: a
// process killed at any moment leaves a file complete up to its last item,
// with the count of the repeats so far (kept up to date in its one line).
TEST_F(LogTest, TheFileIsCompleteUpToTheLastItemThroughARun) {
    Create();
    auto now = [this] {
        const std::string text = ReadWholeFile(m_dir / "AppLog.html");
        return MaskStamps(text.substr(Golden("AppLog.head").size()));
    };
    const std::string entry = "T:  Inventory: item 1a00 is unknown";
    auto error = [&entry](int n) {
        return std::string(n > 0 ? "<a class='nav' href='#error" + std::to_string(n - 1) + "'>&laquo; prev</a>" : "") +
               "<a class='nav' href='#error" + std::to_string(n + 1) + "'>next &raquo;</a><a name='error" +
               std::to_string(n) + "' /><div class='e'>[ERROR] " + entry.substr(0, 4);
    };
    const std::string shown = "\nT:  ab\nT:  ab\nT:  ab";
    Orv::TLogStatement open(nullptr);  // a statement whose line goes on
    const struct {
        const char* step;
        std::function<void()> say;
        std::string file;  // after the head
    } steps[] = {
        {"three lines", [] { for (int i = 0; i < 3; ++i) Orv::GetAppLog() << "ab"; }, shown},
        {"a fourth, still open", [&open] { (open = Orv::GetAppLog()) << "a"; }, shown + "\nT:  a"},
        {"its end", [&open] { open << "b"; }, shown + "\nT:  ab"},
        {"a fifth", [] { Orv::GetAppLog() << "ab"; },
         shown + "\nT:  Previous line repeated 1 more time\nT:  ab"},
        {"a sixth", [] { Orv::GetAppLog() << "ab"; },
         shown + "\nT:  Previous line repeated 2 more times\nT:  ab"},
        {"an empty line", [] { Orv::GetAppLog(); },
         shown + "\nT:  Previous line repeated 3 more times\n"},
        {"a line that starts alike", [] { Orv::GetAppLog() << "a" << "c"; },
         shown + "\nT:  Previous line repeated 3 more times\nT:  ac"},
    };
    for (const auto& s : steps) {
        s.say();
        EXPECT_EQ(now(), s.file) << s.step;
    }
    // Error entries: a repeat's entry leaves the file with it, and the next
    // entry takes its number.
    for (int i = 0; i < 5; ++i)
        Orv::GetAppLog().BeginError() << "Inventory: item 1a00 is unknown";
    const std::string three = shown + "\nT:  Previous line repeated 3 more times\nT:  ac\n" + error(0) +
                              entry.substr(4) + "\n</div>" + error(1) + entry.substr(4) + "\n</div>" + error(2) +
                              entry.substr(4) + "\n</div>";
    EXPECT_EQ(now(), three + "T:  Previous line repeated 1 more time\n" + error(3) + entry.substr(4));
    Orv::GetAppLog().BeginError() << "other";
    EXPECT_EQ(now(), three + "T:  Previous line repeated 2 more times\n" + error(3) + "other");
}

// An error's prefix and its text stay together on one stream.
TEST_F(LogTest, BeforeTheLogsExistStatementsGoToStandardOutput) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Orv::GetAppLog() << "a" << 5 << 0.5f;
    Orv::GetAppLog().BeginError() << "bad <x>";
    Orv::GetQuestLog().SetColor(10) << std::wstring(L"\u00e9");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "\na50.5\n[ERR!] bad <x>\n\xC3\xA9");
    EXPECT_EQ(err, "");
}

TEST_F(LogTest, AFolderThatCannotHoldTheLogsLeavesTheGameRunning) {
    Orv::CreateLogFiles(m_dir / "missing/folder", "AppLog.html", "QuestLog.html");
    Orv::GetAppLog().BeginError() << "nowhere";
    Orv::GetQuestLog() << "to go";
    Orv::DestroyLogFiles();
    EXPECT_FALSE(std::filesystem::exists(m_dir / "missing/folder/AppLog.html"));
}

// Runs the helper's console statements with standard output on fd and
// gives everything it wrote.
std::string RunConsoleHelper(int writeFd, int readFd, const std::string& folder,
                             const char* mode = "console") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeFd, STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, readFd);
    const std::string helper = ORV_PLATFORM_HELPER;
    char* argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(mode),
                    const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(writeFd);
    EXPECT_EQ(rc, 0);
    std::string out;
    char buf[512];
    while (true) {
        const ssize_t n = read(readFd, buf, sizeof buf);
        if (n > 0)
            out.append(buf, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // end of pipe, or EIO once the terminal's last writer is gone
    }
    close(readFd);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return out;
}

TEST_F(LogTest, TheConsoleMirrorShowsColoursOnATerminal) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw); // no line-end translation: the bytes arrive as written
    tcsetattr(slave, TCSANOW, &raw);
    const std::string out = RunConsoleHelper(slave, master, m_dir.Path());
    EXPECT_EQ(out,
              "\n\x1b[0;37mplain\x1b[0m"
              "\n\x1b[0;92mgreen\x1b[0m\x1b[0;37mback\x1b[0m"
              "\n\x1b[0;91mboom \x1b[0m\x1b[0;37m7\x1b[0m"
              "\n\x1b[0;36mquest\x1b[0m"
              "\n\x1b[0;32;47m<tag>\x1b[0m"
              "\n\n");  // the end of the process ends the open line of each log
    // The file gets the same statements, escaped, without colours.
    const std::string app = MaskStamps(ReadWholeFile(m_dir / "AppLog.html"));
    EXPECT_NE(app.find("<div class='e'>[ERROR] T:  boom 7\n</div>T:  &lt;tag&gt;"), std::string::npos)
        << app;
}

TEST_F(LogTest, TheConsoleMirrorIsPlainTextWithoutATerminal) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string out = RunConsoleHelper(fds[1], fds[0], m_dir.Path());
    EXPECT_EQ(out, "\nplain\ngreenback\nboom 7\nquest\n<tag>\n\n");
}

// The console cannot take a repeat back: it shows the first few and then,
// once the run ends, the count, as the file does. A line still open at the
// close is no repeat.
TEST_F(LogTest, TheConsoleMirrorCountsRepeatsToo) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    const std::string out = RunConsoleHelper(slave, master, m_dir.Path(), "console-repeats");
    const std::string same = "\x1b[0;37msame\x1b[0m\n";
    const std::string again = "\x1b[0;92magain\x1b[0m";
    EXPECT_EQ(out, "\n" + same + same + same + "Previous line repeated 3 more times\n\x1b[0;37mother\x1b[0m\n" + again +
                       "\n" + again + "\n" + again + "\nPrevious line repeated 1 more time\n" + again);
    const std::string app = MaskStamps(ReadWholeFile(m_dir / "AppLog.html"));
    EXPECT_NE(app.find("T:  same\nT:  Previous line repeated 3 more times\nT:  other\n"), std::string::npos) << app;
    EXPECT_NE(app.find("T:  again\nT:  Previous line repeated 1 more time\nT:  again" + kTail), std::string::npos)
        << app;
}

// Once the close keeps the logs' ends (KeepLogEnds), each file ends with its
// tail at every moment, so that a process ended anywhere in its close
// leaves both logs closed; what is written meanwhile (a line left open, a
// run of repeats, an error entry) goes in before the tail, and the close's
// own end leaves the files as they would have been without it.
TEST_F(LogTest, KeptEndsStandAtEveryMomentAndChangeNothingElse) {
    Orv::TLogStatement open(nullptr);  // a statement whose line goes on
    const std::function<void()> steps[] = {
        [] { Orv::GetAppLog() << "before the close"; },
        [] {},  // the close keeps the ends here
        [&open] { (open = Orv::GetAppLog()) << "a line"; },
        [&open] { open << " that goes on"; },
        [] { for (int i = 0; i < 6; ++i) Orv::GetAppLog() << "same"; },
        [] { Orv::GetAppLog().BeginError() << "boom"; },
        [] { Orv::GetQuestLog() << "quest"; },
        [] { for (int i = 0; i < 5; ++i) Orv::GetQuestLog() << "again"; },
    };
    const char* const names[] = {"AppLog.html", "QuestLog.html"};
    auto run = [&](const std::string& folder, bool keep) {
        std::vector<std::string> files;
        std::filesystem::create_directories(folder);
        Orv::CreateLogFiles(folder, "AppLog.html", "QuestLog.html");
        for (size_t i = 0; i < std::size(steps); ++i) {
            steps[i]();
            if (keep && i == 1)
                Orv::KeepLogEnds();
            for (const char* name : names)
                files.push_back(MaskStamps(ReadWholeFile(folder + "/" + name)));
        }
        Orv::CloseLogFiles();
        for (const char* name : names)
            files.push_back(MaskStamps(ReadWholeFile(folder + "/" + name)));
        return files;
    };
    const std::vector<std::string> plain = run(m_dir / "plain", false);
    const std::vector<std::string> kept = run(m_dir / "kept", true);
    ASSERT_EQ(kept.size(), plain.size());
    const size_t ends = plain.size() - std::size(names);
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i);
        if (i < std::size(names))  // before the close keeps them
            EXPECT_EQ(kept[i], plain[i]);
        else if (i < ends)
            EXPECT_EQ(kept[i], plain[i] + kTail);
        else
            EXPECT_EQ(kept[i], plain[i]);
    }
    EXPECT_NE(kept[ends].find("T:  Previous line repeated 3 more times\n<a class='nav'"), std::string::npos)
        << kept[ends];
    EXPECT_EQ(kept[ends].substr(kept[ends].size() - kTail.size() - 7), "\n</div>" + kTail);
}

// A file put in the log's place by name (renamed over it right after the
// log opened it) is not the log's: the repeats the log takes back again are
// cut from the log's own file, never from the other one.
TEST_F(LogTest, AFileRenamedOverTheLogIsNotCutByItsRepeats) {
    const std::string log = m_dir / "AppLog.html";
    const std::string other = m_dir / "other.html";
    const std::string otherText = "another program's file, longer than nothing\n";
    OrvTest::WriteWholeFile(other, otherText);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(std::string("LD_PRELOAD=") + ORV_REPLACE_AFTER_OPEN);
    env.push_back("ORV_TEST_REPLACED=" + log);
    env.push_back("ORV_TEST_REPLACEMENT=" + other);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    const std::string helper = ORV_PLATFORM_HELPER;
    const std::string folder = m_dir.Path();
    char* argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>("repeats"),
                    const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(std::filesystem::exists(other)) << "the file was not replaced";
    EXPECT_EQ(ReadWholeFile(log), otherText);
}

// A halt at start-up writes its reason as an error entry and one line on
// standard error, then unwinds with its exit code to the entry point.
TEST_F(LogTest, AHaltWritesItsReasonAndUnwindsWithItsExitCode) {
    Create();
    testing::internal::CaptureStderr();
    int code = 0;
    std::string what;
    try {
        Orv::HaltAtStartup("Base directory: /nowhere does not exist. HALTING.");
    } catch (const Orv::XHalt& halt) {
        code = halt.ExitCode();
        what = halt.what();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Base directory: /nowhere does not exist. HALTING.\n");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(what, "Base directory: /nowhere does not exist. HALTING.");
    EXPECT_EQ(Body("AppLog.html"), "\n<a class='nav' href='#error1'>next &raquo;</a><a name='error0' />"
                                   "<div class='e'>[ERROR] T:  Base directory: /nowhere does not exist. HALTING.\n"
                                   "</div>");
}

TEST(LogEscape, EscapesOnlyTheThreeMarkupCharacters) {
    EXPECT_EQ(Orv::HtmlEscape("<module> & x \"'"), "&lt;module&gt; &amp; x \"'");
    EXPECT_EQ(Orv::HtmlEscape("\xC3\xA9"), "\xC3\xA9");
}

} // namespace
