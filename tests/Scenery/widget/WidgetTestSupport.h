#pragma once
// Shared pieces of the widget tests: a temp per-user and base folder, an
// application (the engine's own, with its layers, game data, resource pack,
// pointer and driver supplied by the test) and a scene that offers what
// widgets need of a base scene.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/python/object.hpp>
#include <pugixml.hpp>

#include "Scenery/animator/AnimatorBase.h"
#include "Scenery/core/IScene.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "Scenery/core/WidgetHost.h"
#include "app/Application.h"
#include "data/GameData.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/Sprite.h"
#include "resources/TextureInfo.h"
#include "support/EnvGuard.h"
#include "support/FolderTest.h"
#include "support/TestDevice.h"

namespace WidgetTest {

namespace fs = std::filesystem;

// A scene with a widget set, a clock, an animator store and script objects.
class CTestScene : public Orv::IScene, public Orv::IWidgetHost {
public:
    explicit CTestScene(int layer = Orv::SCENE) : m_layer(layer) { _title = "TestScene"; }
    ~CTestScene() override { m_widgets.Clear(); }

    Orv::EApplicationSceneLayer GetLayer() override { return Orv::EApplicationSceneLayer(m_layer); }
    std::string GetName() override { return "test/scene"; }
    Orv::CWidgetSet& GetWidgets() override { return m_widgets; }
    uint64_t GetTime() override { return clock; }
    Orv::IWidget* FindWidget(const Orv::GuidT<Orv::GUID_WIDGET>& uid) override { return m_widgets.Find(uid); }

    Orv::TVec2f GetSceneOffset() override { return offset; }
    Orv::TAnimatorStorage& GetAnimatorStorage() override { return animators; }
    boost::python::object GetScriptClass() override { return scriptClass; }
    boost::python::object GetScriptInstance() override { return scriptInstance; }
    bool DoMethodFinishAnimation(const std::string& name) override {
        finished.push_back(name);
        if (onFinish)
            onFinish(name);
        return !IsDetached();
    }

    // A top-level widget appended to the draw list and registered, as the
    // scene's loader does.
    Orv::CWidget* AddTop(const Orv::GuidT<Orv::GUID_WIDGET>& uid, const std::string& id = "") {
        Orv::CWidget* w = new Orv::CWidget(this, nullptr, "");
        w->uid = uid;
        w->id = id;
        m_widgets.GetDrawList().push_back(w);
        m_widgets.Add(w);
        return w;
    }
    Orv::CWidget* AddChild(Orv::CWidget* parent, const Orv::GuidT<Orv::GUID_WIDGET>& uid, const std::string& id = "") {
        Orv::CWidget* w = new Orv::CWidget(this, nullptr, "");
        w->uid = uid;
        w->id = id;
        parent->AddChild(w);
        return w;
    }
    void UpdateAll() {
        const auto list = m_widgets.GetDrawList();
        for (auto* w : list)
            w->UpdateAnimators(clock);
    }
    void DrawAll() {
        const auto list = m_widgets.GetDrawList();
        for (auto* w : list)
            w->Draw(clock);
    }

    uint64_t clock = 0;
    Orv::TVec2f offset{0.f, 0.f};
    Orv::TAnimatorStorage animators;
    boost::python::object scriptClass;
    boost::python::object scriptInstance;
    std::vector<std::string> finished;
    std::function<void(const std::string&)> onFinish;

private:
    int m_layer;
    Orv::CWidgetSet m_widgets;
};

// The engine's application with the layers, data and device of the test.
class CTestApp : public Orv::CApplication {
public:
    CTestApp() : Orv::CApplication(L"Test", "QuillmoorGame", "Brackwater", "") {}

    Orv::CGameData* GetGameData() override { return &gameData; }
    Orv::IScene* GetScene(int layer) override {
        return layer >= 0 && layer < Orv::LAYER_COUNT ? layers[layer] : nullptr;
    }
    Orv::IWidget* CreateWidget(Orv::IScene* scene, Orv::IWidget* parent, const std::string& subclass) override {
        made.push_back(subclass);
        return Orv::CreateBaseWidget(scene, parent, subclass);
    }
    Orv::IResourcePack* GetResourcePack() override { return pack.get(); }
    irr::video::IVideoDriver* GetVideoDriver() override { return device ? device->getVideoDriver() : nullptr; }
    irr::IrrlichtDevice* GetDevice() override { return device; }
    const float* GetMousePosition() override { return mouse; }
    bool IsDragDropActive() override { return dragging; }

    Orv::CGameData gameData;
    std::array<Orv::IScene*, Orv::LAYER_COUNT> layers{};
    std::unique_ptr<Orv::IResourcePack> pack;
    irr::IrrlichtDevice* device = nullptr;
    float mouse[2] = {-1000.f, -1000.f};
    bool dragging = false;
    std::vector<std::string> made;
};

// HOME, XDG_DATA_HOME and the current folder in a temp folder; the
// application and one scene on layer SCENE. The application opens its log
// in the per-user folder.
class CWidgetTest : public OrvTest::CFolderTest {
protected:
    CWidgetTest() : OrvTest::CFolderTest("orv-widget", false) {}

