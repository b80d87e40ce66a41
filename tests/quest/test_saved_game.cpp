// The saved game: when it writes, how a player's game is found again (or
// replaced, keeping a damaged file aside), the player list, the per-scene
// stores, the last visited scene and the clearing of one storyline.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SaveTestSupport.h"
#include "platform/OS.h"

using namespace SaveTest;
using Orv::CSavedGame;
using Orv::EDifficulty;
using Orv::GuidT;

namespace {

const GuidT<Orv::GUID_SCENE> kHall(0x5c000000, 0, 0, 1);
const GuidT<Orv::GUID_SCENE> kStudy(0x5c000000, 0, 0, 2);
const GuidT<Orv::GUID_SCENE> kAttic(0x5c000000, 0, 0, 3);
const GuidT<Orv::GUID_SCENE> kVillage(0x5c000000, 0, 0, 4);
const GuidT<Orv::GUID_SCENE> kUnknown(0x5c000000, 0, 0, 9);

class SavedGame : public SaveBench {
protected:
    void AddScene(const GuidT<Orv::GUID_SCENE>& uid, const std::string& path, Generated::SceneType type) {
        auto item = boost::shared_ptr<Orv::TSceneInfoCacheItem>(new Orv::TSceneInfoCacheItem());
        item->uid = uid;
        item->path = path;
        item->scenetype = type;
        app->Data().m_sceneInfoCache.Set(uid, item);
    }
    size_t SavedLines() const { return LogCount(false, "Game saved for player "); }
    // The game a save file holds, read without touching the running game.
    static std::unique_ptr<CSavedGame> ReadBack(const fs::path& path) {
        const std::string bytes = ReadBytes(path);
        if (bytes.size() < 20)
            return nullptr;
        return Orv::ReadSnapshotArchive(bytes.data() + 20, bytes.size() - 20).game;
    }
};

// A save is left out only when the game holds nothing its file does not:
// a moving clock alone writes nothing.
TEST_F(SavedGame, SavesOnlyWhatChanged) {
    {
        CSavedGame game("Pl01", EDifficulty::NORMAL);
        game.Save();
        game.Save();  // two scene unloads in one frame
        EXPECT_EQ(SavedLines(), 1u);
        EXPECT_TRUE(HasInfo("Game saved for player Pl01"));
        host.clock += 16;
        game.Save();
        EXPECT_EQ(SavedLines(), 1u);
        game.SetSceneFlag(kHall, "lit", true);
        game.Save();
        EXPECT_EQ(SavedLines(), 2u);
        // Changed and changed back: the file already holds it.
        game.SetSceneFlag(kHall, "lit", false);
        game.SetSceneFlag(kHall, "lit", true);
        game.Save();
        EXPECT_EQ(SavedLines(), 2u);
    }  // the destructor's save finds nothing new
    EXPECT_EQ(SavedLines(), 2u);
    EXPECT_EQ(UserFiles(), std::vector<std::string>{"Pl01.prog"});
    auto read = CSavedGame::LoadOrCreate("Pl01", EDifficulty::NORMAL);
    read->SetAutosave(false);
    EXPECT_TRUE(read->GetSceneFlag(kHall, "lit"));
}

// Every kind of change a game saves is written by the next save, though the
// game clock has not moved since the one before (a close while a scene
// loads, after the unload of the scene before had saved), and is there when
// the file is read again.
TEST_F(SavedGame, EveryKindOfChangeIsSavedOnTheSameClock) {
    AddScene(kHall, "kestra/hall", Generated::SceneType_none);
    AddScene(kStudy, "kestra/study", Generated::SceneType_none);
    const GuidT<Orv::GUID_INVENTORY_ITEM> coin(0x1e000000, 0, 0, 2);
    AddItem(coin);
    auto& q1 = Add("0a010000-0000-0000-0000-000000000000", "q1", Orv::GuidToString(kHall), Orv::Quest::OBJ_SCRIPT, "x");
    QuestTest::CStandInScene hall(Orv::GuidToString(kHall), Generated::SceneType_none);
    host.uiScene = false;
    host.layers[Orv::SCENE] = &hall;
    using TGame = CSavedGame;
    const GuidT<Orv::GUID_WIDGET> box(1, 0, 0, 0);
    const struct {
        const char* kind;
        std::function<void(TGame&)> change;
        std::function<bool(TGame&)> holds;
    } cases[] = {
        {"quest started", [&](TGame& g) { g.GetQuestEngine().StartQuest(q1.uid); },
         [&](TGame& g) { return g.GetQuestEngine().IsQuestActive(q1.uid); }},
        {"quest completed", [&](TGame& g) { g.GetQuestEngine().CompleteQuest(q1.uid); },
         [&](TGame& g) { return g.GetQuestEngine().IsQuestCompleted(q1.uid); }},
        {"scene visited", [](TGame& g) { g.GetQuestEngine().OnSceneVisited(kStudy); },
         [](TGame& g) { return g.GetQuestEngine().IsSceneVisited(kStudy); }},
        {"scene completed", [](TGame& g) { g.GetQuestEngine().OnSceneCompleted(kStudy); },
         [](TGame& g) { return g.GetQuestEngine().IsSceneCompleted(kStudy); }},
        {"item found", [&](TGame& g) { g.GetQuestEngine().OnItemFound(coin, false); },
         [&](TGame& g) { return g.GetQuestEngine().IsItemFound(coin); }},
        {"item used", [&](TGame& g) { g.GetQuestEngine().OnItemUsed(coin); },
         [&](TGame& g) { return g.GetQuestEngine().IsItemUsed(coin); }},
        {"item used on a widget", [&](TGame& g) { g.GetQuestEngine().OnMultiUseItemUsed(coin, box); },
         [&](TGame& g) { return g.GetQuestEngine().GetMultiUsePairs().count({coin, box}) == 1; }},
        {"objective reached", [](TGame& g) { g.GetQuestEngine().OnScriptObjectiveReached("goal"); },
         [](TGame& g) { return g.GetQuestEngine().GetObjectives().count("goal") == 1; }},
        {"inventory slot", [&](TGame& g) { g.GetInventory().RestoreSlot(coin); },
         [](TGame& g) { return g.GetInventory().GetSlots().size() == 1; }},
        {"inventory slot removed", [&](TGame& g) { g.GetInventory().RemoveItem(coin); },
         [](TGame& g) { return g.GetInventory().GetSlots().empty(); }},
        {"hidden object listed", [](TGame& g) { g.GetHiddenObjects()[kHall].push_back({}); },
         [](TGame& g) { return g.GetHiddenObjects().count(kHall) == 1; }},
        {"hidden object found", [](TGame& g) { g.GetHiddenObjects()[kHall].back().found = true; },
         [](TGame& g) { return g.GetHiddenObjects().count(kHall) == 1 && g.GetHiddenObjects().at(kHall).back().found; }},
        {"scene flag", [](TGame& g) { g.SetSceneFlag(kHall, "lit", true); },
         [](TGame& g) { return g.GetSceneFlag(kHall, "lit"); }},
        {"scene flag cleared", [](TGame& g) { g.SetSceneFlag(kHall, "lit", false); },
         [](TGame& g) { return !g.GetSceneFlag(kHall, "lit"); }},
        {"scene string", [](TGame& g) { g.SetSceneString(kHall, "note", "read"); },
         [](TGame& g) { return g.GetSceneString(kHall, "note") == "read"; }},
        {"location", [](TGame& g) { g.SetLastVisitedScene("kestra/hall"); },
         [](TGame& g) { return g.GetLocation() == "kestra/hall"; }},
        {"difficulty", [](TGame& g) { g.SetFlagDifficulty(EDifficulty::EXTREME); },
         [](TGame& g) { return g.GetFlagDifficulty() == EDifficulty::EXTREME; }},
        {"tutorial switch", [](TGame& g) { g.SetShowTutorial(true); },
         [](TGame& g) { return g.GetShowTutorial(); }},
        {"storyline cleared", [](TGame& g) { g.ClearProgressByStoryline("kestra"); },
         [](TGame& g) { return g.GetLocation().empty() && !g.GetQuestEngine().IsSceneVisited(kStudy); }},
    };
    CSavedGame game("Pl01", EDifficulty::NORMAL);
    game.Save();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string before = ReadBytes(SavePath("Pl01"));
        c.change(game);
        ASSERT_TRUE(c.holds(game));
        game.Save();
        EXPECT_NE(ReadBytes(SavePath("Pl01")), before);
        const std::unique_ptr<CSavedGame> read = ReadBack(SavePath("Pl01"));
        ASSERT_TRUE(read);
        EXPECT_TRUE(c.holds(*read));
    }
    host.layers[Orv::SCENE] = nullptr;
}

