// A flip-book in motion: a scene of one widget playing a looped flip-book of
// kFrames pictures (each its own PNG file, listed in the scene's texture
// list), loaded as a player's load does (the pictures of what shows are made
// before the first frame), then played twice round, one picture per frame.
// Each frame (the scene's update and draw, endScene included) is timed alone
// on the process's CPU clock; the figure is the worst frame of the first
// play over the worst frame of the second, when every picture has been drawn
// before: a picture decoded or uploaded in motion shows as a first play
// slower than the later one. The check: the driver's textures are the same
// ones before and after the play (no picture made or let go while it runs).
//
// BM_FlipBookStartedLater plays the same flip-book started after the
// scene's load, as a click's script starts one: the scene loaded and shown
// without it, then the flip-book added inside the first timed frame (before
// its update and draw), which the first play's worst frame counts. The
// check is the same: a frame that made the flip-book's pictures fails it.
//
//   xvfb-run -a -s "-screen 0 1600x900x24" bench_flipbook
#include <algorithm>
#include <cstdio>
#include <list>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "BenchSupport.h"
#include "Paired.h"
#include "Scenery/animator/TextureSequencer.h"
#include "Scenery/scene/BaseScene.h"

namespace {

using OrvBench::CBenchWorld;

constexpr unsigned kWidth = 640, kHeight = 480;
constexpr int kFrames = 12;
constexpr unsigned kSide = 256;
constexpr float kFrameRate = 10.f;  // a picture per 100 ms
constexpr uint64_t kStep = 100;      // one frame of the loop per picture
const char* const kScene = "BENCH/FLIP";

CBenchWorld* World() { return OrvBench::World("orv-bench-flip", kWidth, kHeight); }

// The scene folder: one widget, the flip-book's pictures and their list.
bool WriteScene(CBenchWorld& w) {
    const std::string rel = std::string("data/locations/") + kScene;
    w.Folder().Write(rel + "/scene.xml",
                     "<Scene uid=\"" + OrvBench::BenchUid(0x5a3f0000u, 1) + "\" scenetype=\"none\"/>\n");
    w.Folder().Write(rel + "/widgets.xml",
                     "<Scene>\n<Widget uid=\"" + OrvBench::BenchUid(0x3e000000u, 1) +
                         "\" id=\"book\" xy=\"100;80\" size=\"" + std::to_string(kSide) + ";" +
                         std::to_string(kSide) + "\" rgba=\"255;255;255;255\" vis=\"True\"/>\n</Scene>\n");
    w.Folder().MakeDir(rel + "/tex");
    std::string list = "<Scene>\n";
    std::mt19937 rng(77u);
    for (int n = 1; n <= kFrames; ++n) {
        const std::string file = "page" + std::to_string(n) + ".png";
        list += "<Texture uid=\"" + OrvBench::BenchUid(0x7f000000u, unsigned(n)) + "\" file=\"" + file +
                "\" rawsz=\"" + std::to_string(kSide) + ";" + std::to_string(kSide) + "\" format=\"png\"/>\n";
        irr::video::IImage* img =
            w.Driver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(kSide, kSide));
        if (!img)
            return false;
        // A drawing with some noise in it, so that the picture costs what a
        // painted one costs to decode.
        for (unsigned y = 0; y < kSide; ++y)
            for (unsigned x = 0; x < kSide; ++x) {
                const unsigned noise = rng() & 15u;
                img->setPixel(x, y, irr::video::SColor(255, (x * 3 + unsigned(n) * 20 + noise) & 255,
                                                       (y * 2 + noise) & 255, ((x ^ y) + unsigned(n) * 7) & 255));
            }
        const bool written =
            w.Driver()->writeImageToFile(img, irr::io::path((w.Folder() / (rel + "/tex/" + file)).c_str()));
        img->drop();
        if (!written)
            return false;
    }
    w.Folder().Write(rel + "/tex/textures.xml", list + "</Scene>\n");
    w.app->gameData.m_sceneTextures.LoadTextures();
    return true;
}

