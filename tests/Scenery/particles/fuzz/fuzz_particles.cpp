// The particle-effect file over arbitrary text: every group is built with
// all its records and run for a few steps as the game's step settings shape
// them, drawn on the null driver.
#include <cstddef>
#include <cstdint>
#include <string>

#include <irrlicht.h>

#include "Scenery/particles/SparkLoader.h"
#include "platform/Random.h"

namespace {

irr::IrrlichtDevice* NullDevice() {
    static irr::IrrlichtDevice* device = [] {
        irr::SIrrlichtCreationParameters p;
        p.DriverType = irr::video::EDT_NULL;
        p.LoggingLevel = irr::ELL_NONE;
        return irr::createDeviceEx(p);
    }();
    return device;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Orv::Particles::SetClampStep(true, 0.15f);
    Orv::Particles::SetAdaptiveStep(0.01f, 0.1f);
    // The same input always takes the same course.
    Orv::InitRandomWithSeed(1);
    Pfx::CSparkLoader loader;
    loader.LoadFromString(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xml");
    irr::IrrlichtDevice* device = NullDevice();
    for (const auto& group : loader.GetGroups()) {
        Orv::Particles::TGroupPtr g = loader.BuildGroup(group.first, "", "", "*", "*", "*", device);
        if (!g)
            continue;
        Orv::Particles::CSystem system;
        system.AddGroup(g);
        for (int i = 0; i < 4; ++i) {
            system.Update(0.1f);
            if (device && device->getVideoDriver()) {
                device->getVideoDriver()->beginScene(true, false);
                system.Render();
                device->getVideoDriver()->endScene();
            }
        }
    }
    return 0;
}
