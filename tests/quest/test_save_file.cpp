// The save file: SHA-1, the golden files of the two example games (written
// byte for byte, read back and written again), round trips, and hostile
// files refused with their exact log lines.
#include <malloc.h>
#include <sys/resource.h>

#include "SaveTestSupport.h"

using namespace SaveTest;
using Orv::CSavedGame;
using Orv::EDifficulty;
using Orv::ESnapshotStatus;
using Orv::GuidT;
using Orv::Internal::TSha1Words;

namespace {

const GuidT<Orv::GUID_QUEST> kQuest(1, 2, 3, 4);
const GuidT<Orv::GUID_SCENE> kScene(10, 11, 12, 13);
const GuidT<Orv::GUID_INVENTORY_ITEM> kItem(20, 21, 22, 23);
const GuidT<Orv::GUID_INVENTORY_ITEM> kOther(50, 0, 0, 0);

// --- SHA-1 ---------------------------------------------------------------------------

TEST(Sha1, KnownVectors) {
    const struct {
        std::string input;
        TSha1Words words;
    } cases[] = {
        {"", {0xda39a3ee, 0x5e6b4b0d, 0x3255bfef, 0x95601890, 0xafd80709}},
        {"abc", {0xa9993e36, 0x4706816a, 0xba3e2571, 0x7850c26c, 0x9cd0d89d}},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         {0x84983e44, 0x1c3bd26e, 0xbaae4aa1, 0xf95129e5, 0xe54670f1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Orv::Internal::Sha1Digest(c.input.data(), c.input.size()), c.words) << c.input;
        // The same bytes fed in pieces.
        Orv::Internal::SHA1 sha;
        for (char ch : c.input)
            sha.Input(&ch, 1);
        TSha1Words words{};
        ASSERT_TRUE(sha.Result(words));
        EXPECT_TRUE(Orv::Internal::DigestEquals(words, c.words)) << c.input;
    }
}

TEST(Sha1, StoredFormReversesEachWord) {
    const auto stored = Orv::Internal::StoredDigest(Orv::Internal::Sha1Digest("abc", 3));
    const uint8_t expected[20] = {0x36, 0x3e, 0x99, 0xa9, 0x6a, 0x81, 0x06, 0x47, 0x71, 0x25,
                                  0x3e, 0xba, 0x6c, 0xc2, 0x50, 0x78, 0x9d, 0xd8, 0xd0, 0x9c};
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), expected));
    EXPECT_EQ(Orv::Internal::WordsOfStoredDigest(stored), Orv::Internal::Sha1Digest("abc", 3));
}

TEST(Sha1, InputAfterTheResultCorruptsUntilReset) {
    Orv::Internal::SHA1 sha;
    sha.Input("ab", 2);
    TSha1Words words{};
    ASSERT_TRUE(sha.Result(words));
    sha.Input("c", 1);
    EXPECT_FALSE(sha.Result(words));
    sha.Reset();
    sha.Input("abc", 3);
    ASSERT_TRUE(sha.Result(words));
    EXPECT_EQ(words, Orv::Internal::Sha1Digest("abc", 3));
    EXPECT_FALSE(Orv::Internal::DigestEquals(words, Orv::Internal::Sha1Digest("abd", 3)));
}

// --- the example games ------------------------------------------------------------------

class SaveFile : public SaveBench {
protected:
    void SetUp() override {
        SaveBench::SetUp();
        AddItem(kItem);
        AddItem(kOther);
    }
    // Example 2 made through the game's own operations.
    std::unique_ptr<CSavedGame> MakeExample2() {
        std::unique_ptr<CSavedGame> game(new CSavedGame("Pl01", EDifficulty::CHALLENGE));
        Add(Orv::GuidToString(kQuest), "q", Orv::GuidToString(kScene), Orv::Quest::OBJ_SCRIPT, "never");
        QuestTest::CStandInScene scene(Orv::GuidToString(kScene), Generated::SceneType_none);
        host.layers[Orv::SCENE] = &scene;
        host.uiScene = false;
        auto& engine = game->GetQuestEngine();
        engine.StartQuest(kQuest);
        engine.OnSceneVisited(kScene);
        engine.OnItemFound(kItem, false);
        host.layers[Orv::SCENE] = nullptr;
        game->GetInventory().RestoreSlot(kItem);
        game->SetLastVisitedScene("KESTRA/HALL");
        game->SetSceneFlag(kScene, "door_open", true);
        game->SetShowTutorial(true);
        return game;
    }
    // Reads the bytes as the player's file.
    Orv::TSnapshotResult Load(const std::string& bytes, const std::string& player = "Pl01") {
        PutSave(player, bytes);
        return Orv::LoadSnapshot(SavePath(player).string());
    }
};

TEST_F(SaveFile, NewGameIsExampleOneByteForByte) {
    CSavedGame game("Pl01", EDifficulty::NORMAL);
    game.SetAutosave(false);
    EXPECT_EQ(Orv::BuildSnapshot(game), Golden("example1.prog"));
}

TEST_F(SaveFile, ExampleTwoByteForByte) {
    auto game = MakeExample2();
    game->SetAutosave(false);
    EXPECT_EQ(Orv::BuildSnapshot(*game), Golden("example2.prog"));
}

