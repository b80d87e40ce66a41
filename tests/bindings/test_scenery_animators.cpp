// The animator factories and classes of the module "scenery" through a real
// interpreter: the checks and log texts of AddEnvelopeAnimator in their
// order, and what an accepted call attaches to a widget of a real scene.
#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "Scenery/animator/DistortAnimator.h"
#include "Scenery/animator/TextureSequencer.h"
#include "Scenery/scene/SceneTestSupport.h"
#include "scripting/ScriptTestUtil.h"
#include "platform/Log.h"
#include "scripting/ScriptEngine.h"

namespace bp = boost::python;
using namespace OrvTest;
using namespace SceneTest;

namespace {

// The value of the expression as text, or the name of the exception it raised.
std::string Eval(const std::string& expression) {
    bp::object ns = Orv::CScriptEngine::GetStartupModule().attr("__dict__");
    try {
        return bp::extract<std::string>(bp::str(bp::eval(expression.c_str(), ns, ns)))();
    } catch (const bp::error_already_set&) {
        PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
        PyErr_Fetch(&type, &value, &trace);
        std::string name = type ? reinterpret_cast<PyTypeObject*>(type)->tp_name : "error";
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(trace);
        return name;
    }
}

void Exec(const std::string& statements) {
    bp::object ns = Orv::CScriptEngine::GetStartupModule().attr("__dict__");
    try {
        bp::exec(statements.c_str(), ns, ns);
    } catch (const bp::error_already_set&) {
        PyErr_Print();
        ADD_FAILURE() << statements;
    }
}

// LOC/ROOM with one widget, "lamp", whose script records finished animators.
void WriteRoom(const TTempFolder& base) {
    base.Write("scripts/pystartup.py", "import orv, scenery\n");
    WriteSceneFile(base, "LOC/ROOM", "0000000a-0000-0000-0000-0000000000a1");
    base.Write("data/locations/LOC/ROOM/widgets.xml",
               "<Scene><Widget uid=\"00000000-0000-0000-0000-000000000b01\" id=\"lamp\" xy=\"10;20\""
               " size=\"30;40\" scale=\"1;1\" rgba=\"255;255;255;255\" vis=\"True\"/></Scene>");
    base.Write("scripts/LOC_ROOM.py", RecordingScript("LOC_ROOM",
                                                      "    def FINISH_ANIMATION(self, name):\n"
                                                      "        EVENTS.append('finished ' + name)\n"));
}

Orv::CWidget* Lamp(Orv::CBaseScene& scene) {
    std::list<Orv::CWidget*> found;
    scene.FindWidgetsById("lamp", found);
    return found.empty() ? nullptr : found.front();
}

// In a forked child with the interpreter: LOC/ROOM loaded on layer SCENE
// (with the scene cache, and lamp() defined for the scripts), body run with
// its lamp, then the scene unloaded. Answers the child's exit status.
int InRoom(const TTempFolder& base,
           const std::function<void(CTestApplication&, Orv::CBaseScene&, Orv::CWidget*)>& body) {
    return RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        app.Data().m_sceneInfoCache.LoadStorage(Orv::TPathTemplate());
        Orv::CBaseScene scene;
        ASSERT_TRUE(scene.Init("LOC/ROOM", Orv::SCENE));
        app.layers[Orv::SCENE] = &scene;
        scene.OnSceneLoad();
        Exec("def lamp(): return scenery.QueryWidget(0, 'lamp')\n");
        Orv::CWidget* lamp = Lamp(scene);
        ASSERT_NE(lamp, nullptr);
        body(app, scene, lamp);
        app.layers[Orv::SCENE] = nullptr;
        scene.OnSceneUnLoad();
    });
}

const char* const kCall = "scenery.AddEnvelopeAnimator(";

struct TFactoryCase {
    std::string arguments;
    std::string result;    // text of the call's value or the exception's name
    std::string logLine;   // the error line it writes, "" for none
    unsigned attached;     // animators added to the lamp
};

} // namespace

