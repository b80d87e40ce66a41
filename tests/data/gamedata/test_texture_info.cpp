/*
 * Follows texture records from their XML form, through the two stores that collect them from the
 * data folders, to a sprite made from a single record. A store keeps records by uid and also an
 * index from lower-case path to uid, which is filled as records are set. That index keeps its
 * entries when records are removed, so a path hit alone does not show that the record is still
 * stored. The loading tests write the tree, start the application on it and then load; the sprite
 * test also needs an Irrlicht device, which has to outlive the sprites and textures.
 */
#include "GameDataTestSupport.h"

#include <irrlicht.h>

#include "resources/Sprite.h"
#include "resources/TextureInfo.h"

using namespace GameDataTest;
using Orv::CItemTextureStorage;
using Orv::CTextureInfo;
using Orv::CTextureStorage;
using Orv::GuidT;
using Orv::GUID_TEXTURE;
using Orv::StringToGuid;
using Orv::TTextureInfoPtr;

namespace {

// The document is gone once this returns, while the tests go on using the record, so what Read
// puts into it must not point into the XML.
Generated::MTexture ReadTexture(const std::string& xml) {
    pugi::xml_document doc;
    Generated::MTexture m;
    m.Read(ParseElement(doc, xml));
    return m;
}

} // namespace

// --- the record --------------------------------------------------------------

TEST(TextureRecord, BareElementTakesTheDefaultsAndWritesBackTheFixedList) {
    const Generated::MTexture m = ReadTexture(Tex(kT1, "rock.png"));
    EXPECT_EQ(m.uid, T(kT1));
    EXPECT_EQ(m.file, "rock.png");
    EXPECT_EQ(m.rawsz, Generated::TSize(0, 0));
    EXPECT_FALSE(m.text);
    EXPECT_FALSE(m.mip);
    // This flag is true by default, unlike text and mip. It is therefore left out when true and
    // written when false, as the next test shows.
    EXPECT_TRUE(m.prmlt);
    EXPECT_EQ(m.format, Generated::Format_dxt5);
    EXPECT_TRUE(m._tags.empty());

    pugi::xml_document doc;
    pugi::xml_node out = doc.append_child("Texture");
    m.Write(out);
    // Sizes and format are written even at their default values, while text, mip and prmlt are
    // not. The file name appears because it is set; an empty one is left off, as the test with the
    // bad format shows.
    EXPECT_EQ(AttributeNames(out),
              (std::vector<std::string>{"uid", "file", "rawsz", "resize", "border", "format"}));
    EXPECT_STREQ(out.attribute("rawsz").value(), "0;0");
    EXPECT_STREQ(out.attribute("resize").value(), "0;0");
    EXPECT_STREQ(out.attribute("border").value(), "0;0");
    EXPECT_STREQ(out.attribute("format").value(), "dxt5");
}

// Gives each field a value other than its default, so that every optional attribute has to appear
// in the output. The file name comes in as an Attr child and goes out as an ordinary attribute in
// second place.
TEST(TextureRecord, FullElementRoundTrips) {
    const Generated::MTexture m = ReadTexture(
        "<Texture uid=\"" + std::string(kT2) + "\" rawsz=\"512;256\" resize=\"256;128\" border=\"2;3\""
        " text=\"True\" mip=\"yes\" prmlt=\"False\" format=\"jpg24+8\" _title=\"Rock\" _doc=\"note\""
        " _tags=\"a b\"><Attr id=\"file\">Rock.PNG</Attr></Texture>");
    EXPECT_EQ(m.file, "Rock.PNG");
    EXPECT_EQ(m.rawsz, Generated::TSize(512, 256));
    EXPECT_EQ(m.resize, Generated::TSize(256, 128));
    EXPECT_EQ(m.border, Generated::TSize(2, 3));
    EXPECT_TRUE(m.text);
    // "yes" is accepted as true on reading, and the flag is written back as "True".
    EXPECT_TRUE(m.mip);
    EXPECT_FALSE(m.prmlt);
    EXPECT_EQ(m.format, Generated::Format_jpg24_8);
    // The tags are one attribute, split at the space: "a b" gives two.
    EXPECT_EQ(m._tags, (Generated::TTags{"a", "b"}));

    pugi::xml_document doc;
    pugi::xml_node out = doc.append_child("Texture");
    m.Write(out);
    EXPECT_EQ(AttributeNames(out),
              (std::vector<std::string>{"uid", "file", "rawsz", "resize", "border", "text", "mip", "prmlt",
                                        "format", "_title", "_doc", "_tags"}));
    EXPECT_STREQ(out.attribute("prmlt").value(), "False");
    EXPECT_STREQ(out.attribute("mip").value(), "True");
    EXPECT_STREQ(out.attribute("rawsz").value(), "512;256");
    // Reads the written element again, so the check does not depend on the exact text of each
    // attribute.
    Generated::MTexture back;
    back.Read(out);
    EXPECT_EQ(back.uid, m.uid);
    EXPECT_EQ(back.file, m.file);
    EXPECT_EQ(back.rawsz, m.rawsz);
    EXPECT_EQ(back.resize, m.resize);
    EXPECT_EQ(back.border, m.border);
    EXPECT_EQ(back.prmlt, m.prmlt);
    EXPECT_EQ(back.format, m.format);
    EXPECT_EQ(back._title, m._title);
    EXPECT_EQ(back._tags, m._tags);
}

