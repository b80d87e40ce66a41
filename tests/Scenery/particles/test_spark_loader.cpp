// The particle loader: groups by name, the lookup rule, building groups from
// the records and what it leaves out.
#include <gtest/gtest.h>

#include <string>

#include "Scenery/particles/QuadRenderer.h"
#include "Scenery/particles/SparkLoader.h"
#include "support/LogCapture.h"

namespace {

using namespace Orv::Particles;

// The group mixes pieces that can be built with pieces that must be left out. Emitters and
// modifiers find their zone by having the same name, so "lonely" has none, while "r" has a zone
// but an unsupported type. Model "b" comes first in the text and "a" first by name, which shows
// which of the two orders decides.
const char* kSmoke = R"(<System>
  <Preview camera_fov='60'/>
  <Group name='smoke' capacity='50' gravity='0;10;0' enableDistanceComputation='true'>
    <Model name='b' enableFlag='8' lifeTimeMinMax='1;1'/>
    <Model name='a' enableFlag='24' mutableFlag='16' interpolatedFlag='8' lifeTimeMinMax='2;3' param_Size='1 4'/>
    <Zone name='e1' zonetype='sphere' position='10;20;0' sphere_Radius='5'/>
    <Zone name='e2' zonetype='aabox' position='0;0;0' aabox_Dimension='2;2;2'/>
    <Zone name='z' zonetype='point'/>
    <Zone name='r'/>
    <Zone name='kill' zonetype='plane' normal='0;-1;0' position='0;100;0'/>
    <Emitter name='e1' emitterType='straight' direction='0;-1;0' flow='10' force='1;2' tank='0'/>
    <Emitter name='e2' emitterType='spheric' flow='5' tank='7' sphericAngles='0;1'/>
    <Emitter name='lonely' flow='5'/>
    <Emitter name='r' emitterType='random' flow='5'/>
    <Modifier name='kill' type='destroyer' trigger='4'/>
    <Modifier name='z' type='linearForce'/>
    <Interpolator name='fade' attachedTo='alpha' graph='0;1 1;0'/>
    <Interpolator name='wrong' attachedTo='red' graph='0;1'/>
    <Renderer name='quads' type='irrQuad' blending='add' scale='2;3' alphaTestThreshold='0.2'/>
  </Group>
  <Group name='dots'>
    <Model name='m'/>
    <Renderer name='p' type='irrPoint'/>
  </Group>
  <Group name='bare'/>
</System>)";

// Each test gets its own loader, freshly read from the text above.
class SparkLoader : public ::testing::Test {
protected:
    Pfx::CSparkLoader loader{kSmoke};
};

// An empty name picks the smallest name, not the first in the file; any other name must match in
// full, so "smok" finds nothing.
TEST_F(SparkLoader, GroupsAndRecordsAreFoundByTheLookupRule) {
    EXPECT_EQ(3u, loader.GetGroups().size());
    EXPECT_EQ("bare", loader.FindGroupData("")->name);  // the smallest name
    const Pfx::CGroupData* g = loader.FindGroupData("smoke");
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(nullptr, loader.FindGroupData("smok"));
    EXPECT_EQ("a", g->FindModel("")->name);
    EXPECT_EQ("b", g->FindModel("b")->name);
    EXPECT_EQ(nullptr, g->FindModel("c"));
    EXPECT_EQ(5u, g->zones.size());
    EXPECT_EQ(60.f, loader.GetPreview().camera_fov);
}

