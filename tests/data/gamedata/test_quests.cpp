// Quest files read from generated quest folders into the game data's quest
// store, and quest records written back.
#include <gtest/gtest.h>

#include <sstream>

#include "data/GameData.h"
#include "data/Quest.h"
#include "support/FolderTest.h"
#include "support/GameDataApplication.h"

using Orv::GuidT;
using Orv::StringToGuid;
using Orv::Quest::CQuest;

namespace {

// Two scenes are enough to tell a quest filed under its own scene from one that ended up under
// another.
const char* const kS1 = "5c000000-0000-0000-0000-000000000001";
const char* const kS2 = "5c000000-0000-0000-0000-000000000002";
// The quest GUIDs ascend from kQ1 to kQ4. Tests on ordering depend on this: without a deporder,
// kQ1 would come before kQ2.
const char* const kQ1 = "0a000000-0000-0000-0000-000000000001";
const char* const kQ2 = "0a000000-0000-0000-0000-000000000002";
const char* const kQ3 = "0a000000-0000-0000-0000-000000000003";
const char* const kQ4 = "0a000000-0000-0000-0000-000000000004";
const char* const kItem = "1e000000-0000-0000-0000-000000000001";

// The template tag makes quest and scene GUIDs different types, so these two short helpers also
// show which kind of uid a check is about.
GuidT<Orv::GUID_QUEST> Q(const char* t) { return StringToGuid<Orv::GUID_QUEST>(t); }
GuidT<Orv::GUID_SCENE> S(const char* t) { return StringToGuid<Orv::GUID_SCENE>(t); }

// UTF-16LE with a byte-order mark, from ASCII text.
std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        // Low byte first, then a zero high byte: 'Q' becomes 51 00. This holds for ASCII input,
        // where the high byte of the code unit is zero.
        out += c;
        out += '\0';
    }
    return out;
}

class QuestFiles : public OrvTest::CFolderTest {
protected:
    QuestFiles() : OrvTest::CFolderTest("orv-quests") {}

    // Puts the file where LoadQuests("data/locations/Loc") looks. The bytes go in a std::string,
    // which carries its own length, so the zero bytes made by Utf16 survive.
    void Quest(const std::string& name, const std::string& bytes) {
        WriteFile("data/locations/Loc/quests/" + name, bytes);
    }
    void WriteFile(const std::string& relative, const std::string& bytes) {
        OrvTest::WriteWholeFile(m_dir / relative, bytes);
    }
    // Parses the log file from disk at each call, so it has to be called after the load whose
    // messages are wanted.
    std::vector<OrvTest::TLogEntry> QuestLog() const { return OrvTest::ReadLogEntries(m_dir / "log" / "QuestLog.html"); }
    // With errors set it returns the error entries, otherwise the ordinary ones such as the
    // "Loaded quests" line.
    std::vector<std::string> QuestLogLines(bool errors) const { return OrvTest::LogTexts(QuestLog(), errors); }
};

