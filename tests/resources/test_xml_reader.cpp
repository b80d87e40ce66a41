// The XML reader over loose files.
#include <sstream>

#include "ResourceTestSupport.h"
#include "resources/XmlReader.h"

using namespace OrvTest;

namespace {

// Writes each code unit low byte first, so U+20AC becomes AC 20, after the mark FF FE unless bom
// is false. Surrogates are not checked here, which lets the bad UTF-16 test write unpaired ones.
std::string Utf16LE(const std::u16string& text, bool bom = true) {
    std::string out;
    if (bom)
        out += "\xFF\xFE";
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// With format_raw the tree is printed without indentation or added line breaks, so two trees can
// be compared as plain strings.
std::string Dump(const pugi::xml_node& node) {
    std::ostringstream s;
    node.print(s, "", pugi::format_raw);
    return s.str();
}

class XmlReaderTest : public CResourceTest {
protected:
    // The pack reads loose files below m_dir, so the name "data/x.xml" finds what Put("x.xml")
    // wrote. The log is cleared last because tests compare its whole content, and entries made
    // during set-up would spoil that.
    void SetUp() override {
        CResourceTest::SetUp();
        m_pack = std::make_unique<Orv::Internal::CFileSystemResourcePack>(m_dir.string());
        m_app.SetResourcePack(m_pack.get());
        ClearLog();
    }
    void Put(const std::string& name, const std::string& bytes) { WriteWholeFile(m_dir / "data" / name, bytes); }

    CFakeApplication m_app;
    // The fixture owns the pack; m_app is handed only the raw pointer.
    std::unique_ptr<Orv::IResourcePack> m_pack;
};

// Mixes LF and CR LF line ends, an entity, a CDATA section and UTF-8 sequences of two, three and
// four bytes, so that each has to survive every encoding of the file.
const char* const kDoc =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!-- a comment -->\n"
    "<Strings lang=\"en\">\r\n"
    "  <S id=\"1\" text=\"K\xC3\xA4se &amp; \xE2\x82\xAC \xF0\x9F\x98\x80\"/>\r\n"
    "  <S id=\"2\"><![CDATA[<raw>]]></S>\n"
    "</Strings>\n";

TEST_F(XmlReaderTest, SameTreeFromUtf8Utf8BomAndUtf16) {
    const std::string utf8 = kDoc;
    std::u16string wide;
    // The same text as kDoc, spelled as code points. A change to one must be made in the other,
    // because the trees read from both are compared for equality.
    for (char32_t cp : std::u32string(U"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- a comment -->\n<Strings lang=\"en\">\r\n"
                                      U"  <S id=\"1\" text=\"K\u00e4se &amp; \u20ac \U0001F600\"/>\r\n"
                                      U"  <S id=\"2\"><![CDATA[<raw>]]></S>\n</Strings>\n")) {
        // Code points above U+FFFF need a surrogate pair. For U+1F600 the offset is 0xF600: its
        // upper bits give 0x3D and so the lead D83D, its low ten bits give 0x200 and so the trail
        // DE00.
        if (cp > 0xFFFF) {
            wide += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            wide += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<char16_t>(cp);
        }
    }
    Put("utf8.xml", utf8);
    Put("bom.xml", "\xEF\xBB\xBF" + utf8);
    // The declaration inside still says utf-8 although the bytes are UTF-16; the equal tree
    // expected below means the byte order mark decides, not the declaration.
    Put("utf16.xml", Utf16LE(wide));
    Put("utf16odd.xml", Utf16LE(wide) + "\x01"); // an odd last byte is ignored

    Orv::CXmlReader reference("data/utf8.xml", "Strings");
    const pugi::xml_node root = reference.GetRoot();
    ASSERT_TRUE(root);
    EXPECT_STREQ(root.child("S").attribute("text").value(), "K\xC3\xA4se & \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_STREQ(root.find_child_by_attribute("S", "id", "2").child_value(), "<raw>");
    EXPECT_EQ(root.first_child().type(), pugi::node_element); // no comment node
    for (const char* name : {"data/bom.xml", "data/utf16.xml", "data/utf16odd.xml"}) {
        Orv::CXmlReader reader(name, "Strings");
        ASSERT_TRUE(reader.GetRoot()) << name;
        EXPECT_EQ(Dump(reader.GetRoot()), Dump(root)) << name;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(XmlReaderTest, AttributeWhitespaceBecomesSpaces) {
    Put("ws.xml", "<Scene a=\"one\ntwo\" b=\"x\ty\" c=\"p\r\nq\" d=\"&#9;\"/>");
    Orv::CXmlReader reader("data/ws.xml", "Scene");
    const auto root = reader.GetRoot();
    ASSERT_TRUE(root);
    EXPECT_STREQ(root.attribute("a").value(), "one two");
    EXPECT_STREQ(root.attribute("b").value(), "x y");
    // CR LF inside a value counts as one line end and gives one space, not two.
    EXPECT_STREQ(root.attribute("c").value(), "p q");
}

TEST_F(XmlReaderTest, MalformedFileLogsTwoLines) {
    Put("bad.xml", "<Scene>\n  <W a=\"1\">\n  </X>\n</Scene>\n");
    Orv::CXmlReader reader("data/bad.xml", "Scene");
    EXPECT_EQ(Errors(), (std::vector<std::string>{"XML Error for data/bad.xml -- Start-end tags mismatch", "line 3"}));
    // The parser built the root before it stopped.
    EXPECT_TRUE(reader.GetRoot());
}

TEST_F(XmlReaderTest, ErrorLineCountsEveryKindOfLineEnd) {
    // The mismatch sits on the third line whichever line ends the file uses.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"lf.xml", "<Scene>\n  <W a=\"1\n2\">\n  </X>\n</Scene>\n"},
        {"crlf.xml", "<Scene>\r\n  <W a=\"1\r\n2\">\r\n  </X>\r\n</Scene>\r\n"},
        {"cr.xml", "<Scene>\r  <W a=\"1\r2\">\r  </X>\r</Scene>\r"},
        {"utf16.xml", Utf16LE(u"<Scene>\n  <W a=\"1\n2\">\n  </X>\n</Scene>\n")},
    };
    for (const auto& c : cases) {
        // Errors() would otherwise still hold the lines of the case before.
        ClearLog();
        Put(c.name, c.bytes);
        Orv::CXmlReader reader(std::string("data/") + c.name, "Scene");
        EXPECT_EQ(Errors(), (std::vector<std::string>{std::string("XML Error for data/") + c.name +
                                                          " -- Start-end tags mismatch",
                                                      "line 4"}))
            << c.name;
    }
}

// A malformed file is read once: the pack is not asked a second time (which
// would, for an archive variant, log the variant again and decode it twice).
TEST_F(XmlReaderTest, MalformedArchiveVariantIsReadOnce) {
    // The variant is stored under a name with ",std,en", while the reader below asks for plain
    // bad.xml and the pack picks the variant.
    WriteWholeFile(m_dir / "src" / "ui" / "bad,std,en.xml", "<Scene>\n<W>\n</X>\n</Scene>\n");
    ASSERT_EQ(RunPackTool(m_dir / "src", m_dir / "data" / "resources.bin"), 0);
    auto pack = std::make_unique<Orv::Internal::CSmartResourcePack>(m_dir.string(),
                                                                    (m_dir / "data" / "resources.bin").string());
    m_app.SetResourcePack(pack.get());
    ClearLog();
    Orv::CXmlReader reader("data/ui/bad.xml", "Scene");
    EXPECT_EQ(Errors(), (std::vector<std::string>{"XML Error for data/ui/bad.xml -- Start-end tags mismatch", "line 3"}));
    // The pack logs this line when it resolves the name to the variant, so a count of one shows a
    // single request.
    EXPECT_EQ(LogCount(false, "ResPack::LocalizeResourceName - changed EDITION.LNG data/ui/bad,std,en.xml"), 1u);
    // The local pack is destroyed when the test body ends, so m_app must point back to the
    // fixture's pack before that.
    m_app.SetResourcePack(m_pack.get());
}

// A root element with another name gives a null root and no log entry. Names are compared with
// case, so "strings" does not match <Strings>.
TEST_F(XmlReaderTest, WrongRootIsNullAndSilent) {
    Put("strings.xml", "<Strings/>");
    Orv::CXmlReader reader("data/strings.xml", "Scene");
    EXPECT_FALSE(reader.GetRoot());
    Orv::CXmlReader caseDiffers("data/strings.xml", "strings");
    EXPECT_FALSE(caseDiffers.GetRoot());
    EXPECT_TRUE(LogEntries().empty());
}

// A file that does not exist and one of zero bytes are treated alike: a null root and an
// information line, with the name as the caller gave it.
TEST_F(XmlReaderTest, MissingOrEmptyFile) {
    Put("empty.xml", "");
    for (const char* name : {"data/none.xml", "data/empty.xml"}) {
        ClearLog();
        Orv::CXmlReader reader(name, "Scene");
        EXPECT_FALSE(reader.GetRoot()) << name;
        EXPECT_TRUE(HasInfo(std::string("Empty XML resource ") + name)) << name;
    }
    // Without a pack there is nothing to read either.
    m_app.SetResourcePack(nullptr);
    Orv::CXmlReader reader("data/empty.xml", "Scene");
    EXPECT_FALSE(reader.GetRoot());
}

// Covers a lead followed by an ordinary character, a trail with no lead before it, and a lead with
// nothing after it. In the last case a complete <Scene/> comes first, so the null root shows that
// the text is rejected as a whole and not kept up to the bad unit.
TEST_F(XmlReaderTest, BadUtf16GivesAnErrorLineAndNullRoot) {
    const struct {
        const char* name;
        std::u16string text;
    } cases[] = {
        {"lone-lead.xml", u"<Scene a=\"\xD800x\"/>"},
        {"lone-trail.xml", u"<Scene a=\"\xDC00\"/>"},
        {"lead-at-end.xml", u"<Scene/>\xD83D"},
    };
    for (const auto& c : cases) {
        ClearLog();
        Put(c.name, Utf16LE(c.text));
        Orv::CXmlReader reader(std::string("data/") + c.name, "Scene");
        EXPECT_FALSE(reader.GetRoot()) << c.name;
        EXPECT_EQ(Errors(), std::vector<std::string>{std::string("XML Error for data/") + c.name + " -- Invalid UTF-16"})
            << c.name;
    }
}

TEST_F(XmlReaderTest, OnlyLittleEndianWithMarkIsConverted) {
    // The length 8 is needed because the literal holds zero bytes; built from the bare pointer,
    // the string would end before its first character.
    Put("be.xml", "\xFE\xFF" + std::string("\0<\0S\0/\0>", 8));
    Put("nomark.xml", Utf16LE(u"<Scene/>", false));
    Put("mark-only.xml", "\xFF\xFE");
    for (const char* name : {"data/be.xml", "data/nomark.xml", "data/mark-only.xml"}) {
        Orv::CXmlReader reader(name, "Scene");
        EXPECT_FALSE(reader.GetRoot()) << name;
    }
}

TEST_F(XmlReaderTest, TextEndsAtTheFirstZeroByte) {
    // The length 19 keeps the zero byte and the ten bytes after it in the file. Those would be a
    // parse error if they were read, so the empty error list shows that they are not.
    Put("zero.xml", std::string("<Scene/>\0<<<garbage", 19));
    Orv::CXmlReader reader("data/zero.xml", "Scene");
    EXPECT_TRUE(reader.GetRoot());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(XmlReaderTest, RaiseErrorThrowsXmlError) {
    Put("s.xml", "<Scene/>");
    Orv::CXmlReader reader("data/s.xml", "Scene");
    try {
        // If RaiseError returned, FAIL would end the test. The message is expected unchanged, with
        // no file name added.
        reader.RaiseError("Bad value for 'SceneType'");
        FAIL() << "no exception";
    } catch (const Orv::XXmlError& e) {
        EXPECT_EQ(e.m_message, "Bad value for 'SceneType'");
    }
}

} // namespace
