// The frame draw's deferred pass (widgets drawn after the interface layer)
// and its hover changes, with real engine scenes and widgets on the layers;
// a pop-up that holds the pointer, seen in the pixels of a real frame.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "AppTestSupport.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/MessageBoxScene.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "resources/ResourcePack.h"
#include "resources/Sprite.h"
#include "resources/TextureInfo.h"
#include "support/FrameCapture.h"
#include "support/TestDevice.h"

using namespace apptest;

namespace {

// A widget that records its draws and hover events, hovers when told to and
// can ask to be drawn after the interface layer.
class CProbeWidget : public Orv::CWidget {
public:
    CProbeWidget(Orv::IScene* scene, const std::string& name, std::vector<std::string>& log)
        : Orv::CWidget(scene, nullptr, ""), m_name(name), m_log(log) {
        uid = Orv::GuidT<Orv::GUID_WIDGET>(0x100, 0, 0, static_cast<uint32_t>(std::hash<std::string>()(name)));
    }
    void Draw(uint64_t now) override {
        auto* app = dynamic_cast<Orv::CApplication*>(Orv::g_Application);
        if (afterUi && now != 0) {
            Orv::TWidgetRef ref;
            ref.Assign(this);
            app->GetDrawAfterUiList().push_back(ref);
            return;
        }
        m_log.push_back("draw " + m_name + (now == 0 ? " (deferred)" : ""));
        if (hover)
            app->GetHoveredWidget().Assign(this);
    }
    void OnMouseEnter() override { m_log.push_back("enter " + m_name); }
    void OnMouseLeave() override { m_log.push_back("leave " + m_name); }
    float GetAlphaF() override { return alphaF; }

    bool afterUi = false;
    bool hover = false;
    float alphaF = 1.f;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// Engine scenes, each with one probe widget named after its scene: game
// scenes, except that one named ".../box" is a plain scene (a message box).
class CProbeApp : public TestApp {
public:
    boost::shared_ptr<Orv::IScene> CreateGameScene(const std::string& name, int layer) override {
        const bool box = name.find("box") != std::string::npos;
        boost::shared_ptr<Orv::CBaseScene> scene =
            box ? boost::make_shared<Orv::CBaseScene>() : boost::make_shared<Orv::CBaseGameScene>();
        InitScene(scene, name, layer);
        auto* w = new CProbeWidget(scene.get(), name, draws);
        scene->GetWidgets().GetDrawList().push_back(w);
        scene->GetWidgets().Add(w);
        probes[name] = w;
        return scene;
    }
    std::vector<std::string> draws;
    std::map<std::string, CProbeWidget*> probes;
};

// Loads the scenes (the main one through its fade-out) and clears the log.
void Load(CProbeApp& app, const std::vector<std::pair<int, std::string>>& scenes) {
    for (const auto& s : scenes)
        app.ChangeScene(s.first, s.second);
    app.Update(16);
    app.Render();
    app.Update(400);
    app.Render();
    app.draws.clear();
}

// The hover events logged so far (every entry but the draws).
std::vector<std::string> HoverEvents(const CProbeApp& app) {
    std::vector<std::string> out;
    for (const auto& e : app.draws)
        if (e.rfind("draw", 0) != 0)
            out.push_back(e);
    return out;
}

Orv::TInputEvent PointerAt(float x, float y) {
    Orv::TInputEvent e;
    e.type = Orv::MOUSE_MOVE;
    e.x = x;
    e.y = y;
    return e;
}

// A real OpenGL window (run under xvfb-run) whose driver the sprites draw
// with; its textures go before it does.
class CWindow {
public:
    CWindow() {
        if (!m_device.Get())
            return;
        OrvTest::SetGameTextureFlags(Driver());
        Orv::CSpriteBase::InitStatics(Driver());
    }
    ~CWindow() {
        if (m_device.Get())
            Orv::ReleaseAllTextures();
    }
    irr::IrrlichtDevice* Get() const { return m_device.Get(); }
    irr::video::IVideoDriver* Driver() const { return m_device.Driver(); }

private:
    OrvTest::CTestDevice m_device{irr::video::EDT_OPENGL, 128, 128};
};

// The engine application drawing into that window from pictures in a game
// folder: game scenes from its own factory, pop-ups from the engine's class
// table.
class CWindowApp : public TestApp {
public:
    CWindowApp(CWindow& window, const std::string& folder)
        : m_window(window), m_pack(new Orv::Internal::CFileSystemResourcePack(folder)), m_folder(folder) {}
    Orv::CGameData* GetGameData() override { return &m_data; }
    Orv::IResourcePack* GetResourcePack() override { return m_pack.get(); }
    irr::video::IVideoDriver* GetVideoDriver() override { return m_window.Driver(); }
    irr::IrrlichtDevice* GetDevice() override { return m_window.Get(); }
    boost::shared_ptr<Orv::IScene> CreateGameScene(const std::string& name, int layer) override {
        boost::shared_ptr<Orv::CBaseScene> scene = boost::make_shared<Orv::CBaseGameScene>();
        InitScene(scene, name, layer);
        return scene;
    }

