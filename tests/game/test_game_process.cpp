// The real game binary started as a process, in a temporary folder with its
// own HOME and XDG folders, under a virtual X display.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/OS.h"
#include "support/Process.h"
#include "support/TempFolder.h"
#include "support/VirtualDisplay.h"
#include "tools/make-video/ClipPattern.h"

namespace fs = std::filesystem;

namespace {

using OrvTest::CVirtualDisplay;
using OrvTest::ReadWholeFile;

// Every bound these tests wait for is multiplied by ORV_TEST_TIME_SCALE
// (a positive number, default 1), which a slower build of the game (the
// sanitized one) raises. The python drivers read the same variable for
// their own bounds (close_window.py), so the seconds handed to them stay
// unscaled.
double TimeScale() {
    const char* text = std::getenv("ORV_TEST_TIME_SCALE");
    if (!text || !*text)
        return 1.0;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    if (*end != '\0' || !std::isfinite(scale) || scale <= 0.0) {
        ADD_FAILURE() << "ORV_TEST_TIME_SCALE must be a positive number, not \"" << text << "\"";
        return 1.0;
    }
    return scale;
}

// Shell text that waits while cond succeeds, looking every tenth of a
// second, for at most seconds (scaled).
std::string WaitWhile(const std::string& cond, double seconds) {
    const long ticks = std::lround(std::ceil(seconds * TimeScale() * 10.0));
    return " i=0; while " + cond + " && [ $i -lt " + std::to_string(ticks) +
           " ]; do sleep 0.1; i=$((i+1)); done;";
}

struct TResult {
    bool exited = false;
    int code = -1;
    bool signaled = false;
    bool core = false;
};

class GameProcess : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(root / "run"); }
    fs::path UserFolder() const { return root / "share" / "Brackwater" / "QuillmoorGame"; }

    // The sample game (the repository's data/ and scripts/) copied into the
    // run folder; false while the repository has no scenes yet.
    bool CopySampleGame() {
        const fs::path src = ORV_SOURCE_DIR;
        if (!fs::is_directory(src / "data" / "locations"))
            return false;
        fs::copy(src / "data", root / "run" / "data", fs::copy_options::recursive);
        fs::copy(src / "scripts", root / "run" / "scripts", fs::copy_options::recursive);
        return true;
    }

    // The copied hall's script gains the fixture.
    void AppendToHallScript(const char* fixture) {
        std::ofstream(root / "run" / "scripts" / "KESTRA_HALL.py", std::ios::app) << fixture;
    }

    // The shell command that runs the game through end_game.py: it waits for
    // the application log's lines in turn, then does what the driver's
    // further arguments say (clicks, signals, a kill) and writes how the
    // game ended into statusFile.
    std::string EndGameCommand(const std::string& lines, const std::string& driverArgs,
                               const fs::path& statusFile) const {
        return std::string("/usr/bin/python3 \"") + ORV_END_GAME + "\" --game \"" + ORV_GAME_BINARY +
               "\" --log \"" + (UserFolder() / "AppLog.html").string() + "\"" + lines + driverArgs +
               " --status \"" + statusFile.string() + "\" >&2";
    }

    // The copied hall's script gains the fixture, the settings start in
    // full screen, and a private runtime folder is made for the restart
    // lock; that folder.
    fs::path PrepareFullScreenStart(const char* hallFixture) {
        AppendToHallScript(hallFixture);
        fs::create_directories(UserFolder());
        {
            std::ofstream f(UserFolder() / "QuillmoorGame.ini");
            f << "<Config conf_version=\"10\" fullscreen=\"True\"/>";
        }
        const fs::path runtime = root / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        return runtime;
    }

    // Runs argv in cwd (removed first when removeCwd) with HOME and XDG set,
    // DISPLAY set to display (dropped when empty) and the extra variables.
    TResult Run(const std::vector<std::string>& argv, const fs::path& cwd, bool removeCwd = false,
                const std::string& display = std::string(),
                const std::vector<std::pair<std::string, std::string>>& env = {}) {
        pid_t pid = fork();
        if (pid == 0) {
            setenv("HOME", root.c_str(), 1);
            setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
            setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
            unsetenv("XAUTHORITY");
            if (display.empty())
                unsetenv("DISPLAY");
            else
                setenv("DISPLAY", display.c_str(), 1);
            for (const auto& v : env)
                setenv(v.first.c_str(), v.second.c_str(), 1);
            if (chdir(cwd.c_str()) != 0)
                _exit(120);
            if (removeCwd && rmdir(cwd.c_str()) != 0)
                _exit(121);
            std::vector<char*> args;
            for (auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(122);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        TResult r;
        r.exited = WIFEXITED(status);
        r.code = r.exited ? WEXITSTATUS(status) : -1;
        r.signaled = WIFSIGNALED(status);
        r.core = r.signaled && WCOREDUMP(status);
        return r;
    }

    // A shell script under a virtual display of its own.
    TResult RunOnDisplay(const std::string& script, const fs::path& cwd, const std::string& screen,
                         bool removeCwd = false,
                         const std::vector<std::pair<std::string, std::string>>& env = {}) {
        CVirtualDisplay display(screen);
        if (display.Name().empty()) {
            ADD_FAILURE() << "Xvfb did not start";
            return TResult();
        }
        return Run({"/bin/sh", "-c", script}, cwd, removeCwd, display.Name(), env);
    }

    // The game on a virtual display; closed by a WM_DELETE_WINDOW message once
    // its application log holds every one of lines (however long the machine
    // takes to get there, within a generous bound of seconds). A game that
    // still runs two minutes after the message is killed.
    TResult RunClosed(const fs::path& cwd, const std::vector<std::string>& lines, int seconds = 120,
                      const std::vector<std::pair<std::string, std::string>>& env = {}) {
        std::string script = std::string("\"") + ORV_GAME_BINARY + "\" & p=$!; /usr/bin/python3 \"" +
                             ORV_CLOSE_WINDOW + "\" --wait " + std::to_string(seconds) + " --log \"" +
                             (UserFolder() / "AppLog.html").string() + "\"";
        for (const std::string& line : lines)
            script += " --line '" + line + "'";
        script += " >&2; echo $? > \"" + (root / "close.status").string() + "\";" + BoundedWaitForGame();
        TResult r = RunOnDisplay(script, cwd, "1600x900x24", false, env);
        EXPECT_EQ(ReadWholeFile(root / "close.status"), "0\n") << "the window or a log line did not appear";
        return r;
    }

    // The sample game on a 1366x768 virtual display, played by drive_game.py
    // with driverArgs; the driver's exit status must be 0. Screenshots go to
    // Shots(). The logo waits for the click however slowly the machine draws
    // (the sample script reads the logo time from the environment).
    // driver is drive_game.py or another driver taking --log and --out;
    // env is added to the game's and the driver's environment.
    TResult DriveSampleGame(const std::string& driverArgs, const char* driver = ORV_DRIVE_GAME,
                            std::vector<std::pair<std::string, std::string>> env = {}) {
        fs::create_directories(Shots());
        const std::string script = std::string("\"") + ORV_GAME_BINARY + "\" & p=$!; /usr/bin/python3 \"" +
                                   driver + "\" --log \"" + (UserFolder() / "AppLog.html").string() +
                                   "\" --out \"" + Shots().string() + "\"" + driverArgs + " >&2; echo $? > \"" +
                                   (root / "drive.status").string() + "\";" + BoundedWaitForGame();
        env.emplace_back("QUILLMOOR_LOGO_TIME_MS", "600000");
        TResult r = RunOnDisplay(script, root / "run", "1366x768x24", false, env);
        EXPECT_EQ(ReadWholeFile(root / "drive.status"), "0\n") << "see the step on standard error";
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.code, 0);
        return r;
    }
    fs::path Shots() const { return root / "shots"; }

    // A stand-in xdg-open, first on PATH, that writes its arguments to
    // record, one a line; the environment entry that puts it there.
    std::pair<std::string, std::string> RecordingXdgOpen(const fs::path& record) {
        fs::create_directories(root / "bin");
        std::ofstream(root / "bin/xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \""
                                              << record.string() << "\"\n";
        fs::permissions(root / "bin/xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        return {"PATH", (root / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")};
    }

    // One round of drive_saves.py on the sample game (see there); the
    // driver's exit status must be 0 and the game must end by itself.
    // driver is drive_saves.py or another driver of the same arguments;
    // with sound, the game plays through OpenAL Soft's null backend.
    TResult DriveSavesRound(const std::string& round, bool checkSave, const char* driver = ORV_DRIVE_SAVES,
                            bool sound = false) {
        fs::create_directories(Shots());
        const fs::path save = UserFolder() / "Player.prog";
        const std::string script =
            std::string("\"") + ORV_GAME_BINARY + "\" & p=$!; /usr/bin/python3 \"" + driver +
            "\" --round " + round + " --log \"" + (UserFolder() / "AppLog.html").string() + "\" --quest-log \"" +
            (UserFolder() / "QuestLog.html").string() + "\" --out \"" + Shots().string() + "\"" +
            (checkSave ? " --save \"" + save.string() + "\"" : std::string()) + " >&2; echo $? > \"" +
            (root / "drive.status").string() + "\";" + BoundedWaitForGame();
        std::vector<std::pair<std::string, std::string>> env = {{"QUILLMOOR_LOGO_TIME_MS", "600000"}};
        if (sound) {
            env.emplace_back("ALSOFT_DRIVERS", "null");
            env.emplace_back("ALSOFT_LOGLEVEL", "0");
        }
        TResult r = RunOnDisplay(script, root / "run", "1366x768x24", false, env);
        EXPECT_EQ(ReadWholeFile(root / "drive.status"), "0\n") << round << ": see the step on standard error";
        EXPECT_TRUE(r.exited) << round;
        EXPECT_EQ(r.code, 0) << round;
        return r;
    }

    // The driver closes the game however it ends; a game that still runs two
    // minutes later is killed, so that the test ends and reports it, with
    // where its threads stood (when gdb is there) and the end of its log.
    std::string BoundedWaitForGame() const {
        return WaitWhile("kill -0 $p 2>/dev/null", 120) +
               " if kill -0 $p 2>/dev/null; then echo 'the game did not end; its threads and its log:' >&2;"
               " command -v gdb >/dev/null && gdb -p $p -batch -ex 'thread apply all bt' >&2 2>&1;"
               " tail -c 4000 \"" + (UserFolder() / "AppLog.html").string() + "\" >&2; fi;"
               " kill -9 $p 2>/dev/null; wait $p";
    }

    OrvTest::CTempDir m_tmp{"orv_game_test"};
    fs::path root = m_tmp.Path();
};

} // namespace

TEST_F(GameProcess, StartsRunsAndClosesThroughTheWindow) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    const std::string thumbnail = "DWM thumbnail created from texture data/locations/misc/2logo/tex/logo.png";
    TResult r = RunClosed(root / "run", {"Change scene misc/2logo requested", thumbnail});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);

    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    const std::string questLog = ReadWholeFile(UserFolder() / "QuestLog.html");
    EXPECT_EQ(appLog.rfind("<HTML>", 0), 0u) << appLog.substr(0, 200);
    EXPECT_EQ(questLog.rfind("<HTML>", 0), 0u) << questLog.substr(0, 200);
    EXPECT_NE(appLog.find("INITIAL PATH " + (root / "run").string()), std::string::npos);
    EXPECT_NE(appLog.find("Set base directory: " + (root / "run").string()), std::string::npos);
    EXPECT_NE(appLog.find("Change scene misc/2logo requested"), std::string::npos);
    // The game data's load hands the window-thumbnail picture to the device.
    EXPECT_NE(appLog.find(thumbnail), std::string::npos);

    const std::string ini = ReadWholeFile(UserFolder() / "QuillmoorGame.ini");
    EXPECT_NE(ini.find("<Config conf_version=\"10\""), std::string::npos) << ini;
}

// The window shows its first frame before the first scene change is carried
// out (the screen starts black, so the fade to the logo ends at once): the
// logo's scene loads after that frame, and a later frame draws it.
TEST_F(GameProcess, TheFirstFrameIsShownBeforeTheLogoLoads) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    TResult r = RunClosed(root / "run", {"First scene drawn: misc/2logo"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    const size_t requested = appLog.find("Change scene misc/2logo requested");
    const size_t first = appLog.find("First frame drawn");
    // The change's own line, not the request's.
    size_t changed = appLog.find("Change scene misc/2logo");
    while (changed != std::string::npos && changed == requested)
        changed = appLog.find("Change scene misc/2logo", changed + 1);
    const size_t setup = appLog.find("MISC_2LOGO: SCENE_SETUP");
    const size_t drawn = appLog.find("First scene drawn: misc/2logo");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(changed, std::string::npos);
    ASSERT_NE(setup, std::string::npos);
    ASSERT_NE(drawn, std::string::npos);
    EXPECT_LT(first, changed);
    EXPECT_LT(first, setup);
    EXPECT_LT(changed, drawn);
    EXPECT_LT(setup, drawn);
}

// The frame that first draws the logo has it under the fade in from black
// whole; a later frame, the first in which the logo shows through the
// fade, is marked of its own (start-up is timed to both).
TEST_F(GameProcess, TheLogoShowsThroughTheFadeInAFrameAfterItsFirst) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    TResult r = RunClosed(root / "run", {"First scene shown: misc/2logo"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    const size_t first = appLog.find("First frame drawn");
    const size_t drawn = appLog.find("First scene drawn: misc/2logo");
    const size_t shown = appLog.find("First scene shown: misc/2logo");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(drawn, std::string::npos);
    ASSERT_NE(shown, std::string::npos);
    EXPECT_LT(first, drawn);
    EXPECT_LT(drawn, shown);
    // Marked once.
    EXPECT_EQ(appLog.find("First scene shown:", shown + 1), std::string::npos);
}

// One close request, sent once at a moment of a first start (the log line
// it waits for; none: as soon as the window is there), ends the game however
// far the start has come: while the data loads, at the logo, in the fade to
// the hall, as the hall loads and with the hall's tutorial box open.
struct TEarlyClose {
    const char* name;
    const char* line;
};

class EarlyClose : public GameProcess, public ::testing::WithParamInterface<TEarlyClose> {};

TEST_P(EarlyClose, OneRequestEndsTheGame) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    std::string script = std::string("\"") + ORV_GAME_BINARY + "\" & p=$!; /usr/bin/python3 \"" +
                         ORV_CLOSE_WINDOW + "\" --wait 120 --log \"" +
                         (UserFolder() / "AppLog.html").string() + "\"";
    if (*GetParam().line)
        script += std::string(" --line '") + GetParam().line + "'";
    script += " >&2; echo $? > \"" + (root / "close.status").string() + "\";" + BoundedWaitForGame();
    // The logo passes on by itself, soon: the moments of the table follow
    // one another within the first seconds.
    TResult r = RunOnDisplay(script, root / "run", "1366x768x24", false, {{"QUILLMOOR_LOGO_TIME_MS", "800"}});
    EXPECT_EQ(ReadWholeFile(root / "close.status"), "0\n") << "the window or the log line did not appear";
    // A game still running two minutes after the request was killed (137).
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0) << "the game did not end after one close request";
}

INSTANTIATE_TEST_SUITE_P(
    FirstStart, EarlyClose,
    ::testing::Values(TEarlyClose{"WindowShown", ""}, TEarlyClose{"DataLoading", "Set base directory: "},
                      TEarlyClose{"Logo", "MISC_2LOGO: SCENE_SETUP"},
                      TEarlyClose{"FadeToTheHall", "MISC_2LOGO: leaving for "},
                      TEarlyClose{"HallLoading", "KESTRA_HALL: SCENE_SETUP"},
                      TEarlyClose{"TutorialBox", "KESTRA_HALL: tutorial shown"}),
    [](const ::testing::TestParamInfo<TEarlyClose>& info) { return std::string(info.param.name); });

TEST_F(GameProcess, WindowModeDrawsFramesAndKeepsTheSettings) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    fs::create_directories(UserFolder());
    {
        std::ofstream f(UserFolder() / "QuillmoorGame.ini");
        f << "<Config conf_version=\"10\" fullscreen=\"False\" music_vol=\"0.5\"/>";
    }
    TResult r = RunClosed(root / "run", {"viewport size: 1366; 768", "First frame drawn"});
    EXPECT_EQ(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_NE(appLog.find("viewport size: 1366; 768"), std::string::npos);
    // Start-up ends with the first frame, marked once.
    const size_t first = appLog.find("First frame drawn");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(appLog.find("First frame drawn", first + 1), std::string::npos);
    EXPECT_EQ(appLog.find("Window deactivated"), std::string::npos);
    const std::string ini = ReadWholeFile(UserFolder() / "QuillmoorGame.ini");
    EXPECT_NE(ini.find("fullscreen=\"False\""), std::string::npos) << ini;
    EXPECT_NE(ini.find("music_vol=\"0.5\""), std::string::npos) << ini;
}

