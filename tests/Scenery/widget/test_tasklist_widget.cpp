// The task-list panel: which tasks of the saved game's quests fit, the
// scroll buttons it shows and hides, and scrolling.
#include "TaskQuests.h"
#include "WidgetTestSupport.h"

#include "Scenery/scene/UiScene.h"
#include "quest/TasklistWidget.h"
#include "data/Quest.h"
#include "quest/SavedGame.h"
#include "resources/BitmapFont.h"
#include "resources/IntlString.h"

namespace {

using namespace WidgetTest;
using Orv::CTasklistWidget;

// Fixture with a scene layer, an interface scene holding two buttons and a panel under test. The
// panel gets no pointer to the buttons; it reaches them through the interface scene, so both must
// be registered there.
class Tasklist : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        auto* taskApp = new CTaskApp();
        // Points into the object that app owns, so it is valid only until app is reset.
        game = &taskApp->game;
        app.reset(taskApp);
        app->pack.reset(new Orv::Internal::CFileSystemResourcePack(m_dir.string()));
        app->layers[Orv::SCENE] = scene.get();
        scene->uid = Orv::GuidT<Orv::GUID_SCENE>(9, 9, 9, 9);
        // The task font: 5-pixel lines, 10 apart with the panel's spacing.
        std::string d = "info face=\"Script\" size=5\ncommon lineHeight=5 base=4 scaleW=64 scaleH=64 pages=1\n";
        for (int c = 32; c < 127; ++c)
            d += "char id=" + std::to_string(c) + " x=0 y=0 width=4 height=5 xoffset=0 yoffset=0 xadvance=5 page=0\n";
        fs::create_directories(m_dir / "data/fonts");
        // The temporary stream closes at the end of this statement, so the whole font is on disk
        // before LoadFont reads it.
        std::ofstream(m_dir / "data/fonts/script.fnt") << d;
        Orv::CFontManager::LoadFont("script");

        ui.reset(new Orv::CUIScene());
        up = AddButton("tasklist_up");
        down = AddButton("tasklist_down");
        app->layers[Orv::UI] = ui.get();
        panel.reset(new CTasklistWidget(ui.get(), nullptr, "tasklist"));
    }
    void TearDown() override {
        // The panel was built on ui, so it goes first; the layer pointer is cleared before the
        // scene behind it is freed.
        panel.reset();
        app->layers[Orv::UI] = nullptr;
        ui.reset();
        Orv::CFontManager::Clear();
        CWidgetTest::TearDown();
    }
    Orv::CWidget* AddButton(const std::string& id) {
        auto* w = new Orv::CWidget(ui.get(), nullptr, "");
        w->id = id;
        // Read before the push below, so each button gets a different number.
        w->uid = Uid(uint32_t(ui->GetWidgets().GetDrawList().size() + 100));
        ui->GetWidgets().GetDrawList().push_back(w);
        ui->GetWidgets().Add(w);
        return w;
    }
    // Active quests whose tasks are that many lines (10 pixels each) high.
    void Tasks(const std::vector<int>& lines) {
        // A count of 3 gives "task\nline\nline", which is 30 pixels high.
        std::vector<std::string> texts;
        for (int n : lines) {
            std::string text;
            for (int l = 0; l < n; ++l)
                text += l ? "\nline" : "task";
            texts.push_back(text);
        }
        StartTaskQuests(*app, *game, scene->uid, texts);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_EQ(game->GetQuestEngine().GetTaskList().size(), lines.size());
    }

    Orv::CSavedGame* game = nullptr;
    boost::shared_ptr<Orv::CBaseScene> ui;
    std::unique_ptr<CTasklistWidget> panel;
    Orv::CWidget* up = nullptr;
    Orv::CWidget* down = nullptr;
};

TEST_F(Tasklist, DownButtonShowsWhileATaskIsLeftOut) {
    struct Case {
        const char* name;
        std::vector<int> lines;
        bool down;
    } cases[] = {
        {"no tasks", {}, false},
        {"120, 120, 40: the first two reach 240, all fit", {12, 12, 4}, false},
        {"130, 130, 40: the third is left out", {13, 13, 4}, true},
        {"one task past the panel's height", {30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh fixture. The framework's own SetUp and TearDown pair with
        // the first and last calls here.
        TearDown();
        SetUp();
        Tasks(c.lines);
        // Start from the opposite state, so the check passes only if Draw really sets the button.
        down->SetVisible(!c.down);
        panel->Draw(1);
        EXPECT_EQ(down->GetVisible(), c.down);
    }
}

TEST_F(Tasklist, ScrollingReachesTheLastTask) {
    Tasks(std::vector<int>(10, 10));  // ten tasks of 100 pixels: three fit
    EXPECT_TRUE(panel->TaskUp());
    EXPECT_EQ(panel->GetScroll(), 0);
    // Twelve calls are more than the seven steps available: the scroll stops at 10 - 3 = 7, and
    // calls at the end still return true.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(panel->TaskDown());
    EXPECT_EQ(panel->GetScroll(), 7);  // the last three tasks shown
    EXPECT_TRUE(up->GetVisible());
    // Seven tasks of 100 pixels lie above the first one shown.
    EXPECT_FLOAT_EQ(panel->GetScrolledHeight(), 700.f);
    panel->Draw(1);
    EXPECT_FALSE(down->GetVisible());

    // 7 - 6 = 1, so one task is still hidden above and the up button stays until the next step.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(panel->TaskUp());
    EXPECT_EQ(panel->GetScroll(), 1);
    EXPECT_TRUE(up->GetVisible());
    EXPECT_TRUE(panel->TaskUp());
    EXPECT_FALSE(up->GetVisible());

    panel->TaskDown();
    // At scroll 1 three of the remaining nine tasks fit, so Draw shows the down button again,
    // giving the reset below something to hide.
    panel->Draw(1);
    EXPECT_TRUE(down->GetVisible());
    panel->ResetScrollPos();
    EXPECT_EQ(panel->GetScroll(), 0);
    EXPECT_FALSE(up->GetVisible());
    EXPECT_FALSE(down->GetVisible());
}

TEST_F(Tasklist, WithoutAnInterfaceSceneNothingChanges) {
    Tasks({13, 13, 4});
    panel->TaskDown();
    ASSERT_EQ(panel->GetScroll(), 1);
    // A scene of the interface's type, but not the interface scene.
    Orv::CBaseScene other;
    other.scenetype = Generated::SceneType_interface;
    app->layers[Orv::UI] = &other;
    // At scroll 1, a working TaskUp or reset would hide the up button and return the scroll to 0,
    // so the unchanged values show that the calls did nothing.
    down->SetVisible(false);
    up->SetVisible(true);
    EXPECT_TRUE(panel->TaskDown());
    EXPECT_TRUE(panel->TaskUp());
    panel->ResetScrollPos();
    panel->Draw(1);
    EXPECT_EQ(panel->GetScroll(), 1);
    EXPECT_FALSE(down->GetVisible());
    EXPECT_TRUE(up->GetVisible());

    // Missing buttons are passed over.
    app->layers[Orv::UI] = ui.get();
    ui->GetWidgets().Clear();
    // The scroll is still 1 here; the reset must bring it to 0 even with no buttons to update.
    EXPECT_TRUE(panel->TaskDown());
    panel->ResetScrollPos();
    panel->Draw(1);
    EXPECT_EQ(panel->GetScroll(), 0);
}

} // namespace