TEST_F(SavedGame, NeverWritesWithoutPlayerOrWithAutosaveOff) {
    {
        CSavedGame anonymous("", EDifficulty::NORMAL);
        anonymous.Save();
    }
    {
        CSavedGame off("Pl01", EDifficulty::NORMAL);
        off.SetAutosave(false);
        off.Save();
    }
    EXPECT_EQ(SavedLines(), 0u);
    EXPECT_TRUE(UserFiles().empty());
}

// The game clock stands at 0 until the first frame: the first save of a
// game writes whatever the clock says, and only a later one on the same
// clock value is left out.
TEST_F(SavedGame, FirstSaveWritesAtEveryClockValueZeroIncluded) {
    for (uint64_t clock : {uint64_t(0), uint64_t(1000)}) {
        SCOPED_TRACE(clock);
        host.clock = clock;
        ClearLog();
        {
            CSavedGame game("Pl01", EDifficulty::CHALLENGE);
            game.SetSceneString(kHall, "note", "read");
            game.Save();
            EXPECT_EQ(SavedLines(), 1u);
            game.Save();
        }  // neither the second save nor the destructor's writes again
        EXPECT_EQ(SavedLines(), 1u);
        auto read = CSavedGame::LoadOrCreate("Pl01", EDifficulty::NORMAL);
        read->SetAutosave(false);
        EXPECT_EQ(read->GetSceneString(kHall, "note"), "read");
        EXPECT_EQ(read->GetFlagDifficulty(), EDifficulty::CHALLENGE);
        ASSERT_EQ(UserFiles(), std::vector<std::string>{"Pl01.prog"});
        std::filesystem::remove(SavePath("Pl01"));
    }
    // A new player's game left at clock 0 is still written by its destructor.
    host.clock = 0;
    { CSavedGame fresh("Pl02", EDifficulty::NORMAL); }
    EXPECT_EQ(UserFiles(), std::vector<std::string>{"Pl02.prog"});
}

