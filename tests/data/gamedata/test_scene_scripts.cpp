/*
 * Builds small data trees on disk and checks what a location's script storage makes of them. The
 * fixture tests keep one order: write the files, start the application on that folder, fill the
 * scene info cache, then construct the storage, which loads the navigation links of its own
 * location and the scripts of every scene. Records are held by shared pointer, so one script
 * reached through its scene's group, by uid or by name is the same object, and a change made
 * through one route shows in the others. Where uids or names repeat, the scene with the later GUID
 * wins.
 */
#include "GameDataTestSupport.h"

#include "data/SceneScriptStorage.h"

using namespace GameDataTest;
using Orv::CSceneScriptStorage;
using Orv::GuidT;
using Orv::GUID_SCENE;
using Orv::GUID_SCRIPT;
using Orv::StringToGuid;
using Orv::TSceneLoadScriptPtr;

namespace {

// Scene GUIDs in GUID order: S1 < S2 < S3.
const char* const kS1 = "44444444-0000-0000-0000-000000000001";
const char* const kS2 = "44444444-0000-0000-0000-000000000002";
const char* const kS3 = "44444444-0000-0000-0000-000000000003";
// The script uids ascend from kX1 to kX4; the test that walks a group relies on that to check its
// order.
const char* const kX1 = "55555555-0000-0000-0000-000000000001";
const char* const kX2 = "55555555-0000-0000-0000-000000000002";
const char* const kX3 = "55555555-0000-0000-0000-000000000003";
const char* const kX4 = "55555555-0000-0000-0000-000000000004";

GuidT<GUID_SCENE> S(const char* t) { return StringToGuid<GUID_SCENE>(t); }
GuidT<GUID_SCRIPT> X(const char* t) { return StringToGuid<GUID_SCRIPT>(t); }

// The extra text goes into the tag as it is, so it must be complete attributes such as
// active="True". An empty name still gives a name attribute, with an empty value.
std::string Script(const char* uid, const std::string& name, const std::string& extra = "") {
    return "<SceneLoadScript uid=\"" + std::string(uid) + "\" name=\"" + name + "\" " + extra + "/>";
}

// The id is what the tests look at afterwards to tell which edges were read and in what order.
std::string Edge(const char* start, const char* end, const std::string& id) {
    return "<Edge id=\"" + id + "\" startuid=\"" + start + "\" enduid=\"" + end + "\"/>";
}

} // namespace

// A false active is still written out, while an empty name and script are left off. A bare record
// therefore comes back as uid and active, and nothing else.
TEST(SceneLoadScriptRecord, ReadsAndWritesActiveAlways) {
    pugi::xml_document doc;
    Generated::MSceneLoadScript bare;
    bare.Read(ParseElement(doc, "<SceneLoadScript uid=\"" + std::string(kX1) + "\"/>"));
    EXPECT_EQ(bare.uid, X(kX1));
    EXPECT_FALSE(bare.active);
    EXPECT_EQ(bare.name, "");
    // A new, empty element, so the attribute names checked below can only come from Write.
    pugi::xml_node out = doc.append_child("SceneLoadScript");
    bare.Write(out);
    EXPECT_EQ(AttributeNames(out), (std::vector<std::string>{"uid", "active"}));
    EXPECT_STREQ(out.attribute("active").value(), "False");

    Generated::MSceneLoadScript full;
    pugi::xml_document doc2;
    full.Read(ParseElement(doc2, "<SceneLoadScript name=\"open\" uid=\"" + std::string(kX2) +
                                     "\" active=\"1\"><Attr id=\"script\">x = 1\ny = 2</Attr></SceneLoadScript>"));
    EXPECT_EQ(full.name, "open");
    EXPECT_TRUE(full.active);
    // The line break survives because the script is given as an Attr child. In a plain attribute
    // value an XML parser turns a literal line break into a space.
    EXPECT_EQ(full.script, "x = 1\ny = 2");
    pugi::xml_node out2 = doc2.append_child("SceneLoadScript");
    full.Write(out2);
    EXPECT_EQ(AttributeNames(out2), (std::vector<std::string>{"name", "uid", "active", "script"}));
    // The input said "1"; the flag is written back in its one spelling, "True".
    EXPECT_STREQ(out2.attribute("active").value(), "True");
}

