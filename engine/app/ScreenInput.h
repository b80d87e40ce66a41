#pragma once
// Orv::CScreenInput: the rule that keeps a press the player made for one
// screen from acting on the next. A card or box that comes up is closed
// only by a press made while it shows.
//
// The screen is the set of scenes on the layers: its serial changes with
// every scene loaded on a layer or removed from one, a player change's
// rebuild included, and with what a press opens inside a scene that any
// press closes, a card in all but name (the strategy guide's large picture),
// as it comes up and as it goes (NoteScreenChange). The device counts its
// message pumps and tags every event a pump hands on with the pump's number,
// and a press also with the pump that read the first press of its click
// series. The first frame that shows a screen (one the fade does not cover
// whole) notes the pumps done before it (NoteFrameShown). A left or right
// press read by a pump is then taken only when the screen has shown and its
// series began in a pump after the one that followed that frame: the pump
// right after it may read presses made before the frame showed, and a later
// press of a series begun before belongs with the first. A press not taken
// goes to no scene, and its release goes with it.
//
// So a press made while the screen shows is not taken either when it falls
// into the series of a press made before (at the same point, within the
// series' time): whether a press would be taken (IsInputReady) speaks of a
// press that begins a new click series.
//
//   CScreenInput rule(std::make_unique<CMyHost>());
//   rule.NoteScreenChange();        // a scene was loaded on a layer
//   rule.NoteFrameShown(false);     // a frame showed it
//   if (!rule.Takes(event))         // a press for the screen before, or its release
//       return;
#include <cstdint>
#include <memory>

#include "platform/IApplication.h"

namespace Orv {

// What the rule asks of the application that owns it.
class IScreenInputHost {
public:
    virtual ~IScreenInputHost() = default;
    // The device's message pumps so far (0 without a device).
    virtual uint32_t GetPumpCount() = 0;
    // Whether the application's own states let a press through: no fade
    // runs, the input block is over, updates are allowed, no rebuild, scene
    // change or scene removal waits, and the main scene's own rules take a
    // press (a search takes no find in its first second).
    virtual bool TakesPresses() = 0;
};

class CScreenInput {
public:
    explicit CScreenInput(std::unique_ptr<IScreenInputHost> host);
    CScreenInput(const CScreenInput&) = delete;
    CScreenInput& operator=(const CScreenInput&) = delete;

    // --- screens -------------------------------------------------------------
    uint64_t GetScreenSerial() const { return m_screenSerial; }
    // The frames shown so far (the ends of the draws).
    uint32_t GetShownFrameCount() const { return m_shownFrames; }
    // Whether the current screen has been shown, and the number of the
    // device's pumps done before its first frame was (the next pump may
    // still read input made before it showed).
    bool IsScreenShown() const { return m_shownScreen == m_screenSerial; }
    uint32_t GetScreenShownAfterPump() const { return m_screenShownAfterPump; }
    // The layers now hold another set of scenes, or something a press
    // opened inside a scene came up or went.
    void NoteScreenChange() { ++m_screenSerial; }
    // A frame was shown (covered: the fade hid it whole): the first to show
    // a new screen notes the pumps done before it.
    void NoteFrameShown(bool covered);

    // --- presses ---------------------------------------------------------------
    // A press the device's pump read that was made for another screen than
    // the current one: the screen has not shown yet, or the press's click
    // series began before the pump after the screen's first frame. Input not
    // read by the pump (pump 0) never is.
    bool IsPressForAnotherScreen(const TInputEvent& event) const;
    // Whether the event goes on to the scenes: not for a press made for
    // another screen (with a log line that names the rule: "Press of a click
    // series begun before the screen showed: not taken"), nor for the
    // release of the last press of its button that was not taken. Moves,
    // keys and other releases always do.
    bool Takes(const TInputEvent& event);
    // Whether a press that begins a new click series, read by the next
    // pump, would be taken: the current screen was shown and a pump has
    // followed that, and the host's states take a press. A press of a
    // series begun before the screen showed is not taken however this
    // answers. Published on the window after each frame
    // (CDevice::publishInputState).
    bool IsInputReady() const;

private:
    std::unique_ptr<IScreenInputHost> m_host;
    uint64_t m_screenSerial = 1;
    uint64_t m_shownScreen = 0;  // the screen the last frame shown showed
    uint32_t m_screenShownAfterPump = 0;
    uint32_t m_shownFrames = 0;
    // The last left and right press were not taken (their releases go too).
    bool m_pressNotTaken[2] = {false, false};
};

} // namespace Orv