TEST_F(SparkLoader, BuildsWithTheFirstModelAndEveryEmitterThatHasAZone) {
    // The capture has to exist before the build, since the messages checked at the end are logged
    // while the group is put together.
    OrvTest::CStdoutLogCapture log;
    // The two empty names pick a model and a renderer by the lookup rule, and each "*" takes the
    // whole list of emitters, modifiers and interpolators. A null device is enough to build a
    // group, quad renderer included.
    TGroupPtr g = loader.BuildGroup("smoke", "", "", "*", "*", "*", nullptr);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(24u, g->GetModel().GetEnabled());  // model a
    EXPECT_EQ(50u, g->GetCapacity());
    EXPECT_EQ(10.f, g->GetGravity().Y);
    // e1 and e2 have zones; "lonely" has none; "r" is of type random.
    ASSERT_EQ(2u, g->GetEmitters().size());
    // The 0 in the record is not passed on as an empty tank, which would end the emitter before
    // its first particle.
    EXPECT_EQ(-1, g->GetEmitters()[0]->GetTank());  // tank 0 keeps "unlimited"
    EXPECT_EQ(7, g->GetEmitters()[1]->GetTank());
    EXPECT_NE(nullptr, dynamic_cast<CSphereZone*>(g->GetEmitters()[0]->GetZone().get()));
    EXPECT_TRUE(g->GetEmitters()[0]->IsFullZone());
    // The linear force is left out; the destroyer keeps its outside trigger.
    ASSERT_EQ(1u, g->GetModifiers().size());
    // The record's trigger='4' arrives as this value, in place of the trigger a destroyer starts
    // with.
    EXPECT_EQ(uint32_t(TRIGGER_OUTSIDE_ZONE), g->GetModifiers()[0]->GetTrigger());
    EXPECT_FALSE(g->GetModifiers()[0]->IsFullZone());
    // "fade" drives alpha; "wrong" names red, which model a does not interpolate.
    ASSERT_NE(nullptr, g->GetModel().GetInterpolator(PARAM_ALPHA));
    EXPECT_EQ(2u, g->GetModel().GetInterpolator(PARAM_ALPHA)->GetEntries().size());
    auto quads = std::dynamic_pointer_cast<CQuadRenderer>(g->GetRenderer());
    ASSERT_NE(nullptr, quads);
    EXPECT_EQ(BLENDING_ADD, quads->GetBlending());
    EXPECT_EQ(2.f, quads->GetScaleX());
    EXPECT_EQ(3.f, quads->GetScaleY());
    EXPECT_EQ(0.2f, quads->GetAlphaTestThreshold());
    // The record has no switch for the alpha test; the threshold of 0.2 turns it on.
    EXPECT_TRUE(quads->IsAlphaTestEnabled());
    const std::string text = log.Text();
    // A piece left out does not fail the build, so the log is where a maintainer learns why an
    // effect lacks something.
    EXPECT_NE(std::string::npos, text.find("emitter 'r' left out")) << text;
    EXPECT_NE(std::string::npos, text.find("interpolator 'wrong' left out")) << text;
}

struct TListCase {
    const char* emitters;
    size_t want;
};

// For a list, an empty text means none, unlike the empty model name, which picks one. Empty pieces
// between semicolons are skipped, and "*" gives 2 of the four emitters because the other two
// cannot be built.
TEST_F(SparkLoader, EmitterListsNameEmittersBetweenSemicolons) {
    const TListCase cases[] = {{"e1;;e2", 2}, {"", 0}, {"e2", 1}, {"*", 2}, {";e1;", 1}};
    for (const TListCase& c : cases) {
        TGroupPtr g = loader.BuildGroup("smoke", "", "", c.emitters, "", "", nullptr);
        ASSERT_NE(nullptr, g);
        EXPECT_EQ(c.want, g->GetEmitters().size()) << c.emitters;
        EXPECT_TRUE(g->GetModifiers().empty());
    }
}

// A missing group or a group without a model gives null, so callers have to check the result. A
// renderer type that is not supported costs the group its renderer but not its life.
TEST_F(SparkLoader, MissingPiecesGiveNullOrAGroupWithoutThem) {
    OrvTest::CStdoutLogCapture log;
    EXPECT_EQ(nullptr, loader.BuildGroup("fog", "", "", "*", "*", "*", nullptr));
    EXPECT_EQ(nullptr, loader.BuildGroup("bare", "", "", "*", "*", "*", nullptr));  // no model
    EXPECT_NE(std::string::npos, log.Text().find("group 'bare', model ''")) << log.Text();
    TGroupPtr dots = loader.BuildGroup("dots", "", "", "*", "*", "*", nullptr);
    ASSERT_NE(nullptr, dots);
    EXPECT_EQ(nullptr, dots->GetRenderer());  // irrPoint builds no renderer
}