TEST_F(SaveFile, GoldenFilesReadBackAndWriteTheSameBytes) {
    for (const char* name : {"example1.prog", "example2.prog"}) {
        auto r = Load(Golden(name));
        ASSERT_EQ(r.status, ESnapshotStatus::OK) << name << r.error;
        ASSERT_TRUE(r.game);
        r.game->SetAutosave(false);
        EXPECT_EQ(Orv::BuildSnapshot(*r.game), Golden(name)) << name;
        EXPECT_EQ(r.game->GetPlayer(), "Pl01");
    }
    auto r = Load(Golden("example2.prog"));
    ASSERT_TRUE(r.game);
    CSavedGame& g = *r.game;
    g.SetAutosave(false);
    EXPECT_TRUE(g.GetQuestEngine().IsQuestActive(kQuest));
    EXPECT_TRUE(g.GetQuestEngine().IsSceneVisited(kScene));
    EXPECT_TRUE(g.GetQuestEngine().IsItemFound(kItem));
    ASSERT_EQ(g.GetInventory().GetSlots().size(), 1u);
    EXPECT_EQ(g.GetInventory().GetSlots()[0]->GetUid(), kItem);
    EXPECT_EQ(g.GetLocation(), "kestra/hall");
    EXPECT_TRUE(g.GetSceneFlag(kScene, "door_open"));
    EXPECT_EQ(g.GetFlagDifficulty(), EDifficulty::CHALLENGE);
    EXPECT_TRUE(g.GetShowTutorial());
    EXPECT_FALSE(g.GetLoadError());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SaveFile, FileDigestIsTheStoredOne) {
    PutSave("Pl01", Golden("example2.prog"));
    Orv::Internal::TStoredDigest d{};
    std::string error;
    ASSERT_TRUE(Orv::Internal::ComputeFileDigest(SavePath("Pl01").string(), d, error));
    EXPECT_EQ(std::string(d.begin(), d.end()), Golden("example2.prog").substr(0, 20));
}

// --- round trips ---------------------------------------------------------------------

TEST_F(SaveFile, RoundTrips) {
    const GuidT<Orv::GUID_QUEST> first(7, 0, 0, 1), second(7, 0, 0, 2);
    const GuidT<Orv::GUID_HIDDENOBJECT> ho(30, 31, 32, 33);
    const GuidT<Orv::GUID_WIDGET> widget(40, 41, 42, 43);
    struct TCase {
        const char* name;
        std::string player;
        std::function<void(CSavedGame&)> make;
        // Text the archive must hold.
        std::string holds;
    } cases[] = {
        {"spaces in the player's name", "Ann Marie  Lee ", [](CSavedGame&) {}, " 15 Ann Marie  Lee  0 0 0 0"},
        {"empty location gives two spaces", "Pl01", [](CSavedGame&) {}, " 0 0 0 0 0 0 0  4 Pl01"},
        {"two slots share the slot class", "Pl01",
         [&](CSavedGame& g) {
             g.GetInventory().RestoreSlot(kItem);
             g.GetInventory().RestoreSlot(kOther);
         },
         " 2 0 9 1 0\n1 0 0 20 21 22 23 9\n2 50 0 0 0 "},
        {"quest class information in the pending set", "Pl01",
         [&](CSavedGame& g) {
             auto& q = Add(Orv::GuidToString(second), "second", Orv::GuidToString(kScene), Orv::Quest::OBJ_SCRIPT);
             q.StartAfter.push_back(first);
             Add(Orv::GuidToString(first), "first", Orv::GuidToString(kScene), Orv::Quest::OBJ_SCRIPT);
             QuestTest::CStandInScene scene(Orv::GuidToString(kScene), Generated::SceneType_none);
             host.layers[Orv::SCENE] = &scene;
             g.GetQuestEngine().StartQuest(second);
             g.GetQuestEngine().StartQuest(first);
             host.layers[Orv::SCENE] = nullptr;
         },
         "\n0 0 0 0 0 1 0 0 0 7 0 0 2 1 0 7 0 0 1 0 0 "},
        {"many write pieces long, with a text longer than one piece", "Pl01",
         [&](CSavedGame& g) {
             for (uint32_t i = 0; i < 4000; ++i)
                 g.SetSceneString(GuidT<Orv::GUID_SCENE>(i + 1, 0, 0, 0), "k" + std::to_string(i),
                                  "value " + std::to_string(i));
             g.SetSceneString(kScene, "long", std::string(70000, 'z') + " end");
         },
         " 5 k3999 10 value 3999"},
        {"texts with any bytes, hidden objects, pairs, objectives", "Pl01",
         [&](CSavedGame& g) {
             g.SetSceneString(kScene, "two words", "line\nfeed 1 2");
             g.SetSceneString(kScene, "done", "1");
             g.GetHiddenObjects()[kScene] = {{ho, true, false}, {ho, false, true}};
             g.GetQuestEngine().OnMultiUseItemUsed(kItem, widget);
             g.GetQuestEngine().OnScriptObjectiveReached("gate open");
             g.SetShowTutorial(true);
         },
         " 9 two words 13 line\nfeed 1 2"},
    };
    fs::create_directories(UserFolder());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        {
            CSavedGame game(c.player, EDifficulty::EXTREME);
            c.make(game);
            game.SetAutosave(false);
            bytes = Orv::BuildSnapshot(game);
            std::string error;
            ASSERT_TRUE(Orv::WriteSnapshot(bytes, SavePath("x").string(), error)) << error;
            EXPECT_EQ(ReadBytes(SavePath("x")), bytes);
        }
        EXPECT_NE(bytes.find(c.holds), std::string::npos) << bytes.substr(20);
        auto r = Orv::LoadSnapshot(SavePath("x").string());
        ASSERT_EQ(r.status, ESnapshotStatus::OK) << r.error;
        r.game->SetAutosave(false);
        EXPECT_EQ(r.game->GetPlayer(), c.player);
        EXPECT_EQ(r.game->GetFlagDifficulty(), EDifficulty::EXTREME);
        EXPECT_EQ(Orv::BuildSnapshot(*r.game), bytes);
    }
    auto r = Orv::LoadSnapshot(SavePath("x").string());
    ASSERT_TRUE(r.game);
    r.game->SetAutosave(false);
    EXPECT_EQ(r.game->GetSceneString(kScene, "two words"), "line\nfeed 1 2");
    EXPECT_EQ(r.game->GetHiddenObjects().at(kScene).size(), 2u);
    EXPECT_TRUE(r.game->GetQuestEngine().IsObjectiveReached("gate open"));
    EXPECT_EQ(r.game->GetQuestEngine().GetMultiUsePairs().size(), 1u);
}

// The scenes of the memo's tests and the objects of their searches.
GuidT<Orv::GUID_SCENE> scene(uint32_t i) { return GuidT<Orv::GUID_SCENE>(1000 + i, i, 7, 1); }
GuidT<Orv::GUID_HIDDENOBJECT> object(uint32_t i, uint32_t k) { return GuidT<Orv::GUID_HIDDENOBJECT>(i, k, 0, 1); }

