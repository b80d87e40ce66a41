#include "app/Device.h"

#include <cstdlib>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <GL/gl.h>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "quest/SavedGame.h"

namespace Orv {

uint32_t CMultiClick::Count(int32_t x, int32_t y, uint32_t kind, uint32_t nowMs) {
    if (nowMs - lastTime < interval && std::abs(lastX - x) <= 3 && std::abs(lastY - y) <= 3 &&
        count < 3 && lastKind == kind)
        ++count;
    else
        count = 1;
    lastX = x;
    lastY = y;
    lastTime = nowMs;
    lastKind = kind;
    return count;
}

bool CreateThumbnailBitmap(irr::video::IVideoDriver* driver, irr::video::IImage* source,
                           uint32_t width, uint32_t height, TThumbnailBitmap& out) {
    if (!source || width == 0 || height == 0)
        return false;
    irr::video::IImage* used = source;
    irr::video::IImage* scaled = nullptr;
    const irr::core::dimension2d<irr::u32> size = source->getDimension();
    if (size.Width != width || size.Height != height) {
        if (!driver)
            return false;
        scaled = driver->createImage(irr::video::ECF_A8R8G8B8,
                                     irr::core::dimension2d<irr::u32>(width, height));
        if (!scaled)
            return false;
        source->copyToScaling(scaled);
        used = scaled;
    }
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height * 4);
    size_t i = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            irr::video::SColor c = used->getPixel(x, y);
            out.pixels[i++] = static_cast<uint8_t>(c.getBlue());
            out.pixels[i++] = static_cast<uint8_t>(c.getGreen());
            out.pixels[i++] = static_cast<uint8_t>(c.getRed());
            out.pixels[i++] = 255;
        }
    }
    if (scaled)
        scaled->drop();
    return true;
}

namespace {
// Errors of optional requests (a server whose GLX refuses the swap interval,
// a focus change the server refuses) leave the device usable: they are
// ignored instead of letting Xlib end the process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The connection to the X server is lost (the server ended, the session
// went without a signal): Xlib ends the process after this handler, which
// must not return. The game is saved first (nothing here speaks to X any
// more), both logs are closed, and the process ends with the status Xlib's
// own handler gives.
int OnDisplayLost(Display*) {
    GetAppLog().BeginError() << "The connection to the X display is lost: the game saves and ends";
    // A session's end takes the display and sends its close signals at
    // once: they wait for the save and the logs' ends, as at any close.
    OS::HoldCloseSignals();
    if (g_Application)
        if (CSavedGame* game = g_Application->GetSavedGame())
            game->Save();
    CloseLogFiles();
    OS::ReleaseRestartMutex();
    _exit(1);
}

// Mesa treats the client vertex arrays of a context as static until they have
// been respecified a few times, and fetches them in one layout while static
// and in another from then on; its software rasteriser builds a vertex
// program for each layout. Every sprite draw respecifies the arrays, so the
// switch came after the first frame's fourth draw and cost that frame a
// second compilation. Respecifying them around draws of no vertices (which
// draw nothing on any GL) makes the switch before anything is drawn.
void SettleClientArrays() {
    static const GLfloat nowhere[3] = {0.f, 0.f, 0.f};
    for (int i = 0; i < 6; ++i) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nowhere);
        glDrawArrays(GL_TRIANGLES, 0, 0);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
}
} // namespace

