// Broken texture lists, the application's own load steps and the end of the
// game data.
#include "GameDataTestSupport.h"

#include <cstring>

#include "data/GameData.h"
#include "data/SceneScriptStorage.h"
#include "resources/TextureInfo.h"

using namespace GameDataTest;
using Orv::CGameData;
using Orv::GuidT;
using Orv::GUID_TEXTURE;
using Orv::StringToGuid;

namespace {

// A store whose Set raises the XML error the record code raises for a bad
// value, for one texture GUID.
template <class Base>
class CFailingStore : public Base {
public:
    explicit CFailingStore(const char* bad) : m_bad(T(bad)) {}
    // The loader reaches this through the virtual call. The exception leaves before Base::Set
    // runs, so the bad record is not stored, while other keys take the normal way.
    void Set(const GuidT<GUID_TEXTURE>& key, const Orv::TTextureInfoPtr& value) override {
        if (key == m_bad)
            throw Orv::XXmlError("Bad value for 'Format'");
        Base::Set(key, value);
    }

private:
    GuidT<GUID_TEXTURE> m_bad;
};

// Index of the first line at or after from that begins with prefix, or -1.
int FindFrom(const std::vector<std::string>& lines, size_t from, const std::string& prefix) {
    // Passing the index of an earlier match as from is how the tests prove order. That index must
    // be checked against -1 first, as a negative int would turn into a huge size_t and find
    // nothing.
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].compare(0, prefix.size(), prefix) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

TEST(TextureListErrors, ABrokenSceneListIsLoggedAndTheOtherListsStillLoad) {
    TDataTree tree;
    tree.WriteScene("A", "Hall", "33333333-0000-0000-0000-000000000001");
    // The failing record sits in the middle, so one list shows both sides: kT1 comes before the
    // error and stays, kT3 comes after it and is lost.
    tree.Write("data/locations/A/Hall/tex/textures.xml",
               "<Scene>" + Tex(kT1, "kept.png") + Tex(kT2, "bad.png") + Tex(kT3, "lost.png") + "</Scene>");
    tree.WriteScene("A", "Yard", "33333333-0000-0000-0000-000000000002");
    tree.Write("data/locations/A/Yard/tex/textures.xml", "<Scene>" + Tex(kT4, "yard.png") + "</Scene>");
    tree.WriteScene("b", "cellar", "33333333-0000-0000-0000-000000000003");
    tree.Write("data/locations/b/cellar/tex/textures.xml", "<Scene>" + Tex(kT5, "cellar.png") + "</Scene>");

    CGameDataApplication app(tree.Path());
    CFailingStore<Orv::CTextureStorage> store(kT2);
    CStdoutLogCapture log;
    // One broken list makes the whole result false even though the other lists were loaded, so
    // false does not mean that the store is empty.
    EXPECT_FALSE(store.LoadStorage(Orv::TPathTemplate()));
    const auto lines = log.Lines();

    // The records before the error stay, the rest of that list is skipped,
    // the later lists load.
    EXPECT_TRUE(store.Contains(T(kT1)));
    EXPECT_FALSE(store.Contains(T(kT2)));
    EXPECT_FALSE(store.Contains(T(kT3)));
    EXPECT_TRUE(store.Contains(T(kT4)));
    EXPECT_TRUE(store.Contains(T(kT5)));

    const int error = FindFrom(lines, 0, "hall/tex/textures.xml load error:");
    ASSERT_NE(error, -1) << log.Text();
    EXPECT_EQ(lines[error], "hall/tex/textures.xml load error:") << log.Text();
    // The message is expected on the line after the heading, so the index is checked before that
    // line is read.
    ASSERT_LT(static_cast<size_t>(error + 1), lines.size());
    EXPECT_EQ(lines[error + 1], "Bad value for 'Format'");
    // The three are kT1, kT4 and kT5. The summary is searched for from the error line on, as it is
    // logged after the lists have been read.
    EXPECT_NE(FindFrom(lines, error, "TexCache XML: Loaded 3 texture definitions"), -1) << log.Text();
}

TEST(TextureListErrors, ABrokenItemListIsLoggedAndTheOtherListsStillLoad) {
    TDataTree tree;
    // Here the first record fails, so nothing of this list is kept and only kT3 from the other
    // location remains.
    tree.Write("data/locations/A/items/tex/textures.xml",
               "<ItemTextures>" + Tex(kT1, "bad.png") + Tex(kT2, "lost.png") + "</ItemTextures>");
    tree.Write("data/locations/b/items/tex/textures.xml", "<ItemTextures>" + Tex(kT3, "key.png") + "</ItemTextures>");

    CGameDataApplication app(tree.Path());
    CFailingStore<Orv::CItemTextureStorage> store(kT1);
    CStdoutLogCapture log;
    EXPECT_FALSE(store.LoadStorage(Orv::TPathTemplate()));
    const auto lines = log.Lines();

    EXPECT_EQ(store.Size(), 1u);
    EXPECT_TRUE(store.Contains(T(kT3)));
    // The logged path starts with the location folder here, while the scene list's message above
    // starts with the scene folder.
    const int error = FindFrom(lines, 0, "a/items/tex/textures.xml load error:");
    ASSERT_NE(error, -1) << log.Text();
    EXPECT_EQ(lines[error], "a/items/tex/textures.xml load error:") << log.Text();
    EXPECT_NE(FindFrom(lines, error, "ItemTexCache XML: Loaded 1 texture definitions"), -1) << log.Text();
}

TEST(TextureRecordReread, ReadingAgainResetsEveryFieldToItsDefault) {
    pugi::xml_document doc;
    Generated::MTexture m;
    // Each field checked later first gets a value that differs from its default. Otherwise a field
    // that kept its old value could not be told from one that was reset.
    m.Read(ParseElement(doc, "<Texture uid=\"" + std::string(kT1) +
                                 "\" file=\"a.png\" mip=\"True\" _tags=\"x y\" format=\"png\" rawsz=\"4;4\"/>"));
    ASSERT_EQ(m._tags.size(), 2u);
    pugi::xml_document doc2;
    m.Read(ParseElement(doc2, "<Texture uid=\"" + std::string(kT2) + "\"/>"));
    EXPECT_TRUE(m._tags.empty());
    EXPECT_EQ(m.file, "");
    EXPECT_FALSE(m.mip);
    EXPECT_EQ(m.format, Generated::Format_dxt5);
    EXPECT_EQ(m.rawsz, Generated::TSize(0, 0));
}

TEST(GameDataLoadSteps, QuestsAndThenTheThumbnailComeAfterTheItems) {
    TDataTree tree;
    tree.WriteScene("alpha", "hall", "66666666-0000-0000-0000-000000000001");
    tree.Write("data/locations/alpha/items.xml", "<Items/>");
    // This location has no items.xml, but its path is still logged. It sorts last, so its line
    // marks the end of the items step.
    tree.MakeDir("data/locations/zeta");
    CGameDataApplication app(tree.Path());
    int quests = 0, thumbnails = 0;
    TStepHost host;
    host.quests = [&] {
        ++quests;
        Orv::GetAppLog() << "quests loaded here";
    };
    host.thumbnail = [&] {
        ++thumbnails;
        Orv::GetAppLog() << "thumbnail made here";
    };
    app.Data().SetHost(&host);
    CStdoutLogCapture log;
    app.Data().Load();
    const auto lines = log.Lines();
    app.Data().SetHost(nullptr);

    EXPECT_EQ(quests, 1);
    EXPECT_EQ(thumbnails, 1);
    const int lastItems = FindFrom(lines, 0, "Loading Items: data/locations/zeta/items.xml");
    ASSERT_NE(lastItems, -1) << log.Text();
    // Each search starts at the line found before it, so the quests must follow the items and the
    // thumbnail must follow the quests.
    const int questLine = FindFrom(lines, lastItems, "quests loaded here");
    ASSERT_NE(questLine, -1) << log.Text();
    EXPECT_NE(FindFrom(lines, questLine, "thumbnail made here"), -1) << log.Text();

    // Unset steps are skipped.
    CStdoutLogCapture again;
    // The host has been detached, so this second load runs without any steps to call and the quest
    // counter must stay at 1.
    app.Data().Load();
    EXPECT_EQ(quests, 1);
    EXPECT_EQ(FindFrom(again.Lines(), 0, "quests loaded here"), -1);
}

namespace {

// A snapshot taken at the moment of deletion, as neither the storage nor the cache can be asked
// afterwards.
struct TDeletion {
    std::string location;
    uint32_t scenesInCache;
};

// A storage that notes when it is deleted and what the scene cache then holds.
class CProbeStorage : public Orv::CSceneScriptStorage {
public:
    CProbeStorage(const std::string& location, CGameData& data, std::vector<TDeletion>& out)
        : CSceneScriptStorage(location), m_data(data), m_out(out) {}
    // The destructor body runs while the base part is still whole, so the location name can be
    // read. It also reads the scene cache through m_data, so the storage has to be deleted before
    // that cache goes away.
    ~CProbeStorage() override { m_out.push_back({GetLocationName(), m_data.m_sceneInfoCache.Size()}); }

private:
    CGameData& m_data;
    std::vector<TDeletion>& m_out;
};

} // namespace

TEST(GameDataEnd, StoragesAreDeletedOnceInMapOrderWhileTheSceneCacheStillHolds) {
    TDataTree tree;
    tree.WriteScene("alpha", "hall", "66666666-0000-0000-0000-000000000001");
    tree.WriteScene("beta", "cellar", "66666666-0000-0000-0000-000000000002");
    tree.Write("data/locations/alpha/hall/scene_load_scripts.xml",
               "<SceneLoadScripts><SceneLoadScript name=\"s\" uid=\"aaaaaaaa-0000-0000-0000-000000000001\"/>"
               "</SceneLoadScripts>");
    // Both are declared outside the inner scope because the destructors write to the list while
    // the application ends, and the script pointer has to outlive its storage.
    std::vector<TDeletion> deletions;
    Orv::TSceneLoadScriptPtr kept;
    {
        CGameDataApplication app(tree.Path());
        CGameData& data = app.Data();
        data.m_sceneInfoCache.LoadStorage(Orv::TPathTemplate());
        ASSERT_EQ(data.m_sceneInfoCache.Size(), 2u);
        // "beta" is inserted first on purpose: the deletions are expected as alpha, then beta,
        // which shows key order and not insertion order. The map takes over the raw pointers, so
        // the test must not delete them.
        data.m_sceneScripts["beta"] = new CProbeStorage("beta", data, deletions);
        data.m_sceneScripts["alpha"] = new CProbeStorage("alpha", data, deletions);
        // A storage already in the map is returned as it is. A newly made one would not be a probe
        // and would leave no note.
        ASSERT_EQ(data.GetSceneScriptStorage("alpha"), data.m_sceneScripts["alpha"]);
        ASSERT_TRUE(data.GetSceneScriptStorage("alpha")->GetScriptByName("s", kept));
        // More than one owner at this point proves that the storage shares its record and does not
        // hand out a copy.
        EXPECT_GT(kept.use_count(), 1);
    }
    // Two notes for two storages also rule out a second deletion of either.
    ASSERT_EQ(deletions.size(), 2u);
    EXPECT_EQ(deletions[0].location, "alpha");
    EXPECT_EQ(deletions[1].location, "beta");
    // Both scenes are still cached at each deletion, so the storages go before the cache is
    // emptied.
    EXPECT_EQ(deletions[0].scenesInCache, 2u);
    EXPECT_EQ(deletions[1].scenesInCache, 2u);
    // A record held elsewhere outlives its storage, and only that holder is left.
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.use_count(), 1);
    EXPECT_EQ(kept->name, "s");
}