TEST_F(SavedGame, FailedSaveIsLoggedKeepsTheOldFileAndIsRetried) {
    PutSave("Pl01", Golden("example1.prog"));
    CSavedGame game("Pl01", EDifficulty::NORMAL);
    // Larger than the limit; the log file stays below it.
    game.SetSceneString(kHall, "long", std::string(256 * 1024, 'x'));
    {
        CFileSizeLimit limit(128 * 1024);
        game.Save();
    }
    EXPECT_EQ(Errors(), std::vector<std::string>{"Game not saved for player Pl01: " + std::string(std::strerror(EFBIG))});
    EXPECT_EQ(SavedLines(), 0u);
    EXPECT_EQ(ReadBytes(SavePath("Pl01")), Golden("example1.prog"));
    game.Save();  // same clock: the failed save did not count
    EXPECT_EQ(SavedLines(), 1u);
    EXPECT_EQ(UserFiles(), std::vector<std::string>{"Pl01.prog"});
}

// Whatever a game writes it reads back, however many texts its scripts
// keep: a quarter of a million of 60 bytes (a file of about 20 MB), and
// 700,000 short keys with values of one letter (a few bytes of the file
// each, many times that in memory).
TEST_F(SavedGame, AGameOfManyTextsIsReadBackWhole) {
    const struct {
        const char* name;
        size_t texts;
        size_t valueSize;
    } cases[] = {
        {"250,000 texts of 60 bytes", 250000, 60},
        {"700,000 short keys with values of one letter", 700000, 1},
    };
    auto key = [](size_t n) { return "k" + std::to_string(n); };
    auto value = [](size_t n, size_t size) {
        std::string text = "text " + std::to_string(n) + " of many ";
        text.resize(size, '.');
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(UserFolder());
        ClearLog();
        {
            // Made in the keys' order, as the map keeps them.
            std::vector<size_t> order(c.texts);
            for (size_t n = 0; n < c.texts; ++n)
                order[n] = n;
            std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
            CSavedGame game("Pl01", EDifficulty::NORMAL);
            for (size_t n : order)
                game.SetSceneString(kHall, key(n), value(n, c.valueSize));
            game.Save();
            game.SetAutosave(false);
        }
        EXPECT_EQ(SavedLines(), 1u);
        auto read = CSavedGame::LoadOrCreate("Pl01", EDifficulty::NORMAL);
        read->SetAutosave(false);
        EXPECT_EQ(Errors(), std::vector<std::string>{});
        EXPECT_FALSE(read->GetLoadError());
        EXPECT_EQ(UserFiles(), std::vector<std::string>{"Pl01.prog"});
        if (read->GetStrings().count(kHall) != 1u) {
            ADD_FAILURE() << "no texts read back";
            continue;
        }
        EXPECT_EQ(read->GetStrings().at(kHall).size(), c.texts);
        size_t whole = 0;
        for (size_t n = 0; n < c.texts; ++n)
            whole += read->GetSceneString(kHall, key(n)) == value(n, c.valueSize);
        EXPECT_EQ(whole, c.texts);
    }
}

