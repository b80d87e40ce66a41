/*
 * Checks the localized string record and the table built from it, from single XML attributes up to
 * a full load of a data tree. The record tests cover reading, writing and the choice of a language
 * column. The table tests work in memory on groups keyed by GUID, with entries keyed by a type
 * code inside each group. The loading tests write files into a fresh tree, construct the
 * application on it and then check which of several competing texts survived. GetText may insert
 * an entry while looking it up, so tests that must prove an entry's absence ask the group itself.
 */
#include "GameDataTestSupport.h"

#include "resources/IntlString.h"

using namespace GameDataTest;
using Orv::CIntlString;
using Orv::GuidFromString;
using Orv::TIntlText;

namespace {

const char* const kG1 = "11111111-0000-0000-0000-000000000001";
const char* const kG2 = "11111111-0000-0000-0000-000000000002";
const char* const kG3 = "11111111-0000-0000-0000-000000000003";
const char* const kG4 = "11111111-0000-0000-0000-000000000004";

// The extra argument is pasted in as raw attribute text, so a caller passes something like
// uitype="top" with its quotes. None of the values are escaped, so they must not contain XML
// special characters.
std::string Str(const std::string& uid, const std::string& type, const std::string& en,
                const std::string& extra = "") {
    return "<String uid=\"" + uid + "\" type=\"" + type + "\" en=\"" + en + "\" " + extra + "/>";
}

std::string StringsFile(const std::string& records) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Strings>" + records + "</Strings>";
}

// "<null>" means that the group does not exist. If the group exists but the code does not, the
// look-up creates a blank entry and returns an empty text, so this helper can make a group grow
// and cannot prove that a code is absent.
std::string TextOf(CIntlString& table, const char* uid, const std::string& code) {
    TIntlText* t = table.GetText(GuidFromString(uid), code);
    return t ? t->text : std::string("<null>");
}

} // namespace

// --- the record --------------------------------------------------------------

