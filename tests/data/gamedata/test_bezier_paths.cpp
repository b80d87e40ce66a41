// Bezier paths: the record and its point lists, evaluation in single
// precision, fly paths with a seeded generator, and the path store over a
// real data tree with folders in mixed case and a broken file.
#include "GameDataTestSupport.h"

#include <cmath>
#include <limits>
#include <set>

#include "data/BezierPathsStorage.h"
#include "platform/Random.h"

using namespace GameDataTest;
using Orv::CBezierPath;
using Orv::GuidT;
using Orv::GUID_BEZIER_PATH;
using Orv::GUID_SCENE;
using Orv::StringToGuid;

namespace {

typedef CBezierPath::TPoint TPoint;

const float kPi = 3.1415927f;

CBezierPath Path(const std::vector<std::pair<TPoint, TPoint>>& pointsAndTangents) {
    CBezierPath p;
    for (const auto& pt : pointsAndTangents)
        p.AddPointsV(pt.first, pt.second);
    return p;
}

void ExpectPoint(const TPoint& got, const TPoint& want, const std::string& what) {
    EXPECT_NEAR(got.X, want.X, 1e-3f) << what;
    EXPECT_NEAR(got.Y, want.Y, 1e-3f) << what;
}

} // namespace

TEST(BezierPathRecord, ReadsPointListsAndWritesOnlyWhatIsThere) {
    pugi::xml_document doc;
    Generated::MBezierPath full;
    full.Read(ParseElement(doc, "<BezierPath uid=\"66666666-0000-0000-0000-000000000001\" name=\"moth\""
                                " points=\"0;0;100;50;7\" tangents=\"1.5;-2;3;4\"/>"));
    EXPECT_EQ(full.uid, StringToGuid<GUID_BEZIER_PATH>("66666666-0000-0000-0000-000000000001"));
    EXPECT_EQ(full.name, "moth");
    EXPECT_EQ(full.points, (Generated::TPointList{{0.f, 0.f}, {100.f, 50.f}}));  // the lone 7 is dropped
    EXPECT_EQ(full.tangents, (Generated::TPointList{{1.5f, -2.f}, {3.f, 4.f}}));
    pugi::xml_node out = doc.append_child("BezierPath");
    full.Write(out);
    EXPECT_EQ(AttributeNames(out), (std::vector<std::string>{"uid", "name", "points", "tangents"}));
    EXPECT_STREQ(out.attribute("points").value(), "0;0;100;50");
    EXPECT_STREQ(out.attribute("tangents").value(), "1.5;-2;3;4");

    Generated::MBezierPath bare;
    bare.Read(ParseElement(doc, "<BezierPath uid=\"not-a-guid\"><Attr id=\"name\">inner</Attr></BezierPath>"));
    EXPECT_TRUE(bare.uid.IsNull());
    EXPECT_EQ(bare.name, "inner");
    EXPECT_TRUE(bare.points.empty());
    bare.name.clear();
    pugi::xml_node out2 = doc.append_child("BezierPath");
    bare.Write(out2);
    EXPECT_EQ(AttributeNames(out2), (std::vector<std::string>{"uid"}));
}

TEST(BezierPath, PointsAndAnglesAlongThePath) {
    const CBezierPath two = Path({{{0.f, 0.f}, {30.f, 0.f}}, {{100.f, 0.f}, {-30.f, 0.f}}});
    const CBezierPath three =
        Path({{{0.f, 0.f}, {0.f, 40.f}}, {{100.f, 0.f}, {-20.f, 0.f}}, {{100.f, 100.f}, {0.f, -30.f}}});
    struct TCase {
        const CBezierPath* path;
        float t;
        TPoint point;
        float angle;
        const char* what;
    };
    const std::vector<TCase> cases = {
        {&two, 0.5f, {50.f, 0.f}, 0.f, "middle"},
        // At the ends the direction of travel: the first tangent, then the
        // later points' tangents turned round.
        {&two, 0.f, {0.f, 0.f}, 0.f, "start"},
        {&two, 1.f, {100.f, 0.f}, 0.f, "end"},
        {&two, 7.f, {100.f, 0.f}, 0.f, "beyond the end"},
        // A negative t extends the first segment backward (u = -0.5).
        {&two, -0.5f, {-35.f, 0.f}, 0.f, "before the start"},
        {&three, 1.f, {100.f, 0.f}, 0.f, "inner point"},
        // Control points (100, 0), (120, 0), (100, 70), (100, 100).
        {&three, 1.5f, {107.5f, 38.75f}, std::atan2(42.5f, -5.f), "second segment"},
        {&three, 2.f, {100.f, 100.f}, kPi / 2.f, "last point"},
        {&three, 7.f, {100.f, 100.f}, kPi / 2.f, "clamped to the last segment"},
    };
    for (const TCase& c : cases) {
        float angle = -99.f;
        ExpectPoint(c.path->GetPoint(c.t, angle), c.point, c.what);
        EXPECT_NEAR(angle, c.angle, 1e-4f) << c.what;
    }

    float angle = -1.f;
    EXPECT_EQ(CBezierPath().GetPoint(0.5f, angle), TPoint(0.f, 0.f));
    EXPECT_EQ(angle, 0.f);
    CBezierPath one = Path({{{3.f, 4.f}, {1.f, 1.f}}});
    angle = -1.f;
    EXPECT_EQ(one.GetPoint(2.f, angle), TPoint(3.f, 4.f));
    EXPECT_EQ(angle, 0.f);
    // Tangents missing from a shorter list read as (0, 0): a straight line.
    CBezierPath shortTangents = two;
    shortTangents.tangents.clear();
    ExpectPoint(shortTangents.GetPoint(0.5f, angle), {50.f, 0.f}, "no tangents");
}

