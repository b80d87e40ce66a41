// Loading a scene folder of N widgets, each with its own PNG picture: the
// engine's scene load (scene.xml, widgets.xml, every picture found through
// the loose-file lookup; the load ends with the pictures of the widgets shown
// decoded and made textures, as a player's load does before the scene's
// first frame), against pugixml parsing the same two files, libpng decoding
// the same pictures and the driver making the same textures under the same
// names, in the same window. Both must end with the same texture bytes; the
// check reads the engine's textures only after its load has ended, so a
// picture left to a later frame fails it. BM_SceneLoadPair runs both loads in
// every iteration, each timed alone on the process's CPU clock and unloaded
// untimed before the other runs (the driver's texture list holds one side's
// textures at a time); its median ratio is what tools/bench.sh compares.
// The deep case nests N widgets
// in one chain without pictures (up to the deepest nesting a widgets file
// may have): its time per widget stays flat as N grows. The engine and library loads also
// report the CPU time of the whole process, which tools/bench.sh compares:
// nothing in a load waits (the files are in the page cache), so it is the
// same work as the wall time without the waits for a core on a busy machine.
//
//   xvfb-run -a -s "-screen 0 1600x900x24" bench_scene_load [--benchmark_filter=...]
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <png.h>
#include <pugixml.hpp>

#include "BenchSupport.h"
#include "Paired.h"
#include "Scenery/scene/BaseScene.h"
#include "resources/Sprite.h"
#include "resources/TextureInfo.h"

namespace {

using OrvBench::CBenchWorld;

CBenchWorld& World() { return *OrvBench::World("orv-bench-load", 640, 480); }

struct TLoadCase {
    std::string name;                    // BENCH/...
    std::string folder;                  // its real folder
    struct TPicture {
        std::string file;  // the real file
        std::string name;  // its resource path, the texture name the engine gives it
    };
    std::map<std::string, TPicture> pictures;  // texture uid -> picture
};

// The scene folder of n widgets (deep: one chain), written once.
const TLoadCase* Case(int n, bool deep) {
    static std::map<std::pair<int, bool>, std::unique_ptr<TLoadCase>> cases;
    auto& slot = cases[{n, deep}];
    if (slot)
        return slot.get();
    if (!OrvBench::World("orv-bench-load", 640, 480))
        return nullptr;
    CBenchWorld& w = World();
    OrvBench::TSceneFiles spec;
    spec.name = (deep ? "D" : "L") + std::to_string(n);
    spec.widgets = n;
    spec.deep = deep;
    spec.textured = !deep;
    spec.width = 640;
    spec.height = 480;
    slot.reset(new TLoadCase());
    slot->name = OrvBench::WriteSceneFiles(w.Folder(), w.Driver(), spec);
    slot->folder = w.Folder() / ("data/locations/" + slot->name);
    // The texture lists are read with the game data at start-up, not with a scene.
    w.app->gameData.m_sceneTextures.LoadTextures();
    pugi::xml_document list;
    if (list.load_file((slot->folder + "/tex/textures.xml").c_str()))
        for (pugi::xml_node t : list.child("Scene").children("Texture"))
            slot->pictures[t.attribute("uid").as_string()].file =
                slot->folder + "/tex/" + t.attribute("file").as_string();
    // The names the engine's texture records give the pictures.
    for (const auto& [path, uid] : w.app->gameData.m_sceneTextures.GetPathIndex()) {
        Orv::TTextureInfoPtr info;
        auto pic = slot->pictures.find(Orv::GuidToString(uid));
        if (pic != slot->pictures.end() && w.app->gameData.m_sceneTextures.Get(uid, info) && info)
            pic->second.name = info->GetPath().GetString();
    }
    return slot.get();
}

// The scene read, then the end of the load the application runs: the
// pictures of the widgets shown are made.
std::unique_ptr<Orv::CBaseScene> EngineLoad(const TLoadCase& c) {
    std::unique_ptr<Orv::CBaseScene> scene(new Orv::CBaseScene());
    scene->Init(c.name, Orv::SCENE);
    scene->MakeShownPictures();
    return scene;
}

// The library's way: both files parsed, each widget's picture decoded by
// libpng straight into the driver's pixel order and made a texture.
std::vector<irr::video::ITexture*> LibraryLoad(const TLoadCase& c) {
    irr::video::IVideoDriver* d = World().Driver();
    std::vector<irr::video::ITexture*> made;
    pugi::xml_document sceneFile, widgets;
    sceneFile.load_file((c.folder + "/scene.xml").c_str());
    widgets.load_file((c.folder + "/widgets.xml").c_str());
    // Depth first in document order, as the widgets are made.
    std::vector<pugi::xml_node> open;
    for (pugi::xml_node e = widgets.child("Scene").last_child(); e; e = e.previous_sibling())
        open.push_back(e);
    std::vector<uint8_t> pixels;
    while (!open.empty()) {
        const pugi::xml_node e = open.back();
        open.pop_back();
        if (std::strcmp(e.name(), "Widget") != 0)
            continue;
        for (pugi::xml_node child = e.last_child(); child; child = child.previous_sibling())
            open.push_back(child);
        auto pic = c.pictures.find(e.attribute("img").as_string());
        if (pic == c.pictures.end())
            continue;
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, pic->second.file.c_str()))
            continue;
        image.format = PNG_FORMAT_BGRA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            continue;
        irr::video::IImage* img = d->createImageFromData(
            irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(image.width, image.height), pixels.data(),
            false, false);
        // The engine's texture name: the driver sorts its list by name on
        // every add, so both sides pay the same for it.
        made.push_back(d->addTexture(irr::io::path(pic->second.name.c_str()), img));
        img->drop();
    }
    return made;
}