TEST(IntlStringRecord, ReadsEveryColumnAndAttrChildren) {
    pugi::xml_document doc;
    // Each language column holds its own code as its value, so two swapped columns would show up
    // at once. English is given as an Attr child instead of an attribute, and the GUID has mixed
    // case to show that it is printed in lower case.
    pugi::xml_node e = ParseElement(doc,
        "<String uid=\"0123ABCD-4567-ef01-89ab-23456789cdef\" type=\"TOOLTIP\" purpose=\"p\" name=\"n\""
        " source=\"s\" ru=\"ru\" fr=\"fr\" de=\"de\" es=\"es\" jp=\"jp\" da=\"da\" it=\"it\" pt=\"pt\""
        " sv=\"sv\" nl=\"nl\" uitype=\"balloon\"><Attr id=\"en\">english</Attr></String>");
    Generated::MIntlString m;
    m.Read(e);
    EXPECT_EQ(Orv::GuidToString(m.uid), "0123abcd-4567-ef01-89ab-23456789cdef");
    EXPECT_EQ(m.type, "TOOLTIP");
    EXPECT_EQ(m.purpose, "p");
    EXPECT_EQ(m.name, "n");
    EXPECT_EQ(m.source, "s");
    EXPECT_EQ(m.en, "english");
    const std::string* cols[] = {&m.ru, &m.fr, &m.de, &m.es, &m.jp, &m.da, &m.it, &m.pt, &m.sv, &m.nl};
    const char* names[] = {"ru", "fr", "de", "es", "jp", "da", "it", "pt", "sv", "nl"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(*cols[i], names[i]);
    EXPECT_EQ(m.uitype, Generated::MessageType_balloon);
}

TEST(IntlStringRecord, UitypeIsMatchedExactly) {
    // The number is the expected enum value. Wrong case, a trailing space, an empty value and a
    // missing attribute end at 0, the same value as "none".
    const std::pair<const char*, int> cases[] = {
        {"uitype=\"none\"", 0}, {"uitype=\"ok\"", 1},  {"uitype=\"yesno\"", 2}, {"uitype=\"balloon\"", 3},
        {"uitype=\"top\"", 4},  {"uitype=\"Top\"", 0}, {"uitype=\"\"", 0},      {"", 0},
        {"uitype=\"top \"", 0},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        Generated::MIntlString m;
        m.Read(ParseElement(doc, std::string("<String ") + c.first + "/>"));
        EXPECT_EQ(m.uitype, c.second) << c.first;
    }
}

TEST(IntlStringRecord, WritesUidAndUitypeAlwaysAndTextsWhenSet) {
    pugi::xml_document doc;
    pugi::xml_node bare = doc.append_child("String");
    Generated::MIntlString m;
    m.Write(bare);
    // A fresh record still writes its null GUID and the type "none", while the empty text columns
    // leave no attribute behind.
    EXPECT_EQ(AttributeNames(bare), (std::vector<std::string>{"uid", "uitype"}));
    EXPECT_STREQ(bare.attribute("uitype").value(), "none");
    EXPECT_STREQ(bare.attribute("uid").value(), "00000000-0000-0000-0000-000000000000");

    m.type = "TITLE";
    m.ru = "r";
    m.nl = "n";
    m.uitype = Generated::MessageType_yesno;
    pugi::xml_node full = doc.append_child("String");
    m.Write(full);
    // The attributes come out in the record's fixed column order, and columns that are still
    // empty, such as en, are left out.
    EXPECT_EQ(AttributeNames(full), (std::vector<std::string>{"uid", "type", "ru", "nl", "uitype"}));
    Generated::MIntlString back;
    back.Read(full);
    EXPECT_EQ(back.type, "TITLE");
    EXPECT_EQ(back.nl, "n");
    EXPECT_EQ(back.uitype, Generated::MessageType_yesno);
}

TEST(IntlStringRecord, WriteRejectsAnUnknownMessageType) {
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("String");
    Generated::MIntlString m;
    m.en = "x";
    // The known message types run from 0 to 4, so 5 is the first value without a name to write.
    m.uitype = static_cast<Generated::EMessageType>(5);
    try {
        m.Write(e);
        FAIL() << "no exception";
    } catch (const Orv::XXmlError& err) {
        EXPECT_EQ(err.Message(), "Bad value for 'MessageType'");
    }
    // The exception does not undo what was already written: uid and en stay on the element and
    // only uitype is missing. A caller that catches the error is left with a half-written element.
    EXPECT_EQ(AttributeNames(e), (std::vector<std::string>{"uid", "en"}));
}

TEST(IntlStringRecord, GetForLanguageFallsBackToEnglishThenRussian) {
    struct Case {
        const char* lang;
        const char* en;
        const char* ru;
        const char* de;
        const char* expected;
    };
    const Case cases[] = {
        {"EN", "hello", "privet", "", "hello"},
        {"EN", "", "privet", "", "privet"},
        {"EN", "", "", "", ""},
        {"RU", "hello", "privet", "", "privet"},
        {"DE", "hello", "privet", "hallo", "hallo"},
        {"DE", "hello", "privet", "", "hello"},
        {"DE", "", "privet", "", "privet"},
        // Unknown codes (lower case included) fall back like an empty column.
        {"XX", "hello", "privet", "hallo", "hello"},
        {"de", "", "privet", "hallo", "privet"},
    };
    for (const Case& c : cases) {
        Generated::MIntlString m;
        m.en = c.en;
        m.ru = c.ru;
        m.de = c.de;
        // Traced for "DE" with an empty de column: en "hello" is taken if set, and ru "privet"
        // only when en is empty too. With all three empty the result is an empty string and not an
        // error.
        EXPECT_EQ(m.GetForLanguage(c.lang), c.expected) << c.lang << " en=" << c.en << " ru=" << c.ru;
    }
    Generated::MIntlString all;
    all.fr = "fr";
    all.es = "es";
    all.jp = "jp";
    all.nl = "nl";
    all.it = "it";
    all.sv = "sv";
    all.da = "da";
    all.pt = "pt";
    for (const char* code : {"FR", "ES", "JP", "NL", "IT", "SV", "DA", "PT"}) {
        std::string lower(code);
        // The codes are asked for in upper case and the columns hold the lower case form, for
        // example 'F' - 'A' + 'a' gives 'f'. As en and ru are empty in this record, a fallback
        // would return an empty text and fail the check.
        for (char& ch : lower)
            ch = static_cast<char>(ch - 'A' + 'a');
        EXPECT_EQ(all.GetForLanguage(code), lower);
    }
}

// --- the table ------------------------------------------------------------

TEST(IntlStringTable, GetTextCreatesMissingCodesOnlyInExistingGroups) {
    CIntlString table;
    const auto g = GuidFromString(kG1);
    // Without a group GetText returns null and makes nothing, which the group count of 0 below
    // confirms.
    EXPECT_EQ(table.GetText(g, "TITLE"), nullptr);
    EXPECT_EQ(table.GetGroup(g, false), nullptr);
    EXPECT_EQ(table.GroupCount(), 0u);

    ASSERT_NE(table.GetGroup(g, true), nullptr);
    TIntlText* t = table.GetText(g, "TITLE");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "");
    EXPECT_TRUE(t->uid.IsNull());
    EXPECT_EQ(t->type, "");
    EXPECT_EQ(t->uitype, Generated::MessageType_none);
    // The second call must return the same entry, so the blank one made by the first call is
    // really stored. The group then has exactly one entry.
    EXPECT_EQ(table.GetText(g, "TITLE"), t);
    EXPECT_EQ(table.GetGroup(g, false)->size(), 1u);
}