    // A PNG of one colour, 16 by 16, in the scene texture list as 0-0-0-n.
    Orv::GuidT<Orv::GUID_TEXTURE> AddTexture(uint32_t n, irr::video::SColor colour) {
        irr::video::IVideoDriver* d = m_window.Driver();
        const std::string file = "plain" + std::to_string(n) + ".png";
        irr::video::IImage* image = d->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(16, 16));
        image->fill(colour);
        std::filesystem::create_directories(m_folder + "/data/tex");
        EXPECT_TRUE(d->writeImageToFile(image, irr::io::path((m_folder + "/data/tex/" + file).c_str())));
        image->drop();
        boost::shared_ptr<Orv::CTextureInfo> info(new Orv::CTextureInfo(Orv::TPathTemplate("data/tex")));
        info->uid = Orv::GuidT<Orv::GUID_TEXTURE>(0, 0, 0, n);
        info->file = file;
        info->rawsz = Generated::TSize(16, 16);
        info->format = Generated::Format_png;
        m_data.m_sceneTextures.Set(info->uid, info);
        return info->uid;
    }
    // A 16 by 16 picture widget at (x, y) on top of the scene of the layer.
    Orv::CWidget* AddPicture(int layer, uint32_t n, float x, float y, const Orv::GuidT<Orv::GUID_TEXTURE>& image) {
        auto* scene = dynamic_cast<Orv::CBaseScene*>(GetScene(layer));
        if (!scene)
            return nullptr;
        auto* w = new Orv::CWidget(scene, nullptr, "");
        w->uid = Orv::GuidT<Orv::GUID_WIDGET>(0x200, 0, 0, n);
        w->id = "picture" + std::to_string(n);
        w->SetPositionXY(x, y);
        w->SetWidth(16);
        w->SetHeight(16);
        w->SetColor(Orv::TColor_t(255, 255, 255, 255));
        w->SetImage(image);
        scene->GetWidgets().GetDrawList().push_back(w);
        scene->GetWidgets().Add(w);
        return w;
    }
    // One frame of the application over black, read back before it is shown.
    OrvTest::TFrame Frame() {
        irr::video::IVideoDriver* d = m_window.Driver();
        OrvTest::Begin2DFrame(d, irr::video::SColor(255, 0, 0, 0));
        Update(16);
        Render();
        OrvTest::TFrame f = OrvTest::ReadBackBuffer(d);
        d->endScene();
        return f;
    }

private:
    CWindow& m_window;
    Orv::CGameData m_data;
    std::unique_ptr<Orv::IResourcePack> m_pack;
    std::string m_folder;
};

class FrameHover : public ::testing::Test {
protected:
    TempHome home;
};

} // namespace

