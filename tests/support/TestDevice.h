#pragma once
// Irrlicht devices for tests: a real X11 window with the OpenGL driver (run
// the test under xvfb-run) or the null driver.
#include <irrlicht.h>

namespace OrvTest {

// Owns a device made with the game's window settings; Get() is null when
// none could be made.
class CTestDevice {
public:
    explicit CTestDevice(irr::video::E_DRIVER_TYPE driver = irr::video::EDT_OPENGL, unsigned width = 256,
                         unsigned height = 256) {
        irr::SIrrlichtCreationParameters p;
        p.DriverType = driver;
        p.WindowSize = irr::core::dimension2d<irr::u32>(width, height);
        p.Bits = 32;
        p.ZBufferBits = 16;
        p.Vsync = false;
        p.Doublebuffer = true;
        // A fresh X connection now and then fails to get its GL context: the
        // last of a few tries says why.
        for (int attempt = 0; attempt < 3 && !m_device; ++attempt) {
            p.LoggingLevel = attempt == 2 ? irr::ELL_WARNING : irr::ELL_NONE;
            m_device = irr::createDeviceEx(p);
        }
    }
    ~CTestDevice() {
        if (m_device) {
            m_device->closeDevice();
            m_device->run();
            m_device->drop();
        }
    }
    CTestDevice(const CTestDevice&) = delete;
    CTestDevice& operator=(const CTestDevice&) = delete;

    irr::IrrlichtDevice* Get() const { return m_device; }
    irr::video::IVideoDriver* Driver() const { return m_device ? m_device->getVideoDriver() : nullptr; }

private:
    irr::IrrlichtDevice* m_device = nullptr;
};

// The texture settings the game gives its driver: 32-bit textures, no mip
// maps, power-of-two sizes.
inline void SetGameTextureFlags(irr::video::IVideoDriver* d) {
    d->setTextureCreationFlag(irr::video::ETCF_OPTIMIZED_FOR_QUALITY, true);
    d->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
    d->setTextureCreationFlag(irr::video::ETCF_ALWAYS_16_BIT, false);
    d->setTextureCreationFlag(irr::video::ETCF_ALWAYS_32_BIT, true);
    d->setTextureCreationFlag(irr::video::ETCF_ALLOW_NON_POWER_2, false);
}

} // namespace OrvTest