// Six hundred visited scenes, each with a flag, a text and three objects:
// more than one write piece of scenes.
void FillScenes(CSavedGame& game) {
    auto& engine = game.GetQuestEngine();
    for (uint32_t i = 0; i < 600; ++i) {
        engine.OnSceneVisited(scene(i));
        game.SetSceneFlag(scene(i), "door_open", true);
        game.SetSceneString(scene(i), "note", "text of scene " + std::to_string(i));
        for (uint32_t k = 0; k < 3; ++k)
            game.GetHiddenObjects()[scene(i)].push_back({object(i, k), k == 0, true});
    }
}

// A game's save copies from what it kept of its last save whatever is as it
// was then: after each change, whichever way it was made (the game's setters, a hidden object
// list changed in place, entries that come first now and so carry their
// classes' information, a set that no longer introduces its class), the
// memo's file is the one a fresh build gives.
TEST_F(SaveFile, ASaveCopiesWhatIsAsItWasAndWritesTheFileAFreshBuildGives) {
    CSavedGame game("Pl01", EDifficulty::NORMAL);
    game.SetAutosave(false);
    auto& engine = game.GetQuestEngine();
    FillScenes(game);
    const GuidT<Orv::GUID_SCENE> first(1, 0, 0, 0);
    // The last object of every other scene's list found or lost.
    auto flipHalf = [&](uint32_t odd) {
        for (uint32_t i = odd; i < 600; i += 2)
            game.GetHiddenObjects()[scene(i)][2].found ^= true;
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"nothing", [] {}},
        {"a flag set", [&] { game.SetSceneFlag(scene(300), "lamp_lit", true); }},
        {"a flag cleared", [&] { game.SetSceneFlag(scene(300), "door_open", false); }},
        {"a hidden object found in place", [&] { game.GetHiddenObjects()[scene(301)][1].found = true; }},
        {"a text changed and one removed", [&] {
             game.SetSceneString(scene(302), "note", "changed");
             game.SetSceneString(scene(303), "note", "");
         }},
        {"a text longer than a write piece", [&] { game.SetSceneString(scene(304), "long", std::string(70000, 'z')); }},
        {"a scene before all others", [&] {
             game.SetSceneFlag(first, "first", true);
             game.SetSceneString(first, "first", "text");
             game.GetHiddenObjects()[first] = {{object(1, 1), false, false}};
         }},
        {"the first hidden list emptied", [&] { game.GetHiddenObjects()[first].clear(); }},
        {"the first scene gone from the hidden objects", [&] { game.GetHiddenObjects().erase(first); }},
        {"a scene completed: its class comes before the visited ones", [&] { engine.OnSceneCompleted(scene(5)); }},
        {"a scene visited", [&] { engine.OnSceneVisited(first); }},
        {"an item found and an objective reached", [&] {
             engine.OnItemFound(kItem, false);
             engine.OnScriptObjectiveReached("gate open");
         }},
        {"the inventory and the location", [&] {
             game.GetInventory().RestoreSlot(kItem);
             game.SetLastVisitedScene("KESTRA/HALL");
         }},
        {"an objective reached again", [&] { engine.OnScriptObjectiveReached("gate open"); }},
        {"the quest engine replaced by a copy of another's", [&] {
             Orv::Quest::CQuestEngine other;
             other.OnScriptObjectiveReached("elsewhere");
             engine = other;
         }},
        // Lists changed in place leave their old elements behind in the
        // memo's pool until it is made anew: the third change of half the
        // lists does that, the changes after it find their lists there.
        {"half the hidden lists changed in place", [&] { flipHalf(0); }},
        {"the other half changed in place", [&] { flipHalf(1); }},
        {"the first half changed again", [&] { flipHalf(0); }},
        {"a hidden object found in place after that", [&] { game.GetHiddenObjects()[scene(301)][2].found = true; }},
        {"every hidden list gone, then one back", [&] {
             game.GetHiddenObjects().clear();
             game.GetHiddenObjects()[scene(10)] = {{object(10, 0), true, true}};
         }},
        {"nothing again", [] {}},
    };
    fs::create_directories(UserFolder());
    game.SetAutosave(true);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        const std::string fresh = Orv::BuildSnapshot(game);
        game.Save();
        ASSERT_EQ(ReadBytes(SavePath("Pl01")), fresh);
    }
    game.SetAutosave(false);
}

