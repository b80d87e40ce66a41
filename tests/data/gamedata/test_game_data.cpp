/*
 * Writes small data trees to disk and checks how CGameData loads them, hands out script storages
 * and serves titles to hidden objects. WriteGame lays out the tree that each of the three tests
 * starts from, and it has to run before the application object is built on that tree's path and
 * anything is loaded. The load order is proved through the captured log, since the storages alone
 * cannot show which of them was filled first.
 */
#include "GameDataTestSupport.h"

#include "data/GameData.h"
#include "data/HiddenObjectTemplate.h"

#include <cstring>

using namespace GameDataTest;
using Orv::CGameData;
using Orv::CSceneScriptStorage;
using Orv::GuidT;
using Orv::StringToGuid;

namespace {

const char* const kScene1 = "66666666-0000-0000-0000-000000000001";
const char* const kScene2 = "66666666-0000-0000-0000-000000000002";
const char* const kItem1 = "77777777-0000-0000-0000-000000000001";
const char* const kItem2 = "77777777-0000-0000-0000-000000000002";
const char* const kItem3 = "77777777-0000-0000-0000-000000000003";
const char* const kTex = "88888888-0000-0000-0000-000000000001";
const char* const kItemTex = "88888888-0000-0000-0000-000000000002";
const char* const kStr = "99999999-0000-0000-0000-000000000001";

std::string Items(const std::string& body) { return "<Items>" + body + "</Items>"; }

// Two locations: "alpha" with items, strings and textures, "beta" without items.xml.
void WriteGame(TDataTree& tree) {
    tree.WriteScene("Alpha", "Hall", kScene1);
    tree.WriteScene("beta", "Cellar", kScene2);
    // The item "part" is nested inside "key", so this file puts only one item directly below the
    // root, and finding "part" needs a search that goes down the tree.
    tree.Write("data/locations/Alpha/items.xml",
               Items("<Item uid=\"" + std::string(kItem1) + "\" Id=\"key\"><Item uid=\"" + std::string(kItem2) +
                     "\" Id=\"part\"/></Item>"));
    // Gamma has items but no scene. That is why the log reports two scenes and yet three locations
    // in the items step.
    tree.Write("data/locations/Gamma/items.xml", Items("<Item uid=\"" + std::string(kItem3) + "\" Id=\"coin\"/>"));
    tree.Write("data/locations/Alpha/strings/s.xml",
               "<Strings><String uid=\"" + std::string(kStr) + "\" type=\"TITLE\" en=\"Key\"/></Strings>");
    tree.Write("data/locations/Alpha/Hall/tex/textures.xml",
               "<Scene><Texture uid=\"" + std::string(kTex) + "\" file=\"bg.png\"/></Scene>");
    tree.Write("data/locations/Alpha/items/tex/textures.xml",
               "<ItemTextures><Texture uid=\"" + std::string(kItemTex) + "\" file=\"key.png\"/></ItemTextures>");
    tree.Write("data/locations/Alpha/navigation.xml", "<StorylineGraph><Edges><Edge id=\"e\"/></Edges></StorylineGraph>");
}

} // namespace

