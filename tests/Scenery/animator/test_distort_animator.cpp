// The distort animator on a widget with a recording sprite: the mesh's
// indices and texture coordinates, the weights from the hit area, the wave
// displacement with attenuation and decay, and when nothing is drawn. Then
// the mesh drawn for real (OpenGL under Xvfb) over a two-colour picture.
#include "Scenery/widget/WidgetTestSupport.h"

#include <cmath>

#include "Scenery/animator/DistortAnimator.h"
#include "resources/Sprite.h"
#include "support/FrameCapture.h"
#include "support/Process.h"

namespace {

using namespace WidgetTest;
using Orv::CDistortAnimator;

// A sprite that records what it is asked to draw; its texture rectangle is
// (0.25, 0.5) + (0.5, 0.25).
class CRecordingSprite : public Orv::CSpriteBase {
public:
    CRecordingSprite() {
        m_u = 0.25f;
        m_v = 0.5f;
        m_uw = 0.5f;
        m_vh = 0.25f;
    }
    irr::video::ITexture* GetTexture() override { return nullptr; }
    Orv::TSpritePtr CreateBlurred(int) override { return Orv::TSpritePtr(); }
    uint32_t GetWidth() override { return 4; }
    uint32_t GetHeight() override { return 4; }
    bool IsValid() override { return true; }
    void SetSourceRect(int32_t, int32_t, int32_t, int32_t) override {}
    void DrawPrimitives(const irr::video::S3DVertex2TCoords*, uint32_t vertexCount, const uint16_t*,
                        uint32_t triangleCount) override {
        ++draws;
        lastVertices = vertexCount;
        lastTriangles = triangleCount;
    }
    int draws = 0;
    uint32_t lastVertices = 0, lastTriangles = 0;
};

class CPictureWidget : public Orv::CWidget {
public:
    explicit CPictureWidget(Orv::IScene* scene) : Orv::CWidget(scene, nullptr, "") {}
    void SetSprite(const boost::shared_ptr<Orv::ISprite>& s) { m_sprite = s; }
};

class DistortAnimator : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        w = new CPictureWidget(scene.get());
        w->uid = Uid(1);
        w->xy.set(100.f, 50.f);
        w->size.set(100.f, 100.f);
        w->scale.set(1.f, 1.f);
        w->rgba = Orv::TColor_t(200, 150, 100, 255);
        scene->GetWidgets().InsertBefore(w, nullptr);
        sprite.reset(new CRecordingSprite());
        w->SetSprite(sprite);
    }
    boost::shared_ptr<CDistortAnimator> Attach(unsigned rows, unsigned columns) {
        boost::shared_ptr<CDistortAnimator> d(new CDistortAnimator(rows, columns));
        w->AddRenderAnimator(d);
        return d;
    }
    // The displacement of point n from its resting place (screen units).
    static float Moved(const CDistortAnimator& d, const std::vector<irr::core::vector3df>& rest, size_t n) {
        return (d.GetVertices()[n].Pos - rest[n]).getLength();
    }
    static std::vector<irr::core::vector3df> Positions(const CDistortAnimator& d) {
        std::vector<irr::core::vector3df> out;
        for (const auto& v : d.GetVertices())
            out.push_back(v.Pos);
        return out;
    }

    CPictureWidget* w = nullptr;
    boost::shared_ptr<CRecordingSprite> sprite;
};

TEST_F(DistortAnimator, GridIndicesTextureCoordinatesAndRestingPlaces) {
    auto d = Attach(3, 3);
    ASSERT_TRUE(d->HasMesh());
    EXPECT_EQ(d->GetAnimatorType(), 4);
    EXPECT_THROW(d->Clone(), Orv::XAbstractMethodCall);
    const std::vector<uint16_t> expected = {1, 3, 0, 1, 4, 3, 2, 4, 1, 2, 5, 4,
                                            4, 6, 3, 4, 7, 6, 5, 7, 4, 5, 8, 7};
    EXPECT_EQ(d->GetIndices(), expected);
    const auto& v = d->GetVertices();
    EXPECT_EQ(v[5].TCoords, irr::core::vector2df(0.75f, 0.625f));  // row 1, column 2
    EXPECT_EQ(v[6].TCoords, irr::core::vector2df(0.25f, 0.75f));   // row 2, column 0
    EXPECT_EQ(v[8].Pos, irr::core::vector3df(200.f, 150.f, 500.f));
    // The hit area holds the inner point; the edge stays where it is.
    EXPECT_EQ(d->GetWeights()[4], 1.f);
    EXPECT_EQ(d->GetWeights()[0], 0.f);

    d->Update(0);
    EXPECT_EQ(sprite->draws, 1);
    EXPECT_EQ(sprite->lastVertices, 9u);
    EXPECT_EQ(sprite->lastTriangles, 8u);
    EXPECT_EQ(v[0].Color, irr::video::SColor(255, 200, 150, 100));
}