TEST(SceneryAnimators, EnvelopeFactoryChecksInOrder) {
    TTempFolder base;
    WriteRoom(base);
    const std::string field = "Bad animator, field=scenery.ANIMATORFIELD.* not set";
    const std::string fromTo = "Bad animator, must have from_/to=, OR fromx/tox=, OR fromy/toy=";
    const std::string speed = "Bad animator, speed too small or 0";
    const std::vector<TFactoryCase> cases = {
        {"widget=None, field=1, from_=0, to=1, duration=5", "None", "", 0},
        {"field=1, from_=0, to=1, duration=5", "TypeError", "", 0},
        {"widget='lamp', field=1, from_=0, to=1, duration=5", "TypeError", "", 0},
        {"lamp(), field=1, from_=0, to=1, duration=5", "TypeError", "", 0},
        {"widget=lamp(), from_=0, to=1, duration=5", "None", field, 0},
        {"widget=lamp(), field=13, from_=0, to=1, duration=5", "None", field, 0},
        {"widget=lamp(), field=-1, from_=0, to=1, duration=5", "None", field, 0},
        // The field is checked before the range.
        {"widget=lamp(), to=1", "None", field, 0},
        {"widget=lamp(), field=scenery.ANIMATORFIELD.X, from_=0, duration=5", "None", fromTo, 0},
        {"widget=lamp(), field=1, from_=0, to=1, duration=0", "None", "Bad animator, duration 0", 0},
        {"widget=lamp(), field=1, from_=0, to=1, speed=0", "None", speed, 0},
        {"widget=lamp(), field=1, from_=0, to=1, speed=-0.5", "None", speed, 0},
        {"widget=lamp(), field=1, from_=0, to=1, speed=1e-7", "None", speed, 0},
        {"widget=lamp(), field=1, from_=0, to=1", "None", "Bad animator, must have duration= OR speed=", 0},
        {"widget=lamp(), field=1, from_='a', to=1, duration=5", "TypeError", "", 0},
        {"widget=lamp(), field=1, from_=0, to=1, duration=-5", "OverflowError", "", 0},
        {"widget=lamp(), field=scenery.ANIMATORFIELD.ALPHA, from_=0, to=1, speed=0.001, loop=True", "None", "",
         1},
        {"widget=lamp(), field=0, from_=0, to=1, speed=0.001, duration=0, envelope=3, attn=2, start_y=7",
         "None", "", 1},
        {"widget=lamp(), field=2, from_=5, to=6, duration=100, name='drop', start=20", "None", "", 1},
    };
    ASSERT_EQ(0, InRoom(base, [&](CTestApplication& app, Orv::CBaseScene& scene, Orv::CWidget* lamp) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const unsigned before = lamp->GetAnimatorCount();
            Orv::GetAppLog() << "case " << i;
            EXPECT_EQ(Eval(kCall + cases[i].arguments + ")"), cases[i].result) << cases[i].arguments;
            EXPECT_EQ(lamp->GetAnimatorCount() - before, cases[i].attached) << cases[i].arguments;
        }
        Orv::GetAppLog() << "case " << cases.size();
    }));

    const std::vector<TLogLine> log = ReadAppLog(base.Path());
    for (size_t i = 0; i < cases.size(); ++i) {
        const int at = FindLine(log, "case " + std::to_string(i));
        ASSERT_GE(at, 0) << DumpLog(log);
        ASSERT_LT(size_t(at + 1), log.size());
        const TLogLine& next = log[at + 1];
        if (cases[i].logLine.empty()) {
            EXPECT_EQ(next.text, "case " + std::to_string(i + 1)) << cases[i].arguments;
        } else {
            EXPECT_EQ(next.text, cases[i].logLine) << cases[i].arguments;
            EXPECT_TRUE(next.error) << cases[i].arguments;
        }
    }
}

