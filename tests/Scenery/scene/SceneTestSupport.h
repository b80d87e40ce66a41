#pragma once
// Fixtures of the scene tests: an application over a temporary data tree
// (loose files), a scene host that records what the scenes ask of the
// application, and a real interpreter started in a forked child.
#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "scripting/ScriptEngine.h"
#include "bindings/ScriptModules.h"
#include "scripting/ScriptTestUtil.h"
#include "support/GameDataApplication.h"

namespace SceneTest {

// The shared stand-in with game data over the tree, and widgets made as
// the engine's base widgets.
class CTestApplication : public OrvTest::CGameDataApplication {
public:
    explicit CTestApplication(const std::string& base) : OrvTest::CGameDataApplication(base) {
        widgetFactory = [](Orv::IScene* scene, Orv::IWidget* parent, const std::string& subclass) -> Orv::IWidget* {
            return new Orv::CWidget(scene, parent, subclass);
        };
    }
};

// Records the calls the scenes make; installed for its lifetime.
class CTestHost : public Orv::ISceneHost {
public:
    CTestHost() { Orv::SetSceneHost(this); }
    ~CTestHost() override { Orv::SetSceneHost(nullptr); }

    float GetFadeValue() override { return fade; }
    void StartFadeIn() override { calls.push_back("StartFadeIn"); }
    bool IsQuitting() override { return quitting; }
    void SetLastClickPosition(float x, float y) override {
        lastClick[0] = x;
        lastClick[1] = y;
    }
    void SetLastClickedWidget(Orv::IWidget* widget) override {
        lastClicked = widget;
        clickedIds += (clickedIds.empty() ? "" : ",") + (widget ? widget->id : std::string("null"));
    }
    void SaveGame() override { calls.push_back("SaveGame"); }
    void OnSceneVisited(const Orv::GuidT<Orv::GUID_SCENE>&) override { calls.push_back("OnSceneVisited"); }
    void CheckQuests() override { calls.push_back("CheckQuests"); }

    float fade = 0.f;
    bool quitting = false;
    float lastClick[2] = {-1.f, -1.f};
    Orv::IWidget* lastClicked = nullptr;
    std::string clickedIds;  // every widget offered the click, in order
    std::vector<std::string> calls;
};

// A script class that records every event it hears in self.events and in
// the module-level list EVENTS (which outlives the instance).
inline std::string RecordingScript(const std::string& className, const std::string& extra = std::string()) {
    return "EVENTS = []\n"
           "class " + className + ":\n"
           "    def __init__(self, layer):\n"
           "        self.layer = layer\n"
           "        EVENTS.append('init %d' % layer)\n"
           "    def SCENE_SETUP(self):\n"
           "        EVENTS.append('SCENE_SETUP')\n"
           "    def AFTER_SCENE_SETUP(self):\n"
           "        EVENTS.append('AFTER_SCENE_SETUP')\n"
           "    def SCENE_UNLOAD(self):\n"
           "        EVENTS.append('SCENE_UNLOAD')\n" +
           extra;
}

// The module-level EVENTS of the scene's module joined with ",".
inline std::string Events(Orv::CBaseScene& scene) {
    namespace bp = boost::python;
    bp::object events = scene.GetScriptModule().attr("EVENTS");
    return bp::extract<std::string>(bp::str(",").attr("join")(events))();
}

// In a forked child: logs in folder, the interpreter started there (with
// the game's built-in modules), body, then everything released and the
// interpreter finalised.
inline void WithInterpreter(const std::string& folder, const std::function<void()>& body) {
    OrvTest::PrepareChild(folder);
    {
        Orv::CScriptEngine engine(Orv::Scripting::BuiltinModules());
        body();
        engine.Finalize();
    }
    Orv::DestroyLogFiles();
}

// A scene whose script did not load: no event holder is bound, a click is
// not taken, the scene still updates, and it unloads.
inline void ExpectSceneRunsWithoutScript(Orv::CBaseScene& scene) {
    for (int i = 0; i < Orv::SE_COUNT; ++i)
        EXPECT_FALSE(scene.GetEventHolder(i).IsBound()) << i;
    Orv::TInputEvent e;
    e.type = Orv::LMOUSE_DOWN;
    EXPECT_FALSE(scene.OnInputEvent(e));
    EXPECT_TRUE(scene.Update(16));
    scene.OnSceneUnLoad();
}

using TSceneBody = std::function<void(CTestApplication&, CTestHost&)>;

// Runs body in a forked child with the logs in folder, the application over
// it and a scene host; with interpreter, the interpreter runs around them.
// Answers the child's exit status (0: no failed assertion).
inline int RunSceneChild(const std::string& folder, bool interpreter, const TSceneBody& body) {
    return OrvTest::RunInChild([&] {
        const auto withApplication = [&] {
            CTestApplication app(folder);
            CTestHost host;
            body(app, host);
        };
        if (interpreter) {
            WithInterpreter(folder, withApplication);
        } else {
            OrvTest::PrepareChild(folder);
            withApplication();
            Orv::DestroyLogFiles();
        }
    });
}

// A scene folder below data/locations with its scene.xml.
inline void WriteSceneFile(const OrvTest::TTempFolder& base, const std::string& folder, const std::string& uid,
                           const std::string& attrs = std::string()) {
    base.Write("data/locations/" + folder + "/scene.xml",
               "<Scene uid=\"" + uid + "\"" + (attrs.empty() ? "" : " " + attrs) + "/>");
}

} // namespace SceneTest