// A game read from its file copies, at its first save, every scene entry and
// set of identifiers that is as it was read from the bytes it was read from:
// after any change made between the load and that save (through the game's
// setters, a hidden object list changed in place, entries added or removed
// before the others so that the class information moves), the file written
// is the one a fresh build of the game gives, and a game that did not change
// writes nothing. A file spelt otherwise than the writer spells it (white
// space, leading zeros, elements out of order) reads as the same game, and
// its first save still writes the file a fresh build gives: its unusual
// entries are written anew, not copied. The second save, from the memo the
// first one left, is checked the same way.
TEST_F(SaveFile, AFirstSaveCopiesWhatIsAsItWasReadAndWritesTheFileAFreshBuildGives) {
    // Two scenes of storylines of their own, to be cleared: the first of
    // all and one in the middle.
    for (const auto& [uid, path] : {std::pair{scene(0), "attic/loft"}, {scene(7), "cellar/vault"}}) {
        auto info = boost::shared_ptr<Orv::TSceneInfoCacheItem>(new Orv::TSceneInfoCacheItem());
        info->uid = uid;
        info->path = path;
        info->scenetype = Generated::SceneType_none;
        app->Data().m_sceneInfoCache.Set(uid, info);
    }
    std::string file;
    {
        CSavedGame game("Pl01", EDifficulty::NORMAL);
        game.SetAutosave(false);
        auto& engine = game.GetQuestEngine();
        FillScenes(game);
        game.SetSceneFlag(scene(303), "lamp", true);
        engine.OnItemFound(kOther, false);
        file = Orv::BuildSnapshot(game);
    }
    // The file with one piece of its archive spelt otherwise.
    auto respelt = [&file](const std::string& from, const std::string& to) {
        std::string archive = file.substr(20);
        const size_t at = archive.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            archive.replace(at, from.size(), to);
        return WithDigest(archive);
    };
    const GuidT<Orv::GUID_SCENE> first(1, 0, 0, 0), between(1300, 300, 8, 0);
    const struct {
        const char* name;
        std::string bytes;  // the file as it stands
        std::function<void(CSavedGame&)> change;
    } cases[] = {
        {"nothing", file, [](CSavedGame&) {}},
        {"a flag set", file, [&](CSavedGame& g) { g.SetSceneFlag(scene(300), "lamp", true); }},
        {"a flag cleared", file, [&](CSavedGame& g) { g.SetSceneFlag(scene(301), "door_open", false); }},
        {"a text changed and one removed", file, [&](CSavedGame& g) {
             g.SetSceneString(scene(302), "note", "changed");
             g.SetSceneString(scene(303), "note", "");
         }},
        {"a hidden object found in place", file,
         [&](CSavedGame& g) { g.GetHiddenObjects()[scene(304)][1].found = true; }},
        {"a hidden list grown and one emptied in place", file, [&](CSavedGame& g) {
             g.GetHiddenObjects()[scene(305)].push_back({object(305, 9), false, false});
             g.GetHiddenObjects()[scene(306)].clear();
         }},
        {"a scene before all others", file, [&](CSavedGame& g) {
             g.SetSceneFlag(first, "first", true);
             g.SetSceneString(first, "first", "text");
             g.GetHiddenObjects()[first] = {{object(1, 1), false, false}};
         }},
        {"a scene between two others", file, [&](CSavedGame& g) {
             g.SetSceneFlag(between, "between", true);
             g.SetSceneString(between, "between", "text");
             g.GetHiddenObjects()[between] = {{object(2, 2), true, false}};
         }},
        {"the first scene removed: the next one carries the classes", file,
         [&](CSavedGame& g) { g.ClearProgressByStoryline("attic"); }},
        {"the first hidden list removed in place", file, [&](CSavedGame& g) { g.GetHiddenObjects().erase(scene(0)); }},
        {"a scene in the middle removed", file, [&](CSavedGame& g) { g.ClearProgressByStoryline("cellar"); }},
        {"a scene completed: its class comes before the visited ones", file,
         [&](CSavedGame& g) { g.GetQuestEngine().OnSceneCompleted(scene(5)); }},
        {"a scene visited and an item found", file, [&](CSavedGame& g) {
             g.GetQuestEngine().OnSceneVisited(first);
             g.GetQuestEngine().OnItemFound(kItem, false);
         }},
        {"a leading zero in a text's length", respelt(" 4 note 17 text of scene 300", " 04 note 17 text of scene 300"),
         [](CSavedGame&) {}},
        {"two spaces in a hidden list", respelt(" 301 1 0 1 0 1", "  301 1 0 1 0 1"), [](CSavedGame&) {}},
        {"a tab after a text's length", respelt(" 17 text of scene 302", " 17\ttext of scene 302"),
         [](CSavedGame&) {}},
        {"a line feed before a flags entry", respelt(" 1304 304 7 1 1 0 9 door_open", "\n1304 304 7 1 1 0 9 door_open"),
         [](CSavedGame&) {}},
        {"minus zero in a hidden list", respelt(" 305 1 0 1 0 1", " 305 1 0 1 -0 1"), [](CSavedGame&) {}},
        {"flags out of order", respelt(" 9 door_open 4 lamp", " 4 lamp 9 door_open"),
         [&](CSavedGame& g) { g.SetSceneFlag(scene(10), "lamp", true); }},
        {"a leading zero in the visited scenes", respelt(" 1005 5 7 1", " 01005 5 7 1"), [](CSavedGame&) {}},
        {"visited scenes out of order", respelt(" 1000 0 7 1 1001 1 7 1", " 1001 1 7 1 1000 0 7 1"),
         [](CSavedGame&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutSave("Pl01", c.bytes);
        auto r = Orv::LoadSnapshot(SavePath("Pl01").string());
        ASSERT_EQ(r.status, ESnapshotStatus::OK) << r.error;
        CSavedGame& game = *r.game;
        // However it was spelt, the file holds the game as it was made.
        ASSERT_EQ(Orv::BuildSnapshot(game), file);
        c.change(game);
        const std::string fresh = Orv::BuildSnapshot(game);
        ClearLog();
        game.Save();
        EXPECT_EQ(ReadBytes(SavePath("Pl01")), fresh);
        EXPECT_EQ(LogCount(false, "Game saved for player "), fresh == c.bytes ? 0u : 1u);
        // The next save copies from the file the first one built.
        game.SetSceneFlag(scene(599), "last", true);
        game.GetHiddenObjects()[scene(598)][0].found = false;
        const std::string next = Orv::BuildSnapshot(game);
        game.Save();
        EXPECT_EQ(ReadBytes(SavePath("Pl01")), next);
        game.SetAutosave(false);
    }
}

// A game let go leaves the storage its saves built in (its two files, its
// maps' notes) to the next game's: the next game's saves, read from a file
// or new, write the file a fresh build gives, whatever that storage held
// before (a larger game's file, a smaller one's, another player's).
TEST_F(SaveFile, ASaveInTheStorageOfAGameLetGoWritesTheFileAFreshBuildGives) {
    fs::create_directories(UserFolder());
    // A game of that many scenes, each with a flag, a text of its own and three objects.
    auto make = [](const std::string& player, uint32_t scenes, const std::string& text) {
        std::unique_ptr<CSavedGame> game(new CSavedGame(player, EDifficulty::NORMAL));
        game->SetAutosave(false);
        for (uint32_t i = 0; i < scenes; ++i) {
            game->GetQuestEngine().OnSceneVisited(scene(i));
            game->SetSceneFlag(scene(i), "door_open", true);
            game->SetSceneString(scene(i), "note", text + std::to_string(i));
            for (uint32_t k = 0; k < 3; ++k)
                game->GetHiddenObjects()[scene(i)].push_back({object(i, k), k == 0, true});
        }
        return game;
    };
    const struct {
        const char* name;
        uint32_t before;  // the scenes of the game let go
        bool read;        // the next game read from its file (or new)
    } cases[] = {
        {"a larger game before, the next read from its file", 600, true},
        {"a smaller game before, the next read from its file", 20, true},
        {"a larger game before, the next one new", 600, false},
        {"a smaller game before, the next one new", 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The game let go saved twice: both its files and its notes hold its bytes.
            std::unique_ptr<CSavedGame> before = make("Pl02", c.before, "the game before, scene ");
            before->SetAutosave(true);
            before->Save();
            before->SetSceneFlag(scene(1), "lamp", true);
            before->Save();
            ASSERT_EQ(ReadBytes(SavePath("Pl02")), Orv::BuildSnapshot(*before));
            before->SetAutosave(false);
        }
        std::unique_ptr<CSavedGame> game = make("Pl01", 200, "the next game, scene ");
        if (c.read) {
            PutSave("Pl01", Orv::BuildSnapshot(*game));
            auto r = Orv::LoadSnapshot(SavePath("Pl01").string());
            ASSERT_EQ(r.status, ESnapshotStatus::OK) << r.error;
            game = std::move(r.game);
        }
        game->SetAutosave(true);
        for (int save = 0; save < 3; ++save) {
            SCOPED_TRACE(save);
            game->SetSceneFlag(scene(save), "changed", true);
            game->GetHiddenObjects()[scene(10 + save)][0].found ^= true;
            const std::string fresh = Orv::BuildSnapshot(*game);
            game->Save();
            EXPECT_EQ(ReadBytes(SavePath("Pl01")), fresh);
        }
        game->SetAutosave(false);
    }
}

// The first save of a game read from its file, after a game of its size
// was let go, builds in the storage that game's saves made, whose pages the
// process has touched, whatever the allocator does with large blocks: here
// every block of 128 KiB or more is a mapping of its own, given back to the
// system when freed, as a process's history can leave the allocator (a
// first save that made its file's storage anew faulted in every page of it
// again, about a page per 4 KiB written, and gave the file read back). The
// game before is let go when it is freed, or as soon as it saves no more: a
// change of player switches off the game it retires before it reads the
// next, and frees it only after.
TEST_F(SaveFile, AFirstSaveAfterAGameWasLetGoTouchesNoFreshStorage) {
    // (A sanitizer's allocator takes no such setting; it gives a freed
    // block out again only much later, which comes to the same.)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    fs::create_directories(UserFolder());
    std::string file;
    {
        // About 2 MB: a hundred scenes with a text of 20,000 bytes each.
        CSavedGame game("Pl01", EDifficulty::NORMAL);
        game.SetAutosave(false);
        for (uint32_t i = 0; i < 100; ++i) {
            game.GetQuestEngine().OnSceneVisited(scene(i));
            game.SetSceneString(scene(i), "note", std::string(20000, char('a' + i % 26)));
            game.GetHiddenObjects()[scene(i)].push_back({object(i, 0), false, true});
        }
        file = Orv::BuildSnapshot(game);
    }
    PutSave("Pl01", file);
    for (bool retired : {false, true}) {
        SCOPED_TRACE(retired ? "retired, freed after the next is read" : "freed before the next is read");
        std::unique_ptr<CSavedGame> before;
        // Faults of the first save of the game read from the file, with a
        // change (the flag set, cleared, set and cleared again: every save
        // writes).
        auto firstSave = [&](bool on) {
            auto r = Orv::LoadSnapshot(SavePath("Pl01").string());
            EXPECT_EQ(r.status, ESnapshotStatus::OK) << r.error;
            if (!r.game)
                return 0L;
            r.game->SetSceneFlag(scene(50), "changed", on);
            const std::string fresh = Orv::BuildSnapshot(*r.game);
            rusage start{}, end{};
            getrusage(RUSAGE_SELF, &start);
            r.game->Save();
            getrusage(RUSAGE_SELF, &end);
            EXPECT_EQ(ReadBytes(SavePath("Pl01")), fresh);
            r.game->SetAutosave(false);
            if (retired)
                before = std::move(r.game);  // (the one retired before goes now)
            else
                r.game.reset();
            return end.ru_minflt - start.ru_minflt;
        };
        firstSave(true);
        const long pages = long(file.size() / 4096);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            EXPECT_LT(firstSave(round % 2 == 1), pages / 8) << "the file's pages: " << pages;
        }
    }
}

// What a game let go leaves for the next is bounded: the storage of a very
// large game goes with it, and the process holds no more than it did before
// that game was made.
TEST_F(SaveFile, ALargeGameLetGoLeavesNoStorageBehind) {
    fs::create_directories(UserFolder());
    auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const size_t start = inUse();
    {
        // Two files of about 48 MB, each built once.
        CSavedGame game("Pl01", EDifficulty::NORMAL);
        for (uint32_t i = 0; i < 6; ++i)
            game.SetSceneString(scene(i), "note", std::string(size_t(8) << 20, char('a' + i)));
        game.Save();
        game.SetSceneFlag(scene(1), "lamp", true);
        game.Save();
        if (inUse() < start + (size_t(100) << 20))
            GTEST_SKIP() << "the allocator does not tell what it holds";
        game.SetAutosave(false);
    }
    EXPECT_LT(inUse(), start + (size_t(4) << 20));
}

// --- hostile files ----------------------------------------------------------------------

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(SaveFile, HostileFilesAreRefusedWithTheirLogLine) {
    const std::string good1 = Golden("example1.prog");
    const std::string good2 = Golden("example2.prog");
    const std::string a1 = good1.substr(20);
    const std::string a2 = good2.substr(20);
    const std::string path = SavePath("Pl01").string();
    std::string flipped = good2;
    flipped[flipped.find("20 21")] = '3';
    std::string flippedDigest = good2;
    flippedDigest[7] ^= 1;
    const std::string step7 = "SavedGame.LoadSnapshot: ";
    struct TCase {
        const char* name;
        std::optional<std::string> bytes;  // none: no file
        ESnapshotStatus status;
        bool corrupt;
        std::string error;
    } cases[] = {
        {"missing", std::nullopt, ESnapshotStatus::CANT_OPEN, false, "ERR Can't open saved game: " + path},
        {"a digit of an identifier", flipped, ESnapshotStatus::CORRUPTED, true, "ERR Save file is corrupted: " + path},
        {"a byte of the digest", flippedDigest, ESnapshotStatus::CORRUPTED, true,
         "ERR Save file is corrupted: " + path},
        {"format 11", WithDigest(Replace(a1, " 6 10 ", " 6 11 ")), ESnapshotStatus::INCOMPATIBLE, false,
         "ERR Incompatible saved game. Progress lost. " + path},
        {"library version 7", WithDigest(Replace(a1, " 6 10 ", " 7 10 ")), ESnapshotStatus::UNREADABLE, true,
         step7 + "unsupported library version 7"},
        {"class version 1", WithDigest(Replace(a1, "\n0 0 0 ", "\n0 0 1 ")), ESnapshotStatus::UNREADABLE, true,
         step7 + "unsupported class version 1"},
        {"under 20 bytes", good1.substr(0, 19), ESnapshotStatus::UNREADABLE, true,
         step7 + "file shorter than 20 bytes"},
        {"nothing after the digest", WithDigest(""), ESnapshotStatus::UNREADABLE, true,
         step7 + "unexpected end of file"},
        {"another archive", WithDigest(Replace(a1, "serialization::archive", "serialization::archivX")),
         ESnapshotStatus::UNREADABLE, true, step7 + "not a serialization archive"},
        {"huge count", WithDigest(Replace(a1, "\n0 0 0 0 0", "\n0 0 0 0 0 9000000000 0")),
         ESnapshotStatus::UNREADABLE, true, step7 + "count larger than the file"},
        {"negative count", WithDigest(Replace(a2, "1 0 0 0 1 2 3 4", "-1 0 0 0 1 2 3 4")),
         ESnapshotStatus::UNREADABLE, true, step7 + "negative count"},
        {"huge text length", WithDigest(Replace(a1, " 4 Pl01", " 4000000000 Pl01")), ESnapshotStatus::UNREADABLE,
         true, step7 + "text longer than the file"},
        {"number beyond 64 bits", WithDigest(Replace(a1, " 4 Pl01", " 99999999999999999999999 Pl01")),
         ESnapshotStatus::UNREADABLE, true, step7 + "number out of range"},
        {"identifier word beyond 32 bits", WithDigest(Replace(a2, " 1 2 3 4", " 4294967296 2 3 4")),
         ESnapshotStatus::UNREADABLE, true, step7 + "number out of range"},
        {"not a number", WithDigest(Replace(a1, " 4 Pl01", " x Pl01")), ESnapshotStatus::UNREADABLE, true,
         step7 + "malformed number"},
        {"null slot", WithDigest(Replace(a2, "12 1 0\n1", "-1")), ESnapshotStatus::UNREADABLE, true,
         step7 + "null pointer"},
        {"another class number", WithDigest(Replace(a2, "12 1 0\n1", "13 1 0\n1")), ESnapshotStatus::UNREADABLE,
         true, step7 + "unexpected class number 13"},
        {"another object number", WithDigest(Replace(a2, "12 1 0\n1", "12 1 0\n7")), ESnapshotStatus::UNREADABLE,
         true, step7 + "unexpected object number 7"},
        {"slot class untracked", WithDigest(Replace(a2, "12 1 0\n1", "12 0 0\n1")), ESnapshotStatus::UNREADABLE,
         true, step7 + "bad tracking flag"},
        {"item version 1", WithDigest(Replace(a2, "1 0 0 0 1 2 3 4", "1 1 0 0 1 2 3 4")),
         ESnapshotStatus::UNREADABLE, true, step7 + "unsupported item version 1"},
        {"boolean 2", WithDigest(a2.substr(0, a2.size() - 1) + "2"), ESnapshotStatus::UNREADABLE, true,
         step7 + "bad boolean"},
        {"difficulty 3", WithDigest(a2.substr(0, a2.size() - 3) + "3 1"), ESnapshotStatus::UNREADABLE, true,
         step7 + "bad difficulty 3"},
        // The player name becomes a file name.
        {"climbing player name", WithDigest(Replace(a1, " 4 Pl01", " 12 ../../victim")),
         ESnapshotStatus::UNREADABLE, true, step7 + "Player name refused: ../../victim"},
        {"player name with a slash", WithDigest(Replace(a1, " 4 Pl01", " 4 a/b1")), ESnapshotStatus::UNREADABLE,
         true, step7 + "Player name refused: a/b1"},
        {"player name with a line feed", WithDigest(Replace(a1, " 4 Pl01", " 4 P\n01")),
         ESnapshotStatus::UNREADABLE, true, step7 + "Player name refused: P"},  // the entry's first line
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(SavePath("Pl01"));
        ClearLog();
        if (c.bytes)
            PutSave("Pl01", *c.bytes);
        auto r = Orv::LoadSnapshot(path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.corrupt, c.corrupt);
        EXPECT_FALSE(r.game);
        EXPECT_EQ(Errors(), std::vector<std::string>{c.error});
    }
    // Larger than any save the game writes (WriteSnapshot refuses it): the
    // file is not even read (here, a sparse one).
    ClearLog();
    PutSave("Pl01", good1);
    fs::resize_file(SavePath("Pl01"), Orv::kMaxSnapshotSize + 1);
    auto over = Orv::LoadSnapshot(path);
    EXPECT_EQ(over.status, ESnapshotStatus::UNREADABLE);
    EXPECT_TRUE(over.corrupt);
    EXPECT_FALSE(over.game);
    EXPECT_EQ(Errors(), std::vector<std::string>{step7 + "file too large"});
    // A folder where the file should be cannot be opened either.
    fs::remove(SavePath("Pl01"));
    fs::create_directories(SavePath("Pl01"));
    EXPECT_EQ(Orv::LoadSnapshot(path).status, ESnapshotStatus::CANT_OPEN);
    // No refused file was written to.
    EXPECT_EQ(UserFiles(), std::vector<std::string>{"Pl01.prog"});
}

TEST_F(SaveFile, ExampleTwoCutAtEveryOffsetIsRefused) {
    const std::string archive = Golden("example2.prog").substr(20);
    // The cut that leaves the format version "1" reads as another version.
    const size_t formatCut = archive.find(" 10 ") + 2;
    for (size_t n = 0; n < archive.size(); ++n) {
        auto r = Orv::ReadSnapshotArchive(archive.data(), n);
        EXPECT_FALSE(r.game) << n;
        if (n == formatCut) {
            EXPECT_EQ(r.status, ESnapshotStatus::INCOMPATIBLE) << n;
        } else {
            EXPECT_EQ(r.status, ESnapshotStatus::UNREADABLE) << n;
            EXPECT_TRUE(r.corrupt) << n;
        }
    }
    // The log side of one cut: the digest matches, the archive does not.
    ClearLog();
    PutSave("Pl01", WithDigest(archive.substr(0, archive.size() / 2)));
    auto r = Orv::LoadSnapshot(SavePath("Pl01").string());
    EXPECT_EQ(r.status, ESnapshotStatus::UNREADABLE);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].rfind("SavedGame.LoadSnapshot: ", 0), 0u) << Errors()[0];
}

