// Clicks in a close-up over a hidden-object scene, with the real game on
// real scene folders and a real interpreter: the hidden-object scene sees
// the click first, then the close-up; the widget's click expressions and
// handler run once whichever scene runs them, and both scenes still offer
// the click to their quests, the hidden-object scene first.
#include <gtest/gtest.h>

#include <memory>

#include "HiddenTestSupport.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/widget/Widget.h"
#include "gameplay/HiddenObjectGame.h"
#include "scripting/ScriptTestUtil.h"

using namespace OrvTest;
using namespace SceneTest;
using namespace HoTest;

namespace {

const char* const kSeek = "0000b000-0000-0000-0000-000000000001";
const char* const kChest = "0000b000-0000-0000-0000-000000000002";

// The quest checks of the clicks, by scene: "seek" or "chest".
class CClickHost : public CTestHost {
public:
    bool OnObjectClicked(const GuidT<Orv::GUID_SCENE>& scene, const GuidT<Orv::GUID_WIDGET>&) override {
        checks += std::string(checks.empty() ? "" : ",") +
                  (scene == Orv::StringToGuid<Orv::GUID_SCENE>(kSeek)    ? "seek"
                   : scene == Orv::StringToGuid<Orv::GUID_SCENE>(kChest) ? "chest"
                                                                         : "other");
        return false;
    }
    std::string checks;
};

// The search (a cup in the room, a bell inside the chest whose zone is the
// chest's lid) and the chest: the bell, a lamp whose click body counts and
// does not take the click, a gong whose body takes it.
void WriteSearch(const TTempFolder& base, bool hiddenObjects) {
    TObject cup;
    cup.n = 1;
    cup.name = "cup";
    TObject bell;
    bell.n = 2;
    bell.name = "bell";
    bell.type = "pocket";
    bell.lock = 3;
    bell.pocket = kChest;
    WriteSceneFile(base, "LOC/SEEK", kSeek, hiddenObjects ? "scenetype=\"ho\"" : "scenetype=\"none\"");
    if (hiddenObjects)
        base.Write("data/locations/LOC/SEEK/hiddens.xml", "<Scene>" + ObjectXml(cup) + ObjectXml(bell) + "</Scene>");
    base.Write("data/locations/LOC/SEEK/widgets.xml", "<Scene>" + WidgetXml(1, 10.f, 100.f) + WidgetXml(3, 40.f, 100.f) + "</Scene>");
    base.Write("scripts/LOC_SEEK.py", RecordingScript("LOC_SEEK"));

    WriteSceneFile(base, "LOC/CHEST", kChest, "scenetype=\"pocket\"");
    auto widget = [](unsigned n, const char* id, int x, const std::string& body) {
        return "<Widget uid=\"" + WText(n) + "\" id=\"" + id + "\" xy=\"" + std::to_string(x) +
               ";0\" size=\"20;20\" rgba=\"255;255;255;255\" cli=\"True\" s_click=\"" + body + "\"/>";
    };
    base.Write("data/locations/LOC/CHEST/widgets.xml",
               "<Scene>" + widget(2, "bell", 0, "EVENTS.append('bell')") + widget(4, "lamp", 40, "EVENTS.append('lamp')") +
                   widget(5, "gong", 80, "EVENTS.append('gong')&#10;return True") + "</Scene>");
    base.Write("scripts/LOC_CHEST.py", RecordingScript("LOC_CHEST"));
    base.Write("scripts/pystartup.py", "PRESSES = []\n");
}

} // namespace

TEST(PocketClicks, AClickBodyRunsOnceAndBothScenesCheckTheirQuests) {
    struct TCase {
        const char* what;
        bool hiddenObjects;  // the scene under the chest is a hidden-object scene
        const char* clicked;
        bool handled;
        const char* events;  // the chest script's events after the click
        int presses;         // runs of the click expression
        const char* checks;  // the quest checks, by scene
        bool bellFound;
    };
    const std::vector<TCase> cases = {
        {"a counter in a hidden-object scene", true, "lamp", false, "lamp", 1, "seek,chest", false},
        {"a body that takes the click", true, "gong", true, "gong", 1, "seek", false},
        {"a pocket object: the game takes it", true, "bell", true, "", 0, "", true},
        {"a counter over a plain scene", false, "lamp", false, "lamp", 1, "chest", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempFolder base;
        WriteSearch(base, c.hiddenObjects);
        ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
            Orv::SetSceneHost(nullptr);
            CClickHost host;
            CHoHost states;
            Orv::InitRandomWithSeed(1);
            app.time = 5000;
            std::unique_ptr<Orv::CBaseGameScene> seek(c.hiddenObjects ? new Orv::CHiddenScene()
                                                                      : new Orv::CBaseGameScene());
            app.layers[Orv::SCENE] = seek.get();
            ASSERT_TRUE(seek->Init("LOC/SEEK", Orv::SCENE));
            seek->OnSceneLoad();
            Orv::CPocketScene chest;
            ASSERT_TRUE(chest.Init("LOC/CHEST", Orv::POCKET));
            app.layers[Orv::POCKET] = &chest;
            chest.OnSceneLoad();
            app.time = 7000;  // past the game's first second without input
            app.mouse[0] = app.mouse[1] = 5000.f;  // over nothing that closes the chest

            std::list<Orv::CWidget*> found;
            chest.FindWidgetsById(c.clicked, found);
            ASSERT_EQ(1u, found.size());
            Orv::CWidget* widget = found.front();
            widget->GetClickExpressions().push_back("PRESSES.append(1)");
            const std::string before = Events(chest);
            EXPECT_EQ(c.handled, chest.OnWidgetClick(widget));

            EXPECT_EQ(before + (*c.events ? std::string(",") + c.events : std::string()), Events(chest));
            namespace bp = boost::python;
            EXPECT_EQ(c.presses, bp::len(Orv::CScriptEngine::GetStartupModule().attr("PRESSES")));
            EXPECT_EQ(c.checks, host.checks);
            if (c.hiddenObjects) {
                bool bellFound = false;
                if (const auto* list = states.GetHiddenStates(Orv::StringToGuid<Orv::GUID_SCENE>(kSeek), false))
                    for (const Orv::CHiddenObjectIngame& s : *list)
                        bellFound = bellFound || (s.uid == H(2) && s.found);
                EXPECT_EQ(c.bellFound, bellFound);
            }
            chest.OnSceneUnLoad();
            seek->OnSceneUnLoad();
            app.layers[Orv::POCKET] = nullptr;
            app.layers[Orv::SCENE] = nullptr;
        }));
    }
}
