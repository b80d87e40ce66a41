/*
 * Checks how record values travel between XML and C++ types, in both directions. A Read call looks
 * a name up as an attribute, then as an Attr child, and converts the text it finds, or answers the
 * caller's default when neither exists. The conversion tests pin the text rules without any XML:
 * what is skipped, where parsing stops and what overflow gives. The writer tests build an element
 * one attribute at a time and compare its whole list as one text. The document belongs to the
 * fixture, so each test starts with an empty one.
 */
#include <locale>
#include <sstream>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "records/Generated.h"

using namespace Generated;

namespace {

// Parses xml and answers its first element (kept alive by the fixture).
class GeneratedTest : public ::testing::Test {
protected:
    // The node is only a handle into m_doc, so it is good while the fixture lives and until the
    // next load replaces the tree. A parse failure is recorded, but the test still goes on.
    pugi::xml_node Parse(const char* xml) {
        EXPECT_TRUE(m_doc.load_string(xml));
        return m_doc.first_child();
    }
    // The attribute list of an element as "name=value;" text.
    static std::string Attrs(const pugi::xml_node& e) {
        std::string out;
        // Attributes come in document order, so the text shows their order and any duplicates as
        // well as their values.
        for (pugi::xml_attribute a : e.attributes())
            out += std::string(a.name()) + "=" + a.value() + ";";
        return out;
    }
    pugi::xml_document m_doc;
};

} // namespace

TEST_F(GeneratedTest, AttributeThenAttrChildThenDefault) {
    pugi::xml_node e = Parse(
        "<E a='attr' b=''>"
        "<Attr id='a'>child</Attr>"
        "<Attr>no id</Attr>"
        "<Attr id='c'>first</Attr><Attr id='c'>second</Attr>"
        "<Attr id='d'><x/>text</Attr>"
        "<Attr id='e'/>"
        "<Attr id='f'><![CDATA[cdata <text>]]></Attr>"
        "</E>");
    EXPECT_EQ(ReadString(e, "a", "def"), "attr");   // attribute wins
    EXPECT_EQ(ReadString(e, "b", "def"), "");       // present and empty
    EXPECT_EQ(ReadString(e, "c", "def"), "first");  // first Attr child
    EXPECT_EQ(ReadString(e, "d", "def"), "");       // first child node is an element
    EXPECT_EQ(ReadString(e, "e", "def"), "");       // no child node
    EXPECT_EQ(ReadString(e, "f", "def"), "cdata <text>");
    EXPECT_EQ(ReadString(e, "missing", "def"), "def");
    // Neither the attribute 'a' nor the Attr child with id 'a' answers to 'A'.
    EXPECT_EQ(ReadString(e, "A", "def"), "def");    // names are case-sensitive

    // The two lookups treat a miss differently: TryGetAttrChild leaves the output as it was, while
    // TryGetAttribute empties it. The order of the calls matters, since the second one wipes the
    // text the first must preserve.
    std::string out = "keep";
    EXPECT_FALSE(TryGetAttrChild(e, "missing", out));
    EXPECT_EQ(out, "keep");
    EXPECT_FALSE(TryGetAttribute(e, "missing", out));
    EXPECT_EQ(out, "");
}

TEST_F(GeneratedTest, EmptyAttributeCountsAsFound) {
    // A present but empty value is converted like any other text, so it gives zero, false or the
    // null identifier and not the default passed in.
    pugi::xml_node e = Parse("<E v=''/>");
    EXPECT_EQ(ReadInt(e, "v", -1), 0);
    EXPECT_FALSE(ReadBool(e, "v", true));
    EXPECT_EQ(ReadFloat(e, "v", 20.f), 0.f);
    EXPECT_EQ(ReadInt64(e, "v", 9), 0u);
    EXPECT_EQ(ReadVec2(e, "v", 3.f, 4.f), TVec2(0.f, 0.f));
    EXPECT_TRUE(ReadGuid<Orv::GUID_SCENE>(e, "v", Orv::GuidT<Orv::GUID_SCENE>(1, 2, 3, 4)).IsNull());
    // Tags are the exception: an empty attribute leaves the caller's set as it was.
    TTags tags{"keep"};
    ReadTags(e, "v", tags);
    EXPECT_EQ(tags, TTags{"keep"});
    // Absent: the defaults.
    EXPECT_EQ(ReadInt(e, "x", -1), -1);
    EXPECT_TRUE(ReadBool(e, "x", true));
    EXPECT_EQ(ReadVec2(e, "x", 3.f, 4.f), TVec2(3.f, 4.f));
    EXPECT_EQ(ReadGuid<Orv::GUID_SCENE>(e, "x", Orv::GuidT<Orv::GUID_SCENE>(1, 2, 3, 4)),
              Orv::GuidT<Orv::GUID_SCENE>(1, 2, 3, 4));
}