// The reason of a halt at start-up is in the log and, as one line, on
// standard error.
TEST_F(GameProcess, RemovedWorkingFolderHaltsWithExitCodeOne) {
    fs::path gone = root / "gone";
    fs::create_directories(gone);
    const std::string script =
        std::string("exec \"") + ORV_GAME_BINARY + "\" 2>\"" + (root / "stderr.txt").string() + "\"";
    TResult r = RunOnDisplay(script, gone, "1600x900x24", true);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 1);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_NE(appLog.find("does not exist. HALTING."), std::string::npos);
    const std::string err = ReadWholeFile(root / "stderr.txt");
    // One line of its own (other libraries may write to standard error too).
    const size_t at = err.find("Base directory: ");
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_TRUE(at == 0 || err[at - 1] == '\n') << err;
    EXPECT_NE(err.find(" does not exist. HALTING.\n", at), std::string::npos) << err;
}

TEST_F(GameProcess, NoDisplayIsAClearErrorWithoutACoreDump) {
    TResult r = Run({ORV_GAME_BINARY}, root / "run");
    EXPECT_TRUE(r.exited);
    EXPECT_FALSE(r.signaled);
    EXPECT_FALSE(r.core);
    EXPECT_NE(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_NE(appLog.find("Cannot create the render device"), std::string::npos);
}

// Started outside its data folder: exit 1, the reason in the log and on
// standard error.
TEST_F(GameProcess, WithoutScenesTheGameStopsWithAnErrorLine) {
    const std::string script =
        std::string("exec \"") + ORV_GAME_BINARY + "\" 2>\"" + (root / "stderr.txt").string() + "\"";
    TResult r = RunOnDisplay(script, root / "run", "1600x900x24");
    EXPECT_TRUE(r.exited);
    EXPECT_FALSE(r.signaled);
    EXPECT_EQ(r.code, 1);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_NE(appLog.find("Scene cache empty"), std::string::npos);
    const std::string err = ReadWholeFile(root / "stderr.txt");
    EXPECT_NE(err.find("Scene cache empty. No pack file/bad pack path/bad resource path?\n"), std::string::npos)
        << err;
}

namespace {

// How often text was written to a log: each line holding it, and the
// repeats the log folded into a "Previous line repeated N more times" line
// counted as the line before them.
size_t CountWritten(const std::string& log, const std::string& text) {
    static const std::string kFolded = "Previous line repeated ";
    size_t n = 0;
    size_t last = 0;  // occurrences in the last line of text
    size_t from = 0;
    while (from <= log.size()) {
        size_t end = log.find('\n', from);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(from, end - from);
        from = end + 1;
        const size_t folded = line.find(kFolded);
        if (folded != std::string::npos) {
            n += last * std::strtoul(line.c_str() + folded + kFolded.size(), nullptr, 10);
            continue;
        }
        if (line.empty() || line == "</div>")
            continue;  // an empty line or an error entry's end
        last = 0;
        for (size_t p = line.find(text); p != std::string::npos; p = line.find(text, p + 1))
            ++last;
        n += last;
    }
    return n;
}

size_t CountLines(const std::string& log, const std::string& text) {
    size_t n = 0;
    for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1))
        ++n;
    return n;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const char* const kLogTail = "</PRE></BODY></HTML>";

// A start-up module that says one thing six times and then fails.
const char* const kFailingStartup =
    "for _ in range(6):\n"
    "    print('the start-up repeats itself')\n"
    "raise RuntimeError('no start today')\n";

} // namespace

// A game folder the start cannot go on with ends the start-up with exit code
// 1 and its reason as one line on standard error; the sound device (OpenAL
// Soft's null backend here) is closed first, so the audio library has no
// open device to complain about after that line. The application is
// destroyed and both logs are closed (a run of repeated lines before the
// halt is counted).
TEST_F(GameProcess, AnUnplayableGameFolderHaltsWithOneLineAndNoOpenSoundDevice) {
    const std::string scripts = (root / "run" / "scripts").string();
    const std::string noStartup =
        "Start-up module scripts.pystartup cannot be imported from " + scripts + ". HALTING.";
    const struct {
        const char* name;
        bool data;  // the sample game's data/ in the run folder
        // Its scripts/: none (nullptr), an empty folder (""), or the
        // sample's scripts with this start-up module.
        const char* startup;
        std::string line;
    } cases[] = {
        {"no scripts", true, nullptr, "Script directory: " + scripts + " does not exist. HALTING."},
        {"an empty scripts folder", true, "", noStartup},
        {"a failing start-up module", true, kFailingStartup, noStartup},
        {"no data", false, nullptr, "Scene cache empty. No pack file/bad pack path/bad resource path?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "run");
        fs::remove_all(root / "share");
        fs::create_directories(root / "run");
        if (c.data) {
            if (!CopySampleGame())
                GTEST_SKIP() << "no sample game in data/locations";
            if (!c.startup) {
                fs::remove_all(scripts);
            } else if (!*c.startup) {
                fs::remove_all(scripts);
                fs::create_directories(scripts);
            } else {
                std::ofstream(root / "run" / "scripts" / "pystartup.py", std::ios::trunc) << c.startup;
            }
        }
        const fs::path err = root / "stderr.txt";
        // A game that does not end by itself is killed once the bound has passed.
        const std::string script = std::string("\"") + ORV_GAME_BINARY + "\" 2>\"" + err.string() + "\" & p=$!;" +
                                   WaitWhile("kill -0 $p 2>/dev/null", 120) + " kill -9 $p 2>/dev/null; wait $p";
        TResult r = RunOnDisplay(script, root / "run", "1600x900x24", false,
                                 {{"ALSOFT_DRIVERS", "null"}, {"ALSOFT_LOGLEVEL", "1"}, {"ORV_NO_MESSAGEBOX", "1"}});
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.code, 1);
        const std::string text = ReadWholeFile(err);
        const size_t at = text.find(c.line + "\n");
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_TRUE(at == 0 || text[at - 1] == '\n') << text;
        EXPECT_EQ(text.find("alc_cleanup"), std::string::npos) << text;
        const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
        EXPECT_NE(appLog.find(c.line), std::string::npos);
        EXPECT_TRUE(EndsWith(appLog, kLogTail)) << appLog.substr(appLog.size() - std::min<size_t>(appLog.size(), 300));
        EXPECT_TRUE(EndsWith(ReadWholeFile(UserFolder() / "QuestLog.html"), kLogTail));
        if (c.startup && *c.startup) {
            EXPECT_EQ(CountWritten(appLog, "the start-up repeats itself"), 6u);
            EXPECT_EQ(CountLines(appLog, "the start-up repeats itself"), 3u);
            EXPECT_NE(appLog.find("RuntimeError: no start today"), std::string::npos);
        }
    }
}

// A run of one line at the end of a log when the window is closed: the
// close ends both logs, the open line of each too, and the whole run is in
// the quest log, the folded part as its count.
TEST_F(GameProcess, AClosedGameEndsItsLogsWithTheRepeatsCounted) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    {
        // The tutorial card is the last scene the first start loads, so the
        // run is the quest log's last line when the window closes.
        std::ofstream f(root / "run" / "scripts" / "UI_TUTORIAL_MSG_BOX.py", std::ios::app);
        f << "\n\nimport orv\n"
             "_card_setup = UI_TUTORIAL_MSG_BOX.SCENE_SETUP\n\n\n"
             "def _repeating_setup(self):\n"
             "    _card_setup(self)\n"
             "    for _ in range(6):\n"
             "        orv.EventScriptObjectiveReached('the same objective')\n"
             "    print('FIXTURE: objectives reported')\n\n\n"
             "UI_TUTORIAL_MSG_BOX.SCENE_SETUP = _repeating_setup\n";
    }
    TResult r = RunClosed(root / "run", {"FIXTURE: objectives reported"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const std::string questLog = ReadWholeFile(UserFolder() / "QuestLog.html");
    const std::string line = "Script objective reached: the same objective";
    EXPECT_EQ(CountWritten(questLog, line), 6u) << questLog;
    // Three shown, and three counted: the last one, still open at the
    // close, is ended by it and counted with the others.
    EXPECT_EQ(CountLines(questLog, line), 3u);
    EXPECT_TRUE(EndsWith(questLog, std::string("Previous line repeated 3 more times\n") + kLogTail)) << questLog;
    EXPECT_TRUE(EndsWith(ReadWholeFile(UserFolder() / "AppLog.html"), kLogTail));
}

// Killed at once (SIGKILL) right after a run of one line: the log holds
// every line written, the last one of the run too, with the folded ones
// counted.
TEST_F(GameProcess, AKilledGameLeavesItsLogCompleteUpToTheLastLine) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    {
        std::ofstream f(root / "run" / "scripts" / "pystartup.py", std::ios::app);
        f << "\nimport os as _os, signal as _signal\n"
             "for _ in range(10):\n"
             "    print('the start-up repeats itself')\n"
             "_os.kill(_os.getpid(), _signal.SIGKILL)\n";
    }
    const std::string script = std::string("\"") + ORV_GAME_BINARY + "\" & p=$!;" +
                               WaitWhile("kill -0 $p 2>/dev/null", 120) + " kill -9 $p 2>/dev/null; wait $p";
    TResult r = RunOnDisplay(script, root / "run", "1600x900x24");
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 128 + SIGKILL);  // the shell's status of a killed child
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_EQ(CountWritten(appLog, "the start-up repeats itself"), 10u) << appLog;
    // Three shown, six counted and the last one, cut off by the kill.
    EXPECT_EQ(CountLines(appLog, "the start-up repeats itself"), 4u);
    EXPECT_NE(appLog.find("Previous line repeated 6 more times"), std::string::npos);
    EXPECT_TRUE(EndsWith(appLog, "the start-up repeats itself"));
}

namespace {

// The hall's mirror (data/locations/KESTRA/HALL/widgets.xml) and the clip's
// pictures: the centres of the four bands, and the middle for the last frame.
std::string MirrorArguments() {
    const int x = 900, y = 120, w = 320, h = 176;
    auto point = [](int px, int py, ClipPattern::TRgb c) {
        return std::to_string(px) + "," + std::to_string(py) + "," + std::to_string(c.r) + "," +
               std::to_string(c.g) + "," + std::to_string(c.b);
    };
    std::string args;
    for (unsigned band = 0; band < 4; ++band)
        args += " --band " + point(x + int(ClipPattern::BandCentreX(band, w)), y + int(ClipPattern::BandCentreY(h)),
                                   ClipPattern::kBands[band]);
    return args + " --last " + point(x + w / 2, y + h / 2, ClipPattern::kLastFrame);
}

// The hall's animators: the moth at its path's end (1150, 520), the flame's
// last frame (#ffc020) over the lamp, the window (310,130 to 550,310) rippling
// after a click while the wall below it stands still.
std::string AnimatorArguments() {
    return " --moth 1150,520,232,232,248 --flame 680,284,255,192,32 --ripple-click 430,220"
           " --ripple 320,140,540,300 --still 330,315,540,350";
}

// The hall's particles: the lamp's glow rising above its flame (emitted at
// 680, 210), the cellar door's glitter (the door is 30,380 to 130,560), and
// the embers from the hearth (620,540 to 780,650, below the lamp), whose
// region must come back to the scene without them.
std::string ParticleArguments() {
    return " --glow 620,112,740,228 --door 40,400,120,540 --embers-click 700,610 --embers 600,470,800,560";
}

// Each of lines in text, in this order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing after position " << at << ": " << line << "\n" << text;
        at = found + line.size();
    }
}

} // namespace

// The first stage of the sample game as a player sees it, in the default
// full-screen mode: the logo, a click, the fade to the hall with the clip in
// its mirror, a click on the lamp, the clip's end, the window closed.
TEST_F(GameProcess, PlaysTheFirstStageOfTheSampleGame) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    DriveSampleGame(MirrorArguments() + AnimatorArguments() + ParticleArguments());
    EXPECT_TRUE(fs::exists(Shots() / "logo.png"));
    EXPECT_TRUE(fs::exists(Shots() / "hall.png"));

    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    const std::vector<std::string> inOrder = {
        "Change scene ui/inv requested",
        "Change scene misc/2logo requested",
        "Change scene ui/cursor requested",
        "Change scene ui/cursor",
        "Change scene ui/inv",
        "Change scene misc/2logo\n",
        "Change scene misc/2logo -&gt; kestra/hall requested",
        "Change scene misc/2logo -&gt; kestra/hall\n",
        "lamp clicked 1",
        "hearth clicked",
    };
    // The clip's end reaches the script once.
    auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t p = appLog.find(text); p != std::string::npos; p = appLog.find(text, p + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(1u, count("stop anim with name hall_mirror"));
    EXPECT_EQ(1u, count("KESTRA_HALL: hall_mirror finished"));
    // The lamp's glow and the burst of embers (once more for a click sent
    // again after a lost one): the particle systems built from the hall's
    // file each say so.
    EXPECT_GE(count("New particle system created"), 2u);
    EXPECT_EQ(count("New particle system created"), count("New group added into the particle system"));
    ExpectInOrder(appLog, inOrder);
    // The logo loads once, though it is requested twice at start-up.
    EXPECT_EQ(appLog.find("Loaded scene id=misc/2logo"), appLog.rfind("Loaded scene id=misc/2logo"));
    EXPECT_EQ(appLog.find("Window deactivated"), std::string::npos);
}

// The hall's quest line played through the window: the door stays shut until
// the candle's quest is done, then the door's marker shows, the door opens
// the study and the study's back widget returns to the hall. Then the items:
// the oil can picked into the strip's first cell, dropped on the floor (it
// flies back, a hint shows), picked again and cancelled with the right
// button; the coins merged into their group; the map halves joined in the
// study; the can used on the music box, which opens, and its cell emptied.
TEST_F(GameProcess, PlaysTheHallsQuestLine) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    const fs::path questLog = UserFolder() / "QuestLog.html";
    DriveSampleGame(" --quest-log \"" + questLog.string() + "\" --inventory");
    const std::string quests = ReadWholeFile(questLog);
    ExpectInOrder(quests, {"Loaded quests for data/locations/KESTRA: 18",
                           "Quest start: Light the candle -- Quest=",
                           "Quest completed: Light the candle -- Quest=",
                           "Quest start: Visit the study -- Quest=",
                           "Quest completed: Visit the study -- Quest="});
    ExpectInOrder(quests, {"Used: Item=1a00", "Quest completed: Oil the music box -- Quest="});
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    ExpectInOrder(appLog, {"New item by guid added: 1a000001-0000-4000-8000-000000000001", "picked oilcan",
                           "Begin Drag: Item oilcan ItemWidget", "Item fly from ",
                           "Begin Drag: Item oilcan ItemWidget", "Item fly from ", "picked coin1",
                           "Main group item added: coins", "picked map_right", "Begin Drag: Item map_left ItemWidget",
                           "Composite item built: map", "Begin Drag: Item oilcan ItemWidget",
                           "KESTRA_STUDY: music box open"});
    // The group item forms once a second coin is in the strip, before or after
    // the third is picked, as the strip's flights allow.
    ExpectInOrder(appLog, {"picked coin1", "picked coin2", "picked coin3", "picked map_right"});
    EXPECT_EQ(appLog.find("Script error"), std::string::npos);
    EXPECT_EQ(appLog.find("can't get ui scene"), std::string::npos);
    EXPECT_TRUE(fs::exists(Shots() / "hint.png"));
}

// The hall's chest played through the window: its close-up opens centred
// above the interface's label over a darkening backdrop, with its frame and
// close button; the key dropped beside the lock goes back, dropped on the
// lock it stays there; the close button closes the close-up and the hall
// shows again; opened once more, the key is still in the lock.
TEST_F(GameProcess, OpensUsesAndClosesTheChestCloseUp) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    DriveSampleGame(" --chest");
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    ExpectInOrder(appLog, {"KESTRA_HALL: chest opened",
                           "Change scene kestra/hall_chest requested",
                           "CInfoStorage: depends.xml - Loaded 2 records",
                           "KESTRA_HALL_CHEST: SCENE_SETUP",
                           "KESTRA_HALL_CHEST: POCKET_FRAME_SET 0,0 500x300",
                           "KESTRA_HALL_CHEST: key dropped beside the lock",
                           "KESTRA_HALL_CHEST: key dropped on the lock",
                           "Closing pocket",
                           "KESTRA_HALL_CHEST: CLOSE_POCKET",
                           "KESTRA_HALL_CHEST: SCENE_UNLOAD",
                           "KESTRA_HALL_CHEST: SCENE_SETUP"});
    // The backdrop, the close button and every decoration found their
    // textures, and the interface its label.
    EXPECT_EQ(appLog.find("texture 6b10be8a-3de7-45d7-b207-e0804b41ef33 not found"), std::string::npos);
    EXPECT_EQ(appLog.find("decoration texture"), std::string::npos);
    EXPECT_EQ(appLog.find("of close_btn not found"), std::string::npos);
    EXPECT_EQ(appLog.find("no inventory_label"), std::string::npos);
    EXPECT_TRUE(fs::exists(Shots() / "chest_closed.png"));
}

