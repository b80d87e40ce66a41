#pragma once
// Shared pieces of the drawing and loading benchmarks: the engine's own
// application over a temporary per-user folder and a data tree, with a real
// OpenGL window (run under xvfb-run, or on a desktop), and frame read-back
// so both paths of a benchmark can be checked for the same pixels.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <unistd.h>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include "Scenery/core/IScene.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "Scenery/core/WidgetHost.h"
#include "app/Application.h"
#include "data/GameData.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/Sprite.h"
#include "support/FrameCapture.h"
#include "support/TempFolder.h"
#include "support/TestDevice.h"

#include "Paired.h"

namespace OrvBench {

// The engine's application with the window, data tree and layers of the
// benchmark. HOME and XDG_DATA_HOME point into the temporary folder first,
// so the logs it opens land there.
class CBenchApp : public Orv::CApplication {
public:
    CBenchApp() : Orv::CApplication(L"Bench", "QuillmoorGame", "Brackwater", "") {}

    Orv::CGameData* GetGameData() override { return &gameData; }
    Orv::IScene* GetScene(int layer) override {
        return layer >= 0 && layer < Orv::LAYER_COUNT ? layers[layer] : nullptr;
    }
    Orv::IWidget* CreateWidget(Orv::IScene* scene, Orv::IWidget* parent, const std::string& subclass) override {
        return Orv::CreateBaseWidget(scene, parent, subclass);
    }
    Orv::IResourcePack* GetResourcePack() override { return pack.get(); }
    irr::video::IVideoDriver* GetVideoDriver() override { return device ? device->getVideoDriver() : nullptr; }
    irr::IrrlichtDevice* GetDevice() override { return device; }
    const float* GetMousePosition() override { return mouse; }
    // The benchmark's saved game when it sets one.
    Orv::CSavedGame* GetSavedGame() override { return savedGame ? savedGame : Orv::CApplication::GetSavedGame(); }

    Orv::CGameData gameData;
    Orv::CSavedGame* savedGame = nullptr;
    std::array<Orv::IScene*, Orv::LAYER_COUNT> layers{};
    std::unique_ptr<Orv::IResourcePack> pack;
    irr::IrrlichtDevice* device = nullptr;
    float mouse[2] = {-1000.f, -1000.f};
};

// The process-wide set-up: temporary folder, environment, application and
// a window of width by height.
class CBenchWorld {
public:
    CBenchWorld(const char* prefix, unsigned width, unsigned height) : m_dir(prefix) {
        setenv("HOME", m_dir.Path().c_str(), 1);
        setenv("XDG_DATA_HOME", (m_dir / "share").c_str(), 1);
        // The game runs in its base folder; localised names are looked up there.
        if (chdir(m_dir.Path().c_str()) != 0)
            std::perror("chdir");
        app.reset(new CBenchApp());
        app->pack.reset(new Orv::Internal::CFileSystemResourcePack(m_dir.Path()));
        m_device.reset(new OrvTest::CTestDevice(irr::video::EDT_OPENGL, width, height));
        app->device = m_device->Get();
        if (app->device) {
            OrvTest::SetGameTextureFlags(Driver());
            Orv::CSpriteBase::InitStatics(Driver());
        }
    }
    ~CBenchWorld() {
        if (app->device)
            Orv::ReleaseAllTextures();
        app->device = nullptr;
        m_device.reset();
        app.reset();
        Orv::DestroyLogFiles();
    }
    irr::video::IVideoDriver* Driver() const { return app->GetVideoDriver(); }
    const OrvTest::CTempDir& Folder() const { return m_dir; }