void Unload(std::vector<irr::video::ITexture*>& made) {
    for (irr::video::ITexture* t : made)
        if (t)
            World().Driver()->removeTexture(t);
    made.clear();
}

// The bytes of a texture as the driver holds them.
std::vector<uint8_t> Bytes(irr::video::ITexture* t) {
    std::vector<uint8_t> out;
    if (!t)
        return out;
    const uint8_t* p = static_cast<const uint8_t*>(t->lock(irr::video::ETLM_READ_ONLY));
    if (p)
        out.assign(p, p + size_t(t->getPitch()) * t->getSize().Height);
    t->unlock();
    return out;
}

// One load on each path, compared: the widgets' textures in drawing order
// (depth first) against the library's, byte for byte.
bool SameResult(const TLoadCase& c) {
    // The textures the engine's load made, before anything asks for one.
    const irr::u32 texturesBefore = World().Driver()->getTextureCount();
    std::unique_ptr<Orv::CBaseScene> scene = EngineLoad(c);
    const irr::u32 loadMade = World().Driver()->getTextureCount() - texturesBefore;
    std::vector<irr::video::ITexture*> made = LibraryLoad(c);
    std::vector<irr::video::ITexture*> engine;
    std::vector<Orv::IWidget*> open(scene->GetWidgets().GetDrawList().rbegin(),
                                    scene->GetWidgets().GetDrawList().rend());
    size_t widgets = 0;
    while (!open.empty()) {
        Orv::IWidget* w = open.back();
        open.pop_back();
        ++widgets;
        if (auto* cw = dynamic_cast<Orv::CWidget*>(w))
            if (cw->GetSprite())
                engine.push_back(cw->GetSprite()->GetTexture());
        open.insert(open.end(), w->GetChildren().rbegin(), w->GetChildren().rend());
    }
    bool same = widgets == c.pictures.size() && engine.size() == made.size() && loadMade == made.size();
    if (!same)
        std::fprintf(stderr,
                     "widgets %zu, pictures %zu, engine textures %zu (%u made by its load), library textures %zu\n",
                     widgets, c.pictures.size(), engine.size(), loadMade, made.size());
    for (size_t i = 0; same && i < made.size(); ++i) {
        const std::vector<uint8_t> a = Bytes(made[i]), b = Bytes(engine[i]);
        same = !a.empty() && a == b && made[i]->getName().getPath() == engine[i]->getName().getPath();
        if (!same) {
            std::fprintf(stderr, "texture %zu: %zu bytes from the library, %zu from the engine; names %s, %s\n", i,
                         a.size(), b.size(), made[i]->getName().getPath().c_str(),
                         engine[i]->getName().getPath().c_str());
            for (size_t k = 0; k < 16 && k < a.size() && k < b.size(); ++k)
                std::fprintf(stderr, "%02x/%02x ", a[k], b[k]);
        }
    }
    Unload(made);
    return same;
}

