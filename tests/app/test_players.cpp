// Player profiles through the application: changing players (the old game
// saved first, the new one read or made), deletion, the load-error flag,
// checkpoints, and names that would lead out of the per-user folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "AppTestSupport.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "quest/SavedGame.h"
#include "support/LogCapture.h"
#include "support/Process.h"
#include "support/VirtualDisplay.h"

#include <unistd.h>

namespace fs = std::filesystem;
using Orv::EDifficulty;
using OrvTest::ReadWholeFile;
using OrvTest::WriteWholeFile;

namespace {

const Orv::GuidT<Orv::GUID_SCENE> kHall(0x5c, 0, 0, 1);

class Players : public ::testing::Test {
protected:
    std::string Folder() const { return home.path + "/share/Brackwater/QuillmoorGame"; }
    std::string File(const std::string& name) const { return Folder() + "/" + name; }
    // The game clock moves on, as from one frame to the next.
    void Tick() { app.Update(16); }
    Orv::CSavedGame& Game() { return *app.GetSavedGame(); }

    // The application opens its logs in this test's folder, not in one an
    // earlier test left open.
    struct TFreshLogs {
        TFreshLogs() { Orv::DestroyLogFiles(); }
        ~TFreshLogs() { Orv::DestroyLogFiles(); }
    };