// A save file holds at most kMaxSnapshotSize bytes, the most the reader
// takes: a game whose file comes to exactly that is written and read back;
// a byte more, and the save is refused with its line and no "Game saved",
// and the file before stays.
TEST_F(SavedGame, ASaveIsWrittenOnlyWhenTheReaderTakesIt) {
    const size_t limit = size_t(Orv::kMaxSnapshotSize);
    const size_t piece = size_t(16) << 20;
    std::unique_ptr<CSavedGame> game(new CSavedGame("Pl01", EDifficulty::NORMAL));
    game->SetAutosave(false);
    for (size_t i = 0; i + 1 < limit / piece; ++i)
        game->SetSceneString(kHall, "piece " + std::to_string(i), std::string(piece, char('a' + i)));
    // A last text that fills the file to the limit: its length's digits and
    // its bytes take what one of a single byte leaves.
    game->SetSceneString(kHall, "rest", "r");
    const size_t single = Orv::BuildSnapshot(*game).size();
    ASSERT_LT(single, limit);
    size_t rest = 0;
    for (size_t digits = 1; digits < 12 && rest == 0; ++digits) {
        const size_t length = limit - single + 2 - digits;
        if (std::to_string(length).size() == digits)
            rest = length;
    }
    ASSERT_GT(rest, 0u);
    game->SetSceneString(kHall, "rest", std::string(rest, 'r'));
    game->SetAutosave(true);
    game->Save();
    game->SetAutosave(false);
    game.reset();
    EXPECT_EQ(SavedLines(), 1u);
    ASSERT_EQ(fs::file_size(SavePath("Pl01")), limit);

    game = CSavedGame::LoadOrCreate("Pl01", EDifficulty::NORMAL);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    EXPECT_FALSE(game->GetLoadError());
    EXPECT_EQ(game->GetSceneString(kHall, "rest").size(), rest);
    // The file's digest, which names its content.
    auto digest = [this] {
        std::string head(20, '\0');
        std::ifstream(SavePath("Pl01"), std::ios::binary).read(&head[0], 20);
        return head;
    };
    const std::string head = digest();

    // A byte more.
    game->SetSceneString(kHall, "rest", std::string(rest + 1, 'r'));
    const size_t over = limit + 1 + (std::to_string(rest + 1).size() - std::to_string(rest).size());
    game->Save();
    EXPECT_EQ(Errors(), std::vector<std::string>{"Game not saved for player Pl01: its file would be " +
                                                 std::to_string(over) +
                                                 " bytes, more than the 256 MiB a save file may hold"});
    EXPECT_EQ(SavedLines(), 1u);
    EXPECT_EQ(fs::file_size(SavePath("Pl01")), limit);
    EXPECT_EQ(digest(), head);
    EXPECT_EQ(UserFiles(), std::vector<std::string>{"Pl01.prog"});
    game->SetAutosave(false);
}

TEST_F(SavedGame, LoadOrCreate) {
    // Missing: a new game with the name and difficulty asked for, no error flag.
    auto fresh = CSavedGame::LoadOrCreate("Pl01", EDifficulty::EXTREME);
    EXPECT_EQ(fresh->GetPlayer(), "Pl01");
    EXPECT_EQ(fresh->GetFlagDifficulty(), EDifficulty::EXTREME);
    EXPECT_FALSE(fresh->GetLoadError());
    EXPECT_TRUE(HasInfo("Can't read existing saved gamme. New game recreated for player Pl01"));
    fresh->SetAutosave(false);

    // Read: the file's difficulty wins.
    PutSave("Pl01", Golden("example2.prog"));
    auto read = CSavedGame::LoadOrCreate("Pl01", EDifficulty::NORMAL);
    EXPECT_EQ(read->GetFlagDifficulty(), EDifficulty::CHALLENGE);
    EXPECT_EQ(read->GetLocation(), "kestra/hall");
    read->SetAutosave(false);

    // Anonymous.
    ClearLog();
    auto anonymous = CSavedGame::LoadOrCreate("", EDifficulty::CHALLENGE);
    EXPECT_EQ(Infos(), std::vector<std::string>{"New game created"});
    EXPECT_EQ(anonymous->GetFlagDifficulty(), EDifficulty::CHALLENGE);
}

TEST_F(SavedGame, UnreadableSavesAreKeptAsideNeverOverwritten) {
    const std::string bad = Golden("example2.prog").substr(0, 60);
    struct TCase {
        const char* name;
        std::string bytes;
        bool loadError;
        std::string kept;
    } cases[] = {
        {"damaged", bad, true, "Pl01.prog.bad"},
        {"another format version", WithDigest(Golden("example1.prog").substr(20).replace(30, 2, "11")), false,
         "Pl01.prog.bad2"},
        {"tampered", Golden("example2.prog").replace(40, 1, "7"), true, "Pl01.prog.bad3"},
    };
    std::vector<std::string> files;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        PutSave("Pl01", c.bytes);
        auto game = CSavedGame::LoadOrCreate("Pl01", EDifficulty::NORMAL);
        EXPECT_EQ(game->GetPlayer(), "Pl01");
        EXPECT_EQ(game->GetLoadError(), c.loadError);
        EXPECT_TRUE(HasInfo("Can't read existing saved gamme. New game recreated for player Pl01"));
        EXPECT_TRUE(HasInfo("Damaged save kept as " + c.kept));
        EXPECT_EQ(ReadBytes(UserFolder() / c.kept), c.bytes);
        EXPECT_FALSE(fs::exists(SavePath("Pl01")));
        host.clock += 10;
        game->Save();  // the new game's first save has the name to itself
        files.push_back(c.kept);
    }
    files.push_back("Pl01.prog");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(UserFiles(), files);
    EXPECT_EQ(CSavedGame::EnumSaveGames(), std::vector<std::string>{"Pl01"});
}