TEST_F(FrameHover, WidgetsDeferredPastTheInterfaceAreDrawnRightAfterItOnceWithTimeZero) {
    CProbeApp app;
    Load(app, {{Orv::SCENE, "l/main"}, {Orv::UI, "l/ui"}, {Orv::TUTORIAL, "l/tutorial_msg_box"}, {Orv::CURSOR, "l/cursor"}});
    ASSERT_EQ(app.probes.size(), 4u);
    app.probes["l/main"]->afterUi = true;

    app.Update(16);
    app.Render();
    EXPECT_EQ(app.draws, (std::vector<std::string>{"draw l/ui", "draw l/main (deferred)", "draw l/tutorial_msg_box",
                                                   "draw l/cursor"}));
    EXPECT_TRUE(app.GetDrawAfterUiList().empty());
}

TEST_F(FrameHover, WithoutTheInterfaceLayerTheDeferredListStays) {
    CProbeApp app;
    Load(app, {{Orv::SCENE, "l/main"}, {Orv::CURSOR, "l/cursor"}});
    app.probes["l/main"]->afterUi = true;
    app.Update(16);
    app.Render();
    EXPECT_EQ(app.draws, (std::vector<std::string>{"draw l/cursor"}));
    EXPECT_EQ(app.GetDrawAfterUiList().size(), 1u);
}

TEST_F(FrameHover, EnterAndLeaveFollowTheWidgetUnderThePointer) {
    CProbeApp app;
    Load(app, {{Orv::SCENE, "l/main"}, {Orv::UI, "l/ui"}});
    CProbeWidget* main = app.probes["l/main"];
    CProbeWidget* ui = app.probes["l/ui"];
    auto events = [&app] {
        std::vector<std::string> out = HoverEvents(app);
        app.draws.clear();
        return out;
    };
    using V = std::vector<std::string>;

    main->hover = true;
    app.Render();
    EXPECT_EQ(events(), V{"enter l/main"});
    app.Render();
    EXPECT_EQ(events(), V{});  // still under the pointer: nothing new

    // The interface widget is drawn later and wins.
    ui->hover = true;
    app.Render();
    EXPECT_EQ(events(), (V{"leave l/main", "enter l/ui"}));

    ui->hover = main->hover = false;
    app.Render();
    EXPECT_EQ(events(), V{"leave l/ui"});

    // A half-transparent widget is not entered, but it is left.
    main->alphaF = 0.5f;
    main->hover = true;
    app.Render();
    EXPECT_EQ(events(), V{});
    main->hover = false;
    app.Render();
    EXPECT_EQ(events(), V{"leave l/main"});
}

TEST_F(FrameHover, TheTooltipOwnerLosesItsTooltipReferenceWhenLeft) {
    CProbeApp app;
    Load(app, {{Orv::SCENE, "l/main"}});
    CProbeWidget* main = app.probes["l/main"];
    main->hover = true;
    app.Render();
    app.GetTooltipOwner().Assign(main);
    main->hover = false;
    app.Render();
    EXPECT_TRUE(app.GetTooltipOwner().IsEmpty());
}

TEST_F(FrameHover, AnOpenDialogKeepsHoverToItsOwnWidgets) {
    CProbeApp app;
    Load(app, {{Orv::SCENE, "l/main"}, {Orv::DIALOG, "l/dialog"}});
    CProbeWidget* main = app.probes["l/main"];
    CProbeWidget* dialog = app.probes["l/dialog"];
    main->hover = true;
    app.Render();
    main->hover = false;
    dialog->hover = true;
    app.Render();
    main->hover = true;
    dialog->hover = false;
    app.Render();
    EXPECT_EQ(HoverEvents(app), (std::vector<std::string>{"enter l/dialog", "leave l/dialog"}));
}

TEST_F(FrameHover, AMessageBoxOnTheDialogLayerDoesNotLimitHover) {
    CProbeApp app;
    Load(app, {{Orv::SCENE, "m/main"}, {Orv::DIALOG, "m/box"}});
    app.probes["m/main"]->hover = true;
    app.Render();
    EXPECT_EQ(app.draws.back(), "enter m/main");
}