TEST(SceneryAnimators, AcceptedEnvelopeRunsOnTheSceneClockAndReportsItsEnd) {
    TTempFolder base;
    WriteRoom(base);
    ASSERT_EQ(0, InRoom(base, [&](CTestApplication& app, Orv::CBaseScene& scene, Orv::CWidget* lamp) {
        scene.Update(2000);
        // A negative start begins half way through the course.
        Exec("scenery.AddEnvelopeAnimator(widget=scenery.QueryWidget(0, 'lamp'), field=scenery.ANIMATORFIELD.X,"
             " from_=0, to=100, duration=1000, start=-500, name='slide')\n");
        lamp->UpdateAnimators(scene.GetTime());
        EXPECT_NEAR(lamp->GetX(), 50.f, 1e-3f);
        scene.Update(1001);
        lamp->UpdateAnimators(scene.GetTime());
        EXPECT_NEAR(lamp->GetX(), 100.f, 1e-3f);
        EXPECT_EQ(lamp->GetAnimatorCount(), 0u);
        EXPECT_NE(Events(scene).find("finished slide"), std::string::npos) << Events(scene);

        // A script-made envelope with its setters, attached as a clone.
        Exec("e = scenery.CEnvelopeAnimator()\n"
             "e.SetAmplEnd(3.0)\ne.SetParamStart(0.5)\ne.SetParamEnd(2.0)\ne.SetStart(10)\ne.SetDuration(20)\n"
             "scenery.QueryWidget(0, 'lamp').AddCustomAnimator(e)\n");
        EXPECT_EQ(lamp->GetAnimatorCount(), 1u);
        EXPECT_EQ(Eval("isinstance(e, scenery.CAnimatorBase)"), "True");
    }));
}

TEST(SceneryAnimators, PathFactoriesAndClasses) {
    TTempFolder base;
    WriteRoom(base);
    // "flight": down the left edge, then across (straight segments).
    base.Write("data/locations/LOC/ROOM/bezier_paths.xml",
               "<BezierPaths><BezierPath uid=\"66666666-0000-0000-0000-000000000001\" name=\"flight\""
               " points=\"0;0;0;100;100;100\" tangents=\"0;0;0;0;0;0\"/></BezierPaths>");
    ASSERT_EQ(0, InRoom(base, [&](CTestApplication& app, Orv::CBaseScene& scene, Orv::CWidget* lamp) {
        ASSERT_TRUE(app.Data().m_bezierPaths.LoadGroup(scene.uid));

        // Built point by point by the script; the duration comes before the start.
        EXPECT_EQ(Eval("scenery.AddPathAnimator(None, 10, 0)"), "None");
        Exec("a = scenery.AddPathAnimator(lamp(), 1000, 200)\n"
             "a.AddPointsF(0, 0, 0, 0)\n"
             "a.AddPointsV(orv.Vec2f(50, 0), orv.Vec2f(0, 0))\n");
        EXPECT_EQ(Eval("(type(a).__name__, isinstance(a, scenery.CBezierPath), isinstance(a, scenery.CAnimatorBase))"),
                  "('CPathAnimator', True, True)");
        lamp->UpdateAnimators(700);
        EXPECT_NEAR(lamp->GetX(), 25.f, 1e-3f);
        lamp->ClearAnimators();

        // The stored path by name; the start comes before the duration.
        EXPECT_EQ(Eval("scenery.FollowPath(lamp(), 'nobody', 0, 100, True)"), "None");
        EXPECT_EQ(lamp->GetAnimatorCount(), 0u);
        EXPECT_EQ(Eval("type(scenery.FollowPath(lamp(), 'flight', 100, 1000, True)).__name__"), "CPathAnimator");
        lamp->UpdateAnimators(350);  // t = 0.5: half way down
        EXPECT_NEAR(lamp->GetX(), 0.f, 1e-3f);
        EXPECT_NEAR(lamp->GetY(), 50.f, 1e-3f);
        EXPECT_NEAR(lamp->GetRotation().GetRadians(), 1.5707964f, 1e-4f);
        lamp->ClearAnimators();

        Exec("scenery.FollowPathAngleOffset(lamp(), 'flight', 0, 1000, True, 90)\n");
        lamp->UpdateAnimators(750);  // going right, turned by a quarter
        EXPECT_NEAR(lamp->GetRotation().GetRadians(), 1.5707964f, 1e-4f);
        lamp->ClearAnimators();

        lamp->SetRotation(Orv::TAngle(0.f));
        Exec("scenery.FollowPathAngleOffsetDir(lamp(), 'flight', 0, 1000, False, 0, False)\n");
        lamp->UpdateAnimators(250);  // backward: three quarters along
        EXPECT_NEAR(lamp->GetX(), 50.f, 1e-3f);
        EXPECT_NEAR(lamp->GetY(), 100.f, 1e-3f);
        EXPECT_EQ(lamp->GetRotation().GetRadians(), 0.f);
        lamp->UpdateAnimators(1001);
        EXPECT_NEAR(lamp->GetY(), 0.f, 1e-3f);
        EXPECT_EQ(lamp->GetAnimatorCount(), 0u);

        EXPECT_EQ(Eval("scenery.FollowPath(lamp(), 'flight', 0, 100)"), "ArgumentError");
    }));
}

