// Time, cursor, window and display services over POSIX, X11 and XRandR.
#include "platform/OS.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sys/socket.h>
#include <string>
#include <ctime>

#include <irrlicht.h>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/OSInternal.h"

namespace Orv {
namespace OS {
namespace Internal {

// Looks the window up anew on each call and returns an empty TGameWindow when there is no
// application, no driver or a driver other than OpenGL. The display is borrowed from the video
// device: callers use it at once and must not close it.
TGameWindow FindGameWindow() {
    TGameWindow w;
    if (!g_Application)
        return w;
    irr::video::IVideoDriver* driver = g_Application->GetVideoDriver();
    // The OpenGLLinux member of the exposed data is filled by the OpenGL driver only, so the
    // driver type has to be checked before it is read.
    if (!driver || driver->getDriverType() != irr::video::EDT_OPENGL)
        return w;
    const irr::video::SExposedVideoData& data = driver->getExposedVideoData();
    w.display = data.OpenGLLinux.X11Display;
    w.window = data.OpenGLLinux.X11Window;
    return w;
}

} // namespace Internal

namespace {

using Internal::FindGameWindow;
using Internal::TGameWindow;

// Read by SetCursorShape alone, where it decides what an empty name means. Changing it does not
// touch the cursor shown now; that takes the next SetCursorShape call.
bool g_customCursor = false;
// While set, this list replaces what the X server reports. It is borrowed, not copied, so the
// caller keeps it alive until the pointer is reset to null.
const std::vector<TDisplayMode>* g_testModes = nullptr;

// The saved cursor lock: the one-pixel window the pointer is confined to.
struct TCursorLock {
    // The connection the box was made on, kept so that ReleaseCursorClip can tell whether it is
    // still the game window's connection.
    Display* display = nullptr;
    // Doubles as the flag of the lock: 0 means that the pointer is not locked.
    Window box = 0;
} g_cursorLock;

// The queries made before the game window exists (desktop size, modes,
// orientation) share one connection: a new connection can cost over 100 ms
// on a freshly started server. It is closed once the window's own connection
// serves the queries, and opened again when DISPLAY names another server.
struct TEarlyConnection {
    Display* display = nullptr;
    // The value of DISPLAY when the connection was opened, compared on each use to notice that
    // another server is meant.
    std::string name;
} g_early;

// Ends the shared connection, if there is one. A Display pointer obtained from EarlyConnection
// before this call is invalid afterwards, so none may be kept across queries.
void CloseEarlyConnection() {
    if (g_early.display)
        XCloseDisplay(g_early.display);
    g_early.display = nullptr;
    g_early.name.clear();
}

// Whether the server end of the connection is still there (a server that
// went away, and a new one that took its name, would fail every request).
bool ConnectionAlive(Display* display) {
    char byte = 0;
    // MSG_PEEK leaves the byte in the socket for Xlib, which would lose its place in the protocol
    // if it were taken; MSG_DONTWAIT keeps the check from blocking.
    const ssize_t n = recv(ConnectionNumber(display), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // A result of 0 means that the server has closed its end. A failure with EAGAIN is the normal
    // idle case: the connection is open and has nothing to read.
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
}

// Returns the shared connection, reopened when needed, or null when no server can be reached.
// After a failed opening the name stays empty and the next call tries again.
Display* EarlyConnection() {
    const char* env = std::getenv("DISPLAY");
    const std::string name = env ? env : "";
    if (g_early.display && g_early.name == name && ConnectionAlive(g_early.display))
        return g_early.display;
    if (g_early.display && !ConnectionAlive(g_early.display)) {
        // Closing would write to the dead socket; the connection is dropped.
        g_early.display = nullptr;
        g_early.name.clear();
    }
    // What is left to close here is a living connection to a server that DISPLAY no longer names;
    // a dead one was dropped above, which makes this call do nothing.
    CloseEarlyConnection();
    g_early.display = XOpenDisplay(nullptr);
    if (g_early.display)
        g_early.name = name;
    return g_early.display;
}

// A display connection for display-wide queries: the game window's, else the
// shared one of the queries made before the window.
class CDisplayConnection {
public:
    // Once the window's connection is available the early one is closed at the first query. The
    // object owns neither connection, hence no destructor, and Get() is null when both are
    // missing.
    CDisplayConnection() {
        TGameWindow w = FindGameWindow();
        if (w.display) {
            m_display = static_cast<Display*>(w.display);
            CloseEarlyConnection();
        } else {
            m_display = EarlyConnection();
        }
    }
    CDisplayConnection(const CDisplayConnection&) = delete;
    CDisplayConnection& operator=(const CDisplayConnection&) = delete;
    Display* Get() const { return m_display; }

private:
    Display* m_display = nullptr;
};

// Pixel clock divided by the pixels of a whole frame, blanking included, rounded to whole hertz.
// For example 148500000 / (2200 * 1125) = 60. Gives 0 when the totals are missing, so there is no
// division by zero.
uint32_t RefreshRate(const XRRModeInfo& m) {
    double vTotal = m.vTotal;
    if (m.modeFlags & RR_DoubleScan)
        vTotal *= 2;
    // An interlaced mode sends half of the lines per field, and the rate counted is that of the
    // fields: 74250000 / (2200 * 562.5) = 60. Double scan sends each line twice and lengthens the
    // frame instead.
    if (m.modeFlags & RR_Interlace)
        vTotal /= 2;
    if (m.hTotal == 0 || vTotal <= 0)
        return 0;
    return static_cast<uint32_t>(std::lround(m.dotClock / (m.hTotal * vTotal)));
}

// Quarter turns from 0 to 3; reflection bits are ignored. IsPortraitDisplay relies on the odd
// values being the sideways ones.
uint32_t OrientationOf(Rotation r) {
    if (r & RR_Rotate_90)
        return 1;
    if (r & RR_Rotate_180)
        return 2;
    if (r & RR_Rotate_270)
        return 3;
    return 0;
}

// The primary output's modes (ascending) and its current mode.
void ReadSystemModes(std::vector<TDisplayMode>& modes, TDisplayMode* current, bool* hasCurrent) {
    // Cleared before any early return, so a caller sees false whenever the server, the extension
    // or an output is missing.
    if (hasCurrent)
        *hasCurrent = false;
    CDisplayConnection conn;
    Display* dpy = conn.Get();
    if (!dpy)
        return;
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(dpy, &eventBase, &errorBase))
        return;
    const Window root = DefaultRootWindow(dpy);
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root);
    if (!res)
        return;
    RROutput output = XRRGetOutputPrimary(dpy, root);
    XRROutputInfo* info = output ? XRRGetOutputInfo(dpy, res, output) : nullptr;
    // Without a connected primary output, the first connected one that lists modes is taken. Each
    // output info that is not kept has to be freed here, because only the chosen one is freed at
    // the end.
    if (!info || info->connection != RR_Connected) {
        if (info)
            XRRFreeOutputInfo(info);
        info = nullptr;
        for (int i = 0; i < res->noutput && !info; ++i) {
            XRROutputInfo* candidate = XRRGetOutputInfo(dpy, res, res->outputs[i]);
            if (candidate && candidate->connection == RR_Connected && candidate->nmode > 0)
                info = candidate;
            else if (candidate)
                XRRFreeOutputInfo(candidate);
        }
    }
    if (!info) {
        XRRFreeScreenResources(res);
        return;
    }
    const int depth = DefaultDepth(dpy, DefaultScreen(dpy));
    // Depth 24 is reported as 32 bits per pixel, counting the padding byte; other depths, such as
    // 16, are passed on as they are.
    const uint32_t bpp = depth == 24 ? 32 : static_cast<uint32_t>(depth);
    uint32_t orientation = 0;
    RRMode currentId = 0;
    // A connected output that is switched off has no CRTC. Its modes are still listed, with
    // orientation 0, but none of them matches as the current one.
    if (info->crtc) {
        if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, res, info->crtc)) {
            orientation = OrientationOf(crtc->rotation);
            currentId = crtc->mode;
            XRRFreeCrtcInfo(crtc);
        }
    }
    for (int i = 0; i < info->nmode; ++i) {
        // The output lists only the ids of its modes; sizes and timings are in the screen's
        // resources, so each id is looked up there.
        for (int k = 0; k < res->nmode; ++k) {
            const XRRModeInfo& m = res->modes[k];
            if (m.id != info->modes[i])
                continue;
            TDisplayMode mode;
            mode.width = m.width;
            mode.height = m.height;
            mode.bpp = bpp;
            mode.frequency = RefreshRate(m);
            mode.orientation = orientation;
            modes.push_back(mode);
            // Copied out before the sort below, which moves the entries.
            if (m.id == currentId && current) {
                *current = mode;
                if (hasCurrent)
                    *hasCurrent = true;
            }
        }
    }
    XRRFreeOutputInfo(info);
    XRRFreeScreenResources(res);
    // FindBestResolution walks this list by index and takes a higher index for a larger mode, so
    // the order by width, then height, then rate matters to it.
    std::stable_sort(modes.begin(), modes.end(), [](const TDisplayMode& a, const TDisplayMode& b) {
        if (a.width != b.width)
            return a.width < b.width;
        if (a.height != b.height)
            return a.height < b.height;
        return a.frequency < b.frequency;
    });
}