// One strings map of many short keys with empty values: each pair takes a
// few bytes of the file and many times that in memory. As the writer writes
// it, or (repeated) with the same empty key each time, packed as tight as
// the reader takes it, which no writer does.
std::string ExpensiveStringsMap(size_t pairs, bool repeated = false) {
    std::string archive = Golden("example1.prog").substr(20);
    // Class information, one scene, its pair's class information, the scene
    // identifier's, the text map's with the count, the text pair's.
    std::string map = " 0 0 1 0 0 0 0 0 10 11 12 13 0 0 " + std::to_string(pairs) + " 0 0 0";
    for (size_t i = 0; i < pairs; ++i) {
        if (repeated) {
            map += " 0 0";
            continue;
        }
        const std::string key = std::to_string(1000000 + i);
        map += " " + std::to_string(key.size()) + " " + key + " 0 ";
    }
    if (repeated)
        map += " ";
    // The strings map is the last "0 0 0 0" before the difficulty and the tutorial switch.
    const size_t at = archive.size() - std::string(" 0 0 0 0 0 0").size();
    EXPECT_EQ(archive.substr(at), " 0 0 0 0 0 0");
    archive.replace(at, 8, map);
    return archive;
}

TEST_F(SaveFile, ReadingCostsNoMoreThanTheGameThatWroteTheFile) {
    // A few pairs read, and written back byte for byte: the writer's own form.
    auto small = Load(WithDigest(ExpensiveStringsMap(3)));
    ASSERT_EQ(small.status, ESnapshotStatus::OK) << small.error;
    small.game->SetAutosave(false);
    EXPECT_EQ(small.game->GetStrings().at(kScene).size(), 3u);
    EXPECT_EQ(Orv::BuildSnapshot(*small.game), WithDigest(ExpensiveStringsMap(3)));
    // Seven hundred thousand in the writer's form: read, every one.
    auto many = Load(WithDigest(ExpensiveStringsMap(700000)));
    ASSERT_EQ(many.status, ESnapshotStatus::OK) << many.error;
    many.game->SetAutosave(false);
    EXPECT_EQ(many.game->GetStrings().at(kScene).size(), 700000u);
    many.game.reset();
    // The same number of pairs made dearer than any game's: each of them
    // is as short as the reader takes, and all of them one key, which costs
    // a sort. Refused before they are all there.
    ClearLog();
    auto r = Load(WithDigest(ExpensiveStringsMap(700000, true)));
    EXPECT_EQ(r.status, ESnapshotStatus::UNREADABLE);
    EXPECT_TRUE(r.corrupt);
    EXPECT_FALSE(r.game);
    EXPECT_EQ(Errors(), std::vector<std::string>{"SavedGame.LoadSnapshot: saved game too large for its file"});
}