// The attic's search played through the window: the list rows drawn above
// the panel (the plug's and the drawer's in the locked colour until they
// are opened), the row of the two candles reads "2x Candle" until one is
// taken and is struck through the middle of its letters by its marker once
// both are, the taken candle flies off, the drawer shows the ring, the plug
// on the socket shows the bulb; the last find completes the scene and its
// quest, the hint button's line then leaves the struck rows as they were,
// the study then
// shows its trophy, and the attic entered again keeps the found objects
// gone. Then the study's bookcase: the rows are empty, two clicks take a
// pair on the shelf, and the jars' counter, drawn at the top, falls with
// each jar and is gone after the last.
TEST_F(GameProcess, PlaysTheAtticSearch) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    const fs::path questLog = UserFolder() / "QuestLog.html";
    DriveSampleGame(" --quest-log \"" + questLog.string() + "\" --attic --sets");
    ExpectInOrder(ReadWholeFile(questLog), {"Quest start: Visit the attic -- Quest=",
                                            "Quest completed: Visit the attic -- Quest=",
                                            "Scene/Minigame completed: Scene=",
                                            "Quest completed: Search the attic -- Quest="});
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    // The hint marks something in each of the three searches while something
    // is left to find; asked once more in the finished attic, nothing.
    ExpectInOrder(appLog, {"KESTRA_ATTIC: hint marks ", "KESTRA_SHELF: hint marks ", "KESTRA_JARS: hint marks "});
    const size_t nothing = appLog.find("hint marks nothing");
    ASSERT_NE(nothing, std::string::npos);
    EXPECT_EQ(appLog.find("hint marks nothing", nothing + 1), std::string::npos);
    EXPECT_EQ(appLog.compare(nothing - 14, 14, "KESTRA_ATTIC: "), 0);
    EXPECT_GT(nothing, appLog.find("KESTRA_ATTIC: found bulb"));
    ExpectInOrder(appLog, {"KESTRA_ATTIC: rows ", "2x Candle", "KESTRA_ATTIC: found candle",
                           "KESTRA_ATTIC: found bulb", "KESTRA_STUDY: attic trophy shown"});
    EXPECT_TRUE(fs::exists(Shots() / "candle_flight.png"));
    // Then the bookcase: a pair taken on the shelf, the jars' counter falls and hides.
    ExpectInOrder(appLog, {"KESTRA_JARS: counter Find 5 more jars", "KESTRA_JARS: counter Find 1 more jar",
                           "KESTRA_JARS: counter hidden"});
}

// The hall's lockbox and keeper played through the window: the lockbox's
// question answered with yes opens the mini-game, whose help button shows
// its rule and which is won with its three tiles, or at once with the
// interface's pink skip button (the playthrough skips it with the red one);
// the game is reported completed and the player is back in the hall; the
// keeper's two lines take two clicks and the dialog closes; talked to
// again, he points at the chest, or, when its key was turned before all
// this, at what the task panel still names.
struct TLockboxWin {
    const char* name;
    const char* args;      // the driver's --skip (the button that wins it; none: the tiles) and --chest-first
    const char* reminder;  // what the keeper says after the talk
    std::vector<std::string> lines;
};

class LockboxAndKeeper : public GameProcess, public ::testing::WithParamInterface<TLockboxWin> {};

TEST_P(LockboxAndKeeper, PlaysTheLockboxAndTheKeeper) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    if (!fs::is_directory(root / "run" / "data" / "locations" / "UI" / "YES_NO_BOX"))
        GTEST_SKIP() << "no yes/no box in the sample game";
    fs::create_directories(Shots());
    const fs::path questLog = UserFolder() / "QuestLog.html";
    const std::string driver = (fs::path(ORV_DRIVE_GAME).parent_path() / "drive_dialogs.py").string();
    std::string args = " --log \"" + (UserFolder() / "AppLog.html").string() + "\" --quest-log \"" +
                       questLog.string() + "\" --out \"" + Shots().string() + "\"";
    args += std::string(" --reminder ") + GetParam().reminder + " " + GetParam().args;
    const std::string script = std::string("\"") + ORV_GAME_BINARY + "\" & p=$!; /usr/bin/python3 \"" + driver +
                               "\"" + args + " >&2; echo $? > \"" + (root / "drive.status").string() + "\";" +
                               BoundedWaitForGame();
    TResult r = RunOnDisplay(script, root / "run", "1366x768x24", false, {{"QUILLMOOR_LOGO_TIME_MS", "600000"}});
    EXPECT_EQ(ReadWholeFile(root / "drive.status"), "0\n") << "see the step on standard error";
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    ExpectInOrder(appLog, GetParam().lines);
    ExpectInOrder(appLog, {"KESTRA_LOCKBOX: MINIGAME_FINISHED", "Change scene kestra/lockbox -&gt; kestra/hall\n",
                           "KESTRA_HALL: keeper clicked", "active dialog talk-quest 0c000012-0000-4000-8000-000000000012",
                           "dialog ready to close", std::string("KESTRA_KEEPER: Keeper reminds ") + GetParam().reminder});
    ExpectInOrder(ReadWholeFile(questLog), {"Quest start: Open the lockbox -- Quest=", "Scene/Minigame completed: Scene=0a59",
                                            "Quest completed: Open the lockbox -- Quest=",
                                            "Quest completed: Greet the keeper -- Quest=",
                                            "Quest completed: Hear of the lockbox -- Quest="});
}

INSTANTIATE_TEST_SUITE_P(
    Hall, LockboxAndKeeper,
    ::testing::Values(TLockboxWin{"Tiles", "", "LOCKBOX_OPEN",
                                  {"KESTRA_HALL: lockbox clicked", "SKIP_STARTED", "KESTRA_LOCKBOX: MINIGAME_ACTIVATED",
                                   "KESTRA_LOCKBOX: help", "KESTRA_LOCKBOX: tile 3", "KESTRA_LOCKBOX: MINIGAME_FINISHED"}},
                      TLockboxWin{"SkipButton", "--skip btn_skip", "LOCKBOX_OPEN",
                                  {"KESTRA_HALL: lockbox clicked", "SKIP_STARTED", "KESTRA_LOCKBOX: MINIGAME_ACTIVATED",
                                   "KESTRA_LOCKBOX: help", "UI_INV: skip btn_skip", "KESTRA_LOCKBOX: skipped",
                                   "UI_INV: HIDE_SKIP", "KESTRA_LOCKBOX: MINIGAME_FINISHED"}},
                      TLockboxWin{"ChestFirst", "--chest-first", "CHEST_OPEN",
                                  {"KESTRA_HALL_CHEST: key dropped on the lock", "KESTRA_HALL_CHEST: SCENE_UNLOAD",
                                   "KESTRA_HALL: lockbox clicked", "KESTRA_LOCKBOX: tile 3",
                                   "KESTRA_LOCKBOX: MINIGAME_FINISHED"}}),
    [](const ::testing::TestParamInfo<TLockboxWin>& info) { return std::string(info.param.name); });

// "Change player" pressed on the options panel while the keeper talks (the
// panel's button stays reachable above his window), making Player2, through
// the window (drive_dialogs.py --new-player-in-talk): the panel closes with the change,
// the new player's hall shows its tutorial card until a click of his own,
// and then the hint button's line shows, although the keeper's dialog, which
// had put the line away, went without its unload.
TEST_F(GameProcess, ANewPlayerMadeDuringTheKeepersTalkKeepsTheHintLineAndTheCard) {
    if (!CopySampleGame() || !fs::exists(root / "run/data/locations/MISC/OPTIONS/scene.xml"))
        GTEST_SKIP() << "no options panel in the sample game";
    fs::create_directories(Shots());
    const std::string driver = (fs::path(ORV_DRIVE_GAME).parent_path() / "drive_dialogs.py").string();
    const std::string script = std::string("\"") + ORV_GAME_BINARY + "\" & p=$!; /usr/bin/python3 \"" + driver +
                               "\" --new-player-in-talk --log \"" + (UserFolder() / "AppLog.html").string() +
                               "\" --quest-log \"" + (UserFolder() / "QuestLog.html").string() + "\" --out \"" +
                               Shots().string() + "\" >&2; echo $? > \"" + (root / "drive.status").string() + "\";" +
                               BoundedWaitForGame();
    TResult r = RunOnDisplay(script, root / "run", "1366x768x24", false, {{"QUILLMOOR_LOGO_TIME_MS", "600000"}});
    EXPECT_EQ(ReadWholeFile(root / "drive.status"), "0\n") << "see the step on standard error";
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    ExpectInOrder(appLog, {"KESTRA_KEEPER: SCENE_SETUP", "UI_INV: hint line away", "MISC_OPTIONS: SCENE_SETUP",
                           "UI_INV: CHANGE_PLAYER", "UI_INV: hint line back", "MISC_OPTIONS: player Player2",
                           "MISC_OPTIONS: closed with the change", "KESTRA_HALL: tutorial shown", "UI_INV: hint True"});
    EXPECT_EQ(appLog.find("Script error"), std::string::npos);
    EXPECT_NE(ReadWholeFile(UserFolder() / "QuillmoorGame.ini").find("last_player=\"Player2\""), std::string::npos);
}

// The saved game across runs: the first run makes the profile "Player",
// completes the candle quest, picks the items and opens the study's music
// box with the oil can; the second starts where the player left, in the
// study with the music box open and the strip as it was left, the candle
// still lit, without the quest again; a save changed outside the game is
// kept aside as "Player.prog.bad" and the hall shows its notice.
TEST_F(GameProcess, ResumesWhereThePlayerLeft) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    const fs::path save = UserFolder() / "Player.prog";
    DriveSavesRound("play", false);
    std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_NE(appLog.find("New game recreated for player Player"), std::string::npos);
    EXPECT_NE(appLog.find("Game saved for player Player"), std::string::npos);
    ASSERT_TRUE(fs::exists(save));
    EXPECT_NE(ReadWholeFile(UserFolder() / "QuillmoorGame.ini").find("last_player=\"Player\""), std::string::npos);
    ExpectInOrder(ReadWholeFile(UserFolder() / "QuestLog.html"),
                  {"Quest completed: Light the candle -- Quest=", "Used: Item=1a00",
                   "Quest completed: Oil the music box -- Quest="});

    DriveSavesRound("resume", true);
    appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_NE(appLog.find("MISC_2LOGO: leaving for kestra/study"), std::string::npos);
    // The strip rebuilt from the save, in the order left: the coins, the
    // left and the right map half; the used oil can is gone, nothing was
    // picked again, and the study opened its music box from its flag.
    ExpectInOrder(appLog, {"Item widgets syncronization",
                           "New inventory widget guid generated: ", " for item 1a000002-0000-4000-8000-000000000002",
                           "New inventory widget guid generated: ", " for item 1a000007-0000-4000-8000-000000000007",
                           "New inventory widget guid generated: ", " for item 1a000008-0000-4000-8000-000000000008",
                           "KESTRA_STUDY: SCENE_SETUP", "KESTRA_STUDY: music box open"});
    EXPECT_EQ(appLog.find("for item 1a000001-0000-4000-8000-000000000001"), std::string::npos);
    EXPECT_EQ(appLog.find("New item by guid added: "), std::string::npos);
    EXPECT_EQ(appLog.find("Can't read existing saved gamme"), std::string::npos) << appLog;
    EXPECT_EQ(appLog.find("corrupted"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(UserFolder() / "QuestLog.html").find("Light the candle"), std::string::npos);

    // One digit after the digest changed, as an editor would.
    std::string bytes = ReadWholeFile(save);
    const size_t digit = bytes.find("serialization::archive 6 10") + 23;
    ASSERT_LT(digit, bytes.size());
    bytes[digit] = '7';
    {
        std::ofstream(save, std::ios::binary | std::ios::trunc) << bytes;
    }
    DriveSavesRound("notice", false);
    appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    ExpectInOrder(appLog, {"ERR Save file is corrupted: " + save.string(),
                           "Can't read existing saved gamme. New game recreated for player Player",
                           "Damaged save kept as Player.prog.bad", "KESTRA_HALL: load error notice"});
    EXPECT_EQ(ReadWholeFile(UserFolder() / "Player.prog.bad"), bytes);
    EXPECT_TRUE(fs::exists(save));  // the new game's own file
}

// Player's save in the per-user folder, made from the golden example game by
// make_save.py with its arguments, and the settings that make Player the
// last player.
void PutPlayersSave(const fs::path& userFolder, const std::string& args) {
    fs::create_directories(userFolder);
    std::ofstream(userFolder / "QuillmoorGame.ini") << "<Config conf_version=\"10\" last_player=\"Player\"/>";
    const std::string make = "/usr/bin/python3 \"" + std::string(ORV_MAKE_SAVE) + "\" \"" +
                             (userFolder / "Player.prog").string() + "\" " + args;
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
}

// Saved locations that name something the game cannot load: the folder of
// a location (its quests and strings, no scene), and a name with "*" (the
// scene's loader looks it up as it is). Each is forgotten with its line, the
// logo goes on to the first scene, and the game saved at the close no longer
// holds it: the next start does not come back.
TEST_F(GameProcess, ASavedLocationWithoutASceneIsForgotten) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    for (const std::string location : {"kestra", "kestra/hall*"}) {
        SCOPED_TRACE(location);
        fs::remove_all(UserFolder());
        PutPlayersSave(UserFolder(), "--location '" + location + "'");
        TResult r = RunClosed(root / "run",
                              {"Saved location " + location + " has no scene; the game starts at its first scene",
                               "MISC_2LOGO: leaving for KESTRA/HALL",
                               "Load animators/dragdrop/itemdrop from data/locations/kestra/hall"});
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.code, 0);
        const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
        EXPECT_EQ(appLog.find("-&gt; " + location + " requested"), std::string::npos);
        EXPECT_EQ(appLog.find("Can't read existing saved gamme"), std::string::npos);
        // The game saved at the close does not lead back there.
        const std::string save = ReadWholeFile(UserFolder() / "Player.prog");
        EXPECT_NE(save.find(" 6 Player "), std::string::npos);
        EXPECT_EQ(save.find(" " + std::to_string(location.size()) + " " + location + " "), std::string::npos);
    }
}

// A saved location that is a scene but no place to stand (a close-up, a
// menu, a dialog: loaded as the main scene, no way out of them), or the
// hall spelt otherwise than the game stores it (loaded without its
// script), is forgotten with its line at the start, which says which it
// was: the logo goes on to the first scene, the hall, with its script, and
// the save at the close names the hall.
// (The location, what its line says of it.)
using TRefusedLocation = std::pair<const char*, const char*>;
class NoPlaceToStand : public GameProcess, public ::testing::WithParamInterface<TRefusedLocation> {};