TEST_F(SavedGame, RefusedPlayerNamesTouchNoFile) {
    for (const std::string name : {"../Pl01", "a/b", "a\\b", "tab\there"}) {
        SCOPED_TRACE(name);
        ClearLog();
        auto game = CSavedGame::LoadOrCreate(name, EDifficulty::NORMAL);
        EXPECT_EQ(game->GetPlayer(), "");
        EXPECT_EQ(Errors(), std::vector<std::string>{"Player name refused: " + name});
        host.clock += 10;
    }
    EXPECT_TRUE(UserFiles().empty());
    EXPECT_FALSE(fs::exists(m_dir / "share" / "Brackwater" / "Pl01.prog"));
}

TEST_F(SavedGame, EnumSaveGamesListsPlayersInByteOrder) {
    fs::create_directories(UserFolder());
    for (const char* name : {"beta.prog", "alpha.prog", "Zed.prog", "alpha.debug.prog", "notes.txt", "x.prog.bad",
                             "x.prog.Ab12Cd", "QuillmoorGame.ini"})
        WriteBytes(UserFolder() / name, "x");
    fs::create_directories(UserFolder() / "folder.prog");
    EXPECT_EQ(CSavedGame::EnumSaveGames(), (std::vector<std::string>{"Zed", "alpha", "beta"}));
}

