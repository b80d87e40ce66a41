// Text on the interface: a shadowed, word-wrapped text widget redrawn in a box
// that does not change, against a word-wrap printer holding the same text
// drawing it at the same place; and the task-list panel showing twelve tasks
// of the saved game, against printers laying out and drawing those tasks
// one after another. Both are also set against plain Irrlicht drawing the
// same glyph quads of the same font page in one batch (RawText.h). Each pair
// is checked to draw the same pixels in the same window. Times are the whole process's CPU time (the rasteriser's
// threads included), reported beside the wall time.
//
//   xvfb-run -a -s "-screen 0 1600x900x24" bench_text_widgets [--benchmark_filter=...]
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "RawText.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/UiScene.h"
#include "Scenery/widget/TextWidget.h"
#include "quest/TasklistWidget.h"
#include "data/Quest.h"
#include "quest/SavedGame.h"
#include "resources/BitmapFont.h"
#include "resources/IntlString.h"

namespace {

using OrvBench::CBenchWorld;

constexpr unsigned kWidth = 800, kHeight = 600;
constexpr float kBoxX = 180.f, kBoxY = 120.f, kBoxWidth = 420.f;
const irr::video::SColor kClear(255, 240, 236, 226);

const char* const kHint =
    "The brass key you found in the hall opens the [[item:music box]] on the study's desk. Wind it "
    "three times, then listen: the tune stops where the hidden drawer is.";

// Tasks as the sample's quests word them: one to three lines in the panel.
const char* const kTasks[] = {
    "Light the candle in the hall.",
    "Find the [[item:oil can]] and free the study door.",
    "Open the music box on the desk.",
    "Collect the four coins hidden around the hearth.",
    "Ask the [[character:keeper]] about the locked attic.",
    "Put the two halves of the map together.",
    "Find what the moth was circling.",
    "Open the lockbox in the hall.",
    "Read the note left under the mirror.",
    "Bring the embers back to the cold stove in the kitchen garden shed.",
    "Look behind the portrait on the landing.",
    "Return the key to the keeper.",
};
constexpr int kTaskCount = int(sizeof kTasks / sizeof kTasks[0]);

// A scene that holds widgets and nothing else.
class CBenchScene : public Orv::IScene {
public:
    CBenchScene() { _title = "Text"; }
    ~CBenchScene() override { m_widgets.Clear(); }
    Orv::EApplicationSceneLayer GetLayer() override { return Orv::SCENE; }
    std::string GetName() override { return "bench/text"; }
    Orv::CWidgetSet& GetWidgets() override { return m_widgets; }
    uint64_t GetTime() override { return 1; }
    Orv::IWidget* FindWidget(const Orv::GuidT<Orv::GUID_WIDGET>& uid) override { return m_widgets.Find(uid); }

private:
    Orv::CWidgetSet m_widgets;
};

struct TTextWorld {
    std::unique_ptr<CBenchScene> scene;
    Orv::CTextWidget* text = nullptr;
    std::unique_ptr<Orv::CSavedGame> game;
    boost::shared_ptr<Orv::CUIScene> ui;
    Orv::CTasklistWidget* panel = nullptr;
};

CBenchWorld* TheWorld() { return OrvBench::World("orv-bench-text", kWidth, kHeight); }

std::unique_ptr<TTextWorld>& TextSlot() {
    static std::unique_ptr<TTextWorld> t;
    return t;
}

TTextWorld* Text() {
    std::unique_ptr<TTextWorld>& t = TextSlot();
    if (t)
        return t.get();
    CBenchWorld* w = TheWorld();
    if (!w)
        return nullptr;
    t.reset(new TTextWorld());
    const OrvTest::CTempDir& dir = w->Folder();
    std::filesystem::create_directories(dir / "data/fonts");
    const char* src = std::getenv("ORV_SOURCE_DIR");
    const std::string fonts = std::string(src ? src : ".") + "/data/fonts/";
    for (const char* font : {"serif_28_euro", "script"}) {
        for (const char* ext : {".fnt", "_0.png"})
            std::filesystem::copy_file(fonts + font + ext, dir / ("data/fonts/" + std::string(font) + ext),
                                       std::filesystem::copy_options::overwrite_existing);
        Orv::CFontManager::LoadFont(font);
    }

    // The text widget: the game's default look (centred, shadowed).
    t->scene.reset(new CBenchScene());
    auto* text = new Orv::CTextWidget(t->scene.get(), nullptr, "text");
    text->uid = Orv::GuidT<Orv::GUID_WIDGET>(0, 0, 7, 1);
    text->id = "hint";
    text->SetPositionXY(kBoxX, kBoxY);
    text->SetWidth(kBoxWidth);
    text->SetHeight(200.f);
    text->SetVisible(true);
    text->SetColor(Orv::TColor_t{52, 36, 20, 255});
    text->SetAutoHeight(true);
    text->SetText(kHint, "serif_28_euro");
    t->scene->GetWidgets().InsertBefore(text, nullptr);
    t->text = text;

    // Twelve active quests with their task texts in the saved game.
    t->game.reset(new Orv::CSavedGame());
    t->game->SetAutosave(false);
    w->app->savedGame = t->game.get();
    Orv::CGameData& data = w->app->gameData;
    // Quests start in the game scene they belong to.
    Orv::CBaseGameScene room;
    room.uid = Orv::GuidT<Orv::GUID_SCENE>(0x5a3e00ffu, 0, 0, 1);
    w->app->layers[Orv::SCENE] = &room;
    for (int i = 0; i < kTaskCount; ++i) {
        const Orv::GuidT<Orv::GUID_QUEST> uid(0x0c00ff00u, 0, 0, uint32_t(i + 1));
        const Orv::GuidT<Orv::GUID_STRING> group(0x0c00ff00u, 1, 0, uint32_t(i + 1));
        Orv::TIntlText entry;
        entry.uid = group;
        entry.type = "TASK";
        entry.text = kTasks[i];
        data.m_strings.SetText(group, "TASK", entry);
        Orv::Quest::CQuest* q = data.m_quests.CreateQuest();
        q->uid = uid;
        q->id = "task" + std::to_string(i);
        q->vis = true;
        q->scene = room.uid;
        q->taskText = data.m_strings.GetText(group, "TASK");
        data.m_quests.AddQuest(nullptr, uid, q);
        t->game->GetQuestEngine().StartQuest(uid);
    }
    t->game->GetQuestEngine().RefreshTaskList();
    w->app->layers[Orv::SCENE] = nullptr;

    // The interface scene with the panel and its scroll buttons.
    t->ui.reset(new Orv::CUIScene());
    for (const char* id : {"tasklist_up", "tasklist_down"}) {
        auto* button = new Orv::CWidget(t->ui.get(), nullptr, "");
        button->id = id;
        button->uid = Orv::GuidT<Orv::GUID_WIDGET>(0, 0, 8, uint32_t(t->ui->GetWidgets().GetDrawList().size() + 1));
        t->ui->GetWidgets().GetDrawList().push_back(button);
        t->ui->GetWidgets().Add(button);
    }
    w->app->layers[Orv::UI] = t->ui.get();
    auto* panel = new Orv::CTasklistWidget(t->ui.get(), nullptr, "tasklist");
    panel->uid = Orv::GuidT<Orv::GUID_WIDGET>(0, 0, 8, 100);
    panel->id = "tasks";
    panel->SetPositionXY(40.f, 60.f);
    panel->SetWidth(420.f);
    panel->SetHeight(420.f);
    panel->SetVisible(true);
    panel->SetColor(Orv::TColor_t(255, 255, 255, 255));
    t->ui->GetWidgets().GetDrawList().push_back(panel);
    t->ui->GetWidgets().Add(panel);
    t->panel = panel;
    return t.get();
}

// The widgets, scenes and saved game go before the window and the application.
void EndText() {
    if (!TextSlot())
        return;
    CBenchWorld* w = TheWorld();
    w->app->layers[Orv::UI] = nullptr;
    w->app->savedGame = nullptr;
    TextSlot().reset();
}

// The whole frame one path draws.
OrvTest::TFrame Frame(irr::video::IVideoDriver* d, const std::function<void()>& draw) {
    OrvTest::Begin2DFrame(d, kClear);
    draw();
    OrvTest::TFrame f = OrvTest::ReadBackBuffer(d);
    d->endScene();
    return f;
}

// The text widget's layout: its text at whole pixels, centred and wrapped to
// its box plus the two pixels the shadow may take.
void LayOutHint(Orv::CWordWrapTextPrinter& printer, float& x0, float& y0) {
    x0 = float(int(kBoxX));
    y0 = float(int(kBoxY));
    printer.alignment = Orv::CENTER;
    printer.SetMaxWidth(float(int(kBoxX + kBoxWidth + 2.f) - int(kBoxX)));
    printer.SetText(kHint);
}

// A word-wrap printer holding the hint, drawing it where the widget does.
struct THintPrinter {
    Orv::CWordWrapTextPrinter printer{"serif_28_euro"};
    float x0 = 0.f, y0 = 0.f;
    THintPrinter() { LayOutHint(printer, x0, y0); }
    void Draw() { printer.DrawShadowed(x0, y0, 1.25f, 0xFF342414u, 0xFF000000u); }
};

// The tasks laid out one under the other until the panel's height is passed,
// each in a printer of its own; with raw, the same glyphs into that batch
// instead of on screen.
void DrawTaskPrinters(const std::vector<std::string>& tasks, OrvBench::CRawText* raw = nullptr,
                      irr::video::IVideoDriver* d = nullptr) {
    const float x = 40.f + Orv::CTasklistWidget::kTextX, top = 60.f + Orv::CTasklistWidget::kTextY;
    float y = top;
    for (const std::string& task : tasks) {
        if (y - top > Orv::CTasklistWidget::kVisibleHeight)
            break;
        Orv::CWordWrapTextPrinter printer("script");
        printer.lineSpacing = 5.f;
        printer.smooth = true;
        printer.SetMaxWidth(Orv::CTasklistWidget::kVisibleHeight);
        printer.SetText(task);
        if (raw)
            raw->Add(d, "script", printer, x, y, 0xFF000023u);
        else
            printer.Draw(x, y, 0xFF000023u);
        y += printer.GetTextHeight();
    }
}

// Whether the pair draws the same frame, and text on it.
bool SameText(irr::video::IVideoDriver* d, const std::function<void()>& engine, const std::function<void()>& raw) {
    const OrvTest::TFrame e = Frame(d, engine);
    int inked = 0;
    for (int y = 0; y < int(e.height); ++y)
        for (int x = 0; x < int(e.width); ++x)
            inked += e.Pixel(x, y).color != kClear.color;
    return inked > 1000 && OrvBench::SamePixels(e, Frame(d, raw));
}

// Every benchmark checks its pair's pixels before it times anything; a pair
// that differs reports why and has no figure.

// --- a text widget in an unchanged box ----------------------------------------------

void BM_TextWidgetDraw(benchmark::State& state) {
    TTextWorld* t = Text();
    if (!t) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    irr::video::IVideoDriver* d = TheWorld()->Driver();
    THintPrinter printer;
    auto draw = [&] { t->text->Draw(1); };
    if (!SameText(d, draw, [&] { printer.Draw(); })) {
        state.SkipWithError("the widget and the printer drew different pixels");
        return;
    }
    OrvBench::TimeFrames(state, d, kClear, draw);
}

void BM_TextWidgetPrinter(benchmark::State& state) {
    TTextWorld* t = Text();
    if (!t) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    irr::video::IVideoDriver* d = TheWorld()->Driver();
    THintPrinter printer;
    auto draw = [&] { printer.Draw(); };
    auto widget = [&] { t->text->Draw(1); };
    if (!SameText(d, widget, draw)) {
        state.SkipWithError("the widget and the printer drew different pixels");
        return;
    }
    OrvBench::TimeFramesAloneOrPaired(state, d, kClear, widget, draw);
}

void BM_TextWidgetRaw(benchmark::State& state) {
    TTextWorld* t = Text();
    if (!t) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    irr::video::IVideoDriver* d = TheWorld()->Driver();
    // The widget's layout, shadow first.
    Orv::CWordWrapTextPrinter printer("serif_28_euro");
    float x0 = 0.f, y0 = 0.f;
    LayOutHint(printer, x0, y0);
    OrvBench::CRawText raw;
    raw.Add(d, "serif_28_euro", printer, x0 + 1.25f, y0 + 1.25f, 0xFF000000u);
    raw.Add(d, "serif_28_euro", printer, x0, y0, 0xFF342414u);
    auto draw = [&] { raw.Draw(d); };
    auto widget = [&] { t->text->Draw(1); };
    if (!SameText(d, widget, draw)) {
        state.SkipWithError("the widget and the raw batch drew different pixels");
        return;
    }
    OrvBench::TimeFramesAloneOrPaired(state, d, kClear, widget, draw);
    state.counters["glyphs"] = double(raw.GetGlyphCount());
    state.counters["pages"] = double(raw.GetPageCount());
}

// --- the task panel -------------------------------------------------------------------

// The panel holds every task of the saved game and draws what the printers do.
bool PanelDrawsThePrinters(benchmark::State& state, TTextWorld& t, irr::video::IVideoDriver* d,
                           const std::function<void()>& other, const char* differs) {
    if (t.game->GetQuestEngine().GetTaskList().size() != size_t(kTaskCount)) {
        state.SkipWithError("the saved game lost tasks");
        return false;
    }
    if (!SameText(d, [&] { t.panel->Draw(1); }, other)) {
        state.SkipWithError(differs);
        return false;
    }
    return true;
}

void BM_TaskPanelDraw(benchmark::State& state) {
    TTextWorld* t = Text();
    if (!t) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    irr::video::IVideoDriver* d = TheWorld()->Driver();
    const std::vector<std::string>& tasks = t->game->GetQuestEngine().GetTaskList();
    if (!PanelDrawsThePrinters(state, *t, d, [&] { DrawTaskPrinters(tasks); },
                               "the panel and the printers drew different pixels"))
        return;
    OrvBench::TimeFrames(state, d, kClear, [&] { t->panel->Draw(1); });
}

void BM_TaskPanelPrinter(benchmark::State& state) {
    TTextWorld* t = Text();
    if (!t) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    irr::video::IVideoDriver* d = TheWorld()->Driver();
    const std::vector<std::string>& tasks = t->game->GetQuestEngine().GetTaskList();
    auto draw = [&] { DrawTaskPrinters(tasks); };
    if (!PanelDrawsThePrinters(state, *t, d, draw, "the panel and the printers drew different pixels"))
        return;
    OrvBench::TimeFramesAloneOrPaired(state, d, kClear, [&] { t->panel->Draw(1); }, draw);
}

void BM_TaskPanelRaw(benchmark::State& state) {
    TTextWorld* t = Text();
    if (!t) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    irr::video::IVideoDriver* d = TheWorld()->Driver();
    // The tasks laid out as BM_TaskPanelPrinter lays them out, in one batch.
    OrvBench::CRawText raw;
    DrawTaskPrinters(t->game->GetQuestEngine().GetTaskList(), &raw, d);
    auto draw = [&] { raw.Draw(d); };
    if (!PanelDrawsThePrinters(state, *t, d, draw, "the panel and the raw batch drew different pixels"))
        return;
    OrvBench::TimeFramesAloneOrPaired(state, d, kClear, [&] { t->panel->Draw(1); }, draw);
    state.counters["glyphs"] = double(raw.GetGlyphCount());
    state.counters["pages"] = double(raw.GetPageCount());
}

BENCHMARK(BM_TextWidgetDraw)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextWidgetRaw)->ArgName("paired")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextWidgetPrinter)->ArgName("paired")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TaskPanelDraw)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TaskPanelPrinter)->ArgName("paired")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TaskPanelRaw)->ArgName("paired")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EndText();
    Orv::CFontManager::Clear();
    OrvBench::ReleaseWorld();
    return 0;
}
