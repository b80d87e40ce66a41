#pragma once
// The device's event receiver: turns renderer events into engine input
// events and hands them to the application (through the global pointer).
#include <irrlicht.h>

namespace Orv {
namespace Internal {

class CInputReceiver : public irr::IEventReceiver {
public:
    ~CInputReceiver() override = default;
    // Always false: the renderer's own processing of the event goes on.
    bool OnEvent(const irr::SEvent& event) override;
};

} // namespace Internal
} // namespace Orv
