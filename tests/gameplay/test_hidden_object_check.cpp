// The layout check of a hidden-object scene on a real scene folder and a
// real interface folder: exact report lines, each pair tested once, a scene
// checked once, shared and missing widgets, the object's own drag record.
#include <gtest/gtest.h>

#include <memory>

#include "HiddenTestSupport.h"
#include "gameplay/HiddenObjectCheck.h"

using namespace OrvTest;
using namespace SceneTest;
using namespace HoTest;

namespace {

const char* const kScene = "0000c000-0000-0000-0000-000000000001";

std::string Box(unsigned n, int x, int y, int w, int h) {
    return "<Widget uid=\"" + WText(n) + "\" id=\"w" + std::to_string(n) + "\" xy=\"" + std::to_string(x) + ";" +
           std::to_string(y) + "\" size=\"" + std::to_string(w) + ";" + std::to_string(h) +
           "\" rgba=\"255;255;255;255\"/>";
}

} // namespace

TEST(HiddenObjectCheck, ReportsEachOverlapOnceAndEachSceneOnce) {
    TTempFolder base;
    TObject a, b, c, d, e;
    a.n = 1;
    a.name = "a";
    b.n = 2;
    b.name = "b";
    c.n = 3;  // shares the widget of a
    c.name = "c";
    d.n = 4;  // its widget is not in the scene
    d.name = "d";
    e.n = 5;
    e.name = "e";
    e.type = "drag";
    e.accessible = false;
    e.key = 6;
    e.lock = 7;
    WriteHoScene(base, "LOC/HO", kScene, {a, b, c, d, e});
    std::string hiddens = "<Scene>";
    for (TObject o : {a, b, c, d, e}) {
        if (o.n == 3)
            o.scripts = "";
        hiddens += ObjectXml(o);
    }
    // c's widget is a's.
    hiddens.replace(hiddens.find("w_uid=\"" + WText(3)), 7 + WText(3).size(), "w_uid=\"" + WText(1));
    hiddens.replace(hiddens.find("w_uid=\"" + WText(4)), 7 + WText(4).size(), "w_uid=\"" + WText(9));
    base.Write("data/locations/LOC/HO/hiddens.xml", hiddens + "</Scene>");
    // Two 10 x 10 widgets overlapping in 6 x 7; the drag object's widget
    // under the interface's reserved area and under its own key.
    base.Write("data/locations/LOC/HO/widgets.xml", "<Scene>" + Box(1, 0, 0, 10, 10) + Box(2, 4, 3, 10, 10) +
                                                        Box(5, 110, 110, 20, 20) + Box(6, 112, 112, 20, 20) +
                                                        Box(7, 300, 300, 20, 20) + "</Scene>");
    WriteSceneFile(base, "UI/INV", "0000c000-0000-0000-0000-000000000009", "scenetype=\"interface\"");
    base.Write("data/locations/UI/INV/widgets.xml",
               "<Scene><Widget uid=\"" + WText(50) +
                   "\" id=\"ui_bounds\" xy=\"100;100\" size=\"50;50\" rgba=\"255;255;255;255\"/></Scene>");
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        CHoHost host;
        const auto sceneUid = Orv::StringToGuid<Orv::GUID_SCENE>(kScene);
        Orv::IHiddenObjectHost::TStateList list;
        for (unsigned n = 1; n <= 5; ++n) {
            Orv::CHiddenObjectIngame s;
            s.uid = H(n);
            s.accessible = n != 5;
            list.push_back(s);
        }
        *host.GetHiddenStates(sceneUid, true) = list;

        Orv::CBaseScene ui;
        ASSERT_TRUE(ui.Init("UI/INV", Orv::UI));
        app.layers[Orv::UI] = &ui;
        std::unique_ptr<Orv::CHiddenScene> scene(new Orv::CHiddenScene());
        app.layers[Orv::SCENE] = scene.get();
        ASSERT_TRUE(scene->Init("LOC/HO", Orv::SCENE));
        scene->OnSceneLoad();

        // The answers combine with OR: some widget reported nothing.
        EXPECT_TRUE(Orv::CheckHiddenObjects());
        EXPECT_EQ(std::vector<std::string>({"[Check HO] Intersection [loc/ho]w1, [loc/ho]w2",
                                            "[Check HO] Intersection [loc/ho]w5, [ui/inv]ui_bounds"}),
                  Orv::GetHoCheckReport());
        // A pair once examined answers false and reports nothing; the
        // interface test keeps no memory.
        EXPECT_FALSE(Orv::CheckHoWidgetOverlap(W(2), W(1)));
        EXPECT_TRUE(Orv::CheckHoWidgetOverlap(W(1), W(1)));
        EXPECT_FALSE(Orv::CheckHoUiBounds(W(5)));
        EXPECT_EQ(3u, Orv::GetHoCheckReport().size());
        // The scene is not taken on again.
        EXPECT_TRUE(Orv::CheckHiddenObjects());
        EXPECT_EQ(3u, Orv::GetHoCheckReport().size());

        scene->OnSceneUnLoad();
        app.layers[Orv::SCENE] = nullptr;
        app.layers[Orv::UI] = nullptr;
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(1, CountLines(log, "[Check HO] Intersection [loc/ho]w1, [loc/ho]w2")) << DumpLog(log);
}
