// The blocking message window, closed the way a window manager closes it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ScriptTestUtil.h"
#include "scripting/MessageBox.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>

using OrvTest::RunInChild;

TEST(MessageBox, WithoutADisplayNothingIsShown) {
    // The child keeps unsetenv away from the test process, whose DISPLAY the next test reads.
    ASSERT_EQ(0, RunInChild([] {
        unsetenv("DISPLAY");
        EXPECT_FALSE(Orv::Scripting::ShowMessageBox("Module import failed. Read log.", "Fatal error"));
    }));
}

TEST(MessageBox, WaitsUntilTheWindowIsClosed) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        GTEST_SKIP() << "no X display";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, display);
    const Window root = DefaultRootWindow(display);
    // Watch the root for the new window before the child makes it.
    XSelectInput(display, root, SubstructureNotifyMask);
    // XSelectInput only queues its request. The round trip makes sure the server has it before the
    // child can map a window.
    XSync(display, False);

    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const bool shown = Orv::Scripting::ShowMessageBox("Module import failed. Read log.", "Fatal error");
        // _Exit skips the exit handlers and static destructors copied from the parent.
        std::_Exit(shown ? 0 : 1);
    }

    Window box = 0;
    // Blocks until a window with the expected title is mapped; other windows are passed over.
    while (!box) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            char* title = nullptr;
            if (XFetchName(display, event.xmap.window, &title) && title) {
                if (std::string(title) == "Fatal error")
                    box = event.xmap.window;
                XFree(title);
            }
        }
    }
    // Closing is a request, not a destruction: a WM_PROTOCOLS message in 32-bit format whose first
    // item is the WM_DELETE_WINDOW atom.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = box;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, box, False, NoEventMask, &close);
    // waitpid does not flush Xlib's buffer, so without this the message could stay unsent while
    // both processes wait.
    XFlush(display);

    int status = 0;
    waitpid(pid, &status, 0);
    XCloseDisplay(display);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}
