// 10 000 live particles of one group: the quad renderer's draw (the quads
// built from the group, then drawn), and a step of the group followed by that
// draw, against Irrlicht's drawVertexPrimitiveList of the same prebuilt quads
// with the same material, in the same window. Before timing, the renderer's
// frame and the raw frame must have the same pixels. Each reports wall time
// and the CPU time of the whole process (the rasteriser's threads included),
// which tools/bench.sh compares: a busy machine disturbs it far less.
//
//   xvfb-run -a -s "-screen 0 1600x900x24" bench_particles [--benchmark_filter=...]
//
// The aims: our draw at most 1.3 x the raw draw; step plus draw at most 2 x.
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "Scenery/particles/Group.h"
#include "Scenery/particles/QuadRenderer.h"
#include "Scenery/particles/Zone.h"
#include "platform/Random.h"

namespace {

using namespace Orv::Particles;
using OrvBench::CBenchWorld;

constexpr unsigned kWidth = 1024, kHeight = 768;
constexpr uint32_t kQuads = 10000;
const irr::video::SColor kBlack(255, 0, 0, 0);

// One group of kQuads immortal particles spread over the window, seeded, so
// every run draws the same frame.
struct TParticles {
    CSystem system;
    std::shared_ptr<CGroup> group;
    std::shared_ptr<CQuadRenderer> renderer;
    std::vector<irr::video::S3DVertex> vertices;  // the prebuilt quads of the raw path

    explicit TParticles(irr::video::IVideoDriver* driver) {
        Orv::InitRandomWithSeed(7);
        // A size or angle that changed with age would change how many pixels
        // a stepped frame covers (a size from 4 to 12 covers nine times the
        // pixels once grown) and the step-and-draw figure would time the
        // rasteriser, not the step: sizes and angles are random at birth, the
        // red channel changes with age and alpha follows a curve.
        const uint32_t enabled =
            ParamBit(PARAM_ALPHA) | ParamBit(PARAM_SIZE) | ParamBit(PARAM_ANGLE) | ParamBit(PARAM_RED);
        auto model = std::make_shared<CModel>(enabled, ParamBit(PARAM_RED),
                                              ParamBit(PARAM_SIZE) | ParamBit(PARAM_ANGLE), ParamBit(PARAM_ALPHA));
        model->SetParam(PARAM_SIZE, 4.f, 12.f);
        model->SetParam(PARAM_ANGLE, 0.f, 6.f);
        model->SetParam(PARAM_RED, 1.f, 0.4f);
        model->GetInterpolator(PARAM_ALPHA)->AddEntry(0.f, 1.f);
        model->GetInterpolator(PARAM_ALPHA)->AddEntry(1.f, 0.2f);
        model->SetImmortal(true);
        model->SetLifeTime(5.f, 5.f);
        group = std::make_shared<CGroup>(model, kQuads);
        auto emitter = std::make_shared<CSphericEmitter>(TVec3(0.f, -1.f, 0.f), 0.f, 6.28f);
        emitter->SetZone(std::make_shared<CAABoxZone>(TVec3(512.f, 384.f, 500.f), TVec3(900.f, 700.f, 0.f)));
        emitter->SetFlow(1e9f);
        emitter->SetForce(1.f, 5.f);
        emitter->SetTank(int32_t(kQuads));
        group->AddEmitter(emitter);
        renderer = std::make_shared<CQuadRenderer>(driver);
        renderer->SetBlending(BLENDING_ADD);
        group->SetRenderer(renderer);
        system.AddGroup(group);
        group->Update(0.01f);
        renderer->BuildQuads(*group);
        vertices = renderer->GetVertices();
    }
};

// The drawn particles never move (both draws show the same frame whenever
// they run); the stepped ones are a second, identical group.
std::unique_ptr<TParticles> g_particles;
std::unique_ptr<TParticles> g_stepped;

CBenchWorld& World() { return *OrvBench::World("orv-bench-particles", kWidth, kHeight); }

void RawDraw(TParticles& p) {
    irr::video::IVideoDriver* d = World().Driver();
    d->setMaterial(p.renderer->MakeMaterial());
    const std::vector<uint16_t>& indices = CQuadRenderer::QuadIndices(kQuads);
    d->drawVertexPrimitiveList(p.vertices.data(), kQuads * 4, indices.data(), kQuads * 2, irr::video::EVT_STANDARD,
                               irr::scene::EPT_TRIANGLES, irr::video::EIT_16BIT);
}

void OurDraw(TParticles& p) { p.system.Render(); }

void StepAndDraw(TParticles& p) {
    p.system.Update(0.016f);
    p.system.Render();
}

void Frame(TParticles& p, void (*draw)(TParticles&), OrvTest::TFrame* capture) {
    irr::video::IVideoDriver* d = World().Driver();
    OrvTest::Begin2DFrame(d, kBlack);
    draw(p);
    if (capture)
        *capture = OrvTest::ReadBackBuffer(d);
    d->endScene();
}

// The particles, checked once: both draws of the unmoved group, same pixels.
TParticles* Checked(benchmark::State& state) {
    if (!OrvBench::World("orv-bench-particles", kWidth, kHeight)) {
        state.SkipWithError("no OpenGL window (run under xvfb-run)");
        return nullptr;
    }
    static bool same = false;
    if (!g_particles) {
        g_particles.reset(new TParticles(World().Driver()));
        OrvTest::TFrame ours, raw;
        Frame(*g_particles, OurDraw, &ours);
        Frame(*g_particles, RawDraw, &raw);
        same = g_particles->group->GetNbParticles() == kQuads && OrvBench::SamePixels(ours, raw);
    }
    if (!same) {
        state.SkipWithError("the renderer's frame and the raw frame differ");
        return nullptr;
    }
    return g_particles.get();
}

void BM_ParticlesRawDraw(benchmark::State& state) {
    TParticles* p = Checked(state);
    if (!p)
        return;
    for (auto _ : state)
        Frame(*p, RawDraw, nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}
BENCHMARK(BM_ParticlesRawDraw)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ParticlesDraw(benchmark::State& state) {
    TParticles* p = Checked(state);
    if (!p)
        return;
    for (auto _ : state)
        Frame(*p, OurDraw, nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}
BENCHMARK(BM_ParticlesDraw)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ParticlesStepAndDraw(benchmark::State& state) {
    if (!Checked(state))
        return;
    if (!g_stepped)
        g_stepped.reset(new TParticles(World().Driver()));
    TParticles* p = g_stepped.get();
    for (auto _ : state)
        Frame(*p, StepAndDraw, nullptr);
    state.counters["particles"] = double(p->group->GetNbParticles());
}
BENCHMARK(BM_ParticlesStepAndDraw)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The renderer and its textures go before the window.
    g_particles.reset();
    g_stepped.reset();
    OrvBench::ReleaseWorld();
    benchmark::Shutdown();
    return 0;
}
