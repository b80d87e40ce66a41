// The records of the particle-effect file: how each kind of value reads,
// the Attr rule, enumeration fallbacks and writing back.
#include <gtest/gtest.h>

#include <string>

#include <pugixml.hpp>

#include "Scenery/particles/EffectRecords.h"
#include "Scenery/particles/SparkLoader.h"

namespace {

// Parses the text and lets a fresh record read itself from the first node. A failed parse is noted
// as a test failure but does not stop the read, which then works on whatever pugixml kept. The
// document is destroyed on return, so the tests count on a record holding no pointer into it.
template <class R> R ReadRecord(const std::string& xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    R record;
    record.Read(doc.first_child());
    return record;
}

TEST(EffectRecords, AnEmitterWithOnlyNameAndFlowHasTheDefaults) {
    const auto e = ReadRecord<Generated::MEmitter>("<Emitter name='e' flow='25'/>");
    EXPECT_EQ("e", e.name);
    EXPECT_EQ(Generated::EMITTER_NORMAL, e.emitterType);
    EXPECT_TRUE(e.active);
    // The record's own default is a finite tank of 1, so an effect that wants another amount has
    // to say so.
    EXPECT_EQ(1, e.tank);
    EXPECT_EQ(0.f, e.force.x);
    EXPECT_EQ(0.f, e.force.y);
    EXPECT_EQ(25.f, e.flow);
}

struct TZoneTypeCase {
    const char* text;
    Generated::EZoneType want;
};

class ZoneTypeText : public ::testing::TestWithParam<TZoneTypeCase> {};

// Matching is exact and case-sensitive: "Sphere" differs from "sphere" in one letter and ends as a
// point, just as "cube" and the empty text do. An unknown text is not an error here, so a misspelt
// zone still loads, but as another shape.
TEST_P(ZoneTypeText, ReadsExactTextsAndFallsBackToPoint) {
    const auto z = ReadRecord<Generated::MZone>(std::string("<Zone zonetype='") + GetParam().text + "'/>");
    EXPECT_EQ(GetParam().want, z.zonetype);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneTypeText,
                         ::testing::Values(TZoneTypeCase{"sphere", Generated::ZONE_SPHERE},
                                           TZoneTypeCase{"Sphere", Generated::ZONE_POINT},
                                           TZoneTypeCase{"aabox", Generated::ZONE_AABOX},
                                           TZoneTypeCase{"ring", Generated::ZONE_RING},
                                           TZoneTypeCase{"", Generated::ZONE_POINT},
                                           TZoneTypeCase{"cube", Generated::ZONE_POINT}));

// Pieces between semicolons fill x, y and z from the left and the rest is 0, so "2" gives (2, 0).
// Empty pieces hold no place: ";;3;" has one real piece, and 3 lands in x, not in z.
TEST(EffectRecords, VectorsFillMissingComponentsWithZero) {
    const auto e = ReadRecord<Generated::MEmitter>("<Emitter force='2' direction='1;2' sphericAngles=';;3;'/>");
    EXPECT_EQ(2.f, e.force.x);
    EXPECT_EQ(0.f, e.force.y);
    EXPECT_EQ(1.f, e.direction.x);
    EXPECT_EQ(2.f, e.direction.y);
    EXPECT_EQ(0.f, e.direction.z);
    EXPECT_EQ(3.f, e.sphericAngles.x);  // empty pieces are skipped
}

// The attribute wins when both are present: flow='3' beats the child's 12.5.
TEST(EffectRecords, AttrChildGivesAValueOnlyWhenTheAttributeIsMissing) {
    const auto a = ReadRecord<Generated::MEmitter>("<Emitter><Attr id='flow'>12.5</Attr></Emitter>");
    EXPECT_EQ(12.5f, a.flow);
    const auto b = ReadRecord<Generated::MEmitter>("<Emitter flow='3'><Attr id='flow'>12.5</Attr></Emitter>");
    EXPECT_EQ(3.f, b.flow);
    // pugixml keeps CDATA as its own kind of node, so the reader has to accept it as well as plain
    // text.
    const auto c = ReadRecord<Generated::MEmitter>("<Emitter><Attr id='flow'><![CDATA[7]]></Attr></Emitter>");
    EXPECT_EQ(7.f, c.flow);
}

TEST(EffectRecords, ListsIgnoreRepeatedSpaces) {
    const auto a = ReadRecord<Generated::MModel>("<Model param_Size='0.5 1.5'/>");
    const auto b = ReadRecord<Generated::MModel>("<Model param_Size='   0.5    1.5  '/>");
    ASSERT_EQ(2u, a.param_Size.size());
    EXPECT_EQ(a.param_Size, b.param_Size);
    EXPECT_EQ(1.5f, b.param_Size[1]);
    // Spaces part the points and semicolons part x from y, so the double space makes no empty
    // point. The last piece, "1", has no y and becomes (1, 0).
    const auto g = ReadRecord<Generated::MInterpolator>("<Interpolator graph='0;1  0.5;0.2 1'/>");
    ASSERT_EQ(3u, g.graph.size());
    EXPECT_EQ(0.2f, g.graph[1].y);
    EXPECT_EQ(1.f, g.graph[2].x);
    EXPECT_EQ(0.f, g.graph[2].y);
}

struct TBoolCase {
    const char* text;
    bool want;
};

class BoolText : public ::testing::TestWithParam<TBoolCase> {};

// Case counts here too: "true" and "True" are accepted but "TRUE" is not, and a word outside the
// six reads as false without an error.
TEST_P(BoolText, OnlySixWordsAreTrue) {
    // immortal defaults to false, so only a true word changes it.
    const auto m = ReadRecord<Generated::MModel>(std::string("<Model immortal='") + GetParam().text + "'/>");
    EXPECT_EQ(GetParam().want, m.immortal) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, BoolText,
                         ::testing::Values(TBoolCase{"True", true}, TBoolCase{"true", true}, TBoolCase{"on", true},
                                           TBoolCase{"yes", true}, TBoolCase{"y", true}, TBoolCase{"1", true},
                                           TBoolCase{"TRUE", false}, TBoolCase{"Yes", false},
                                           TBoolCase{"False", false}, TBoolCase{"", false}));

struct TNumberCase {
    const char* text;
    float want;
};

class FloatText : public ::testing::TestWithParam<TNumberCase> {};

// A number too large for a float stops at the largest finite one, 1e-999 sinks to 0, and the words
// inf and nan read as 0, so none of these texts yields an infinity or a NaN. The comparison is
// exact, and a NaN would fail it because it equals nothing.
TEST_P(FloatText, ReadsTheLeadingNumberAndSaturates) { EXPECT_EQ(GetParam().want, Pfx::ReadFloatText(GetParam().text)); }

INSTANTIATE_TEST_SUITE_P(Cases, FloatText,
                         ::testing::Values(TNumberCase{"2.5abc", 2.5f}, TNumberCase{"  -3", -3.f},
                                           TNumberCase{"+4", 4.f}, TNumberCase{"abc", 0.f},
                                           TNumberCase{"1e999", 3.40282347e+38f},
                                           TNumberCase{"-1e999", -3.40282347e+38f}, TNumberCase{"1e-999", 0.f},
                                           TNumberCase{"inf", 0.f}, TNumberCase{"nan", 0.f}));

TEST(EffectRecords, IntegersSaturate) {
    EXPECT_EQ(2147483647, Pfx::ReadIntText("99999999999999"));
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would not give an int.
    EXPECT_EQ(-2147483647 - 1, Pfx::ReadIntText("-99999999999999"));
    EXPECT_EQ(12, Pfx::ReadIntText("12px"));
}

TEST(EffectRecords, PreviewWindowSizeZeroBecomesTheDefaultScreen) {
    const auto none = ReadRecord<Pfx::CPreviewPreferences>("<Preview/>");
    EXPECT_EQ(1024, none.window_size.a);
    EXPECT_EQ(768, none.window_size.b);
    const auto zero = ReadRecord<Pfx::CPreviewPreferences>("<Preview window_size='0;0'/>");
    EXPECT_EQ(1024, zero.window_size.a);
    // The default screen replaces the size when both numbers are 0. Here the missing height reads
    // as 0 and stays 0, because the width is set.
    const auto half = ReadRecord<Pfx::CPreviewPreferences>("<Preview window_size='800'/>");
    EXPECT_EQ(800, half.window_size.a);
    EXPECT_EQ(0, half.window_size.b);
}

// A value left out by Write comes back as whatever a new record starts with, so the default that
// Write compares with and the one in the record have to agree. Changing one alone would alter an
// effect when it is saved and loaded.
TEST(EffectRecords, WriteLeavesOutDefaultsAndReadsBackTheSame) {
    Generated::MModifier m;
    m.name = "spin";
    m.type = Generated::MODIFIER_VORTEX;
    m.vortex_Position = {1.f, 2.5f, 500.f};
    // False is not the default of this field, so it has to reach the file; if it were left out,
    // reading back would switch killing on again.
    m.vortex_EnableKilling = false;
    m.trigger = 8;
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("Modifier");
    m.Write(e);
    EXPECT_STREQ("spin", e.attribute("name").value());
    EXPECT_STREQ("vortex", e.attribute("type").value());
    EXPECT_STREQ("1;2.5;500", e.attribute("vortex_Position").value());
    EXPECT_STREQ("False", e.attribute("vortex_EnableKilling").value());
    // A missing attribute is a null handle in pugixml and tests as false.
    EXPECT_FALSE(e.attribute("active"));
    EXPECT_FALSE(e.attribute("obstacle_Bouncing"));
    Generated::MModifier back;
    back.Read(e);
    EXPECT_EQ(m.vortex_Position, back.vortex_Position);
    EXPECT_EQ(m.type, back.type);
    EXPECT_EQ(8, back.trigger);
    EXPECT_FALSE(back.vortex_EnableKilling);
}

TEST(EffectRecords, ListsAndPointsWriteJoinedBySpaces) {
    Generated::MInterpolator i;
    i.graph = {{0.f, 1.f}, {0.5f, 0.25f}};
    i.attachedTo = Generated::PARAM_REF_ALPHA;
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("Interpolator");
    i.Write(e);
    // This is the form the reader takes apart: a semicolon inside a point, one space between
    // points.
    EXPECT_STREQ("0;1 0.5;0.25", e.attribute("graph").value());
    EXPECT_STREQ("alpha", e.attribute("attachedTo").value());
}

// The first field is the name the error message must give, which can differ from the attribute's:
// ipl_type is reported as _InterpolationType. The function sets one field of a new record to a
// number that has no text and writes the record.
struct TBadEnumCase {
    const char* what;
    std::function<void(pugi::xml_node)> write;
};

// Reading falls back on an unknown text, but writing refuses an unknown value, since no text could
// stand for it in the file. The numbers lie past the known values, as EZoneType(6) does, or below
// them, as EEmitterType(-1) does, so both ends of the range need a check.
TEST(EffectRecords, AnEnumValueWithoutTextCannotBeWritten) {
    const TBadEnumCase cases[] = {
        {"_RendererType", [](pugi::xml_node e) { Generated::MRenderer r; r.type = Generated::ERendererType(11); r.Write(e); }},
        {"_BlendingMode", [](pugi::xml_node e) { Generated::MRenderer r; r.blending = Generated::EBlendingMode(3); r.Write(e); }},
        {"_EmitterType", [](pugi::xml_node e) { Generated::MEmitter r; r.emitterType = Generated::EEmitterType(-1); r.Write(e); }},
        {"_ZoneType", [](pugi::xml_node e) { Generated::MZone r; r.zonetype = Generated::EZoneType(6); r.Write(e); }},
        {"_Type", [](pugi::xml_node e) { Generated::MModifier r; r.type = Generated::EModifierType(8); r.Write(e); }},
        {"_LinearForce_FactorType", [](pugi::xml_node e) { Generated::MModifier r; r.linearForce_FactorType = Generated::EFactorType(3); r.Write(e); }},
        {"_LinearForce_FactorParam", [](pugi::xml_node e) { Generated::MModifier r; r.linearForce_FactorParam = Generated::EParamRef(16); r.Write(e); }},
        {"_AttachedTo", [](pugi::xml_node e) { Generated::MInterpolator r; r.attachedTo = Generated::EParamRef(99); r.Write(e); }},
        {"_DataSource", [](pugi::xml_node e) { Generated::MInterpolator r; r.dataSource = Generated::EDataSource(3); r.Write(e); }},
        {"_InterpolationType", [](pugi::xml_node e) { Generated::MInterpolator r; r.ipl_type = Generated::EInterpolationType(1); r.Write(e); }},
    };
    // A write that returns without throwing is recorded as a failure and the loop goes on to the
    // next case. An exception of another type is not caught here and ends the test.
    for (const TBadEnumCase& c : cases) {
        pugi::xml_document doc;
        try {
            c.write(doc.append_child("X"));
            ADD_FAILURE() << c.what << " was written";
        } catch (const Pfx::XXmlError& e) {
            EXPECT_EQ(std::string("Bad value for '") + c.what + "'", e.Message());
        }
    }
}

// An unknown text such as "age" gives life without an error, while the other two attributes of the
// same element are still matched by their texts.
TEST(EffectRecords, InterpolationTypeReadsAnyTextAsLife) {
    const auto i = ReadRecord<Generated::MInterpolator>("<Interpolator ipl_type='age' attachedTo='custom2' dataSource='sine'/>");
    EXPECT_EQ(Generated::INTERPOLATION_LIFE, i.ipl_type);
    EXPECT_EQ(Generated::PARAM_REF_CUSTOM2, i.attachedTo);
    EXPECT_EQ(Generated::DATA_SOURCE_SINE, i.dataSource);
}

} // namespace