TEST(SceneryAnimators, SceneAddAnimationNeedsAllFourteenKeywords) {
    TTempFolder base;
    WriteRoom(base);
    for (int i = 1; i <= 3; ++i)
        base.Write("data/locations/LOC/ROOM/tex/glow" + std::to_string(i) + ".png", "not read here");
    ASSERT_EQ(0, InRoom(base, [&](CTestApplication& app, Orv::CBaseScene& scene, Orv::CWidget* lamp) {
        scene.Update(500);
        const std::vector<std::string> keywords = {
            "path='data/locations/LOC/ROOM/tex/glow'", "delays=0", "loop=False", "forward=True",
            "pingpong=False", "start=0", "smooth=False", "smooth_part=0.9", "leave_last=True", "name='glow'",
            "framerate=10", "starttime=100", "duration=0", "widget='lamp'"};
        auto call = [&](size_t without, const std::string& widget) {
            std::string args;
            for (size_t k = 0; k < keywords.size(); ++k) {
                if (k == without)
                    continue;
                args += (args.empty() ? "" : ", ") + (k == 13 && !widget.empty() ? widget : keywords[k]);
            }
            return Eval("orv.GetScene(0).AddAnimation(" + args + ")");
        };
        for (size_t k = 0; k < keywords.size(); ++k)
            EXPECT_EQ(call(k, ""), "TypeError") << keywords[k];
        EXPECT_EQ(lamp->GetRenderAnimatorCount(), 0u);
        EXPECT_EQ(call(keywords.size(), "widget='nobody'"), "None");
        EXPECT_EQ(lamp->GetRenderAnimatorCount(), 0u);
        EXPECT_EQ(Eval("orv.GetScene(0).AddAnimation(orv.GetScene(0), path='x')"), "TypeError");

        EXPECT_EQ(call(keywords.size(), ""), "None");
        ASSERT_EQ(lamp->GetRenderAnimatorCount(), 1u);
        // Widgets draw on the scene clock: three frames of 100 ms from 600.
        lamp->Draw(0);
        EXPECT_EQ(lamp->GetRenderAnimatorCount(), 1u);
        scene.Update(400);
        lamp->Draw(0);  // past the computed end: leave_last keeps it
        EXPECT_EQ(lamp->GetRenderAnimatorCount(), 1u);
        lamp->ClearRenderAnimators();

        // A given duration ends it: start 900 + 100, end 150 later.
        Exec("orv.GetScene(0).AddAnimation(path='data/locations/LOC/ROOM/tex/glow', delays=0, loop=False,"
             " forward=True, pingpong=False, start=0, smooth=True, smooth_part=0.5, leave_last=False,"
             " name='', framerate=10, starttime=100, duration=150, widget='lamp')\n");
        scene.Update(249);
        lamp->Draw(0);
        EXPECT_EQ(lamp->GetRenderAnimatorCount(), 1u);
        scene.Update(1);
        lamp->Draw(0);
        EXPECT_EQ(lamp->GetRenderAnimatorCount(), 0u);
    }));
}

