// Presses and the screens they were made for, through a real window: the
// presses are X events the device's pump reads, the frames are drawn and
// shown, and the click series runs on an injected clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "AppTestSupport.h"
#include "Scenery/core/SceneHost.h"
#include "platform/Log.h"
#include "support/EnvGuard.h"
#include "support/VirtualDisplay.h"

namespace {

const char kCard[] = "ui/tutorial_msg_box";
const char kNotTaken[] = "Press of a click series begun before the screen showed: not taken";

// The application on a window of its own server, the frame loop's two
// halves by hand: a frame (update and draw), then the pump that reads what
// the server sent since.
class ScreenInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
        env.Set("DISPLAY", server.Name());
        env.Set("ALSOFT_DRIVERS", "null");
        Orv::DestroyLogFiles();
        app = std::make_unique<apptest::TestApp>();
        try {
            app->CreateDevice(640, 480, 640, 480, 1);
        } catch (const Orv::CApplication::XInitError&) {
            app.reset();
            GTEST_SKIP() << "no OpenGL window could be made";
        }
        const irr::video::SExposedVideoData& data =
            app->GetDeviceLayer()->GetIrrDevice()->getVideoDriver()->getExposedVideoData();
        dpy = static_cast<Display*>(data.OpenGLLinux.X11Display);
        window = data.OpenGLLinux.X11Window;
        app->GetDeviceLayer()->SetClickClock([this] { return clock; });
        // No fade over the scenes: they show from their first frame.
        app->SetFadeValue(0.f);
    }
    void TearDown() override {
        app.reset();
        Orv::DestroyLogFiles();
    }

    void Frame() { app->FrameStep(16); }
    void Pump() { app->GetDeviceLayer()->run(); }
    // Frames, each followed by its pump, as the loop runs them.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
            Pump();
        }
    }
    // A button event on the window, in the client's queue when this returns
    // (the next pump reads it).
    void Button(bool press, unsigned button = Button1) {
        XEvent ev{};
        ev.xbutton.type = press ? ButtonPress : ButtonRelease;
        ev.xbutton.display = dpy;
        ev.xbutton.window = window;
        ev.xbutton.root = DefaultRootWindow(dpy);
        ev.xbutton.x = ev.xbutton.x_root = 200;
        ev.xbutton.y = ev.xbutton.y_root = 150;
        ev.xbutton.button = button;
        ev.xbutton.same_screen = True;
        XSendEvent(dpy, window, False, press ? ButtonPressMask : ButtonReleaseMask, &ev);
        XSync(dpy, False);
    }
    // A click (press and release) read by the next pump.
    void Click() {
        Button(true);
        Button(false);
    }
    // The button events the scene was given since the mark ("0" press,
    // "1" release, "2" right press, "3" right release).
    std::vector<std::string> ButtonsTo(const std::string& scene, size_t mark) const {
        std::vector<std::string> seen;
        const std::string prefix = "input " + scene + " ";
        for (size_t i = mark; i < app->log.events.size(); ++i) {
            const std::string& e = app->log.events[i];
            if (e.rfind(prefix, 0) == 0 && e.size() == prefix.size() + 1 && e.back() >= '0' && e.back() <= '3')
                seen.push_back(e.substr(prefix.size()));
        }
        return seen;
    }
    size_t Mark() const { return app->log.events.size(); }
    int NotTakenLines() const {
        const std::string log = home.AppLogText();
        int n = 0;
        for (size_t at = log.find(kNotTaken); at != std::string::npos; at = log.find(kNotTaken, at + 1))
            ++n;
        return n;
    }

    OrvTest::CVirtualDisplay server{"640x480x24"};
    OrvTest::CEnvGuard env;
    apptest::TempHome home;
    std::unique_ptr<apptest::TestApp> app;
    Display* dpy = nullptr;
    unsigned long window = 0;
    uint32_t clock = 100000;
};

using Strings = std::vector<std::string>;