// Seven files go in and three quests come out: a.xml, b.xml and g.xml. One bad file must not stop
// the ones after it, which is why a good file comes last.
TEST_F(QuestFiles, LoadsEveryGoodFileAndReportsTheBadOnes) {
    Quest("a.xml", std::string("<Quest uid=\"") + kQ1 + "\" id=\"first\" scene=\"" + kS1 +
                       "\" obj=\"click\" deporder=\"2\"/>");
    // UTF-16, with two attributes given as Attr children.
    Quest("b.xml", Utf16(std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Quest uid=\"") + kQ2 +
                         "\" obj=\"Visit\"><Attr id=\"id\">second</Attr><Attr id=\"scene\">" + kS1 +
                         "</Attr></Quest>"));
    // Well-formed XML whose root is not Quest, so it is reported as a bad file and not passed
    // over.
    Quest("c.xml", "<Quests/>");
    // A quest without a scene is left out of the store, yet it is not counted among the bad quest
    // files.
    Quest("d.xml", std::string("<Quest uid=\"") + kQ3 + "\" id=\"sceneless\"/>");
    // The text ends inside the scene attribute, so parsing fails. Its uid kQ4 is therefore still
    // free when g.xml uses it.
    Quest("e.xml", std::string("<Quest uid=\"") + kQ4 + "\" scene=\"" + kS1);
    Quest("f.xml", "\xFF\xFE\x00\xD8<\0Q\0");  // an unpaired surrogate
    Quest("g.xml", std::string("<Quest uid=\"") + kQ4 + "\" id=\"fourth\" scene=\"" + kS2 + "\" obj=\"visit\"/>");

    // The files must be on disk and the application must exist before the load: LoadQuests is
    // given only a folder and puts the quests into this application's data.
    OrvTest::CGameDataApplication app(m_dir.string());
    Orv::Quest::LoadQuests("data/locations/Loc");
    Orv::Quest::CQuestGroupedStorage& store = app.Data().m_quests;

    EXPECT_EQ(QuestLogLines(false), std::vector<std::string>{"Loaded quests for data/locations/Loc: 3"});
    const auto errors = Errors();
    EXPECT_EQ(OrvTest::CountHolding(errors, "Bad quest file c.xml"), 1u);
    EXPECT_EQ(OrvTest::CountHolding(errors, "Bad quest file e.xml"), 1u);
    EXPECT_EQ(OrvTest::CountHolding(errors, "Bad quest file f.xml"), 1u);
    // The total closes the gap left by the three checks above: a fourth entry, for d.xml or for a
    // good file, would fail here.
    EXPECT_EQ(OrvTest::CountHolding(errors, "Bad quest file"), 3u);

    ASSERT_NE(Orv::Quest::FindQuest(Q(kQ2)), nullptr);
    const CQuest& second = *Orv::Quest::FindQuest(Q(kQ2));
    EXPECT_EQ(second.id, "second");
    EXPECT_EQ(second.scene, S(kS1));
    // An unknown objective does not reject the quest; it is stored with no objective.
    EXPECT_EQ(second.obj, Orv::Quest::OBJ_NONE);  // "Visit" is not a known objective
    // The location is not in the XML; it matches the last part of the folder passed to LoadQuests.
    EXPECT_EQ(second.location, "Loc");
    EXPECT_EQ(Orv::Quest::FindQuest(Q(kQ3)), nullptr);
    EXPECT_EQ(Orv::Quest::FindQuest(Q(kQ4))->scene, S(kS2));
    EXPECT_TRUE(store.Contains(S(kS1), Q(kQ1)));
    EXPECT_FALSE(store.Contains(S(kS1), Q(kQ4)));

    // deporder sorts the scene's quests; uid order otherwise.
    const auto inS1 = Orv::Quest::GetSceneQuests(S(kS1));
    // kQ1 has deporder 2 and kQ2 has none, so kQ2 comes first. By uid alone the order would be the
    // reverse.
    ASSERT_EQ(inS1.size(), 2u);
    EXPECT_EQ(inS1[0]->uid, Q(kQ2));
    EXPECT_EQ(inS1[1]->uid, Q(kQ1));
}

// Both files carry kQ1 but name different scenes. The replacement has to take the old record out
// of the group of kS1 as well, or that scene would go on listing a quest that has moved to kS2.
TEST_F(QuestFiles, ALaterFileWithTheSameUidReplacesTheQuestInItsSceneToo) {
    Quest("a.xml", std::string("<Quest uid=\"") + kQ1 + "\" id=\"old\" scene=\"" + kS1 + "\"/>");
    Quest("b.xml", std::string("<Quest uid=\"") + kQ1 + "\" id=\"new\" scene=\"" + kS2 + "\"/>");
    OrvTest::CGameDataApplication app(m_dir.string());
    Orv::Quest::LoadQuests("data/locations/Loc");

    EXPECT_EQ(Orv::Quest::FindQuest(Q(kQ1))->id, "new");
    EXPECT_TRUE(Orv::Quest::GetSceneQuests(S(kS1)).empty());
    EXPECT_EQ(Orv::Quest::GetSceneQuests(S(kS2)).size(), 1u);
    // Two files were read but one quest remains, so the logged number counts stored quests and not
    // files.
    EXPECT_EQ(QuestLogLines(false), std::vector<std::string>{"Loaded quests for data/locations/Loc: 1"});
    const auto errors = QuestLogLines(true);
    ASSERT_EQ(errors.size(), 1u);
    // The single error names both the file that replaces and the file that was replaced, so the
    // clash can be found from the log.
    EXPECT_NE(errors[0].find("b.xml"), std::string::npos);
    EXPECT_NE(errors[0].find("a.xml"), std::string::npos);
}

