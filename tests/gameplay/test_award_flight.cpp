// The item a click quest gives, as OpenGL draws it under Xvfb: the real
// application with its quest engine, the real interface scene and strips,
// the hall with the clicked lamp, the clocks driven by hand. The lamp fades
// and shrinks towards the size of a cell in 400 ms; the item shows on the
// lamp's middle (not at its cell), flies along its path and lands in its
// cell.
#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include "InventoryTestSupport.h"
#include "app/Application.h"
#include "data/BezierPath.h"
#include "data/Quest.h"
#include "platform/Random.h"
#include "bindings/ScriptModules.h"
#include "support/EnvGuard.h"
#include "support/FrameCapture.h"
#include "support/TempFolder.h"

using namespace InvTest;
using irr::video::SColor;
using Orv::TVec2f;

namespace {

const char* const kHall = "5a3e0002-0000-4000-8000-000000000002";
const char* const kLamp = "3d000002-0000-4000-8000-0000000000c1";
const char* const kLampTexture = "7e170002-0000-4000-8000-0000000000c1";
const char* const kQuest = "0c0a0000-0000-4000-8000-0000000000c1";
const SColor kBackground(255, 90, 90, 90);
const SColor kLampColour(255, 220, 40, 40);
const uint32_t kSeed = 11;
// The lamp: 100 x 100 at (600, 300); its middle.
const TVec2f kLampCentre(650.f, 350.f);
// Slot 0 of the strip at (100, 680): the cell from (101, 681), 50 square.
const TVec2f kCellCentre(126.f, 706.f);

// The application over the fixture, drawing into the test's window.
class CAwardApp : public Orv::CApplication {
public:
    explicit CAwardApp(irr::video::IVideoDriver* driver)
        : Orv::CApplication(L"Test", "QuillmoorGame", "Brackwater", ""), m_testDriver(driver) {
        SetScriptModules(Orv::Scripting::BuiltinModules());
    }
    irr::video::IVideoDriver* GetVideoDriver() override { return m_testDriver; }
    void LoadQuests() override { Orv::Quest::LoadQuests("data/locations/KESTRA"); }

    void Press(float x, float y) {
        Orv::TInputEvent e;
        e.type = Orv::MOUSE_MOVE;
        e.x = x;
        e.y = y;
        OnInput(e);
        e.type = Orv::LMOUSE_DOWN;
        OnInput(e);
    }
    // One frame of every layer, read back before the buffers swap. With
    // ORV_AWARD_SHOT=prefix each frame is kept as prefix-<game time>.png.
    OrvTest::TFrame Frame() {
        OrvTest::Begin2DFrame(m_testDriver, kBackground);
        DrawFrame();
        OrvTest::TFrame f = OrvTest::ReadBackBuffer(m_testDriver);
        m_testDriver->endScene();
        if (const char* prefix = std::getenv("ORV_AWARD_SHOT")) {
            irr::video::IImage* image = m_testDriver->createImage(
                irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(f.width, f.height));
            for (unsigned y = 0; y < f.height; ++y)
                for (unsigned x = 0; x < f.width; ++x)
                    image->setPixel(x, y, f.Pixel(int(x), int(y)));
            m_testDriver->writeImageToFile(image, (std::string(prefix) + "-" + std::to_string(GetTime()) + ".png").c_str());
            image->drop();
        }
        return f;
    }

private:
    irr::video::IVideoDriver* m_testDriver;
};

void WritePicture(const std::string& path, unsigned side, SColor colour) {
    OrvTest::CTestDevice device(irr::video::EDT_NULL, 64, 64);
    irr::video::IVideoDriver* d = device.Get()->getVideoDriver();
    irr::video::IImage* image = d->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(side, side));
    image->fill(colour);
    d->writeImageToFile(image, path.c_str());
    image->drop();
}

