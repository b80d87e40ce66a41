// Widgets drawn by a real OpenGL frame (run under xvfb-run).
#include "WidgetTestSupport.h"

#include <cmath>

#include "resources/Sprite.h"
#include "resources/TextureInfo.h"
#include "support/FrameCapture.h"
#include "support/Process.h"
#include "support/TestDevice.h"

namespace {

using namespace WidgetTest;
using OrvTest::Near;
using irr::video::SColor;
using Orv::CWidget;

class WidgetDraw : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        m_window.reset(new CGameWindow(*app, 128, 128));
        ASSERT_TRUE(m_window->Driver()) << "no OpenGL device (run under xvfb-run)";
        m_red = AddTexture(1, "red.png", SColor(255, 255, 0, 0));
        m_green = AddTexture(2, "green.png", SColor(255, 0, 255, 0));
        m_white = AddTexture(3, "white.png", SColor(255, 255, 255, 255));
    }
    void TearDown() override {
        scene.reset();
        m_window.reset();
        CWidgetTest::TearDown();
    }
    irr::video::IVideoDriver* Driver() { return app->device->getVideoDriver(); }

    // A 16 by 16 picture of one colour in the scene texture list.
    Orv::GuidT<Orv::GUID_TEXTURE> AddTexture(uint32_t n, const std::string& file, SColor c) {
        return AddPlainTexture(*app, m_dir, n, file, 16, 16, c);
    }

    CWidget* Picture(CWidget* parent, uint32_t n, float x, float y, const Orv::GuidT<Orv::GUID_TEXTURE>& tex) {
        CWidget* w = parent ? scene->AddChild(parent, Uid(n)) : scene->AddTop(Uid(n));
        w->SetPositionXY(x, y);
        w->SetWidth(16);
        w->SetHeight(16);
        w->SetColor(Orv::TColor_t(255, 255, 255, 255));
        w->SetImage(tex);
        return w;
    }

    // One frame of the scene over black, read back.
    void Frame() {
        irr::video::IVideoDriver* d = Driver();
        OrvTest::Begin2DFrame(d, SColor(255, 0, 0, 0));
        scene->UpdateAll();
        scene->DrawAll();
        m_frame = OrvTest::ReadBackBuffer(d);
        d->endScene();
    }
    SColor Pixel(int x, int y) const { return m_frame.Pixel(x, y); }
    irr::video::SMaterial& Material(CWidget* w) {
        return dynamic_cast<Orv::CSpriteBase&>(*w->GetSprite()).GetMaterial();
    }

    Orv::GuidT<Orv::GUID_TEXTURE> m_red, m_green, m_white;
    std::unique_ptr<CGameWindow> m_window;
    OrvTest::TFrame m_frame;
};

const SColor kBlack(255, 0, 0, 0), kRed(255, 255, 0, 0), kGreen(255, 0, 255, 0);

TEST_F(WidgetDraw, PositionAndParentTransform) {
    Picture(nullptr, 1, 20, 30, m_red);
    CWidget* parent = scene->AddTop(Uid(2));
    parent->SetPositionXY(60, 60);
    parent->SetColor(Orv::TColor_t(255, 255, 255, 255));
    CWidget* child = Picture(parent, 3, 5, 5, m_green);
    Frame();
    EXPECT_TRUE(Near(Pixel(28, 38), kRed));
    EXPECT_TRUE(Near(Pixel(18, 38), kBlack));
    EXPECT_TRUE(Near(Pixel(37, 38), kBlack));
    EXPECT_TRUE(Near(Pixel(72, 72), kGreen));
    EXPECT_TRUE(Near(Pixel(63, 72), kBlack));

    // Moving the parent moves the child; an invisible parent hides it.
    parent->SetPositionXY(90, 60);
    Frame();
    EXPECT_TRUE(Near(Pixel(72, 72), kBlack));
    EXPECT_TRUE(Near(Pixel(102, 72), kGreen));
    parent->SetVisible(false);
    Frame();
    EXPECT_TRUE(Near(Pixel(102, 72), kBlack));
    (void)child;
}

