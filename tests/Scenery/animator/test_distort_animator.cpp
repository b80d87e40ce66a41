// The distort animator on a widget with a recording sprite: the mesh's
// indices and texture coordinates, the weights from the hit area, the wave
// displacement with attenuation and decay, and when nothing is drawn.
#include "Scenery/widget/WidgetTestSupport.h"

#include <cmath>

#include "Scenery/animator/DistortAnimator.h"
#include "resources/Sprite.h"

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

} // namespace