// A box on the pop-up layer holds the pointer: the widget under the pointer
// on a lower layer is not entered while the box is up (a scene change
// forgets the hovered widget, so without the rule it would be entered again
// under the box), and is entered again once the box is gone.
TEST_F(FrameHover, APopUpHoldsThePointer) {
    for (int layer : {Orv::SCENE, Orv::POCKET}) {
        CProbeApp app;
        const std::string name = layer == Orv::SCENE ? "p/main" : "p/closeup";
        Load(app, {{Orv::SCENE, "p/main"}, {layer, name}});
        auto events = [&app] {
            std::vector<std::string> out = HoverEvents(app);
            app.draws.clear();
            return out;
        };
        using V = std::vector<std::string>;
        app.probes[name]->hover = true;
        app.Render();
        EXPECT_EQ(events(), V{"enter " + name});

        app.ChangeScene(Orv::POPUPS, "p/msgbox");
        app.Render();
        ASSERT_TRUE(dynamic_cast<Orv::CMessageBoxScene*>(app.GetScene(Orv::POPUPS))) << name;
        app.Render();
        EXPECT_EQ(events(), V{}) << name;

        app.DestroyScene(Orv::POPUPS);
        app.Render();
        ASSERT_EQ(nullptr, app.GetScene(Orv::POPUPS)) << name;
        EXPECT_EQ(events(), V{"enter " + name}) << name;
    }
}

// The pixels of real frames: the close-up's button shows its rollover
// picture under the pointer, and its plain one while a message box is up
// beside it on the pop-up layer (drawn in the same frame); once the box is
// gone the button lights again.
TEST_F(FrameHover, UnderAPopUpNoButtonLightsUp) {
    using irr::video::SColor;
    const SColor red(255, 255, 0, 0), green(255, 0, 255, 0), blue(255, 0, 0, 255);
    CWindow window;
    if (!window.Get())
        GTEST_SKIP() << "no OpenGL device (run under xvfb-run)";
    std::filesystem::create_directories(home.path + "/game");
    CWindowApp app(window, home.path + "/game");
    const auto plain = app.AddTexture(1, red);
    const auto lit = app.AddTexture(2, green);
    const auto paper = app.AddTexture(3, blue);
    app.ChangeScene(Orv::SCENE, "p/main");
    app.ChangeScene(Orv::POCKET, "p/closeup");
    app.Update(16);
    app.Render();
    app.Update(400);
    app.Render();
    Orv::CWidget* button = app.AddPicture(Orv::POCKET, 1, 20.f, 20.f, plain);
    ASSERT_NE(nullptr, button);
    button->SetRollImage(lit);
    button->SetClickable(true);
    app.OnInput(PointerAt(28.f, 28.f));
    ASSERT_EQ(28.f, app.GetMousePosition()[0]);

    EXPECT_TRUE(OrvTest::Near(app.Frame().Pixel(28, 28), green));

    app.ChangeScene(Orv::POPUPS, "p/msgbox");
    app.Frame();  // the box is made and loads
    ASSERT_TRUE(dynamic_cast<Orv::CMessageBoxScene*>(app.GetScene(Orv::POPUPS)));
    ASSERT_NE(nullptr, app.AddPicture(Orv::POPUPS, 2, 80.f, 80.f, paper));
    const OrvTest::TFrame underBox = app.Frame();
    EXPECT_TRUE(OrvTest::Near(underBox.Pixel(88, 88), blue));
    EXPECT_TRUE(OrvTest::Near(underBox.Pixel(28, 28), red));

    app.DestroyScene(Orv::POPUPS);
    const OrvTest::TFrame after = app.Frame();
    EXPECT_TRUE(OrvTest::Near(after.Pixel(88, 88), SColor(255, 0, 0, 0)));
    EXPECT_TRUE(OrvTest::Near(after.Pixel(28, 28), green));
}
