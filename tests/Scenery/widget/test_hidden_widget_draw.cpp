// A hidden widget shows nothing of its own: real OpenGL frames (run under
// xvfb-run) of the widget kinds that draw more than their picture, with the
// game's own fonts, shown and then hidden.
#include "TaskQuests.h"
#include "WidgetTestSupport.h"

#include <functional>

#include "Scenery/scene/UiScene.h"
#include "Scenery/widget/TextWidget.h"
#include "data/Quest.h"
#include "quest/SavedGame.h"
#include "quest/TasklistWidget.h"
#include "resources/BitmapFont.h"
#include "resources/IntlString.h"
#include "support/FrameCapture.h"

namespace {

using namespace WidgetTest;
using irr::video::SColor;

const SColor kPaper(255, 240, 230, 200);

class HiddenWidgetDraw : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        auto* taskApp = new CTaskApp();
        game = &taskApp->game;
        app.reset(taskApp);
        app->pack.reset(new Orv::Internal::CFileSystemResourcePack(m_dir.string()));
        app->layers[Orv::SCENE] = scene.get();
        m_window.reset(new CGameWindow(*app, 400, 300));
        ASSERT_TRUE(m_window->Driver()) << "no OpenGL device (run under xvfb-run)";
        fs::create_directories(m_dir / "data/fonts");
        for (const char* ext : {".fnt", "_0.png"})
            fs::copy_file(fs::path(ORV_SOURCE_DIR) / "data/fonts" / (std::string("script") + ext),
                          m_dir / "data/fonts" / (std::string("script") + ext));
        Orv::CFontManager::LoadFont("script");
        ASSERT_NE(Orv::CFontManager::GetFont("script"), nullptr);
        ui.reset(new Orv::CUIScene());
        app->layers[Orv::UI] = ui.get();
        down = new Orv::CWidget(ui.get(), nullptr, "");
        down->id = "tasklist_down";
        down->uid = Uid(100);
        ui->GetWidgets().GetDrawList().push_back(down);
        ui->GetWidgets().Add(down);
    }
    void TearDown() override {
        app->layers[Orv::UI] = nullptr;
        ui.reset();
        scene.reset();
        Orv::CFontManager::Clear();
        m_window.reset();
        CWidgetTest::TearDown();
    }

    // Active quests whose task texts are these.
    void Tasks(const std::vector<std::string>& texts) {
        StartTaskQuests(*app, *game, scene->uid, texts);
        ASSERT_EQ(game->GetQuestEngine().GetTaskList().size(), texts.size());
    }

    // The widget drawn over paper; how many pixels differ from the paper.
    int Inked(Orv::IWidget* w) {
        irr::video::IVideoDriver* d = m_window->Driver();
        OrvTest::Begin2DFrame(d, kPaper);
        w->Draw(1);
        const OrvTest::TFrame f = OrvTest::ReadBackBuffer(d);
        d->endScene();
        int n = 0;
        for (int y = 0; y < int(f.height); ++y)
            for (int x = 0; x < int(f.width); ++x)
                n += !OrvTest::Near(f.Pixel(x, y), kPaper, 6);
        return n;
    }

    Orv::CSavedGame* game = nullptr;
    boost::shared_ptr<Orv::CBaseScene> ui;
    Orv::CWidget* down = nullptr;
    std::unique_ptr<CGameWindow> m_window;
};

// A hidden task list also leaves its scroll button as the hiding left it:
// the button is the panel's to show again once the panel shows.
TEST_F(HiddenWidgetDraw, AHiddenTaskListLeavesItsDownButtonAlone) {
    std::vector<std::string> many;
    for (int i = 0; i < 20; ++i)
        many.push_back("Task number " + std::to_string(i));
    Tasks(many);
    Orv::CTasklistWidget tasks(ui.get(), nullptr, "tasklist");
    tasks.Draw(1);
    ASSERT_TRUE(down->GetVisible());
    tasks.SetVisible(false);
    down->SetVisible(false);
    tasks.Draw(1);
    EXPECT_FALSE(down->GetVisible());
    tasks.SetVisible(true);
    tasks.Draw(1);
    EXPECT_TRUE(down->GetVisible());
}

// The task texts go with their widget: a shown task list inks the paper, a
// hidden one leaves it bare.
TEST_F(HiddenWidgetDraw, AHiddenTaskListDrawsNoTexts) {
    Tasks({"Light the candle", "Visit the study"});
    Orv::CTasklistWidget tasks(ui.get(), nullptr, "tasklist");
    tasks.SetPositionXY(10.f, 10.f);
    tasks.SetAlpha(255);
    tasks.SetVisible(true);
    const int shown = Inked(&tasks);
    ASSERT_GT(shown, 50) << "the tasks were not drawn at all";
    tasks.SetVisible(false);
    EXPECT_EQ(Inked(&tasks), 0);
    tasks.SetVisible(true);
    EXPECT_EQ(Inked(&tasks), shown);
}

} // namespace
