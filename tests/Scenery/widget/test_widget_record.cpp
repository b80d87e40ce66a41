// The widget record and the "Widget" element of widgets.xml.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Scenery/core/WidgetRecord.h"
#include "records/XmlError.h"

namespace {

using Generated::MWidget;

// The node handed back is only a handle into doc, so the caller must keep doc alive for as long as
// it uses the node. A failed load is reported but does not stop the test, which then goes on with
// whatever first child there is.
pugi::xml_node Parse(pugi::xml_document& doc, const std::string& xml) {
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    return doc.first_child();
}

// Names come out in document order. For a record that has just been written this is the order of
// writing, so comparing the whole vector checks which attributes exist and also their sequence.
std::vector<std::string> AttributeNames(const pugi::xml_node& e) {
    std::vector<std::string> out;
    for (auto a : e.attributes())
        out.push_back(a.name());
    return out;
}

TEST(WidgetRecord, BareElementReadsTheDefaults) {
    pugi::xml_document doc;
    MWidget w;
    // The id and the area are filled beforehand so that the checks below can tell a reset from a
    // skip: Read must overwrite members whose attribute is missing, not leave them as they were.
    w.id = "junk";
    w.area.push_back({1.f, 1.f});
    w.Read(Parse(doc, "<Widget/>"));
    EXPECT_TRUE(w.uid.IsNull());
    EXPECT_EQ(w.id, "");
    EXPECT_EQ(w.subclass, "");
    EXPECT_TRUE(w.shade);
    EXPECT_TRUE(w.vis);
    EXPECT_FALSE(w.cli);
    EXPECT_FALSE(w.i_cli);
    EXPECT_EQ(w.tex_filter, Generated::TextureFilteringMode_auto);
    EXPECT_TRUE(w.i_tex_filter);
    // At record level a missing scale stays 0;0. Turning that into 1;1 is left to CWidget::Read,
    // which the widget tree tests cover.
    EXPECT_EQ(w.scale, Generated::TVec2(0.f, 0.f));
    EXPECT_EQ(w.rgba, Orv::TColor_t(0, 0, 0, 0));
    EXPECT_EQ(w.blend, Orv::NORMAL);
    EXPECT_TRUE(w.area.empty());
    EXPECT_EQ(w.angle, 0.f);
    EXPECT_TRUE(w.img.IsNull());
    EXPECT_TRUE(w._tags.empty());
}

TEST(WidgetRecord, FullElementReadsEveryMember) {
    pugi::xml_document doc;
    MWidget w;
    // Each flag is spelled differently to cover the accepted boolean words: False, no and
    // false-like texts against yes, 1, True, on and y. The area holds a double blank between its
    // second and third point.
    w.Read(Parse(doc,
                 "<Widget uid='0a1b2c3d-0000-0001-0002-000000000003' id='door' subclass='text' shade='False'"
                 " xy='10;20' pivot='5;6' z='2.5' size='100;50' scale='2;3' angle='90'"
                 " area='10;20 30;40  50;60' vis='no' cli='yes' i_cli='1' blend='dim' tex_filter='false'"
                 " i_tex_filter='False' i_alpha='True' rgba='1;2;3;4' i_rgba='on'"
                 " img='00000001-0000-0000-0000-000000000002' rollimg='00000003-0000-0000-0000-000000000004'"
                 " ignoremmov='y' cursor='hand' s_click='return True' s_enter='a=1' s_leave='b=2'"
                 " _doc='note' _tags='one two'/>"));
    EXPECT_EQ(Orv::GuidToString(w.uid), "0a1b2c3d-0000-0001-0002-000000000003");
    EXPECT_EQ(w.id, "door");
    EXPECT_EQ(w.subclass, "text");
    EXPECT_FALSE(w.shade);
    EXPECT_EQ(w.xy, Generated::TVec2(10.f, 20.f));
    EXPECT_EQ(w.pivot, Generated::TVec2(5.f, 6.f));
    EXPECT_FLOAT_EQ(w.z, 2.5f);
    EXPECT_EQ(w.size, Generated::TVec2(100.f, 50.f));
    EXPECT_EQ(w.scale, Generated::TVec2(2.f, 3.f));
    // The attribute is in degrees and the member in radians: 90 becomes 90 * pi / 180 = 1.5707963.
    EXPECT_NEAR(w.angle, 1.5707963f, 1e-6f);
    // An assertion that stops the test, because element 2 is read next. The count of 3 also shows
    // that the double blank makes no extra point.
    ASSERT_EQ(w.area.size(), 3u);
    EXPECT_EQ(w.area[2], Generated::TVec2(50.f, 60.f));
    EXPECT_FALSE(w.vis);
    EXPECT_TRUE(w.cli);
    EXPECT_TRUE(w.i_cli);
    EXPECT_EQ(w.blend, Orv::DARKEN);
    EXPECT_EQ(w.tex_filter, Generated::TextureFilteringMode_false);
    EXPECT_FALSE(w.i_tex_filter);
    EXPECT_TRUE(w.i_alpha);
    EXPECT_EQ(w.rgba, Orv::TColor_t(1, 2, 3, 4));
    EXPECT_TRUE(w.i_rgba);
    // The constructor takes the id as four 32-bit words, the text digits read from left to right.
    // The trailing 2 is therefore the fourth word, and the middle groups fill the second and
    // third.
    EXPECT_EQ(w.img, Orv::GuidT<Orv::GUID_TEXTURE>(1, 0, 0, 2));
    EXPECT_EQ(w.rollimg, Orv::GuidT<Orv::GUID_TEXTURE>(3, 0, 0, 4));
    EXPECT_TRUE(w.ignoremmov);
    EXPECT_EQ(w.cursor, "hand");
    EXPECT_EQ(w.s_click, "return True");
    EXPECT_EQ(w.s_enter, "a=1");
    EXPECT_EQ(w.s_leave, "b=2");
    EXPECT_EQ(w._doc, "note");
    // Reading splits the tags at the blank, while Write joins them with a semicolon, as the record
    // order test shows.
    EXPECT_EQ(w._tags, (Generated::TTags{"one", "two"}));
}

TEST(WidgetRecord, ValuesComeFromAttrChildrenWhenTheAttributeIsMissing) {
    pugi::xml_document doc;
    MWidget w;
    // A child Attr supplies a value only where the element has no attribute of that name. Here id
    // is given both ways and the attribute 'x' wins over 'ignored'.
    w.Read(Parse(doc,
                 "<Widget id='x'><Attr id='cursor'>care</Attr><Attr id='s_click'>return 1</Attr>"
                 "<Attr id='id'>ignored</Attr></Widget>"));
    EXPECT_EQ(w.cursor, "care");
    EXPECT_EQ(w.s_click, "return 1");
    EXPECT_EQ(w.id, "x");
}

// One attribute is set per case, yet both results are listed. The column of the attribute that is
// not set holds its default, 0 for blend and 2 for tex_filter.
struct TEnumCase {
    const char* attribute;
    const char* text;
    int blend;
    int filter;
};

TEST(WidgetRecord, EnumerationTextsMatchExactlyElseFallBack) {
    // Matching is case-sensitive: 'lit' gives 1, but 'Lit' falls back to 0, and 'TRUE' falls back
    // to 2 rather than 0. Empty text falls back in the same way and raises no error.
    const TEnumCase cases[] = {
        {"blend", "norm", 0, 2},      {"blend", "lit", 1, 2},        {"blend", "Lit", 0, 2},
        {"blend", "disable", 3, 2},   {"blend", "alphatest", 4, 2},  {"blend", "", 0, 2},
        {"tex_filter", "true", 0, 0}, {"tex_filter", "false", 0, 1}, {"tex_filter", "auto", 0, 2},
        {"tex_filter", "", 0, 2},     {"tex_filter", "TRUE", 0, 2},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        pugi::xml_node e = doc.append_child("Widget");
        e.append_attribute(c.attribute).set_value(c.text);
        MWidget w;
        w.Read(e);
        EXPECT_EQ(int(w.blend), c.blend) << c.attribute << "=" << c.text;
        EXPECT_EQ(int(w.tex_filter), c.filter) << c.attribute << "=" << c.text;
    }
}

TEST(WidgetRecord, AreaTextSplitsAtRunsOfBlanks) {
    // A run of blanks between points counts as one separator, but a leading blank leaves an empty
    // first piece, which reads as the point 0;0. Empty text gives no points at all. The third
    // literal is split in two because a hex escape takes in all hex digits that follow, so the 3
    // would otherwise become part of \x96.
    struct {
        const char* text;
        std::vector<Generated::TVec2> points;
    } cases[] = {
        {"10;20 30;40  50;60", {{10, 20}, {30, 40}, {50, 60}}},
        {" 10;20", {{0, 0}, {10, 20}}},
        {"1;2\xE2\x80\x96" "3;4", {{1, 2}, {3, 4}}},  // E2 80 96 between points
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Generated::ParseArea(c.text), c.points) << "'" << c.text << "'";
}

TEST(WidgetRecord, DefaultRecordWritesTheAlwaysWrittenAttributesOnly) {
    pugi::xml_document doc;
    MWidget w;
    w.Write(doc.append_child("Widget"));
    // Members such as id, z, vis and area are left out while they hold their defaults. These
    // eleven are written whatever their value, so a null img appears as a full id of zeros.
    EXPECT_EQ(AttributeNames(doc.first_child()),
              (std::vector<std::string>{"uid", "xy", "pivot", "size", "scale", "angle", "blend", "tex_filter",
                                        "rgba", "img", "rollimg"}));
    EXPECT_STREQ(doc.first_child().attribute("blend").value(), "norm");
    EXPECT_STREQ(doc.first_child().attribute("tex_filter").value(), "auto");
    EXPECT_STREQ(doc.first_child().attribute("rgba").value(), "0;0;0;0");
    EXPECT_STREQ(doc.first_child().attribute("img").value(), "00000000-0000-0000-0000-000000000000");
}

TEST(WidgetRecord, ConditionalAttributesAreWrittenInRecordOrder) {
    pugi::xml_document doc;
    MWidget w;
    // Each member set here differs from its default, which is what makes its attribute appear. For
    // shade, vis and i_tex_filter the default is true, so false is the value that gets written.
    w.id = "a";
    w.shade = false;
    w.z = 1.f;
    w.vis = false;
    w.cli = true;
    w.i_tex_filter = false;
    w.i_alpha = true;
    w.i_rgba = true;
    w.ignoremmov = true;
    w.cursor = "hand";
    w._tags = {"x", "y"};
    w.Write(doc.append_child("Widget"));
    EXPECT_EQ(AttributeNames(doc.first_child()),
              (std::vector<std::string>{"uid", "id", "shade", "xy", "pivot", "z", "size", "scale", "angle", "vis",
                                        "cli", "blend", "tex_filter", "i_tex_filter", "i_alpha", "rgba",
                                        "i_rgba", "img", "rollimg", "ignoremmov", "cursor", "_tags"}));
    EXPECT_STREQ(doc.first_child().attribute("_tags").value(), "x;y");
}

TEST(WidgetRecord, WrittenRecordReadsBackEqual) {
    pugi::xml_document src;
    MWidget a;
    a.Read(Parse(src,
                 "<Widget uid='0a1b2c3d-0000-0001-0002-000000000003' xy='1.5;-2' angle='90' scale='0.5;2'"
                 " area='10;20 30;40 50;60' rgba='9;8;7;6' blend='lit' tex_filter='true' s_enter='x=1'/>"));
    pugi::xml_document out;
    a.Write(out.append_child("Widget"));
    // The radians held in the record are turned back into degrees, and the text must come out as a
    // plain 90 with no rounding tail.
    EXPECT_STREQ(out.first_child().attribute("angle").value(), "90");
    EXPECT_STREQ(out.first_child().attribute("area").value(), "10;20 30;40 50;60");
    MWidget b;
    b.Read(out.first_child());
    EXPECT_EQ(b.uid, a.uid);
    EXPECT_EQ(b.xy, a.xy);
    EXPECT_EQ(b.scale, a.scale);
    // Only the angle needs a tolerance, since it passes through degrees and back. Numbers such as
    // 1.5 and 0.5 are exact in binary and can be compared for equality.
    EXPECT_NEAR(b.angle, a.angle, 1e-6f);
    EXPECT_EQ(b.area, a.area);
    EXPECT_EQ(b.rgba, a.rgba);
    EXPECT_EQ(b.blend, a.blend);
    EXPECT_EQ(b.tex_filter, a.tex_filter);
    EXPECT_EQ(b.s_enter, a.s_enter);
}

TEST(WidgetRecord, OutOfRangeEnumerationsThrowOnWrite) {
    {
        pugi::xml_document doc;
        MWidget w;
        w.blend = static_cast<Orv::EBlendingMode>(7);
        try {
            w.Write(doc.append_child("Widget"));
            // Without this a Write that returned normally would pass the test. It also leaves the
            // test function, so the second block does not run after such a failure.
            FAIL() << "no exception";
        } catch (const Orv::XXmlError& e) {
            EXPECT_EQ(e.Message(), "Bad value for 'Blending'");
        }
        // What was appended before the bad value stays.
        EXPECT_TRUE(doc.first_child().attribute("angle"));
    }
    {
        pugi::xml_document doc;
        MWidget w;
        // The valid numbers run from 0 for true to 2 for auto, so 3 is the first one past the end.
        w.tex_filter = static_cast<Generated::ETextureFilteringMode>(3);
        try {
            w.Write(doc.append_child("Widget"));
            FAIL() << "no exception";
        } catch (const Orv::XXmlError& e) {
            EXPECT_EQ(e.Message(), "Bad value for 'TextureFilteringMode'");
        }
    }
}

} // namespace
