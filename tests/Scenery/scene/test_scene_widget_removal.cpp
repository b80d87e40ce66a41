// Scene scripts that remove widgets while the scene walks them: a
// FINISH_ANIMATION script during the update and draw of the top-level
// widgets, and click scripts during a click. Each body runs in a forked
// child with a real interpreter; a widget freed before the walk is over
// shows as a crash of the child (and as a read after free under the
// address sanitizer).
#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <algorithm>

#include "SceneTestSupport.h"
#include "Scenery/animator/ScriptAnimator.h"
#include "Scenery/widget/WidgetSet.h"
#include "platform/Log.h"

namespace bp = boost::python;
using namespace OrvTest;
using namespace SceneTest;

namespace {

// What the walks did to the widgets: "update <id>", "draw <id>", "delete <id>".
std::vector<std::string> g_trace;

// A base widget that writes its updates, draws and end to the trace.
struct TTracedWidget : Orv::CWidget {
    using Orv::CWidget::CWidget;
    ~TTracedWidget() override { g_trace.push_back("delete " + id); }
    void UpdateAnimators(uint64_t now) override {
        g_trace.push_back("update " + id);
        Orv::CWidget::UpdateAnimators(now);
    }
    void Draw(uint64_t now) override {
        g_trace.push_back("draw " + id);
        Orv::CWidget::Draw(now);
    }
};

Orv::CBaseScene* g_scene = nullptr;

// remove_widget(id) of the scene scripts: every widget of that id leaves
// the scene and is destroyed.
void RemoveWidget(const std::string& id) {
    std::list<Orv::CWidget*> found;
    g_scene->FindWidgetsById(id, found);
    for (Orv::CWidget* w : found)
        g_scene->GetWidgets().Remove(w, true);
}

Orv::CWidget* ById(Orv::CBaseScene& scene, const std::string& id) {
    std::list<Orv::CWidget*> found;
    scene.FindWidgetsById(id, found);
    return found.empty() ? nullptr : found.front();
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : ",") + p;
    return out;
}

// A host whose quest side answers every object click with questAnswer and
// notes the clicked widget uids.
class CQuestHost : public CTestHost {
public:
    bool OnObjectClicked(const Orv::GuidT<Orv::GUID_SCENE>&, const Orv::GuidT<Orv::GUID_WIDGET>& widget) override {
        objects.push_back(widget.d);
        return questAnswer;
    }
    bool questAnswer = false;
    std::vector<uint32_t> objects;
};

std::string WidgetXml(int n, const std::string& id, const std::string& attrs, const std::string& inner = "") {
    char uid[40];
    std::snprintf(uid, sizeof uid, "00000000-0000-0000-0000-%012d", n);
    return std::string("<Widget uid=\"") + uid + "\" id=\"" + id + "\" xy=\"0;0\" size=\"100;100\" " + attrs + ">" +
           inner + "</Widget>";
}

// One scene folder LOC/<name> with its widgets and a script class that
// records FINISH_ANIMATION and removes the widget REMOVE names for it.
void WriteScene(const TTempFolder& base, const std::string& name, const std::string& widgets) {
    base.Write("scripts/pystartup.py", "");
    base.Write("data/locations/LOC/" + name + "/scene.xml",
               "<Scene uid=\"0000000b-0000-0000-0000-000000000001\" scenetype=\"none\"/>");
    base.Write("data/locations/LOC/" + name + "/widgets.xml", "<Scene>" + widgets + "</Scene>");
    base.Write("scripts/LOC_" + name + ".py",
               "REMOVE = {}\n" +
                   RecordingScript("LOC_" + name,
                                   "    def FINISH_ANIMATION(self, name):\n"
                                   "        EVENTS.append('finish ' + name)\n"
                                   "        if name in REMOVE:\n"
                                   "            remove_widget(REMOVE[name])\n"));
}

// Loads LOC/<name> with traced widgets, gives its script remove_widget and
// runs body; every widget is gone when the scene is.
void WithScene(const std::string& name, const std::function<void(Orv::CBaseScene&, CQuestHost&)>& body) {
    CTestApplication app(".");
    app.widgetFactory = [](Orv::IScene* scene, Orv::IWidget* parent, const std::string& sub) -> Orv::IWidget* {
        return new TTracedWidget(scene, parent, sub);
    };
    app.mouse[0] = 50.f;
    app.mouse[1] = 50.f;
    CQuestHost host;
    {
        Orv::CBaseScene scene;
        g_scene = &scene;
        ASSERT_TRUE(scene.Init("LOC/" + name, Orv::SCENE));
        scene.OnSceneLoad();
        scene.GetScriptModule().attr("remove_widget") = bp::make_function(&RemoveWidget);
        body(scene, host);
        g_scene = nullptr;
    }
}

} // namespace

