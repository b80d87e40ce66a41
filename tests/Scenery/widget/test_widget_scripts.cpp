// Click, enter and leave events of widgets with a real interpreter.
#include "WidgetTestSupport.h"

#include <boost/python.hpp>

#include "scripting/ScriptEngine.h"
#include "support/ProcessInterpreter.h"

namespace {

using namespace WidgetTest;
using Orv::CWidget;
namespace bp = boost::python;

// Adds a running interpreter to the widget fixture, and a scene whose script instance carries a
// list named log. Handler bodies append to that list through self, and the tests read it back to
// see what ran and in which order.
class WidgetScripts : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        // The interpreter has to be running before the first boost::python object is made, so this
        // precedes all the script work below.
        OrvTest::CProcessInterpreter::Start();
        // The expressions of the click tests read a name of the start-up module.
        Orv::CScriptEngine::GetStartupModule().attr("started") = true;
        OrvTest::CProcessInterpreter::WriteScript("scripts/widget_scene.py",
                                                  "class WIDGET_SCENE:\n"
                                                  "    def __init__(self, layer):\n"
                                                  "        self.layer = layer\n"
                                                  "        self.log = []\n");
        bp::object module = Orv::CScriptEngine::ImportModule("widget_scene");
        // Stops the set-up before attr would be called on None. A fatal failure here also keeps
        // the test body from running.
        ASSERT_FALSE(module.is_none());
        scene->scriptClass = module.attr("WIDGET_SCENE");
        scene->scriptInstance = scene->scriptClass(0);
    }
    // Python objects go before the log and the application.
    void TearDown() override {
        scene.reset();
        CWidgetTest::TearDown();
    }
    // Copies the Python list into C++ strings. An entry that is not a string would make extract
    // throw.
    std::vector<std::string> ScriptLog() {
        std::vector<std::string> out;
        bp::list l(scene->scriptInstance.attr("log"));
        for (long i = 0; i < bp::len(l); ++i)
            out.push_back(bp::extract<std::string>(l[i]));
        return out;
    }
    CWidget* Scripted(const std::string& click, const std::string& enter = "", const std::string& leave = "") {
        CWidget* w = scene->AddTop(Orv::GuidT<Orv::GUID_WIDGET>(0x0a1b2c3d, 0x00000001, 0x00020000, 3), "door");
        w->s_click = click;
        w->s_enter = enter;
        w->s_leave = leave;
        // Binding comes last because it builds the handlers from the three texts and from the uid,
        // which becomes part of the generated method name.
        w->BindScripts();
        return w;
    }
};

TEST_F(WidgetScripts, ClickBodyReturningTrueHandlesTheClick) {
    CWidget* w = Scripted("self.log.append('click')\nreturn True");
    // The name is a prefix followed by the 32 hex digits of the uid without dashes. The enter text
    // is empty, so that handler stays unbound.
    EXPECT_EQ(w->GetClickHandler().GetName(), "WIDGETCLICK_0a1b2c3d000000010002000000000003");
    EXPECT_TRUE(w->GetClickHandler().IsBound());
    EXPECT_FALSE(w->GetEnterHandler().IsBound());
    EXPECT_TRUE(w->OnMouseClick());
    EXPECT_EQ(ScriptLog(), std::vector<std::string>{"click"});
    // The generated method does not change the scene's class.
    EXPECT_FALSE(PyObject_HasAttrString(scene->scriptClass.ptr(), "WIDGETCLICK_0a1b2c3d000000010002000000000003"));
}

TEST_F(WidgetScripts, ClickResultsAndExpressions) {
    // A click counts as handled when the body returns a true value or when an expression is true.
    // A false expression does not end the search: '1 == 2' followed by 'started' still gives true.
    // A body without a return yields None, which counts as false.
    struct {
        const char* body;
        std::vector<std::string> expressions;
        bool handled;
    } cases[] = {
        {"", {}, false},
        {"self.log.append('x')", {}, false},  // None
        {"return 0", {}, false},
        {"return 1", {}, true},
        {"", {"started"}, true},
        {"", {"1 == 2", "started"}, true},
        {"return False", {"1 == 2"}, false},
    };
    for (const auto& c : cases) {
        CWidget* w = Scripted(c.body);
        for (const auto& e : c.expressions)
            w->GetClickExpressions().push_back(e);
        EXPECT_EQ(w->OnMouseClick(), c.handled) << c.body;
        // Scripted gives every widget the same uid, so the old one must go before the next case
        // adds its own.
        scene->GetWidgets().Remove(w, true);
    }
}

TEST_F(WidgetScripts, ScriptErrorsAreReportedUnderTheirContexts) {
    CWidget* w = Scripted("raise ValueError('boom')", "raise KeyError('in')", "undefined_name");
    // The body raises, the first expression is true and the second divides by zero. Each failure
    // is reported under its own context, and neither cancels the result of the other parts.
    w->GetClickExpressions().push_back("started");
    w->GetClickExpressions().push_back("1/0");
    EXPECT_TRUE(w->OnMouseClick());  // the expression's True stays
    EXPECT_TRUE(LogHas(true, "Script error in Widget.Click"));
    EXPECT_TRUE(LogHas(true, "Script error in CScriptEngine.CallScript: 1/0"));
    w->OnMouseEnter();
    w->OnMouseLeave();
    EXPECT_TRUE(LogHas(true, "Script error in Widget.Enter"));
    EXPECT_TRUE(LogHas(true, "Script error in Widget.Leave"));
    // This entry names the widget by its id and the event, which the general context
    // 'Widget.Enter' does not.
    EXPECT_TRUE(LogHas(false, "TestScene.door.OnMouseEnter"));
    EXPECT_TRUE(LogHas(false, "TestScene.door.OnMouseLeave"));
    // An error indicator left set would surface later in some unrelated Python call.
    EXPECT_FALSE(PyErr_Occurred());
}

TEST_F(WidgetScripts, EnterAndLeaveRunTheirBodies) {
    CWidget* w = Scripted("", "self.log.append('in')", "self.log.append('out')");
    w->OnMouseEnter();
    w->OnMouseLeave();
    EXPECT_EQ(ScriptLog(), (std::vector<std::string>{"in", "out"}));
}

TEST_F(WidgetScripts, BodyThatDoesNotCompileLeavesTheHandlerUnbound) {
    // The open parenthesis is a syntax error, so the failure shows up while binding and not at the
    // click. A click on the unbound handler then simply reports that it was not handled.
    CWidget* w = Scripted("return (");
    EXPECT_FALSE(w->GetClickHandler().IsBound());
    EXPECT_TRUE(LogHas(true, "Script error in ScriptEngine.GenerateClassMember:"));
    EXPECT_FALSE(w->OnMouseClick());
}

} // namespace