namespace {

// The exception's class and text ("TypeError: ..."), or "no error".
std::string Raised(const std::string& statement) {
    bp::object ns = Orv::CScriptEngine::GetStartupModule().attr("__dict__");
    try {
        bp::exec(statement.c_str(), ns, ns);
        return "no error";
    } catch (const bp::error_already_set&) {
        PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
        PyErr_Fetch(&type, &value, &trace);
        PyErr_NormalizeException(&type, &value, &trace);
        std::string text = type ? reinterpret_cast<PyTypeObject*>(type)->tp_name : "error";
        if (value) {
            bp::object v{bp::handle<>(bp::borrowed(value))};
            text += ": " + std::string(bp::extract<std::string>(bp::str(v))());
        }
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(trace);
        return text;
    }
}

} // namespace

// The keywords are the engine's own, in its order; given out of order they
// still reach their fields.
TEST(SceneryAnimators, DistortEmitterTakesTheEngineKeywords) {
    TTempFolder base;
    WriteRoom(base);
    ASSERT_EQ(0, InRoom(base, [&](CTestApplication&, Orv::CBaseScene&, Orv::CWidget*) {
        Exec("d = scenery.AddDistortAnimator(lamp(), 3, 3)\n"
             "d.AddEmitter(wave_number=0.1, decay=2000, attenuation=10, amplitude=5, frequency=6.28, y=40, x=60)\n"
             "d.AddEmitter(1, 2, 3, 4, 5, 6, 7)\n");
        bp::object ns = Orv::CScriptEngine::GetStartupModule().attr("__dict__");
        Orv::CDistortAnimator* d = bp::extract<Orv::CDistortAnimator*>(ns["d"]);
        ASSERT_NE(d, nullptr);
        const auto& e = d->GetEmitters();
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0].position, Orv::TVec2f(60, 40));
        EXPECT_FLOAT_EQ(e[0].frequency, 6.28f);
        EXPECT_FLOAT_EQ(e[0].amplitude, 5.f);
        EXPECT_FLOAT_EQ(e[0].attenuation, 10.f);
        EXPECT_EQ(e[0].decay, 2000u);
        EXPECT_FLOAT_EQ(e[0].waveNumber, 0.1f);
        EXPECT_EQ(e[1].position, Orv::TVec2f(1, 2));
        EXPECT_FLOAT_EQ(e[1].frequency, 3.f);
        EXPECT_FLOAT_EQ(e[1].amplitude, 4.f);
        EXPECT_FLOAT_EQ(e[1].attenuation, 5.f);
        EXPECT_EQ(e[1].decay, 6u);
        EXPECT_FLOAT_EQ(e[1].waveNumber, 7.f);
        // The old names are not taken.
        EXPECT_EQ(Raised("d.AddEmitter(x=0, y=0, amplitude=1, wavelength=1, speed=1, duration=0, attenuation=1)")
                      .rfind("ArgumentError", 0),
                  0u);
        EXPECT_EQ(e.size(), 2u);
        Exec("del d\n");
    }));
}

