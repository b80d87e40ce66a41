#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppTestSupport.h"
#include "app/AppConfig.h"
#include "app/Options.h"

namespace fs = std::filesystem;
using Orv::CAppConfig;
using OrvTest::ReadWholeFile;
using OrvTest::WriteWholeFile;

namespace {

std::string Golden(const std::string& name) {
    return ReadWholeFile(std::string(ORV_SOURCE_DIR) + "/tests/app/golden/" + name);
}

class Settings : public ::testing::Test {
protected:
    std::string File() const { return home.path + "/QuillmoorGame.ini"; }
    apptest::TempHome home;
};

void ExpectDefaults(const CAppConfig& c) {
    EXPECT_EQ(c.conf_version, 0);
    EXPECT_TRUE(c.customcursor);
    EXPECT_TRUE(c.fullscreen);
    EXPECT_TRUE(c.widescreen);
    EXPECT_FLOAT_EQ(c.music_vol, 0.4f);
    EXPECT_FLOAT_EQ(c.fx_vol, 0.4f);
    EXPECT_FLOAT_EQ(c.env_vol, 0.6f);
    EXPECT_EQ(c.last_player, "");
    EXPECT_EQ(c._restartscene, "");
    EXPECT_FALSE(c._restartoptions);
}

} // namespace

TEST_F(Settings, DefaultsAreWrittenAsVersionAndRestartOptionsOnly) {
    CAppConfig c;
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
        c.music_vol = 0.41f;
        c.fx_vol = 0.4f;  // the default: not written
        c.env_vol = 0.25f;
        c.last_player = "Ann";
        c._restartscene = "kestra/hall";
        c._restartoptions = true;
    }  // the destructor saves
    EXPECT_EQ(ReadWholeFile(File()), Golden("config_changed.ini"));

    CAppConfig r;
    r.SetFilePath(File());
    EXPECT_FALSE(r.Load());
    EXPECT_EQ(r.conf_version, 10);
    EXPECT_FALSE(r.customcursor);
    EXPECT_FALSE(r.fullscreen);
    EXPECT_TRUE(r.widescreen);
    EXPECT_FLOAT_EQ(r.music_vol, 0.41f);
    EXPECT_FLOAT_EQ(r.env_vol, 0.25f);
    EXPECT_EQ(r.last_player, "Ann");
    EXPECT_EQ(r._restartscene, "kestra/hall");
    EXPECT_TRUE(r._restartoptions);
    r.SetFilePath("");  // no save at the end of the test
}

TEST_F(Settings, NumbersIgnoreTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    bool have = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    WriteWholeFile(File(), "<Config conf_version=\"10\" music_vol=\"0.75\"/>");
    CAppConfig c;
    c.SetFilePath(File());
    c.Load();
    EXPECT_FLOAT_EQ(c.music_vol, 0.75f);
    c.music_vol = 0.5f;
    c.Save();
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_NE(ReadWholeFile(File()).find("music_vol=\"0.5\""), std::string::npos) << (have ? "de_DE" : "C");
    c.SetFilePath("");
}

TEST_F(Settings, AnotherVersionIsResetToDefaults) {
    WriteWholeFile(File(), "<Config conf_version=\"9\" fullscreen=\"False\" music_vol=\"0.9\" last_player=\"Bo\"/>");
    CAppConfig c;
    c.SetFilePath(File());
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
    for (const char* text : {"<Config conf_version=\"10\" fullscreen=\"False\"", "", "\x01\x02garbage"}) {
        WriteWholeFile(File(), text);
        CAppConfig c;
        c.SetFilePath(File());
        EXPECT_TRUE(c.Load()) << text;
        ExpectDefaults(c);
        c.SetFilePath("");
    }
}

TEST_F(Settings, AttrChildrenGiveValuesAndAttributesWin) {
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
    EXPECT_FALSE(c.fullscreen);
    EXPECT_FLOAT_EQ(c.music_vol, 0.7f);
    EXPECT_FALSE(c.widescreen);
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
    for (auto& e : fs::directory_iterator(home.path))
        EXPECT_EQ(e.path(), fs::path(File())) << "left behind";
    c.SetFilePath("");
}

TEST_F(Settings, SaveReplacesTheOldFileAtomically) {
    WriteWholeFile(File(), "old");
    CAppConfig c;
    c.SetFilePath(File());
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(ReadWholeFile(File()), Golden("config_defaults.ini"));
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
    EXPECT_TRUE(app.GetConfig().Load());
    app.GetConfig().SetFilePath("");
}

TEST_F(Settings, ScriptFunctionsReadAndChangeTheSettings) {
    apptest::TestApp app;
    Orv::ChangeConfigPlayer("Dee");
    EXPECT_EQ(Orv::GetConfigPlayer(), "Dee");
    Orv::OPT_SetMusicVolume(0.2f);
    Orv::OPT_SetEffectsVolume(0.3f);
    Orv::OPT_SetEnvironmentVolume(0.1f);
    Orv::OPT_SetCustomCursor(false);
    EXPECT_FLOAT_EQ(Orv::OPT_GetMusicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(Orv::OPT_GetEffectsVolume(), 0.3f);
    EXPECT_FLOAT_EQ(Orv::OPT_GetEnvironmentVolume(), 0.1f);
    EXPECT_FALSE(Orv::OPT_GetCustomCursor());
    Orv::OPT_SetWideScreen(false);
    EXPECT_FALSE(Orv::OPT_GetWideScreen());
    EXPECT_FALSE(Orv::GetConfigLoadErrorFlag());
}