void WriteAwardFixture(const OrvTest::TTempFolder& base) {
    WriteItemFixture(base);
    base.Write("scripts/pystartup.py", "");
    WriteInterfaceWithStrips(base);
    base.Write("scripts/UI_INV.py", "class UI_INV:\n    def __init__(self, layer):\n        pass\n");
    base.Write("data/locations/KESTRA/HALL/scene.xml", std::string("<Scene uid=\"") + kHall + "\" scenetype=\"none\"/>");
    base.Write("data/locations/KESTRA/HALL/widgets.xml",
               std::string("<Scene><Widget uid=\"") + kLamp +
                   "\" id=\"lamp\" xy=\"600;300\" size=\"100;100\" rgba=\"255;255;255;255\" vis=\"True\" cli=\"True\" img=\"" +
                   kLampTexture + "\"/></Scene>");
    base.Write("data/locations/KESTRA/HALL/tex/textures.xml",
               std::string("<Scene><Texture uid=\"") + kLampTexture +
                   "\" file=\"lamp.png\" rawsz=\"100;100\" format=\"png\"/></Scene>");
    WritePicture(base.Path() + "/data/locations/KESTRA/HALL/tex/lamp.png", 100, kLampColour);
    base.Write("scripts/KESTRA_HALL.py", "class KESTRA_HALL:\n    def __init__(self, layer):\n        pass\n");
    base.Write("data/locations/KESTRA/quests/lamp.xml",
               std::string("<Quest uid=\"") + kQuest + "\" id=\"take the key\" vis=\"True\" scene=\"" + kHall +
                   "\" obj=\"click\" objparam=\"" + kLamp + "\" award=\"" + IText(KEY) + "\"/>");
}

// The key's colour drawn over the grey background at some alpha: green well
// above red and blue (the lamp is red, the background grey).
bool IsKey(SColor c) { return c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40; }

// The middle of the key's pixels in the frame; (-1, -1) with none.
TVec2f KeyCentre(const OrvTest::TFrame& f, int* count = nullptr) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < int(f.height); ++y)
        for (int x = 0; x < int(f.width); ++x)
            if (IsKey(f.Pixel(x, y))) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    if (count)
        *count = n;
    return n ? TVec2f(float(sx / n), float(sy / n)) : TVec2f(-1.f, -1.f);
}

// The lamp's colour at alpha a over the background.
SColor LampAt(float a) {
    auto mix = [a](int lamp, int bg) { return int(std::lround(lamp * a + bg * (1.f - a))); };
    return SColor(255, mix(kLampColour.getRed(), kBackground.getRed()), mix(kLampColour.getGreen(), kBackground.getGreen()),
                  mix(kLampColour.getBlue(), kBackground.getBlue()));
}

} // namespace