    apptest::TempHome home;
    TFreshLogs logs;
    apptest::TestApp app;
};

TEST_F(Players, ChangePlayerSavesTheOldGameAndReadsTheNewOne) {
    app.ChangePlayer("Ann", EDifficulty::CHALLENGE);
    EXPECT_EQ(Game().GetPlayer(), "Ann");
    EXPECT_EQ(Game().GetFlagDifficulty(), EDifficulty::CHALLENGE);
    EXPECT_EQ(app.GetConfig().last_player, "Ann");
    Tick();
    Game().SetSceneFlag(kHall, "door_open", true);

    app.ChangePlayer("Bob", EDifficulty::NORMAL);
    EXPECT_TRUE(fs::exists(File("Ann.prog")));
    EXPECT_FALSE(Game().GetSceneFlag(kHall, "door_open"));

    app.ChangePlayer("Ann", EDifficulty::EXTREME);  // read back: the file's difficulty
    EXPECT_TRUE(Game().GetSceneFlag(kHall, "door_open"));
    EXPECT_EQ(Game().GetFlagDifficulty(), EDifficulty::CHALLENGE);

    // Changing to the same player keeps what was played since the last save.
    Tick();
    Game().SetSceneString(kHall, "note", "kept");
    app.ChangePlayer("Ann", EDifficulty::NORMAL);
    EXPECT_EQ(Game().GetSceneString(kHall, "note"), "kept");
}

// The new player's game is on disk as soon as it becomes current, not only
// when a scene is left or the game ends: a process killed right after the
// change finds the player the settings name with a save.
TEST_F(Players, ANewPlayersGameIsWrittenWhenItBecomesCurrent) {
    app.ChangePlayer("Ann", EDifficulty::CHALLENGE);
    ASSERT_TRUE(fs::exists(File("Ann.prog")));
    EXPECT_EQ(app.GetConfig().last_player, "Ann");
    std::unique_ptr<Orv::CSavedGame> read = Orv::CSavedGame::LoadOrCreate("Ann", EDifficulty::NORMAL);
    EXPECT_FALSE(read->GetLoadError());
    EXPECT_EQ(read->GetFlagDifficulty(), EDifficulty::CHALLENGE);
}

// A player change from a script leaves the scenes alone (the caller may be
// one of them); at the frame's safe point the close-up goes and the game
// scene loads again from the new game: at its location, or, for a game
// without one, the same scene afresh. A scene change asked for after the
// player change stands instead of the reload.
TEST_F(Players, ChangePlayerBuildsTheGameScenesAgainAtTheSafePoint) {
    app.pocketNames = {"loc/closeup"};
    auto frame = [this](uint64_t step) {
        app.Update(step);
        app.Render();
    };
    app.ChangePlayer("Ann", EDifficulty::NORMAL);
    app.ChangeScene(Orv::SCENE, "loc/hall");
    frame(0);
    frame(1000);
    app.ChangeScene(Orv::POCKET, "loc/closeup");
    frame(16);
    ASSERT_NE(app.GetScene(Orv::POCKET), nullptr);
    ASSERT_EQ(Game().GetLocation(), "loc/hall");
    const Orv::IScene* annsHall = app.GetScene(Orv::SCENE);

    app.ChangePlayer("Bob", EDifficulty::NORMAL);
    EXPECT_EQ(app.GetScene(Orv::SCENE), annsHall);
    EXPECT_NE(app.GetScene(Orv::POCKET), nullptr);
    EXPECT_EQ(apptest::Count(app.log, "unload loc/hall"), 0);
    frame(16);
    EXPECT_EQ(app.GetScene(Orv::POCKET), nullptr);
    EXPECT_EQ(apptest::Count(app.log, "unload loc/closeup"), 1);
    EXPECT_EQ(apptest::Count(app.log, "unload loc/hall"), 1);
    EXPECT_EQ(apptest::Count(app.log, "load loc/hall"), 2);
    EXPECT_EQ(app.GetScene(Orv::SCENE)->GetName(), "loc/hall");
    EXPECT_EQ(Game().GetLocation(), "loc/hall");

    // Bob walks on; Ann comes back where she left.
    app.ChangeScene(Orv::SCENE, "loc/study");
    for (int i = 0; i < 4; ++i)
        frame(400);
    ASSERT_EQ(app.GetScene(Orv::SCENE)->GetName(), "loc/study");
    app.ChangePlayer("Ann", EDifficulty::NORMAL);
    frame(16);
    EXPECT_EQ(app.GetScene(Orv::SCENE)->GetName(), "loc/hall");
    EXPECT_EQ(apptest::Count(app.log, "load loc/hall"), 3);

    // The change asked for after the player change is the one made.
    app.ChangePlayer("Cid", EDifficulty::NORMAL);
    app.ChangeScene(Orv::SCENE, "loc/attic");
    frame(16);
    EXPECT_EQ(apptest::Count(app.log, "load loc/hall"), 3);
    for (int i = 0; i < 4; ++i)
        frame(400);
    EXPECT_EQ(app.GetScene(Orv::SCENE)->GetName(), "loc/attic");
    EXPECT_EQ(apptest::Count(app.log, "load loc/hall"), 3);
}

// The scenes a player change leaves behind were built from the old game:
// none of them is updated once the change is made, whether it came before
// the frame (a click) or from a script of the frame's update, and whether
// the frame is drawn or not (full screen without focus). At the next safe
// point the game scene unloads first, then the close-up, then the game
// scene loads from the new game; the old game lives until they are gone.
TEST_F(Players, APlayerChangeReplacesTheGameScenesBeforeTheyActAgain) {
    struct TCase {
        const char* name;
        bool inUpdate;  // a script of the update changes the player
        bool drawn;
    };
    const TCase cases[] = {{"before the frame, drawn", false, true},
                           {"before the frame, not drawn", false, false},
                           {"in the update, drawn", true, true},
                           {"in the update, not drawn", true, false}};
    app.pocketNames = {"loc/closeup"};
    app.ChangePlayer("Ann", EDifficulty::NORMAL);
    app.FrameStep(16);
    ASSERT_TRUE(app.ChangeSceneNow(Orv::SCENE, "loc/hall"));
    ASSERT_TRUE(app.ChangeSceneNow(Orv::DIALOG, "loc/options"));
    int player = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(app.ChangeSceneNow(Orv::POCKET, "loc/closeup"));
        app.GetConfig().fullscreen = true;
        app.SetWindowStates(true, c.drawn, false, true);
        const std::string next = "P" + std::to_string(++player);
        size_t retiredAtUnload = 99;
        app.Scene(Orv::SCENE)->onUnload = [&] { retiredAtUnload = app.GetSession().GetRetiredGameCount(); };
        auto change = [&] { app.ChangePlayer(next, EDifficulty::NORMAL); };
        const size_t mark = app.log.events.size();
        bool changed = false;
        if (c.inUpdate) {
            app.Scene(Orv::DIALOG)->onUpdate = [&] {
                if (!changed)
                    change();
                changed = true;
            };
        } else {
            change();
        }
        app.FrameStep(16);
        if (!c.drawn)
            app.FrameStep(16);
        app.Scene(Orv::DIALOG)->onUpdate = nullptr;
        std::vector<std::string> seen;
        for (size_t i = mark; i < app.log.events.size(); ++i) {
            const std::string& e = app.log.events[i];
            const bool ours = e.find("loc/hall") != std::string::npos || e.find("loc/closeup") != std::string::npos;
            if (ours && e.rfind("delete ", 0) != 0)
                seen.push_back(e);
        }
        ASSERT_GE(seen.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 3),
                  (std::vector<std::string>{"unload loc/hall", "unload loc/closeup", "load loc/hall"}));
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "render loc/hall") > 0, c.drawn);
        EXPECT_EQ(retiredAtUnload, 1u);
        EXPECT_EQ(app.GetSession().GetRetiredGameCount(), 0u);
        EXPECT_EQ(Game().GetPlayer(), next);
        EXPECT_EQ(app.GetScene(Orv::POCKET), nullptr);
        EXPECT_NE(app.GetScene(Orv::DIALOG), nullptr);
    }
}

