// The strategy guide: loading a generated book of 40 chapters of 10 pages
// against pugixml parsing the same file plus the word-wrap printer laying out
// the same paragraphs; drawing a page through the guide widget against the
// printers drawing its paragraphs at the same places, and against plain
// Irrlicht drawing the same glyph quads of the same font page in one batch
// (RawText.h), in the same window.
// Both paths must lay out the same lines.
//
//   xvfb-run -a -s "-screen 0 1600x900x24" bench_guide [--benchmark_filter=...]
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "BenchSupport.h"
#include "Paired.h"
#include "RawText.h"
#include "Scenery/widget/StrategyGuide.h"
#include "Scenery/widget/StrategyGuideWidget.h"
#include "resources/BitmapFont.h"

namespace {

using OrvBench::CBenchWorld;
using Orv::stratguide::CStrategyGuide;

constexpr unsigned kWidth = 1366, kHeight = 768;
constexpr int kChapters = 40, kPages = 10;
constexpr float kTextX = 100.f, kTextY = 80.f, kTextWidth = 560.f;
// The colour every page frame is cleared to.
const irr::video::SColor kPaper(255, 255, 255, 255);
const char* const kGuide = "data/locations/MISC/STRATEGYGUIDE/guide.xml";

// A scene that holds widgets and nothing else.
class CBenchScene : public Orv::IScene {
public:
    CBenchScene() { _title = "Guide"; }
    ~CBenchScene() override { m_widgets.Clear(); }
    Orv::EApplicationSceneLayer GetLayer() override { return Orv::SCENE; }
    std::string GetName() override { return "bench/guide"; }
    Orv::CWidgetSet& GetWidgets() override { return m_widgets; }
    uint64_t GetTime() override { return 1; }
    Orv::IWidget* FindWidget(const Orv::GuidT<Orv::GUID_WIDGET>& uid) override { return m_widgets.Find(uid); }

private:
    Orv::CWidgetSet m_widgets;
};

// Words of a paragraph, from a seeded generator (the same book every run).
std::string Paragraph(std::mt19937& rng, int words) {
    static const char* const kWords[] = {"lamp",  "candle", "hall",   "study", "the",    "a",      "behind",
                                         "music", "box",    "coins",  "map",   "opens",  "click",  "drawer",
                                         "under", "key",    "mirror", "moth",  "hearth", "embers", "door"};
    std::string text = "\n        ";
    for (int i = 0; i < words; ++i) {
        text += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
        text += (i % 9 == 8) ? "\n        " : " ";
    }
    return text + "\n      ";
}

struct TGuideWorld {
    std::string bytes;  // the book file
    std::unique_ptr<CBenchScene> scene;
    Orv::stratguide::CStrategyGuideWidget* guide = nullptr;
};

TGuideWorld* Guide() {
    static std::unique_ptr<TGuideWorld> g;
    if (g)
        return g.get();
    CBenchWorld* w = OrvBench::World("orv-bench-guide", kWidth, kHeight);
    if (!w)
        return nullptr;
    g.reset(new TGuideWorld());
    const OrvTest::CTempDir& dir = w->Folder();
    std::filesystem::create_directories(dir / "data/fonts");
    std::filesystem::create_directories(dir / "data/locations/MISC/STRATEGYGUIDE");
    const char* src = std::getenv("ORV_SOURCE_DIR");
    const std::string fonts = std::string(src ? src : ".") + "/data/fonts/";
    for (const char* font : {"script", "campanile32_en", "campanile26_en"}) {
        for (const char* ext : {".fnt", "_0.png"})
            std::filesystem::copy_file(fonts + font + ext, dir / ("data/fonts/" + std::string(font) + ext),
                                       std::filesystem::copy_options::overwrite_existing);
        Orv::CFontManager::LoadFont(font);
    }
    std::mt19937 rng(7);
    std::string xml = "<strategyguide>\n";
    for (int c = 0; c < kChapters; ++c) {
        xml += "  <chapter id=\"" + std::string(c ? "c" + std::to_string(c) : "toc") + "\">\n";
        for (int p = 0; p < kPages; ++p) {
            xml += "    <page>\n";
            for (int i = 0; i < 4; ++i)
                xml += "      <p" + std::string(i == 0 ? " href=\"1\"" : "") + ">" + Paragraph(rng, 30 + int(rng() % 30)) +
                       "</p>\n";
            xml += "    </page>\n";
        }
        xml += "  </chapter>\n";
    }
    xml += "</strategyguide>\n";
    g->bytes = xml;
    std::ofstream(dir / kGuide) << xml;

    // The guide widget over the window with its text frames.
    g->scene.reset(new CBenchScene());
    auto* guide = new Orv::stratguide::CStrategyGuideWidget(g->scene.get(), nullptr, "strategyguide");
    guide->SetWidth(float(kWidth));
    guide->SetHeight(float(kHeight));
    g->scene->GetWidgets().InsertBefore(guide, nullptr);
    unsigned n = 0;
    for (const char* id : Orv::stratguide::CStrategyGuideWidget::kLayoutIds) {
        auto* widget = new Orv::CWidget(g->scene.get(), nullptr, "");
        widget->uid = Orv::GuidT<Orv::GUID_WIDGET>(0, 0, 9, ++n);
        widget->id = id;
        const bool text = std::string(id).compare(0, 4, "text") == 0;
        widget->SetPositionXY(text ? kTextX : 1200.f, text ? kTextY : 700.f);
        widget->SetWidth(text ? kTextWidth : 10.f);
        widget->SetHeight(text ? 560.f : 10.f);
        widget->SetVisible(true);
        g->scene->GetWidgets().InsertBefore(widget, nullptr);
    }
    g->guide = guide;
    return g.get();
}

// --- loading --------------------------------------------------------------------

// The engine's side: the book loaded and laid out; its paragraphs.
size_t LoadWithEngine() {
    CStrategyGuide book;
    book.Load(kTextWidth);
    size_t paragraphs = 0;
    for (const auto& c : book.GetChapters())
        for (const auto& p : c->pages)
            paragraphs += p->paragraphs.size();
    benchmark::DoNotOptimize(paragraphs);
    return paragraphs;
}

// The raw side: the file parsed with pugixml and every paragraph flowed into
// a word-wrapping printer of the same font and width; its paragraphs.
size_t LoadWithLibrary(CBenchWorld* w) {
    std::ifstream in(w->Folder() / kGuide, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pugi::xml_document doc;
    doc.load_buffer_inplace(&text[0], text.size());
    std::vector<Orv::CWordWrapTextPrinter> printers;
    printers.reserve(size_t(kChapters * kPages * 4));
    for (pugi::xml_node c : doc.child("strategyguide").children("chapter"))
        for (pugi::xml_node p : c.children("page"))
            for (pugi::xml_node para : p.children("p")) {
                // The line breaks of the file become spaces, its indentation goes.
                std::string flowing;
                for (const char* t = para.first_child().value(); *t; ++t) {
                    if (*t != '\n') {
                        flowing += *t;
                        continue;
                    }
                    flowing += ' ';
                    while (t[1] == ' ')
                        ++t;
                }
                printers.emplace_back("script");
                printers.back().SetMaxWidth(kTextWidth);
                printers.back().SetText(flowing);
            }
    benchmark::DoNotOptimize(printers.data());
    return printers.size();
}

const size_t kParagraphs = size_t(kChapters * kPages * 4);

void BM_GuideLoad(benchmark::State& state) {
    if (!Guide()) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    size_t paragraphs = 0;
    for (auto _ : state)
        paragraphs = LoadWithEngine();
    if (paragraphs != kParagraphs)
        state.SkipWithError("the book lost paragraphs");
}

void BM_GuideLoadLibrary(benchmark::State& state) {
    if (!Guide()) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    CBenchWorld* w = OrvBench::World("orv-bench-guide", kWidth, kHeight);
    size_t paragraphs = 0;
    for (auto _ : state)
        paragraphs = LoadWithLibrary(w);
    if (paragraphs != kParagraphs)
        state.SkipWithError("the parse lost paragraphs");
}

// Both sides in turn (bench/Paired.h): the row tools/bench.sh prints.
void BM_GuideLoadPair(benchmark::State& state) {
    if (!Guide()) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    CBenchWorld* w = OrvBench::World("orv-bench-guide", kWidth, kHeight);
    size_t engine = 0, raw = 0;
    OrvBench::TimePaired(
        state, [&] { engine = LoadWithEngine(); }, [&] { raw = LoadWithLibrary(w); });
    if (engine != kParagraphs || raw != kParagraphs)
        state.SkipWithError("a side lost paragraphs");
}

// --- drawing a page -------------------------------------------------------------

// Where the widget prints its page counter, which only the widget draws.
constexpr float kCounterX = 340.f, kCounterY = 590.f;

// Both paths draw the same whole frame, with text on it, but for the page
// counter's pixels; otherwise the benchmark reports why. Every drawing
// benchmark checks this before it times anything.
bool CheckSamePage(benchmark::State& state, irr::video::IVideoDriver* d, TGuideWorld& g,
                   const std::function<void()>& other, const char* differs) {
    auto frame = [&](const std::function<void()>& draw) {
        OrvTest::Begin2DFrame(d, kPaper);
        draw();
        OrvTest::TFrame f = OrvTest::ReadBackBuffer(d);
        d->endScene();
        return f;
    };
    const OrvTest::TFrame page = frame([&] { g.guide->Draw(1); });
    // The counter alone, as the widget has just laid it out, inks the pixels
    // left out: a counter the widget moved shows up as a difference.
    Orv::COneLineTextPrinter counter = g.guide->CounterPrinter();
    const OrvTest::TFrame counterAlone = frame([&] { counter.Print(kCounterX, kCounterY, 0xFF000000); });
    const OrvTest::TFrame library = frame(other);
    const irr::video::SColor paper(kPaper);
    size_t inked = 0, masked = 0;
    for (int y = 0; y < int(page.height); ++y)
        for (int x = 0; x < int(page.width); ++x) {
            if (counterAlone.Pixel(x, y) != paper) {
                ++masked;
                continue;
            }
            const irr::video::SColor c = page.Pixel(x, y);
            inked += c != paper;
            if (c != library.Pixel(x, y)) {
                state.SkipWithError((std::string(differs) + " (first at pixel " + std::to_string(x) + ", " +
                                     std::to_string(y) + ")").c_str());
                return false;
            }
        }
    if (inked < 1000 || masked == 0) {
        state.SkipWithError(inked < 1000 ? "the widget drew no text" : "the widget drew no page counter");
        return false;
    }
    return true;
}

// The open page's paragraphs, laid out alike, in printers of their own.
struct TPagePrinters {
    std::vector<Orv::CWordWrapTextPrinter> printers;
    TPagePrinters() {
        for (const auto& para : Orv::stratguide::GetStrategyGuide()->GetCurrentChapter()->GetCurrentPage()->paragraphs)
            printers.push_back(para.printer);
    }
    void Draw() {
        float y = kTextY;
        for (Orv::CWordWrapTextPrinter& printer : printers)
            y += printer.Print(kTextX, y, 0xFF110000) + 10.f;
    }
};

// The guide with its book loaded, laid out and open at the measured chapter.
void OpenMeasuredPage(TGuideWorld& g) {
    g.guide->Draw(1);
    g.guide->OpenChapter(3);
}

void BM_GuideDrawPage(benchmark::State& state) {
    TGuideWorld* g = Guide();
    if (!g) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    irr::video::IVideoDriver* d = OrvBench::World("orv-bench-guide", kWidth, kHeight)->Driver();
    OpenMeasuredPage(*g);
    TPagePrinters library;
    if (!CheckSamePage(state, d, *g, [&] { library.Draw(); }, "the widget and the printers drew different pages"))
        return;
    OrvBench::TimeFrames(state, d, kPaper, [&] { g->guide->Draw(1); });
}

void BM_GuideDrawPageLibrary(benchmark::State& state) {
    TGuideWorld* g = Guide();
    if (!g) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    irr::video::IVideoDriver* d = OrvBench::World("orv-bench-guide", kWidth, kHeight)->Driver();
    OpenMeasuredPage(*g);
    TPagePrinters library;
    auto drawLibrary = [&] { library.Draw(); };
    if (!CheckSamePage(state, d, *g, drawLibrary, "the widget and the printers drew different pages"))
        return;
    OrvBench::TimeFramesAloneOrPaired(state, d, kPaper, [&] { g->guide->Draw(1); }, drawLibrary);
}

void BM_GuideDrawPageRaw(benchmark::State& state) {
    TGuideWorld* g = Guide();
    if (!g) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    irr::video::IVideoDriver* d = OrvBench::World("orv-bench-guide", kWidth, kHeight)->Driver();
    OpenMeasuredPage(*g);
    // The page's paragraphs as laid out by the book, one under the other.
    OrvBench::CRawText raw;
    float y = kTextY;
    for (const auto& para : Orv::stratguide::GetStrategyGuide()->GetCurrentChapter()->GetCurrentPage()->paragraphs) {
        Orv::CWordWrapTextPrinter printer = para.printer;
        raw.Add(d, "script", printer, kTextX, y, 0xFF110000);
        y += printer.GetTextHeight() + 10.f;
    }
    auto drawRaw = [&] { raw.Draw(d); };
    if (!CheckSamePage(state, d, *g, drawRaw, "the widget and the raw batch drew different pages"))
        return;
    OrvBench::TimeFramesAloneOrPaired(state, d, kPaper, [&] { g->guide->Draw(1); }, drawRaw);
    state.counters["glyphs"] = double(raw.GetGlyphCount());
    state.counters["pages"] = double(raw.GetPageCount());
}

BENCHMARK(BM_GuideLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuideLoadLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuideLoadPair)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuideDrawPage)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuideDrawPageLibrary)->ArgName("paired")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuideDrawPageRaw)->ArgName("paired")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Orv::stratguide::ReleaseStrategyGuide();
    Orv::CFontManager::Clear();
    OrvBench::ReleaseWorld();
    return 0;
}
