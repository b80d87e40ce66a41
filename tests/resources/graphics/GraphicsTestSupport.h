#pragma once
// Shared helpers of the graphics tests: a temp base folder (the current
// folder) with a loose-file resource pack and the application log written
// into it, the application stand-in, and (for drawing tests) a real OpenGL
// device with a 2D projection whose frames are read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <irrlicht.h>

#include "platform/IApplication.h"
#include "resources/BitmapFont.h"
#include "resources/ResourcePack.h"
#include "resources/Sprite.h"
#include "support/FakeApplication.h"
#include "support/FolderTest.h"
#include "support/FrameCapture.h"
#include "support/Process.h"
#include "support/TempFolder.h"
#include "support/TestDevice.h"

namespace OrvGfxTest {

namespace fs = std::filesystem;
using irr::video::SColor;
using OrvTest::Near;
using OrvTest::RunProgram;

inline std::string ReadBytes(const fs::path& p) { return OrvTest::ReadWholeFile(p); }
inline void WriteBytes(const fs::path& p, const std::string& bytes) { OrvTest::WriteWholeFile(p, bytes); }

// A temp base folder (the current folder) with a loose-file pack and a log.
// No device: the logic tests run without one.
class CGraphicsTest : public OrvTest::CFolderTest {
protected:
    CGraphicsTest() : OrvTest::CFolderTest("orv-gfx") {}

    void SetUp() override {
        OrvTest::CFolderTest::SetUp();
        m_app.currentDir = m_dir.string();
        m_app.UseLooseFiles(m_dir.string());
        m_app.screen = m_app.backBuffer = irr::core::dimension2d<int>(256, 256);
    }
    void TearDown() override {
        Orv::CFontManager::Clear();
        m_frame = OrvTest::TFrame();
        CloseDevice();
        OrvTest::CFolderTest::TearDown();
    }

    // A real OpenGL window of w by h with the settings of the game.
    void OpenDevice(unsigned w = 256, unsigned h = 256) {
        m_device.reset(new OrvTest::CTestDevice(irr::video::EDT_OPENGL, w, h));
        if (!m_device->Get()) {
            ADD_FAILURE() << "no OpenGL device (run under xvfb-run)";
            std::abort();  // every drawing test needs it
        }
        m_app.device = m_device->Get();
        m_app.screen = irr::core::dimension2d<int>(int(w), int(h));
        m_app.backBuffer = m_app.screen;
        OrvTest::SetGameTextureFlags(driver());
        Orv::CSpriteBase::InitStatics(driver());
    }
    // Everything graphic is let go before the device closes.
    void CloseDevice() {
        if (!m_device)
            return;
        Orv::ReleaseAllTextures();
        m_app.device = nullptr;
        m_device.reset();
    }
    irr::video::IVideoDriver* driver() { return m_device->Driver(); }

    // Starts a frame cleared to bg with a top-left 2D projection in pixels.
    void BeginFrame(SColor bg) { OrvTest::Begin2DFrame(driver(), bg); }
    // Ends the frame and reads it back.
    void EndFrame() {
        m_frame = OrvTest::ReadBackBuffer(driver());
        driver()->endScene();
    }
    SColor Pixel(int x, int y) const { return m_frame.Pixel(x, y); }

    // An A8R8G8B8 image of w by h filled by f(x, y); caller drops it.
    template <class F>
    irr::video::IImage* MakeImage(unsigned w, unsigned h, F f) {
        irr::video::IImage* img = driver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(w, h));
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                img->setPixel(x, y, f(x, y));
        return img;
    }
    // Writes an image into the base folder (the writer follows the extension).
    void SaveImage(irr::video::IImage* img, const std::string& relative) {
        fs::create_directories((m_dir / relative).parent_path());
        ASSERT_TRUE(driver()->writeImageToFile(img, irr::io::path((m_dir / relative).c_str())));
    }

    // A 16 x 8 picture, its left half red and its right half blue, saved
    // into the base folder.
    void SaveHalves(const std::string& relative) {
        irr::video::IImage* img = MakeImage(16, 8, [](unsigned x, unsigned) {
            return x < 8 ? SColor(255, 255, 0, 0) : SColor(255, 0, 0, 255);
        });
        SaveImage(img, relative);
        img->drop();
    }

    OrvTest::CFakeApplication m_app;
    std::unique_ptr<OrvTest::CTestDevice> m_device;
    OrvTest::TFrame m_frame;
};

} // namespace OrvGfxTest