bool ReadCurrentMode(TDisplayMode& current) {
    if (g_testModes) {
        if (g_testModes->empty())
            return false;
        // With a test list, its first entry plays the current mode.
        current = g_testModes->front();
        return true;
    }
    std::vector<TDisplayMode> modes;
    bool has = false;
    ReadSystemModes(modes, &current, &has);
    return has;
}

// Sets a cursor made from the standard cursor font, or an invisible one.
void DefineCursor(Display* dpy, Window window, int shape) {
    Cursor cursor = 0;
    if (shape >= 0) {
        cursor = XCreateFontCursor(dpy, static_cast<unsigned>(shape));
    } else {
        // The same blank bitmap serves as picture and as mask. No bit is set in the mask, so no
        // pixel of the cursor is drawn.
        static const char empty[8] = {0};
        Pixmap blank = XCreateBitmapFromData(dpy, window, empty, 8, 8);
        XColor black{};
        cursor = XCreatePixmapCursor(dpy, blank, blank, &black, &black, 0, 0);
        XFreePixmap(dpy, blank);
    }
    XDefineCursor(dpy, window, cursor);
    // The server keeps the cursor as long as a window uses it, so our id can be freed right after
    // it is set; keeping it would leak one cursor per call.
    XFreeCursor(dpy, cursor);
    XFlush(dpy);
}