// Once the window was asked to close no scene loads any more, the player
// change's rebuild included: the old game's scenes go and nothing comes in
// their place.
TEST(PlayersWindow, APlayerChangeAfterACloseRequestLoadsNoScene) {
    OrvTest::CVirtualDisplay server("640x480x24");
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    OrvTest::CEnvGuard env;
    env.Set("DISPLAY", server.Name());
    env.Set("ALSOFT_DRIVERS", "null");
    apptest::TempHome home;
    Orv::DestroyLogFiles();
    // Gone before its window's server.
    apptest::TestApp app;
    try {
        app.CreateDevice(640, 480, 640, 480, 1);
    } catch (const Orv::CApplication::XInitError&) {
        GTEST_SKIP() << "no OpenGL window could be made";
    }
    app.pocketNames = {"loc/closeup"};
    app.ChangePlayer("Ann", EDifficulty::NORMAL);
    app.FrameStep(16);
    ASSERT_TRUE(app.ChangeSceneNow(Orv::SCENE, "loc/hall"));
    ASSERT_TRUE(app.ChangeSceneNow(Orv::POCKET, "loc/closeup"));
    ASSERT_FALSE(app.IsCloseRequested());
    const unsigned long window =
        app.GetDeviceLayer()->GetIrrDevice()->getVideoDriver()->getExposedVideoData().OpenGLLinux.X11Window;
    std::string out;
    ASSERT_EQ(OrvTest::SendCloseRequest(window, false, &out), 0) << out;
    ASSERT_TRUE(OrvTest::WaitForDelivery([&] { return app.IsCloseRequested(); }));
    ASSERT_EQ(apptest::Count(app.log, "load loc/hall"), 1);

    app.ChangePlayer("Bob", EDifficulty::NORMAL);
    app.ChangeScene(Orv::POCKET, "loc/closeup");
    app.FrameStep(16);
    EXPECT_EQ(apptest::Count(app.log, "unload loc/hall"), 1);
    EXPECT_EQ(apptest::Count(app.log, "unload loc/closeup"), 1);
    EXPECT_EQ(apptest::Count(app.log, "load loc/hall"), 1);
    EXPECT_EQ(apptest::Count(app.log, "load loc/closeup"), 1);
    EXPECT_EQ(app.GetScene(Orv::SCENE), nullptr);
    EXPECT_EQ(app.GetScene(Orv::POCKET), nullptr);
    EXPECT_EQ(app.GetSession().GetRetiredGameCount(), 0u);
    EXPECT_EQ(app.GetSavedGame()->GetPlayer(), "Bob");
}

TEST_F(Players, DamagedSaveSetsTheLoadErrorFlagUntilReset) {
    fs::create_directories(Folder());
    WriteWholeFile(File("Ann.prog"), std::string(40, 'x'));
    app.ChangePlayer("Ann", EDifficulty::NORMAL);
    EXPECT_TRUE(app.GetPlayerLoadErrorFlag());
    app.ResetPlayerLoadErrorFlag();
    EXPECT_FALSE(app.GetPlayerLoadErrorFlag());
    EXPECT_EQ(ReadWholeFile(File("Ann.prog.bad")), std::string(40, 'x'));
    // The damaged file kept aside, Ann's new game is written in its place
    // as it becomes current.
    EXPECT_EQ(Orv::CSavedGame::EnumSaveGames(), std::vector<std::string>{"Ann"});
    EXPECT_FALSE(Orv::CSavedGame::LoadOrCreate("Ann", EDifficulty::NORMAL)->GetLoadError());
}