// A folder that does not exist is not an error: the summary line is still logged, with a count of
// 0.
TEST_F(QuestFiles, AMissingFolderLoadsNothing) {
    OrvTest::CGameDataApplication app(m_dir.string());
    Orv::Quest::LoadQuests("data/locations/Nowhere");
    EXPECT_EQ(QuestLogLines(false), std::vector<std::string>{"Loaded quests for data/locations/Nowhere: 0"});
    EXPECT_TRUE(Errors().empty());
}

TEST_F(QuestFiles, ReadFillsListsTextsAndTheObjectiveItem) {
    // The string has the quest's own uid; that shared uid, together with the type TASK, is what
    // leads the quest to its text.
    WriteFile("data/locations/Loc/strings/s.xml",
              std::string("<Strings><String uid=\"") + kQ1 + "\" type=\"TASK\" en=\"Light the candle\"/></Strings>");
    WriteFile("data/locations/Loc/items.xml",
              std::string("<Items><Item uid=\"") + kItem + "\" Id=\"key\" multiquest=\"True\"/></Items>");
    OrvTest::CGameDataApplication app(m_dir.string());
    // Strings and items are loaded before Read, because Read is where the quest is tied to its
    // texts and to its objective item.
    app.Data().m_strings.Load();
    app.Data().m_items.Load("data/locations/Loc/items.xml");

    pugi::xml_document doc;
    doc.load_string((std::string("<Quest uid=\"") + kQ1 + "\" obj=\"useitem\" objparam=\"" + kItem +
                     "\"><StartAfter><Data>" + kQ2 + "</Data><Data>junk</Data></StartAfter><FinishAfter/></Quest>")
                        .c_str());
    CQuest quest;
    quest.Read(doc.first_child());
    // The unreadable "junk" entry is not dropped. It becomes a null GUID and keeps its place, so
    // the list has two elements.
    EXPECT_EQ(quest.StartAfter, (std::vector<GuidT<Orv::GUID_QUEST>>{Q(kQ2), GuidT<Orv::GUID_QUEST>()}));
    EXPECT_TRUE(quest.FinishAfter.empty());
    ASSERT_NE(quest.taskText, nullptr);
    EXPECT_EQ(quest.taskText->text, "Light the candle");
    ASSERT_NE(quest.startText, nullptr);  // the uid has strings: an empty entry
    EXPECT_EQ(quest.startText->text, "");
    EXPECT_EQ(quest.objectiveItem, StringToGuid<Orv::GUID_INVENTORY_ITEM>(kItem));
    // The flag comes from the item's multiquest="True"; the quest element itself says nothing
    // about it.
    EXPECT_TRUE(quest.multiquest);

    CQuest copy(quest);
    EXPECT_EQ(copy.StartAfter, quest.StartAfter);
    // This compares pointers: a copied quest refers to the same text entry and does not get a text
    // of its own.
    EXPECT_EQ(copy.taskText, quest.taskText);

    // No strings for the uid at all: no references.
    doc.load_string((std::string("<Quest uid=\"") + kQ2 + "\" obj=\"click\" objparam=\"" + kItem + "\"/>").c_str());
    CQuest other;
    other.Read(doc.first_child());
    EXPECT_EQ(other.taskText, nullptr);
    EXPECT_EQ(other.finishText, nullptr);
    EXPECT_FALSE(other.multiquest);  // only useitem quests use multi-use items
}