// An argument of the wrong type raises TypeError naming the row and the
// argument, and nothing is attached; None for the widget or the scene still
// does nothing, and a right call attaches its effect.
TEST(SceneryAnimators, ParticleRowsRaiseTypeErrorForWrongArguments) {
    TTempFolder base;
    WriteRoom(base);
    ASSERT_EQ(0, InRoom(base, [&](CTestApplication&, Orv::CBaseScene&, Orv::CWidget* lamp) {
        const std::vector<std::pair<std::string, std::string>> cases = {
            {"scenery.AddParticles('hall', lamp(), 'sys', 0.0, 0.0, 0, 0, False, 0)",
             "TypeError: AddParticles: argument scene must be a CScene or None"},
            {"scenery.AddParticles(orv.GetScene(0), 7, 'sys', 0.0, 0.0, 0, 0, False, 0)",
             "TypeError: AddParticles: argument widget must be a CWidget or None"},
            {"scenery.AddParticles(lamp(), lamp(), 'sys', 0.0, 0.0, 0, 0, False, 0)",
             "TypeError: AddParticles: argument scene must be a CScene or None"},
            {"scenery.AddParticleAnimator(widget='lamp', path='UI/Area_HO_Particle', emitter='e')",
             "TypeError: AddParticleAnimator: argument widget must be a CWidget or None"},
            {"scenery.AddParticleAnimator(widget=orv.GetScene(0), path='UI/Area_HO_Particle', emitter='e')",
             "TypeError: AddParticleAnimator: argument widget must be a CWidget or None"},
            {"scenery.AddParticleAnimator(widget=lamp(), path=3, emitter='e')",
             "TypeError: AddParticleAnimator: argument path must be a text"},
            {"scenery.AddParticleAnimator(widget=lamp(), path='UI/Area_HO_Particle', emitter=None)",
             "TypeError: AddParticleAnimator: argument emitter must be a text"},
            {"scenery.AddParticleAnimator(widget=lamp(), path='UI/Area_HO_Particle', emitter='e', loop='yes')",
             "TypeError: AddParticleAnimator: argument loop must be a bool"},
            {"scenery.AddParticleAnimator(lamp(), 'UI/Area_HO_Particle', 'e')",
             "TypeError: AddParticleAnimator: takes keyword arguments only (widget=, path=, emitter=, loop=)"},
            // Right types: None does nothing.
            {"scenery.AddParticles(None, lamp(), 'sys', 0.0, 0.0, 0, 0, False, 0)", "no error"},
            {"scenery.AddParticleAnimator(widget=None, path='UI/Area_HO_Particle', emitter='e')", "no error"},
        };
        for (const auto& [statement, expected] : cases) {
            EXPECT_EQ(Raised(statement), expected) << statement;
            EXPECT_EQ(lamp->GetRenderAnimatorCount(), 0u) << statement;
        }
        EXPECT_EQ(Raised("scenery.AddParticleAnimator(widget=lamp(), path='UI/Area_HO_Particle', emitter='e', loop=True)"),
                  "no error");
        EXPECT_EQ(lamp->GetRenderAnimatorCount(), 1u);
        lamp->ClearRenderAnimators();
    }));
}