// The flip-book on the scene's widget, its first picture at start.
bool AddFlipBook(Orv::CBaseScene& scene, uint64_t start) {
    std::list<Orv::CWidget*> found;
    scene.FindWidgetsById("book", found);
    if (found.empty())
        return false;
    Orv::TSequenceRecord r;
    r.path = Orv::TPathTemplate(std::string("data/locations/") + kScene + "/tex/page");
    r.framerate = kFrameRate;
    r.loop = true;
    r.smooth = false;
    r.startTime = start;
    found.front()->AddRenderAnimator(Orv::TAnimatorPtr(new Orv::CTextureSequencer(r)));
    return true;
}

// The scene loaded and the end of the load; with withBook, its flip-book
// added first, as a scene script adds it in its set-up.
std::unique_ptr<Orv::CBaseScene> Load(bool withBook = true) {
    std::unique_ptr<Orv::CBaseScene> scene(new Orv::CBaseScene());
    if (!scene->Init(kScene, Orv::SCENE))
        return nullptr;
    if (withBook && !AddFlipBook(*scene, scene->GetTime() + kStep))
        return nullptr;
    scene->MakeShownPictures();
    return scene;
}

std::set<irr::video::ITexture*> Textures(irr::video::IVideoDriver* d) {
    std::set<irr::video::ITexture*> all;
    for (irr::u32 i = 0; i < d->getTextureCount(); ++i)
        all.insert(d->getTextureByIndex(i));
    return all;
}

// Both rows: the flip-book played twice round, the worst frame of each play.
void PlayTwice(benchmark::State& state, bool startedLater) {
    static const bool written = World() && WriteScene(*World());
    if (!written) {
        state.SkipWithError("no OpenGL window or the scene's files were not written (run under xvfb-run)");
        return;
    }
    irr::video::IVideoDriver* d = World()->Driver();
    double firstWorst = 0, laterWorst = 0;
    bool steady = true;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Orv::CBaseScene> scene = Load(!startedLater);
        if (!scene) {
            state.SkipWithError("the scene did not load");
            return;
        }
        // The scene's first frame, before the play starts: the window shows it.
        OrvTest::Begin2DFrame(d, irr::video::SColor(255, 0, 0, 0));
        scene->Render();
        d->endScene();
        const std::set<irr::video::ITexture*> before = Textures(d);
        state.ResumeTiming();
        double worst[2] = {0, 0};
        for (int i = 0; i < 2 * kFrames; ++i) {
            const double start = OrvBench::ProcessCpuSeconds();
            // A click's script starts it, in the frame that shows its first picture.
            if (startedLater && i == 0 && !AddFlipBook(*scene, scene->GetTime() + kStep)) {
                state.SkipWithError("no widget for the flip-book");
                return;
            }
            scene->Update(kStep);
            OrvTest::Begin2DFrame(d, irr::video::SColor(255, 0, 0, 0));
            scene->Render();
            d->endScene();
            const double took = OrvBench::ProcessCpuSeconds() - start;
            worst[i / kFrames] = std::max(worst[i / kFrames], took);
        }
        state.PauseTiming();
        steady = steady && Textures(d) == before;
        scene.reset();
        state.ResumeTiming();
        firstWorst += worst[0];
        laterWorst += worst[1];
    }
    if (!steady) {
        std::fprintf(stderr, "flip-book: worst frame of the first play %.0f us, of the second %.0f us\n",
                     firstWorst * 1e6 / double(state.iterations()), laterWorst * 1e6 / double(state.iterations()));
        state.SkipWithError("the play made or let go of a picture while it ran");
        return;
    }
    state.counters["first_worst_us"] = benchmark::Counter(firstWorst * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["later_worst_us"] = benchmark::Counter(laterWorst * 1e6, benchmark::Counter::kAvgIterations);
    if (laterWorst > 0)
        state.counters["ratio"] = firstWorst / laterWorst;
}

void BM_FlipBookFirstPlay(benchmark::State& state) { PlayTwice(state, false); }
void BM_FlipBookStartedLater(benchmark::State& state) { PlayTwice(state, true); }

BENCHMARK(BM_FlipBookFirstPlay)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipBookStartedLater)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    OrvBench::ReleaseWorld();
    benchmark::Shutdown();
    return 0;
}