TEST_F(WidgetDraw, AlphaInheritanceAndTheAlphaFloor) {
    CWidget* parent = scene->AddTop(Uid(1));
    parent->SetColor(Orv::TColor_t(255, 255, 255, 128));
    CWidget* inherits = Picture(parent, 2, 10, 10, m_white);
    inherits->i_alpha = true;
    Picture(parent, 3, 40, 10, m_white);  // own alpha only
    CWidget* faint = Picture(nullptr, 4, 70, 10, m_white);
    faint->SetAlpha(2);
    CWidget* three = Picture(nullptr, 5, 100, 10, m_white);
    three->SetAlpha(3);
    Frame();
    EXPECT_TRUE(Near(Pixel(18, 18), SColor(255, 128, 128, 128), 2));
    EXPECT_TRUE(Near(Pixel(48, 18), SColor(255, 255, 255, 255)));
    EXPECT_TRUE(Near(Pixel(78, 18), kBlack, 0));
    EXPECT_TRUE(Near(Pixel(108, 18), SColor(255, 3, 3, 3), 1));
}

TEST_F(WidgetDraw, AlphaTestFromAlpha253) {
    CWidget* w = Picture(nullptr, 1, 10, 10, m_red);
    struct {
        uint8_t alpha;
        Orv::EBlendingMode blend;
        irr::video::E_MATERIAL_TYPE material;
        int red;  // the pixel's red level
    } cases[] = {
        {253, Orv::NORMAL, irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL, 255},
        {255, Orv::NORMAL, irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL, 255},
        {252, Orv::NORMAL, irr::video::EMT_ONETEXTURE_BLEND, 252},
        {255, Orv::LIGHTEN, irr::video::EMT_ONETEXTURE_BLEND, 255},
        {255, Orv::BLEND_OPAQUE, irr::video::EMT_SOLID, 255},
    };
    for (const auto& c : cases) {
        w->SetAlpha(c.alpha);
        w->SetBlendingMode(c.blend);
        Frame();
        EXPECT_EQ(Material(w).MaterialType, c.material) << int(c.alpha) << " " << c.blend;
        EXPECT_NEAR(Pixel(18, 18).getRed(), c.red, 1) << int(c.alpha) << " " << c.blend;
    }
}

TEST_F(WidgetDraw, FilteringFollowsTheWidgetsState) {
    CWidget* w = Picture(nullptr, 1, 10, 10, m_red);
    app->GetConfig().fullscreen = true;
    Frame();
    EXPECT_TRUE(Material(w).TextureLayer[0].BilinearFilter);  // auto in full screen
    app->GetConfig().fullscreen = false;
    Frame();
    EXPECT_FALSE(Material(w).TextureLayer[0].BilinearFilter);  // auto, windowed, still
    auto spin = boost::shared_ptr<CProbeAnimator>(new CProbeAnimator(100, "", 3));
    w->AddAnimator(spin);
    Frame();
    EXPECT_TRUE(Material(w).TextureLayer[0].BilinearFilter);
    w->ClearAnimators();
    w->SetScaleXY(1.5f, 1.f);
    Frame();
    EXPECT_TRUE(Material(w).TextureLayer[0].BilinearFilter);
    w->SetScaleXY(1.f, 1.f);
    w->tex_filter = Generated::TextureFilteringMode_true;
    w->i_tex_filter = false;
    Frame();
    EXPECT_TRUE(Material(w).TextureLayer[0].BilinearFilter);
    // A child takes its parent's setting while it inherits.
    CWidget* c = Picture(w, 2, 20, 0, m_green);
    Frame();
    EXPECT_EQ(c->tex_filter, Generated::TextureFilteringMode_true);
    EXPECT_TRUE(Material(c).TextureLayer[0].BilinearFilter);
}