TEST_P(NoPlaceToStand, IsForgottenAtTheStart) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    const std::string location = GetParam().first;
    PutPlayersSave(UserFolder(), "--location '" + location + "'");
    TResult r = RunClosed(root / "run",
                          {"Saved location " + location + " " + GetParam().second +
                               "; the game starts at its first scene",
                           "MISC_2LOGO: leaving for KESTRA/HALL", "KESTRA_HALL: SCENE_SETUP", "UI_INV: GAME_SCENE_LOAD"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_EQ(appLog.find("Module import failed"), std::string::npos);
    EXPECT_EQ(appLog.find("Can't read existing saved gamme"), std::string::npos);
    const std::string save = ReadWholeFile(UserFolder() / "Player.prog");
    EXPECT_NE(save.find(" 11 kestra/hall "), std::string::npos);
    EXPECT_EQ(save.find(" " + std::to_string(location.size()) + " " + location + " "), std::string::npos);
}

std::string NoPlaceToStandName(const ::testing::TestParamInfo<TRefusedLocation>& info) {
    static const char* const kNames[] = {"CloseUp", "Menu", "Dialog", "TrailingSlash", "DoubleSlash", "DotFolder"};
    return kNames[info.index];
}

const char* const kNoPlace = "is no place to stand (a close-up, a dialog or a menu)";
const char* const kOtherSpelling = "is not spelt as the game stores a location";

INSTANTIATE_TEST_SUITE_P(GameProcess, NoPlaceToStand,
                         ::testing::Values(TRefusedLocation{"kestra/hall_chest", kNoPlace},
                                           TRefusedLocation{"misc/options", kNoPlace},
                                           TRefusedLocation{"kestra/keeper", kNoPlace},
                                           TRefusedLocation{"kestra/hall/", kOtherSpelling},
                                           TRefusedLocation{"kestra//hall", kOtherSpelling},
                                           TRefusedLocation{"./kestra/hall", kOtherSpelling}),
                         NoPlaceToStandName);

// The hall's set-up, held in the game copy until the file "go" appears in
// the game's folder: a close asked for meanwhile is seen only once the
// hall has loaded.
const char kHeldHallSetup[] =
    "\n"
    "import os as _os\n"
    "import time as _time\n"
    "_setup = KESTRA_HALL.SCENE_SETUP\n"
    "def _held_setup(self):\n"
    "    print('KESTRA_HALL: set-up held')\n"
    "    end = _time.monotonic() + 600\n"
    "    while not _os.path.exists('go') and _time.monotonic() < end:\n"
    "        _time.sleep(0.02)\n"
    "    _setup(self)\n"
    "KESTRA_HALL.SCENE_SETUP = _held_setup\n";

// A first start closed while the hall loads: the logo's unload saved the new
// player's game, and the hall then set the location and asked for its
// first-visit tutorial card in the same frame. The save at the close keeps
// the location (the game clock has not moved since the logo's save); the
// card, due a frame later, never showed, so the save does not count it as
// shown, and the next start goes on in the hall and shows it.
TEST_F(GameProcess, ACloseDuringASceneLoadKeepsWhatTheLoadChanged) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    AppendToHallScript(kHeldHallSetup);
    const std::string script = std::string("\"") + ORV_GAME_BINARY + "\" & p=$!; /usr/bin/python3 \"" +
                               ORV_CLOSE_WINDOW + "\" --wait 120 --log \"" +
                               (UserFolder() / "AppLog.html").string() +
                               "\" --line 'KESTRA_HALL: set-up held' >&2; echo $? > \"" +
                               (root / "close.status").string() + "\"; touch go;" + BoundedWaitForGame();
    TResult r = RunOnDisplay(script, root / "run", "1600x900x24");
    EXPECT_EQ(ReadWholeFile(root / "close.status"), "0\n") << "the window or the held set-up did not appear";
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const std::string firstLog = ReadWholeFile(UserFolder() / "AppLog.html");
    // The close came between the hall's ask and the card.
    EXPECT_NE(firstLog.find("KESTRA_HALL: tutorial asked"), std::string::npos);
    ASSERT_EQ(firstLog.find("UI_TUTORIAL_MSG_BOX: shown"), std::string::npos);
    std::string save = ReadWholeFile(UserFolder() / "Player.prog");
    EXPECT_NE(save.find(" 11 kestra/hall "), std::string::npos);
    EXPECT_EQ(save.find("tutorial_shown"), std::string::npos);

    r = RunClosed(root / "run", {"MISC_2LOGO: leaving for kestra/hall", "KESTRA_HALL: SCENE_SETUP",
                                 "KESTRA_HALL: tutorial shown", "UI_TUTORIAL_MSG_BOX: shown"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    save = ReadWholeFile(UserFolder() / "Player.prog");
    EXPECT_NE(save.find(" 11 kestra/hall "), std::string::npos);
    EXPECT_NE(save.find("tutorial_shown"), std::string::npos);
}

// The hall with twenty thousand more quests, each in a file of its own and
// each with its task text: they all start as the hall loads, the task
// panel lists them, and the game still answers the window's close.
TEST_F(GameProcess, AHallOfManyQuestsListsThemAndCloses) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    const int quests = 20000;
    const fs::path location = root / "run" / "data" / "locations" / "KESTRA";
    {
        std::ofstream strings(location / "strings" / "many.xml");
        strings << "<Strings>\n";
        for (int n = 1; n <= quests; ++n) {
            char uid[40];
            std::snprintf(uid, sizeof uid, "0e%06x-0000-4000-8000-000000000000", n);
            std::ofstream(location / "quests" / ("many" + std::to_string(n) + ".xml"))
                << "<Quest uid=\"" << uid << "\" id=\"many " << n
                << "\" vis=\"True\" scene=\"5a3e0002-0000-4000-8000-000000000002\" obj=\"script\" objparam=\"never\"/>";
            strings << "<String uid=\"" << uid << "\" type=\"TASK\" en=\"Task " << n << "\"/>\n";
        }
        strings << "</Strings>\n";
    }
    // The panel's line names the last of them, after the hall's own quest.
    TResult r = RunClosed(root / "run", {"MISC_2LOGO: leaving for KESTRA/HALL", "Task panel: Light the candle | ",
                                         " | Task " + std::to_string(quests)});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
}

// The inventory of a save at the save reader's bound on slots, each slot
// the oil can of the sample game: the interface builds a widget for every
// slot at the start, and the game reaches its scene and closes in time.
TEST_F(GameProcess, AnInventoryAtTheSlotBoundStarts) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    const int slots = 1000;  // kMaxInventorySlots of the save reader
    PutPlayersSave(UserFolder(), "--slots " + std::to_string(slots) + " --item 1a000001-0000-4000-8000-000000000001");
    TResult r = RunClosed(root / "run",
                          {"MISC_2LOGO: leaving for kestra/hall", "UI_INV: GAME_SCENE_LOAD"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_EQ(appLog.find("Damaged save"), std::string::npos);
    size_t widgets = 0;
    for (size_t p = appLog.find(" for item 1a000001-0000-4000-8000-000000000001"); p != std::string::npos;
         p = appLog.find(" for item 1a000001-0000-4000-8000-000000000001", p + 1))
        ++widgets;
    EXPECT_EQ(widgets, size_t(slots));
}

// A save at the slot bound whose slots hold the oil can and the two map
// halves over and over plays as any other: the strip shows its first
// cells one slot a cell, its right arrow scrolls it, the item in a cell is
// picked up and sent back, and the game closes on one request.
TEST_F(GameProcess, AnInventoryAtTheSlotBoundShowsScrollsAndDrags) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    PutPlayersSave(UserFolder(), "--slots 1000 --item 1a000001-0000-4000-8000-000000000001 --item "
                                 "1a000007-0000-4000-8000-000000000007 --item 1a000008-0000-4000-8000-000000000008");
    TResult r = DriveSavesRound("row", false);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_EQ(appLog.find("Damaged save"), std::string::npos);
    EXPECT_NE(appLog.find("Begin Drag: Item map_left ItemWidget"), std::string::npos);
}

// One slot more than the bound makes a damaged save: kept aside as
// "Player.prog.bad" with its reason, and a new game starts.
TEST_F(GameProcess, AnInventoryBeyondTheSlotBoundIsADamagedSave) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    PutPlayersSave(UserFolder(), "--slots 1001 --item 1a000001-0000-4000-8000-000000000001");
    const std::string bytes = ReadWholeFile(UserFolder() / "Player.prog");
    TResult r = RunClosed(root / "run",
                          {"SavedGame.LoadSnapshot: inventory of 1001 slots, more than 1000",
                           "Damaged save kept as Player.prog.bad", "MISC_2LOGO: leaving for KESTRA/HALL",
                           "UI_INV: GAME_SCENE_LOAD"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(ReadWholeFile(UserFolder() / "Player.prog.bad"), bytes);
    EXPECT_EQ(ReadWholeFile(UserFolder() / "AppLog.html").find("New inventory widget guid generated"),
              std::string::npos);
}

// Slots of items the game does not know: each is reported as it is read,
// the first few reports are written and the rest counted in one line.
TEST_F(GameProcess, RepeatedReportsOfASaveAreCounted) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    PutPlayersSave(UserFolder(), "--slots 1000 --item 1a0000ff-0000-4000-8000-0000000000ff");
    TResult r = RunClosed(root / "run", {"MISC_2LOGO: leaving for kestra/hall", "UI_INV: GAME_SCENE_LOAD"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    const std::string report =
        "Inventory: item 1a0000ff-0000-4000-8000-0000000000ff is not in the item tree; its slot is kept without a widget";
    ExpectInOrder(appLog, {report, report, report, "Previous line repeated 997 more times"});
    size_t reports = 0;
    for (size_t p = appLog.find(report); p != std::string::npos; p = appLog.find(report, p + 1))
        ++reports;
    EXPECT_EQ(reports, 3u);
}

// A save whose location names no scene of the game (an edited file, a game
// of another version) and the temporary files of a save and of the settings
// file cut short by a kill: the start removes both temporary files, forgets
// the location and the logo goes on to the game's first scene instead of
// asking for one that never comes. The copies of the save and of the
// settings beside them (a player's, a backup tool's), a damaged save the
// game kept and an unmarked temporary of an older version stay as they were.
TEST_F(GameProcess, AnUnknownSavedLocationStartsAtTheFirstScene) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    fs::create_directories(UserFolder());
    std::ofstream(UserFolder() / "QuillmoorGame.ini") << "<Config conf_version=\"10\" last_player=\"Player\"/>";
    std::ofstream(UserFolder() / "Player.prog.orv-tmp-Ab12Cd") << "cut short";
    std::ofstream(UserFolder() / "QuillmoorGame.ini.orv-tmp-Zz9Yy8") << "<Config conf_ver";
    const char* kept[] = {"Player.prog.backup",  "Player.prog.201224",       "Player.prog.copy01",
                          "Player2.prog.Saved1", "QuillmoorGame.ini.backup", "Player.prog.bad100",
                          "Player.prog.bak",     "QuillmoorGame.ini.old",    "Player.prog.Ab12Cd"};
    for (const char* name : kept)
        std::ofstream(UserFolder() / name) << "kept: " << name;
    // The first example game, made Player's, in a scene that does not exist.
    const std::string make =
        "/usr/bin/python3 -c 'import hashlib, sys\n"
        "a = open(sys.argv[1], \"rb\").read()[20:].replace(b\"0  4 Pl01\", b\"14 kestra/nowhere 6 Player\")\n"
        "d = hashlib.sha1(a).digest()\n"
        "open(sys.argv[2], \"wb\").write(b\"\".join(d[i:i + 4][::-1] for i in range(0, 20, 4)) + a)' \"" +
        std::string(ORV_SOURCE_DIR) + "/tests/quest/golden/example1.prog\" \"" +
        (UserFolder() / "Player.prog").string() + "\"";
    ASSERT_EQ(std::system(make.c_str()), 0);
    TResult r = RunClosed(root / "run", {"Saved location kestra/nowhere has no scene; the game starts at its first scene",
                                         "MISC_2LOGO: leaving for KESTRA/HALL",
                                         "Load animators/dragdrop/itemdrop from data/locations/kestra/hall"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_NE(appLog.find("Temporary save file removed: Player.prog.orv-tmp-Ab12Cd"), std::string::npos);
    EXPECT_EQ(appLog.find("Can't read existing saved gamme"), std::string::npos);
    EXPECT_FALSE(fs::exists(UserFolder() / "Player.prog.orv-tmp-Ab12Cd"));
    EXPECT_NE(appLog.find("Temporary save file removed: QuillmoorGame.ini.orv-tmp-Zz9Yy8"), std::string::npos);
    EXPECT_FALSE(fs::exists(UserFolder() / "QuillmoorGame.ini.orv-tmp-Zz9Yy8"));
    for (const char* name : kept) {
        EXPECT_EQ(ReadWholeFile(UserFolder() / name), std::string("kept: ") + name) << name;
        EXPECT_EQ(appLog.find(std::string("Temporary save file removed: ") + name), std::string::npos) << name;
    }
}

// A settings file naming a last player whose save file could never be
// written (a name too long for the file and its temporary file): the name
// is dropped at start, so the logo makes the default player "Player", and
// the game is saved for him as it goes on and as it quits.
TEST_F(GameProcess, ASettingsPlayerNoSaveCanCarryGivesWayToTheDefaultPlayer) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    fs::create_directories(UserFolder());
    const std::string name(250, 'n');
    std::ofstream(UserFolder() / "QuillmoorGame.ini") << "<Config conf_version=\"10\" last_player=\"" << name << "\"/>";
    // The logo's own unload no longer saves the new player's game (it was
    // built from the game it replaced): the close saves it.
    TResult r = RunClosed(root / "run", {"MISC_2LOGO: leaving for", "KESTRA_HALL: SCENE_SETUP"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_NE(appLog.find("Game saved for player Player"), std::string::npos);
    EXPECT_NE(appLog.find("QuillmoorGame.ini: Player name refused: " + name), std::string::npos);
    EXPECT_EQ(appLog.find("Game not saved"), std::string::npos);
    EXPECT_TRUE(fs::exists(UserFolder() / "Player.prog"));
    const std::string ini = ReadWholeFile(UserFolder() / "QuillmoorGame.ini");
    EXPECT_NE(ini.find("last_player=\"Player\""), std::string::npos) << ini;
}

namespace {

// Appended to the copied hall script: half a second after the hall is up,
// window mode is asked for through the option setter.
const char* const kWindowModeFixture = R"(

_hall_setup = KESTRA_HALL.SCENE_SETUP


def _ask_for_window():
    print("FIXTURE: switching to window mode")
    orv.OPT_SetFullScreen(False)
    print("FIXTURE: full screen %s" % orv.OPT_GetFullScreen())


def _window_setup(self):
    _hall_setup(self)
    orv.GetScene(orv.SCENELAYER.SCENE).CallLater(500, _ask_for_window)


KESTRA_HALL.SCENE_SETUP = _window_setup
)";

// Appended to the copied message box script: the box writes its text once
// it has laid it out.
const char* const kBoxTextFixture = R"(

import orv as _orv
import scenery as _scenery

_box_setup = UI_MSGBOX.SCENE_SETUP


def _write_text():
    text = _scenery.QueryWidget(_orv.SCENELAYER.POPUPS, "text_place")
    print("FIXTURE: box text: %s" % (text.GetText() if text is not None else None))


def _text_setup(self):
    _box_setup(self)
    _orv.GetScene(self.layer).CallLater(1, _write_text)


UI_MSGBOX.SCENE_SETUP = _text_setup
)";

} // namespace

// On a screen too small for the window (1366x768, where the game starts in
// full screen) the switch to window mode is refused: the game stays in full
// screen, and a message box over the hall says why, in the sample's text
// (drive_resolution.py looks at the box and its text in the window).
TEST_F(GameProcess, ARefusedWindowSwitchSaysWhyInABox) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    AppendToHallScript(kWindowModeFixture);
    std::ofstream(root / "run" / "scripts" / "UI_MSGBOX.py", std::ios::app) << kBoxTextFixture;
    DriveSampleGame("", ORV_DRIVE_RESOLUTION);

    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    ExpectInOrder(appLog, {"FIXTURE: switching to window mode", "FIXTURE: full screen True", "UI_MSGBOX: shown",
                           "FIXTURE: box text: This screen is too small for the game's window, so the game "
                           "stays in full screen.",
                           "UI_MSGBOX: closed"});
    EXPECT_EQ(appLog.find("F10 Toggle Fullscreen"), std::string::npos);
    EXPECT_EQ(appLog.find("no string table"), std::string::npos);
    EXPECT_EQ(appLog.find("Script error"), std::string::npos);
}

// A hall that saves in a loop, killed with SIGKILL at seeded random moments
// round after round: the save file always verifies, and the next start reads
// it (never "corrupted", never a new game) and goes on from its counter.
TEST_F(GameProcess, SavesSurviveBeingKilled) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    {
        std::ofstream hall(root / "run" / "scripts" / "KESTRA_HALL.py", std::ios::trunc);
        hall << "import orv\n"
                "class KESTRA_HALL:\n"
                "    def __init__(self, layer):\n"
                "        self.layer = layer\n"
                "    def SCENE_SETUP(self):\n"
                "        self.scene = orv.GetScene(self.layer)\n"
                "        self.n = int(self.scene.GetString('counter') or '0')\n"
                "        print('SAVE LOOP START %d' % self.n)\n"
                "        self.scene.CallLater(20, self.Tick)\n"
                "    def Tick(self):\n"
                "        self.n += 1\n"
                "        self.scene.SetString('counter', str(self.n))\n"
                "        orv.SaveGame()\n"
                "        print('SAVE LOOP %d' % self.n)\n"
                "        self.scene.CallLater(20, self.Tick)\n";
    }
    const std::string script = std::string("/usr/bin/python3 \"") + ORV_KILL_SAVES + "\" --game \"" +
                               ORV_GAME_BINARY + "\" --run \"" + (root / "run").string() + "\" --log \"" +
                               (UserFolder() / "AppLog.html").string() + "\" --save \"" +
                               (UserFolder() / "Player.prog").string() + "\" --rounds 8 --seed 20";
    TResult r = RunOnDisplay(script, root / "run", "1366x768x24", false, {{"QUILLMOOR_LOGO_TIME_MS", "1"}});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0) << "see the round on standard error";
}

namespace {

// A player change made by the game, and the log line after which the game
// is killed.
struct TKilledChange {
    const char* name;
    const char* hallFixture;  // appended to the copied hall script
    const char* line;
    const char* player;       // the settings' last player then
};

// The settings name a player only once that player's game is on disk.
const TKilledChange kKilledChanges[] = {
    // The first start: the logo makes the profile "Player" on its way to
    // the hall, where nothing more is saved until the hall is left.
    {"TheLogosFirstProfile", "", "KESTRA_HALL: SCENE_SETUP", "Player"},
    // A delayed call of the hall changes to a new player.
    {"ADelayedCallsNewPlayer",
     "\n_fixture_setup = KESTRA_HALL.SCENE_SETUP\n"
     "def _fixture_change():\n"
     "    orv.ChangePlayer('Player2', orv.DIFFICULTY.NORMAL)\n"
     "    print('FIXTURE: changed to Player2')\n"
     "def _fixture_hall_setup(self):\n"
     "    _fixture_setup(self)\n"
     "    if orv.GetConfigPlayer() == 'Player':\n"
     "        orv.GetScene(self.layer).CallLater(200, _fixture_change)\n"
     "KESTRA_HALL.SCENE_SETUP = _fixture_hall_setup\n",
     "FIXTURE: changed to Player2", "Player2"},
};

void PrintTo(const TKilledChange& c, std::ostream* os) { *os << c.name; }

class KilledAfterAChange : public GameProcess, public ::testing::WithParamInterface<TKilledChange> {};

} // namespace

