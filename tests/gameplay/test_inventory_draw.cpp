// Item widgets drawn by OpenGL under Xvfb: clipping at the strip's frame,
// drawn anyway while dragged, the shadow at (3, 3), a group's count, and
// no strips over a hidden-object scene.
#include "InventoryTestSupport.h"
#include "Scenery/scene/GameScene.h"
#include "resources/BitmapFont.h"
#include "resources/Sprite.h"
#include "resources/TextureInfo.h"
#include "support/FrameCapture.h"
#include "support/Process.h"

using namespace InvTest;
using irr::video::SColor;

namespace {

const SColor kBackground(255, 90, 90, 90);

class InventoryDraw : public ::testing::Test {
protected:
    void SetUp() override {
        WriteItemFixture(base);
        // The count's font, made by our font tool.
        ASSERT_EQ(0, OrvTest::RunProgram({std::string(ORV_SOURCE_DIR) + "/tools/make-font/make-font", "--ttf",
                                          "DejaVuSans-Bold.ttf", "--size", "16", "--name", "arial16_en", "--chars",
                                          "0123456789/", "--out", base.Path() + "/data/fonts"}));
        bench.reset(new TBench(base.Path(), 500.f, irr::video::EDT_OPENGL));
        ASSERT_TRUE(bench->app.device) << "no OpenGL device (run under xvfb-run)";
        OrvTest::SetGameTextureFlags(Driver());
        Orv::CFontManager::LoadFont("arial16_en");
        game.scenetype = Generated::SceneType_none;
        bench->app.layers[Orv::SCENE] = &game;
    }
    void TearDown() override {
        if (bench)
            bench->app.layers[Orv::SCENE] = nullptr;
        Orv::CFontManager::Clear();
        bench.reset();
    }
    irr::video::IVideoDriver* Driver() { return bench->app.device->getVideoDriver(); }

    // Two frames of the strip's frame (the shadow follows the quad of the
    // previous update); the second is read back.
    OrvTest::TFrame Frame() {
        OrvTest::TFrame f;
        for (int i = 0; i < 2; ++i) {
            OrvTest::Begin2DFrame(Driver(), kBackground);
            bench->ui.frame->Draw(1);
            if (i == 1)
                f = OrvTest::ReadBackBuffer(Driver());
            Driver()->endScene();
        }
        return f;
    }
    static int CountWhite(const OrvTest::TFrame& f, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += f.Pixel(x, y).getRed() > 220 && f.Pixel(x, y).getGreen() > 220 && f.Pixel(x, y).getBlue() > 220;
        return n;
    }

    OrvTest::TTempFolder base;
    std::unique_ptr<TBench> bench;
    Orv::CBaseGameScene game;
};

} // namespace

TEST_F(InventoryDraw, ClippedAtTheFrameUnlessDragged) {
    Orv::CInventoryItemWidget* w = bench->Inv().AddItem(I(OILCAN), false, false);
    ASSERT_TRUE(w);
    // Slot 0 at strip (1, 1): the cell from (101, 681), 50 square.
    OrvTest::TFrame f = Frame();
    EXPECT_TRUE(OrvTest::Near(f.Pixel(126, 706), ItemColour(OILCAN)));
    // The shadow: the quad moved by (3, 3), black, under the picture.
    EXPECT_TRUE(OrvTest::Near(f.Pixel(152, 732), SColor(255, 0, 0, 0)));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(156, 736), kBackground));

    // One pixel outside the frame's left edge: not drawn.
    bench->ui.strip->SetX(-2.f);
    f = Frame();
    EXPECT_TRUE(OrvTest::Near(f.Pixel(124, 706), kBackground));
    bench->ui.strip->SetX(-1.f);
    f = Frame();
    EXPECT_TRUE(OrvTest::Near(f.Pixel(125, 706), ItemColour(OILCAN)));

    // Dragged, it is drawn wherever it is.
    bench->ui.strip->SetX(-300.f);
    bench->host.dragged = w;
    w->SetPositionXY(301.f, -200.f);  // the cell from (101, 481)
    f = Frame();
    EXPECT_TRUE(OrvTest::Near(f.Pixel(126, 506), ItemColour(OILCAN)));
    bench->host.dragged = nullptr;
    f = Frame();
    EXPECT_TRUE(OrvTest::Near(f.Pixel(126, 506), kBackground));
}

TEST_F(InventoryDraw, GroupCountUnlessFlying) {
    bench->Inv().AddItem(I(COINS), false, false);
    auto* w = dynamic_cast<Orv::CNumericInvItemWidget*>(bench->Inv().FindItemWidget(I(COINS)));
    ASSERT_TRUE(w);
    w->SetCount(2, 4);
    EXPECT_EQ("2/4", w->GetCountText());
    // The count starts at the local point (10, -3): screen (111, 678).
    OrvTest::TFrame f = Frame();
    EXPECT_GT(CountWhite(f, 105, 670, 160, 705), 20);
    w->SetFlying(true);
    f = Frame();
    EXPECT_EQ(0, CountWhite(f, 105, 670, 160, 705));
}

TEST_F(InventoryDraw, NoStripsOverAHiddenObjectScene) {
    bench->Inv().AddItem(I(OILCAN), false, false);
    for (auto type : {Generated::SceneType_ho, Generated::SceneType_pocket}) {
        game.scenetype = type;
        OrvTest::TFrame f = Frame();
        EXPECT_TRUE(OrvTest::Near(f.Pixel(126, 706), type == Generated::SceneType_ho ? kBackground : ItemColour(OILCAN)))
            << type;
    }
}

// Thirty slots, each of three items held ten times: every slot has its own
// cell, the frame shows the six cells inside it, and scrolling brings the
// next ones in, up to the last.
TEST_F(InventoryDraw, ARowLongerThanTheFrameShowsItsWindowAndScrolls) {
    const std::vector<unsigned> items = {OILCAN, KEY, VASE_A};
    const int slots = 30;
    bench->HoldRow(items, slots);
    for (int scroll : {0, 1, 2, 25}) {
        while (bench->ui.strip->GetScrollIndex() > -scroll)
            bench->ui.strip->ScrollRight(false);
        ASSERT_EQ(-scroll, bench->ui.strip->GetScrollIndex());
        OrvTest::TFrame f = Frame();
        // Cell c of the frame (c = 6 lies beyond its right edge) holds slot c + scroll.
        for (int c = 0; c <= 6; ++c) {
            const int slot = c + scroll;
            const SColor want = c < 6 && slot < slots ? ItemColour(items[size_t(slot) % items.size()]) : kBackground;
            EXPECT_TRUE(OrvTest::Near(f.Pixel(126 + 89 * c, 706), want)) << "scroll " << scroll << " cell " << c;
        }
    }
}