// A task text that is not empty is the description; otherwise the id stands in, as with the empty
// text and "key". With vis set but neither text nor id the task stays hidden, and a cleared vis
// hides it and puts "[invis] " in front.
TEST(QuestTask, VisibilityAndDescription) {
    Orv::TIntlText task{"Find the key"};
    Orv::TIntlText empty;
    struct TCase {
        bool vis;
        Orv::TIntlText* text;
        const char* id;
        bool visible;
        const char* description;
    } cases[] = {
        {true, &task, "", true, "Find the key"},
        {true, &empty, "key", true, "key"},
        {true, nullptr, "", false, ""},
        {false, &task, "key", false, "[invis] Find the key"},
        {false, nullptr, "key", false, "[invis] key"},
    };
    for (const TCase& c : cases) {
        CQuest q;
        q.vis = c.vis;
        q.taskText = c.text;
        q.id = c.id;
        EXPECT_EQ(q.IsTaskVisible(), c.visible) << c.description;
        EXPECT_EQ(q.GetDescription(), c.description);
    }
}

// Read has to come first, since it supplies the state to go back to. The test then changes four
// fields as a running game might: show_hint returns to the False of the file, while the fields
// absent from the file return to the values they had after Read.
TEST(QuestTask, RestoreFileStateBringsBackWhatTheFileSaid) {
    pugi::xml_document doc;
    doc.load_string("<Quest show_hint=\"False\"/>");
    CQuest q;
    q.Read(doc.first_child());
    q.startTime = 10;
    q.dueTime = 20;
    q.show_hint = true;
    q.is_conditional = false;
    q.RestoreFileState();
    EXPECT_EQ(q.startTime, 0u);
    EXPECT_EQ(q.dueTime, 0u);
    EXPECT_FALSE(q.show_hint);
    EXPECT_TRUE(q.is_conditional);
}

// Serialises a record to one line. Raw format adds no indentation, the declaration is left out,
// and the newline at the end matches the golden files, so the results can be compared as whole
// strings. An exception from Write passes through to the caller.
std::string Written(const Generated::MQuest& q) {
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("Quest");
    q.Write(e);
    std::ostringstream os;
    doc.save(os, "", pugi::format_raw | pugi::format_no_declaration);
    return os.str() + "\n";
}

// The source folder is fixed at build time, so the golden files are found whatever the working
// directory of the test run is.
std::string Golden(const std::string& name) {
    return OrvTest::ReadWholeFile(std::string(ORV_SOURCE_DIR) + "/tests/data/gamedata/golden/" + name);
}

TEST(QuestWrite, DefaultsWriteOnlyTheAlwaysWrittenAttributes) {
    EXPECT_EQ(Written(Generated::MQuest()), Golden("quest_defaults.xml"));
}

// The golden file is both the input and the expected output. An attribute lost by Read, or put in
// another place by Write, changes the text and fails the comparison.
TEST(QuestWrite, EveryChangedAttributeIsWrittenInTableOrder) {
    pugi::xml_document doc;
    doc.load_string(Golden("quest_full.xml").c_str());
    Generated::MQuest q;
    q.Read(doc.first_child());
    EXPECT_EQ(Written(q), Golden("quest_full.xml"));
}

TEST(QuestWrite, AnObjectiveOutsideTheTableThrows) {
    Generated::MQuest q;
    // The cast stores the number unchecked, so the bad value is first noticed when Write looks up
    // its name.
    q.obj = static_cast<Orv::Quest::EObjectiveType>(12);
    try {
        Written(q);
        // FAIL records the failure and returns instead of throwing, so the catch below cannot
        // swallow it.
        FAIL() << "no error";
    } catch (const Orv::XXmlError& e) {
        EXPECT_STREQ(e.what(), "Bad value for 'ObjectiveType'");
    }
}

} // namespace