TEST_F(SavedGame, DeletedPlayerNeverWritesAgain) {
    {
        CSavedGame game("Pl01", EDifficulty::NORMAL);
        game.Save();
        ASSERT_TRUE(fs::exists(SavePath("Pl01")));
        game.DeleteSaveFile();
        EXPECT_FALSE(fs::exists(SavePath("Pl01")));
        EXPECT_FALSE(game.GetAutosave());
        host.clock += 10;
        game.Save();
        game.DeleteSaveFile();  // nothing there: no complaint
    }
    EXPECT_TRUE(UserFiles().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SavedGame, DeletionJoinsNoUncheckedName) {
    // A file beside the per-user folder that a climbing name would reach.
    const fs::path victim = m_dir / "share" / "Brackwater" / "victim.prog";
    fs::create_directories(UserFolder());
    WriteBytes(victim, "keep");
    {
        CSavedGame game("Pl01", EDifficulty::NORMAL);
        game.SetPlayer("../victim");
        game.DeleteSaveFile();
        EXPECT_FALSE(game.GetAutosave());
    }
    EXPECT_EQ(ReadBytes(victim), "keep");
    EXPECT_EQ(Errors(), std::vector<std::string>{"Save file not removed: Player name refused: ../victim"});
    EXPECT_THROW(CSavedGame::GetSaveFilePath("../victim"), std::invalid_argument);
    // An anonymous game has no file, not even ".prog".
    WriteBytes(UserFolder() / ".prog", "keep");
    ClearLog();
    CSavedGame anonymous("", EDifficulty::NORMAL);
    anonymous.DeleteSaveFile();
    EXPECT_EQ(ReadBytes(UserFolder() / ".prog"), "keep");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SavedGame, AClimbingNameInTheFileMakesItADamagedSave) {
    const std::string archive = Golden("example1.prog").substr(20);
    const std::string climbing = WithDigest(archive.substr(0, archive.find(" 4 Pl01")) + " 12 ../../victim" +
                                            archive.substr(archive.find(" 4 Pl01") + 7));
    PutSave("Pl01", climbing);
    auto game = CSavedGame::LoadOrCreate("Pl01", EDifficulty::NORMAL);
    EXPECT_EQ(game->GetPlayer(), "Pl01");
    EXPECT_TRUE(game->GetLoadError());
    EXPECT_EQ(Errors(), std::vector<std::string>{"SavedGame.LoadSnapshot: Player name refused: ../../victim"});
    EXPECT_EQ(ReadBytes(UserFolder() / "Pl01.prog.bad"), climbing);
    game->DeleteSaveFile();
    EXPECT_EQ(UserFiles(), std::vector<std::string>{"Pl01.prog.bad"});
}

TEST_F(SavedGame, ACopiedSaveKeepsSavingUnderItsProfile) {
    // Pl01's file copied to Bob's.
    PutSave("Pl01", Golden("example2.prog"));
    PutSave("Bob", Golden("example2.prog"));
    auto game = CSavedGame::LoadOrCreate("Bob", EDifficulty::NORMAL);
    EXPECT_EQ(game->GetPlayer(), "Bob");
    EXPECT_EQ(game->GetFlagDifficulty(), EDifficulty::CHALLENGE);
    EXPECT_TRUE(HasInfo("Save file of player Bob names player Pl01; it stays the save of Bob"));
    host.clock += 10;
    game->SetShowTutorial(false);
    game->Save();
    EXPECT_EQ(ReadBytes(SavePath("Pl01")), Golden("example2.prog"));
    EXPECT_NE(ReadBytes(SavePath("Bob")), Golden("example2.prog"));
    game->SetAutosave(false);
    auto again = CSavedGame::LoadOrCreate("Bob", EDifficulty::NORMAL);
    again->SetAutosave(false);
    EXPECT_FALSE(again->GetShowTutorial());
    EXPECT_EQ(again->GetPlayer(), "Bob");
}

// A game read from its file is what that file holds: saving it unchanged
// writes nothing (the file stays the very same file), a change writes it.
// A file read under another name (a checkpoint) says nothing of what the
// player's own file holds.
TEST_F(SavedGame, AGameReadFromItsFileWritesItOnlyOnceChanged) {
    {
        CSavedGame game("Pl01", EDifficulty::CHALLENGE);
        game.SetSceneFlag(kHall, "lit", true);
        game.Save();
    }
    const std::string checkpoint = ReadBytes(SavePath("Pl01"));
    WriteBytes(UserFolder() / "before the hall", checkpoint);
    // A rewrite renames a new file over the old one: the file held open
    // stays the old one, whose number no new file can then take.
    struct THeldFile {
        explicit THeldFile(const fs::path& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
        ~THeldFile() { ::close(fd); }
        bool IsAt(const fs::path& path) const {
            struct stat held {}, now {};
            return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
                   held.st_dev == now.st_dev;
        }
        int fd;
    };
    ClearLog();
    {
        const THeldFile held(SavePath("Pl01"));
        auto game = CSavedGame::LoadOrCreate("Pl01", EDifficulty::NORMAL);
        host.clock += 16;
        game->Save();
        game.reset();  // the destructor's save too
        EXPECT_TRUE(held.IsAt(SavePath("Pl01")));
        EXPECT_EQ(SavedLines(), 0u);
    }
    {
        const THeldFile held(SavePath("Pl01"));
        auto game = CSavedGame::LoadOrCreate("Pl01", EDifficulty::NORMAL);
        game->SetSceneFlag(kStudy, "open", true);
        game->Save();
        EXPECT_FALSE(held.IsAt(SavePath("Pl01")));
        EXPECT_EQ(SavedLines(), 1u);
        game->SetAutosave(false);
    }
    // The checkpoint's game, which names Pl01, is not what Pl01.prog holds
    // now: its first save writes it there.
    {
        Orv::TSnapshotResult read = Orv::LoadSnapshot((UserFolder() / "before the hall").string());
        ASSERT_TRUE(read.game);
        ASSERT_EQ(read.game->GetPlayer(), "Pl01");
        read.game->Save();
        EXPECT_EQ(ReadBytes(SavePath("Pl01")), checkpoint);
        EXPECT_EQ(ReadBytes(UserFolder() / "before the hall"), checkpoint);
        EXPECT_EQ(SavedLines(), 2u);
        read.game->SetAutosave(false);
    }
    EXPECT_TRUE(Errors().empty());
}

// The temporary files of saves and of the settings file that a killed
// process left are removed at the start, each with its line; every other
// file stays as it was: the copies of a save or of the settings that a
// player or a backup tool makes, the damaged saves the game keeps, and the
// unmarked temporaries an older version left.
TEST_F(SavedGame, LeftoverTemporarySavesAreRemoved) {
    fs::create_directories(UserFolder());
    const std::vector<std::string> kept = {
        // Copies a player or a tool makes.
        "Player.prog.backup", "Player.prog.201224", "Player.prog.copy01", "Player2.prog.Saved1",
        "QuillmoorGame.ini.backup", "Player.prog.bak", "Player.prog.old", "QuillmoorGame.ini.bak",
        "QuillmoorGame.ini.old",
        // Damaged saves the game kept.
        "Player.prog.bad", "Player.prog.bad2", "Player.prog.bad100",
        // Unmarked temporaries of an older version.
        "Pl01.prog.Ab12Cd", "Bob Smith.prog.000000", "QuillmoorGame.ini.Zz9Yy8",
        // Names like the marked ones.
        "Pl01.prog", "Pl01.prog.orv-tmp-Ab12C", "Pl01.prog.orv-tmp-Ab12Cd.x", "QuillmoorGame.ini",
        "QuillmoorGame.ini.orv-tmp-Zz9Yy", "QuillmoorGame.ini.orv-tmp-Zz9Yy8.x", "Other.ini.orv-tmp-Zz9Yy8",
        "notes.txt", "notes.txt.orv-tmp-Ab12Cd", ".prog.orv-tmp-Ab12Cd"};
    // Each file with bytes of its own.
    for (const std::string& name : kept)
        WriteBytes(UserFolder() / name, "kept: " + name);
    const char* removed[] = {"Pl01.prog.orv-tmp-Ab12Cd", "Bob Smith.prog.orv-tmp-000000",
                             "Player.prog.orv-tmp-bad100", "QuillmoorGame.ini.orv-tmp-Zz9Yy8"};
    for (const char* name : removed)
        WriteBytes(UserFolder() / name, "partial");
    fs::create_directories(UserFolder() / "Dir.prog.orv-tmp-ABCDEF");
    // A link is only a name: the file it points at stays.
    WriteBytes(m_dir / "elsewhere.prog.orv-tmp-ABCDEF", "x");
    fs::create_symlink(m_dir / "elsewhere.prog.orv-tmp-ABCDEF", UserFolder() / "Link.prog.orv-tmp-ABCDEF");

    CSavedGame::RemoveLeftoverTemporaries({"QuillmoorGame.ini"});
    std::vector<std::string> expected = kept;
    expected.push_back("Dir.prog.orv-tmp-ABCDEF");
    expected.push_back("Link.prog.orv-tmp-ABCDEF");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(UserFiles(), expected);
    for (const std::string& name : kept)
        EXPECT_EQ(ReadBytes(UserFolder() / name), "kept: " + name) << name;
    EXPECT_TRUE(fs::exists(m_dir / "elsewhere.prog.orv-tmp-ABCDEF"));
    for (const char* name : removed)
        EXPECT_TRUE(HasInfo(std::string("Temporary save file removed: ") + name)) << name;
    EXPECT_EQ(LogCount(false, "Temporary save file removed: "), std::size(removed));
    EXPECT_TRUE(Errors().empty());
    // No folder yet: nothing to do, nothing said.
    fs::remove_all(UserFolder());
    ClearLog();
    CSavedGame::RemoveLeftoverTemporaries();
    EXPECT_TRUE(Errors().empty());
}

// The writer's own temporary files, of a save and of the settings file, as
// a process killed in the middle of writing them leaves them: the sweep
// takes them and nothing else.
TEST_F(SavedGame, TheWritersOwnTemporariesAreTheOnesRemoved) {
    fs::create_directories(UserFolder());
    WriteBytes(UserFolder() / "Pl01.prog", "the save");
    WriteBytes(UserFolder() / "Pl01.prog.backup", "a copy");
    const int child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Orv::OS::CAtomicFile save, settings;
        const bool open = save.Open((UserFolder() / "Pl01.prog").string()) &&
                          settings.Open((UserFolder() / "QuillmoorGame.ini").string()) &&
                          save.Append("partial", 7) && settings.Append("<Config", 7);
        ::_exit(open ? 0 : 1);  // killed: no destructor runs
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<std::string> left = UserFiles();
    ASSERT_EQ(left.size(), 4u);

    CSavedGame::RemoveLeftoverTemporaries({"QuillmoorGame.ini"});
    EXPECT_EQ(UserFiles(), std::vector<std::string>({"Pl01.prog", "Pl01.prog.backup"}));
    for (const std::string& name : left)
        if (name != "Pl01.prog" && name != "Pl01.prog.backup")
            EXPECT_TRUE(HasInfo("Temporary save file removed: " + name)) << name;
    EXPECT_EQ(ReadBytes(UserFolder() / "Pl01.prog"), "the save");
    EXPECT_EQ(ReadBytes(UserFolder() / "Pl01.prog.backup"), "a copy");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SavedGame, SceneFlagsAndStrings) {
    CSavedGame game("", EDifficulty::NORMAL);
    game.SetSceneFlag(kHall, "lit", false);  // off on a scene without flags creates nothing
    game.SetSceneString(kHall, "k", "");
    EXPECT_TRUE(game.GetFlags().empty());
    EXPECT_TRUE(game.GetStrings().empty());
    game.SetSceneFlag(kHall, "lit", true);
    EXPECT_TRUE(game.GetSceneFlag(kHall, "lit"));
    EXPECT_FALSE(game.GetSceneFlag(kStudy, "lit"));
    game.SetSceneFlag(kHall, "lit", false);
    EXPECT_FALSE(game.GetSceneFlag(kHall, "lit"));
    game.SetSceneString(kHall, "k", "v");
    EXPECT_EQ(game.GetSceneString(kHall, "k"), "v");
    game.SetSceneString(kHall, "k", "");
    EXPECT_EQ(game.GetSceneString(kHall, "k"), "");
    EXPECT_EQ(game.GetStrings().at(kHall).count("k"), 0u);
    EXPECT_EQ(game.GetSceneString(kStudy, "k"), "");
}

TEST_F(SavedGame, LastVisitedScene) {
    AddScene(kHall, "kestra/hall", Generated::SceneType_none);
    AddScene(kStudy, "kestra/study", Generated::SceneType_ho);
    AddScene(kAttic, "kestra/intro", Generated::SceneType_comics);
    AddScene(kVillage, "kestra/chest", Generated::SceneType_pocket);
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"KESTRA/HALL", "kestra/hall"},      // lower-cased
        {"MISC/MAIN_MENU", "kestra/hall"},   // a menu: unchanged
        {"misc/map", "kestra/hall"},
        {"", "kestra/hall"},
        {"kestra/study", "kestra/hall"},     // hidden-object scene: unchanged
        {"kestra/intro", "kestra/intro"},    // cut-scene
        {"far/unknown", "far/unknown"},      // unknown names are stored
        {"kestra/chest", "far/unknown"},     // a close-up: unchanged
        // Spelt otherwise than as plain folder names: unchanged.
        {"kestra/hall/", "far/unknown"},
        {"kestra//hall", "far/unknown"},
        {"./kestra/hall", "far/unknown"},
        {"kestra\\hall", "far/unknown"},
        {"/kestra/hall", "far/unknown"},
        {"kestra/../hall", "far/unknown"},
    };
    CSavedGame game("", EDifficulty::NORMAL);
    for (const auto& c : cases) {
        game.SetLastVisitedScene(c.name);
        EXPECT_EQ(game.GetLocation(), c.expected) << c.name;
    }
}