// The name has to match exactly: "DXT1" in capitals and "png " with a trailing space both end up
// as dxt5. Reading a bad format gives the default without an error, while writing one throws.
TEST(TextureRecord, FormatFallsBackToDxt5) {
    const std::pair<const char*, Generated::ETextureFormat> cases[] = {
        {"png", Generated::Format_png},     {"jpg24", Generated::Format_jpg24},
        {"jpg24+8", Generated::Format_jpg24_8}, {"dxt1", Generated::Format_dxt1},
        {"dxt3", Generated::Format_dxt3},   {"dxt5", Generated::Format_dxt5},
        {"DXT1", Generated::Format_dxt5},   {"bmp", Generated::Format_dxt5},
        {"", Generated::Format_dxt5},       {"png ", Generated::Format_dxt5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadTexture(std::string("<Texture format=\"") + c.first + "\"/>").format, c.second) << c.first;
}

// Leading spaces are skipped and the value ends at the next space; that word is then split at the
// semicolons. " 12;7 9;9" gives 12 and 7, while "640; 480" leaves the word "640;" and so a height
// of 0. A part counts as far as its leading digits go: "10px" is 10 and "a" is 0. A third number
// is ignored.
TEST(TextureRecord, SizePairsReadOnlyTheFirstWord) {
    const std::pair<const char*, Generated::TSize> cases[] = {
        {"640", {640, 0}},      {"640;480;32", {640, 480}}, {"640; 480", {640, 0}},
        {"", {0, 0}},           {"   ", {0, 0}},            {" 12;7 9;9", {12, 7}},
        {"a;5", {0, 5}},        {";5", {0, 5}},             {"-3;-4", {-3, -4}},
        {"10px;20px", {10, 20}},
    };
    // The failure message puts quotes around the input, since some cases are empty or all spaces.
    for (const auto& c : cases)
        EXPECT_EQ(ReadTexture(std::string("<Texture rawsz=\"") + c.first + "\"/>").rawsz, c.second)
            << "'" << c.first << "'";
    EXPECT_EQ(Generated::SizeToString(Generated::TSize(-1, 25)), "-1;25");
}

// Write adds attributes one at a time and throws on reaching the format, so the element is left
// partly filled. A caller that catches the error still has that element in its document.
TEST(TextureRecord, WriteRejectsAFormatOutsideTheTable) {
    Generated::MTexture m;
    // Set so that the check at the end shows that the attributes before the format were already
    // written, mip included.
    m.mip = true;
    m.format = static_cast<Generated::ETextureFormat>(6);
    pugi::xml_document doc;
    pugi::xml_node out = doc.append_child("Texture");
    try {
        m.Write(out);
        FAIL() << "no exception";
    } catch (const Orv::XXmlError& err) {
        EXPECT_EQ(err.Message(), "Bad value for 'Format'");
    }
    EXPECT_EQ(AttributeNames(out), (std::vector<std::string>{"uid", "rawsz", "resize", "border", "mip"}));
}

// The path keeps the case of the file name. Lower-casing belongs to the store's index and does not
// touch the record.
TEST(TextureInfo, PathJoinsTheListFolderAndTheFile) {
    CTextureInfo info(Orv::TPathTemplate("data/locations/a/b/tex"));
    info.file = "Rock.PNG";
    EXPECT_EQ(info.GetPath().GetString(), "data/locations/a/b/tex/Rock.PNG");
    CTextureInfo bare;
    // Without a folder and a file the result is an empty path, not a lone slash.
    EXPECT_EQ(bare.GetPath().GetString(), "");
}

// --- the stores ----------------------------------------------------------------

TEST(TextureStorage, PathIndexIsLowerCaseAndOnlyGrows) {
    CTextureStorage store;
    TTextureInfoPtr a(new CTextureInfo(Orv::TPathTemplate("data/locations/a/b/tex")));
    a->uid = T(kT1);
    a->file = "Rock.PNG";
    // The uid and file name are filled in first, because Set builds the index entry from the
    // record's path as it is at that moment.
    store.Set(a->uid, a);
    EXPECT_EQ(store.GetPathIndex().count("data/locations/a/b/tex/rock.png"), 1u);
    GuidT<GUID_TEXTURE> found;
    // The path asked for is lower-cased too, so a different case in folder or file name still
    // finds the entry.
    EXPECT_TRUE(store.FindPath(Orv::TPathTemplate("DATA/Locations/A/B/TEX/ROCK.png"), found));
    EXPECT_EQ(found, T(kT1));

    // A later record with the same path takes the path over.
    TTextureInfoPtr b(new CTextureInfo(Orv::TPathTemplate("data/locations/a/b/tex")));
    b->uid = T(kT2);
    b->file = "rock.png";
    store.Set(b->uid, b);
    // "Rock.PNG" and "rock.png" become the same key, so the index now points to kT2.
    EXPECT_TRUE(store.FindPath(Orv::TPathTemplate("data/locations/a/b/tex/rock.png"), found));
    EXPECT_EQ(found, T(kT2));
    // Only the path entry was taken over; both records are still stored under their own uids.
    EXPECT_EQ(store.Size(), 2u);

    // Remove and Clear leave the index alone.
    store.Remove(T(kT2));
    store.Clear();
    EXPECT_EQ(store.Size(), 0u);
    // One entry for two records, as they shared a key, and it is still there after the store has
    // been emptied.
    EXPECT_EQ(store.GetPathIndex().size(), 1u);
    EXPECT_FALSE(store.FindPath(Orv::TPathTemplate("data/locations/a/b/tex/other.png"), found));
}

// Each call makes a new object, so a caller can change the record it gets without altering the
// default that others receive.
TEST(TextureStorage, DefaultValueIsAFreshDefaultRecord) {
    CTextureStorage scenes;
    CItemTextureStorage items;
    TTextureInfoPtr d1 = scenes.DefaultValue(), d2 = scenes.DefaultValue(), d3 = items.DefaultValue();
    ASSERT_TRUE(d1 && d2 && d3);
    EXPECT_NE(d1.get(), d2.get());
    EXPECT_TRUE(d1->uid.IsNull());
    EXPECT_EQ(d1->format, Generated::Format_dxt5);
    EXPECT_TRUE(d3->prmlt);
}

class TextureLists : public testing::Test {
protected:
    // Starts empty; each test writes the folders it needs before it starts the application.
    TDataTree tree;
};

// Of all the lists written here, two count: the ones in A/B and b/hall. The rejected folders all
// use kT3 and the list with the wrong root uses kT4, so two Contains checks cover every case that
// must be left out.
TEST_F(TextureLists, SceneListsComeOnlyFromSceneFolders) {
    // A real scene with a list; its file name keeps its case.
    tree.WriteScene("A", "B", "33333333-0000-0000-0000-000000000001");
    tree.Write("data/locations/A/B/tex/textures.xml",
               "<Scene>" + Tex(kT1, "Rock.PNG", "rawsz=\"64;32\"") + Tex(kT2, "sky.png") +
                   "<Other uid=\"" + std::string(kT5) + "\"/></Scene>");
    // A list without scene.xml, a data folder with scene.xml, a scene.xml of another root.
    tree.Write("data/locations/A/noscene/tex/textures.xml", "<Scene>" + Tex(kT3, "x.png") + "</Scene>");
    // The folders items, quests and strings hold a location's data. They are passed over by name,
    // even when a valid scene.xml lies in them.
    tree.WriteScene("A", "items", "33333333-0000-0000-0000-000000000002");
    tree.Write("data/locations/A/items/tex/textures.xml", "<Scene>" + Tex(kT3, "i.png") + "</Scene>");
    tree.WriteScene("A", "quests", "33333333-0000-0000-0000-000000000003");
    tree.Write("data/locations/A/quests/tex/textures.xml", "<Scene>" + Tex(kT3, "q.png") + "</Scene>");
    tree.WriteScene("A", "strings", "33333333-0000-0000-0000-000000000004");
    tree.Write("data/locations/A/strings/tex/textures.xml", "<Scene>" + Tex(kT3, "s.png") + "</Scene>");
    // Here a scene.xml exists, but its root is not that of a scene, so the folder does not count
    // as one.
    tree.Write("data/locations/A/wrongroot/scene.xml", "<Strings/>");
    tree.Write("data/locations/A/wrongroot/tex/textures.xml", "<Scene>" + Tex(kT3, "w.png") + "</Scene>");
    // A list whose root is not "Scene" adds nothing.
    tree.WriteScene("A", "C", "33333333-0000-0000-0000-000000000005");
    tree.Write("data/locations/A/C/tex/textures.xml", "<ItemTextures>" + Tex(kT4, "c.png") + "</ItemTextures>");
    // A later location repeats a uid: its record wins.
    tree.WriteScene("b", "hall", "33333333-0000-0000-0000-000000000006");
    // Repeats kT2 from A/B, where its file was sky.png. Location b is read after A, so this record
    // replaces it.
    tree.Write("data/locations/b/hall/tex/textures.xml", "<Scene>" + Tex(kT2, "later.png") + "</Scene>");

    CGameDataApplication app(tree.Path());
    CStdoutLogCapture log;
    CTextureStorage& store = app.Data().m_sceneTextures;
    // The argument names no real folder and the load still succeeds: the lists are found in the
    // locations folder whatever is passed.
    EXPECT_TRUE(store.LoadStorage(Orv::TPathTemplate("ignored")));
    const auto lines = log.Lines();

    EXPECT_EQ(store.Size(), 2u);
    TTextureInfoPtr rock;
    ASSERT_TRUE(store.Get(T(kT1), rock));
    // The folder part comes back in lower case although it was created as A/B; the file name keeps
    // the case it has in the list.
    EXPECT_EQ(rock->GetPath().GetString(), "data/locations/a/b/tex/Rock.PNG");
    EXPECT_EQ(rock->rawsz, Generated::TSize(64, 32));
    TTextureInfoPtr sky;
    ASSERT_TRUE(store.Get(T(kT2), sky));
    EXPECT_EQ(sky->GetPath().GetString(), "data/locations/b/hall/tex/later.png");
    EXPECT_FALSE(store.Contains(T(kT3)));
    EXPECT_FALSE(store.Contains(T(kT4)));

    GuidT<GUID_TEXTURE> uid;
    EXPECT_TRUE(store.FindPath(Orv::TPathTemplate("data/locations/a/b/tex/rock.png"), uid));
    EXPECT_EQ(uid, T(kT1));
    // Three records are read but kT2 comes twice, so the log reports 2, the number of records
    // kept.
    EXPECT_NE(FindLine(lines, "TexCache XML: Loaded 2 texture definitions"), -1) << log.Text();
}

// Item lists lie in a location's items/tex folder and need the root ItemTextures. Location b has
// the wrong root and c has no items folder; both are passed over without failing the load.
// Location d repeats kT2 and replaces the record from a.
TEST_F(TextureLists, ItemListsAndFindByFile) {
    tree.WriteScene("a", "hall", "33333333-0000-0000-0000-000000000001");
    tree.Write("data/locations/a/items/tex/textures.xml",
               "<ItemTextures>" + Tex(kT1, "Rock.PNG") + Tex(kT2, "key.png") + "</ItemTextures>");
    tree.Write("data/locations/b/items/tex/textures.xml", "<Scene>" + Tex(kT3, "wrong.png") + "</Scene>");
    tree.MakeDir("data/locations/c");
    tree.Write("data/locations/d/items/tex/textures.xml", "<ItemTextures>" + Tex(kT2, "key2.png") + "</ItemTextures>");

    CGameDataApplication app(tree.Path());
    CStdoutLogCapture log;
    CItemTextureStorage& store = app.Data().m_itemTextures;
    EXPECT_TRUE(store.LoadStorage(Orv::TPathTemplate()));
    const auto lines = log.Lines();
    EXPECT_EQ(store.Size(), 2u);

    TTextureInfoPtr found = store.FindByFile(Orv::TPathTemplate("data/locations/a/items/tex/Rock.PNG"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->uid, T(kT1));
    // FindByFile compares the exact path, so another case finds nothing, while FindPath further
    // down accepts "ROCK.png".
    EXPECT_FALSE(store.FindByFile(Orv::TPathTemplate("data/locations/a/items/tex/rock.png")));
    EXPECT_EQ(store.FindByFile(Orv::TPathTemplate("data/locations/d/items/tex/key2.png"))->uid, T(kT2));
    // FindByFile sees the records now stored. The one for key.png was replaced by the one for
    // key2.png, so the old path no longer leads anywhere.
    EXPECT_FALSE(store.FindByFile(Orv::TPathTemplate("data/locations/a/items/tex/key.png")));

    GuidT<GUID_TEXTURE> uid;
    EXPECT_TRUE(store.FindPath(Orv::TPathTemplate("data/locations/a/items/tex/ROCK.png"), uid));
    // The lines are compared by position: the announcement has to be there and come before the
    // summary.
    const int loading = FindLine(lines, "ItemTexCache: Loading item texture definitions");
    const int loaded = FindLine(lines, "ItemTexCache XML: Loaded 2 texture definitions");
    EXPECT_NE(loading, -1) << log.Text();
    EXPECT_GT(loaded, loading) << log.Text();
}

// --- sprites of a record (Irrlicht's null driver decodes the picture) -----------

TEST_F(TextureLists, CreateStandaloneMakesASpriteOfTheRecordsRectangle) {
    // The null device opens no window and needs no graphics hardware, so the test can run on a
    // machine without a display.
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    // The sprite classes share this driver, so it is handed over before the first sprite is made.
    Orv::CSpriteBase::InitStatics(driver);
    {
        // The driver writes the picture itself and creates no folders, so the folder has to be
        // there first.
        tree.MakeDir("data/locations/a/b/tex");
        // The picture is 16 by 8 and the record below says 12 by 6. The difference shows that the
        // sprite takes its size from the record and not from the picture.
        irr::video::IImage* image =
            driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(16, 8));
        image->fill(irr::video::SColor(255, 10, 20, 30));
        ASSERT_TRUE(driver->writeImageToFile(image, (tree.Path() + "/data/locations/a/b/tex/rock.png").c_str()));
        // An image from createImage belongs to the caller, so it is dropped once it has been
        // written to disk.
        image->drop();

        // The record's path is relative; starting the application on the tree's folder is what
        // lets it lead to the picture just written.
        CGameDataApplication app(tree.Path());
        CTextureInfo info(Orv::TPathTemplate("data/locations/a/b/tex"));
        info.file = "rock.png";
        info.rawsz = Generated::TSize(12, 6);
        info.mip = true;
        boost::shared_ptr<Orv::ISprite> sprite = info.CreateStandalone();
        ASSERT_TRUE(sprite);
        EXPECT_TRUE(sprite->IsValid());
        EXPECT_EQ(sprite->GetPixelX(), 0);
        EXPECT_EQ(sprite->GetPixelY(), 0);
        EXPECT_EQ(sprite->GetPixelWidth(), 12);
        EXPECT_EQ(sprite->GetPixelHeight(), 6);
        auto* base = dynamic_cast<Orv::CSpriteBase*>(sprite.get());
        ASSERT_NE(base, nullptr);
        // The record's mip flag ends up in the material of the sprite.
        EXPECT_TRUE(base->GetMaterial().UseMipMaps);

        CTextureInfo missing(Orv::TPathTemplate("data/locations/a/b/tex"));
        missing.file = "nothing.png";
        boost::shared_ptr<Orv::ISprite> none = missing.CreateStandalone();
        // A missing picture still gives a sprite object, so a caller has to ask IsValid; testing
        // the pointer for null would not reveal the failure.
        ASSERT_TRUE(none);
        EXPECT_FALSE(none->IsValid());
        // Both sprites are let go here, before the textures they may still use are released below.
        sprite.reset();
        none.reset();
    }
    // Textures belong to the driver and the driver to the device, so they are released first and
    // the device is dropped last.
    Orv::ReleaseAllTextures();
    device->drop();
}