// The record asks for distance computation, but the built group has it off because its sorting is
// off.
TEST_F(SparkLoader, SortingDecidesDistanceComputation) {
    TGroupPtr g = loader.BuildGroup("smoke", "", "", "", "", "", nullptr);
    EXPECT_FALSE(g->IsSortingEnabled());
    EXPECT_FALSE(g->IsDistanceComputationEnabled());
}

// Loads add up: "h" from the first text stays, while "g" is replaced by the later record with
// capacity 9.
TEST(SparkLoaderLoads, ALaterGroupOfTheSameNameReplacesTheEarlierOne) {
    Pfx::CSparkLoader loader;
    loader.LoadFromString("<System><Group name='g' capacity='5'/><Group name='h'/></System>");
    loader.LoadFromString("<System><Group name='g' capacity='9'/></System>");
    EXPECT_EQ(2u, loader.GetGroups().size());
    EXPECT_EQ(9, loader.FindGroupData("g")->capacity);
}

// pugixml can keep the part of a tree it read before an error, so the loader must look at the
// parse result, or the unclosed group "g" would slip in.
TEST(SparkLoaderLoads, BrokenXmlIsReportedWithTheFileAndLoadsNothing) {
    OrvTest::CStdoutLogCapture log;
    Pfx::CSparkLoader loader;
    loader.LoadFromString("<System><Group name='g'></System>", "data/x/particles/particles.xml");
    EXPECT_TRUE(loader.GetGroups().empty());
    const std::string text = log.Text();
    EXPECT_NE(std::string::npos, text.find("Particle file data/x/particles/particles.xml: ")) << text;
    EXPECT_NE(std::string::npos, text.find(" at offset ")) << text;
    // This text is well formed, but its root is not System, so its group is ignored.
    loader.LoadFromString("<Other><Group name='g'/></Other>");
    EXPECT_TRUE(loader.GetGroups().empty());
}

// Both numbers come straight from the file and decide how much is allocated, so they are held to
// 100000 particles and 4096 curve samples, and each cut is logged. A negative capacity becomes 0;
// taken as an unsigned 32-bit number, -4 would be 4294967292. The model, zone and interpolator
// have no names and are still found.
TEST(SparkLoaderLoads, CapacityAndSamplesAreHeld) {
    OrvTest::CStdoutLogCapture log;
    Pfx::CSparkLoader loader;
    loader.LoadFromString(
        "<System><Group name='big' capacity='99999999'><Model enableFlag='8' interpolatedFlag='8'/><Zone/>"
        "<Interpolator attachedTo='alpha' dataSource='sine' sin_NbSamples='1000000' sin_Length='1' sin_Period='1'/>"
        "</Group><Group name='neg' capacity='-4'><Model/></Group></System>",
        "fx.xml");
    TGroupPtr big = loader.BuildGroup("big", "", "", "*", "*", "*", nullptr);
    ASSERT_NE(nullptr, big);
    EXPECT_EQ(100000u, big->GetCapacity());
    EXPECT_EQ(4096u, big->GetModel().GetInterpolator(PARAM_ALPHA)->GetEntries().size());
    EXPECT_EQ(0u, loader.BuildGroup("neg", "", "", "*", "*", "*", nullptr)->GetCapacity());
    const std::string text = log.Text();
    EXPECT_NE(std::string::npos, text.find("Particle file fx.xml: group 'big' capacity 99999999 held to 100000"))
        << text;
    EXPECT_NE(std::string::npos, text.find("1000000 samples held to 4096")) << text;
}

} // namespace