TEST_F(SavedGame, ClearProgressByStoryline) {
    AddScene(kHall, "kestra/hall", Generated::SceneType_none);
    AddScene(kStudy, "kestra/study", Generated::SceneType_ho);
    AddScene(kAttic, "a/attic", Generated::SceneType_none);
    AddScene(kVillage, "kestraville/green", Generated::SceneType_none);
    const GuidT<Orv::GUID_INVENTORY_ITEM> key(0x1e000000, 0, 0, 1), coin(0x1e000000, 0, 0, 2), stray(0x1e000000, 0, 0, 3);
    AddItem(key, "KESTRA");
    AddItem(coin, "a");
    QuestTest::CStandInScene hall(Orv::GuidToString(kHall), Generated::SceneType_none);
    QuestTest::CStandInScene attic(Orv::GuidToString(kAttic), Generated::SceneType_none);
    auto& q1 = Add("0a010000-0000-0000-0000-000000000000", "q1", Orv::GuidToString(kHall), Orv::Quest::OBJ_SCRIPT, "x");
    q1.location = "KESTRA";
    auto& q2 = Add("0a020000-0000-0000-0000-000000000000", "q2", Orv::GuidToString(kAttic), Orv::Quest::OBJ_SCRIPT, "x");
    q2.location = "a";

    CSavedGame game("", EDifficulty::NORMAL);
    auto& e = game.GetQuestEngine();
    host.uiScene = false;
    host.layers[Orv::SCENE] = &hall;
    e.StartQuest(q1.uid);
    host.layers[Orv::SCENE] = &attic;
    e.StartQuest(q2.uid);
    host.layers[Orv::SCENE] = nullptr;
    for (const auto& s : {kHall, kStudy, kAttic, kVillage, kUnknown}) {
        e.OnSceneVisited(s);
        game.SetSceneFlag(s, "f", true);
        game.SetSceneString(s, "k", "v");
        game.GetHiddenObjects()[s].push_back({});
    }
    e.OnSceneCompleted(kStudy);
    for (const auto& i : {key, coin, stray}) {
        e.OnItemFound(i, false);
        e.OnItemUsed(i);
        e.OnMultiUseItemUsed(i, GuidT<Orv::GUID_WIDGET>(1, 0, 0, 0));
    }
    e.OnScriptObjectiveReached("goal");
    game.GetInventory().RestoreSlot(key);
    game.GetInventory().RestoreSlot(coin);
    game.SetLastVisitedScene("a/attic");

    ClearLog();
    game.ClearProgressByStoryline("");  // nothing cleared
    EXPECT_EQ(Errors(), std::vector<std::string>{"ClearProgressByStoryline: no storyline given, nothing cleared"});
    EXPECT_EQ(game.GetLocation(), "a/attic");
    EXPECT_TRUE(e.IsItemFound(stray));

    game.ClearProgressByStoryline("Kestra");
    EXPECT_EQ(game.GetLocation(), "");  // even though the player is in another storyline
    EXPECT_FALSE(e.IsQuestActive(q1.uid));
    EXPECT_TRUE(e.IsQuestActive(q2.uid));
    EXPECT_FALSE(e.IsSceneCompleted(kStudy));
    for (const auto& [scene, kept] : {std::pair{kHall, false}, {kStudy, false}, {kAttic, true}, {kVillage, true},
                                      {kUnknown, true}}) {
        SCOPED_TRACE(Orv::GuidToString(scene));
        EXPECT_EQ(e.IsSceneVisited(scene), kept);
        EXPECT_EQ(game.GetSceneFlag(scene, "f"), kept);
        EXPECT_EQ(game.GetSceneString(scene, "k"), kept ? "v" : "");
        EXPECT_EQ(game.GetHiddenObjects().count(scene), kept ? 1u : 0u);
    }
    for (const auto& [item, kept] : {std::pair{key, false}, {coin, true}, {stray, true}}) {
        EXPECT_EQ(e.IsItemFound(item), kept);
        EXPECT_EQ(e.IsItemUsed(item), kept);
        EXPECT_EQ(e.GetMultiUsePairs().count({item, GuidT<Orv::GUID_WIDGET>(1, 0, 0, 0)}), kept ? 1u : 0u);
    }
    EXPECT_TRUE(e.GetObjectives().empty());
    EXPECT_TRUE(e.GetHintQuest().IsNull());
    EXPECT_TRUE(e.GetTaskList().empty());
    EXPECT_TRUE(game.GetInventory().GetSlots().empty());
}

} // namespace