TEST_F(SaveFile, ElementsOutOfOrderReadAsASetOrAMapWouldTakeThem) {
    // No game writes these: descending and repeated quests, a text map whose
    // keys come out of order with one repeated (the first value stays).
    const std::string a2 = Golden("example2.prog").substr(20);
    std::string archive = Replace(a2, " 1 0 0 0 1 2 3 4", " 3 0 0 0 5 6 7 8 1 2 3 4 5 6 7 8");
    const std::string tail = " 0 0 0 0 1 1";
    archive.replace(archive.size() - tail.size(), 8,
                    " 0 0 1 0 0 0 10 11 12 13 0 0 3 0 0 0 1 b 3 two 1 a 3 one 1 b 5 three");
    auto r = Load(WithDigest(archive));
    ASSERT_TRUE(r.game) << r.error;
    r.game->SetAutosave(false);
    const auto& active = r.game->GetQuestEngine().GetActive();
    EXPECT_EQ(std::vector<GuidT<Orv::GUID_QUEST>>(active.begin(), active.end()),
              (std::vector<GuidT<Orv::GUID_QUEST>>{kQuest, GuidT<Orv::GUID_QUEST>(5, 6, 7, 8)}));
    const auto& texts = r.game->GetStrings().at(kScene);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>(texts.begin(), texts.end())),
              (std::vector<std::pair<std::string, std::string>>{{"a", "one"}, {"b", "two"}}));
    // Written back in order, each once.
    const std::string written = Orv::BuildSnapshot(*r.game).substr(20);
    EXPECT_NE(written.find(" 2 0 0 0 1 2 3 4 5 6 7 8 "), std::string::npos) << written;
    EXPECT_NE(written.find(" 2 0 0 0 1 a 3 one 1 b 3 two "), std::string::npos) << written;
}

