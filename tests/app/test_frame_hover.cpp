// The frame draw's deferred pass (widgets drawn after the interface layer)
// and its hover changes, with real engine scenes and widgets on the layers.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "AppTestSupport.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/BaseScene.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"

using namespace apptest;

namespace {

// A widget that records its draws and hover events, hovers when told to and
// can ask to be drawn after the interface layer.
class CProbeWidget : public Orv::CWidget {
public:
    CProbeWidget(Orv::IScene* scene, const std::string& name, std::vector<std::string>& log)
        : Orv::CWidget(scene, nullptr, ""), m_name(name), m_log(log) {
        uid = Orv::GuidT<Orv::GUID_WIDGET>(0x100, 0, 0, static_cast<uint32_t>(std::hash<std::string>()(name)));
    }
    void Draw(uint64_t now) override {
        auto* app = dynamic_cast<Orv::CApplication*>(Orv::g_Application);
        if (afterUi && now != 0) {
            Orv::TWidgetRef ref;
            ref.Assign(this);
            app->GetDrawAfterUiList().push_back(ref);
            return;
        }
        m_log.push_back("draw " + m_name + (now == 0 ? " (deferred)" : ""));
        if (hover)
            app->GetHoveredWidget().Assign(this);
    }
    void OnMouseEnter() override { m_log.push_back("enter " + m_name); }
    void OnMouseLeave() override { m_log.push_back("leave " + m_name); }
    float GetAlphaF() override { return alphaF; }

    bool afterUi = false;
    bool hover = false;
    float alphaF = 1.f;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// Engine scenes, each with one probe widget named after its scene: game
// scenes, except that one named ".../box" is a plain scene (a message box).
class CProbeApp : public TestApp {
public:
    boost::shared_ptr<Orv::IScene> CreateGameScene(const std::string& name, int layer) override {
        const bool box = name.find("box") != std::string::npos;
        boost::shared_ptr<Orv::CBaseScene> scene =
            box ? boost::make_shared<Orv::CBaseScene>() : boost::make_shared<Orv::CBaseGameScene>();
        InitScene(scene, name, layer);
        auto* w = new CProbeWidget(scene.get(), name, draws);
        scene->GetWidgets().GetDrawList().push_back(w);
        scene->GetWidgets().Add(w);
        probes[name] = w;
        return scene;
    }
    std::vector<std::string> draws;
    std::map<std::string, CProbeWidget*> probes;
};

// Loads the scenes (the main one through its fade-out) and clears the log.
void Load(CProbeApp& app, const std::vector<std::pair<int, std::string>>& scenes) {
    for (const auto& s : scenes)
        app.ChangeScene(s.first, s.second);
    app.Update(16);
    app.Render();
    app.Update(400);
    app.Render();
    app.draws.clear();
}

// The hover events logged so far (every entry but the draws).
std::vector<std::string> HoverEvents(const CProbeApp& app) {
    std::vector<std::string> out;
    for (const auto& e : app.draws)
        if (e.rfind("draw", 0) != 0)
            out.push_back(e);
    return out;
}

class FrameHover : public ::testing::Test {
protected:
    TempHome home;
};

} // namespace

TEST_F(FrameHover, WidgetsDeferredPastTheInterfaceAreDrawnRightAfterItOnceWithTimeZero) {
    CProbeApp app;
    Load(app, {{Orv::SCENE, "l/main"}, {Orv::UI, "l/ui"}, {Orv::TUTORIAL, "l/tutorial_msg_box"}, {Orv::CURSOR, "l/cursor"}});
    ASSERT_EQ(app.probes.size(), 4u);
    app.probes["l/main"]->afterUi = true;

    app.Update(16);
    app.Render();
    EXPECT_EQ(app.draws, (std::vector<std::string>{"draw l/ui", "draw l/main (deferred)", "draw l/tutorial_msg_box",
                                                   "draw l/cursor"}));
    EXPECT_TRUE(app.GetDrawAfterUiList().empty());
}

TEST_F(FrameHover, WithoutTheInterfaceLayerTheDeferredListStays) {
    CProbeApp app;
    Load(app, {{Orv::SCENE, "l/main"}, {Orv::CURSOR, "l/cursor"}});
    app.probes["l/main"]->afterUi = true;
    app.Update(16);
    app.Render();
    EXPECT_EQ(app.draws, (std::vector<std::string>{"draw l/cursor"}));
    EXPECT_EQ(app.GetDrawAfterUiList().size(), 1u);
}

TEST_F(FrameHover, EnterAndLeaveFollowTheWidgetUnderThePointer) {
    CProbeApp app;
    Load(app, {{Orv::SCENE, "l/main"}, {Orv::UI, "l/ui"}});
    CProbeWidget* main = app.probes["l/main"];
    CProbeWidget* ui = app.probes["l/ui"];
    auto events = [&app] {
        std::vector<std::string> out = HoverEvents(app);
        app.draws.clear();
        return out;
    };
    using V = std::vector<std::string>;

    main->hover = true;
    app.Render();
    EXPECT_EQ(events(), V{"enter l/main"});
    app.Render();
    EXPECT_EQ(events(), V{});  // still under the pointer: nothing new

    // The interface widget is drawn later and wins.
    ui->hover = true;
    app.Render();
    EXPECT_EQ(events(), (V{"leave l/main", "enter l/ui"}));

    ui->hover = main->hover = false;
    app.Render();
    EXPECT_EQ(events(), V{"leave l/ui"});

    // A half-transparent widget is not entered, but it is left.
    main->alphaF = 0.5f;
    main->hover = true;
    app.Render();
    EXPECT_EQ(events(), V{});
    main->hover = false;
    app.Render();
    EXPECT_EQ(events(), V{"leave l/main"});
}

TEST_F(FrameHover, TheTooltipOwnerLosesItsTooltipReferenceWhenLeft) {
    CProbeApp app;
    Load(app, {{Orv::SCENE, "l/main"}});
    CProbeWidget* main = app.probes["l/main"];
    main->hover = true;
    app.Render();
    app.GetTooltipOwner().Assign(main);
    main->hover = false;
    app.Render();
    EXPECT_TRUE(app.GetTooltipOwner().IsEmpty());
}

TEST_F(FrameHover, AnOpenDialogKeepsHoverToItsOwnWidgets) {
    CProbeApp app;
    Load(app, {{Orv::SCENE, "l/main"}, {Orv::DIALOG, "l/dialog"}});
    CProbeWidget* main = app.probes["l/main"];
    CProbeWidget* dialog = app.probes["l/dialog"];
    main->hover = true;
    app.Render();
    main->hover = false;
    dialog->hover = true;
    app.Render();
    main->hover = true;
    dialog->hover = false;
    app.Render();
    EXPECT_EQ(HoverEvents(app), (std::vector<std::string>{"enter l/dialog", "leave l/dialog"}));
}

TEST_F(FrameHover, AMessageBoxOnTheDialogLayerDoesNotLimitHover) {
    CProbeApp app;
    Load(app, {{Orv::SCENE, "m/main"}, {Orv::DIALOG, "m/box"}});
    app.probes["m/main"]->hover = true;
    app.Render();
    EXPECT_EQ(app.draws.back(), "enter m/main");
}
