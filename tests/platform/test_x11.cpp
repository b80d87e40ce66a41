/*
 * Checks the window, cursor and display functions of Orv::OS, for the most part against X servers
 * started for the tests. The X11Test fixture brings up a server, opens an application window on it
 * and adds a connection of its own, through which the tests look at what the application's
 * connection has set. Requests on two connections are not ordered against each other, so one side
 * is synced before the other looks. The other tests do without the fixture: one counts sockets to
 * follow the early display connection, the rest call the same functions with no window present.
 */
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/EnvGuard.h"
#include "support/FakeApplication.h"
#include "support/VirtualDisplay.h"
#include "platform/OS.h"

namespace {

// A real game window (OpenGL driver) on the X display the tests run on.
class X11Test : public ::testing::Test {
protected:
    void SetUp() override {
        // A server of its own: the pointer and the window properties are
        // global to a display, and other tests run beside this one.
        m_server.reset(new OrvTest::CVirtualDisplay("1600x900x24"));
        ASSERT_FALSE(m_server->Name().empty()) << "Xvfb did not start";
        // This must come before the window and the test's connection are made:
        // XOpenDisplay(nullptr) takes the server's name from DISPLAY, and both have to reach the
        // same server.
        m_env.Set("DISPLAY", m_server->Name());
        m_app.reset(new OrvTest::CFakeApplication(irr::video::EDT_OPENGL));
        if (!m_app->HasDevice())
            GTEST_SKIP() << "no OpenGL window could be made";
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
        m_app->GetDevice()->run();
    }
    void TearDown() override {
        // A test that stopped midway may have left the cursor locked, so the lock is ended while
        // the window still exists.
        Orv::OS::ReleaseCursorClip();
        // TearDown also runs when SetUp failed or skipped, and the connection may not have been
        // opened then.
        if (m_display)
            XCloseDisplay(m_display);
        // The application goes before the server, because Xlib's default handler ends the process
        // when an open connection breaks.
        m_app.reset();
        m_server.reset();
    }
    // The window's own connection writes the properties; wait until the
    // server has handled its requests before this connection reads them.
    void SyncGameDisplay() {
        const irr::video::SExposedVideoData& data = m_app->GetVideoDriver()->getExposedVideoData();
        // False leaves the events already queued for the application to handle.
        XSync(static_cast<Display*>(data.OpenGLLinux.X11Display), False);
    }
    // Reads a property of the game window over the test's own connection. It suits 8-bit
    // properties, where count is the number of bytes. A missing property or one of another type
    // gives an empty string. The length 1024 counts 32-bit units, so at most 4096 bytes are read.
    std::string Property(const char* name, Atom type) {
        SyncGameDisplay();
        const Atom atom = XInternAtom(m_display, name, False);
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string value;
        if (XGetWindowProperty(m_display, Orv::OS::GetWindowHandle(), atom, 0, 1024, False, type, &actual,
                               &format, &count, &after, &data) == Success && data) {
            value.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        return value;
    }
    std::unique_ptr<OrvTest::CVirtualDisplay> m_server;
    OrvTest::CEnvGuard m_env;
    std::unique_ptr<OrvTest::CFakeApplication> m_app;
    Display* m_display = nullptr;
};

TEST_F(X11Test, TheWindowIsFoundThroughTheApplication) {
    const irr::video::SExposedVideoData& data = m_app->GetVideoDriver()->getExposedVideoData();
    EXPECT_NE(Orv::OS::GetWindowHandle(), 0u);
    EXPECT_EQ(Orv::OS::GetWindowHandle(), data.OpenGLLinux.X11Window);
}

TEST_F(X11Test, WindowTitlesAreSetInUtf8AndLatin1) {
    Orv::OS::SetWindowTitle(L"Quillmoor \u00e9t\u00e9 \u2014 1");
    EXPECT_EQ(Property("_NET_WM_NAME", XInternAtom(m_display, "UTF8_STRING", False)),
              "Quillmoor \xC3\xA9t\xC3\xA9 \xE2\x80\x94 1");
    // Latin-1 has no em dash, so U+2014 becomes "?", while U+00E9 fits in the single byte E9. The
    // UTF-8 title above needs two bytes for the accented letter and three for the dash.
    EXPECT_EQ(Property("WM_NAME", XA_STRING), "Quillmoor \xE9t\xE9 ? 1");
    Orv::OS::SetWindowTitleA("Plain");
    EXPECT_EQ(Property("WM_NAME", XA_STRING), "Plain");
}

TEST_F(X11Test, TheCursorMovesAndStaysWhereItWasLocked) {
    // Fractions are cut off, not rounded: 100.9 ends up as 100.
    Orv::OS::SetCursorPosition(100.9f, 120.2f);
    EXPECT_EQ(Orv::OS::GetCursorPosition(), (std::pair<float, float>(100.f, 120.f)));

    Orv::OS::ClipCursorToWindow();
    Orv::OS::ClipCursorToWindow(); // a second lock changes nothing
    Orv::OS::SetCursorPosition(250.f, 200.f);
    // The pointer is held where it stood when the lock began, so the move to 250, 200 had no
    // effect.
    EXPECT_EQ(Orv::OS::GetCursorPosition(), (std::pair<float, float>(100.f, 120.f)));

    Orv::OS::ReleaseCursorClip(); // one release ends the lock
    Orv::OS::SetCursorPosition(250.f, 200.f);
    EXPECT_EQ(Orv::OS::GetCursorPosition(), (std::pair<float, float>(250.f, 200.f)));
    Orv::OS::ReleaseCursorClip(); // without a lock: nothing
}

TEST_F(X11Test, CursorShapesAndStyleCallsKeepTheWindowWorking) {
    // Shapes are not read back. The names include ones that differ only in case or by one letter,
    // and the empty one; what counts is that the window still runs at the end.
    for (const char* name : {"arrow", "arrow_left", "Arrow", "arrows", "zoom", "think", "gears", "hand", ""})
        Orv::OS::SetCursorShape(name);
    Orv::OS::SetCustomCursor(true);
    Orv::OS::SetCursorShape("");
    Orv::OS::SetCustomCursor(false);

    // Motif hints that take the minimise function away ("all but minimise")
    // and list only the border: afterwards minimise and the window menu are offered.
    const Window window = Orv::OS::GetWindowHandle();
    const Atom hints = XInternAtom(m_display, "_MOTIF_WM_HINTS", False);
    // The fields are flags, functions, decorations, input mode and status. Flags 1 | 2 say that
    // functions and decorations are given. With bit 1 set in functions, each further bit takes a
    // function away instead of adding it.
    long restricted[5] = {1 | 2, 1 | 8, 2, 0, 0};
    XChangeProperty(m_display, window, hints, hints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(restricted), 5);
    // The hints go out on the test's connection, so the server must have them before the
    // application's connection works on them.
    XSync(m_display, False);
    Orv::OS::SetupWindowStyle();
    SyncGameDisplay();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(m_display, window, hints, 0, 5, False, AnyPropertyType, &type, &format, &count,
                                 &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(count, 5u);
    // For format 32 Xlib hands over C longs, which take 8 bytes each on 64-bit Linux, not 32-bit
    // integers. The array written above is made of longs for the same reason.
    const long* values = reinterpret_cast<const long*>(data);
    EXPECT_EQ(values[1], 1);           // "all" without the minimise exception
    EXPECT_EQ(values[2], 2 | 16 | 32); // border, window menu, minimise button
    XFree(data);

    Orv::OS::KeepDisplayOn();
    XSync(m_display, False);
    // The device's run returns false once the window is to close, so true means it survived the
    // calls.
    EXPECT_TRUE(m_app->GetDevice()->run());
}

TEST_F(X11Test, DesktopSizeAndDisplayModesComeFromTheServer) {
    XWindowAttributes root{};
    XGetWindowAttributes(m_display, DefaultRootWindow(m_display), &root);
    EXPECT_EQ(Orv::OS::GetDesktopSize(), (std::pair<int, int>(root.width, root.height)));
    const std::vector<Orv::OS::TDisplayMode> modes = Orv::OS::GetDisplayModes();
    if (modes.empty())
        GTEST_SKIP() << "the X server offers no display modes";
    // Modes can share a width and differ in height, so equal neighbours are allowed.
    for (size_t i = 1; i < modes.size(); ++i)
        EXPECT_LE(modes[i - 1].width, modes[i].width);
    const auto largest = Orv::OS::GetCurrentDisplayMode();
    // The result is taken as the largest mode on offer, so it may be wider than the root window
    // but not narrower.
    EXPECT_GE(largest.first, static_cast<unsigned>(root.width));
    EXPECT_FALSE(Orv::OS::LogSupportedResolutions().empty());
}

// The sockets this process has open (X connections among them).
int SocketCount() {
    int n = 0;
    std::error_code ec;
    // Each entry is a link to what the descriptor refers to; for a socket the link text begins
    // with "socket:". A descriptor may be gone before its link is read, and such entries are
    // skipped.
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        const std::string target = std::filesystem::read_symlink(e.path(), linkError).string();
        if (!linkError && target.rfind("socket:", 0) == 0)
            ++n;
    }
    return n;
}

TEST(EarlyDisplayQueries, ShareOneConnectionUntilTheWindowExists) {
    OrvTest::CVirtualDisplay server("1280x800x24");
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    OrvTest::CEnvGuard env;
    env.Set("DISPLAY", server.Name());
    // Counted once the server runs, so whatever its start opened is already in the number.
    const int before = SocketCount();
    EXPECT_EQ(Orv::OS::GetDesktopSize(), (std::pair<int, int>(1280, 800)));
    const int early = SocketCount();
    EXPECT_EQ(early, before + 1);
    Orv::OS::GetCurrentDisplayMode();
    Orv::OS::IsPortraitDisplay();
    Orv::OS::LogSupportedResolutions();
    EXPECT_EQ(Orv::OS::GetDesktopSize(), (std::pair<int, int>(1280, 800)));
    // The four queries since then reused the open connection instead of leaving new ones behind.
    EXPECT_EQ(SocketCount(), early);

    // Once the window is there its connection answers, and the early one goes.
    OrvTest::CFakeApplication app(irr::video::EDT_OPENGL);
    if (!app.HasDevice())
        GTEST_SKIP() << "no OpenGL window could be made";
    // At this point the window's connection and the early one are both open. The next query closes
    // the early one, hence one socket less.
    const int withWindow = SocketCount();
    EXPECT_EQ(Orv::OS::GetDesktopSize(), (std::pair<int, int>(1280, 800)));
    EXPECT_EQ(SocketCount(), withWindow - 1);
}

TEST(WithoutApplication, WindowServicesDoNothing) {
    // Stops here if an earlier test left its application behind, as the checks below need none.
    ASSERT_EQ(Orv::g_Application, nullptr);
    EXPECT_EQ(Orv::OS::GetWindowHandle(), 0u);
    EXPECT_EQ(Orv::OS::GetCursorPosition(), (std::pair<float, float>(0.f, 0.f)));
    // These calls return nothing to compare; the test passes if they get through without a window.
    Orv::OS::SetCursorPosition(5.f, 5.f);
    Orv::OS::ClipCursorToWindow();
    Orv::OS::ReleaseCursorClip();
    Orv::OS::SetCursorShape("hand");
    Orv::OS::SetWindowTitle(L"x");
    Orv::OS::SetupWindowStyle();
    Orv::OS::KeepDisplayOn();
    Orv::OS::SetDpiAware();
}

TEST(WithoutApplication, ANullDriverHasNoWindow) {
    OrvTest::CFakeApplication app(irr::video::EDT_NULL);
    EXPECT_EQ(Orv::OS::GetWindowHandle(), 0u);
    Orv::OS::SetWindowTitle(L"x");
    EXPECT_EQ(Orv::OS::GetCursorPosition(), (std::pair<float, float>(0.f, 0.f)));
}

} // namespace