TEST(IntlStringTable, SetTextReplacesTheWholeEntry) {
    CIntlString table;
    const auto g = GuidFromString(kG1);
    TIntlText first{"one", g, "A", Generated::MessageType_top};
    table.SetText(g, "A", first);
    // The new entry names another GUID and type than the key it is stored under. SetText goes by
    // the key it is given and keeps the entry's own fields as they are, so no group for kG2
    // appears.
    TIntlText second{"two", GuidFromString(kG2), "B", Generated::MessageType_ok};
    table.SetText(g, "A", second);
    TIntlText* t = table.GetText(g, "A");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "two");
    EXPECT_EQ(t->uid, GuidFromString(kG2));
    EXPECT_EQ(t->type, "B");
    EXPECT_EQ(t->uitype, Generated::MessageType_ok);
    EXPECT_EQ(table.GroupCount(), 1u);
}

TEST(IntlStringTable, MergeTextsCopiesTextsIntoKnownGroupsByTheEntrysOwnKey) {
    const auto g1 = GuidFromString(kG1), g2 = GuidFromString(kG2), g3 = GuidFromString(kG3);
    CIntlString mine;
    mine.SetText(g1, "A", TIntlText{"old", g1, "A", Generated::MessageType_top});
    // An empty group is enough to count as known, so the merge below may add entries to it.
    mine.GetGroup(g2, true);

    CIntlString other;
    other.SetText(g1, "A", TIntlText{"new", g1, "A", Generated::MessageType_none});
    // Stored under g3 but naming g2/"B": merged under its own uid and type.
    other.SetText(g3, "X", TIntlText{"moved", g2, "B", Generated::MessageType_none});
    // g3 is no group here: skipped.
    other.SetText(g3, "C", TIntlText{"skipped", g3, "C", Generated::MessageType_none});

    mine.MergeTexts(other);
    EXPECT_EQ(TextOf(mine, kG1, "A"), "new");
    // Only the text is merged: the entry keeps its own type "top" although the other table says
    // "none".
    EXPECT_EQ(mine.GetText(g1, "A")->uitype, Generated::MessageType_top);
    // Code "B" did not exist in this group before, so the merge creates missing codes, but not
    // missing groups.
    EXPECT_EQ(TextOf(mine, kG2, "B"), "moved");
    EXPECT_EQ(mine.GetGroup(g3, false), nullptr);
    EXPECT_EQ(mine.GroupCount(), 2u);
}