TEST_F(SaveFile, AFailedLoadLeavesTheRunningQuestsAsTheyWere) {
    Orv::Quest::CQuest& quest = Add(Orv::GuidToString(kQuest), "q", Orv::GuidToString(kScene), Orv::Quest::OBJ_SCRIPT);
    quest.startTime = 500;
    quest.dueTime = 900;
    // The digest holds; the archive breaks at its very end.
    const std::string a2 = Golden("example2.prog").substr(20);
    auto broken = Load(WithDigest(a2.substr(0, a2.size() - 3) + "3 1"));
    EXPECT_EQ(broken.status, ESnapshotStatus::UNREADABLE);
    EXPECT_EQ(quest.startTime, 500u);
    EXPECT_EQ(quest.dueTime, 900u);
    // A load that succeeds puts the run-time state back to the files'.
    auto read = Load(Golden("example2.prog"));
    ASSERT_TRUE(read.game);
    read.game->SetAutosave(false);
    EXPECT_EQ(quest.startTime, 0u);
    EXPECT_EQ(quest.dueTime, 0u);
}

// A location is read back only as the game stores one: a scene the game
// data knows as a game scene or cut-scene (or no scene it knows), not a
// menu, lower case, folder names joined by single slashes, and a folder
// with its scene.xml. Anything else is forgotten with one line that says
// which of these it is not, and the game starts at its first scene.
TEST_F(SaveFile, ALocationThatIsNoPlaceToStandIsForgottenOnLoad) {
    // Scenes beside the bench's hall: (path, folder, type).
    const struct {
        const char* path;
        const char* folder;
        Generated::SceneType type;
    } scenes[] = {
        {"kestra/hall_chest", "KESTRA/HALL_CHEST", Generated::SceneType_pocket},
        {"kestra/keeper", "KESTRA/KEEPER", Generated::SceneType_character_dialog},
        {"kestra/intro", "KESTRA/INTRO", Generated::SceneType_comics},
        {"misc/options", "MISC/OPTIONS", Generated::SceneType_notype},
        {"misc/main_menu", "MISC/MAIN_MENU", Generated::SceneType_none},
    };
    uint32_t n = 0;
    for (const auto& scene : scenes) {
        const fs::path folder = m_dir / "data" / "locations" / scene.folder;
        fs::create_directories(folder);
        std::ofstream(folder / "scene.xml") << "<Scene/>";
        auto item = boost::shared_ptr<Orv::TSceneInfoCacheItem>(new Orv::TSceneInfoCacheItem());
        item->uid = GuidT<Orv::GUID_SCENE>(0x5c000000, 0, 0, ++n);
        item->path = scene.path;
        item->scenetype = scene.type;
        app->Data().m_sceneInfoCache.Set(item->uid, item);
    }
    const std::string a2 = Golden("example2.prog").substr(20);
    // What the line says was refused; kept when empty.
    const std::string noScene = "has no scene";
    const std::string noPlace = "is no place to stand (a close-up, a dialog or a menu)";
    const std::string spelling = "is not spelt as the game stores a location";
    struct TCase {
        const char* location;
        std::string refused;
    } cases[] = {
        {"kestra/hall", ""},
        {"kestra/intro", ""},  // a cut-scene
        {"kestra/nowhere", noScene},
        // The location's own folder holds quests and strings, no scene.
        {"kestra", noScene},
        // The scene's loader looks a name with "*" up as it is.
        {"kestra/hall*", noScene},
        {"*/kestra/hall", noScene},
        // A close-up, a dialog and menus: no way out of them.
        {"kestra/hall_chest", noPlace},
        {"KESTRA/HALL_CHEST", noPlace},
        {"kestra/keeper", noPlace},
        {"misc/options", noPlace},
        {"misc/main_menu", noPlace},
        // Other spellings of the hall: its script would not be found.
        {"../../kestra/hall", spelling},
        {"kestra/hall/", spelling},
        {"kestra//hall", spelling},
        {"./kestra/hall", spelling},
        {"kestra/./hall", spelling},
        {"kestra\\hall", spelling},
        {"KESTRA/HALL", spelling},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.location);
        ClearLog();
        const std::string loc = c.location;
        auto r = Load(WithDigest(Replace(a2, " 11 kestra/hall", " " + std::to_string(loc.size()) + " " + loc)));
        ASSERT_TRUE(r.game) << r.error;
        r.game->SetAutosave(false);
        if (c.refused.empty()) {
            EXPECT_EQ(r.game->GetLocation(), loc);
            EXPECT_TRUE(Errors().empty());
        } else {
            EXPECT_EQ(r.game->GetLocation(), "");
            EXPECT_EQ(Errors(), std::vector<std::string>{"Saved location " + loc + " " + c.refused +
                                                         "; the game starts at its first scene"});
        }
    }
}