CDevice* CDevice::Create(irr::SIrrlichtCreationParameters params, irr::IEventReceiver* receiver) {
    CDevice* self = new CDevice(receiver);
    params.EventReceiver = self;
    // Irrlicht looks the close-request atom up without creating it. On a
    // server where no client has named it yet (a bare server), the window
    // would offer atom 0 in WM_PROTOCOLS and a window manager could never ask
    // it to close. Atoms live as long as the server: naming it once on the
    // connection the display queries already hold is enough.
    if (params.DriverType == irr::video::EDT_OPENGL)
        OS::InternAtom("WM_DELETE_WINDOW");
    if (params.DriverType == irr::video::EDT_OPENGL)
        XSetIOErrorHandler(OnDisplayLost);
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    self->m_device = irr::createDeviceEx(params);
    if (self->m_device && self->m_device->getVideoDriver() &&
        params.DriverType == irr::video::EDT_OPENGL) {
        // Collect the replies to the creation's requests while the handler is on.
        const irr::video::SExposedVideoData& data = self->m_device->getVideoDriver()->getExposedVideoData();
        if (data.OpenGLLinux.X11Display)
            XSync(static_cast<Display*>(data.OpenGLLinux.X11Display), False);
    }
    XSetErrorHandler(previous);
    if (!self->m_device) {
        delete self;
        return nullptr;
    }
    if (!self->m_device->getVideoDriver() && params.DriverType != irr::video::EDT_NULL) {
        self->m_device->closeDevice();
        self->m_device->run();
        delete self;
        return nullptr;
    }
    if (irr::video::IVideoDriver* driver = self->m_device->getVideoDriver()) {
        const irr::video::SExposedVideoData& data = driver->getExposedVideoData();
        if (params.DriverType == irr::video::EDT_OPENGL) {
            self->m_display = data.OpenGLLinux.X11Display;
            self->m_window = data.OpenGLLinux.X11Window;
            if (Display* dpy = static_cast<Display*>(self->m_display)) {
                self->m_protocolsAtom = XInternAtom(dpy, "WM_PROTOCOLS", False);
                self->m_deleteAtom = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
                self->m_inputStateAtom = XInternAtom(dpy, "_ORV_INPUT", False);
            }
            SettleClientArrays();
        }
    }
    self->TakeWindowFocus();
    self->m_focused = self->m_device->isWindowFocused();
    return self;
}

CDevice::~CDevice() {
    if (m_thumbnail)
        m_thumbnail->drop();
    if (m_device) {
        m_device->setEventReceiver(nullptr);
        m_device->drop();
    }
}

// A new window gets the input focus, as a window manager gives it to the
// window it has just mapped (bare X servers give it to none).
void CDevice::TakeWindowFocus() {
    Display* dpy = static_cast<Display*>(m_display);
    if (!dpy || !m_window)
        return;
    XSync(dpy, False);
    for (int i = 0; i < 200; ++i) {
        XWindowAttributes attr;
        if (XGetWindowAttributes(dpy, m_window, &attr) && attr.map_state == IsViewable)
            break;
        XSync(dpy, False);
        usleep(1000);
    }
    XErrorHandler old = XSetErrorHandler(IgnoreXError);
    XSetInputFocus(dpy, m_window, RevertToParent, CurrentTime);
    XSync(dpy, False);
    XSetErrorHandler(old);
    if (!Pump())
        m_closeRequested = true;
}

bool CDevice::Pump() {
    // A pump may run inside the handling of an event of another (a script
    // that changes the window): that one's events go on with its number.
    const uint32_t outer = m_currentPump;
    m_currentPump = ++m_pumps;
    const bool running = m_device->run();
    m_currentPump = outer;
    m_origin = TInputOrigin();
    return running;
}

#ifndef GL_RASTERIZER_DISCARD
#define GL_RASTERIZER_DISCARD 0x8C89
#endif

// A driver without the switch (before OpenGL 3.0) refuses it and draws as
// ever.
void CDevice::setPixelsDiscarded(bool on) {
    if (on)
        glEnable(GL_RASTERIZER_DISCARD);
    else
        glDisable(GL_RASTERIZER_DISCARD);
    // A refused switch leaves an error behind: taken here, so that nothing
    // after this reads it as its own.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void CDevice::setResizable(bool on) {
    m_device->setResizable(on);
    TakeWindowFocus();
}