    void SetUp() override {
        OrvTest::CFolderTest::SetUp();
        fs::create_directories(m_dir / "home");
        m_env.Set("HOME", (m_dir / "home").string());
        m_env.Set("XDG_DATA_HOME", (m_dir / "home/share").string());
        app.reset(new CTestApp());
        app->pack.reset(new Orv::Internal::CFileSystemResourcePack(m_dir.string()));
        scene.reset(new CTestScene());
        app->layers[Orv::SCENE] = scene.get();
    }
    void TearDown() override {
        scene.reset();
        app.reset();
        Orv::DestroyLogFiles();
        OrvTest::CFolderTest::TearDown();
    }

    fs::path AppLogFile() const override {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(m_dir / "home", ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename() == "AppLog.html")
                return it->path();
        return m_dir / "home" / "AppLog.html";
    }

    static Orv::GuidT<Orv::GUID_WIDGET> Uid(uint32_t d) { return Orv::GuidT<Orv::GUID_WIDGET>(0, 0, 0, d); }

    // A top-level widget read from the text of a <Widget> tree and added last
    // to the scene's widget set; null (and a failure) when the text does not
    // parse.
    Orv::CWidget* ReadTop(const char* xml) {
        pugi::xml_document doc;
        if (!doc.load_string(xml)) {
            ADD_FAILURE() << "widget text does not parse: " << xml;
            return nullptr;
        }
        auto* top = new Orv::CWidget(scene.get(), nullptr, "");
        top->Read(doc.first_child());
        scene->GetWidgets().InsertBefore(top, nullptr);
        return top;
    }

    OrvTest::CEnvGuard m_env;
    std::unique_ptr<CTestApp> app;
    std::unique_ptr<CTestScene> scene;
};

// A real OpenGL window of width by height for the application of a drawing
// test (run under xvfb-run), with the game's texture settings; Driver() is
// null when none could be made. Its textures are released with it.
class CGameWindow {
public:
    CGameWindow(CTestApp& app, unsigned width, unsigned height)
        : m_app(app), m_device(irr::video::EDT_OPENGL, width, height) {
        m_app.device = m_device.Get();
        if (!m_app.device)
            return;
        OrvTest::SetGameTextureFlags(Driver());
        Orv::CSpriteBase::InitStatics(Driver());
    }
    ~CGameWindow() {
        if (m_app.device)
            Orv::ReleaseAllTextures();
        m_app.device = nullptr;
    }
    CGameWindow(const CGameWindow&) = delete;
    CGameWindow& operator=(const CGameWindow&) = delete;
    irr::video::IVideoDriver* Driver() const { return m_device.Driver(); }

private:
    CTestApp& m_app;
    OrvTest::CTestDevice m_device;
};

// A PNG picture of one colour, w by h, written to data/tex under dir and
// entered in the scene texture list under the GUID 0-0-0-n.
inline Orv::GuidT<Orv::GUID_TEXTURE> AddPlainTexture(CTestApp& app, const fs::path& dir, uint32_t n,
                                                     const std::string& file, unsigned w, unsigned h,
                                                     irr::video::SColor c) {
    irr::video::IVideoDriver* d = app.GetVideoDriver();
    irr::video::IImage* img = d->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(w, h));
    img->fill(c);
    fs::create_directories(dir / "data/tex");
    EXPECT_TRUE(d->writeImageToFile(img, irr::io::path((dir / "data/tex" / file).c_str())));
    img->drop();
    boost::shared_ptr<Orv::CTextureInfo> info(new Orv::CTextureInfo(Orv::TPathTemplate("data/tex")));
    info->uid = Orv::GuidT<Orv::GUID_TEXTURE>(0, 0, 0, n);
    info->file = file;
    info->rawsz = Generated::TSize(int(w), int(h));
    info->format = Generated::Format_png;
    app.gameData.m_sceneTextures.Set(info->uid, info);
    return info->uid;
}

// An animator driven by the test: runs until its frame count is used up,
// records what it saw and may act from inside its update.
class CProbeAnimator : public Orv::CAnimatorBase {
public:
    explicit CProbeAnimator(int frames, const std::string& name = "", int field = -1)
        : m_frames(frames), m_field(field) {
        _name = name;
    }
    bool Update(uint64_t now) override {
        ++updates;
        lastNow = now;
        if (onUpdate)
            onUpdate();
        return --m_frames > 0;
    }
    Orv::IWidgetAnimator* Clone() override { return new CProbeAnimator(*this); }
    int GetAnimatedField() override { return m_field; }

    int updates = 0;
    uint64_t lastNow = 0;
    std::function<void()> onUpdate;

private:
    int m_frames;
    int m_field;
};

} // namespace WidgetTest