void SetTitle(const std::string& utf8) {
    TGameWindow w = FindGameWindow();
    if (!w.Valid())
        return;
    Display* dpy = static_cast<Display*>(w.display);
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8String = XInternAtom(dpy, "UTF8_STRING", False);
    XChangeProperty(dpy, w.window, netName, utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
    // WM_NAME in Latin-1 for window managers that do not read _NET_WM_NAME.
    std::string latin1;
    // Latin-1 equals the first 256 code points: "é" (0xE9) becomes one byte, while "€" (0x20AC)
    // becomes "?".
    for (wchar_t c : Internal::Utf8ToWide(utf8))
        latin1 += (c < 0x100) ? static_cast<char>(c) : '?';
    XChangeProperty(dpy, w.window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()),
                    static_cast<int>(latin1.size()));
    XFlush(dpy);
}

} // namespace

// --- time and power --------------------------------------------------------

uint64_t GetTicks() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // Kept to 32 bits, so the count goes from 4294967295 back to 0 about every 49.7 days. Spans
    // have to be computed modulo 2^32, although the return type is wider.
    return ms & 0xFFFFFFFFu;
}

void Sleep(uint32_t ms) {
    timespec ts{};
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // When a signal interrupts it, nanosleep writes the time left into its second argument.
    // Passing the same structure makes the loop sleep only for the remainder.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void KeepDisplayOn() {
    TGameWindow w = FindGameWindow();
    if (!w.display)
        return;
    Display* dpy = static_cast<Display*>(w.display);
    // This restarts the server's idle time once and does not switch the screen saver off, so it
    // has to be called repeatedly while the display should stay on.
    XResetScreenSaver(dpy);
    XFlush(dpy);
}

void SetDpiAware() {
    // X11 reports physical pixels to every client; nothing to turn on.
}

// --- cursor -----------------------------------------------------------------

