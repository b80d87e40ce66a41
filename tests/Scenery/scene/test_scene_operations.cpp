// Scene operations scripts call: re-parenting without moving on screen,
// the refused cycle, widget enumeration and animator clearing.
#include <gtest/gtest.h>

#include <cmath>

#include "SceneTestSupport.h"
#include "Scenery/widget/WidgetSet.h"

using namespace OrvTest;
using namespace SceneTest;

namespace {

Orv::CWidget* ById(Orv::CBaseScene& scene, const std::string& id) {
    std::list<Orv::CWidget*> found;
    scene.FindWidgetsById(id, found);
    return found.empty() ? nullptr : found.front();
}

// A rotated, scaled frame at (200, 100) holding a rotated child, then a
// box and a plain widget without an id.
void WriteOpsScene(const TTempFolder& base) {
    WriteSceneFile(base, "LOC/OPS", "0000000f-0000-0000-0000-000000000001", "scenetype=\"none\"");
    base.Write("data/locations/LOC/OPS/widgets.xml",
               "<Scene>"
               "<Widget uid=\"00000000-0000-0000-0000-000000000005\" id=\"frame\" xy=\"200;100\" size=\"100;80\""
               " pivot=\"50;40\" angle=\"30\" scale=\"2;2\">"
               "<Widget uid=\"00000000-0000-0000-0000-000000000002\" id=\"child\" xy=\"10;20\" size=\"10;10\""
               " angle=\"15\"/>"
               "</Widget>"
               "<Widget uid=\"00000000-0000-0000-0000-000000000003\" id=\"box\" xy=\"0;0\" size=\"10;10\"/>"
               "<Widget uid=\"00000000-0000-0000-0000-000000000004\" xy=\"0;0\" size=\"10;10\"/>"
               "</Scene>");
}

float Turn(float radians) {
    const float twoPi = 6.2831853f;
    return std::fmod(std::fmod(radians, twoPi) + twoPi, twoPi);
}

std::vector<std::string> TopIds(Orv::CBaseScene& scene) {
    std::vector<std::string> ids;
    for (Orv::CWidget* w : scene.GetWidgets().GetDrawList())
        ids.push_back(w->id);
    return ids;
}

} // namespace

TEST(SceneOperations, InsertWidgetKeepsTheLookAndRefusesACycle) {
    TTempFolder base;
    WriteOpsScene(base);
    ASSERT_EQ(0, RunSceneChild(base.Path(), false, [&](CTestApplication&, CTestHost&) {
        Orv::CBaseScene scene;
        ASSERT_TRUE(scene.Init("LOC/OPS", Orv::SCENE));
        Orv::CWidget* frame = ById(scene, "frame");
        Orv::CWidget* child = ById(scene, "child");
        Orv::CWidget* box = ById(scene, "box");

        // The rotated child goes to the top level before the box.
        const Orv::TVec2f pos = child->GetScreenPos();
        const float angle = child->GetScreenRotation();
        scene.InsertWidget(child, nullptr, box);
        EXPECT_EQ(nullptr, child->GetParent());
        EXPECT_TRUE(frame->GetChildren().empty());
        EXPECT_EQ(std::vector<std::string>({"frame", "child", "box", ""}), TopIds(scene));
        EXPECT_NEAR(pos.X, child->GetScreenPos().X, 1e-3f);
        EXPECT_NEAR(pos.Y, child->GetScreenPos().Y, 1e-3f);
        EXPECT_NEAR(Turn(angle), Turn(child->GetRotation().GetRadians()), 1e-4f);
        EXPECT_EQ(child, scene.GetWidgets().Find(child->uid));

        // And back under the frame, with a sibling that is not the frame's
        // child: appended at the end; the screen look is kept.
        scene.InsertWidget(child, frame, box);
        EXPECT_EQ(frame, child->GetParent());
        EXPECT_NEAR(pos.X, child->GetScreenPos().X, 1e-3f);
        EXPECT_NEAR(pos.Y, child->GetScreenPos().Y, 1e-3f);
        EXPECT_NEAR(Turn(angle), Turn(child->GetScreenRotation()), 1e-4f);

        // A top-level widget without a sibling goes last (drawn on top).
        scene.InsertWidget(box, nullptr, nullptr);
        EXPECT_EQ(std::vector<std::string>({"frame", "", "box"}), TopIds(scene));

        // The frame under its own child: refused, nothing moves.
        scene.InsertWidget(frame, child, nullptr);
        scene.InsertWidget(frame, frame, nullptr);
        EXPECT_EQ(nullptr, frame->GetParent());
        EXPECT_EQ(frame, child->GetParent());
        EXPECT_EQ(std::vector<std::string>({"frame", "", "box"}), TopIds(scene));

        // Every widget at any depth, in uid order; no id gives "".
        EXPECT_EQ(std::vector<std::string>({"child", "box", "", "frame"}), scene.GetListWidgetId());
        EXPECT_EQ(frame, scene.GetFirstWidget());
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(2, CountContaining(log, "cannot take frame (not in the scene or inside it)")) << DumpLog(log);
}