// Killed (SIGKILL) right after a player change, the game leaves the
// settings naming the new player and that player's save on disk, whole.
TEST_P(KilledAfterAChange, LeavesTheNewPlayersSaveOnDisk) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    const TKilledChange& c = GetParam();
    AppendToHallScript(c.hallFixture);
    const fs::path log = UserFolder() / "AppLog.html";
    const fs::path save = UserFolder() / (std::string(c.player) + ".prog");
    // The save's first 20 bytes are the SHA-1 of the rest, each result word
    // least significant byte first.
    const std::string verify =
        "import hashlib, sys\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "h = hashlib.sha1(d[20:]).digest()\n"
        "sys.exit(0 if len(d) >= 20 and d[:20] == b''.join(h[i:i + 4][::-1] for i in range(0, 20, 4)) else 1)\n";
    const std::string script =
        std::string("\"") + ORV_GAME_BINARY + "\" & p=$!;" +
        WaitWhile("! grep -q '" + std::string(c.line) + "' \"" + log.string() + "\" 2>/dev/null", 120) +
        " grep -q '" + c.line + "' \"" + log.string() + "\" && echo logged > \"" + (root / "logged").string() +
        "\"; kill -9 $p; wait $p; /usr/bin/python3 -c \"" + verify + "\" \"" + save.string() + "\"; echo $? > \"" +
        (root / "verify.status").string() + "\"";
    TResult r = RunOnDisplay(script, root / "run", "1366x768x24", false, {{"QUILLMOOR_LOGO_TIME_MS", "1"}});
    EXPECT_TRUE(r.exited);
    ASSERT_EQ(ReadWholeFile(root / "logged"), "logged\n") << "the change was not seen in the log";
    const std::string ini = ReadWholeFile(UserFolder() / "QuillmoorGame.ini");
    EXPECT_NE(ini.find(std::string("last_player=\"") + c.player + "\""), std::string::npos) << ini;
    EXPECT_TRUE(fs::exists(save)) << save;
    EXPECT_EQ(ReadWholeFile(root / "verify.status"), "0\n") << save << " does not verify";
}

INSTANTIATE_TEST_SUITE_P(GameProcess, KilledAfterAChange, ::testing::ValuesIn(kKilledChanges),
                         [](const ::testing::TestParamInfo<TKilledChange>& info) { return std::string(info.param.name); });

namespace {

// Appended to the copied hall script: the first time the hall opens, its
// set-up switches to window mode through the option setter; every later
// set-up writes whether its process was started with "--restart".
const char* const kToggleFixture = R"(

import os as _os

_hall_setup = KESTRA_HALL.SCENE_SETUP


def _toggle_setup(self):
    _hall_setup(self)
    if not _os.path.exists("toggled"):
        open("toggled", "w").close()
        print("FIXTURE: switching to window mode")
        orv.OPT_SetFullScreen(False)
        print("FIXTURE: still running after the switch")
    else:
        args = open("/proc/self/cmdline", "rb").read().split(b"\0")
        print("FIXTURE: hall again, restarted=%s" % (b"--restart" in args))


KESTRA_HALL.SCENE_SETUP = _toggle_setup
)";

} // namespace

// The window-mode switch saves the settings and the game, starts a new copy
// with "--restart" and ends with exit code 0; the new copy opens in the new
// mode at the scene the player was in.
TEST_F(GameProcess, FullScreenSwitchRestartsAtTheSameScene) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    const fs::path runtime = PrepareFullScreenStart(kToggleFixture);
    // The old process's status, then the new one is closed once it is at the hall.
    const std::string script =
        std::string("\"") + ORV_GAME_BINARY + "\"; echo $? > \"" + (root / "old.status").string() +
        "\"; /usr/bin/python3 \"" + ORV_CLOSE_WINDOW + "\" --wait 120 --log \"" +
        (UserFolder() / "AppLog.html").string() + "\" --line 'FIXTURE: hall again, restarted=True' >&2; echo $? > \"" +
        (root / "close.status").string() + "\";" +
        WaitWhile(std::string("pgrep -f -x \"") + ORV_GAME_BINARY + " --restart\" >/dev/null", 120);
    TResult r = RunOnDisplay(script, root / "run", "1600x900x24", false,
                             {{"XDG_RUNTIME_DIR", runtime.string()}, {"QUILLMOOR_LOGO_TIME_MS", "1"}});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(ReadWholeFile(root / "old.status"), "0\n");
    EXPECT_EQ(ReadWholeFile(root / "close.status"), "0\n") << "the new process did not reach the hall";

    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_NE(appLog.find("FIXTURE: hall again, restarted=True"), std::string::npos);
    // The new process went straight to the hall: no logo.
    EXPECT_EQ(appLog.find("MISC_2LOGO: SCENE_SETUP"), std::string::npos);
    const std::string ini = ReadWholeFile(UserFolder() / "QuillmoorGame.ini");
    EXPECT_NE(ini.find("fullscreen=\"False\""), std::string::npos) << ini;
    // The restart scene is used once and cleared.
    EXPECT_EQ(ini.find("_restartscene"), std::string::npos) << ini;
    EXPECT_TRUE(fs::exists(UserFolder() / "Player.prog"));
}

// A restart that cannot happen (the restart lock cannot be opened) logs the
// error; the device is already closed, so the game ends through its ordinary
// shut-down, without touching the closed device, and keeps what it saved.
TEST_F(GameProcess, RefusedRestartEndsTheGameCleanly) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    const fs::path runtime = PrepareFullScreenStart(kToggleFixture);
    // A folder where the lock file should be: it cannot be opened for writing.
    fs::create_directories(runtime / "Orv_RESTART_5c2e9a41d07b4f3e8a16c93b2f70d4e8");
    const std::string script = std::string("exec \"") + ORV_GAME_BINARY + "\"";
    TResult r = RunOnDisplay(script, root / "run", "1600x900x24", false,
                             {{"XDG_RUNTIME_DIR", runtime.string()}, {"QUILLMOOR_LOGO_TIME_MS", "1"}});
    EXPECT_TRUE(r.exited);
    EXPECT_FALSE(r.signaled);
    EXPECT_EQ(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    ExpectInOrder(appLog, {"FIXTURE: switching to window mode", "F10 Toggle Fullscreen",
                           "Fullscreen toggle restart - something went wrong",
                           "FIXTURE: still running after the switch"});
    std::string ini = ReadWholeFile(UserFolder() / "QuillmoorGame.ini");
    EXPECT_NE(ini.find("fullscreen=\"False\""), std::string::npos) << ini;
    for (char& c : ini)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The next start resumes at the hall.
    EXPECT_NE(ini.find("_restartscene=\"kestra/hall\""), std::string::npos) << ini;
    EXPECT_TRUE(fs::exists(UserFolder() / "Player.prog"));
}

namespace {

// Appended to the copied hall script: the hall's set-up sends the new copy
// the switch starts to a folder of its own (an empty game folder, another
// per-user folder), so that this copy's logs stay as its end left them; the
// new copy halts at once for want of a game.
const char* const kToggleElsewhereFixture = R"(

import os as _os

_hall_setup = KESTRA_HALL.SCENE_SETUP


def _toggle_setup(self):
    # The switch ends this copy inside this call: what only the running
    # frame holds is never freed, so the folder's name is kept by the module.
    global elsewhere
    _hall_setup(self)
    elsewhere = _os.path.abspath("../elsewhere")
    _os.makedirs(elsewhere + "/game", exist_ok=True)
    _os.environ["XDG_DATA_HOME"] = elsewhere + "/share"
    _os.chdir(elsewhere + "/game")
    print("FIXTURE: switching to window mode")
    orv.OPT_SetFullScreen(False)


KESTRA_HALL.SCENE_SETUP = _toggle_setup
)";

// The text before a log's tail, or a note that the tail is missing.
std::string BeforeTail(const std::string& log) {
    const std::string tail = "</PRE></BODY></HTML>";
    if (log.size() < tail.size() || log.compare(log.size() - tail.size(), tail.size(), tail) != 0)
        return "no tail: ..." + log.substr(log.size() - std::min<size_t>(log.size(), 200));
    return log.substr(0, log.size() - tail.size());
}

} // namespace

// The full-screen switch ends the old copy with std::exit, its application
// still standing: both of its logs are closed all the same, each with its
// last line ended and its tail.
TEST_F(GameProcess, FullScreenSwitchClosesBothLogsOfTheOldCopy) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    const fs::path runtime = PrepareFullScreenStart(kToggleElsewhereFixture);
    const std::string script = std::string("\"") + ORV_GAME_BINARY + "\"; echo $? > \"" +
                               (root / "old.status").string() + "\";" +
                               WaitWhile(std::string("pgrep -f -x \"") + ORV_GAME_BINARY + " --restart\" >/dev/null", 120);
    TResult r = RunOnDisplay(script, root / "run", "1600x900x24", false,
                             {{"XDG_RUNTIME_DIR", runtime.string()}, {"QUILLMOOR_LOGO_TIME_MS", "1"}});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(ReadWholeFile(root / "old.status"), "0\n");
    // The new copy ran, elsewhere.
    EXPECT_TRUE(fs::exists(root / "elsewhere" / "share" / "Brackwater" / "QuillmoorGame" / "AppLog.html"));

    const std::string appLog = BeforeTail(ReadWholeFile(UserFolder() / "AppLog.html"));
    const std::string questLog = BeforeTail(ReadWholeFile(UserFolder() / "QuestLog.html"));
    EXPECT_NE(appLog.find("F10 Toggle Fullscreen"), std::string::npos) << appLog;
    for (const std::string* log : {&appLog, &questLog}) {
        const bool ended = log->size() >= 1 && log->back() == '\n';
        const bool errorEnded = log->size() >= 7 && log->compare(log->size() - 7, 7, "\n</div>") == 0;
        EXPECT_TRUE(ended || errorEnded) << "..." << log->substr(log->size() - std::min<size_t>(log->size(), 300));
    }
}

// The options panel's full-screen bar as a player uses it (drive_options.py
// --fullscreen): the game, in a window on a larger screen, goes from the
// logo to the hall; the bar switches to full screen. The old copy ends with
// exit code 0; the new one covers the screen and comes up straight in the
// hall; the setting stays on full screen.
TEST_F(GameProcess, OptionsFullScreenBarRestartsInFullScreenAtTheSameScene) {
    if (!CopySampleGame() || !fs::exists(root / "run/data/locations/MISC/OPTIONS/scene.xml"))
        GTEST_SKIP() << "no options panel in the sample game";
    fs::create_directories(Shots());
    fs::create_directories(UserFolder());
    {
        std::ofstream f(UserFolder() / "QuillmoorGame.ini");
        f << "<Config conf_version=\"10\" fullscreen=\"False\"/>";
    }
    const fs::path runtime = root / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    // The driver closes the new copy; the old one's status is kept once it
    // has ended, and the new one is waited for.
    const std::string script =
        std::string("\"") + ORV_GAME_BINARY + "\" & p=$!; /usr/bin/python3 \"" + ORV_DRIVE_OPTIONS +
        "\" --fullscreen --log \"" + (UserFolder() / "AppLog.html").string() + "\" --out \"" + Shots().string() +
        "\" >&2; echo $? > \"" + (root / "drive.status").string() + "\";" + BoundedWaitForGame() + "; echo $? > \"" +
        (root / "old.status").string() + "\";" +
        WaitWhile(std::string("pgrep -f -x \"") + ORV_GAME_BINARY + " --restart\" >/dev/null", 120);
    TResult r = RunOnDisplay(script, root / "run", "1600x900x24", false,
                             {{"XDG_RUNTIME_DIR", runtime.string()}, {"QUILLMOOR_LOGO_TIME_MS", "600000"}});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(ReadWholeFile(root / "drive.status"), "0\n") << "see the step on standard error";
    EXPECT_EQ(ReadWholeFile(root / "old.status"), "0\n") << "the old copy's exit status";

    // The new copy's log: the hall without the logo, and no switch again.
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_NE(appLog.find("KESTRA_HALL: SCENE_SETUP"), std::string::npos);
    EXPECT_EQ(appLog.find("MISC_2LOGO: SCENE_SETUP"), std::string::npos);
    EXPECT_EQ(appLog.find("Script error"), std::string::npos);
    const std::string ini = ReadWholeFile(UserFolder() / "QuillmoorGame.ini");
    EXPECT_EQ(ini.find("fullscreen=\"False\""), std::string::npos) << ini;
    EXPECT_EQ(ini.find("_restartscene"), std::string::npos) << ini;
    EXPECT_TRUE(fs::exists(UserFolder() / "Player.prog"));
}

namespace {

// Appended to the copied hall script: the switch comes once text has been
// drawn (the tutorial card's, the interface's), from a delayed call of the
// hall (FIXTURE_SWITCH=later) or from the lamp's click (=lamp). The new copy
// it starts is sent to a folder of its own, as in kToggleElsewhereFixture;
// once the switch has returned, this copy is back at home and ends there.
const char* const kLateToggleFixture = R"(

import os as _os

_hall_setup = KESTRA_HALL.SCENE_SETUP


def _switch_elsewhere():
    home = _os.environ["XDG_DATA_HOME"]
    here = _os.getcwd()
    elsewhere = _os.path.abspath("../elsewhere")
    _os.makedirs(elsewhere + "/game", exist_ok=True)
    _os.environ["XDG_DATA_HOME"] = elsewhere + "/share"
    _os.chdir(elsewhere + "/game")
    print("FIXTURE: switching to window mode")
    orv.OPT_SetFullScreen(False)
    _os.environ["XDG_DATA_HOME"] = home
    _os.chdir(here)
    print("FIXTURE: back home after the switch")


def _late_setup(self):
    _hall_setup(self)
    if _os.environ.get("FIXTURE_SWITCH") == "later":
        orv.GetScene(self.layer).CallLater(1000, _switch_elsewhere)
    print("FIXTURE: hall ready")


def _lamp_switch(self):
    _switch_elsewhere()
    return True


KESTRA_HALL.SCENE_SETUP = _late_setup
if _os.environ.get("FIXTURE_SWITCH") == "lamp":
    KESTRA_HALL.LampClicked = _lamp_switch
)";

// Appended to the copied hall script: a moment after the hall's set-up, the
// hall keeps a string in the game; nothing saves it before the game ends.
const char* const kHallMarkFixture = R"(

_hall_setup = KESTRA_HALL.SCENE_SETUP


def _mark_setup(self):
    _hall_setup(self)
    layer = self.layer

    def mark():
        orv.GetScene(layer).SetString("fixture_mark", "done-in-the-hall")
        print("FIXTURE: marked in the hall")
    orv.GetScene(layer).CallLater(300, mark)


KESTRA_HALL.SCENE_SETUP = _mark_setup
)";

} // namespace

// The full-screen switch made once text has been drawn (the fonts' pages
// stand), from a delayed call and from a click: the old copy ends through
// the ordinary shut-down with status 0, both of its logs closed with their
// tail, and the game saved at home.
TEST_F(GameProcess, FullScreenSwitchAfterTextEndsTheOldCopyCleanly) {
    struct TCase {
        const char* name;
        const char* how;
        const char* action;
    };
    const TCase cases[] = {
        {"delayed call", "later", ""},
        // Where nothing lies (the tutorial card goes), then the lamp, in the
        // full screen of 1600x900.
        {"lamp button", "lamp", " --click 1523,234 --click 797,469"},
    };
    const fs::path base = root;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        root = base / c.how;
        fs::create_directories(root / "run");
        if (!CopySampleGame())
            GTEST_SKIP() << "no sample game in data/locations";
        const fs::path runtime = PrepareFullScreenStart(kLateToggleFixture);
        const std::string script =
            EndGameCommand(" --line 'UI_TUTORIAL_MSG_BOX: shown' --line 'FIXTURE: hall ready'", c.action,
                           root / "old.status") +
            "; " + WaitWhile(std::string("pgrep -f -x \"") + ORV_GAME_BINARY + " --restart\" >/dev/null", 120);
        TResult r = RunOnDisplay(script, root / "run", "1600x900x24", false,
                                 {{"XDG_RUNTIME_DIR", runtime.string()},
                                  {"QUILLMOOR_LOGO_TIME_MS", "1"},
                                  {"FIXTURE_SWITCH", c.how}});
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(ReadWholeFile(root / "old.status"), "exit 0\n");
        // The new copy ran, elsewhere.
        EXPECT_TRUE(fs::exists(root / "elsewhere" / "share" / "Brackwater" / "QuillmoorGame" / "AppLog.html"));

        const std::string appLog = BeforeTail(ReadWholeFile(UserFolder() / "AppLog.html"));
        const std::string questLog = BeforeTail(ReadWholeFile(UserFolder() / "QuestLog.html"));
        ExpectInOrder(appLog, {"UI_TUTORIAL_MSG_BOX: shown", "FIXTURE: switching to window mode",
                               "F10 Toggle Fullscreen", "FIXTURE: back home after the switch",
                               "Game saved for player Player"});
        EXPECT_EQ(appLog.find("something went wrong"), std::string::npos);
        for (const std::string* log : {&appLog, &questLog}) {
            const bool ended = log->size() >= 1 && log->back() == '\n';
            const bool errorEnded = log->size() >= 7 && log->compare(log->size() - 7, 7, "\n</div>") == 0;
            EXPECT_TRUE(ended || errorEnded) << "..." << log->substr(log->size() - std::min<size_t>(log->size(), 300));
        }
        EXPECT_TRUE(fs::exists(UserFolder() / "Player.prog"));
    }
}

