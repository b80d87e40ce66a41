/*
 * Turns the renderer's mouse, key, GUI and user events into TInputEvent records and gives them to
 * the application. OnEvent has Translate fill a record, tags it with the device's pump numbers, by
 * which CScreenInput tells a press made for an earlier screen, and passes it to OnInput. Translate
 * answers false for what stops here, including the window activation events it deals with itself.
 */
#include "app/InputReceiver.h"

#include <exception>

#include "app/Application.h"
#include "platform/Log.h"

namespace Orv {
namespace Internal {

// Clears out first, so fields that a case does not set hold their defaults even when the caller
// reuses a record. After false the record may be partly filled and is not to be used.
bool CInputReceiver::Translate(const irr::SEvent& event, TInputEvent& out) {
    out = TInputEvent();
    out.deviceEvent = event;
    switch (event.EventType) {
    case irr::EET_MOUSE_INPUT_EVENT:
        switch (event.MouseInput.Event) {
        case irr::EMIE_LMOUSE_PRESSED_DOWN:
            out.type = LMOUSE_DOWN;
            break;
        case irr::EMIE_LMOUSE_LEFT_UP:
            out.type = LMOUSE_UP;
            break;
        case irr::EMIE_RMOUSE_PRESSED_DOWN:
            out.type = RMOUSE_DOWN;
            break;
        case irr::EMIE_RMOUSE_LEFT_UP:
            out.type = RMOUSE_UP;
            break;
        case irr::EMIE_MOUSE_MOVED:
            out.type = MOUSE_MOVE;
            break;
        default:
            return false;  // middle button, wheel, multiple clicks
        }
        // Without a CApplication the mouse event is still forwarded, with x and y left at their
        // defaults.
        if (CApplication* app = dynamic_cast<CApplication*>(g_Application)) {
            const irr::core::vector2df p = app->ScreenToLogical(static_cast<float>(event.MouseInput.X),
                                                                static_cast<float>(event.MouseInput.Y));
            out.x = p.X;
            out.y = p.Y;
        }
        return true;
    case irr::EET_KEY_INPUT_EVENT:
        if (!event.KeyInput.PressedDown)
            return false;
        out.type = KEY_DOWN;
        out.keyCode = event.KeyInput.Key;
        out.character = event.KeyInput.Char;
        return true;
    case irr::EET_GUI_EVENT:
        out.type = GUI_EVENT;
        return true;
    case irr::EET_USER_EVENT:
        // UserData1 tells the two changes apart: 0 is only logged, 1 also lets the application
        // react, and other values have no effect.
        if (event.UserEvent.UserData1 == 0) {
            GetAppLog() << "Window activated";
        } else if (event.UserEvent.UserData1 == 1) {
            if (CApplication* app = dynamic_cast<CApplication*>(g_Application))
                app->OnWindowDeactivated();
            GetAppLog() << "Window deactivated";
        }
        return false;
    default:
        return false;
    }
}

bool CInputReceiver::OnEvent(const irr::SEvent& event) {
    // Input arrives inside the device's message pump: nothing may escape
    // into the renderer's code.
    try {
        TInputEvent record;
        // Translate comes first in the test, so activation changes are logged even when there is
        // no application.
        if (Translate(event, record) && g_Application) {
            if (CApplication* app = dynamic_cast<CApplication*>(g_Application))
                if (CDevice* device = app->GetDeviceLayer()) {
                    const CDevice::TInputOrigin origin = device->inputOrigin();
                    record.pump = origin.pump;
                    record.seriesPump = origin.seriesPump;
                }
            g_Application->OnInput(record);
        }
    } catch (const std::exception& e) {
        GetAppLog().BeginError() << "Input event failed: " << e.what();
        GetAppLog();
    }
    return false;
}

} // namespace Internal
} // namespace Orv