// An identifier reads the same from an attribute, from an Attr child and
// from its text alone.
TEST_F(GeneratedTest, GuidsReadAsTheirText) {
    typedef Orv::GuidT<Orv::GUID_WIDGET> TId;
    pugi::xml_node e = Parse(
        "<E a='0123abcd-4567-ef01-89ab-23456789cdef' b=' 1-2-3-4-5 more' c='1-2-3-4' d='{1-2-3-4-5}'>"
        "<Attr id='x'>\n  00000001-0002-0003-0004-000000000005\n</Attr>"
        "<Attr id='y'><z/></Attr>"
        "</E>");
    const TId def(7, 7, 7, 7);
    // The first group fills the first word and the next two share the second. Group four and the
    // top 16 bits of the last group make the third, so 89ab and 2345 give 0x89ab2345, and the last
    // 32 bits are the fourth.
    EXPECT_EQ(ReadGuid(e, "a", def), TId(0x0123abcd, 0x4567ef01, 0x89ab2345, 0x6789cdef));
    EXPECT_EQ(ReadGuid(e, "b", def), TId(1, 0x20003, 0x40000, 5));
    // Four groups are not an identifier. The value was found, though, so the result is null and
    // not the default.
    EXPECT_TRUE(ReadGuid(e, "c", def).IsNull());
    // The brace spoils only the first group, which reads 0; the last group stops at the closing
    // brace and still gives 5.
    EXPECT_EQ(ReadGuid(e, "d", def), TId(0, 0x20003, 0x40000, 5));
    EXPECT_EQ(ReadGuid(e, "x", def), TId(1, 0x20003, 0x40000, 5));
    EXPECT_TRUE(ReadGuid(e, "y", def).IsNull());  // an Attr child without text
    EXPECT_EQ(ReadGuid(e, "z", def), def);
    // Reading an identifier directly must match fetching its text and converting it, for good and
    // bad values alike, whichever place the value came from.
    for (const char* name : {"a", "b", "c", "d", "x", "y"}) {
        std::string text;
        ASSERT_TRUE(TryGetValue(e, name, text)) << name;
        EXPECT_EQ(ReadGuid(e, name, def), Orv::StringToGuid<Orv::GUID_WIDGET>(text)) << name;
    }
}

TEST(GeneratedConversions, Bool) {
    for (const char* t : {"True", "true", "on", "yes", "y", "1"})
        EXPECT_TRUE(ParseBool(t)) << t;
    // The match is exact: other capitals or a blank on either side make the text false, and no
    // error is raised.
    for (const char* t : {"False", "false", "no", "0", "TRUE", "Yes", "YES", "", " true", "1 "})
        EXPECT_FALSE(ParseBool(t)) << t;
    EXPECT_EQ(BoolToString(true), "True");
    EXPECT_EQ(BoolToString(false), "False");
}