class SceneScripts : public testing::Test {
protected:
    void SetUp() override {
        // Location "forest": two scenes; location "cave": one scene. Every
        // location's storage reads the scripts of all scenes of the game.
        tree.WriteScene("Forest", "Hall", kS1);
        // The Yard gets kS3 and the pit kS2, so in GUID order the cave's scene falls between the
        // two forest scenes. Neither folder order nor location order gives the same sequence.
        tree.WriteScene("Forest", "Yard", kS3);
        tree.WriteScene("cave", "pit", kS2);
        // Three scripts count here: kX1, kX2 and the nameless kX4. The one inside Group and the
        // element called Other must both be skipped, and kX3 is used for both so that a stray read
        // would show up.
        tree.Write("data/locations/Forest/Hall/scene_load_scripts.xml",
                   "<SceneLoadScripts>" + Script(kX1, "open", "active=\"True\" script=\"a = 1\"") +
                       Script(kX2, "same") + Script(kX4, "") +
                       "<Group>" + Script(kX3, "nested") + "</Group>"
                       "<Other uid=\"" + std::string(kX3) + "\"/></SceneLoadScripts>");
        // Repeats the uid kX2 under a new name and the name "same" under another uid, so that
        // clashes by uid and by name can be tested separately.
        tree.Write("data/locations/cave/pit/scene_load_scripts.xml",
                   "<SceneLoadScripts>" + Script(kX2, "pit-version") + Script(kX3, "same") + "</SceneLoadScripts>");
        // The third scene's file has another root: no group.
        tree.Write("data/locations/Forest/Yard/scene_load_scripts.xml", "<Scripts>" + Script(kX4, "w") + "</Scripts>");
        // Two links are expected from three edges: those in the first Edges element. The unknown
        // element between them is skipped, and the second Edges element is not read.
        tree.Write("data/locations/Forest/navigation.xml",
                   "<StorylineGraph><Edges>" + Edge(kS1, kS3, "first") + "<Other/>" + Edge(kS3, kS1, "second") +
                       "</Edges><Edges>" + Edge(kS1, kS1, "ignored") + "</Edges></StorylineGraph>");
    }

    // Must run after the tree is written and before a storage is constructed.
    void LoadCache(CGameDataApplication& app) { app.Data().m_sceneInfoCache.LoadStorage(Orv::TPathTemplate()); }

    // Each test gets a fresh fixture and so a fresh tree; a test can add files to it without
    // disturbing the others.
    TDataTree tree;
};

TEST_F(SceneScripts, LoadsAllScenesAndTheLocationsGraph) {
    CGameDataApplication app(tree.Path());
    LoadCache(app);
    // The capture begins after the cache is loaded, so the lines taken below belong to the
    // storage's construction.
    CStdoutLogCapture log;
    CSceneScriptStorage storage("forest");
    const auto lines = log.Lines();

    // The storage was asked for "forest" while the folder was written as "Forest". The path keeps
    // the spelling asked for, and the links are found all the same.
    EXPECT_EQ(storage.GetLocationPath().GetString(), "data/locations/forest");
    ASSERT_EQ(storage.GetNavLinks().size(), 2u);
    EXPECT_EQ(storage.GetNavLinks()[0].id, "first");
    EXPECT_EQ(storage.GetNavLinks()[1].id, "second");
    EXPECT_EQ(storage.GetNavLinks()[1].startuid, S(kS3));
    EXPECT_NE(FindLine(lines, "Storyline.LoadNavLinks: Loaded 2"), -1) << log.Text();

    auto* hall = storage.GetGroup(S(kS1), false, false);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->Size(), 3u); // the nested element is not read
    std::vector<GuidT<GUID_SCRIPT>> order;
    for (const auto& kv : *hall)
        order.push_back(kv.first);
    // Walking a group gives the scripts in uid order.
    EXPECT_EQ(order, (std::vector<GuidT<GUID_SCRIPT>>{X(kX1), X(kX2), X(kX4)}));
    auto* pit = storage.GetGroup(S(kS2), false, false);
    ASSERT_NE(pit, nullptr);
    EXPECT_EQ(pit->Size(), 2u);
    // The file exists but its root is Scripts, so the scene has no group at all, not an empty one.
    EXPECT_EQ(storage.GetGroup(S(kS3), false, false), nullptr);

    // One record per script object: group entry and all-items entry are shared.
    TSceneLoadScriptPtr a, b;
    ASSERT_TRUE(storage.Get(S(kS1), X(kX1), a));
    ASSERT_TRUE(storage.GetAny(X(kX1), b));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_TRUE(a->active);
    EXPECT_EQ(a->script, "a = 1");

    // A uid in two scenes: each group keeps its own, the later scene (GUID order) wins GetAny.
    TSceneLoadScriptPtr inHall, inPit, any;
    ASSERT_TRUE(storage.Get(S(kS1), X(kX2), inHall));
    ASSERT_TRUE(storage.Get(S(kS2), X(kX2), inPit));
    ASSERT_TRUE(storage.GetAny(X(kX2), any));
    EXPECT_EQ(inHall->name, "same");
    EXPECT_EQ(inPit->name, "pit-version");
    // kX2 is in the hall (kS1) and the pit (kS2). As kS2 sorts later, its record takes the slot in
    // the index of all items, while the hall's group still holds its own.
    EXPECT_EQ(any.get(), inPit.get());
}