namespace {

// Appended to the copied hall script: once the hall is ready, a delayed
// call asks for the window mode and then for full screen again, each
// switch sending the copy it would start to a folder of its own
// (elsewhere1, elsewhere2; as in kLateToggleFixture). Back home, the call
// goes on with what a script asks of a game: a text set and measured, a
// save, an animation, a video, a message box and a scene change.
const char* const kSwitchTwiceFixture = R"(

import os as _os

_hall_setup = KESTRA_HALL.SCENE_SETUP


def _switch_from(folder, on):
    home = _os.environ["XDG_DATA_HOME"]
    here = _os.getcwd()
    elsewhere = _os.path.abspath("../" + folder)
    _os.makedirs(elsewhere + "/game", exist_ok=True)
    _os.environ["XDG_DATA_HOME"] = elsewhere + "/share"
    _os.chdir(elsewhere + "/game")
    print("FIXTURE: switching from %s" % folder)
    orv.OPT_SetFullScreen(on)
    _os.environ["XDG_DATA_HOME"] = home
    _os.chdir(here)
    print("FIXTURE: back home from %s" % folder)


def _switch_twice(layer):
    _switch_from("elsewhere1", False)
    _switch_from("elsewhere2", True)
    print("FIXTURE: full screen %s" % orv.OPT_GetFullScreen())
    place = scenery.QueryWidget(int(orv.SCENELAYER.TUTORIAL), "text_place")
    if place is not None:
        place.SetTextByUid(TUTORIAL_TEXT, "TUTORIAL", "arial20_en")
        print("FIXTURE: text measured %s" % (place.GetTextWidth() >= 0))
    orv.SaveGame()
    glow = scenery.QueryWidget(layer, "glow")
    if glow is not None:
        glow.AddAnimatorById("glow_pulse")
    mirror = scenery.QueryWidget(layer, "mirror")
    if mirror is not None:
        mirror.PlayVideoEx("hall_mirror", "hall_mirror")
    orv.MessageByUid("", NOTE_TEXT, "MESSAGE")
    orv.ChangeScene(int(orv.SCENELAYER.POCKET), "kestra/hall_chest")
    print("FIXTURE: all answered after the switch")


def _twice_setup(self):
    _hall_setup(self)
    layer = self.layer
    orv.GetScene(layer).CallLater(1000, lambda: _switch_twice(layer))
    print("FIXTURE: hall ready")


KESTRA_HALL.SCENE_SETUP = _twice_setup
)";

} // namespace

// One switch starts one new copy: a second switch asked by the same script
// after the first is refused with a line, the settings keep the first
// switch's mode for the copy it started, and what the script asks after it
// is answered without the shut device. The old copy ends through the
// ordinary shut-down with status 0, both logs closed with their tail.
TEST_F(GameProcess, ASecondFullScreenSwitchIsRefusedAndStartsNoSecondCopy) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    const fs::path runtime = PrepareFullScreenStart(kSwitchTwiceFixture);
    const std::string script =
        EndGameCommand(" --line 'UI_TUTORIAL_MSG_BOX: shown' --line 'FIXTURE: hall ready'", "", root / "old.status") +
        "; " + WaitWhile(std::string("pgrep -f -x \"") + ORV_GAME_BINARY + " --restart\" >/dev/null", 120);
    TResult r = RunOnDisplay(script, root / "run", "1600x900x24", false,
                             {{"XDG_RUNTIME_DIR", runtime.string()}, {"QUILLMOOR_LOGO_TIME_MS", "1"}});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(ReadWholeFile(root / "old.status"), "exit 0\n");
    // The first switch's copy ran; the second switch started none.
    EXPECT_TRUE(fs::exists(root / "elsewhere1" / "share" / "Brackwater" / "QuillmoorGame" / "AppLog.html"));
    EXPECT_FALSE(fs::exists(root / "elsewhere2" / "share"));

    const std::string appLog = BeforeTail(ReadWholeFile(UserFolder() / "AppLog.html"));
    const std::string questLog = BeforeTail(ReadWholeFile(UserFolder() / "QuestLog.html"));
    ExpectInOrder(appLog, {"FIXTURE: switching from elsewhere1", "F10 Toggle Fullscreen",
                           "FIXTURE: back home from elsewhere1", "FIXTURE: switching from elsewhere2",
                           "Fullscreen toggle refused", "FIXTURE: back home from elsewhere2",
                           "FIXTURE: full screen False", "FIXTURE: text measured True",
                           "Game saved for player Player", "FIXTURE: all answered after the switch"});
    size_t switches = 0;
    for (size_t at = appLog.find("F10 Toggle Fullscreen"); at != std::string::npos;
         at = appLog.find("F10 Toggle Fullscreen", at + 1))
        ++switches;
    EXPECT_EQ(switches, 1u);
    EXPECT_EQ(appLog.find("Script error"), std::string::npos) << appLog;
    EXPECT_EQ(appLog.find("something went wrong"), std::string::npos);
    for (const std::string* log : {&appLog, &questLog}) {
        const bool ended = log->size() >= 1 && log->back() == '\n';
        const bool errorEnded = log->size() >= 7 && log->compare(log->size() - 7, 7, "\n</div>") == 0;
        EXPECT_TRUE(ended || errorEnded) << "..." << log->substr(log->size() - std::min<size_t>(log->size(), 300));
    }
    // The settings the first switch's copy reads: window mode.
    const std::string ini = ReadWholeFile(UserFolder() / "QuillmoorGame.ini");
    EXPECT_NE(ini.find("fullscreen=\"False\""), std::string::npos) << ini;
}

namespace {

// Appended to the copied hall script: kHallMarkFixture's mark in a large
// game, a scene of twenty thousand texts besides, which the close's save
// writes whole (some forty megabytes): the close takes its time.
const char* const kLargeGameMarkFixture = R"(

_hall_setup = KESTRA_HALL.SCENE_SETUP


def _mark_setup(self):
    _hall_setup(self)
    layer = self.layer

    def mark():
        scene = orv.GetScene(layer)
        for n in range(20000):
            scene.SetString("fixture_note_%05d" % n, "a note of the large game, one of many, number %05d" % n * 40)
        scene.SetString("fixture_mark", "done-in-the-hall")
        print("FIXTURE: marked in the hall")
    orv.GetScene(layer).CallLater(300, mark)


KESTRA_HALL.SCENE_SETUP = _mark_setup
)";

} // namespace

namespace {

// Appended to the copied hall script: kHallMarkFixture's mark, made at the
// end of a delayed call's work, which goes on until the driver has sent its
// signals (it then makes the file "signals-sent" in the run folder, the
// game's current folder): the frame is at work whenever they come.
const char* const kWorkingFrameMarkFixture = R"(

import os as _os
import time as _time

_hall_setup = KESTRA_HALL.SCENE_SETUP


def _working_setup(self):
    _hall_setup(self)
    layer = self.layer

    def work():
        print("FIXTURE: at work")
        n = 0
        while not _os.path.exists("signals-sent"):
            for _ in range(1000):
                n = (n * 31 + 7) % 1000003
            _time.sleep(0.001)
        orv.GetScene(layer).SetString("fixture_mark", "done-in-the-hall")
        print("FIXTURE: marked in the hall")
    orv.GetScene(layer).CallLater(300, work)


KESTRA_HALL.SCENE_SETUP = _working_setup
)";

// Appended to the copied hall script: kHallMarkFixture's mark, and an
// atexit handler, a script's code in the close that only the grace bounds,
// which stops the game where it runs (as a debugger or a person's Ctrl-Z
// would) and, once the game goes on, works for half a second of its own
// time.
const char* const kStopInTheCloseFixture = R"(

import atexit as _atexit
import os as _os
import signal as _signal
import time as _time

_hall_setup = KESTRA_HALL.SCENE_SETUP


def _stop_in_the_close():
    _os.kill(_os.getpid(), _signal.SIGSTOP)
    began = _time.thread_time()
    while _time.thread_time() - began < 0.5:
        pass


def _stop_setup(self):
    _hall_setup(self)
    layer = self.layer

    def mark():
        orv.GetScene(layer).SetString("fixture_mark", "done-in-the-hall")
        _atexit.register(_stop_in_the_close)
        print("FIXTURE: marked in the hall")
    orv.GetScene(layer).CallLater(300, mark)


KESTRA_HALL.SCENE_SETUP = _stop_setup
)";

struct TCloseInTheHall {
    const char* name;
    // The signal the log names; empty: either of two sent at once (the
    // kernel hands pending signals over lowest number first, so which one
    // the game takes depends on when it runs).
    const char* first;
    const char* line;    // the log's line the driver waits for
    std::string action;  // end_game.py's arguments
    const char* fixture;
};

void PrintTo(const TCloseInTheHall& c, std::ostream* os) { *os << c.name; }

std::vector<TCloseInTheHall> CloseInTheHallCases() {
    const std::string held = " --signal TERM --signal HUP --signal-after 'Close requested by SIGTERM' --signal-gap 0.2";
    // Longer than the grace.
    const std::string grace = std::to_string(Orv::OS::kCloseSignalGraceSeconds + 1);
    return {
        {"TERM", "TERM", "FIXTURE: marked in the hall", " --signal TERM", kHallMarkFixture},
        {"INT", "INT", "FIXTURE: marked in the hall", " --signal INT", kHallMarkFixture},
        {"HUP", "HUP", "FIXTURE: marked in the hall", " --signal HUP", kHallMarkFixture},
        {"SessionEnd", "", "FIXTURE: marked in the hall", " --signal TERM --signal HUP --signal-gap 0",
         kHallMarkFixture},
        {"SessionEndWhileAFrameWorks", "TERM", "FIXTURE: at work",
         " --signal TERM --signal HUP --signal-gap 0.2 --touch signals-sent", kWorkingFrameMarkFixture},
        {"HUPWhileALargeGameCloses", "TERM", "FIXTURE: marked in the hall", held, kLargeGameMarkFixture},
        // Stopped for longer than the grace wherever the close is once the
        // signals are taken: in its own work (the save of the large game,
        // most often), or in a script's code of it, whose grace counts again
        // from the continue. It passes wherever the stop lands.
        {"HUPWhileALargeGameClosesHeldUpPastTheGrace", "TERM", "FIXTURE: marked in the hall",
         held + " --stop-for " + grace, kLargeGameMarkFixture},
        // Stopped in a script's code of the close on purpose (an atexit
        // handler stops the game, the driver keeps it stopped for longer
        // than the grace); a repeat of the first signal after the continue
        // is held as any signal after the final save.
        {"StoppedInAScriptOfTheClosePastTheGrace", "TERM", "FIXTURE: marked in the hall",
         held + " --keep-stopped " + grace + " --signal-on-continue TERM", kStopInTheCloseFixture},
    };
}

// Each case a test of its own: a game's start and close each, which a busy
// machine stretches.
class CloseSignalsSaveAndEndTheGame : public GameProcess, public ::testing::WithParamInterface<TCloseInTheHall> {};

} // namespace

// SIGTERM (a desktop session's end), SIGINT (Ctrl-C) and SIGHUP (the
// terminal gone) in the hall close the game as the window's close does:
// the game saves what was done since the last scene change, both logs
// close with their tail, exit status 0. A session's end sends SIGTERM, and
// the terminal's SIGHUP comes at once or a moment later: one request, the
// same close, whether a frame is still at work then (the work ends, the
// close saves it) or the game already closes. The close's save, teardown
// and logs' ends are its own work, which no signal held meanwhile cuts,
// however long the machine keeps the game waiting (the driver stops it for
// longer than the grace). The time the game is stopped is not its own: a
// script's code of the close stopped for longer than the grace is given
// the grace again when the game goes on.
TEST_P(CloseSignalsSaveAndEndTheGame, InTheHall) {
    const TCloseInTheHall& c = GetParam();
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    AppendToHallScript(c.fixture);
    const std::string script = EndGameCommand(std::string(" --line '") + c.line + "'", c.action, root / "game.status");
    TResult r = RunOnDisplay(script, root / "run", "1366x768x24", false, {{"QUILLMOOR_LOGO_TIME_MS", "1"}});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(ReadWholeFile(root / "game.status"), "exit 0\n");
    EXPECT_NE(ReadWholeFile(UserFolder() / "Player.prog").find("done-in-the-hall"), std::string::npos);
    const std::string appLog = BeforeTail(ReadWholeFile(UserFolder() / "AppLog.html"));
    const std::string questLog = BeforeTail(ReadWholeFile(UserFolder() / "QuestLog.html"));
    ExpectInOrder(appLog, {"FIXTURE: marked in the hall", std::string("Close requested by SIG") + c.first,
                           "Game saved for player Player"});
    EXPECT_EQ(questLog.rfind("no tail", 0), std::string::npos) << questLog;
    // No save or settings file was left half written.
    for (const auto& entry : fs::directory_iterator(UserFolder())) {
        const std::string name = entry.path().filename().string();
        const size_t dot = name.rfind('.');
        EXPECT_FALSE(dot != std::string::npos && name.size() - dot == 7 &&
                     (name.find(".prog.") != std::string::npos || name.find(".ini.") != std::string::npos))
            << name;
    }
}

INSTANTIATE_TEST_SUITE_P(GameProcess, CloseSignalsSaveAndEndTheGame, ::testing::ValuesIn(CloseInTheHallCases()),
                         [](const ::testing::TestParamInfo<TCloseInTheHall>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// Appended to the copied hall script: a moment after the hall's set-up, a
// delayed call of the hall loops for ever (a script's bug): no frame comes
// again. The loop is the text between the two parts, indented for the body
// of hang().
const char* const kHungCallFixtureHead = R"(

import signal as _signal

_hall_setup = KESTRA_HALL.SCENE_SETUP


def _hung_setup(self):
    _hall_setup(self)

    def hang():
        print("FIXTURE: looping for ever")
)";
const char* const kHungCallFixtureTail = R"(
    orv.GetScene(self.layer).CallLater(300, hang)


KESTRA_HALL.SCENE_SETUP = _hung_setup
)";

const char* const kLoopForEver = "        while True:\n            pass\n";
// A loop that clears the alarm on every pass (a script that times each
// step of its own work with one).
const char* const kLoopClearingTheAlarm = "        while True:\n            _signal.alarm(0)\n";
// A script that takes SIGALRM for itself first.
const char* const kLoopWithItsOwnAlarm =
    "        _signal.signal(_signal.SIGALRM, lambda number, frame: None)\n"
    "        while True:\n            pass\n";

struct THungGame {
    const char* name;
    const char* loop;
    const char* action;
    const char* status;
};

void PrintTo(const THungGame& c, std::ostream* os) { *os << c.name; }

const THungGame kHungGames[] = {
    {"TwoTERM", kLoopForEver, " --signal TERM --signal TERM", "signal 15\n"},
    {"INTThenINT", kLoopForEver, " --signal INT --signal INT", "signal 2\n"},
    {"INTHUPThenINTAgain", kLoopForEver, " --signal INT --signal HUP --signal INT --signal-gap 0.25", "signal 2\n"},
    {"INTThenTERM", kLoopForEver, " --signal INT --signal TERM", "signal 2\n"},
    {"TERMAlone", kLoopForEver, " --signal TERM", "signal 15\n"},
    {"TERMAloneTheAlarmCleared", kLoopClearingTheAlarm, " --signal TERM", "signal 15\n"},
    {"TERMAloneSIGALRMHandledByTheScript", kLoopWithItsOwnAlarm, " --signal TERM", "signal 15\n"},
};

// Each case a test of its own: a game's start each, and for some the
// grace, which a busy machine stretches.
class CloseSignalsEndAHungGameByTheSignal : public GameProcess, public ::testing::WithParamInterface<THungGame> {};

} // namespace

