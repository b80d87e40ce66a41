// The game's own cursor: the cursor scene's selection and mouse move, and
// the application applying the frame's cursor name to it.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "AppTestSupport.h"
#include "Scenery/scene/CursorScene.h"
#include "Scenery/widget/Widget.h"
#include "Scenery/widget/WidgetSet.h"

using namespace apptest;

namespace {

// A cursor scene whose "cursor" widget holds one picture per name, each at
// half alpha, so a change shows.
boost::shared_ptr<Orv::CCursorScene> MakeCursorScene(const std::vector<std::string>& pictures,
                                                     bool withCursor = true) {
    auto scene = boost::make_shared<Orv::CCursorScene>();
    if (!withCursor)
        return scene;
    auto* cursor = new Orv::CWidget(scene.get(), nullptr, "");
    cursor->id = "cursor";
    cursor->uid = Orv::GuidT<Orv::GUID_WIDGET>(1, 0, 0, 1);
    uint32_t n = 2;
    for (const std::string& name : pictures) {
        auto* picture = new Orv::CWidget(scene.get(), nullptr, "");
        picture->id = name;
        picture->uid = Orv::GuidT<Orv::GUID_WIDGET>(1, 0, 0, n++);
        picture->SetAlpha(128);
        cursor->AddChild(picture);
    }
    scene->GetWidgets().InsertBefore(cursor, nullptr);
    return scene;
}

Orv::CWidget* CursorWidget(Orv::CCursorScene& scene) {
    std::list<Orv::CWidget*> found;
    scene.FindWidgetsById("cursor", found);
    return found.empty() ? nullptr : found.front();
}

// The alpha of each picture, in order.
std::vector<int> Alphas(Orv::CCursorScene& scene) {
    std::vector<int> out;
    if (Orv::CWidget* cursor = CursorWidget(scene))
        for (Orv::IWidget* c : cursor->GetChildren())
            out.push_back(c->GetAlpha());
    return out;
}

void ResetAlphas(Orv::CCursorScene& scene) {
    for (Orv::IWidget* c : CursorWidget(scene)->GetChildren())
        c->SetAlpha(128);
}

TEST(CursorScene, ShowsExactlyThePicturesOfTheName) {
    struct Case {
        const char* name;
        std::vector<int> alphas;
    } cases[] = {
        {"hand", {0, 255, 0, 255}},  // two pictures of one name both show
        {"arrow", {255, 0, 0, 0}},
        {"zoom", {0, 0, 0, 0}},      // a name without a picture shows none
        {" ", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = MakeCursorScene({"arrow", "hand", "gears", "hand"});
        scene->SelectCursor(c.name);
        EXPECT_EQ(Alphas(*scene), c.alphas);
    }
    // Without a "cursor" widget there is nothing to select.
    MakeCursorScene({}, false)->SelectCursor("arrow");
}

TEST(CursorScene, FollowsTheMouseAndLetsTheMoveGoOn) {
    auto scene = MakeCursorScene({"arrow"});
    // The move is not taken: the layers below still get it (drags, MOUSE_MOVE).
    EXPECT_FALSE(scene->OnSceneMouseMove(irr::core::vector2df(120.f, 45.f)));
    EXPECT_FLOAT_EQ(CursorWidget(*scene)->GetPosition().X, 120.f);
    EXPECT_FLOAT_EQ(CursorWidget(*scene)->GetPosition().Y, 45.f);
    // Not even without a "cursor" widget.
    EXPECT_FALSE(MakeCursorScene({}, false)->OnSceneMouseMove(irr::core::vector2df(1.f, 2.f)));
}

class CCursorApp : public TestApp {
public:
    boost::shared_ptr<Orv::IScene> CreateGameScene(const std::string& name, int layer) override {
        if (layer != Orv::CURSOR)
            return TestApp::CreateGameScene(name, layer);
        auto scene = MakeCursorScene({"arrow", "hand"});
        cursor = scene.get();
        return InitScene(scene, name, layer);
    }
    Orv::CCursorScene* cursor = nullptr;
};

TEST(ApplyCursor, ByTheCustomCursorSettingTheInputBlockAndTheForeground) {
    TempHome home;
    CCursorApp app;
    app.SetCursor("hand");
    app.ApplyCursor();  // no cursor scene: nothing to do
    app.ChangeSceneNow(Orv::CURSOR, "ui/cursor");
    ASSERT_TRUE(app.cursor);
    ASSERT_EQ(app.GetScene(Orv::CURSOR), app.cursor);

    struct Case {
        const char* what;
        bool custom;
        bool blocked;
        bool foreground;
        std::vector<int> alphas;
    } cases[] = {
        {"own cursor", true, false, true, {0, 255}},
        {"system cursor", false, false, true, {0, 0}},
        {"input blocked: no cursor at all", true, true, true, {0, 0}},
        {"in the background the selection stays", true, false, false, {128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetAlphas(*app.cursor);
        app.GetConfig().customcursor = c.custom;
        app.SetInputBlockTime(c.blocked ? app.GetTime() + 1000 : 0);
        app.SetWindowStates(true, true, false, c.foreground);
        app.SetCursor("hand");
        app.ApplyCursor();
        EXPECT_EQ(Alphas(*app.cursor), c.alphas);
    }
    app.SetWindowStates(true, true, false, true);
}

} // namespace
