// Player names: one rule decides whether a name may be a player's, however
// the name comes in (a script's player change, the settings a script sets,
// the settings file, a save file naming its player), and a refused name
// gets the same error line everywhere and changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/AppConfig.h"
#include "app/Options.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "quest/SaveFile.h"
#include "quest/SavedGame.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using Orv::EDifficulty;
using OrvTest::ReadWholeFile;
using OrvTest::WriteWholeFile;

namespace {

class PlayerNames : public ::testing::Test {
protected:
    std::string Folder() const { return home.path + "/share/Brackwater/QuillmoorGame"; }
    std::string File(const std::string& name) const { return Folder() + "/" + name; }
    std::vector<std::string> Errors() const {
        return OrvTest::LogTexts(OrvTest::ReadLogEntries(File("AppLog.html")), true);
    }

    apptest::TempHome home;
    apptest::FreshLogs logs;
    apptest::TestApp app;
};

// The name as an XML attribute value: markup and control characters as
// character references.
std::string XmlAttribute(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '&' || c == '<' || c == '>' || c == '"' || u < 0x20 || u == 0x7F)
            out += "&#" + std::to_string(u) + ";";
        else
            out += c;
    }
    return out;
}

TEST_F(PlayerNames, OneRuleAndOneLineWhereverANameComesIn) {
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {"", true},  // no player: an anonymous game, which writes no file
        {"Ann", true},
        {"Ann Lee", true},
        {"Zo\xC3\xAB", true},
        {std::string(Orv::OS::kMaxSafeFileName, 'n'), true},
        {std::string(Orv::OS::kMaxSafeFileName + 1, 'n'), false},
        {"..", false},
        {"../outside", false},
        {"a/b", false},
        {"back\\slash", false},
        {"bell\a", false},
        {"tab\there", false},
        {"unit\x1Fseparator", false},
        {"delete\x7F", false},
    };
    app.ChangePlayer("Keeper", EDifficulty::NORMAL);
    const std::string refusal = "Player name refused: ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t errorsBefore = Errors().size();

        // A script's player change.
        app.ChangePlayer("Keeper", EDifficulty::NORMAL);
        Orv::CSavedGame* keeper = app.GetSavedGame();
        app.ChangePlayer(c.name, EDifficulty::NORMAL);
        if (c.accepted) {
            EXPECT_EQ(app.GetSavedGame()->GetPlayer(), c.name);
            EXPECT_EQ(app.GetConfig().last_player, c.name);
        } else {
            EXPECT_EQ(app.GetSavedGame(), keeper);
            EXPECT_EQ(app.GetConfig().last_player, "Keeper");
        }

        // The settings a script sets.
        Orv::ChangeConfigPlayer("Keeper");
        Orv::ChangeConfigPlayer(c.name);
        EXPECT_EQ(Orv::GetConfigPlayer(), c.accepted ? c.name : "Keeper");

        // The settings file read at start-up.
        const std::string settings = home.path + "/QuillmoorGame.ini";
        WriteWholeFile(settings, "<Config conf_version=\"10\" last_player=\"" + XmlAttribute(c.name) + "\"/>");
        Orv::CAppConfig config;
        config.SetFilePath(settings);
        config.Load();
        config.SetFilePath("");  // no save at its end
        EXPECT_EQ(config.last_player, c.accepted ? c.name : "");

        // A save file naming that player, read for the player "Reader": a
        // name its own file could not carry makes it a damaged save.
        fs::remove(File("Reader.prog"));
        fs::remove(File("Reader.prog.bad"));
        {
            Orv::CSavedGame named("Reader", EDifficulty::NORMAL);
            named.SetAutosave(false);
            named.SetPlayer(c.name);
            WriteWholeFile(File("Reader.prog"), Orv::BuildSnapshot(named));
        }
        app.ChangePlayer("Reader", EDifficulty::NORMAL);
        EXPECT_EQ(app.GetSavedGame()->GetPlayer(), "Reader");
        EXPECT_EQ(app.GetSavedGame()->GetLoadError(), !c.accepted);
        EXPECT_EQ(fs::exists(File("Reader.prog.bad")), !c.accepted);

        const std::vector<std::string> all = Errors();
        const std::vector<std::string> errors(all.begin() + static_cast<std::ptrdiff_t>(errorsBefore), all.end());
        if (c.accepted) {
            EXPECT_EQ(OrvTest::CountHolding(errors, "refused"), 0u) << errors.front();
        } else {
            EXPECT_EQ(errors, (std::vector<std::string>{refusal + c.name, refusal + c.name,
                                                        "Settings file " + settings + ": " + refusal + c.name,
                                                        "SavedGame.LoadSnapshot: " + refusal + c.name}));
        }
    }
    // Files for the accepted names alone, and none outside the folder.
    app.ChangePlayer("Keeper", EDifficulty::NORMAL);
    std::set<std::string> expected = {"AppLog.html", "QuestLog.html", "Keeper.prog", "Reader.prog", "Reader.prog.bad"};
    for (const auto& c : cases)
        if (c.accepted && !c.name.empty())
            expected.insert(c.name + ".prog");
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(Folder()))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, expected);
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path + "/share/Brackwater"), fs::directory_iterator()), 1);
}

} // namespace