    std::unique_ptr<CBenchApp> app;

private:
    OrvTest::CTempDir m_dir;
    std::unique_ptr<OrvTest::CTestDevice> m_device;
};

// The benchmark program's world, made on first use. ReleaseWorld ends it at
// the end of main, before the engine's static registries go.
inline std::unique_ptr<CBenchWorld>& WorldSlot() {
    static std::unique_ptr<CBenchWorld> world;
    return world;
}
// The world, or null when no OpenGL window could be made.
inline CBenchWorld* World(const char* prefix, unsigned width, unsigned height) {
    std::unique_ptr<CBenchWorld>& w = WorldSlot();
    if (!w)
        w.reset(new CBenchWorld(prefix, width, height));
    return w->app->device ? w.get() : nullptr;
}
inline void ReleaseWorld() { WorldSlot().reset(); }

// One scene folder data/locations/BENCH/<name> of the benchmark's tree:
// scene.xml, widgets.xml with widgets top-level widgets (or, deep, each the
// child of the one before) and, with textures, a picture of side by side
// pixels per widget in tex/ with its texture list. Positions come from a
// seeded generator, so every run draws the same frame.
struct TSceneFiles {
    std::string name;      // BENCH/<name>
    int widgets = 0;
    bool textured = true;
    int pictures = 0;      // distinct pictures, used in turn; 0: one per widget
    bool deep = false;
    unsigned side = 32;    // picture size in pixels
    unsigned width = 1024; // the area the widgets are spread over
    unsigned height = 768;
};

inline std::string Hex8(unsigned v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

// GUID text of the benchmark's kind (one prefix per kind) and number.
inline std::string BenchUid(unsigned kind, unsigned n) {
    return Hex8(kind) + "-0000-4000-8000-0000" + Hex8(n);
}

inline std::string WriteSceneFiles(const OrvTest::CTempDir& root, irr::video::IVideoDriver* driver,
                                   const TSceneFiles& spec) {
    const std::string rel = "data/locations/BENCH/" + spec.name;
    static unsigned sceneCounter = 0;
    root.Write(rel + "/scene.xml",
               "<Scene uid=\"" + BenchUid(0x5a3e0000u, ++sceneCounter) + "\" scenetype=\"none\"/>\n");
    std::mt19937 rng(1234u + unsigned(spec.widgets));
    std::string widgets = "<Scene>\n";
    std::string textures = "<Scene>\n";
    for (int i = 0; i < spec.widgets; ++i) {
        const unsigned x = rng() % (spec.width - spec.side), y = rng() % (spec.height - spec.side);
        const int picture = spec.pictures > 0 ? i % spec.pictures : i;
        const std::string texUid = BenchUid(0x7e000000u + sceneCounter, unsigned(picture));
        widgets += "<Widget uid=\"" + BenchUid(0x3d000000u + sceneCounter, unsigned(i)) + "\" id=\"w" +
                   std::to_string(i) + "\" xy=\"" + (spec.deep ? std::string("1;0") : std::to_string(x) + ";" +
                   std::to_string(y)) + "\" size=\"" + std::to_string(spec.side) + ";" + std::to_string(spec.side) +
                   "\" rgba=\"255;255;255;255\" vis=\"True\"";
        if (spec.textured)
            widgets += " img=\"" + texUid + "\"";
        widgets += spec.deep ? ">\n" : "/>\n";
        if (!spec.textured || picture != i)
            continue;
        const std::string file = "t" + std::to_string(i) + ".png";
        textures += "<Texture uid=\"" + texUid + "\" file=\"" + file + "\" rawsz=\"" + std::to_string(spec.side) +
                    ";" + std::to_string(spec.side) + "\" format=\"png\"/>\n";
        irr::video::IImage* img =
            driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(spec.side, spec.side));
        for (unsigned py = 0; py < spec.side; ++py)
            for (unsigned px = 0; px < spec.side; ++px)
                img->setPixel(px, py, irr::video::SColor(255, (px * 8 + unsigned(i)) & 255,
                                                         (py * 8 + unsigned(i) * 3) & 255, ((px ^ py) * 4 + unsigned(i) * 7) & 255));
        root.MakeDir(rel + "/tex");
        driver->writeImageToFile(img, irr::io::path((root / (rel + "/tex/" + file)).c_str()));
        img->drop();
    }
    if (spec.deep)
        for (int i = 0; i < spec.widgets; ++i)
            widgets += "</Widget>";
    widgets += "\n</Scene>\n";
    textures += "</Scene>\n";
    root.Write(rel + "/widgets.xml", widgets);
    if (spec.textured)
        root.Write(rel + "/tex/textures.xml", textures);
    return "BENCH/" + spec.name;
}

// One whole frame of that drawing over a clear of the given colour.
template <class Draw>
void DrawFrame(irr::video::IVideoDriver* d, irr::video::SColor clear, const Draw& draw) {
    OrvTest::Begin2DFrame(d, clear);
    draw();
    d->endScene();
}

// Draws one frame first (the rasteriser's shaders are made before timing),
// then times whole frames of that drawing.
template <class Draw>
void TimeFrames(benchmark::State& state, irr::video::IVideoDriver* d, irr::video::SColor clear, const Draw& draw) {
    DrawFrame(d, clear, draw);
    for (auto _ : state)
        DrawFrame(d, clear, draw);
}

// A side's frames timed as TimeFrames does; or, when the benchmark's
// argument "paired" is 1, the engine's frames and that side's in turn
// (Paired.h), so that both see the same state of the machine.
template <class Engine, class Draw>
void TimeFramesAloneOrPaired(benchmark::State& state, irr::video::IVideoDriver* d, irr::video::SColor clear,
                             const Engine& engine, const Draw& draw) {
    if (state.range(0) == 0)
        return TimeFrames(state, d, clear, draw);
    DrawFrame(d, clear, engine);
    DrawFrame(d, clear, draw);
    TimePaired(state, [&] { DrawFrame(d, clear, engine); }, [&] { DrawFrame(d, clear, draw); });
}

// Both frames of one check, byte for byte.
inline bool SamePixels(const OrvTest::TFrame& a, const OrvTest::TFrame& b) {
    return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

} // namespace OrvBench