TEST_F(DistortAnimator, WavesMovePointsInsideTheHitAreaOnly) {
    // A triangle click area: the bottom-right corner lies outside it.
    w->area = {{0.f, 0.f}, {100.f, 0.f}, {0.f, 100.f}};
    auto d = Attach(11, 11);  // points every 10 units
    const auto rest = Positions(*d);
    const size_t corner = 10 * 11 + 10;
    EXPECT_EQ(d->GetWeights()[corner], 0.f);
    EXPECT_EQ(d->GetWeights()[12], 1.f);
    d->AddEmitter(50.f, 50.f, 6.28f, 5.f, 1.f, 0, 0.1f);
    float largest = 0.f;
    for (uint64_t now = 0; now <= 2000; now += 50) {
        d->ComputePositions(now);
        EXPECT_EQ(d->GetVertices()[corner].Pos, rest[corner]) << now;
        for (size_t n = 0; n < rest.size(); ++n) {
            EXPECT_LE(Moved(*d, rest, n), 5.0001f);
            largest = std::max(largest, Moved(*d, rest, n));
        }
    }
    EXPECT_GT(largest, 4.9f);
    // Along the direction from the centre: the point (10, 10) moves on the diagonal.
    d->ComputePositions(0);  // phase 6.28 × (0 - 56.6 × 0.1)
    const irr::core::vector3df m = d->GetVertices()[12].Pos - rest[12];
    EXPECT_GT(m.getLength(), 0.1f);
    EXPECT_NEAR(m.X, m.Y, 1e-4f);
}

TEST_F(DistortAnimator, AttenuationAndDecay) {
    auto d = Attach(11, 11);
    const auto rest = Positions(*d);
    // At t = 0 and frequency 0 the cosine is 1: the amplitude itself.
    d->AddEmitter(0.f, 50.f, 0.f, 2.f, 10.f, 0, 0.1f);
    d->ComputePositions(0);
    EXPECT_NEAR(Moved(*d, rest, 5 * 11 + 5), 2.f * 10.f / 5.f, 1e-4f);  // 50 units away
    EXPECT_NEAR(Moved(*d, rest, 5 * 11 + 0), 0.f, 1e-4f);               // the centre stays
    EXPECT_NEAR(Moved(*d, rest, 4 * 11 + 0), 2.f * 10.f / 1.f, 1e-4f);  // 10 units: never below 1
    // A point 5 units away (a finer grid's point): the same A × 10 ÷ 1.
    auto fine = Attach(21, 21);
    const auto fineRest = Positions(*fine);
    fine->AddEmitter(0.f, 50.f, 0.f, 2.f, 10.f, 0, 0.1f);
    fine->ComputePositions(0);
    EXPECT_NEAR(Moved(*fine, fineRest, 10 * 21 + 1), 20.f, 1e-4f);

    auto decaying = Attach(11, 11);
    decaying->AddEmitter(50.f, 50.f, 0.f, 4.f, 1.f, 2000, 0.1f);
    const size_t n = 12;
    decaying->ComputePositions(0);
    EXPECT_NEAR(Moved(*decaying, rest, n), 4.f, 1e-4f);
    decaying->ComputePositions(1000);
    EXPECT_NEAR(Moved(*decaying, rest, n), 4.f * std::cos(0.f) * 0.5f, 1e-4f);
    decaying->ComputePositions(2000);
    EXPECT_NEAR(Moved(*decaying, rest, n), 0.f, 1e-4f);
    decaying->ComputePositions(9000);
    EXPECT_NEAR(Moved(*decaying, rest, n), 0.f, 1e-4f);
}

TEST_F(DistortAnimator, NothingDrawnWithoutAMeshOrWhileHidden) {
    auto oneRow = Attach(1, 8);
    EXPECT_FALSE(oneRow->HasMesh());
    EXPECT_TRUE(oneRow->Update(0));  // stays attached
    EXPECT_EQ(sprite->draws, 0);
    w->ClearRenderAnimators();

    auto d = Attach(4, 4);
    w->SetAlpha(2);
    d->Update(0);
    w->SetAlpha(255);
    w->SetVisible(false);
    d->Update(0);
    EXPECT_EQ(sprite->draws, 0);
    w->SetVisible(true);
    EXPECT_TRUE(d->Update(0));
    EXPECT_EQ(sprite->draws, 1);
    // A record duration ends it after its first update.
    d->duration = 100;
    EXPECT_FALSE(d->Update(0));

    // A widget without a picture gets no mesh and keeps the animator.
    w->SetSprite(boost::shared_ptr<Orv::ISprite>());
    auto bare = Attach(4, 4);
    EXPECT_FALSE(bare->HasMesh());
    EXPECT_TRUE(bare->Update(0));
}