// A FINISH_ANIMATION script run from the walk over the top-level widgets
// removes a widget the walk has not reached yet: the removed widget (and
// its child) is not updated or drawn any more, and is freed once the walk
// is over.
TEST(SceneWidgetRemoval, FinishAnimationRemovingALaterWidgetEndsItsTurn) {
    const struct {
        const char* name;
        bool drawPhase;  // the animator ends in the draw walk rather than the update walk
        const char* trace;
    } cases[] = {
        {"UPDATE", false,
         "update first,update second,draw first,draw second,delete inner,delete third"},
        {"DRAW", true,
         "update first,update second,update third,update inner,draw first,draw second,delete inner,delete third"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempFolder base;
        WriteScene(base, c.name,
                   WidgetXml(1, "first", "") + WidgetXml(2, "second", "") +
                       WidgetXml(3, "third", "", WidgetXml(4, "inner", "")));
        const int status = RunInChild([&] {
            WithInterpreter(base.Path(), [&] {
                WithScene(c.name, [&](Orv::CBaseScene& scene, CQuestHost&) {
                    scene.GetScriptModule().attr("REMOVE")["first_done"] = "third";
                    boost::shared_ptr<Orv::CScriptAnimator> done(new Orv::CScriptAnimator());
                    done->_name = "first_done";
                    boost::shared_ptr<Orv::CScriptAnimator> late(new Orv::CScriptAnimator());
                    late->_name = "third_done";
                    if (c.drawPhase) {
                        ById(scene, "first")->AddRenderAnimator(done);
                        ById(scene, "third")->AddRenderAnimator(late);
                    } else {
                        ById(scene, "first")->AddAnimator(done);
                        ById(scene, "third")->AddAnimator(late);
                    }
                    g_trace.clear();
                    scene.Render();
                    EXPECT_EQ(c.trace, Join(g_trace));
                    EXPECT_EQ("init 0,SCENE_SETUP,AFTER_SCENE_SETUP,finish first_done", Events(scene));
                    EXPECT_EQ(nullptr, ById(scene, "third"));
                    EXPECT_EQ(nullptr, ById(scene, "inner"));
                    EXPECT_EQ(2u, scene.GetWidgets().GetDrawList().size());

                    // The next frame walks what is left.
                    g_trace.clear();
                    scene.Render();
                    EXPECT_EQ("update first,update second,draw first,draw second", Join(g_trace));
                });
            });
        });
        EXPECT_EQ(0, status);
        const auto log = ReadAppLog(base.Path());
        EXPECT_EQ(-1, FindLine(log, "Script error in Scene.MethodFinishAnimation")) << DumpLog(log);
    }
}

// A click script that removes its own widget: the scene finishes the click
// on the widget (quest check, clickable flag) and the widget is freed after.
TEST(SceneWidgetRemoval, ClickScriptRemovingItsOwnWidget) {
    for (const bool questAnswer : {false, true}) {
        SCOPED_TRACE(questAnswer ? "quest takes the click" : "quest ignores the click");
        TTempFolder base;
        WriteScene(base, "DOOR",
                   WidgetXml(1, "wall", "cli=\"yes\"") +
                       WidgetXml(2, "door", "cli=\"yes\" s_click=\"remove_widget('door')&#10;return True\""));
        const int status = RunInChild([&] {
            WithInterpreter(base.Path(), [&] {
                WithScene("DOOR", [&](Orv::CBaseScene& scene, CQuestHost& host) {
                    host.questAnswer = questAnswer;
                    scene.Render();  // places the widgets on the screen
                    g_trace.clear();
                    Orv::TInputEvent down;
                    down.type = Orv::LMOUSE_DOWN;
                    down.x = 50.f;
                    down.y = 50.f;
                    EXPECT_TRUE(scene.OnInputEvent(down));
                    EXPECT_EQ("door", host.clickedIds);
                    EXPECT_EQ(std::vector<uint32_t>{2u}, host.objects);
                    EXPECT_EQ("delete door", Join(g_trace));
                    EXPECT_EQ(nullptr, ById(scene, "door"));
                    EXPECT_EQ(nullptr, scene.GetDraggedWidget());
                    // The wall under it takes the next click.
                    EXPECT_EQ(questAnswer, scene.OnInputEvent(down));
                    EXPECT_EQ("door,wall", host.clickedIds);
                });
            });
        });
        EXPECT_EQ(0, status);
    }
}

// A click script that removes a widget the click has not been offered to
// yet and leaves the click unhandled: the removed widget is passed over and
// the click goes on to the next one.
TEST(SceneWidgetRemoval, ClickScriptRemovingAWidgetBelowItsOwn) {
    const struct {
        const char* name;
        std::string widgets;
        const char* clicked;
    } cases[] = {
        // Top-level widgets: "top" is drawn last, so it is offered the click first.
        {"SIBLINGS",
         WidgetXml(1, "floor", "cli=\"yes\"") + WidgetXml(2, "below", "cli=\"yes\"") +
             WidgetXml(3, "top", "cli=\"yes\" s_click=\"remove_widget('below')&#10;return False\""),
         "top,floor"},
        // Children of one panel, the topmost child first.
        {"CHILDREN",
         WidgetXml(1, "floor", "cli=\"yes\"") +
             WidgetXml(2, "panel", "cli=\"yes\"",
                       WidgetXml(3, "below", "cli=\"yes\"") +
                           WidgetXml(4, "top", "cli=\"yes\" s_click=\"remove_widget('below')&#10;return False\"")),
         "top,panel,floor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempFolder base;
        WriteScene(base, c.name, c.widgets);
        const int status = RunInChild([&] {
            WithInterpreter(base.Path(), [&] {
                WithScene(c.name, [&](Orv::CBaseScene& scene, CQuestHost& host) {
                    scene.Render();
                    g_trace.clear();
                    Orv::TInputEvent down;
                    down.type = Orv::LMOUSE_DOWN;
                    down.x = 50.f;
                    down.y = 50.f;
                    EXPECT_FALSE(scene.OnInputEvent(down));
                    EXPECT_EQ(c.clicked, host.clickedIds);
                    EXPECT_EQ("delete below", Join(g_trace));
                    EXPECT_EQ(nullptr, ById(scene, "below"));
                });
            });
        });
        EXPECT_EQ(0, status);
    }
}