TEST_F(Players, DeletePlayerRemovesTheFileForGood) {
    app.ChangePlayer("Ann", EDifficulty::NORMAL);
    Tick();
    Game().Save();
    ASSERT_TRUE(fs::exists(File("Ann.prog")));
    app.DeletePlayer();
    EXPECT_FALSE(fs::exists(File("Ann.prog")));
    Tick();
    app.ChangePlayer("Bob", EDifficulty::NORMAL);  // the deleted game does not save on its way out
    EXPECT_FALSE(fs::exists(File("Ann.prog")));
}

TEST_F(Players, CheckpointsAreReadUnderTheCurrentPlayersName) {
    app.ChangePlayer("Ann", EDifficulty::NORMAL);
    fs::create_directories(Folder());
    const std::string golden = ReadWholeFile(std::string(ORV_SOURCE_DIR) + "/tests/quest/golden/example2.prog");
    WriteWholeFile(File("chapter1"), golden);
    EXPECT_TRUE(app.CheckpointExists("chapter1"));
    EXPECT_FALSE(app.CheckpointExists("chapter2"));
    Orv::CSavedGame* before = app.GetSavedGame();
    EXPECT_FALSE(app.LoadCheckpoint("chapter2"));
    EXPECT_EQ(app.GetSavedGame(), before);

    ASSERT_TRUE(app.LoadCheckpoint("chapter1"));
    EXPECT_EQ(Game().GetPlayer(), "Ann");
    EXPECT_EQ(Game().GetLocation(), "kestra/hall");
    EXPECT_EQ(Game().GetFlagDifficulty(), EDifficulty::CHALLENGE);
    EXPECT_EQ(app.GetPendingSceneName(Orv::SCENE), "kestra/hall");
    EXPECT_EQ(ReadWholeFile(File("chapter1")), golden);  // a checkpoint is never written
}

// A checkpoint saved before any scene was entered has no location: the
// game scene loads again from the checkpoint's game, where it is (the
// close-up and the dialog go).
TEST_F(Players, CheckpointWithoutALocationLoadsTheGameSceneAgain) {
    app.pocketNames = {"loc/closeup"};
    app.ChangePlayer("Cid", EDifficulty::NORMAL);
    ASSERT_EQ(Game().GetLocation(), "");
    Tick();
    Game().Save();
    ASSERT_TRUE(fs::exists(File("Cid.prog")));
    WriteWholeFile(File("start"), ReadWholeFile(File("Cid.prog")));
    app.ChangePlayer("Ann", EDifficulty::NORMAL);
    ASSERT_TRUE(app.ChangeSceneNow(Orv::SCENE, "loc/hall"));
    ASSERT_TRUE(app.ChangeSceneNow(Orv::POCKET, "loc/closeup"));
    ASSERT_TRUE(app.ChangeSceneNow(Orv::DIALOG, "loc/options"));
    ASSERT_TRUE(app.LoadCheckpoint("start"));
    EXPECT_EQ(Game().GetPlayer(), "Ann");
    EXPECT_EQ(app.GetPendingSceneName(Orv::SCENE), "");
    app.FrameStep(16);
    EXPECT_EQ(app.GetScene(Orv::POCKET), nullptr);
    EXPECT_EQ(app.GetScene(Orv::DIALOG), nullptr);
    ASSERT_NE(app.GetScene(Orv::SCENE), nullptr);
    EXPECT_EQ(app.GetScene(Orv::SCENE)->GetName(), "loc/hall");
    EXPECT_EQ(apptest::Count(app.log, "unload loc/hall"), 1);
    EXPECT_EQ(apptest::Count(app.log, "load loc/hall"), 2);
    EXPECT_EQ(Game().GetLocation(), "loc/hall");
    const auto lines = OrvTest::LogTexts(OrvTest::ReadLogEntries(File("AppLog.html")), false);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Checkpoint start has no location; the current scene loads again"),
              lines.end());
}