// A game that never comes back to its frame loop (a delayed call that loops
// for ever) cannot close on a signal: the signal ends it as if the game had
// no handler, when the first one is sent again (a second Ctrl-C, whatever
// came between) or, at the first alone, once the few seconds' grace is
// over (kCloseSignalGraceSeconds), whatever the script did with the alarm
// and SIGALRM meanwhile. A signal of another kind is the same request: the
// grace of the first ends the game, by the first.
TEST_P(CloseSignalsEndAHungGameByTheSignal, LoopingInADelayedCall) {
    const THungGame& c = GetParam();
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    AppendToHallScript((std::string(kHungCallFixtureHead) + c.loop + kHungCallFixtureTail).c_str());
    // The grace is the game's own time, which a busy machine stretches
    // without end: the driver waits for the game's end however long that
    // takes on the clock, and gives up only once the game has had far more
    // processor time than the grace.
    const std::string script = EndGameCommand(" --line 'FIXTURE: looping for ever'",
                                              std::string(c.action) + " --processor-time 60", root / "game.status");
    TResult r = RunOnDisplay(script, root / "run", "1366x768x24", false, {{"QUILLMOOR_LOGO_TIME_MS", "1"}});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0) << "the game did not end";
    EXPECT_EQ(ReadWholeFile(root / "game.status"), c.status);
    // No frame took the signal.
    EXPECT_EQ(ReadWholeFile(UserFolder() / "AppLog.html").find("Close requested by"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(GameProcess, CloseSignalsEndAHungGameByTheSignal, ::testing::ValuesIn(kHungGames),
                         [](const ::testing::TestParamInfo<THungGame>& info) { return std::string(info.param.name); });

namespace {

// Appended to the copied hall script: kHallMarkFixture's mark, and a
// script's code that runs in the shut-down and never returns (it makes the
// file "hanging-in-the-shut-down" in the game's folder first). The text
// between the two parts (indented for the body of mark()) leaves it where
// the shut-down comes to it.
const char* const kShutDownHangFixtureHead = R"(

import atexit as _atexit

_hall_setup = KESTRA_HALL.SCENE_SETUP


def _hang_in_the_shut_down(_open=open):
    # A file, as the log's sink may be gone by then.
    _open("hanging-in-the-shut-down", "w").close()
    while True:
        pass


class _HangsWhenItGoes:
    def __del__(self):
        _hang_in_the_shut_down()


def _shut_down_hang_setup(self):
    _hall_setup(self)
    layer = self.layer

    def mark():
        orv.GetScene(layer).SetString("fixture_mark", "done-in-the-hall")
)";
const char* const kShutDownHangFixtureTail = R"(
        print("FIXTURE: marked in the hall")
    orv.GetScene(layer).CallLater(300, mark)


KESTRA_HALL.SCENE_SETUP = _shut_down_hang_setup
)";

struct TShutDownHang {
    const char* name;
    const char* hang;
};

void PrintTo(const TShutDownHang& c, std::ostream* os) { *os << c.name; }

const TShutDownHang kShutDownHangs[] = {
    {"AnAtexitHandler", "        _atexit.register(_hang_in_the_shut_down)\n"},
    {"AnObjectTheInterpretersEndLetsGo", "        global _kept\n        _kept = _HangsWhenItGoes()\n"},
    {"AnObjectOfTheHallsScriptLetGoAsTheHallGoes", "        self.fixture_kept = _HangsWhenItGoes()\n"},
};

// Each case a test of its own: a game's start and its grace each, which a
// busy machine stretches.
class CloseSignalsEndAShutDownWhoseScriptHangs : public GameProcess,
                                                 public ::testing::WithParamInterface<TShutDownHang> {};

} // namespace

// A close signal's close whose shut-down runs a script's code that never
// returns (an atexit handler, an object's __del__ when the interpreter
// ends or when the hall's script goes in the teardown) still ends, by the
// signal, once the grace is over: the game saved first, both logs closed
// with their tail.
TEST_P(CloseSignalsEndAShutDownWhoseScriptHangs, OnceTheGraceIsOver) {
    const TShutDownHang& c = GetParam();
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    AppendToHallScript((std::string(kShutDownHangFixtureHead) + c.hang + kShutDownHangFixtureTail).c_str());
    // The grace is the game's own time: the driver waits for the end however
    // long a busy machine keeps the game from a processor, and gives up only
    // once the game has had far more processor time than the grace.
    const std::string script = EndGameCommand(" --line 'FIXTURE: marked in the hall'",
                                              " --signal TERM --processor-time 60", root / "game.status");
    TResult r = RunOnDisplay(script, root / "run", "1366x768x24", false, {{"QUILLMOOR_LOGO_TIME_MS", "1"}});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0) << "the game did not end";
    EXPECT_EQ(ReadWholeFile(root / "game.status"), "signal 15\n");
    EXPECT_NE(ReadWholeFile(UserFolder() / "Player.prog").find("done-in-the-hall"), std::string::npos);
    const std::string appLog = BeforeTail(ReadWholeFile(UserFolder() / "AppLog.html"));
    const std::string questLog = BeforeTail(ReadWholeFile(UserFolder() / "QuestLog.html"));
    EXPECT_TRUE(fs::exists(root / "run" / "hanging-in-the-shut-down"));
    ExpectInOrder(appLog, {"FIXTURE: marked in the hall", "Close requested by SIGTERM",
                           "Game saved for player Player"});
    EXPECT_EQ(questLog.rfind("no tail", 0), std::string::npos) << questLog;
}

INSTANTIATE_TEST_SUITE_P(GameProcess, CloseSignalsEndAShutDownWhoseScriptHangs, ::testing::ValuesIn(kShutDownHangs),
                         [](const ::testing::TestParamInfo<TShutDownHang>& info) {
                             return std::string(info.param.name);
                         });

// The X server gone under the game: before the process ends (with the
// status of Xlib's own handler), the game is saved and both logs are
// closed with their tail.
TEST_F(GameProcess, LostDisplaySavesTheGameBeforeTheEnd) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    AppendToHallScript(kHallMarkFixture);
    CVirtualDisplay display("1366x768x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const std::string script = EndGameCommand(" --line 'FIXTURE: marked in the hall'",
                                              " --kill " + std::to_string(display.Pid()), root / "game.status");
    TResult r = Run({"/bin/sh", "-c", script}, root / "run", false, display.Name(), {{"QUILLMOOR_LOGO_TIME_MS", "1"}});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(ReadWholeFile(root / "game.status"), "exit 1\n");
    EXPECT_NE(ReadWholeFile(UserFolder() / "Player.prog").find("done-in-the-hall"), std::string::npos);
    const std::string appLog = BeforeTail(ReadWholeFile(UserFolder() / "AppLog.html"));
    const std::string questLog = BeforeTail(ReadWholeFile(UserFolder() / "QuestLog.html"));
    ExpectInOrder(appLog, {"FIXTURE: marked in the hall", "The connection to the X display is lost",
                           "Game saved for player Player"});
    EXPECT_EQ(questLog.rfind("no tail", 0), std::string::npos) << questLog;
}

// The strategy guide read through the window (drive_guide.py): opened with
// the interface's "strategy" button, paged, its pictures enlarged (a double
// click on a thumbnail leaves the picture large: its second press, made
// before the picture showed, is not taken), its lockbox chapter shut (the
// message box tells why) until the lockbox was visited, its reference
// handed to a recording stand-in xdg-open first on PATH, and left for the
// hall.
TEST_F(GameProcess, ReadsTheStrategyGuide) {
    if (!CopySampleGame() || !fs::exists(root / "run/data/locations/MISC/STRATEGYGUIDE/guide.xml"))
        GTEST_SKIP() << "no strategy guide in the sample game";
    // The lockbox is the scene the last chapter waits for.
    ASSERT_NE(ReadWholeFile(root / "run/data/locations/KESTRA/LOCKBOX/scene.xml")
                  .find("uid=\"0a59ded9-c837-4a5a-8f43-1ef2a07c0856\""),
              std::string::npos);
    // The stand-in xdg-open writes its arguments, one a line.
    const fs::path record = root / "xdg-open.record";
    DriveSampleGame(" --record \"" + record.string() + "\"", ORV_DRIVE_GUIDE, {RecordingXdgOpen(record)});
    EXPECT_EQ(ReadWholeFile(record), "https://example.org/quillmoor\n");

    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    ExpectInOrder(appLog, {"UI_INV: open the strategy guide", "MISC_STRATEGYGUIDE: SCENE_SETUP",
                           "UI_MSGBOX: shown",
                           "UI_MSGBOX: closed", "KESTRA_LOCKBOX: SCENE_SETUP",
                           "Change scene kestra/lockbox -&gt; kestra/hall\n", "UI_INV: open the strategy guide",
                           "MISC_STRATEGYGUIDE: SCENE_SETUP"});
    EXPECT_EQ(appLog.find("no message box here"), std::string::npos);
    EXPECT_EQ(appLog.find("StratGuide ERR"), std::string::npos);
    EXPECT_EQ(appLog.find("strategy guide not found"), std::string::npos);
}

// The options panel as a player uses it: the music volume reaches the
// settings, the custom cursor goes off (its picture no longer shows), the
// lamp's picture lands in the documents folder and a message box says so;
// the full-screen bar, refused on this screen (too small for the window),
// takes the panel away and the box that says why shows with nothing of the
// panel beside it; the change-player bar makes Player2 (the panel closes
// with the change, and is opened again), the web site opens through
// xdg-open; the hall reports its completeness at each load; after the
// window closes the game ends cleanly with both players' files.
TEST_F(GameProcess, OptionsPanelChangesSettingsAndPlayers) {
    if (!CopySampleGame() || !fs::exists(root / "run/data/locations/MISC/OPTIONS/scene.xml"))
        GTEST_SKIP() << "no options panel in the sample game";
    const fs::path record = root / "xdg-open.record";
    const fs::path documents = root / "Documents";
    fs::create_directories(documents);
    DriveSampleGame(" --record \"" + record.string() + "\" --documents \"" + documents.string() + "\"",
                    ORV_DRIVE_OPTIONS, {RecordingXdgOpen(record)});
    EXPECT_EQ(ReadWholeFile(record), "https://example.org/quillmoor\n");

    // The lamp's picture: a JPEG file.
    const std::string picture = ReadWholeFile(documents / "quillmoor_lamp.jpg");
    ASSERT_GT(picture.size(), 3u);
    EXPECT_EQ(picture.substr(0, 3), std::string("\xff\xd8\xff"));
    const std::string ini = ReadWholeFile(UserFolder() / "QuillmoorGame.ini");
    EXPECT_NE(ini.find("music_vol=\"0.3\""), std::string::npos) << ini;
    EXPECT_NE(ini.find("customcursor=\"False\""), std::string::npos) << ini;
    EXPECT_NE(ini.find("last_player=\"Player2\""), std::string::npos) << ini;
    EXPECT_TRUE(fs::exists(UserFolder() / "Player2.prog"));

    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    ExpectInOrder(appLog, {"KESTRA_HALL: SCENE_SETUP", "SCENE kestra/hall", "KESTRA_HALL: fully completed False",
                           "UI_INV: open the options", "MISC_OPTIONS: SCENE_SETUP", "MISC_OPTIONS: music_low",
                           "MISC_OPTIONS: custom cursor False", "MISC_OPTIONS: save_picture",
                           "UI_MSGBOX: shown", "UI_MSGBOX: closed", "MISC_OPTIONS: fullscreen_toggle",
                           "MISC_OPTIONS: full screen False", "UI_MSGBOX: shown", "UI_MSGBOX: closed",
                           "MISC_OPTIONS: SCENE_SETUP", "MISC_OPTIONS: change_player", "MISC_OPTIONS: player Player2",
                           "MISC_OPTIONS: closed with the change", "MISC_OPTIONS: SCENE_SETUP", "MISC_OPTIONS: website",
                           "MISC_OPTIONS: close"});
    // The refused switch leaves this copy in full screen: no new copy.
    EXPECT_EQ(appLog.find("F10 Toggle Fullscreen"), std::string::npos);
    EXPECT_EQ(appLog.find("Script error"), std::string::npos);
    EXPECT_EQ(appLog.find("Can't save widget's image"), std::string::npos);
}

// The window closed inside a search keeps what was found there
// (drive_progress.py): a jar counted, the game closed in the jars; started
// again, the jars count four, a pair matched on the shelf and the game
// closed there; started again, the pair stays gone and the jars count four.
TEST_F(GameProcess, ClosingInsideASearchKeepsItsFinds) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    DriveSavesRound("play", false, ORV_DRIVE_PROGRESS);
    DriveSavesRound("shelf", true, ORV_DRIVE_PROGRESS);
    DriveSavesRound("check", true, ORV_DRIVE_PROGRESS);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_EQ(appLog.find("KESTRA_JARS: counter Find 5 more jars"), std::string::npos);
    EXPECT_EQ(appLog.find("Script error"), std::string::npos);
}

// The options panel's change-player bar in the middle of play, pressed twice
// (drive_progress.py): the candle lit and the oil can picked, then Player2
// is made and the panel closes with the change; the hall shows his new
// game (the candle unlit, the oil can on the floor, the strip empty). The
// second press goes back to Player, whose hall shows his game as he left
// it (the candle lit, the oil can in the strip); both players' games are
// saved and the settings name Player again.
TEST_F(GameProcess, TheChangePlayerBarMakesANewGameThenGoesBackToTheFirst) {
    if (!CopySampleGame() || !fs::exists(root / "run/data/locations/MISC/OPTIONS/scene.xml"))
        GTEST_SKIP() << "no options panel in the sample game";
    DriveSavesRound("player", false, ORV_DRIVE_PROGRESS);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    ExpectInOrder(appLog, {"KESTRA_HALL: SCENE_SETUP", "picked oilcan", "MISC_OPTIONS: player Player2",
                           "MISC_OPTIONS: closed with the change", "KESTRA_HALL: SCENE_SETUP",
                           "MISC_OPTIONS: player Player\n", "MISC_OPTIONS: closed with the change",
                           "KESTRA_HALL: SCENE_SETUP"});
    // Player2's game is a new one, Player's is read back: one new game each.
    ExpectInOrder(appLog, {"New game recreated for player Player\n", "New game recreated for player Player2\n"});
    EXPECT_EQ(CountWritten(appLog, "New game recreated"), 2u) << appLog;
    // A hall built from one player's game goes without its unload script,
    // which would run in the other's.
    EXPECT_EQ(appLog.find("KESTRA_HALL: SCENE_UNLOAD", appLog.find("MISC_OPTIONS: player Player2")),
              std::string::npos);
    EXPECT_EQ(appLog.find("Script error"), std::string::npos);
    EXPECT_TRUE(fs::exists(UserFolder() / "Player.prog"));
    EXPECT_TRUE(fs::exists(UserFolder() / "Player2.prog"));
    EXPECT_NE(ReadWholeFile(UserFolder() / "QuillmoorGame.ini").find("last_player=\"Player\""), std::string::npos);
}

// The change-player bar pressed away from the hall (drive_progress.py), in
// the attic and, with a new profile, in the study: Player2's new game begins
// in the hall as a first visit does (its tutorial card, the candle unlit,
// the task panel naming the candle alone); pressed again, Player's game goes
// on where he left it: in the study (a game left in the attic's search goes
// on in the scene that opened it).
TEST_F(GameProcess, TheChangePlayerBarBeginsANewGameInTheHallWhereverItIsPressed) {
    if (!CopySampleGame() || !fs::exists(root / "run/data/locations/MISC/OPTIONS/scene.xml"))
        GTEST_SKIP() << "no options panel in the sample game";
    for (const std::string scene : {"attic", "study"}) {
        SCOPED_TRACE(scene);
        fs::remove_all(UserFolder());
        DriveSavesRound(scene, false, ORV_DRIVE_PROGRESS);
        const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
        ExpectInOrder(appLog, {"MISC_OPTIONS: player Player2", "Change scene kestra/" + scene + " -&gt; kestra/hall\n",
                               "KESTRA_HALL: tutorial shown", "MISC_OPTIONS: player Player\n",
                               "Change scene kestra/hall -&gt; kestra/study\n"});
        EXPECT_EQ(appLog.find("Change scene kestra/" + scene + " -&gt; kestra/" + scene + "\n"), std::string::npos);
        EXPECT_EQ(CountWritten(appLog, "New game recreated"), 2u) << appLog;
        EXPECT_EQ(appLog.find("Script error"), std::string::npos);
        EXPECT_NE(ReadWholeFile(UserFolder() / "QuillmoorGame.ini").find("last_player=\"Player\""),
                  std::string::npos);
    }
}

// A double click on the change-player bar (drive_progress.py): two clicks
// 150 ms apart, while the change takes longer than that (as two saves on a
// slow disk make it; here the interface's part of the change waits a
// second), so that the second click is read with the first, before the
// panel goes. From Player's hall it makes Player2, from Player2's hall
// Player again: one change each time, and the settings name Player.
TEST_F(GameProcess, ADoubleClickOnTheChangePlayerBarChangesThePlayerOnce) {
    if (!CopySampleGame() || !fs::exists(root / "run/data/locations/MISC/OPTIONS/scene.xml"))
        GTEST_SKIP() << "no options panel in the sample game";
    std::ofstream(root / "run" / "scripts" / "UI_INV.py", std::ios::app)
        << "\nimport time as _time\n"
           "_plain_change = UI_INV.CHANGE_PLAYER\n"
           "def _slow_change(self):\n"
           "    _plain_change(self)\n"
           "    _time.sleep(1.0)\n"
           "UI_INV.CHANGE_PLAYER = _slow_change\n";
    DriveSavesRound("double", false, ORV_DRIVE_PROGRESS);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_EQ(CountWritten(appLog, "MISC_OPTIONS: player "), 2u) << appLog;
    ExpectInOrder(appLog, {"MISC_OPTIONS: player Player2", "MISC_OPTIONS: closed with the change",
                           "KESTRA_HALL: tutorial shown", "MISC_OPTIONS: player Player\n",
                           "MISC_OPTIONS: closed with the change"});
    EXPECT_EQ(appLog.find("Script error"), std::string::npos);
    EXPECT_NE(ReadWholeFile(UserFolder() / "QuillmoorGame.ini").find("last_player=\"Player\""), std::string::npos);
}

