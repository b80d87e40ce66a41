#pragma once
// The render device: Irrlicht's X11 device with the OpenGL driver, plus the
// engine's own layer around it:
// - window activation and deactivation reach the event receiver as user
//   events (UserData1 0: activated, 1: deactivated), taken from X11 focus
//   changes after each message pump;
// - isWindowForeground compares the window with the desktop's active window;
// - double and triple clicks are posted by our own series rule
//   (countSuccessiveClicks, interval set with setMultiClickInterval);
// - discardPendingInput drops queued keyboard and mouse input;
// - the message pumps are counted, and every event a pump hands on carries
//   the pump's number, a press also the number of the pump that read the
//   first press of its click series (inputOrigin);
// - the engine's input state is published on the window (publishInputState)
//   for programs that drive the game;
// - the thumbnail source picture and its scaled opaque bitmap. X11 desktops
//   have no taskbar previews to hand the bitmap to, so enabling iconic
//   thumbnails and invalidating them do nothing here.
#include <cstdint>
#include <vector>

#include <functional>
#include <irrlicht.h>

namespace Orv {

// Mouse event kinds of the device.
enum : uint32_t { MOUSE_KIND_NONE = 14 };

// The multi-click series of presses.
class CMultiClick {
public:
    // The number of this press in its series, 1 to 3: the series goes on when
    // the press comes less than the interval after the last one, within 3
    // pixels each way, with the same kind, and fewer than 3 presses so far.
    uint32_t Count(int32_t x, int32_t y, uint32_t kind, uint32_t nowMs);