const TLoadCase* Checked(benchmark::State& state, bool deep) {
    const TLoadCase* c = Case(int(state.range(0)), deep);
    if (!c) {
        state.SkipWithError("no OpenGL window (run under xvfb-run)");
        return nullptr;
    }
    static std::map<const TLoadCase*, bool> checked;
    if (!checked.count(c))
        checked[c] = SameResult(*c);
    if (!checked[c]) {
        state.SkipWithError("the engine's textures and the library's differ");
        return nullptr;
    }
    return c;
}

void BM_SceneLoadEngine(benchmark::State& state) {
    const TLoadCase* c = Checked(state, false);
    if (!c)
        return;
    for (auto _ : state) {
        std::unique_ptr<Orv::CBaseScene> scene = EngineLoad(*c);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["widgets"] = double(state.range(0));
}

void BM_SceneLoadLibrary(benchmark::State& state) {
    const TLoadCase* c = Checked(state, false);
    if (!c)
        return;
    for (auto _ : state) {
        std::vector<irr::video::ITexture*> made = LibraryLoad(*c);
        state.PauseTiming();
        Unload(made);
        state.ResumeTiming();
    }
    state.counters["widgets"] = double(state.range(0));
}

// Both loads in every iteration, each timed alone on the process's CPU clock
// (as in Paired.h: the side that goes first swaps every iteration), each
// unloaded untimed right after it, so neither side adds to a texture list
// that holds the other's.
void BM_SceneLoadPair(benchmark::State& state) {
    const TLoadCase* c = Checked(state, false);
    if (!c)
        return;
    double engineSeconds = 0, librarySeconds = 0;
    bool engineFirst = true;
    auto engineSide = [&] {
        const double start = OrvBench::ProcessCpuSeconds();
        std::unique_ptr<Orv::CBaseScene> scene = EngineLoad(*c);
        engineSeconds += OrvBench::ProcessCpuSeconds() - start;
        scene.reset();
    };
    auto librarySide = [&] {
        const double start = OrvBench::ProcessCpuSeconds();
        std::vector<irr::video::ITexture*> made = LibraryLoad(*c);
        librarySeconds += OrvBench::ProcessCpuSeconds() - start;
        Unload(made);
    };
    for (auto _ : state) {
        if (engineFirst) {
            engineSide();
            librarySide();
        } else {
            librarySide();
            engineSide();
        }
        engineFirst = !engineFirst;
    }
    state.counters["engine_us"] = benchmark::Counter(engineSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["library_us"] = benchmark::Counter(librarySeconds * 1e6, benchmark::Counter::kAvgIterations);
    if (librarySeconds > 0)
        state.counters["ratio"] = engineSeconds / librarySeconds;
    state.counters["widgets"] = double(state.range(0));
}

// A chain of N nested widgets: the time per widget (the counter) stays flat.
void BM_SceneLoadDeep(benchmark::State& state) {
    const TLoadCase* c = Case(int(state.range(0)), true);
    if (!c) {
        state.SkipWithError("no OpenGL window (run under xvfb-run)");
        return;
    }
    size_t registered = 0;
    for (auto _ : state) {
        std::unique_ptr<Orv::CBaseScene> scene = EngineLoad(*c);
        state.PauseTiming();
        registered = scene->GetWidgets().GetUidMap().size();
        scene.reset();
        state.ResumeTiming();
    }
    if (registered != size_t(state.range(0)))
        state.SkipWithError(("the chain registered " + std::to_string(registered) + " widgets").c_str());
    state.counters["per_widget"] = benchmark::Counter(double(state.range(0)),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

BENCHMARK(BM_SceneLoadEngine)
    ->Arg(50)->Arg(200)->Arg(1000)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneLoadLibrary)
    ->Arg(50)->Arg(200)->Arg(1000)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneLoadPair)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneLoadDeep)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    OrvBench::ReleaseWorld();
    benchmark::Shutdown();
    return 0;
}
