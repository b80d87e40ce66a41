// Sound-event tables, value ranges and the resource-pack file readers.
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "resources/ResourcePack.h"
#include "sound/FileFactory.h"
#include "sound/SoundEngine.h"

using namespace SoundTest;

namespace {

// One input text and the low/high pairs it must parse to, in order. A lone number counts as a
// range with equal ends, so "0.5" expects {0.5, 0.5}.
struct RangeCase {
    const char* text;
    std::vector<std::pair<float, float>> entries;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RangeCase. Without it a failing case is shown as raw bytes instead of its text.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class RangeParseTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeParseTest, ParsesItemsInTextOrder) {
    Orv::TRandomRanges r;
    r.Parse(GetParam().text);
    // Fatal on purpose: the loop runs over the parsed entries and indexes the expected ones, so
    // unequal sizes would read out of bounds.
    ASSERT_EQ(r.Entries().size(), GetParam().entries.size());
    for (size_t i = 0; i < r.Entries().size(); ++i) {
        EXPECT_TRUE(r.Entries()[i].range);
        EXPECT_FLOAT_EQ(r.Entries()[i].low, GetParam().entries[i].first);
        EXPECT_FLOAT_EQ(r.Entries()[i].high, GetParam().entries[i].second);
    }
}

// The edge cases: a trailing comma adds a zero entry, a third number after a second slash is
// ignored, a semicolon separates like a comma, text that is no number becomes 0, and a leading
// minus belongs to the number.
INSTANTIATE_TEST_SUITE_P(
    Texts, RangeParseTest,
    ::testing::Values(RangeCase{"0.5", {{0.5f, 0.5f}}}, RangeCase{"0.2/0.4,0.8", {{0.2f, 0.4f}, {0.8f, 0.8f}}},
                      RangeCase{"0.5,", {{0.5f, 0.5f}, {0.f, 0.f}}}, RangeCase{"1/2/3", {{1.f, 2.f}}},
                      RangeCase{"0.1;0.3", {{0.1f, 0.1f}, {0.3f, 0.3f}}}, RangeCase{"abc", {{0.f, 0.f}}},
                      RangeCase{"-1/1", {{-1.f, 1.f}}}));

TEST(RandomRanges, PickStaysInTheRangeAndRemembersItsValue) {
    Orv::TRandomRanges r;
    r.Parse("0.2/0.4");
    for (int i = 0; i < 200; ++i) {
        float v = r.Pick();
        EXPECT_GE(v, 0.2f);
        EXPECT_LE(v, 0.4f);
        // Compared exactly, since LastValue must return the very float that Pick gave, not a fresh
        // draw.
        EXPECT_EQ(r.LastValue(), v);
    }
    Orv::TRandomRanges empty;
    EXPECT_EQ(empty.Pick(), 0.f);
}

TEST(RandomRanges, ParseNonZeroDropsZeroEntries) {
    Orv::TRandomRanges r;
    // Unlike Parse, which keeps a zero entry for a trailing comma, this drops plain zeros, the 0/0
    // range and the empty items around the last separators, so only 0.5 is left.
    r.ParseNonZero("0,0.5,0/0,;");
    ASSERT_EQ(r.Entries().size(), 1u);
    EXPECT_FLOAT_EQ(r.Entries()[0].low, 0.5f);
}

TEST(MusicCodes, OggAndMp3NamesMapToTheSameCode) {
    EXPECT_EQ(Orv::MusicCodeFromFileName("theme.ogg"), "theme");
    EXPECT_EQ(Orv::MusicCodeFromFileName("theme.mp3"), "theme");
    EXPECT_EQ(Orv::MusicCodeFromFileName("music/intro.ogg"), "intro");
}

TEST(SoundRecord, ReadsDefaultsAndWritesOnlyWhatDiffers) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        "<Sound uid='12345678-0000-0000-0000-000000000001' code='door' soundtype='Music' env='outdoor' "
        "loop='True' musicfade_t='2'/>"));
    Orv::CSoundEventInfo def;
    def.Read(doc.child("Sound"));
    EXPECT_EQ(def.code, "door");
    EXPECT_EQ(def.soundtype, Generated::SOUNDTYPE_EFFECT);  // capital M is no music
    EXPECT_EQ(def.env, Generated::ENVTYPE_OUTDOOR);
    EXPECT_TRUE(def.loop);
    EXPECT_FLOAT_EQ(def.musicfade_k, 0.f);  // the table's read default ducks to silence
    // The short form keeps just the first four hex digits of the uid.
    EXPECT_EQ(Orv::SoundIdText(def.uid), "Snd=1234");

    pugi::xml_document out;
    pugi::xml_node e = out.append_child("Sound");
    def.Write(e);
    std::vector<std::string> names;
    for (pugi::xml_attribute a : e.attributes())
        names.push_back(a.name());
    // Order counts here and differs from the source text. The musicfade_k of 0 is left out, while
    // _stage is written although the source had none.
    EXPECT_EQ(names, (std::vector<std::string>{"uid", "code", "loop", "musicfade_t", "soundtype", "env", "_stage"}));
    EXPECT_STREQ(e.attribute("loop").value(), "True");

    // Read turns an unknown type text into the effect type, so a bad value can only be planted by
    // a cast.
    def.soundtype = static_cast<Generated::SoundType>(7);
    pugi::xml_node bad = out.append_child("Sound");
    try {
        def.Write(bad);
        FAIL() << "no error for a bad sound type";
    } catch (const Orv::XXmlError& err) {
        EXPECT_EQ(err.Message(), "Bad value for 'SoundType'");
    }
}