// A double click on the change-player bar from Player's hall
// (drive_double_click.py): Player2's new hall comes up with its tutorial
// card, and the second press, made for the panel, neither closes the card
// nor clicks the lamp under it; a later click closes the card. Once as fast
// as the change goes, once with Player2's hall a second slower to load, so
// that the second press is read right after the card's first frame.
TEST_F(GameProcess, TheSecondPressOfADoubleClickOnChangePlayerLeavesTheNewCardUp) {
    if (!CopySampleGame() || !fs::exists(root / "run/data/locations/MISC/OPTIONS/scene.xml"))
        GTEST_SKIP() << "no options panel in the sample game";
    const std::string driver = (fs::path(ORV_DRIVE_GAME).parent_path() / "drive_double_click.py").string();
    const fs::path hall = root / "run" / "scripts" / "KESTRA_HALL.py";
    const std::string plainHall = ReadWholeFile(hall);
    for (const std::string round : {"quick", "slow"}) {
        SCOPED_TRACE(round);
        fs::remove_all(UserFolder());
        {
            std::ofstream f(hall);
            f << plainHall;
            if (round == "slow")
                f << "\nimport time as _time\n"
                     "_plain_setup = KESTRA_HALL.SCENE_SETUP\n"
                     "def _slow_setup(self):\n"
                     "    if orv.GetConfigPlayer() == 'Player2':\n"
                     "        _time.sleep(1.0)\n"
                     "    _plain_setup(self)\n"
                     "KESTRA_HALL.SCENE_SETUP = _slow_setup\n";
        }
        DriveSavesRound(round, false, driver.c_str());
        const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
        EXPECT_EQ(CountWritten(appLog, "MISC_OPTIONS: player "), 1u) << appLog;
        EXPECT_EQ(appLog.find("KESTRA_HALL: lamp clicked"), std::string::npos) << appLog;
        ExpectInOrder(appLog, {"MISC_OPTIONS: player Player2", "UI_TUTORIAL_MSG_BOX: shown"});
        EXPECT_EQ(appLog.find("Script error"), std::string::npos);
    }
}

// Player changes (by a click, in a scene's load, inside the draw, from a
// delayed call, from several delayed calls due together, in the attic's
// load, from the options panel's "Change player" bar during the keeper's
// talk, and from the attic's search hooks and the navigation's click
// expressions) and close requests at random moments, round after round on
// a copy of the sample game (drive_stress.py): every round ends by itself,
// every save verifies and holds nothing a scene of another player's game
// wrote, and no script fails. ORV_STRESS_ROUNDS sets the number of rounds
// (a few here, each plan at least once; a few hundred for a stress run:
// drive_stress.py --rounds N).
TEST_F(GameProcess, PlayerChangesAndCloseRequestsKeepEverySaveWhole) {
    if (!fs::is_directory(fs::path(ORV_SOURCE_DIR) / "data" / "locations"))
        GTEST_SKIP() << "no sample game in data/locations";
    const std::string script = std::string("/usr/bin/python3 \"") + ORV_DRIVE_STRESS + "\" --game \"" +
                               ORV_GAME_BINARY + "\" --source \"" + ORV_SOURCE_DIR + "\" --work \"" +
                               (root / "stress").string() + "\" >&2";
    TResult r = RunOnDisplay(script, root / "run", "1366x768x24");
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0) << "see the failed rounds on standard error";
}

// Two delayed calls of the hall come due in the same frame: the first
// changes to "Player2", the second picks up a coin. The second belonged to
// the hall built from Player's game and does not run: Player2's hall finds
// no coin, and neither does the next start, which goes on in Player2's save.
TEST_F(GameProcess, DelayedCallsDueTogetherStopAtThePlayerChange) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    std::ofstream(root / "run" / "scripts" / "KESTRA_HALL.py", std::ios::app)
        << "\n_coin = '1a000003-0000-4000-8000-000000000003'\n"
           "_plain_setup = KESTRA_HALL.SCENE_SETUP\n"
           "def _two_due(self):\n"
           "    _plain_setup(self)\n"
           "    player = orv.GetConfigPlayer()\n"
           "    if player == 'Player':\n"
           "        hall = orv.GetScene(orv.SCENELAYER.SCENE)\n"
           "        hall.CallLater(300, lambda: orv.ChangePlayer('Player2', orv.DIFFICULTY.NORMAL))\n"
           "        hall.CallLater(300, lambda: (orv.AddItem(_coin), print('KESTRA_HALL: coin picked')))\n"
           "    else:\n"
           "        print('KESTRA_HALL: %s has the coin: %s' % (player, orv.IsItemFound(_coin)))\n"
           "KESTRA_HALL.SCENE_SETUP = _two_due\n";
    TResult r = RunClosed(root / "run", {"KESTRA_HALL: Player2 has the coin: "});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_NE(appLog.find("KESTRA_HALL: Player2 has the coin: False"), std::string::npos);
    EXPECT_EQ(appLog.find("KESTRA_HALL: coin picked"), std::string::npos);
    EXPECT_EQ(appLog.find("Script error"), std::string::npos);

    r = RunClosed(root / "run", {"KESTRA_HALL: Player2 has the coin: "});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    EXPECT_NE(appLog.find("KESTRA_HALL: Player2 has the coin: False"), std::string::npos);
}

// A game whose scripts keep a quarter of a million texts saves a file of
// some twenty megabytes, and reads it back whole: at a change of player
// away and back, and at the next start. (The reader once refused any file
// over 16 MiB, and the player began again with the file kept as damaged.)
TEST_F(GameProcess, AGameOfManyTextsIsReadBackAtAChangeOfPlayerAndAtAStart) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    AppendToHallScript(R"(

import os as _os

_texts_setup = KESTRA_HALL.SCENE_SETUP
_TEXTS = 250000


def _text(n):
    return ("text %06d of a game of many texts " % n).ljust(60, ".")


def _many_texts_setup(self):
    _texts_setup(self)
    layer = self.layer
    player = orv.GetConfigPlayer()

    def step():
        scene = orv.GetScene(layer)
        if player == "Player2":
            orv.ChangePlayer("Player", orv.DIFFICULTY.NORMAL)
        elif not _os.path.exists("texts-written"):
            for n in range(_TEXTS):
                scene.SetString("fixture_text_%06d" % n, _text(n))
            open("texts-written", "w").close()
            print("FIXTURE: texts written")
            orv.ChangePlayer("Player2", orv.DIFFICULTY.NORMAL)
        else:
            whole = sum(1 for n in range(_TEXTS) if scene.GetString("fixture_text_%06d" % n) == _text(n))
            print("FIXTURE: %d of %d texts read back" % (whole, _TEXTS))
    orv.GetScene(layer).CallLater(300, step)


KESTRA_HALL.SCENE_SETUP = _many_texts_setup
)");
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "away and back" : "the next start");
        TResult r = RunClosed(root / "run", {" texts read back"});
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.code, 0);
        const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
        EXPECT_NE(appLog.find("FIXTURE: 250000 of 250000 texts read back"), std::string::npos);
        // Player's game is new at the very first start only.
        const std::string fresh = "New game recreated for player Player\n";
        const size_t at = appLog.find(fresh);
        EXPECT_EQ(at != std::string::npos, first);
        if (at != std::string::npos)
            EXPECT_EQ(appLog.find(fresh, at + 1), std::string::npos);
        EXPECT_EQ(appLog.find("SavedGame.LoadSnapshot"), std::string::npos);
        EXPECT_EQ(appLog.find("Damaged save kept"), std::string::npos);
        EXPECT_FALSE(fs::exists(UserFolder() / "Player.prog.bad"));
        EXPECT_GT(fs::file_size(UserFolder() / "Player.prog"), uintmax_t(16) << 20);
    }
    EXPECT_TRUE(fs::exists(UserFolder() / "Player2.prog"));
}

// The interface overlay as a player sees it at the first visit of the hall:
// the tutorial box closed by a click, the hall's task in the task panel, the
// lamp's tooltip, the note's message box centred and closed by OK, and the
// hint button's text.
TEST_F(GameProcess, ShowsTheOverlayTutorialTasksTooltipAndNoteBox) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    fs::create_directories(Shots());
    const std::string script = std::string("\"") + ORV_GAME_BINARY + "\" & p=$!; /usr/bin/python3 \"" +
                               ORV_DRIVE_OVERLAY + "\" --log \"" + (UserFolder() / "AppLog.html").string() +
                               "\" --out \"" + Shots().string() + "\" >&2; echo $? > \"" +
                               (root / "drive.status").string() + "\";" + BoundedWaitForGame();
    TResult r = RunOnDisplay(script, root / "run", "1366x768x24", false, {{"QUILLMOOR_LOGO_TIME_MS", "600000"}});
    EXPECT_EQ(ReadWholeFile(root / "drive.status"), "0\n") << "see the step on standard error";
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    ExpectInOrder(appLog, {"UI_INV: SCENE_SETUP", "UI_INV: GAME_SCENE_LOAD", "KESTRA_HALL: tutorial shown",
                           "UI_TUTORIAL_MSG_BOX: shown", "lamp clicked 1", "KESTRA_HALL: note read",
                           "UI_MSGBOX: shown", "UI_MSGBOX: closed", "UI_INV: hint True"});
    EXPECT_EQ(appLog.find("Script error"), std::string::npos);
}

namespace {

// The texts of the application log's error entries (after their time).
std::vector<std::string> ErrorEntries(const std::string& log) {
    const std::string mark = "<div class='e'>[ERROR] ";
    std::vector<std::string> entries;
    for (size_t p = log.find(mark); p != std::string::npos; p = log.find(mark, p + 1)) {
        size_t from = log.find(":  ", p + mark.size());
        from = from == std::string::npos ? p + mark.size() : from + 3;
        entries.push_back(log.substr(from, log.find_first_of("<\n", from) - from));
    }
    return entries;
}

// Only the entries the engine writes as traces of a healthy run: each
// sound event played, each start of a music track, the cursor scene that
// loads before the interface at start-up, and (newPlayer) the save a new
// player does not have yet.
void ExpectOnlyTraceErrorEntries(const std::string& log, const std::string& round, bool newPlayer) {
    for (const std::string& entry : ErrorEntries(log)) {
        const bool trace = entry.rfind("SoundEvent ", 0) == 0 || entry == "removeAllSoundSources" ||
                           entry == "Can't call ui_scene-&gt;OnGameSceneLoaded (this). ui_scene is null!" ||
                           (newPlayer && entry.rfind("ERR Can't open saved game: ", 0) == 0);
        EXPECT_TRUE(trace) << round << ": " << entry;
    }
}

} // namespace

// The sample game's chapter from a new player to its end, through the
// window (drive_playthrough.py): the profile made after the logo, the
// hall's quest line, the items, the searches, the keeper, the lockbox and
// the chest, each step marked by its quest; the chapter's last quest closes
// the chest and shows its box; the game is left in the study and quits through the window
// manager. Started again, it goes on in the study with the quests, the
// inventory, the found items and the scenes' flags as they were.
TEST_F(GameProcess, PlaysTheChapterThroughAndResumes) {
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    ASSERT_FALSE(fs::exists(UserFolder() / "Player.prog"));
    const fs::path save = UserFolder() / "Player.prog";
    DriveSavesRound("play", false, ORV_DRIVE_PLAYTHROUGH, true);
    std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    std::string questLog = ReadWholeFile(UserFolder() / "QuestLog.html");
    ExpectInOrder(appLog, {"MISC_2LOGO: SCENE_SETUP", "New game recreated for player Player",
                           "Change scene misc/2logo -&gt; kestra/hall requested", "MusicEvent: Starting music hall", "MusicEvent: Stopping hall, now playing study",
                           "KESTRA: the chapter is complete", "Game saved for player Player"});
    // The keeper's reminder after his talk, the lockbox skipped with the
    // interface's button, the chest closed before the chapter's box.
    ExpectInOrder(appLog, {"KESTRA_KEEPER: Keeper reminds LOCKBOX_ORDER", "UI_INV: skip skip_main",
                           "KESTRA_LOCKBOX: skipped", "KESTRA_LOCKBOX: MINIGAME_FINISHED",
                           "KESTRA: the chapter is complete", "KESTRA_HALL_CHEST: SCENE_UNLOAD", "UI_MSGBOX: shown"});
    EXPECT_NE(appLog.find("MusicEvent: Stopping study, now playing search"), std::string::npos);
    ExpectInOrder(questLog, {"Quest completed: Light the candle -- Quest=", "Quest completed: Visit the study -- Quest=",
                             "Quest completed: Search the attic -- Quest=", "Quest completed: Ask the keeper -- Quest=",
                             "Quest completed: Solve the lockbox -- Quest=", "Quest completed: Open the chest -- Quest=",
                             "Quest completed: Finish the chapter -- Quest="});
    for (const char* quest : {"Join the map", "Oil the music box", "Match the pairs", "Count the jars",
                              "Open the lockbox", "Hear of the lockbox", "Unlock the chest"})
        EXPECT_NE(questLog.find(std::string("Quest completed: ") + quest + " -- Quest="), std::string::npos) << quest;
    EXPECT_EQ(appLog.find("Script error"), std::string::npos);
    ExpectOnlyTraceErrorEntries(appLog, "play", true);
    EXPECT_EQ(questLog.find("[ERROR]"), std::string::npos);
    ASSERT_TRUE(fs::exists(save));
    EXPECT_NE(ReadWholeFile(UserFolder() / "QuillmoorGame.ini").find("last_player=\"Player\""), std::string::npos);

    DriveSavesRound("resume", true, ORV_DRIVE_PLAYTHROUGH, true);
    appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    questLog = ReadWholeFile(UserFolder() / "QuestLog.html");
    EXPECT_NE(appLog.find("MISC_2LOGO: leaving for kestra/study"), std::string::npos);
    EXPECT_EQ(appLog.find("New game recreated"), std::string::npos);
    EXPECT_EQ(appLog.find("corrupted"), std::string::npos);
    // The study's trophy and flag, and the hall's tutorial shown once only.
    EXPECT_NE(appLog.find("KESTRA_STUDY: attic trophy shown"), std::string::npos);
    EXPECT_NE(appLog.find("KESTRA_STUDY: music box open"), std::string::npos);
    EXPECT_EQ(appLog.find("KESTRA_HALL: tutorial shown"), std::string::npos);
    // Every quest stays completed: none starts or completes again.
    EXPECT_EQ(questLog.find("Quest start:"), std::string::npos) << questLog;
    EXPECT_EQ(questLog.find("Quest completed:"), std::string::npos) << questLog;
    EXPECT_EQ(appLog.find("Script error"), std::string::npos);
    ExpectOnlyTraceErrorEntries(appLog, "resume", false);
}

namespace {

// A tracker module as the hall's music: the module a kind of
// tests/sound/module/make_module.py writes, behind an ID3 tag put there by
// mid3v2 when tagged.
struct THallModule {
    const char* name;
    const char* kind;
    const char* file;  // in data/music; the hall's music code
    bool tagged;
};

void PrintTo(const THallModule& c, std::ostream* os) { *os << c.name; }

class HallMusicModule : public GameProcess, public ::testing::WithParamInterface<THallModule> {};

} // namespace

// The hall's music a tracker module on which the game died or froze as the
// music began (an eight-channel StarTrekker module, an S3M whose sample's
// rate is damaged), or which it refused (a module behind an ID3 tag): the
// music plays (sound through OpenAL Soft's null backend, which takes what
// the kit decodes), the game goes on taking its frames' input, and the
// window's close ends it as always: the game saved, exit status 0.
TEST_P(HallMusicModule, PlaysWhileTheGameGoesOn) {
    const THallModule& c = GetParam();
    if (!CopySampleGame())
        GTEST_SKIP() << "no sample game in data/locations";
    const fs::path music = root / "run" / "data" / "music" / c.file;
    ASSERT_EQ(OrvTest::RunProgram({"python3", std::string(ORV_SOURCE_DIR) + "/tests/sound/module/make_module.py",
                                   c.kind, music.string()}),
              0);
    if (c.tagged) {
        ASSERT_EQ(OrvTest::RunProgram({"mid3v2", "--artist", "Brackwater", "--song", "Hall", music.string()}), 0);
    }
    const fs::path scene = root / "run" / "data" / "locations" / "KESTRA" / "HALL" / "scene.xml";
    std::string xml = ReadWholeFile(scene);
    const size_t at = xml.find("music=\"hall\"");
    ASSERT_NE(at, std::string::npos) << xml;
    xml.replace(at, 12, std::string("music=\"") + c.file + "\"");
    std::ofstream(scene, std::ios::trunc) << xml;

    TResult r = RunClosed(root / "run", {std::string("Sound::Play (T=2, Code=") + c.file}, 120,
                          {{"ALSOFT_DRIVERS", "null"}, {"ALSOFT_LOGLEVEL", "0"}, {"QUILLMOOR_LOGO_TIME_MS", "1"}});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const std::string appLog = ReadWholeFile(UserFolder() / "AppLog.html");
    ExpectInOrder(appLog, {std::string("Sound::Play (T=2, Code=") + c.file, "Game saved for player Player"});
    EXPECT_EQ(appLog.find("Tracker module:"), std::string::npos);
    EXPECT_EQ(appLog.find("Music load failed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(GameProcess, HallMusicModule,
                         ::testing::Values(THallModule{"StarTrekker", "flt8", "hall.mod", false},
                                           THallModule{"DamagedS3M", "s3m-damaged", "hall.s3m", false},
                                           THallModule{"TaggedMod", "mod", "hall.mod", true}),
                         [](const ::testing::TestParamInfo<THallModule>& info) { return std::string(info.param.name); });