TEST(AwardFlight, ClickedObjectFadesAndTheItemFliesFromItsMiddleToItsCell) {
    OrvTest::TTempFolder base;
    WriteAwardFixture(base);
    ASSERT_EQ(0, OrvTest::RunInChild([&] {
        OrvTest::CTempDir home("orv_award_home");
        OrvTest::CEnvGuard env;
        env.Set("HOME", home.Path());
        env.Set("XDG_DATA_HOME", home.Path() + "/share");
        ASSERT_EQ(0, chdir(base.Path().c_str()));
        OrvTest::CTestDevice device(irr::video::EDT_OPENGL, 1366, 768);
        ASSERT_TRUE(device.Get()) << "no OpenGL device (run under xvfb-run)";
        irr::video::IVideoDriver* driver = device.Driver();
        OrvTest::SetGameTextureFlags(driver);
        Orv::CSpriteBase::InitStatics(driver);
        {
            CAwardApp app(driver);
            app.SetBaseDirectory(base.Path());
            app.SetScreenSize(1366, 768);
            app.SetFadeValue(0.f);
            ASSERT_TRUE(app.ChangeSceneNow(Orv::UI, "ui/inv"));
            ASSERT_TRUE(app.ChangeSceneNow(Orv::SCENE, "kestra/hall"));
            Orv::Quest::CQuestEngine& quests = app.GetSavedGame()->GetQuestEngine();
            quests.CheckQuests();
            const auto quest = Orv::StringToGuid<Orv::GUID_QUEST>(kQuest);
            ASSERT_TRUE(quests.IsQuestActive(quest));

            OrvTest::TFrame f = app.Frame();
            EXPECT_TRUE(OrvTest::Near(f.Pixel(605, 305), kLampColour));

            Orv::InitRandomWithSeed(kSeed);
            app.Press(kLampCentre.X, kLampCentre.Y);
            ASSERT_TRUE(quests.IsQuestCompleted(quest));
            ASSERT_TRUE(app.GetSavedGame()->GetInventory().HasItem(I(KEY)));
            Orv::IWidget* lamp = app.GetScene(Orv::SCENE)->FindWidget(Orv::StringToGuid<Orv::GUID_WIDGET>(kLamp));
            ASSERT_TRUE(lamp);
            EXPECT_FALSE(lamp->GetClickable());
            EXPECT_TRUE(lamp->GetVisible());

            // 100 ms: the lamp at alpha 0.75, 87.5 wide around its middle;
            // the key not yet shown anywhere.
            app.Update(100);
            f = app.Frame();
            EXPECT_TRUE(OrvTest::Near(f.Pixel(650, 350), LampAt(0.75f), 4));
            EXPECT_TRUE(OrvTest::Near(f.Pixel(608, 308), LampAt(0.75f), 4));
            EXPECT_TRUE(OrvTest::Near(f.Pixel(604, 304), kBackground));
            int n = 0;
            KeyCentre(f, &n);
            EXPECT_EQ(0, n);

            // 300 ms: the lamp (62.5 wide) under the key, which sits on the
            // lamp's middle at 1.6 times its 50 pixel cell; its cell empty.
            app.Update(200);
            f = app.Frame();
            EXPECT_TRUE(OrvTest::Near(f.Pixel(604, 304), kBackground));
            TVec2f at = KeyCentre(f, &n);
            EXPECT_NEAR(kLampCentre.X, at.X, 1.f);
            EXPECT_NEAR(kLampCentre.Y, at.Y, 1.f);
            EXPECT_NEAR(80 * 80, n, 80 * 4 + 4);
            EXPECT_TRUE(OrvTest::Near(f.Pixel(126, 706), kBackground)) << "the key shows at its cell";

            // The flight from 400 to 1200 ms along the fly path from the
            // lamp's middle to the cell's, in the strip's coordinates (the
            // generator as the flight found it).
            Orv::InitRandomWithSeed(kSeed);
            Orv::CBezierPath path;
            const TVec2f strip(100.f, 680.f);
            path.BuildFlyPath(kLampCentre - strip, kCellCentre - strip, irr::core::rectf(-100.f, -680.f, 1266.f, 88.f));
            struct TMoment {
                uint64_t step;  // from the moment before
                float t;        // the path's parameter
            };
            for (const TMoment& m : {TMoment{300, 0.25f}, TMoment{200, 0.5f}, TMoment{200, 0.75f}}) {
                app.Update(m.step);
                f = app.Frame();
                float angle = 0.f;
                const TVec2f want = path.GetPoint(m.t, angle) + strip;
                at = KeyCentre(f, &n);
                EXPECT_GT(n, 20) << m.t;
                EXPECT_NEAR(want.X, at.X, 2.f) << m.t;
                EXPECT_NEAR(want.Y, at.Y, 2.f) << m.t;
            }
            // The lamp is gone from the picture.
            EXPECT_TRUE(OrvTest::Near(f.Pixel(650, 350), kBackground) || IsKey(f.Pixel(650, 350)));
            EXPECT_TRUE(OrvTest::Near(f.Pixel(630, 330), kBackground));

            // Landed: the key fills its cell, at its own size.
            app.Update(400);
            f = app.Frame();
            at = KeyCentre(f, &n);
            EXPECT_NEAR(kCellCentre.X, at.X, 1.f);
            EXPECT_NEAR(kCellCentre.Y, at.Y, 1.f);
            EXPECT_TRUE(OrvTest::Near(f.Pixel(126, 706), ItemColour(KEY)));
            EXPECT_TRUE(OrvTest::Near(f.Pixel(650, 350), kBackground));
            EXPECT_TRUE(OrvTest::Near(f.Pixel(630, 330), kBackground));
        }
        Orv::ReleaseAllTextures();
    }));
}