// The storage is handed no pack; it reads through the one installed in app. dir is declared before
// app and so outlives the pack that reads from its folder.
class SoundTableTest : public ::testing::Test {
protected:
    void SetUp() override { app.pack.reset(new Orv::Internal::CFileSystemResourcePack(dir.Path())); }
    CTempDir dir;
    CStandInApplication app;
    Orv::CSoundEventStorage storage;
};

TEST_F(SoundTableTest, LoadsEveryScenesTablesWithPathsBelowTheSceneFolder) {
    dir.Write("data/locations/kestra/hall/sounds.xml",
              "<Scene><Sound uid='00000001-0000-0000-0000-000000000001' code='door' file='door' volume='0.2/0.4'/>"
              "<Sound uid='00000001-0000-0000-0000-000000000001' code='door' file='door2'/></Scene>");
    dir.Write("data/locations/kestra/hall/quest_sounds.xml",
              "<Scene><Sound uid='00000001-0000-0000-0000-000000000001' code='bell' file='bell' autostart='True'/></Scene>");
    // The root element is not Scene, so code x must not turn up under any group.
    dir.Write("data/locations/kestra/cellar/sounds.xml", "<NotScene><Sound code='x'/></NotScene>");
    storage.LoadLocations();
    Orv::GuidT<Orv::GUID_SOUND> g(1, 0, 0, 1);
    Orv::TSoundEventInfoPtr def;
    ASSERT_TRUE(storage.Get(g, "door", def));
    EXPECT_EQ(def->path.GetString(), "data/locations/kestra/hall/sound/door2.ogg");  // the later one replaces
    ASSERT_TRUE(storage.Get(g, "bell", def));
    EXPECT_TRUE(def->autostart);
    EXPECT_FALSE(storage.ContainsAny("x"));
}

TEST_F(SoundTableTest, MusicFolderGivesLoopingMusicDefinitionsWhereTheOggWins) {
    dir.Write("data/music/theme.mp3", "x");
    dir.Write("data/music/theme.ogg", "x");
    dir.Write("data/music/storm.ogg", "x");
    storage.LoadMusic();
    Orv::TSoundEventInfoPtr def;
    ASSERT_TRUE(storage.Get(Orv::MusicSoundGroup(), "theme", def));
    EXPECT_EQ(def->path.GetString(), "data/music/theme.ogg");
    EXPECT_TRUE(def->loop);
    EXPECT_EQ(def->soundtype, Generated::SOUNDTYPE_MUSIC);
    // Definitions made from the music folder start at 1, whereas a table record without this
    // attribute reads as 0.
    EXPECT_FLOAT_EQ(def->musicfade_k, 1.f);
    EXPECT_TRUE(storage.Get(Orv::MusicSoundGroup(), "storm", def));
    EXPECT_EQ(Orv::GuidToString(Orv::MusicSoundGroup()), "11111111-1111-1111-1111-111111111111");
}

// --- file factory and readers -------------------------------------------------

TEST(SoundFileNames, SeparatorsAndDotStepsAreNormalised) {
    EXPECT_EQ(Orv::NormaliseSoundFileName("data\\music\\.\\a.ogg"), "data/music/a.ogg");
    // Of two adjacent dot steps only one is removed, so a normalised name may still contain one.
    EXPECT_EQ(Orv::NormaliseSoundFileName("a/././b"), "a/./b");
    EXPECT_EQ(Orv::NormaliseSoundFileName("plain/name.ogg"), "plain/name.ogg");
}

class ReadFileTest : public SoundTableTest {};

TEST_F(ReadFileTest, FactoryServesPackFilesUnderTheirNormalisedName) {
    dir.Write("data/sfx/a.ogg", "0123456789");
    auto* factory = new Orv::CResourcePackFileFactory();
    Orv::Audio::IFileReader* r = factory->createFileReader("data\\sfx\\.\\a.ogg");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getSize(), 10);
    const char* first = r->getFileName();
    EXPECT_STREQ(first, "data/sfx/a.ogg");
    const char* second = r->getFileName();
    // Two calls give different pointers to equal text, so callers must compare the text and not
    // the address.
    EXPECT_NE(first, second);
    EXPECT_STREQ(second, "data/sfx/a.ogg");
    r->drop();
    EXPECT_EQ(factory->createFileReader("data/sfx/none.ogg"), nullptr);
    factory->drop();
}

TEST_F(ReadFileTest, ReadAndSeekStayInsideTheData) {
    dir.Write("f.bin", "0123456789");
    Orv::Internal::CReadFile r("f.bin");
    char buf[100];
    EXPECT_TRUE(r.seek(0));
    EXPECT_EQ(r.read(buf, 100), 10);
    EXPECT_EQ(r.read(buf, 100), 0);
    EXPECT_TRUE(r.seek(10));  // the end itself: decoders seek there to learn the length
    EXPECT_EQ(r.getPos(), 10);
    EXPECT_FALSE(r.seek(11));
    // A refused seek still moves the position: past the end it lands on the last byte, 9 of 10,
    // and below zero it lands on 0.
    EXPECT_EQ(r.getPos(), 9);
    EXPECT_FALSE(r.seek(-5));
    EXPECT_EQ(r.getPos(), 0);
    EXPECT_TRUE(r.seek(4, true));
    EXPECT_EQ(r.read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "456");
}

TEST_F(ReadFileTest, BinaryDataKeepsALeadingByteOrderMark) {
    // The literal is split because a hex escape takes every hex digit that follows, and a, b and c
    // are hex digits. Three mark bytes and three letters make the expected 6.
    dir.Write("bom.bin", "\xEF\xBB\xBF" "abc");
    Orv::Internal::CReadFile r("bom.bin");
    EXPECT_EQ(r.getSize(), 6);
}

} // namespace
