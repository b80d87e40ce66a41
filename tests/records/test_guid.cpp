/*
 * Checks the identifier type: four 32-bit words printed as five groups of hexadecimal digits. The
 * tests cover printing, the lax parsing of text, the stream operators and the order used for
 * sorting. Parsing has two levels of failure: a wrong number of groups makes the whole identifier
 * null, while an unreadable group only makes itself 0. StringToGuid must agree with a stream read
 * of one token, except that only the stream can report that there was no token.
 */
#include <algorithm>
#include <set>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "records/Guid.h"

using namespace Orv;
typedef GuidT<GUID_SCENE> TSceneGuid;

namespace {

// A text and the four words it must parse to.
struct TParseCase {
    const char* text;
    uint32_t a, b, c, d;
};

} // namespace

TEST(Guid, NullPrintsAsZeros) {
    EXPECT_EQ(GuidToString(TSceneGuid()), "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(StringToGuid<GUID_SCENE>("00000000-0000-0000-0000-000000000000").IsNull());
}

TEST(Guid, PrintsWordsInGroupsLowerCase) {
    TSceneGuid g(0x0123ABCDu, 0x4567EF01u, 0x89AB2345u, 0x6789CDEFu);
    EXPECT_EQ(GuidToString(g), "0123abcd-4567-ef01-89ab-23456789cdef");
    std::ostringstream os;
    WriteGuid(os, g);
    os << ' ' << g;
    EXPECT_EQ(os.str(), "0123abcd-4567-ef01-89ab-23456789cdef 0123abcd-4567-ef01-89ab-23456789cdef");
}

TEST(Guid, ParsesLaxText) {
    // Each group is read as hexadecimal up to its first foreign character, so "12zz" gives 0x12.
    // An oversized first group reads 0, but a middle group is cut: 0x12345 keeps 0x2345.
    const TParseCase cases[] = {
        {"0123abcd-4567-ef01-89ab-23456789cdef", 0x0123abcd, 0x4567ef01, 0x89ab2345, 0x6789cdef},
        {"0123ABCD-4567-EF01-89AB-23456789CDEF", 0x0123abcd, 0x4567ef01, 0x89ab2345, 0x6789cdef},
        {"1-2-3-4-5", 1, 0x20003, 0x40000, 5},
        {"  1-2-3-4-5 trailing words", 1, 0x20003, 0x40000, 5},
        {"1-2-3-4", 0, 0, 0, 0},                 // four groups
        {"1-2-3-4-5-6", 0, 0, 0, 0},             // six groups
        {"{0123abcd-4567-ef01-89ab-23456789cdef}", 0, 0x4567ef01, 0x89ab2345, 0x6789cdef},
        {"123456789-2-3-4-5", 0, 0x20003, 0x40000, 5}, // nine significant digits
        {"12zz-2-3-4-5", 0x12, 0x20003, 0x40000, 5},
        {"1--3-4-5", 1, 0x3, 0x40000, 5},          // empty group reads 0
        {"1-12345-3-4-5", 1, 0x23450003, 0x40000, 5}, // long group keeps its low 16 bits
        {"+0x1-0X2-3-4-5", 1, 0x20003, 0x40000, 5},
        {"garbage", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"   ", 0, 0, 0, 0},
    };
    for (const TParseCase& c : cases) {
        // The words are compared one by one, so a failure names the word that differs.
        TSceneGuid g = StringToGuid<GUID_SCENE>(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(g.a, c.a);
        EXPECT_EQ(g.b, c.b);
        EXPECT_EQ(g.c, c.c);
        EXPECT_EQ(g.d, c.d);
    }
}

TEST(Guid, LongLastGroupKeepsLow48Bits) {
    // 0x123456789abcdef: bits 32..47 are 0x4567, the low word 0x89abcdef.
    TSceneGuid g = StringToGuid<GUID_SCENE>("1-2-3-4-123456789abcdef");
    // Group four supplies the upper half, 0x0004, and the last group the lower half, 0x4567. Its
    // leading 0x123 is dropped.
    EXPECT_EQ(g.c, 0x00044567u);
    EXPECT_EQ(g.d, 0x89abcdefu);
    // Seventeen digits do not fit 64 bits: the group reads 0.
    TSceneGuid h = StringToGuid<GUID_SCENE>("1-2-3-4-11111111111111111");
    // Only the last group is lost; group four keeps its place in the upper half.
    EXPECT_EQ(h.c, 0x00040000u);
    EXPECT_EQ(h.d, 0u);
}

TEST(Guid, StreamFailsOnlyWithoutToken) {
    TSceneGuid g(1, 2, 3, 4);
    std::istringstream blank("   ");
    blank >> g;
    EXPECT_TRUE(blank.fail());
    // The failed read still overwrites its target with null.
    EXPECT_TRUE(g.IsNull());

    std::istringstream bad("nonsense more");
    // Filled again, so that the null below must come from this read and not from the one before.
    g = TSceneGuid(1, 2, 3, 4);
    bad >> g;
    EXPECT_FALSE(bad.fail());
    EXPECT_TRUE(g.IsNull());
    // The bad token was consumed whole, so the stream stands at the next word.
    std::string rest;
    bad >> rest;
    EXPECT_EQ(rest, "more");
}

// The text form is read as a stream read of one token would read it: white
// space of every kind before and after, a second token ignored.
TEST(Guid, StringToGuidReadsWhatAStreamReads) {
    // The two texts with a zero byte need an explicit length, since a plain literal would end at
    // that byte. In the second, \000 takes all three digits, so the 1 after it remains text.
    const std::string texts[] = {
        "0123abcd-4567-ef01-89ab-23456789cdef",
        "\t\n\v\f\r 1-2-3-4-5\r\n",
        "1-2-3-4-5\v6-7-8-9-a",
        "1-2-3-4\t-5",
        std::string("1-2-3-4-5\0-6", 11),
        std::string("\0001-2-3-4-5", 10),
        "{0123abcd-4567-ef01-89ab-23456789cdef}",
        "1-2-3-4-5-",
        "-1-2-3-4",
        "----",
        "-----",
        " \n ",
        "",
    };
    for (const std::string& text : texts) {
        // Starts from a value that no text here yields, so a read that left it untouched would not
        // match.
        TSceneGuid streamed(9, 9, 9, 9);
        std::istringstream is(text);
        is >> streamed;
        SCOPED_TRACE(text);
        EXPECT_EQ(StringToGuid<GUID_SCENE>(text), streamed);
    }
    EXPECT_EQ(StringToGuid<GUID_SCENE>("\t\n\v\f\r 1-2-3-4-5\r\n"), TSceneGuid(1, 0x20003, 0x40000, 5));
}

TEST(Guid, RoundTripAndFromString) {
    TSceneGuid g(0xdeadbeef, 0x00010002, 0xffff0000, 0x7);
    EXPECT_EQ(StringToGuid<GUID_SCENE>(GuidToString(g)), g);
    GuidT<GUID_STRING> s = GuidFromString("00000001-0002-0003-0004-000000000005");
    EXPECT_EQ(s, GuidT<GUID_STRING>(1, 0x20003, 0x40000, 5));
}

TEST(Guid, OrderingIsWordByWordUnsignedAndMatchesText) {
    // As signed numbers these would compare the other way round.
    EXPECT_LT(TSceneGuid(0x7fffffff, 0, 0, 0), TSceneGuid(0x80000000, 0, 0, 0));
    EXPECT_LT(TSceneGuid(1, 2, 3, 4), TSceneGuid(1, 2, 3, 5));
    EXPECT_LT(TSceneGuid(1, 2, 3, 0xffffffff), TSceneGuid(1, 2, 4, 0));
    EXPECT_FALSE(TSceneGuid(1, 2, 3, 4) < TSceneGuid(1, 2, 3, 4));
    EXPECT_NE(TSceneGuid(1, 2, 3, 4), TSceneGuid(1, 2, 3, 5));

    std::vector<TSceneGuid> guids;
    // A fixed start value gives the same sequence on every run.
    uint32_t x = 12345;
    for (int i = 0; i < 200; ++i) {
        auto next = [&x]() { x = x * 1103515245u + 12345u; return x; };
        // Braced initialisers run from left to right, so the words get their values in a defined
        // order.
        uint32_t w[4] = {next(), next(), next(), next()};
        if (i % 3 == 0) w[0] = 7; // many ties in the first word
        if (i % 5 == 0) w[1] = 9;
        guids.emplace_back(w[0], w[1], w[2], w[3]);
    }
    std::vector<TSceneGuid> byGuid = guids;
    std::sort(byGuid.begin(), byGuid.end());
    std::vector<std::string> texts;
    for (const auto& g : guids) texts.push_back(GuidToString(g));
    // Text order can equal word order because every group has a fixed width and the digits 0 to 9
    // sort before the lower-case a to f. Capitals in some texts or dropped leading zeros would
    // break this.
    std::sort(texts.begin(), texts.end());
    ASSERT_EQ(texts.size(), byGuid.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(GuidToString(byGuid[i]), texts[i]);
}