TEST_F(WidgetDraw, RolloverImageUnderThePointer) {
    CWidget* w = Picture(nullptr, 1, 10, 10, m_red);
    w->SetRollImage(m_green);
    w->SetClickable(true);
    app->mouse[0] = 15;
    app->mouse[1] = 15;
    Frame();
    EXPECT_TRUE(Near(Pixel(18, 18), kGreen));
    app->mouse[0] = 100;
    Frame();
    EXPECT_TRUE(Near(Pixel(18, 18), kRed));

    // Not clickable, dragging, or a scene of another on the pop-up or the
    // dialog layer: no rollover.
    app->mouse[0] = 15;
    w->SetClickable(false);
    Frame();
    EXPECT_TRUE(Near(Pixel(18, 18), kRed));
    w->SetClickable(true);
    app->dragging = true;
    Frame();
    EXPECT_TRUE(Near(Pixel(18, 18), kRed));
    app->dragging = false;
    CTestScene box(Orv::POPUPS);
    app->layers[Orv::POPUPS] = &box;
    Frame();
    EXPECT_TRUE(Near(Pixel(18, 18), kRed));
    app->layers[Orv::POPUPS] = scene.get();  // its own scene up there holds nothing back
    Frame();
    EXPECT_TRUE(Near(Pixel(18, 18), kGreen));
    app->layers[Orv::POPUPS] = nullptr;
    CTestScene dialog(Orv::DIALOG);
    app->layers[Orv::DIALOG] = &dialog;
    Frame();
    EXPECT_TRUE(Near(Pixel(18, 18), kRed));
    app->layers[Orv::DIALOG] = nullptr;

    // An image GUID no list knows keeps the previous sprite.
    w->SetImage(Orv::GuidT<Orv::GUID_TEXTURE>(9, 9, 9, 9));
    app->mouse[0] = 100;
    Frame();
    EXPECT_TRUE(Near(Pixel(18, 18), kRed));
}

// Widgets showing one picture draw it from one texture, which stays while
// any of them is left and leaves the driver with the last; a widget made
// after that decodes the picture anew.
TEST_F(WidgetDraw, WidgetsOfOnePictureShareOneTextureThatGoesWithTheLast) {
    const std::string redPath = "data/tex/red.png";
    auto texturesNamed = [&](const std::string& name) {
        int n = 0;
        for (irr::u32 i = 0; i < Driver()->getTextureCount(); ++i)
            if (name == Driver()->getTextureByIndex(i)->getName().getPath().c_str())
                ++n;
        return n;
    };
    const irr::u32 before = Driver()->getTextureCount();
    CWidget* a = Picture(nullptr, 1, 10, 10, m_red);
    CWidget* b = Picture(nullptr, 2, 60, 60, m_red);
    CWidget* g = Picture(nullptr, 3, 100, 10, m_green);
    ASSERT_TRUE(a->GetSprite() && b->GetSprite() && g->GetSprite());
    EXPECT_EQ(a->GetSprite()->GetTexture(), b->GetSprite()->GetTexture());
    EXPECT_NE(a->GetSprite()->GetTexture(), g->GetSprite()->GetTexture());
    EXPECT_EQ(texturesNamed(redPath), 1);
    EXPECT_EQ(Driver()->getTextureCount(), before + 2);
    EXPECT_EQ(b->GetSprite()->GetWidth(), 16u);
    Frame();
    EXPECT_TRUE(Near(Pixel(18, 18), kRed));
    EXPECT_TRUE(Near(Pixel(68, 68), kRed));
    EXPECT_TRUE(Near(Pixel(108, 18), kGreen));

    // The first user goes: the other still draws the picture.
    scene->GetWidgets().Remove(a, true);
    EXPECT_EQ(texturesNamed(redPath), 1);
    Frame();
    EXPECT_TRUE(Near(Pixel(18, 18), kBlack));
    EXPECT_TRUE(Near(Pixel(68, 68), kRed));

    // The last goes, and the texture with it.
    b->SetImage(Orv::GuidT<Orv::GUID_TEXTURE>());
    EXPECT_EQ(texturesNamed(redPath), 0);
    EXPECT_EQ(Driver()->getTextureCount(), before + 1);

    // A new user that shows makes it anew at once, not inside the frame
    // that first draws it.
    CWidget* c = Picture(nullptr, 4, 30, 90, m_red);
    EXPECT_EQ(texturesNamed(redPath), 1);
    Frame();
    EXPECT_EQ(texturesNamed(redPath), 1);
    EXPECT_TRUE(Near(Pixel(38, 98), kRed));
    EXPECT_TRUE(Near(Pixel(68, 68), kBlack));
    scene->GetWidgets().Remove(c, true);
    EXPECT_EQ(texturesNamed(redPath), 0);
}