    uint32_t interval = 500;
    uint32_t count = 0;
    uint32_t lastTime = 0;
    int32_t lastX = 0, lastY = 0;
    uint32_t lastKind = MOUSE_KIND_NONE;
};

// A 32-bit top-down bitmap, bytes blue, green, red, 255 per pixel.
struct TThumbnailBitmap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The source stretched to width by height (the source itself when the size
// matches) as an opaque bitmap. False without a source or driver.
bool CreateThumbnailBitmap(irr::video::IVideoDriver* driver, irr::video::IImage* source,
                           uint32_t width, uint32_t height, TThumbnailBitmap& out);

class CDevice : public irr::IEventReceiver {
public:
    // Creates the Irrlicht device with the parameters; its event receiver
    // becomes this layer, which passes everything on to receiver. Null when
    // no device (or, for a non-null driver, no video driver) can be made.
    static CDevice* Create(irr::SIrrlichtCreationParameters params, irr::IEventReceiver* receiver);
    ~CDevice() override;
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    irr::IrrlichtDevice* GetIrrDevice() const { return m_device; }

    // The message pump; afterwards posts the activation user events. False
    // once the window was asked to close (a close signal counts as such a
    // request, however early it came).
    bool run();
    // The number of message pumps so far (run, and the pumps a change of the
    // window makes on its own); the events of the first are read in pump 1.
    uint32_t getPumpCount() const { return m_pumps; }
    // Where the event being handed on comes from: the pump that read it
    // and, for a press, the pump that read the first press of its series
    // (both 0 for an event that no pump read: one handed to OnEvent
    // directly, or posted by the device itself outside a pump).
    struct TInputOrigin {
        uint32_t pump = 0;
        uint32_t seriesPump = 0;
    };
    TInputOrigin inputOrigin() const { return m_origin; }
    // The property _ORV_INPUT (CARDINAL, format 32) on the window: the
    // number of the frame just shown and 1 when a press read after it that
    // begins a new click series would be taken, else 0 (a press of a series
    // begun before the screen showed is not taken either way: a program
    // that drives the game keeps its presses of one screen out of the last
    // one's series). Written only when it changes; nothing without a window.
    void publishInputState(uint32_t frame, bool ready);
    // Whether the window was asked to close (a WM_DELETE_WINDOW message, or
    // a close signal: OS::GetCloseSignal), looked for among the events that
    // have arrived without handling any of the others. Work that runs long between two pumps (the scene loads of a
    // frame, a scene change) asks it to stop early, so that one request ends
    // the game however slowly the machine loads. Once seen, the request stays
    // and run() answers false.
    bool CloseRequested();
    bool isWindowActive() const { return m_device->isWindowActive(); }
    bool isWindowFocused() const { return m_device->isWindowFocused(); }
    bool isWindowMinimized() const { return m_device->isWindowMinimized(); }
    // The desktop's active window (_NET_ACTIVE_WINDOW) is ours; without a
    // window manager that publishes it, the window holding the input focus.
    bool isWindowForeground() const;
    void closeDevice() { m_device->closeDevice(); }
    // Irrlicht maps the window anew to change its size hints, which sends
    // the input focus back to the root window; the window takes it again,
    // as a window manager gives it to a window it has just mapped.
    void setResizable(bool on);
    void discardPendingInput();
    // While on, what is drawn goes through the whole pipeline up to the
    // pixels (textures made, the rasteriser's programs built) but no pixel
    // is touched: for a frame whose picture is known before it is drawn.
    // Clearing is left out too, so the frame's clear comes first.
    void setPixelsDiscarded(bool on);

    void setMultiClickInterval(uint32_t ms) { m_clicks.interval = ms; }
    uint32_t getMultiClickInterval() const { return m_clicks.interval; }
    uint32_t countSuccessiveClicks(int32_t x, int32_t y, uint32_t kind);
    // The millisecond clock of the click series (default: the device timer's real time).
    void SetClickClock(const std::function<uint32_t()>& clock) { m_clickClock = clock; }

    // The device takes a reference of the image (and drops the old one).
    void setThumbnailSource(irr::video::IImage* image);
    // The same for a picture that stands for its copy at another size (a
    // texture's pixels): the copy is only made, stretched from the picture,
    // while a bitmap is asked for, so it never stays in memory.
    void setThumbnailSource(irr::video::IImage* picture, const irr::core::dimension2d<irr::u32>& standsFor);
    // A source made only once something asks for it (a bitmap, or the source
    // itself): the maker returns the picture with one reference for the
    // device, or null, and sets the size it stands for. It runs at most once;
    // X11 desktops never ask, so there the picture is never decoded.
    typedef std::function<irr::video::IImage*(irr::core::dimension2d<irr::u32>& standsFor)> TThumbnailMaker;
    void setThumbnailSource(TThumbnailMaker maker);
    bool hasThumbnailMaker() const { return static_cast<bool>(m_thumbnailMaker); }
    irr::video::IImage* getThumbnailSource();
    void enableIconicThumbnail(void* window) {}
    void invalidateIconicBitmaps(void* window) {}
    bool createThumbnailBitmap(uint32_t width, uint32_t height, TThumbnailBitmap& out);

    // Events of the Irrlicht device, passed on to the receiver.
    bool OnEvent(const irr::SEvent& event) override;

    // The activation events for a change of the focus state (also used by tests).
    void OnFocusState(bool focused);

private:
    explicit CDevice(irr::IEventReceiver* receiver) : m_receiver(receiver) {}
    void TakeWindowFocus();
    bool Post(const irr::SEvent& event);
    // One pump of Irrlicht's device; false once the window was asked to close.
    bool Pump();
    // A close signal that arrived becomes the window's close request.
    void TakeCloseSignal();

    irr::IrrlichtDevice* m_device = nullptr;
    irr::IEventReceiver* m_receiver = nullptr;
    CMultiClick m_clicks;
    std::function<uint32_t()> m_clickClock;
    uint32_t m_pumps = 0;
    uint32_t m_currentPump = 0;  // the pump running now, 0 outside pumps
    uint32_t m_seriesPump = 0;  // the pump that read the first press of the current series
    TInputOrigin m_origin;
    unsigned long m_inputStateAtom = 0;  // X11 Atom _ORV_INPUT
    bool m_inputStatePublished = false;
    uint32_t m_publishedFrame = 0;
    bool m_publishedReady = false;
    bool m_focused = true;
    bool m_closeRequested = false;
    unsigned long m_protocolsAtom = 0;  // X11 Atom WM_PROTOCOLS
    unsigned long m_deleteAtom = 0;     // X11 Atom WM_DELETE_WINDOW
    void MakeThumbnail();

    irr::video::IImage* m_thumbnail = nullptr;
    irr::core::dimension2d<irr::u32> m_thumbnailSize;  // the size m_thumbnail stands for
    TThumbnailMaker m_thumbnailMaker;                  // makes m_thumbnail when first asked
    void* m_display = nullptr;   // X11 Display*
    unsigned long m_window = 0;  // X11 Window
};

} // namespace Orv