// The card comes up over the hall; a press read by the pump right after the
// card's first frame may have been made before it showed: it goes to no
// scene, nor does its release (left or right). A press made after that is taken by the
// card, and nothing of either reaches the hall below.
TEST_F(ScreenInput, APressReadRightAfterTheScreensFirstFrameIsNotTaken) {
    ASSERT_TRUE(app->ChangeSceneNow(Orv::SCENE, "loc/hall"));
    Frames(3);
    app->ChangeScene(Orv::TUTORIAL, kCard);
    Click();  // made while the card loads and shows its first frame
    Button(true, Button3);
    Button(false, Button3);
    Frame();
    ASSERT_NE(app->Scene(Orv::TUTORIAL), nullptr);
    app->Scene(Orv::TUTORIAL)->handles = true;
    size_t mark = Mark();
    Pump();
    EXPECT_EQ(ButtonsTo(kCard, mark), Strings{});
    EXPECT_EQ(ButtonsTo("loc/hall", mark), Strings{});
    EXPECT_EQ(NotTakenLines(), 2);

    // Later, on another spot of the clock: a press of its own, made while
    // the card shows.
    Frame();
    clock += 2000;
    Click();
    mark = Mark();
    Pump();
    EXPECT_EQ(ButtonsTo(kCard, mark), (Strings{"0", "1"}));
    EXPECT_EQ(ButtonsTo("loc/hall", mark), Strings{});
    EXPECT_EQ(NotTakenLines(), 2);
}