TEST_F(SaveFile, LoadingRunsTheEnginesOnLoaded) {
    // An active msgbox quest is completed by the load.
    Add(Orv::GuidToString(kQuest), "box", Orv::GuidToString(kScene), Orv::Quest::OBJ_MSGBOX);
    auto r = Load(Golden("example2.prog"));
    ASSERT_TRUE(r.game);
    r.game->SetAutosave(false);
    EXPECT_FALSE(r.game->GetQuestEngine().IsQuestActive(kQuest));
    EXPECT_TRUE(r.game->GetQuestEngine().IsQuestCompleted(kQuest));
}

// --- atomic writes ---------------------------------------------------------------------

TEST_F(SaveFile, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    PutSave("Pl01", Golden("example1.prog"));
    auto game = MakeExample2();
    // Larger than the limit; the log file stays below it.
    game->SetSceneString(kScene, "long", std::string(256 * 1024, 'x'));
    const std::string file = Orv::BuildSnapshot(*game);
    std::string error;
    {
        CFileSizeLimit limit(128 * 1024);
        EXPECT_FALSE(Orv::WriteSnapshot(file, SavePath("Pl01").string(), error));
    }
    EXPECT_EQ(error, std::strerror(EFBIG));
    EXPECT_EQ(ReadBytes(SavePath("Pl01")), Golden("example1.prog"));
    EXPECT_EQ(UserFiles(), std::vector<std::string>{"Pl01.prog"});
    ASSERT_TRUE(Orv::WriteSnapshot(file, SavePath("Pl01").string(), error)) << error;
    EXPECT_EQ(ReadBytes(SavePath("Pl01")), file);
    EXPECT_EQ(UserFiles(), std::vector<std::string>{"Pl01.prog"});
    game->SetAutosave(false);
}

} // namespace
