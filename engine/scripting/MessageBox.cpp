/*
 * Opens its own connection to the X server, builds a fixed-size window and runs a private event
 * loop until an event sets the done flag. Text and button are drawn only in answer to Expose
 * events, and the button is a plain rectangle whose clicks are tested by hand. All state is local
 * to the call.
 */
#include "scripting/MessageBox.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Orv {
namespace Scripting {

bool ShowMessageBox(const std::string& text, const std::string& caption) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    const unsigned long black = BlackPixel(display, screen);
    const unsigned long white = WhitePixel(display, screen);
    const int width = 360, height = 120;
    // Centred across the width: the button covers x 140 to 219 and y 76 to 103.
    const int buttonX = width / 2 - 40, buttonY = height - 44, buttonW = 80, buttonH = 28;

    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 1,
                                        black, white);
    XStoreName(display, window, caption.c_str());
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display, window, &hints);
    // Without this protocol, closing the window would typically cut the X connection instead of
    // sending a ClientMessage.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    // Selected before mapping, so that the first Expose is not missed.
    XSelectInput(display, window, ExposureMask | ButtonPressMask | KeyPressMask);
    XMapRaised(display, window);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, black);

    for (bool done = false; !done;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case Expose:
            XDrawString(display, window, gc, 20, 40, text.c_str(), static_cast<int>(text.size()));
            XDrawRectangle(display, window, gc, buttonX, buttonY, buttonW, buttonH);
            XDrawString(display, window, gc, buttonX + 32, buttonY + 18, "OK", 2);
            break;
        case ButtonPress:
            // The right and bottom edges are excluded: a press at x 220 leaves the loop running.
            done = event.xbutton.x >= buttonX && event.xbutton.x < buttonX + buttonW &&
                   event.xbutton.y >= buttonY && event.xbutton.y < buttonY + buttonH;
            break;
        case KeyPress:
            done = true;
            break;
        case ClientMessage:
            done = static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow;
            break;
        default:
            break;
        }
    }
    // Both the context and the window are released while the connection they need is still open.
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return true;
}

} // namespace Scripting
} // namespace Orv