// A picture stored as an uncompressed DDS file (no FourCC; ImageMagick's
// output) gives a texture without a picture: the widget draws its quad
// untextured, in its own colour, neither the file's pixels nor nothing.
TEST_F(WidgetDraw, UncompressedDdsPictureDrawsItsQuadUntextured) {
    ASSERT_EQ(OrvTest::RunProgram({"convert", "-size", "16x16", "xc:blue", "-define", "dds:compression=none",
                                   (m_dir / "data/tex/plain.dds").string()}),
              0);
    boost::shared_ptr<Orv::CTextureInfo> info(new Orv::CTextureInfo(Orv::TPathTemplate("data/tex")));
    info->uid = Orv::GuidT<Orv::GUID_TEXTURE>(0, 0, 0, 9);
    info->file = "plain.dds";
    info->rawsz = Generated::TSize(16, 16);
    app->gameData.m_sceneTextures.Set(info->uid, info);
    CWidget* w = Picture(nullptr, 1, 20, 30, info->uid);
    w->SetColor(Orv::TColor_t(255, 128, 0, 255));
    ASSERT_TRUE(w->GetSprite() && w->GetSprite()->IsValid());
    Frame();
    const SColor orange(255, 255, 128, 0);
    EXPECT_TRUE(Near(Pixel(20, 30), orange));
    EXPECT_TRUE(Near(Pixel(28, 38), orange));
    EXPECT_TRUE(Near(Pixel(35, 45), orange));
    EXPECT_TRUE(Near(Pixel(19, 38), kBlack));
    EXPECT_TRUE(Near(Pixel(36, 38), kBlack));
}

TEST_F(WidgetDraw, ClippedWidgetShowsOnlyItsCutAndKeepsFiniteCoordinates) {
    CWidget* window = scene->AddTop(Uid(1), "window");
    for (auto p : {Orv::TVec2f(0, 0), Orv::TVec2f(24, 0), Orv::TVec2f(24, 40), Orv::TVec2f(0, 40)})
        window->AddPointToClickArea(p);
    window->SetPositionXY(10, 10);
    CWidget* w = Picture(nullptr, 2, 20, 20, m_red);
    w->SetClipWidget("window");
    w->InvalidateMatrix();
    Frame();
    EXPECT_TRUE(Near(Pixel(30, 30), kRed));
    EXPECT_TRUE(Near(Pixel(26, 22), kRed));
    EXPECT_TRUE(Near(Pixel(34, 30), kRed, 3) || Near(Pixel(34, 30), kBlack, 3));
    EXPECT_TRUE(Near(Pixel(35, 30), kBlack));

    // Turned by 45 degrees, p0 and p1 share a vertical line.
    w->SetPivotXY(8, 8);
    w->SetAngle(45);
    Frame();
    for (const auto& v : w->GetScreenPolygon().vertices) {
        EXPECT_TRUE(std::isfinite(v.TCoords.X));
        EXPECT_TRUE(std::isfinite(v.TCoords.Y));
    }
}

} // namespace