// A double or triple click whose first press was made for the hall: its
// later presses are not taken by the card that came up meanwhile, however
// long the card has shown by then; a press of a new series is.
TEST_F(ScreenInput, ThePressesOfASeriesBegunBeforeTheScreenShowedAreNotTaken) {
    struct Case {
        const char* name;
        int framesBeforeTheCard;    // between the first press and the card's request
        int framesTheCardShows;     // before the later presses are read
        std::vector<uint32_t> later;  // the later presses' clock, after the first
    } cases[] = {
        {"double click, the card at once", 0, 1, {150}},
        {"double click, the card shown a while", 1, 6, {150}},
        {"triple click", 0, 3, {150, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = NotTakenLines();
        ASSERT_TRUE(app->ChangeSceneNow(Orv::SCENE, "loc/hall"));
        Frames(3);
        size_t mark = Mark();
        clock += 5000;
        const uint32_t first = clock;
        Click();
        Pump();
        ASSERT_EQ(ButtonsTo("loc/hall", mark), (Strings{"0", "1"})) << "the first press is the hall's";
        Frames(c.framesBeforeTheCard);
        app->ChangeScene(Orv::TUTORIAL, kCard);
        Frame();
        ASSERT_NE(app->Scene(Orv::TUTORIAL), nullptr);
        app->Scene(Orv::TUTORIAL)->handles = true;
        Pump();
        Frames(c.framesTheCardShows);
        mark = Mark();
        for (uint32_t t : c.later) {
            clock = first + t;
            Click();
            Frame();
            Pump();
        }
        EXPECT_EQ(ButtonsTo(kCard, mark), Strings{});
        EXPECT_EQ(ButtonsTo("loc/hall", mark), Strings{});
        EXPECT_EQ(NotTakenLines() - before, static_cast<int>(c.later.size()));

        // A press of a series of its own is the card's.
        clock += 2000;
        Click();
        mark = Mark();
        Pump();
        EXPECT_EQ(ButtonsTo(kCard, mark), (Strings{"0", "1"}));
        EXPECT_EQ(ButtonsTo("loc/hall", mark), Strings{});
        app->DestroyScene(Orv::TUTORIAL);
        Frames(1);
        ASSERT_EQ(app->GetScene(Orv::TUTORIAL), nullptr);
    }
}

// Input handed to the application directly (not read by a pump) is not
// judged by the screens: the rule is the device's input's.
TEST_F(ScreenInput, InputNotReadByThePumpIsTakenAsBefore) {
    ASSERT_TRUE(app->ChangeSceneNow(Orv::SCENE, "loc/hall"));
    Frame();
    app->ChangeScene(Orv::TUTORIAL, kCard);
    Frame();
    ASSERT_NE(app->Scene(Orv::TUTORIAL), nullptr);
    app->Scene(Orv::TUTORIAL)->handles = true;
    const size_t mark = Mark();
    Orv::TInputEvent press;
    press.type = Orv::LMOUSE_DOWN;
    app->OnInput(press);
    EXPECT_EQ(ButtonsTo(kCard, mark), Strings{"0"});
    EXPECT_EQ(NotTakenLines(), 0);
}

// The window's _ORV_INPUT after each frame: the frame's number and whether a
// press read after it that begins a new click series would be taken.
class InputProperty : public ScreenInput {
protected:
    // [frame, ready], or empty when the window has no such property.
    std::vector<long> Read() {
        XSync(dpy, False);
        Atom atom = XInternAtom(dpy, "_ORV_INPUT", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> out;
        if (XGetWindowProperty(dpy, window, atom, 0, 8, False, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            if (type == XA_CARDINAL && format == 32)
                out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
            XFree(data);
        }
        return out;
    }
};

TEST_F(InputProperty, SaysWhenAPressReadAfterTheFrameWouldBeTaken) {
    ASSERT_TRUE(app->ChangeSceneNow(Orv::SCENE, "loc/hall"));
    Frame();
    std::vector<long> seen = Read();
    ASSERT_EQ(seen.size(), 2u);
    const long first = seen[0];
    EXPECT_EQ(seen[1], 0) << "the hall's first frame: the next pump may read presses made before it";
    Pump();
    Frame();
    EXPECT_EQ(Read(), (std::vector<long>{first + 1, 1}));
    Pump();

    // What keeps the next press from being taken, set up during a frame's
    // draw (after the frame's safe point and scene changes); the flag comes
    // back once it is over.
    struct Case {
        const char* name;
        std::function<void()> during;  // in the frame's draw
        std::function<void()> after;   // undoes what lasts
    } cases[] = {
        {"a scene change asked for", [&] { app->ChangeScene(Orv::DIALOG, "loc/options"); }, [] {}},
        {"a scene removal asked for", [&] { app->DestroyScene(Orv::SCENE); },
         [&] {
             Pump();
             Frame();  // the hall goes
             ASSERT_EQ(app->GetScene(Orv::SCENE), nullptr);
             ASSERT_TRUE(app->ChangeSceneNow(Orv::SCENE, "loc/hall"));
         }},
        {"a player change's rebuild due", [&] { app->ChangePlayer("Ann", Orv::EDifficulty::NORMAL); }, [] {}},
        {"a fade running",
         [&] {
             app->SetFadeValue(0.5f);
             app->GetStateHolder().ChangeState(new Orv::Internal::CCrossfadeState_FADEIN());
         },
         [] {}},
        {"the input blocked for a while", [&] { app->SetInputBlockTime(app->GetTime() + 100); }, [] {}},
        {"the window inactive", [&] { app->SetWindowStates(false, false, false, false); },
         [&] { app->SetWindowStates(true, true, false, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orv::IScene* hall = app->GetScene(Orv::SCENE);
        ASSERT_NE(hall, nullptr);
        bool once = true;
        app->Scene(Orv::SCENE)->onRender = [&] {
            if (once)
                c.during();
            once = false;
        };
        Frame();
        std::vector<long> got = Read();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[1], 0);
        if (app->GetScene(Orv::SCENE) == hall)
            app->Scene(Orv::SCENE)->onRender = nullptr;
        c.after();
        // The frames go on until it is over (a new screen's first frame
        // gives 0 once more); each has its own number.
        int frames = 0;
        long last = Read().at(0);
        do {
            Pump();
            Frame();
            got = Read();
            ASSERT_EQ(got.size(), 2u);
            EXPECT_EQ(got[0], last + 1);
            last = got[0];
        } while (got[1] == 0 && ++frames < 40);
        EXPECT_EQ(got[1], 1);
        if (app->GetScene(Orv::DIALOG)) {
            app->DestroyScene(Orv::DIALOG);
            Frames(2);
        }
        Pump();
    }
}

// Something a press opens inside a scene (as the guide's large picture)
// is told to the scene host, and it is a new screen like a card on a layer
// of its own: the second press of the double click that opened it is not
// taken, the window says no press is taken until the picture has shown and
// a pump has followed, and a press of a series of its own is taken.
TEST_F(InputProperty, SomethingAPressOpensInsideASceneIsANewScreen) {
    ASSERT_TRUE(app->ChangeSceneNow(Orv::SCENE, "loc/hall"));
    Frames(3);
    app->Scene(Orv::SCENE)->handles = true;
    int opened = 0;
    app->Scene(Orv::SCENE)->onInput = [&](const Orv::TInputEvent& e) {
        if (e.type == Orv::LMOUSE_DOWN && opened++ == 0)
            Orv::GetSceneInputHost().OnScreenChangedInScene();
    };
    Frame();
    ASSERT_EQ(Read().at(1), 1);
    clock += 5000;
    const uint32_t first = clock;
    Click();
    size_t mark = Mark();
    Pump();  // the first press opens the picture
    ASSERT_EQ(ButtonsTo("loc/hall", mark), (Strings{"0", "1"}));
    Frame();  // the picture's first frame
    EXPECT_EQ(Read().at(1), 0);
    clock = first + 150;
    Click();
    mark = Mark();
    Pump();  // the second press, read right after that frame
    EXPECT_EQ(ButtonsTo("loc/hall", mark), Strings{});
    EXPECT_EQ(NotTakenLines(), 1);
    Frame();
    EXPECT_EQ(Read().at(1), 1);

    clock += 2000;
    Click();
    mark = Mark();
    Pump();
    EXPECT_EQ(ButtonsTo("loc/hall", mark), (Strings{"0", "1"}));
    EXPECT_EQ(NotTakenLines(), 1);
}

} // namespace
