#include "app/ScreenInput.h"

#include <utility>

#include "platform/Log.h"

namespace Orv {

CScreenInput::CScreenInput(std::unique_ptr<IScreenInputHost> host) : m_host(std::move(host)) {}

void CScreenInput::NoteFrameShown(bool covered) {
    ++m_shownFrames;
    // A frame the fade covers whole shows nothing of its scenes.
    if (!covered && m_shownScreen != m_screenSerial) {
        m_shownScreen = m_screenSerial;
        m_screenShownAfterPump = m_host->GetPumpCount();
    }
}

bool CScreenInput::IsPressForAnotherScreen(const TInputEvent& event) const {
    if (event.pump == 0 || (event.type != LMOUSE_DOWN && event.type != RMOUSE_DOWN))
        return false;
    // The pump right after the screen's first frame may read presses made
    // before that frame showed; a press of a series begun before then (the
    // second of a double click) belongs with the first, made for the screen
    // before.
    return !IsScreenShown() || event.seriesPump <= m_screenShownAfterPump + 1;
}

bool CScreenInput::Takes(const TInputEvent& event) {
    const bool left = event.type == LMOUSE_DOWN || event.type == LMOUSE_UP;
    bool& notTaken = m_pressNotTaken[left ? 0 : 1];
    if (event.type == LMOUSE_DOWN || event.type == RMOUSE_DOWN) {
        notTaken = IsPressForAnotherScreen(event);
        if (notTaken)
            GetAppLog() << "Press of a click series begun before the screen showed: not taken";
        return !notTaken;
    }
    if (event.type == LMOUSE_UP || event.type == RMOUSE_UP) {
        if (notTaken) {
            notTaken = false;
            return false;
        }
    }
    return true;
}

bool CScreenInput::IsInputReady() const {
    if (!IsScreenShown() || m_host->GetPumpCount() <= m_screenShownAfterPump)
        return false;
    return m_host->TakesPresses();
}

} // namespace Orv
