/*
 * Checks the scene cache and the item tree against small data folders written for each test. A
 * test fills a temporary folder, puts a fake application on it, loads through relative
 * "data/locations/..." paths and then inspects both the loaded objects and the log captured from
 * standard output. The folder is declared first and the cache or tree last, so the loaded objects
 * go before the application and the files they came from. The case where loading ends the process
 * runs in a helper program and is judged by exit code and output.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/ItemTreeStorage.h"
#include "data/SceneInfoCache.h"
#include "data/records/Scene.h"
#include "support/FakeApplication.h"
#include "support/Process.h"
#include "support/TempFolder.h"

using namespace Orv;
// A default-constructed value is the key under which a scene without a uid is found.
typedef GuidT<GUID_SCENE> TScene;

namespace {

const char* const kG1 = "00000001-0000-0002-0000-000300000004";
const char* const kG2 = "00000002-0000-0000-0000-000000000000";
// Used only in files that must not become scenes, so one lookup of it at the end covers the wrong
// root, the broken file and the data folders together.
const char* const kG3 = "00000003-0000-0000-0000-000000000000";

std::string SceneXml(const std::string& attrs) { return "<Scene " + attrs + "/>"; }

} // namespace

TEST(SceneInfoCache, WalksLocationsAndScenes) {
    OrvTest::CTempDir dir;
    const std::string loc = "data/locations/";
    // The capitals are deliberate: the file must be found as scene.xml and its path come out as
    // "forest/hall_01".
    dir.Write(loc + "Forest/Hall_01/Scene.xml",
              SceneXml(std::string("uid='") + kG1 + "' scenetype='ho' _parentuid='" + kG2 + "'"));
    dir.Write(loc + "Forest/NoUid/scene.xml", SceneXml("scenetype='pocket'"));
    dir.Write(loc + "Forest/WrongRoot/scene.xml", "<Strings uid='" + std::string(kG3) + "'/>");
    // The XML comment is never closed, so the parse fails; the load has to skip this file and
    // still succeed.
    dir.Write(loc + "Forest/Broken/scene.xml", "<?xml version='1.0'?><!-- " + std::string(kG3));
    dir.MakeDir(loc + "Forest/Empty");
    // A location with only its data folders: nothing from them, even with a scene.xml.
    for (const char* f : {"items", "quests", "strings"})
        dir.Write(loc + "OnlyData/" + f + "/scene.xml", SceneXml(std::string("uid='") + kG3 + "'"));
    // A later location with the same uid replaces the earlier scene.
    dir.Write(loc + "aaa/first/scene.xml", SceneXml(std::string("uid='") + kG2 + "' scenetype='mg'"));
    // Same uid as aaa/first but another scenetype and path, so the test can tell which of the two
    // was kept.
    dir.Write(loc + "zzz/second/scene.xml", SceneXml(std::string("uid='") + kG2 + "' scenetype='msg'"));
    // Lies beside the location folders, not in one. Having no uid, it would compete with
    // Forest/NoUid for the same key if it were read.
    dir.Write(loc + "not_a_folder.xml", "<Scene/>");

    OrvTest::CFakeApplication app(dir.Path());
    CSceneInfoCache cache;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(cache.LoadStorage(TPathTemplate()));
    const std::string log = testing::internal::GetCapturedStdout();

    // Four scene files are accepted, but aaa/first and zzz/second share kG2, which leaves three
    // keys: kG1, the null uid and kG2.
    EXPECT_EQ(cache.Size(), 3u);
    boost::shared_ptr<TSceneInfoCacheItem> hall;
    // ASSERT, not EXPECT, because the lines below dereference the pointer.
    ASSERT_TRUE(cache.Get(StringToGuid<GUID_SCENE>(kG1), hall));
    EXPECT_EQ(hall->path, "forest/hall_01");
    EXPECT_EQ(hall->scenetype, Generated::SceneType_ho);
    EXPECT_EQ(hall->uid, StringToGuid<GUID_SCENE>(kG1));
    EXPECT_EQ(hall->_parentuid, StringToGuid<GUID_SCENE>(kG2));

    boost::shared_ptr<TSceneInfoCacheItem> noUid;
    ASSERT_TRUE(cache.Get(TScene(), noUid));
    EXPECT_EQ(noUid->path, "forest/nouid");
    EXPECT_EQ(noUid->scenetype, Generated::SceneType_pocket);

    boost::shared_ptr<TSceneInfoCacheItem> dup;
    ASSERT_TRUE(cache.Get(StringToGuid<GUID_SCENE>(kG2), dup));
    EXPECT_EQ(dup->path, "zzz/second");
    EXPECT_FALSE(cache.Contains(StringToGuid<GUID_SCENE>(kG3)));

    for (const char* line : {"SceneInfoCache.LoadStorage data/locations/aaa",
                             "SceneInfoCache.LoadStorage data/locations/forest",
                             "SceneInfoCache.LoadStorage data/locations/onlydata",
                             "SceneInfoCache.LoadStorage data/locations/zzz",
                             "SceneCache XML: Loaded 3"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // Forest was written before aaa, so this order comes from the names, not from creation. The
    // replacement checked above depends on it. The loop has already shown that both texts exist,
    // so neither position is npos.
    EXPECT_LT(log.find("locations/aaa"), log.find("locations/forest"));
    EXPECT_LT(log.find("locations/onlydata"), log.find("SceneCache XML"));
}

TEST(SceneInfoCache, EmptyCacheEndsTheProcess) {
    OrvTest::CTempDir dir;
    dir.Write("data/locations/forest/hall/readme.txt", "no scene here");
    std::string output;
    // An empty cache exits the process, which would take the test runner along, hence the child
    // process.
    const int code = OrvTest::RunProgram({ORV_DATA_HELPER, "scene-cache", dir.Path()}, &output);
    EXPECT_NE(code, 0) << output;
    EXPECT_EQ(code, 1);
    const size_t summary = output.find("SceneCache XML: Loaded 0");
    const size_t error = output.find("Scene cache empty. No pack file/bad pack path/bad resource path?");
    EXPECT_NE(summary, std::string::npos) << output;
    EXPECT_NE(error, std::string::npos) << output;
    // A missing error text would be npos and pass this comparison; the two checks before it rule
    // that out.
    EXPECT_LT(summary, error);
    EXPECT_EQ(output.find("scenes:"), std::string::npos) << output; // never returned

    // No data folder at all ends it the same way; one scene lets it go on.
    OrvTest::CTempDir none;
    output.clear();
    EXPECT_EQ(OrvTest::RunProgram({ORV_DATA_HELPER, "scene-cache", none.Path()}, &output), 1) << output;

    OrvTest::CTempDir one;
    // Even a scene without attributes counts: an absent uid does not make the cache empty.
    one.Write("data/locations/forest/hall/scene.xml", "<Scene/>");
    output.clear();
    EXPECT_EQ(OrvTest::RunProgram({ORV_DATA_HELPER, "scene-cache", one.Path()}, &output), 0) << output;
    EXPECT_NE(output.find("scenes: 1"), std::string::npos) << output;
}

TEST(ItemTreeStorage, LoadsNestedItemsOfEveryLocation) {
    OrvTest::CTempDir dir;
    dir.Write("data/locations/a/items.xml",
              "<Items>"
              "<Item uid='00000001-0000-0000-0000-000000000000' Id='group' type='group'>"
              "  <Item uid='00000002-0000-0000-0000-000000000000' Id='part'>"
              "    <Item uid='00000003-0000-0000-0000-000000000000' Id='deep'/>"
              "  </Item>"
              "  <Other><Item uid='00000009-0000-0000-0000-000000000000'/></Other>"
              "</Item>"
              "<Item uid='00000004-0000-0000-0000-000000000000' Id='first4'/>"
              "</Items>");
    // Written as Items.xml but loaded below as items.xml, so the lookup must ignore case. Its uid
    // repeats first4's.
    dir.Write("data/locations/b/Items.xml",
              "<Items><Item uid='00000004-0000-0000-0000-000000000000' Id='second4'/></Items>");
    dir.Write("data/locations/c/items.xml", "<Strings/>");

    OrvTest::CFakeApplication app(dir.Path());
    CItemTreeStorage tree;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(tree.Load("data/locations/a/items.xml"));
    EXPECT_TRUE(tree.Load("data/locations/b/items.xml"));
    // A file with another root element loads successfully and adds nothing; only the absent file
    // of location d returns false.
    EXPECT_TRUE(tree.Load("data/locations/c/items.xml"));
    EXPECT_FALSE(tree.Load("data/locations/d/items.xml"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Loading Items: data/locations/d/items.xml"), std::string::npos) << log;
    EXPECT_NE(log.find("Items resource not found"), std::string::npos) << log;

    typedef GuidT<GUID_INVENTORY_ITEM> TItemGuid;
    auto* root = &tree.GetRoot();
    // Both items with uid 4 stay in the tree; the duplicate affects only which one Find returns.
    ASSERT_EQ(root->GetChildren().size(), 3u); // group, first4, second4
    auto* deep = tree.Find(TItemGuid(3, 0, 0, 0));
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->GetValue()->GetName(), "deep");
    EXPECT_EQ(deep->GetParent()->GetValue()->GetName(), "part");
    EXPECT_EQ(deep->GetParent()->GetParent()->GetValue()->GetName(), "group");
    // Top-level items hang directly under the root node, so three steps up from "deep" (part,
    // group, root) reach the same object.
    EXPECT_EQ(deep->GetParent()->GetParent()->GetParent(), root);
    EXPECT_EQ(tree.Find(TItemGuid(1, 0, 0, 0))->GetValue()->type, Generated::ItemType_group);
    EXPECT_EQ(tree.Find(TItemGuid(4, 0, 0, 0))->GetValue()->GetName(), "first4"); // earlier location
    EXPECT_EQ(tree.Find(TItemGuid(9, 0, 0, 0)), nullptr); // not a child "Item" element
}

TEST(ItemTreeStorage, DeepNestingIsCutInsteadOfExhaustingTheStack) {
    // Far beyond the 1000 levels the log line names, so recursion without a limit would be likely
    // to overflow the stack.
    const int levels = 200000;
    std::string xml = "<Items>";
    xml.reserve(static_cast<size_t>(levels) * 16);
    for (int i = 0; i < levels; ++i)
        xml += "<Item Id='d'>";
    for (int i = 0; i < levels; ++i)
        xml += "</Item>";
    // Closes the chain and adds a second top-level item, which is reached only if reading
    // continues past the cut branch.
    xml += "<Item uid='00000005-0000-0000-0000-000000000000' Id='after'/></Items>";
    OrvTest::CTempDir dir;
    dir.Write("data/locations/deep/items.xml", xml);

    OrvTest::CFakeApplication app(dir.Path());
    // Declared outside the block so that it outlives the tree, whose destruction is part of the
    // test.
    std::string log;
    {
        CItemTreeStorage tree;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(tree.Load("data/locations/deep/items.xml"));
        log = testing::internal::GetCapturedStdout();

        int depth = 0;
        const CItemTreeStorage::TNode* node = &tree.GetRoot();
        // Follows first children in a loop, not by recursion. The deep chain is the root's first
        // child and "after" its second, so the count is the chain's kept length: 1000 of the
        // 200000 levels, with the root itself not counted.
        while (!node->GetChildren().empty()) {
            node = node->GetChildren().front();
            ++depth;
        }
        EXPECT_EQ(depth, CItemTreeStorage::kMaxItemDepth);
        // The siblings after the deep branch are still read.
        auto* after = tree.Find(GuidT<GUID_INVENTORY_ITEM>(5, 0, 0, 0));
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->GetValue()->GetName(), "after");
    } // destroying the tree must not exhaust the stack either
    EXPECT_NE(log.find("data/locations/deep/items.xml: \"Item\" elements nested deeper than 1000 levels "
                       "are left out"),
              std::string::npos)
        << log.substr(0, 2000);
}