TEST(GeneratedConversions, Integers) {
    // Leading blanks are skipped and reading stops at the first character that is not a digit.
    // Text without digits gives 0, and a value too large is held at the largest int32.
    const struct { const char* text; int32_t value; } ints[] = {
        {"12abc", 12}, {" 7", 7}, {"abc", 0}, {"-15", -15}, {"+3", 3}, {"", 0},
        {"99999999999", std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : ints)
        EXPECT_EQ(StringToInt(c.text), c.value) << c.text;
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(IntToString(0), "0");

    EXPECT_EQ(ParseInt64("1500ms"), 1500u);
    EXPECT_EQ(ParseInt64("  18446744073709551615"), 18446744073709551615ull);
    // Unlike the 32-bit reader, this one gives 0 on overflow instead of the largest value. The
    // type is unsigned, and a negative number also reads as 0.
    EXPECT_EQ(ParseInt64("18446744073709551616"), 0u); // beyond 64 bits
    EXPECT_EQ(ParseInt64("-5"), 0u);
    EXPECT_EQ(Int64ToString(18446744073709551615ull), "18446744073709551615");
}

TEST(GeneratedConversions, FloatsUseTheCNotation) {
    // The longest valid decimal prefix counts. An exponent without digits is dropped, so "1e+" is
    // 1, and a hexadecimal number stops at its x, leaving the 0.
    const struct { const char* text; float value; } floats[] = {
        {"0.5", 0.5f}, {" -2.5e2x", -250.f}, {"abc", 0.f}, {"3,5", 3.f}, {"1e", 1.f}, {"", 0.f},
        {"1e+", 1.f}, {"2E+2", 200.f}, {"-.5", -0.5f}, {"5.", 5.f}, {".", 0.f}, {"+.e3", 0.f},
        // Only the decimal form: no hexadecimal numbers, infinities or NaNs.
        {"0x10", 0.f}, {"0X1p4", 0.f}, {"inf", 0.f}, {"-infinity", 0.f}, {"nan", 0.f}, {"NAN(1)", 0.f},
    };
    for (const auto& c : floats)
        EXPECT_EQ(StringToFloat(c.text), c.value) << c.text;

    // Output has six significant digits without trailing zeros. It turns to exponent form for
    // large values and below 0.0001, so 0.0001 stays plain and 0.00001 becomes 1e-05.
    const struct { float value; const char* text; } out[] = {
        {20.f, "20"}, {0.5f, "0.5"}, {1.f / 3.f, "0.333333"}, {1234567.f, "1.23457e+06"},
        {0.0001f, "0.0001"}, {0.00001f, "1e-05"}, {-7.25f, "-7.25"}, {100000.f, "100000"},
    };
    for (const auto& c : out)
        EXPECT_EQ(FloatToString(c.value), c.text);
    // Six significant digits round trip to the rounded value.
    EXPECT_EQ(StringToFloat(FloatToString(1234567.f)), 1234570.f);
}

namespace {
// Number punctuation with a decimal comma and dots between groups of three. A stream that follows
// it prints 1234567 as 1.234.567, so any conversion that uses the global locale shows up at once.
struct TCommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST(GeneratedConversions, NumbersIgnoreTheGlobalLocale) {
    // The locale takes ownership of the new facet, so it is not deleted here. The call returns the
    // previous global locale, which has to be put back at the end.
    std::locale saved = std::locale::global(std::locale(std::locale::classic(), new TCommaPunct));
    EXPECT_EQ(FloatToString(1234.5f), "1234.5");
    EXPECT_EQ(StringToFloat("1234.5"), 1234.5f);
    EXPECT_EQ(IntToString(1234567), "1234567");
    EXPECT_EQ(Vec2ToString(TVec2(1000.5f, 2.f)), "1000.5;2");
    EXPECT_EQ(Orv::GuidToString(Orv::GuidT<Orv::GUID_SCENE>(0x1000, 0, 0, 0x1000)),
              "00001000-0000-0000-0000-000000001000");
    EXPECT_EQ(Orv::ColorToString(Orv::TColor_t(255, 0, 0, 255)), "255;0;0;255");
    // Without this, later tests in the same process would run with the comma locale. The checks
    // above are EXPECTs, which carry on after a failure; a failing ASSERT would return before this
    // line.
    std::locale::global(saved);
}

TEST(GeneratedConversions, Vec2) {
    // Leading blanks are skipped, then the text ends at the next blank. That is why "1; 2" has y
    // 0: the 2 lies beyond the end. A missing number reads 0 and a third one is ignored.
    const struct { const char* text; float x, y; } cases[] = {
        {"1.5;2", 1.5f, 2.f}, {"  3;4 5", 3.f, 4.f}, {"7", 7.f, 0.f}, {"1; 2", 1.f, 0.f},
        {"1;2;3", 1.f, 2.f}, {"", 0.f, 0.f}, {"  ", 0.f, 0.f}, {";5", 0.f, 5.f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseVec2(c.text), TVec2(c.x, c.y)) << c.text;
    EXPECT_EQ(Vec2ToString(TVec2(1.5f, -20.f)), "1.5;-20");
}

TEST(GeneratedConversions, TagsSplitAtBlanksAndSemicolons) {
    // ParseTags replaces what the set held, so "old" must be gone after the first call.
    TTags tags{"old"};
    ParseTags("b a", tags);
    EXPECT_EQ(tags, (TTags{"a", "b"}));
    ParseTags("a;b", tags);
    EXPECT_EQ(tags, (TTags{"a", "b"}));
    ParseTags("a  b", tags); // two blanks: the empty tag too
    EXPECT_EQ(tags, (TTags{"", "a", "b"}));
    ParseTags("x x", tags);
    EXPECT_EQ(tags, TTags{"x"});
    // The set is sorted, so tags are written in that order and not in the order given.
    EXPECT_EQ(TagsToString(TTags{"b", "a", "c"}), "a;b;c");
    EXPECT_EQ(TagsToString(TTags{}), "");
}

TEST(GeneratedConversions, Colour) {
    EXPECT_EQ(Orv::ParseColor("255;128;0;64"), Orv::TColor_t(255, 128, 0, 64));
    EXPECT_EQ(Orv::ParseColor("1;2"), Orv::TColor_t(1, 2, 0, 0));
    // 300 is 256 + 44, so 44 remains, and -1 becomes 255.
    EXPECT_EQ(Orv::ParseColor("300;-1;3;4"), Orv::TColor_t(44, 255, 3, 4)); // low 8 bits
    EXPECT_EQ(Orv::ParseColor("  "), Orv::TColor_t());
    // The three-byte sequence separates numbers just as a semicolon does. The literal is split
    // after it because a hex escape would otherwise take the digits 20 as part of itself. The 99
    // follows a blank and is ignored.
    EXPECT_EQ(Orv::ParseColor("10\xE2\x80\x96" "20;30;40 99"), Orv::TColor_t(10, 20, 30, 40));
    // The same as a stream read of the text, white space of every kind included.
    for (const char* text : {"255;128;0;64", " \t\n1;2;3;4\r\n", "\v5;6\f7;8", "9\xE2\x80\x96" "10", "", "\r\n",
                             "1;2;3;4;5", ";;;", "a;b;c;d"}) {
        Orv::TColor_t streamed;
        std::istringstream is(text);
        is >> streamed;
        EXPECT_EQ(Orv::ParseColor(text), streamed) << text;
    }
    // The loop only shows that both readers agree; this pins the value they agree on.
    EXPECT_EQ(Orv::ParseColor(" \t\n1;2;3;4\r\n"), Orv::TColor_t(1, 2, 3, 4));
    EXPECT_EQ(Orv::ColorToString(Orv::TColor_t(1, 22, 255, 0)), "1;22;255;0");
    std::ostringstream os;
    os << Orv::TColor_t(9, 8, 7, 6);
    EXPECT_EQ(os.str(), "9;8;7;6");
}

TEST_F(GeneratedTest, WritersAppendInOrderWithoutLookingForDuplicates) {
    pugi::xml_node e = m_doc.append_child("E");
    WriteString(e, "s", "text");
    WriteBool(e, "b", true);
    WriteInt(e, "i", -3);
    WriteFloat(e, "f", 0.25f);
    WriteInt64(e, "l", 1500);
    WriteVec2(e, "v", TVec2(1.f, 2.5f));
    WriteGuid(e, "g", Orv::GuidT<Orv::GUID_WIDGET>(1, 2, 3, 4));
    // An empty set writes no attribute at all, so "none" is absent from the expected text.
    WriteTags(e, "none", TTags{});
    WriteTags(e, "t", TTags{"b", "a"});
    WriteColor(e, "c", Orv::TColor_t(1, 2, 3, 4));
    // The second "s" is added beside the first and does not replace it, so a caller must write
    // each name once.
    WriteString(e, "s", "again");
    EXPECT_EQ(Attrs(e), "s=text;b=True;i=-3;f=0.25;l=1500;v=1;2.5;"
                        "g=00000001-0000-0002-0000-000300000004;t=a;b;c=1;2;3;4;s=again;");
}

TEST_F(GeneratedTest, Enumerations) {
    // An enumeration value is the index of its text in this table, so the order of the entries is
    // part of the meaning: 'false' reads as 2.
    static const char* const names[] = {"auto", "true", "false"};
    pugi::xml_node e = Parse("<E a='false' b='Auto' c='' r='true' bad='maybe' empty=''/>");
    EXPECT_EQ(ReadEnum(e, "a", names, 3), 2);
    EXPECT_EQ(ReadEnum(e, "b", names, 3), 0);       // other case: first entry
    EXPECT_EQ(ReadEnum(e, "c", names, 3), 0);
    EXPECT_EQ(ReadEnum(e, "x", names, 3), 0);
    EXPECT_EQ(ReadEnum(e, "b", names, 3, 2), 2);    // a table with another fall-back
    EXPECT_EQ(ReadRequiredEnum(e, "r", "Mode", names, 3), 1);

    // Runs the required read and answers the text of the error, or a marker when nothing was
    // thrown.
    auto message = [&](const char* attr) {
        try {
            ReadRequiredEnum(e, attr, "Mode", names, 3);
        } catch (const Orv::XXmlError& err) {
            EXPECT_STREQ(err.what(), err.m_message.c_str());
            return err.m_message;
        }
        // A lambda without a stated return type needs the same type from every return, hence a
        // string and not a bare literal.
        return std::string("no throw");
    };
    EXPECT_EQ(message("missing"), "Missing required attribute 'missing' for property 'Mode'");
    // A required value treats an empty attribute as missing, although the plain reads count it as
    // found.
    EXPECT_EQ(message("empty"), "Missing required attribute 'empty' for property 'Mode'");
    EXPECT_EQ(message("bad"), "Bad value 'maybe' for property 'Mode'");

    pugi::xml_node w = m_doc.append_child("W");
    WriteEnum(w, "ok", "Mode", names, 3, 1);
    try {
        // With three names the valid indices are 0 to 2, so 3 must throw. The last check shows
        // that no "bad" attribute was left behind.
        WriteEnum(w, "bad", "Mode", names, 3, 3);
        FAIL() << "no throw";
    } catch (const Orv::XXmlError& err) {
        EXPECT_EQ(err.m_message, "Bad value for 'Mode'");
    }
    EXPECT_EQ(Attrs(w), "ok=true;");
}