void CDevice::TakeCloseSignal() {
    if (m_closeRequested)
        return;
    if (const int signal = OS::GetCloseSignal()) {
        // Taken: the game closes in order, however long that takes; only a
        // second signal ends it before, until the shut-down holds signals
        // for its own work (OS::HoldCloseSignals).
        OS::NoteClosing();
        GetAppLog() << "Close requested by " << OS::CloseSignalName(signal);
        m_closeRequested = true;
        m_device->closeDevice();
    }
}

bool CDevice::run() {
    TakeCloseSignal();
    bool running = Pump();
    if (!running)
        m_closeRequested = true;
    bool focused = m_device->isWindowFocused();
    if (focused != m_focused)
        OnFocusState(focused);
    return running;
}

void CDevice::OnFocusState(bool focused) {
    m_focused = focused;
    irr::SEvent e{};
    e.EventType = irr::EET_USER_EVENT;
    e.UserEvent.UserData1 = focused ? 0 : 1;
    e.UserEvent.UserData2 = 0;
    if (!focused)
        invalidateIconicBitmaps(nullptr);
    Post(e);
}

namespace {
struct TCloseRequest {
    Window window;
    Atom protocols;
    Atom deleteWindow;
};

Bool IsCloseRequest(Display*, XEvent* ev, XPointer arg) {
    const TCloseRequest& want = *reinterpret_cast<const TCloseRequest*>(arg);
    return ev->type == ClientMessage && ev->xclient.window == want.window &&
           ev->xclient.message_type == want.protocols && ev->xclient.format == 32 &&
           static_cast<Atom>(ev->xclient.data.l[0]) == want.deleteWindow;
}
} // namespace

bool CDevice::CloseRequested() {
    TakeCloseSignal();
    if (m_closeRequested)
        return true;
    Display* dpy = static_cast<Display*>(m_display);
    if (!dpy || !m_window || m_deleteAtom == None || m_protocolsAtom == None)
        return false;
    // Only the request leaves the queue: input and the other messages wait
    // for the next pump, in their order.
    TCloseRequest want{m_window, m_protocolsAtom, m_deleteAtom};
    XEvent ev;
    if (XCheckIfEvent(dpy, &ev, IsCloseRequest, reinterpret_cast<XPointer>(&want))) {
        m_closeRequested = true;
        m_device->closeDevice();
    }
    return m_closeRequested;
}

void CDevice::publishInputState(uint32_t frame, bool ready) {
    Display* dpy = static_cast<Display*>(m_display);
    if (!dpy || !m_window || m_inputStateAtom == None)
        return;
    if (m_inputStatePublished && frame == m_publishedFrame && ready == m_publishedReady)
        return;
    // Format 32 items are longs on the client side, whatever their size on
    // the wire.
    long items[2] = {static_cast<long>(frame), ready ? 1L : 0L};
    XChangeProperty(dpy, m_window, m_inputStateAtom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(items), 2);
    // Seen by a reader within the frame, not at the next pump.
    XFlush(dpy);
    m_inputStatePublished = true;
    m_publishedFrame = frame;
    m_publishedReady = ready;
}

bool CDevice::isWindowForeground() const {
    Display* dpy = static_cast<Display*>(m_display);
    if (!dpy || !m_window)
        return true;  // no desktop to compare with (null driver)
    Atom prop = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", True);
    if (prop != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), prop, 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            bool have = type == XA_WINDOW && format == 32 && count == 1;
            Window active = have ? *reinterpret_cast<Window*>(data) : None;
            XFree(data);
            if (have)
                return active == m_window;
        }
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    return focus == m_window;
}

void CDevice::discardPendingInput() {
    Display* dpy = static_cast<Display*>(m_display);
    if (!dpy)
        return;
    XSync(dpy, False);
    XEvent ev;
    while (XCheckWindowEvent(dpy, m_window, KeyPressMask | KeyReleaseMask, &ev)) {
    }
    while (XCheckWindowEvent(dpy, m_window,
                             ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                 ButtonMotionMask,
                             &ev)) {
    }
}