std::pair<float, float> GetCursorPosition() {
    TGameWindow w = FindGameWindow();
    if (!w.Valid())
        return {0.f, 0.f};
    Display* dpy = static_cast<Display*>(w.display);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(dpy, w.window, &root, &child, &rootX, &rootY, &winX, &winY, &mask))
        return {0.f, 0.f};
    // Root window coordinates, not relative to the game window; SetCursorPosition takes the same
    // kind, so a position read here can be set again.
    return {static_cast<float>(rootX), static_cast<float>(rootY)};
}

void SetCursorPosition(float x, float y) {
    TGameWindow w = FindGameWindow();
    if (!w.Valid())
        return;
    Display* dpy = static_cast<Display*>(w.display);
    XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, static_cast<int>(x),
                 static_cast<int>(y));
    XFlush(dpy);
}

// Freezes the pointer at its present spot: it is grabbed for the game window and confined to an
// invisible window of one pixel. The lock lasts until ReleaseCursorClip.
void ClipCursorToWindow() {
    if (g_cursorLock.box)
        return; // already locked: the first lock stays, one release ends it
    TGameWindow w = FindGameWindow();
    if (!w.Valid())
        return;
    Display* dpy = static_cast<Display*>(w.display);
    const Window root = DefaultRootWindow(dpy);
    Window r = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (!XQueryPointer(dpy, root, &r, &child, &x, &y, &wx, &wy, &mask))
        return;
    XSetWindowAttributes attrs{};
    // Keeps the window manager from taking charge of the box, which it could otherwise move,
    // resize or decorate.
    attrs.override_redirect = True;
    const Window box = XCreateWindow(dpy, root, x, y, 1, 1, 0, 0, InputOnly, CopyFromParent,
                                     CWOverrideRedirect, &attrs);
    if (!box)
        return;
    // The box must be mapped before the grab, because XGrabPointer refuses to confine the pointer
    // to a window that is not viewable.
    XMapWindow(dpy, box);
    XSync(dpy, False);
    const int grab = XGrabPointer(dpy, w.window, True,
                                  ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                  GrabModeAsync, GrabModeAsync, box, None, CurrentTime);
    // The grab fails, for instance, while another client holds the pointer. The box is removed and
    // the lock stays unset, so a later call can try again.
    if (grab != GrabSuccess) {
        XDestroyWindow(dpy, box);
        XFlush(dpy);
        return;
    }
    XFlush(dpy);
    g_cursorLock.display = dpy;
    g_cursorLock.box = box;
}

void ReleaseCursorClip() {
    if (!g_cursorLock.box)
        return;
    Display* dpy = g_cursorLock.display;
    TGameWindow w = FindGameWindow();
    if (w.display == dpy) { // the connection still belongs to a living device
        XUngrabPointer(dpy, CurrentTime);
        XDestroyWindow(dpy, g_cursorLock.box);
        XFlush(dpy);
    }
    // Cleared even when the device is gone; otherwise the stale box would make each later
    // ClipCursorToWindow return at once.
    g_cursorLock = TCursorLock();
}

void SetCustomCursor(bool on) { g_customCursor = on; }
bool GetCustomCursor() { return g_customCursor; }

// Maps the game's cursor names to font shapes. An unknown name hides the cursor, and so does an
// empty one while the custom cursor is on; otherwise an empty name gives the arrow. Without a
// window the request is dropped, not remembered.
void SetCursorShape(const std::string& name) {
    int shape = -1; // -1: no cursor, the game draws its own
    if (name == "arrow")
        shape = XC_left_ptr;
    else if (name.compare(0, 6, "arrow_") == 0)
        shape = XC_sb_up_arrow;
    else if (name == "zoom" || name == "think")
        shape = XC_question_arrow;
    else if (name == "gears" || name == "hand")
        shape = XC_hand2;
    else if (name.empty() && !g_customCursor)
        shape = XC_left_ptr;
    TGameWindow w = FindGameWindow();
    if (!w.Valid())
        return;
    DefineCursor(static_cast<Display*>(w.display), w.window, shape);
}

// --- window -------------------------------------------------------------

unsigned long GetWindowHandle() { return FindGameWindow().window; }