// The mesh drawn by OpenGL: a 64 x 64 picture, red on the left half and blue
// on the right, on a widget at (32, 32) with a 5 x 5 grid (a point every 16
// pixels). The red/blue border runs through the middle column of points.
class DistortDraw : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        m_window.reset(new CGameWindow(*app, 128, 128));
        ASSERT_TRUE(m_window->Driver()) << "no OpenGL device (run under xvfb-run)";
        fs::create_directories(m_dir / "data/tex");
        ASSERT_EQ(0, OrvTest::RunProgram({"convert", "-size", "32x64", "xc:#ff0000", "-size", "32x64", "xc:#0000ff",
                                          "+append", "-strip", "png24:" + (m_dir / "data/tex/halves.png").string()}));
        boost::shared_ptr<Orv::CTextureInfo> info(new Orv::CTextureInfo(Orv::TPathTemplate("data/tex")));
        info->uid = Orv::GuidT<Orv::GUID_TEXTURE>(0, 0, 0, 1);
        info->file = "halves.png";
        info->rawsz = Generated::TSize(64, 64);
        info->format = Generated::Format_png;
        app->gameData.m_sceneTextures.Set(info->uid, info);

        w = scene->AddTop(Uid(1));
        w->SetPositionXY(32.f, 32.f);
        w->SetWidth(64.f);
        w->SetHeight(64.f);
        w->SetColor(Orv::TColor_t(255, 255, 255, 255));
        w->SetImage(info->uid);
        ASSERT_TRUE(w->GetSprite());
    }
    void TearDown() override {
        scene.reset();
        m_window.reset();
        CWidgetTest::TearDown();
    }

    // The scene drawn over black at scene time now, read back.
    OrvTest::TFrame Frame(uint64_t now) {
        irr::video::IVideoDriver* d = m_window->Driver();
        scene->clock = now;
        OrvTest::Begin2DFrame(d, kBlack);
        scene->UpdateAll();
        scene->DrawAll();
        OrvTest::TFrame f = OrvTest::ReadBackBuffer(d);
        d->endScene();
        return f;
    }

    const irr::video::SColor kBlack{255, 0, 0, 0}, kRed{255, 255, 0, 0}, kBlue{255, 0, 0, 255};
    std::unique_ptr<CGameWindow> m_window;
    Orv::CWidget* w = nullptr;
};

TEST_F(DistortDraw, TheMeshShowsThePictureAndItsWavesMoveItsInsideOnly) {
    // A hit area 8 pixels inside the widget: the inner points move, the
    // edge points hold the picture's outline.
    w->area = {{8.f, 8.f}, {56.f, 8.f}, {56.f, 56.f}, {8.f, 56.f}};
    auto d = boost::shared_ptr<CDistortAnimator>(new CDistortAnimator(5, 5));
    w->AddRenderAnimator(d);
    ASSERT_TRUE(d->HasMesh());

    // Without waves the mesh covers the widget exactly as its picture would.
    OrvTest::TFrame f = Frame(0);
    EXPECT_TRUE(OrvTest::Near(f.Pixel(36, 64), kRed));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(60, 64), kRed));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(68, 64), kBlue));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(92, 64), kBlue));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(28, 64), kBlack));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(100, 64), kBlack));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(64, 28), kBlack));

    // A still wave (frequency 0) from the left edge's middle pushes every
    // inner point 8 pixels away from it, fading out over one second: the
    // border's middle point moves from x = 64 to 72, while the edge points
    // stay.
    d->AddEmitter(0.f, 32.f, 0.f, 8.f, 1.f, 1000, 0.1f);
    f = Frame(0);
    EXPECT_TRUE(OrvTest::Near(f.Pixel(68, 64), kRed));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(76, 64), kBlue));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(66, 33), kBlue));    // the top edge's border point stays at 64
    EXPECT_TRUE(OrvTest::Near(f.Pixel(66, 95), kBlue));    // and the bottom edge's
    EXPECT_TRUE(OrvTest::Near(f.Pixel(100, 64), kBlack));  // the right edge stays at 96
    EXPECT_TRUE(OrvTest::Near(f.Pixel(28, 64), kBlack));

    // Half the decay: 4 pixels; the whole of it: the picture at rest again.
    f = Frame(500);
    EXPECT_TRUE(OrvTest::Near(f.Pixel(66, 64), kRed));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(70, 64), kBlue));
    f = Frame(1000);
    EXPECT_TRUE(OrvTest::Near(f.Pixel(60, 64), kRed));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(68, 64), kBlue));

    // Hidden, nothing is drawn.
    w->SetVisible(false);
    f = Frame(1000);
    EXPECT_TRUE(OrvTest::Near(f.Pixel(60, 64), kBlack));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(68, 64), kBlack));
}

} // namespace
