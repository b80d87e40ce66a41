#pragma once
// The device's event receiver: turns renderer events into engine input
// events and hands them to the application (through the global pointer).
#include <irrlicht.h>

#include "platform/IApplication.h"

namespace Orv {
namespace Internal {

class CInputReceiver : public irr::IEventReceiver {
public:
    ~CInputReceiver() override = default;
    // Always false: the renderer's own processing of the event goes on.
    bool OnEvent(const irr::SEvent& event) override;

    // The engine record of a renderer event, positions in logical
    // coordinates; false for events that are not forwarded (key releases,
    // the wheel, middle button, activation changes, which are handled here).
    static bool Translate(const irr::SEvent& event, TInputEvent& out);
};

} // namespace Internal
} // namespace Orv