// A checkpoint with a location: the scenes of the game it replaces go at
// the next frame's start and the location loads at once, without waiting
// for the fade-out to end; the screen clears over it.
TEST_F(Players, CheckpointGoesToItsLocationAtTheNextFrame) {
    app.pocketNames = {"loc/closeup"};
    app.ChangePlayer("Cid", EDifficulty::NORMAL);
    Game().SetLastVisitedScene("loc/study");
    Tick();
    Game().Save();
    WriteWholeFile(File("study"), ReadWholeFile(File("Cid.prog")));
    app.ChangePlayer("Ann", EDifficulty::NORMAL);
    ASSERT_TRUE(app.ChangeSceneNow(Orv::SCENE, "loc/hall"));
    ASSERT_TRUE(app.ChangeSceneNow(Orv::POCKET, "loc/closeup"));
    app.SetFadeValue(0.f);
    ASSERT_TRUE(app.LoadCheckpoint("study"));
    EXPECT_EQ(app.GetPendingSceneName(Orv::SCENE), "loc/study");
    app.GetConfig().fullscreen = true;
    app.SetWindowStates(true, false, false, true);  // not drawn
    app.FrameStep(16);
    ASSERT_NE(app.GetScene(Orv::SCENE), nullptr);
    EXPECT_EQ(app.GetScene(Orv::SCENE)->GetName(), "loc/study");
    EXPECT_EQ(app.GetScene(Orv::POCKET), nullptr);
    EXPECT_EQ(app.GetPendingSceneName(Orv::SCENE), "");
    EXPECT_EQ(apptest::Count(app.log, "update loc/hall"), 0);
    EXPECT_EQ(app.GetSession().GetRetiredGameCount(), 0u);
    // The fade that the change asked for clears the screen over the study.
    EXPECT_EQ(app.GetFadeValue(), 1.f);
    app.GetConfig().fullscreen = false;
    for (int i = 0; i < 4; ++i)
        app.FrameStep(150);
    EXPECT_EQ(app.GetFadeValue(), 0.f);
    EXPECT_EQ(app.GetScene(Orv::SCENE)->GetName(), "loc/study");
    EXPECT_EQ(apptest::Count(app.log, "load loc/study"), 1);
}

TEST_F(Players, NamesThatLeaveTheFolderAreRefusedAndTouchNothing) {
    app.ChangePlayer("Ann", EDifficulty::NORMAL);
    Orv::CSavedGame* ann = app.GetSavedGame();
    fs::create_directories(home.path + "/share/Brackwater");
    WriteWholeFile(home.path + "/share/Brackwater/outside", "x");
    for (const std::string name : {"../outside", "a/b", "back\\slash", "bell\a", ".."}) {
        SCOPED_TRACE(name);
        app.ChangePlayer(name, EDifficulty::NORMAL);
        EXPECT_EQ(app.GetSavedGame(), ann);
        EXPECT_FALSE(app.LoadCheckpoint(name));
        EXPECT_FALSE(app.CheckpointExists(name));
        const auto errors = OrvTest::LogTexts(OrvTest::ReadLogEntries(File("AppLog.html")), true);
        ASSERT_GE(errors.size(), 3u);
        EXPECT_EQ(errors[errors.size() - 3], "Player name refused: " + name);
        EXPECT_EQ(errors[errors.size() - 2], "Checkpoint name refused: " + name);
        EXPECT_EQ(errors[errors.size() - 1], "Checkpoint name refused: " + name);
    }
    EXPECT_FALSE(app.CheckpointExists(""));
    EXPECT_EQ(app.GetConfig().last_player, "Ann");
    EXPECT_EQ(ReadWholeFile(home.path + "/share/Brackwater/outside"), "x");
}

// A name too long for its save file's temporary file would play a game
// that is never written: it is refused when it is given, and the longest
// name accepted is saved.
TEST_F(Players, NamesTooLongForTheSaveFileAreRefusedWhenGiven) {
    const std::string longest(Orv::OS::kMaxSafeFileName, 'n');
    app.ChangePlayer(longest, EDifficulty::NORMAL);
    ASSERT_EQ(Game().GetPlayer(), longest);
    Tick();
    Game().Save();
    EXPECT_TRUE(fs::exists(File(longest + ".prog")));
    Orv::CSavedGame* kept = app.GetSavedGame();
    for (const size_t length : {Orv::OS::kMaxSafeFileName + 1, size_t(250)}) {
        const std::string name(length, 'n');
        app.ChangePlayer(name, EDifficulty::NORMAL);
        EXPECT_EQ(app.GetSavedGame(), kept) << length;
        const auto errors = OrvTest::LogTexts(OrvTest::ReadLogEntries(File("AppLog.html")), true);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back(), "Player name refused: " + name);
    }
    EXPECT_EQ(app.GetConfig().last_player, longest);
    const auto errors = OrvTest::LogTexts(OrvTest::ReadLogEntries(File("AppLog.html")), true);
    EXPECT_EQ(OrvTest::CountHolding(errors, "Game not saved"), 0u);
}

} // namespace