TEST_F(SceneScripts, LooksScriptsUpByName) {
    CGameDataApplication app(tree.Path());
    LoadCache(app);
    CSceneScriptStorage storage("forest");

    // "same" is the name of X2 in the hall and of X3 in the pit; the pit's GUID sorts later.
    TSceneLoadScriptPtr found;
    ASSERT_TRUE(storage.GetScriptByName("same", found));
    EXPECT_EQ(found->uid, X(kX3));
    ASSERT_TRUE(storage.GetScriptByName("", found));
    // The empty name is a key like any other and finds the nameless script kX4.
    EXPECT_EQ(found->uid, X(kX4));

    // Starts with a real object and not null, so the checks below can tell that a failed lookup
    // leaves the caller's pointer untouched.
    TSceneLoadScriptPtr keep(new Generated::MSceneLoadScript());
    TSceneLoadScriptPtr before = keep;
    EXPECT_FALSE(storage.GetScriptByName("nobody", keep));
    EXPECT_EQ(keep.get(), before.get());
    EXPECT_FALSE(storage.GetScriptByName("nested", keep));

    // Activating the record found by name shows in its scene's group.
    TSceneLoadScriptPtr open;
    ASSERT_TRUE(storage.GetScriptByName("open", open));
    TSceneLoadScriptPtr pitScript;
    ASSERT_TRUE(storage.GetScriptByName("pit-version", pitScript));
    EXPECT_FALSE(pitScript->active);
    // Changes the record itself, not a copy; the lookup through the pit's group below must see it.
    pitScript->active = true;
    TSceneLoadScriptPtr viaGroup;
    ASSERT_TRUE(storage.GetGroup(S(kS2), false, false)->Get(X(kX2), viaGroup));
    EXPECT_TRUE(viaGroup->active);

    // The name index never loads by itself.
    auto& names = const_cast<Orv::CReversedSceneScriptStorage&>(storage.GetNameIndex());
    EXPECT_THROW(names.LoadGroup(S(kS1)), Orv::XAbstractMethodCall);
}

// Tells two cases apart: a file with a foreign root is read and logged as 0 links, while a missing
// file is logged as an error and gives no "Loaded" line.
TEST_F(SceneScripts, MissingOrForeignGraphsGiveNoLinks) {
    tree.Write("data/locations/cave/navigation.xml", "<Graph><Edges>" + Edge(kS2, kS2, "x") + "</Edges></Graph>");
    CGameDataApplication app(tree.Path());
    LoadCache(app);
    {
        // The block ends this capture before the next one starts, so the second half does not see
        // the cave's lines.
        CStdoutLogCapture log;
        CSceneScriptStorage cave("cave");
        EXPECT_TRUE(cave.GetNavLinks().empty());
        EXPECT_NE(FindLine(log.Lines(), "Storyline.LoadNavLinks: Loaded 0"), -1) << log.Text();
    }
    {
        CStdoutLogCapture log;
        CSceneScriptStorage nowhere("nowhere");
        const auto lines = log.Lines();
        EXPECT_TRUE(nowhere.GetNavLinks().empty());
        EXPECT_NE(FindLine(lines, "[ERR!] Storyline resource not found: data/locations/nowhere/navigation.xml"), -1)
            << log.Text();
        EXPECT_EQ(FindLine(lines, "Storyline.LoadNavLinks"), -1);
        // The scripts of every scene are still there.
        TSceneLoadScriptPtr open;
        EXPECT_TRUE(nowhere.GetScriptByName("open", open));
        // Asking again for the missing file reports failure by its return value and does not
        // throw.
        EXPECT_FALSE(nowhere.LoadNavLinks());
    }
}

// LoadGroup returns false both for a scene whose file has another root and for a scene GUID that
// is not in the game.
TEST_F(SceneScripts, ScenesWithoutAFileGetNoGroup) {
    CGameDataApplication app(tree.Path());
    LoadCache(app);
    CSceneScriptStorage storage("forest");
    EXPECT_FALSE(storage.LoadGroup(S(kS3)));
    EXPECT_EQ(storage.GetGroup(S(kS3), false, true), nullptr);
    EXPECT_FALSE(storage.LoadGroup(S("99999999-0000-0000-0000-000000000000")));
    EXPECT_TRUE(storage.LoadGroup(S(kS1)));
    // The hall was loaded once at construction and again just now. Its size is still 3, so loading
    // again does not add the scripts a second time.
    EXPECT_EQ(storage.GetGroup(S(kS1), false, false)->Size(), 3u);
}
