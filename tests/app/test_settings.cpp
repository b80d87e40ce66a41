/*
 * Checks that settings survive a trip through their file, that unusable files and values fall back
 * to defaults, and that script functions reach the settings of the running application. The usual
 * path is to write a file into a temporary home, point a CAppConfig at it with SetFilePath, call
 * Load and compare the fields. Load answers whether the file was unreadable, so false is the good
 * result. A CAppConfig saves when it is destroyed, which is why tests clear its path before it
 * goes. Tests that read log lines call DestroyLogFiles before they start a capture, because lines
 * reach standard output only while no log file is open.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AppTestSupport.h"
#include "app/AppConfig.h"
#include "app/Options.h"
#include "platform/OS.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using Orv::CAppConfig;
using OrvTest::ReadWholeFile;
using OrvTest::WriteWholeFile;

namespace {

// Expected files are compared whole, so a change in attribute order or spacing fails a test as
// much as a wrong value does.
std::string Golden(const std::string& name) {
    // The path starts at the source folder set at build time, so the working directory of the test
    // run does not matter.
    return ReadWholeFile(std::string(ORV_SOURCE_DIR) + "/tests/app/golden/" + name);
}

// GoogleTest makes a new fixture for each test, so each starts with a home of its own and no
// settings left by another.
class Settings : public ::testing::Test {
protected:
    // Only names the file. A test that writes nothing there gets the case of the missing file.
    std::string File() const { return home.path + "/QuillmoorGame.ini"; }
    apptest::TempHome home;
};

void ExpectDefaults(const CAppConfig& c) {
    // 0 is the version of an object that took nothing from a file; a file in use carries 10. This
    // also tells a full reset from a load that kept some fields.
    EXPECT_EQ(c.conf_version, 0);
    EXPECT_TRUE(c.customcursor);
    EXPECT_TRUE(c.fullscreen);
    EXPECT_TRUE(c.widescreen);
    EXPECT_FLOAT_EQ(c.GetVolume(Orv::CAppConfig::EVolume::MUSIC), 0.4f);
    EXPECT_FLOAT_EQ(c.GetVolume(Orv::CAppConfig::EVolume::EFFECTS), 0.4f);
    EXPECT_FLOAT_EQ(c.GetVolume(Orv::CAppConfig::EVolume::ENVIRONMENT), 0.6f);
    EXPECT_EQ(c.last_player, "");
    EXPECT_EQ(c._restartscene, "");
    EXPECT_FALSE(c._restartoptions);
}

} // namespace

TEST_F(Settings, DefaultsAreWrittenAsVersionAndRestartOptionsOnly) {
    CAppConfig c;
    // The constructor alone gives the defaults, before any path is set or file read.
    ExpectDefaults(c);
    c.SetFilePath(File());
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(ReadWholeFile(File()), Golden("config_defaults.ini"));
}

TEST_F(Settings, ChangedValuesAreWrittenAndReadBack) {
    {
        CAppConfig c;
        c.SetFilePath(File());
        c.customcursor = false;
        c.fullscreen = false;
        c.SetVolume(Orv::CAppConfig::EVolume::MUSIC, 0.41f, "test");
        c.SetVolume(Orv::CAppConfig::EVolume::EFFECTS, 0.4f, "test");  // the default: not written
        c.SetVolume(Orv::CAppConfig::EVolume::ENVIRONMENT, 0.25f, "test");
        c.last_player = "Ann";
        c._restartscene = "kestra/hall";
        c._restartoptions = true;
    }  // the destructor saves
    EXPECT_EQ(ReadWholeFile(File()), Golden("config_changed.ini"));

    CAppConfig r;
    r.SetFilePath(File());
    // False means that no error was met, not that nothing was loaded; the fields below show what
    // was read.
    EXPECT_FALSE(r.Load());
    // Nobody set a version on the object that saved, so the 10 was put into the file by the save
    // itself.
    EXPECT_EQ(r.conf_version, 10);
    EXPECT_FALSE(r.customcursor);
    EXPECT_FALSE(r.fullscreen);
    // Left at its default by the writer, so this value has to come out right without having been
    // changed.
    EXPECT_TRUE(r.widescreen);
    EXPECT_FLOAT_EQ(r.GetVolume(Orv::CAppConfig::EVolume::MUSIC), 0.41f);
    EXPECT_FLOAT_EQ(r.GetVolume(Orv::CAppConfig::EVolume::ENVIRONMENT), 0.25f);
    EXPECT_EQ(r.last_player, "Ann");
    EXPECT_EQ(r._restartscene, "kestra/hall");
    EXPECT_TRUE(r._restartoptions);
    r.SetFilePath("");  // no save at the end of the test
}

TEST_F(Settings, NumbersIgnoreTheProcessLocale) {
    // With a null locale the call only asks for the current one and changes nothing.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The returned text belongs to the C library and a later setlocale may overwrite it, so it is
    // copied before the next call.
    std::string saved = old ? old : "C";
    // Null when the German locale is not installed. The test then runs on under the locale it had,
    // and the message at the end says which case it was.
    bool have = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // German writes a decimal comma: a parser that follows the locale would stop at the point and
    // read 0.75 as 0.
    WriteWholeFile(File(), "<Config conf_version=\"10\" music_vol=\"0.75\"/>");
    CAppConfig c;
    c.SetFilePath(File());
    c.Load();
    EXPECT_FLOAT_EQ(c.GetVolume(Orv::CAppConfig::EVolume::MUSIC), 0.75f);
    c.SetVolume(Orv::CAppConfig::EVolume::MUSIC, 0.5f, "test");
    c.Save();
    // The locale belongs to the whole process, so it is put back before the last check. The checks
    // above are EXPECTs, which do not leave the test early and skip this.
    std::setlocale(LC_NUMERIC, saved.c_str());
    // A writer that follows the locale would give "0,5" here.
    EXPECT_NE(ReadWholeFile(File()).find("music_vol=\"0.5\""), std::string::npos) << (have ? "de_DE" : "C");
    c.SetFilePath("");
}

TEST_F(Settings, AnotherVersionIsResetToDefaults) {
    // Each value here differs from its default, so one carried over from the old version would
    // show up in ExpectDefaults.
    WriteWholeFile(File(), "<Config conf_version=\"9\" fullscreen=\"False\" music_vol=\"0.9\" last_player=\"Bo\"/>");
    CAppConfig c;
    c.SetFilePath(File());
    // An outdated file is not a broken one: its values are dropped, but the error flag stays down.
    EXPECT_FALSE(c.Load());
    ExpectDefaults(c);
    c.SetFilePath("");
}

TEST_F(Settings, MissingFileGivesDefaultsWithoutTheErrorFlag) {
    CAppConfig c;
    c.SetFilePath(File());
    EXPECT_FALSE(c.Load());
    ExpectDefaults(c);
    c.SetFilePath("");
}

TEST_F(Settings, BrokenFileGivesDefaultsAndTheErrorFlag) {
    // A tag cut off before its end, a file with no bytes, and bytes that are no XML. The empty
    // file counts as broken, unlike a missing one.
    for (const char* text : {"<Config conf_version=\"10\" fullscreen=\"False\"", "", "\x01\x02garbage"}) {
        WriteWholeFile(File(), text);
        CAppConfig c;
        c.SetFilePath(File());
        EXPECT_TRUE(c.Load()) << text;
        ExpectDefaults(c);
        c.SetFilePath("");
    }
}

// A FIFO would block the start for ever; a folder has no length.
TEST_F(Settings, ASettingsFileThatIsNotARegularFileCountsAsMissing) {
    // Each case puts its own kind of entry at the settings path. An ASSERT inside a lambda leaves
    // only the lambda, so after a failed mkfifo the loop goes on and the check for the log line
    // fails too.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> cases = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const std::string& p) { fs::create_directory(p); }},
    };
    for (const auto& c : cases) {
        c.second(File());
        Orv::DestroyLogFiles();  // the line goes to standard output, whatever an earlier test left open
        OrvTest::CStdoutLogCapture log;
        CAppConfig config;
        config.SetFilePath(File());
        EXPECT_FALSE(config.Load()) << c.first;
        ExpectDefaults(config);
        // The object lives until the end of the loop body, past the remove below. With its path
        // still set it would save then, and leave a regular file where the next case makes its
        // folder.
        config.SetFilePath("");
        EXPECT_NE(log.Text().find("[ERR!] Settings file " + File() + " is not a regular file; it is ignored"),
                  std::string::npos)
            << c.first << ": " << log.Text();
        fs::remove(File());
    }
}

// Volumes outside 0 to 1 would reach the sound device as they are and be
// written back as read ("inf"): each is brought to the nearer end, with a
// line naming the file; a volume inside is kept.
TEST_F(Settings, VolumesOutsideZeroToOneAreBroughtIntoRange) {
    // 1e39 is beyond the largest float, about 3.4e38, so it becomes infinity. That is why the log
    // line expected below says "inf" and not the text of the file.
    WriteWholeFile(File(), "<Config conf_version=\"10\" music_vol=\"1e39\" fx_vol=\"-5\" env_vol=\"0.25\"/>");
    Orv::DestroyLogFiles();
    OrvTest::CStdoutLogCapture log;
    CAppConfig c;
    c.SetFilePath(File());
    EXPECT_FALSE(c.Load());
    EXPECT_FLOAT_EQ(c.GetVolume(Orv::CAppConfig::EVolume::MUSIC), 1.f);
    EXPECT_FLOAT_EQ(c.GetVolume(Orv::CAppConfig::EVolume::EFFECTS), 0.f);
    EXPECT_FLOAT_EQ(c.GetVolume(Orv::CAppConfig::EVolume::ENVIRONMENT), 0.25f);
    // Saved by hand while the path is set, so that the corrected values can be looked up in the
    // file afterwards.
    ASSERT_TRUE(c.Save());
    c.SetFilePath("");
    const std::string text = log.Text();
    EXPECT_NE(text.find("[ERR!] Settings file " + File() + ": music_vol inf is outside 0 to 1; 1 is taken"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[ERR!] Settings file " + File() + ": fx_vol -5 is outside 0 to 1; 0 is taken"),
              std::string::npos)
        << text;
    // A volume in range is taken without a log line.
    EXPECT_EQ(text.find("env_vol"), std::string::npos) << text;
    const std::string ini = ReadWholeFile(File());
    // Neither 1 nor 0 is the default of 0.4, so both corrected volumes are written out; a default
    // would be left out.
    EXPECT_NE(ini.find("music_vol=\"1\""), std::string::npos) << ini;
    EXPECT_NE(ini.find("fx_vol=\"0\""), std::string::npos) << ini;
    EXPECT_EQ(ini.find("inf"), std::string::npos) << ini;
}

// A volume that is no number at all would be read as 0 without a word
// ("nan", "loud") or be written back as read: "nan" and any other text keep
// the default, "-inf" is brought to 0, each with a line naming the file.
TEST_F(Settings, VolumesThatAreNoNumbersKeepTheirDefaults) {
    // "-inf" is still a number with a direction, so it goes to the nearer end, 0. "nan" and "loud"
    // have no nearer end, so their defaults stay.
    WriteWholeFile(File(), "<Config conf_version=\"10\" music_vol=\"nan\" fx_vol=\"-inf\" env_vol=\"loud\"/>");
    Orv::DestroyLogFiles();
    OrvTest::CStdoutLogCapture log;
    CAppConfig c;
    c.SetFilePath(File());
    EXPECT_FALSE(c.Load());
    EXPECT_FLOAT_EQ(c.GetVolume(Orv::CAppConfig::EVolume::MUSIC), 0.4f);
    EXPECT_FLOAT_EQ(c.GetVolume(Orv::CAppConfig::EVolume::EFFECTS), 0.f);
    EXPECT_FLOAT_EQ(c.GetVolume(Orv::CAppConfig::EVolume::ENVIRONMENT), 0.6f);
    ASSERT_TRUE(c.Save());
    c.SetFilePath("");
    const std::string text = log.Text();
    for (const std::string line : {": music_vol is not a number; 0.4 is kept",
                                   ": fx_vol -inf is outside 0 to 1; 0 is taken",
                                   ": env_vol is not a number; 0.6 is kept"})
        EXPECT_NE(text.find("[ERR!] Settings file " + File() + line), std::string::npos) << line << "\n" << text;
    const std::string ini = ReadWholeFile(File());
    // The music volume is back at its default, and defaults are not written, so the attribute is
    // gone from the file altogether.
    EXPECT_EQ(ini.find("music_vol"), std::string::npos) << ini;
    EXPECT_NE(ini.find("fx_vol=\"0\""), std::string::npos) << ini;
    EXPECT_EQ(ini.find("env_vol"), std::string::npos) << ini;
}

// A settings file is a few hundred bytes: one of 64 KiB is still read, a
// larger one is not read at all and counts as unreadable (defaults and the
// error flag), with a line naming the file.
TEST_F(Settings, AnOversizedFileIsNotReadAndCountsAsUnreadable) {
    // Valid settings followed by an XML comment that can be filled to any length. The fullscreen
    // value differs from its default, which shows whether the file was really read.
    const std::string head = "<Config conf_version=\"10\" fullscreen=\"False\"/><!--";
    const std::string tail = "-->";
    // The limit itself, one byte more, and 8 MiB.
    for (const size_t size : {size_t(64 * 1024), size_t(64 * 1024 + 1), size_t(8 << 20)}) {
        SCOPED_TRACE(size);
        // Head and tail take 50 and 3 bytes, so the file of 65536 bytes gets 65483 spaces between
        // them.
        WriteWholeFile(File(), head + std::string(size - head.size() - tail.size(), ' ') + tail);
        ASSERT_EQ(fs::file_size(File()), size);
        Orv::DestroyLogFiles();
        OrvTest::CStdoutLogCapture log;
        CAppConfig c;
        c.SetFilePath(File());
        const bool broken = c.Load();
        // Cleared right after the load, so that no later step can write over the file.
        c.SetFilePath("");
        const std::string line = "[ERR!] Settings file " + File() + " is larger than 65536 bytes; it is not read";
        if (size <= 64 * 1024) {
            EXPECT_FALSE(broken);
            EXPECT_FALSE(c.fullscreen);
            EXPECT_EQ(log.Text().find(line), std::string::npos) << log.Text();
        } else {
            EXPECT_TRUE(broken);
            ExpectDefaults(c);
            EXPECT_NE(log.Text().find(line), std::string::npos) << log.Text();
        }
    }
}

// A last player whose name no save file can carry would play a game that
// is never written; it is dropped, so that the game makes its default
// player, with a line naming the file. The longest name a save can carry
// is kept.
TEST_F(Settings, ALastPlayerNoSaveFileCanCarryIsDropped) {
    // The two names lie on either side of the limit, taken from the constant so that they move
    // along with it.
    const std::string longest(Orv::OS::kMaxSafeFileName, 'n');
    const std::string tooLong(Orv::OS::kMaxSafeFileName + 1, 'n');
    // The name of 250 letters is expected to be refused, so the limit has to stay below 250 for
    // this list to hold.
    for (const std::string& name : {std::string("../outside"), std::string("a/b"), std::string("back\\slash"),
                                    std::string(".."), tooLong, std::string(250, 'w'), longest}) {
        SCOPED_TRACE(name);
        // The name goes into the XML unescaped, which works only because none of these holds a
        // quote, an ampersand or an angle bracket.
        WriteWholeFile(File(), "<Config conf_version=\"10\" last_player=\"" + name + "\"/>");
        Orv::DestroyLogFiles();
        OrvTest::CStdoutLogCapture log;
        CAppConfig c;
        c.SetFilePath(File());
        // A refused name costs only that one value; the file still counts as readable.
        EXPECT_FALSE(c.Load());
        c.SetFilePath("");
        const std::string line = "[ERR!] Settings file " + File() + ": Player name refused: " + name;
        if (name == longest) {
            EXPECT_EQ(c.last_player, longest);
            EXPECT_EQ(log.Text().find("refused"), std::string::npos) << log.Text();
        } else {
            EXPECT_EQ(c.last_player, "");
            EXPECT_NE(log.Text().find(line), std::string::npos) << log.Text();
        }
    }
}

// A per-user folder without write rights: the logs and the report of the
// failed save go to standard output. Root may write anywhere, so the body
// runs in a child that has given its rights up.
TEST_F(Settings, UnwritablePerUserFolderSendsTheLogsAndTheFailedSaveToStandardOutput) {
    const std::string folder = home.path + "/locked";
    fs::create_directory(folder);
    // The child may run as another user, who must be able to pass through the home folder to reach
    // the locked one.
    chmod(home.path.c_str(), 0755);
    // Reading and entering are allowed, creating files is not.
    chmod(folder.c_str(), 0555);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // Replaces the descriptor itself, so that whatever the child prints, by whichever stream,
        // ends up in the pipe.
        dup2(fds[1], STDOUT_FILENO);
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. Exit code 2 tells this failure apart in the parent's check.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        Orv::DestroyLogFiles();
        Orv::CreateLogFiles(folder, "AppLog.html", "QuestLog.html");
        Orv::GetAppLog() << "app line";
        Orv::GetQuestLog() << "quest line";
        {
            CAppConfig config;
            config.SetFilePath(folder + "/QuillmoorGame.ini");
            config.Save();
            // Keeps the destructor from trying the failing save a second time.
            config.SetFilePath("");
        }
        Orv::GetAppLog();
        // _exit does not flush stream buffers, so text still held in std::cout would be lost.
        std::cout.flush();
        // Ends the child without running destructors or the rest of the test program; the
        // temporary home still belongs to the parent.
        _exit(0);
    }
    // The parent's own copy of the write end has to go, or the read loop would wait for ever for
    // the end of the data.
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    // Reads to the end before waiting for the child: a child that filled the pipe would block in
    // its write and not exit.
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False when a signal ended the child; the exit code means something only after a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    chmod(folder.c_str(), 0755);
    for (const std::string& line : {"[ERR!] Cannot create the log file " + folder + "/AppLog.html: Permission denied",
                                    "[ERR!] Cannot create the log file " + folder + "/QuestLog.html: Permission denied",
                                    std::string("app line"), std::string("quest line"),
                                    "[ERR!] Could not write settings file " + folder + "/QuillmoorGame.ini"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_FALSE(fs::exists(folder + "/AppLog.html"));
}

TEST_F(Settings, AttrChildrenGiveValuesAndAttributesWin) {
    // Widescreen is given twice with opposite values, and the child comes later in the text, so
    // the order of reading cannot pass for the rule that the attribute wins.
    WriteWholeFile(File(),
             "<Config conf_version=\"10\" widescreen=\"False\">"
             "<Attr id=\"fullscreen\">false</Attr>"
             "<Attr id=\"music_vol\">0.7</Attr>"
             "<Attr id=\"widescreen\">True</Attr>"
             "<Attr id=\"last_player\"><![CDATA[Cy]]></Attr>"
             "</Config>");
    CAppConfig c;
    c.SetFilePath(File());
    EXPECT_FALSE(c.Load());
    // The child says "false" in small letters, where other tests use "False"; both spellings are
    // understood.
    EXPECT_FALSE(c.fullscreen);
    EXPECT_FLOAT_EQ(c.GetVolume(Orv::CAppConfig::EVolume::MUSIC), 0.7f);
    EXPECT_FALSE(c.widescreen);
    // The text of a CDATA section counts like plain text.
    EXPECT_EQ(c.last_player, "Cy");
    c.SetFilePath("");
}

TEST_F(Settings, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    // The target is a folder: the rename over it fails.
    fs::create_directory(File());
    CAppConfig c;
    c.SetFilePath(File());
    EXPECT_FALSE(c.Save());
    EXPECT_TRUE(fs::is_directory(File()));
    // The blocking folder has to be the only entry, so a temporary file of the failed save must be
    // gone again.
    for (auto& e : fs::directory_iterator(home.path))
        EXPECT_EQ(e.path(), fs::path(File())) << "left behind";
    c.SetFilePath("");
}

TEST_F(Settings, SaveReplacesTheOldFileAtomically) {
    // The old content is not even XML: a save does not depend on what it replaces.
    WriteWholeFile(File(), "old");
    CAppConfig c;
    c.SetFilePath(File());
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(ReadWholeFile(File()), Golden("config_defaults.ini"));
    // Besides the settings only "share" may be there, the folder under which the per-user data
    // lies.
    for (auto& e : fs::directory_iterator(home.path))
        EXPECT_TRUE(e.path().filename() == "QuillmoorGame.ini" || e.path().filename() == "share")
            << e.path();
    c.SetFilePath("");
}

TEST_F(Settings, ApplicationLoadsFromThePerUserFolderAndFlagsBrokenFiles) {
    apptest::TestApp app;
    const std::string dir = app.GetUserDataFolder();
    EXPECT_EQ(dir, home.path + "/share/Brackwater/QuillmoorGame");
    WriteWholeFile(dir + "/QuillmoorGame.ini", "<Config");
    app.GetConfig().SetFilePath(dir + "/QuillmoorGame.ini");
    // The file stops inside its first tag, so the load raises the error flag.
    EXPECT_TRUE(app.GetConfig().Load());
    app.GetConfig().SetFilePath("");
}

TEST_F(Settings, ScriptFunctionsReadAndChangeTheSettings) {
    const apptest::FreshLogs logs;
    apptest::TestApp app;
    // These functions are given no application; they find the one that was constructed above.
    Orv::ChangeConfigPlayer("Dee");
    EXPECT_EQ(Orv::GetConfigPlayer(), "Dee");
    // A name no save file can carry is refused, as the player change refuses it.
    for (const std::string& name : {std::string("../Dee"), std::string("a/b"), std::string(".."),
                                    std::string(Orv::OS::kMaxSafeFileName + 1, 'n')}) {
        Orv::ChangeConfigPlayer(name);
        // A refused name leaves the earlier player in place rather than clearing it.
        EXPECT_EQ(Orv::GetConfigPlayer(), "Dee") << name;
        EXPECT_NE(home.AppLogText().find("Player name refused: " + name), std::string::npos) << name;
    }
    // The empty name is not refused: it clears the stored player.
    Orv::ChangeConfigPlayer("");
    EXPECT_EQ(Orv::GetConfigPlayer(), "");
    Orv::ChangeConfigPlayer("Dee");
    Orv::OPT_SetMusicVolume(0.2f);
    Orv::OPT_SetEffectsVolume(0.3f);
    Orv::OPT_SetEnvironmentVolume(0.1f);
    // Switched off, on and off again, so that the system side has to follow each change, whatever
    // state it began in.
    Orv::OPT_SetCustomCursor(false);
    EXPECT_FALSE(Orv::OS::GetCustomCursor());
    Orv::OPT_SetCustomCursor(true);
    EXPECT_TRUE(Orv::OS::GetCustomCursor());
    Orv::OPT_SetCustomCursor(false);
    // Read only after all three were set, each to a value of its own, so a setter that wrote to
    // the wrong volume would show.
    EXPECT_FLOAT_EQ(Orv::OPT_GetMusicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(Orv::OPT_GetEffectsVolume(), 0.3f);
    EXPECT_FLOAT_EQ(Orv::OPT_GetEnvironmentVolume(), 0.1f);
    EXPECT_FALSE(Orv::OPT_GetCustomCursor());
    Orv::OPT_SetWideScreen(false);
    EXPECT_FALSE(Orv::OPT_GetWideScreen());
    EXPECT_FALSE(Orv::GetConfigLoadErrorFlag());
}

namespace {

// Each setting raises XNoApplication naming itself (scripts see
// RuntimeError) instead of reaching through a missing application.
void ExpectEachSettingRaisesNamingItself() {
    // Each name is paired with the call it belongs to, because the message is compared with it. A
    // function missing from this table is not checked.
    const std::vector<std::pair<std::string, std::function<void()>>> settings = {
        {"OPT_GetCustomCursor", [] { Orv::OPT_GetCustomCursor(); }},
        {"OPT_GetMusicVolume", [] { Orv::OPT_GetMusicVolume(); }},
        {"OPT_SetFullScreen", [] { Orv::OPT_SetFullScreen(true); }},
        {"OPT_SetWideScreen", [] { Orv::OPT_SetWideScreen(false); }},
        {"OPT_SetEnvironmentVolume", [] { Orv::OPT_SetEnvironmentVolume(0.5f); }},
        {"OPT_GetWideScreenMargin", [] { Orv::OPT_GetWideScreenMargin(); }},
        {"OPT_GetWindowScreenMode", [] { Orv::OPT_GetWindowScreenMode(); }},
        {"GetConfigPlayer", [] { Orv::GetConfigPlayer(); }},
        {"ChangeConfigPlayer", [] { Orv::ChangeConfigPlayer("Dee"); }},
        {"ResetConfigLoadErrorFlag", [] { Orv::ResetConfigLoadErrorFlag(); }},
    };
    for (const auto& [name, call] : settings) {
        try {
            call();
            // Notes the failure and goes on, so that one run shows each function that did not
            // throw.
            ADD_FAILURE() << name << ": no exception";
        } catch (const Orv::XNoApplication& e) {
            // The whole message has to match, for example "GetConfigPlayer: no application".
            EXPECT_EQ(name + ": no application", e.what());
        }
    }
}

} // namespace

// The settings belong to the engine's application.
TEST(SettingsWithoutApplication, EachSettingRaisesNamingItself) {
    // Stops here if an application is still alive, since the calls below would then change its
    // settings instead of throwing.
    ASSERT_EQ(nullptr, Orv::g_Application);
    ExpectEachSettingRaisesNamingItself();
}

// A destroyed application is no longer the running one: what a script calls
// after it (or after the second of two applications a process made) finds
// none, never the freed object.
TEST(SettingsWithoutApplication, ApplicationsMadeAndDestroyedLeaveNoneBehind) {
    // A plain TEST has no fixture to bring a home. Declared before the applications, this one
    // outlives them both.
    apptest::TempHome home;
    {
        // Held by a pointer so that it can go before the second one; as plain locals they would be
        // destroyed in the opposite order.
        auto first = std::make_unique<apptest::TestApp>();
        ASSERT_EQ(first.get(), Orv::GetEngineApplication());
        apptest::TestApp second;
        // The application constructed last takes over as the running one.
        ASSERT_EQ(&second, Orv::GetEngineApplication());
        // The older one going leaves the newer one in its place.
        first.reset();
        // A destructor may clear the global pointer only when it points to its own object;
        // clearing it regardless would leave null here.
        ASSERT_EQ(&second, Orv::GetEngineApplication());
        EXPECT_EQ("", Orv::GetConfigPlayer());
    }
    // With the second gone the pointer is null, and does not fall back to the first.
    ASSERT_EQ(nullptr, Orv::g_Application);
    ExpectEachSettingRaisesNamingItself();
}