// On a path longer than a float counts exactly (2^24 + 5 points: n - 2
// rounds up to n - 1 in single precision) a parameter past the end still
// ends on the last point, read from the path and not from beyond it.
TEST(BezierPath, AParameterPastTheEndOfAVeryLongPathEndsOnItsLastPoint) {
    const size_t n = (size_t(1) << 24) + 5;
    CBezierPath path;
    path.points.assign(n, TPoint(1.f, 2.f));
    path.tangents.assign(n, TPoint(0.f, 0.f));
    path.points.shrink_to_fit();
    path.points.back() = TPoint(7.f, 9.f);
    const float inf = std::numeric_limits<float>::infinity();
    float angle = -1.f;
    for (const float t : {1e9f, 3e38f, inf})
        EXPECT_EQ(path.GetPoint(t, angle), TPoint(7.f, 9.f)) << t;
    EXPECT_EQ(path.GetPoint(5.f, angle), TPoint(1.f, 2.f));
    // Below the start the first segment goes on backward: no number here,
    // but read from the path's first points.
    for (const float t : {-inf, std::nanf("")})
        EXPECT_TRUE(std::isnan(path.GetPoint(t, angle).X)) << t;
}

TEST(BezierPath, FlyPathHandlesComeFromTheHeightOrTheGenerator) {
    const irr::core::rectf screen(0.f, 0.f, 1366.f, 768.f);
    CBezierPath low;
    low.BuildFlyPath({100.f, 600.f}, {400.f, 200.f}, screen);
    ASSERT_EQ(low.points.size(), 2u);
    EXPECT_EQ(low.points[0], TPoint(100.f, 600.f));
    EXPECT_EQ(low.tangents[0], TPoint(0.f, -500.f));
    // The target's handle (-500, -500) is cut at the screen's top edge.
    EXPECT_EQ(low.points[1], TPoint(400.f, 200.f));
    ExpectPoint(low.tangents[1], {-200.f, -200.f}, "clipped target handle");

    // Above 550 the generator decides: odd and even draws give the two shapes.
    std::set<std::pair<float, float>> startHandles;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        Orv::InitRandomWithSeed(seed);
        const bool odd = Orv::RandomUInt() & 1u;
        Orv::InitRandomWithSeed(seed);
        CBezierPath high;
        high.BuildFlyPath({100.f, 100.f}, {100.f, 400.f}, screen);
        ASSERT_EQ(high.tangents.size(), 2u);
        if (odd) {
            EXPECT_EQ(high.tangents[0], TPoint(0.f, 300.f)) << seed;
            EXPECT_EQ(high.tangents[1], TPoint(0.f, -300.f)) << seed;
        } else {
            EXPECT_EQ(high.tangents[0], TPoint(300.f, 0.f)) << seed;
            EXPECT_EQ(high.tangents[1], TPoint(0.f, -200.f)) << seed;
        }
        startHandles.insert({high.tangents[0].X, high.tangents[0].Y});
    }
    EXPECT_EQ(startHandles.size(), 2u);
    // A rebuilt path replaces the old one.
    low.BuildFlyPath({10.f, 600.f}, {20.f, 600.f}, screen);
    EXPECT_EQ(low.points.size(), 2u);
}

namespace {

// Scene GUIDs of the path store's tree.
const char* const kHall = "44444444-0000-0000-0000-0000000000b1";
const char* const kCellar = "44444444-0000-0000-0000-0000000000b2";
const char* const kAttic = "44444444-0000-0000-0000-0000000000b3";
const char* const kShed = "44444444-0000-0000-0000-0000000000b4";
const char* const kP1 = "66666666-0000-0000-0000-000000000001";
const char* const kP2 = "66666666-0000-0000-0000-000000000002";
const char* const kP3 = "66666666-0000-0000-0000-000000000003";

std::string PathElement(const char* uid, const std::string& name, const std::string& points) {
    return "<BezierPath uid=\"" + std::string(uid) + "\" name=\"" + name + "\" points=\"" + points +
           "\" tangents=\"0;0;0;0\"/>";
}

GuidT<GUID_SCENE> S(const char* t) { return StringToGuid<GUID_SCENE>(t); }

} // namespace