// --- loading -----------------------------------------------------------------

class IntlStringLoad : public testing::Test {
protected:
    // The framework builds a new fixture for each test, so no files carry over. The tree also
    // outlives the application, which is a local of the test body.
    TDataTree tree;
};

TEST_F(IntlStringLoad, FollowsThePrecedenceOfFoldersFilesAndTheImport) {
    // Location "a": own strings folder, two files; a sub-folder with strings.
    tree.Write("data/locations/A/strings/1.xml",
               StringsFile(Str(kG1, "ONE", "a-1") + Str(kG1, "SUB", "a-own") + Str(kG1, "LOC", "a-own") +
                           Str(kG2, "RUS", "", "ru=\"russian\"") + Str(kG2, "EMPTY", "") +
                           Str(kG3, "IMP", "from-strings", "uitype=\"top\"") +
                           Str(kG3, "CAP", "capital", "uitype=\"Top\"")));
    // Both files define kG1 "ONE". Files of one folder are taken in name order and a later one
    // overwrites, so "a-2" has to win.
    tree.Write("data/locations/A/strings/2.xml", StringsFile(Str(kG1, "ONE", "a-2")));
    tree.Write("data/locations/A/Hall/strings/x.xml",
               StringsFile(Str(kG1, "SUB", "a-hall") + Str(kG1, "LOC", "a-hall")));
    // Location "b" sorts later and wins over both.
    tree.Write("data/locations/b/strings/s.xml", StringsFile(Str(kG1, "LOC", "b-own")));
    // A location without any strings folder adds nothing.
    tree.WriteScene("c", "room", kG4);
    tree.Write("data/import-strings.xml",
               "<titles><section><entry id=\"" + std::string(kG3) + "\" code=\"IMP\" text=\"imported\"/></section></titles>");

    CGameDataApplication app(tree.Path());
    CStdoutLogCapture log;
    CIntlString& table = app.Data().m_strings;
    EXPECT_TRUE(table.Load());
    const auto lines = log.Lines();

    EXPECT_EQ(TextOf(table, kG1, "ONE"), "a-2");    // later file of one folder
    EXPECT_EQ(TextOf(table, kG1, "SUB"), "a-hall"); // sub-folder after the location's own
    EXPECT_EQ(TextOf(table, kG1, "LOC"), "b-own");  // later location
    EXPECT_EQ(TextOf(table, kG2, "RUS"), "russian");
    // The entry is looked for with count, because GetText would create a missing code and the test
    // would pass without the file's record.
    ASSERT_EQ(table.GetGroup(GuidFromString(kG2), false)->count("EMPTY"), 1u);
    EXPECT_EQ(TextOf(table, kG2, "EMPTY"), "");
    TIntlText* imp = table.GetText(GuidFromString(kG3), "IMP");
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(imp->text, "imported");
    // The record from the strings folder had the type "top". The import replaces the entry as a
    // whole, so the type falls back to "none" and does not survive under the new text.
    EXPECT_EQ(imp->uitype, Generated::MessageType_none);
    EXPECT_EQ(imp->uid, GuidFromString(kG3));
    EXPECT_EQ(imp->type, "IMP");
    EXPECT_EQ(table.GetText(GuidFromString(kG3), "CAP")->uitype, Generated::MessageType_none);
    // kG4 is the GUID of a scene, so it must not have become a string group.
    EXPECT_EQ(table.GetText(GuidFromString(kG4), "X"), nullptr);

    EXPECT_EQ(table.GroupCount(), 3u);
    EXPECT_NE(FindLine(lines, "Strings loaded: 3 groups"), -1) << log.Text();
}