TEST(GameData, LoadRunsItsStepsInOrder) {
    TDataTree tree;
    WriteGame(tree);
    CGameDataApplication app(tree.Path());
    CGameData& data = app.Data();
    // Stands in for the animator code's loader: marks where the step runs.
    TStepHost host;
    // The comparison adds " global" only when the store passed in is the data's own
    // m_globalAnimators, so the expected line proves both the moment and the argument. The hook
    // stores nothing, which keeps that storage at size 0.
    host.animators = [&data](Orv::TGlobalAnimatorStorage& store, const Orv::TPathTemplate& folder) {
        Orv::GetAppLog() << "animators: " << folder.GetString() << (&store == &data.m_globalAnimators ? " global" : "");
    };
    data.SetHost(&host);
    CStdoutLogCapture log;
    data.Load();
    const auto lines = log.Lines();
    // The host is a local declared after the application and is destroyed before it, so it is
    // detached first and the data is not left with a pointer to a dead object.
    data.SetHost(nullptr);

    const char* const steps[] = {
        "SceneInfoCache.LoadStorage data/locations/alpha",
        "SceneCache XML: Loaded 2",
        "Strings loaded: 1 groups",
        "TexCache XML: Loaded 1 texture definitions",
        "animators: data/locations global",
        "ItemTexCache: Loading item texture definitions",
        "ItemTexCache XML: Loaded 1 texture definitions",
        "Loading Items: data/locations/alpha/items.xml",
        "Loading Items: data/locations/beta/items.xml",
        "Items resource not found",
        "Loading Items: data/locations/gamma/items.xml",
    };
    int previous = -1;
    for (const char* step : steps) {
        int at = -1;
        // The search resumes just behind the last match, so a step logged too early counts as
        // missing. The first round starts at -1 + 1 = 0, and unrelated lines between two steps are
        // allowed.
        for (size_t i = previous + 1; i < lines.size(); ++i)
            if (lines[i].compare(0, std::strlen(step), step) == 0) {
                at = static_cast<int>(i);
                break;
            }
        ASSERT_NE(at, -1) << "missing or out of order: " << step << "\n" << log.Text();
        previous = at;
    }

    EXPECT_EQ(data.m_sceneInfoCache.Size(), 2u);
    EXPECT_NE(data.m_strings.GetText(Orv::GuidFromString(kStr), "TITLE"), nullptr);
    EXPECT_TRUE(data.m_sceneTextures.Contains(StringToGuid<Orv::GUID_TEXTURE>(kTex)));
    EXPECT_TRUE(data.m_itemTextures.Contains(StringToGuid<Orv::GUID_TEXTURE>(kItemTex)));
    // Items of every location hang below the one root, a location without items.xml adds none.
    const auto& root = data.m_items.GetRoot();
    // The two children are "key" from alpha and "coin" from gamma, while "part" hangs below "key"
    // and is not counted here.
    EXPECT_EQ(root.GetChildren().size(), 2u);
    EXPECT_NE(data.m_items.Find(StringToGuid<Orv::GUID_INVENTORY_ITEM>(kItem2)), nullptr);
    EXPECT_NE(data.m_items.Find(StringToGuid<Orv::GUID_INVENTORY_ITEM>(kItem3)), nullptr);
    EXPECT_EQ(data.m_globalAnimators.Size(), 0u);
    // Nothing per location is made by the load itself.
    EXPECT_TRUE(data.m_sceneScripts.empty());
}

TEST(GameData, SceneScriptStoragesAreMadeOncePerLocationName) {
    TDataTree tree;
    WriteGame(tree);
    tree.Write("data/locations/Alpha/Hall/scene_load_scripts.xml",
               "<SceneLoadScripts><SceneLoadScript name=\"s\" uid=\"aaaaaaaa-0000-0000-0000-000000000001\"/>"
               "</SceneLoadScripts>");
    CGameDataApplication app(tree.Path());
    CGameData& data = app.Data();
    // Load() is not called in this test, so the scene cache has to be filled by hand before a
    // storage is requested.
    data.m_sceneInfoCache.LoadStorage(Orv::TPathTemplate());

    CStdoutLogCapture log;
    CSceneScriptStorage* first = data.GetSceneScriptStorage("alpha");
    CSceneScriptStorage* second = data.GetSceneScriptStorage("alpha");
    const auto lines = log.Lines();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetLocationName(), "alpha");
    EXPECT_EQ(first->GetNavLinks().size(), 1u);
    int loads = 0;
    for (const auto& l : lines)
        loads += l.rfind("Storyline.LoadNavLinks: Loaded", 0) == 0;
    // Two requests for "alpha" must give one load line. The lines were copied before "Alpha" is
    // requested, so the load for that storage cannot disturb the count.
    EXPECT_EQ(loads, 1) << log.Text();

    // The name is used as given: another case is another storage.
    CSceneScriptStorage* upper = data.GetSceneScriptStorage("Alpha");
    EXPECT_NE(upper, first);
    EXPECT_EQ(data.m_sceneScripts.size(), 2u);
    Orv::TSceneLoadScriptPtr s1, s2;
    ASSERT_TRUE(first->GetScriptByName("s", s1));
    ASSERT_TRUE(upper->GetScriptByName("s", s2));
    // Both storages find the script "s", but as different objects, so the two spellings share no
    // records.
    EXPECT_NE(s1.get(), s2.get());
}

TEST(GameData, HiddenObjectTitlesComeFromTheStringTable) {
    TDataTree tree;
    WriteGame(tree);
    CGameDataApplication app(tree.Path());
    app.Data().m_strings.Load();
    pugi::xml_document doc;
    Orv::CHiddenObjectTemplate object;
    object.Read(ParseElement(doc, "<Object uid=\"" + std::string(kStr) + "\"/>"));
    ASSERT_NE(object.GetTitle(), nullptr);
    EXPECT_EQ(object.GetTitle()->text, "Key");
    Orv::CHiddenObjectTemplate other;
    // No string group has the GUID of kItem1, so the title is null, and code that uses GetTitle
    // has to expect that.
    other.Read(ParseElement(doc, "<Object uid=\"" + std::string(kItem1) + "\"/>"));
    EXPECT_EQ(other.GetTitle(), nullptr);
}