TEST(BezierPathsStorage, LoadsScenesOnRequestAndFindsPathsByName) {
    TDataTree tree;
    tree.WriteScene("Kestra", "Hall", kHall);
    tree.WriteScene("Kestra", "CELLAR", kCellar);
    tree.WriteScene("moor", "Attic", kAttic);
    tree.WriteScene("Kestra", "Shed", kShed);
    // File names in the tree keep whatever case the artist gave them.
    tree.Write("data/locations/Kestra/Hall/Bezier_Paths.xml",
               "<BezierPaths>" + PathElement(kP1, "moth", "0;0;100;0") + "<Other/>" +
                   PathElement(kP2, "bat", "5;5;6;6") + "</BezierPaths>");
    tree.Write("data/locations/Kestra/CELLAR/bezier_paths.xml",
               "<BezierPaths>" + PathElement(kP3, "rat", "1;1;2;2") + "<BezierPath uid=\"" + kP1 +
                   "\" name=\"moth\" points=\"9;9;8;8\" tangents=\"0;0;0;0\"/></BezierPaths>");
    tree.Write("data/locations/moor/Attic/bezier_paths.xml",
               "<BezierPaths>" + PathElement(kP2, "owl", "3;3;4;4") + "<BezierPath uid=");
    CGameDataApplication app(tree.Path());
    app.Data().m_sceneInfoCache.LoadStorage(Orv::TPathTemplate());
    Orv::CBezierPathsStorage& store = app.Data().m_bezierPaths;

    CBezierPath found;
    EXPECT_FALSE(store.FindByName("moth", found));  // nothing loaded yet
    EXPECT_FALSE(store.Contains(S(kHall), StringToGuid<GUID_BEZIER_PATH>(kP1)));

    CStdoutLogCapture quiet;
    EXPECT_TRUE(store.LoadGroup(S(kHall)));
    ASSERT_TRUE(store.FindByName("moth", found));
    EXPECT_EQ(found.points, (Generated::TPointList{{0.f, 0.f}, {100.f, 0.f}}));
    EXPECT_TRUE(store.FindByName("bat", found));
    EXPECT_EQ(store.GetGroup(S(kHall), false, false)->Size(), 2u);

    // A later scene with a path of the same uid and name: the latest load wins
    // the look-up by name, each group keeps its own.
    EXPECT_TRUE(store.LoadGroup(S(kCellar)));
    ASSERT_TRUE(store.FindByName("moth", found));
    EXPECT_EQ(found.points[0], TPoint(9.f, 9.f));
    CBezierPath inHall;
    ASSERT_TRUE(store.Get(S(kHall), StringToGuid<GUID_BEZIER_PATH>(kP1), inHall));
    EXPECT_EQ(inHall.points[0], TPoint(0.f, 0.f));
    EXPECT_TRUE(store.GetNameIndex().Contains(S(kCellar), "rat"));
    // A copy: changing it leaves the store alone.
    found.AddPointsF(1.f, 2.f, 3.f, 4.f);
    ASSERT_TRUE(store.FindByName("moth", found));
    EXPECT_EQ(found.points.size(), 2u);

    EXPECT_TRUE(quiet.Text().find("bezier_paths.xml") == std::string::npos) << quiet.Text();
    {
        // Broken: a line naming the file; the paths before the fault stay.
        CStdoutLogCapture log;
        store.LoadGroup(S(kAttic));
        EXPECT_NE(log.Text().find("XML Error for data/locations/moor/attic/bezier_paths.xml"),
                  std::string::npos)
            << log.Text();
        EXPECT_TRUE(store.FindByName("owl", found));
    }
    {
        // No file, and a scene the cache does not know: nothing, and no line.
        CStdoutLogCapture log;
        EXPECT_FALSE(store.LoadGroup(S(kShed)));
        EXPECT_FALSE(store.LoadGroup(S("44444444-0000-0000-0000-0000000000ff")));
        EXPECT_TRUE(log.Lines().empty()) << log.Text();
    }
    EXPECT_FALSE(store.FindByName("nobody", found));

    // The name index never loads by itself.
    EXPECT_THROW(store.GetNameIndex().LoadGroup(S(kShed)), Orv::XAbstractMethodCall);
    store.Clear();
    EXPECT_FALSE(store.FindByName("rat", found));
}
