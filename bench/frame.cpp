// One frame of N textured widgets: the engine's update and draw of a loaded
// scene, against Irrlicht's draw2DImage of the same N pictures at the same
// places, in the same window. Both paths must give the same pixels.
// Besides wall time each reports the CPU time of the whole process (the
// software rasteriser's threads included), which a busy machine disturbs far
// less than wall time.
// Even that CPU time drifts by a tenth or more as the machine's state changes
// (caches, other processes on the cores the rasteriser's threads share), so
// two benchmarks run at different moments can differ by more than the engine
// costs. BM_FramePair draws both frames in every iteration, one right after
// the other, and reports the CPU time of each and their ratio: that ratio is
// what tools/bench.sh compares; BM_FrameEngine and BM_FrameLibrary give each
// side's time alone.
//
//   xvfb-run -a -s "-screen 0 1600x900x24" bench_frame [--benchmark_filter=...]
#include <map>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "Paired.h"
#include "Scenery/scene/BaseScene.h"
#include "resources/Sprite.h"

namespace {

using OrvBench::CBenchWorld;

constexpr unsigned kWidth = 1024, kHeight = 768;
const irr::video::SColor kBlack(255, 0, 0, 0);

CBenchWorld& World() { return *OrvBench::World("orv-bench-frame", kWidth, kHeight); }

// A loaded scene of n widgets, made once per n.
struct TFrameScene {
    std::unique_ptr<Orv::CBaseScene> scene;
    struct TQuad {
        irr::video::ITexture* texture;
        irr::core::position2d<irr::s32> at;
    };
    std::vector<TQuad> quads;  // the same pictures for the library's path
};

std::map<int, std::unique_ptr<TFrameScene>> g_scenes;

TFrameScene* Scene(int n) {
    auto& slot = g_scenes[n];
    if (slot)
        return slot.get();
    if (!OrvBench::World("orv-bench-frame", kWidth, kHeight))
        return nullptr;
    CBenchWorld& w = World();
    OrvBench::TSceneFiles spec;
    spec.name = "F" + std::to_string(n);
    spec.widgets = n;
    spec.pictures = 64;
    spec.width = kWidth;
    spec.height = kHeight;
    const std::string name = OrvBench::WriteSceneFiles(w.Folder(), w.Driver(), spec);
    w.app->gameData.m_sceneTextures.LoadTextures();
    slot.reset(new TFrameScene());
    slot->scene.reset(new Orv::CBaseScene());
    if (!slot->scene->Init(name, Orv::SCENE))
        return nullptr;
    for (Orv::CWidget* widget : slot->scene->GetWidgets().GetDrawList()) {
        Orv::ISprite* sprite = widget->GetSprite().get();
        const Orv::TVec2f p = widget->GetPosition();
        slot->quads.push_back({sprite ? sprite->GetTexture() : nullptr,
                               irr::core::position2d<irr::s32>(int(p.X), int(p.Y))});
    }
    return slot.get();
}

void EngineFrame(TFrameScene& s, OrvTest::TFrame* capture) {
    irr::video::IVideoDriver* d = World().Driver();
    OrvTest::Begin2DFrame(d, kBlack);
    s.scene->Render();
    if (capture)
        *capture = OrvTest::ReadBackBuffer(d);
    d->endScene();
}

void LibraryFrame(TFrameScene& s, OrvTest::TFrame* capture) {
    irr::video::IVideoDriver* d = World().Driver();
    OrvTest::Begin2DFrame(d, kBlack);
    for (const auto& q : s.quads) {
        if (!q.texture)
            continue;
        const irr::core::dimension2d<irr::u32> size = q.texture->getOriginalSize();
        d->draw2DImage(q.texture, q.at, irr::core::rect<irr::s32>(0, 0, irr::s32(size.Width), irr::s32(size.Height)),
                       nullptr, irr::video::SColor(255, 255, 255, 255), true);
    }
    if (capture)
        *capture = OrvTest::ReadBackBuffer(d);
    d->endScene();
}

// The scene of the benchmark's size, checked once: both paths, same pixels.
TFrameScene* Checked(benchmark::State& state) {
    TFrameScene* s = Scene(int(state.range(0)));
    if (!s) {
        state.SkipWithError("no OpenGL window or the scene did not load (run under xvfb-run)");
        return nullptr;
    }
    static std::map<int, bool> same;
    if (!same.count(int(state.range(0)))) {
        OrvTest::TFrame engine, library;
        EngineFrame(*s, &engine);
        LibraryFrame(*s, &library);
        same[int(state.range(0))] = OrvBench::SamePixels(engine, library);
    }
    if (!same[int(state.range(0))]) {
        state.SkipWithError("the engine's frame and the library's frame differ");
        return nullptr;
    }
    return s;
}

void BM_FrameEngine(benchmark::State& state) {
    TFrameScene* s = Checked(state);
    if (!s)
        return;
    for (auto _ : state)
        EngineFrame(*s, nullptr);
    state.counters["widgets"] = double(state.range(0));
}

void BM_FrameLibrary(benchmark::State& state) {
    TFrameScene* s = Checked(state);
    if (!s)
        return;
    for (auto _ : state)
        LibraryFrame(*s, nullptr);
    state.counters["widgets"] = double(state.range(0));
}

// Both frames in every iteration, each timed alone (see Paired.h). The clock
// is read after a frame's endScene returned: the rasteriser has finished the
// frame's pixels by then, so its threads' work falls into the frame that
// made it.
void BM_FramePair(benchmark::State& state) {
    TFrameScene* s = Checked(state);
    if (!s)
        return;
    OrvBench::TimePaired(state, [s] { EngineFrame(*s, nullptr); }, [s] { LibraryFrame(*s, nullptr); });
    state.counters["widgets"] = double(state.range(0));
}

BENCHMARK(BM_FrameEngine)
    ->Arg(50)->Arg(300)->Arg(1000)->Arg(5000)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameLibrary)
    ->Arg(50)->Arg(300)->Arg(1000)->Arg(5000)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePair)
    ->Arg(50)->Arg(300)->Arg(1000)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
// A pair of 5000 takes a tenth of a second: the default half second would
// leave a repetition's ratio to eight iterations and swing it by a few
// hundredths.
BENCHMARK(BM_FramePair)
    ->Arg(5000)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The scenes (and their sprites) go before the window and the textures.
    g_scenes.clear();
    OrvBench::ReleaseWorld();
    benchmark::Shutdown();
    return 0;
}