void SetupWindowStyle() {
    TGameWindow w = FindGameWindow();
    if (!w.Valid())
        return;
    Display* dpy = static_cast<Display*>(w.display);
    // Without Motif hints the window manager already offers the window menu
    // and the minimise button; hints that restrict them get both added.
    const Atom hintsAtom = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads up to five 32-bit items; flags, functions and decorations are the least needed. Xlib
    // hands format 32 data over as an array of long, even where long has 64 bits.
    if (XGetWindowProperty(dpy, w.window, hintsAtom, 0, 5, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count >= 3) {
        long* hints = reinterpret_cast<long*>(data);
        long values[5] = {hints[0], hints[1], hints[2], count > 3 ? hints[3] : 0,
                          count > 4 ? hints[4] : 0};
        const long kFunctions = 1, kDecorations = 2;
        const long kFuncAll = 1, kFuncMinimize = 8;
        const long kDecorAll = 1, kDecorMenu = 16, kDecorMinimize = 32;
        // The first word tells which of the following fields count, so a field without its flag is
        // left alone.
        if (values[0] & kFunctions) {
            // With the "all" bit set, listed functions are removed: clear minimise there.
            if (values[1] & kFuncAll)
                values[1] &= ~kFuncMinimize;
            else
                values[1] |= kFuncMinimize;
        }
        // The same rule for the menu and minimise bits: without "all", 2 becomes 2 + 16 + 32 = 50;
        // with it, 49 (1 + 16 + 32) becomes 1.
        if (values[0] & kDecorations) {
            if (values[2] & kDecorAll)
                values[2] &= ~(kDecorMenu | kDecorMinimize);
            else
                values[2] |= kDecorMenu | kDecorMinimize;
        }
        XChangeProperty(dpy, w.window, hintsAtom, hintsAtom, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(values), 5);
        XFlush(dpy);
    }
    // Xlib may return a buffer even when its format or length was refused above, so it is freed on
    // every path.
    if (data)
        XFree(data);
}

void SetWindowTitle(const std::wstring& title) { SetTitle(Internal::WideToUtf8(title)); }

// The bytes are taken as UTF-8, not as text in a local code page.
void SetWindowTitleA(const std::string& title) { SetTitle(title); }

// --- display ------------------------------------------------------------

std::pair<int, int> GetDesktopSize() {
    CDisplayConnection conn;
    Display* dpy = conn.Get();
    if (!dpy)
        return {0, 0};
    const int screen = DefaultScreen(dpy);
    // The size of the whole X screen, which can span several monitors and so be larger than any
    // entry of GetDisplayModes.
    return {DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)};
}

// Makes the server know the name, creating the atom if needed; the id is not returned.
// GetWorkArea, by contrast, only asks for an atom that exists already.
void InternAtom(const std::string& name) {
    CDisplayConnection conn;
    if (Display* dpy = conn.Get())
        XInternAtom(dpy, name.c_str(), False);
}

std::pair<int, int> GetWorkArea() {
    CDisplayConnection conn;
    Display* dpy = conn.Get();
    if (!dpy)
        return {0, 0};
    const Atom workArea = XInternAtom(dpy, "_NET_WORKAREA", True);
    if (workArea == None)
        return {0, 0};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::pair<int, int> size{0, 0};
    // The property holds x, y, width and height for each virtual desktop; the first four values
    // are those of the first desktop.
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), workArea, 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32 && count >= 4) {
        const long* v = reinterpret_cast<const long*>(data);
        // Only the size is passed on; the position in v[0] and v[1] is dropped. {0, 0} tells the
        // caller that no work area is known.
        size = {static_cast<int>(v[2]), static_cast<int>(v[3])};
    }
    if (data)
        XFree(data);
    return size;
}

void SetDisplayModesForTesting(const std::vector<TDisplayMode>* modes) { g_testModes = modes; }

std::vector<TDisplayMode> GetDisplayModes() {
    if (g_testModes)
        return *g_testModes;
    std::vector<TDisplayMode> modes;
    ReadSystemModes(modes, nullptr, nullptr);
    return modes;
}

// Gives the largest listed mode, not the one that is set: the greatest width, then the greatest
// height at that width. With 1280x1024, 1920x1080 and 1920x1200 the result is 1920x1200; an empty
// list gives 0x0.
std::pair<unsigned, unsigned> GetCurrentDisplayMode() {
    const std::vector<TDisplayMode> modes = GetDisplayModes();
    unsigned width = 0, height = 0;
    for (const TDisplayMode& m : modes)
        width = std::max(width, static_cast<unsigned>(m.width));
    for (const TDisplayMode& m : modes)
        if (m.width == width)
            height = std::max(height, static_cast<unsigned>(m.height));
    return {width, height};
}