uint32_t CDevice::countSuccessiveClicks(int32_t x, int32_t y, uint32_t kind) {
    uint32_t now = m_clickClock ? m_clickClock()
                   : (m_device && m_device->getTimer() ? m_device->getTimer()->getRealTime() : 0);
    return m_clicks.Count(x, y, kind, now);
}

void CDevice::setThumbnailSource(irr::video::IImage* image) {
    setThumbnailSource(image, image ? image->getDimension() : irr::core::dimension2d<irr::u32>());
}

void CDevice::setThumbnailSource(irr::video::IImage* picture, const irr::core::dimension2d<irr::u32>& standsFor) {
    if (picture)
        picture->grab();
    if (m_thumbnail)
        m_thumbnail->drop();
    m_thumbnail = picture;
    m_thumbnailSize = standsFor;
    m_thumbnailMaker = nullptr;
}

void CDevice::setThumbnailSource(TThumbnailMaker maker) {
    setThumbnailSource(nullptr);
    m_thumbnailMaker = std::move(maker);
}

void CDevice::MakeThumbnail() {
    if (!m_thumbnailMaker)
        return;
    TThumbnailMaker maker;
    maker.swap(m_thumbnailMaker);
    irr::core::dimension2d<irr::u32> standsFor;
    irr::video::IImage* picture = maker(standsFor);
    if (!picture)
        return;
    setThumbnailSource(picture, standsFor);
    picture->drop();
}

irr::video::IImage* CDevice::getThumbnailSource() {
    MakeThumbnail();
    return m_thumbnail;
}

bool CDevice::createThumbnailBitmap(uint32_t width, uint32_t height, TThumbnailBitmap& out) {
    MakeThumbnail();
    irr::video::IVideoDriver* driver = m_device ? m_device->getVideoDriver() : nullptr;
    if (!m_thumbnail || m_thumbnail->getDimension() == m_thumbnailSize)
        return CreateThumbnailBitmap(driver, m_thumbnail, width, height, out);
    // The copy the picture stands for first, then the bitmap from it: two
    // stretches, as a source of that size would have given.
    if (!driver || m_thumbnailSize.Width == 0 || m_thumbnailSize.Height == 0)
        return false;
    irr::video::IImage* copy = driver->createImage(irr::video::ECF_A8R8G8B8, m_thumbnailSize);
    if (!copy)
        return false;
    m_thumbnail->copyToScaling(copy);
    const bool ok = CreateThumbnailBitmap(driver, copy, width, height, out);
    copy->drop();
    return ok;
}

bool CDevice::Post(const irr::SEvent& event) {
    return m_receiver ? m_receiver->OnEvent(event) : false;
}

bool CDevice::OnEvent(const irr::SEvent& event) {
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT) {
        const uint32_t kind = event.MouseInput.Event;
        // Double and triple clicks come from our own series rule only.
        if (kind >= irr::EMIE_LMOUSE_DOUBLE_CLICK && kind <= irr::EMIE_MMOUSE_TRIPLE_CLICK)
            return true;
        if (kind > irr::EMIE_MMOUSE_PRESSED_DOWN) {
            m_origin = TInputOrigin{m_currentPump, m_currentPump};
            return Post(event);
        }
        // A press: its place in its series first, so that it carries the
        // pump where the series began.
        const uint32_t n = countSuccessiveClicks(event.MouseInput.X, event.MouseInput.Y, kind);
        if (n == 1)
            m_seriesPump = m_currentPump;
        m_origin = TInputOrigin{m_currentPump, m_currentPump ? m_seriesPump : 0};
        const bool handled = Post(event);
        if (n == 2 || n == 3) {
            irr::SEvent again = event;
            again.MouseInput.Event = static_cast<irr::EMOUSE_INPUT_EVENT>(kind + (n == 2 ? 8 : 11));
            Post(again);
        }
        return handled;
    }
    m_origin = TInputOrigin{m_currentPump, m_currentPump};
    return Post(event);
}

} // namespace Orv