// A start frame at either end of int, from a script: the sequence shows it
// once and then runs through its own three frames in its direction, and
// only those four frames are ever reported missing from the texture list.
TEST(SceneryAnimators, SceneAddAnimationStartsAnywhereInAnInt) {
    struct TCase {
        std::string start;
        bool forward, pingpong;
        std::vector<int> frames;  // after the start frame, one a period
    };
    const std::vector<TCase> cases = {
        {"2147483647", true, false, {1, 2, 3, 1, 2, 3, 1}},
        {"2147483647", false, false, {3, 2, 1, 3, 2, 1, 3}},
        {"2147483647", true, true, {2, 1, 2, 3, 2, 1, 2}},
        {"-2147483648", true, false, {1, 2, 3, 1, 2, 3, 1}},
        {"-2147483648", false, false, {3, 2, 1, 3, 2, 1, 3}},
        {"-2147483648", false, true, {2, 3, 2, 1, 2, 3, 2}},
    };
    for (const TCase& c : cases) {
        TTempFolder base;
        WriteRoom(base);
        for (int i = 1; i <= 3; ++i)
            base.Write("data/locations/LOC/ROOM/tex/glow" + std::to_string(i) + ".png", "not read here");
        ASSERT_EQ(0, InRoom(base, [&](CTestApplication&, Orv::CBaseScene& scene, Orv::CWidget* lamp) {
            std::vector<int> frames;
            Exec("orv.GetScene(0).AddAnimation(path='data/locations/LOC/ROOM/tex/glow', delays=0, loop=True,"
                 " forward=" + std::string(c.forward ? "True" : "False") + ", pingpong=" +
                 (c.pingpong ? "True" : "False") + ", start=" + c.start +
                 ", smooth=False, smooth_part=0.9, leave_last=False, name='glow', framerate=10, starttime=0,"
                 " duration=0, widget='lamp')\n");
            ASSERT_EQ(lamp->GetRenderAnimatorCount(), 1u);
            auto* sequence = dynamic_cast<Orv::CTextureSequencer*>(lamp->GetRenderAnimators().front().get());
            ASSERT_NE(sequence, nullptr);
            // The first draw and the first period show the start frame.
            lamp->Draw(0);
            scene.Update(100);
            lamp->Draw(0);
            EXPECT_EQ(std::to_string(sequence->GetCurrentFrame()), c.start);
            for (size_t k = 0; k < c.frames.size(); ++k) {
                scene.Update(100);
                lamp->Draw(0);
                frames.push_back(sequence->GetCurrentFrame());
            }
            EXPECT_EQ(frames, c.frames) << c.start << " " << c.forward << c.pingpong;
        }));
        const std::vector<TLogLine> log = ReadAppLog(base.Path());
        const std::string missing = "Sequence frame not in the texture list: data/locations/LOC/ROOM/tex/glow";
        EXPECT_EQ(CountContaining(log, missing), 4) << DumpLog(log);
        EXPECT_EQ(CountLines(log, missing + c.start + ".png"), 1) << DumpLog(log);
    }
}

// Start and end times at the end of the clock: a start that far off never
// comes (it does not wrap round to the past), and a duration that long
// keeps the sequence running.
TEST(SceneryAnimators, SceneAddAnimationTimesStayAtTheEndOfTheClock) {
    TTempFolder base;
    WriteRoom(base);
    for (int i = 1; i <= 3; ++i)
        base.Write("data/locations/LOC/ROOM/tex/glow" + std::to_string(i) + ".png", "not read here");
    ASSERT_EQ(0, InRoom(base, [&](CTestApplication&, Orv::CBaseScene& scene, Orv::CWidget* lamp) {
        scene.Update(500);
        const std::string call = "orv.GetScene(0).AddAnimation(path='data/locations/LOC/ROOM/tex/glow', delays=0,"
                                 " loop=False, forward=True, pingpong=False, start=0, smooth=False, smooth_part=0.9,"
                                 " leave_last=False, name='glow', framerate=10, widget='lamp', ";
        Exec(call + "starttime=2**64 - 1, duration=0)\n");
        Exec(call + "starttime=0, duration=2**64 - 1)\n");
        ASSERT_EQ(lamp->GetRenderAnimatorCount(), 2u);
        auto* waiting = dynamic_cast<Orv::CTextureSequencer*>(lamp->GetRenderAnimators().front().get());
        auto* running = dynamic_cast<Orv::CTextureSequencer*>(lamp->GetRenderAnimators().back().get());
        ASSERT_NE(waiting, nullptr);
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(running->GetEndTime(), UINT64_MAX);
        for (int k = 0; k < 5; ++k) {
            lamp->Draw(0);
            scene.Update(100);
        }
        lamp->Draw(0);
        EXPECT_EQ(lamp->GetRenderAnimatorCount(), 2u);
        EXPECT_EQ(waiting->GetCurrentFrame(), 1);
        EXPECT_EQ(waiting->GetNextFrame(), 2);
        EXPECT_GT(running->GetCurrentFrame(), 1);
    }));
}