bool IsPortraitDisplay() {
    TDisplayMode current;
    if (!ReadCurrentMode(current))
        return false;
    return current.orientation == 1 || current.orientation == 3;
}

// Picks the closest width, then the closest height among the modes of that width, and looks for
// another mode when the result is wider in proportion than the request. Without any modes both
// outputs stay 0.
void FindBestResolution(int width, int height, int& outWidth, int& outHeight) {
    outWidth = 0;
    outHeight = 0;
    int best = -1;
    const std::vector<TDisplayMode> modes = GetDisplayModes();
    const int count = static_cast<int>(modes.size());

    long long bestDiff = -1;
    for (int i = 0; i < count; ++i) {
        const long long diff = std::llabs(static_cast<long long>(modes[i].width) - width);
        // The strict comparison keeps the first of two equally close modes, which is the smaller
        // one in the sorted list: for 1500, 1400 wins over 1600. A bestDiff of -1 means that
        // nothing was seen yet.
        if (bestDiff < 0 || diff < bestDiff) {
            bestDiff = diff;
            outWidth = static_cast<int>(modes[i].width);
            best = i;
        }
    }
    bestDiff = -1;
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(modes[i].width) != outWidth)
            continue;
        const long long diff = std::llabs(static_cast<long long>(modes[i].height) - height);
        if (bestDiff < 0 || diff < bestDiff) {
            bestDiff = diff;
            outHeight = static_cast<int>(modes[i].height);
            // From here best is the index of the chosen width and height together, and both
            // searches below start from it.
            best = i;
        }
    }

    const float wanted = static_cast<float>(width) / static_cast<float>(height);
    // The integer quotient width / height of a mode; a mode of height 0 has none.
    auto fits = [&](int i) {
        if (modes[i].height == 0)
            return false;
        // Whole-number division makes this a coarse test. For a 4:3 request (1.33), 1280x720
        // passes, since its quotient is 1, while 2560x1080 gives 2 and fails.
        return wanted >= static_cast<float>(modes[i].width / modes[i].height);
    };
    float found = static_cast<float>(outWidth) / static_cast<float>(outHeight);
    if (best >= 0 && wanted < found) {
        // Larger modes are tried first, beginning with the chosen one. If that already passes, it
        // stays: a request for 1024x768 with only 1280x720 listed ends at 1280x720.
        for (int i = best; i < count; ++i) {
            if (fits(i)) {
                outWidth = static_cast<int>(modes[i].width);
                outHeight = static_cast<int>(modes[i].height);
                break;
            }
        }
    }
    // Measured again, because the upward search may have changed the size. If the shape is still
    // too wide, a smaller mode that passes replaces the upward result; when none does, that result
    // stands.
    found = static_cast<float>(outWidth) / static_cast<float>(outHeight);
    if (best >= 0 && wanted < found) {
        for (int i = best; i >= 0; --i) {
            if (fits(i)) {
                outWidth = static_cast<int>(modes[i].width);
                outHeight = static_cast<int>(modes[i].height);
                break;
            }
        }
    }
    GetAppLog() << "Best resolution for size " << width << "x" << height << " is " << outWidth
                << "x" << outHeight;
}

std::vector<std::string> LogSupportedResolutions() {
    std::vector<std::string> texts;
    GetAppLog() << "Supported resolutions";
    for (const TDisplayMode& m : GetDisplayModes()) {
        const std::string text = std::to_string(m.width) + "x" + std::to_string(m.height) + "; " +
                                 std::to_string(m.bpp) + " bpp; " + std::to_string(m.frequency) +
                                 " Hz";
        // Rates are rounded, so modes of 59.94 and 60 Hz give the same text and are listed once.
        // Modes that differ in rate after rounding stay separate entries.
        if (std::find(texts.begin(), texts.end(), text) != texts.end())
            continue;
        GetAppLog() << text;
        texts.push_back(text);
    }
    return texts;
}

} // namespace OS
} // namespace Orv