TEST_F(IntlStringLoad, ImportTakesEntriesTwoAndThreeLevelsDownDeeperOnesFirst) {
    const std::string g = kG1;
    tree.Write("data/import-strings.xml",
               "<titles>"
               "<section id=\"" + g + "\" code=\"ROOTCHILD\" text=\"not an entry\">"
               "<entry id=\"" + g + "\" code=\"A\" text=\"level two\">"
               "<sub id=\"" + g + "\" code=\"A\" text=\"level three\"/>"
               "<sub id=\"" + g + "\" code=\"D\"><Attr id=\"text\">three via Attr</Attr>"
               "<deep id=\"" + g + "\" code=\"E\" text=\"level four\"/></sub>"
               "</entry>"
               "<entry id=\"not a guid\" code=\"Z\" text=\"zero\"/>"
               "</section></titles>");
    CGameDataApplication app(tree.Path());
    CIntlString& table = app.Data().m_strings;
    // The import is called alone, without Load, so it has to create the groups it needs by itself.
    table.ImportStrings();
    auto* group = table.GetGroup(GuidFromString(kG1), false);
    ASSERT_NE(group, nullptr);
    // Levels are counted below the root: section is one, entry two, sub three and deep four.
    // Levels two and three both define "A", and the deeper one is stored first, so "level two"
    // overwrites it.
    EXPECT_EQ(TextOf(table, kG1, "A"), "level two");
    EXPECT_EQ(TextOf(table, kG1, "D"), "three via Attr");
    EXPECT_EQ(group->count("E"), 0u);
    EXPECT_EQ(group->count("ROOTCHILD"), 0u);
    // An id that does not parse becomes the null GUID, and the entry is kept under that key and
    // not dropped.
    EXPECT_EQ(TextOf(table, "00000000-0000-0000-0000-000000000000", "Z"), "zero");
}

TEST_F(IntlStringLoad, BrokenFilesAddNothingAndTheRestStillLoads) {
    // Malformed before its root element: the reader gives no root.
    tree.Write("data/locations/a/strings/1_broken.xml",
               "</Strings>" + StringsFile(Str(kG1, "A", "lost")));
    tree.Write("data/locations/a/strings/2_empty.xml", "");
    tree.Write("data/locations/a/strings/3_other_root.xml",
               "<Scene>" + Str(kG1, "B", "wrong root") + "</Scene>");
    tree.Write("data/locations/a/strings/4_good.xml",
               StringsFile(Str(kG1, "C", "kept") + "<Other uid=\"" + std::string(kG2) + "\"/>" +
                           "<Group>" + Str(kG3, "N", "nested") + "</Group>"));
    CGameDataApplication app(tree.Path());
    CStdoutLogCapture log;
    CIntlString& table = app.Data().m_strings;
    table.Load();
    const auto lines = log.Lines();
    EXPECT_EQ(TextOf(table, kG1, "C"), "kept");
    // The single entry is "C". Neither the file with the broken start nor the one with the wrong
    // root has added "A" or "B" to the group.
    EXPECT_EQ(table.GetGroup(GuidFromString(kG1), false)->size(), 1u);
    // Only String elements directly below the root are read, so the one inside Group is ignored.
    EXPECT_EQ(table.GetGroup(GuidFromString(kG3), false), nullptr);
    EXPECT_EQ(table.GroupCount(), 1u);
    EXPECT_NE(FindLine(lines, "Strings loaded: 1 groups"), -1) << log.Text();
}

TEST_F(IntlStringLoad, NoLocationsMeansNoGroups) {
    tree.MakeDir("data");
    CGameDataApplication app(tree.Path());
    CStdoutLogCapture log;
    // Finding no locations is not a failure: Load still returns true and reports zero groups.
    EXPECT_TRUE(app.Data().m_strings.Load());
    EXPECT_NE(FindLine(log.Lines(), "Strings loaded: 0 groups"), -1);
}
