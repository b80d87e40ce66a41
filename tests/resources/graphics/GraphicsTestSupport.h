#pragma once
// Shared helpers of the graphics tests: a temp base folder with a loose-file
// resource pack, the application log written into it, a small stand-in
// application, and (for drawing tests) a real OpenGL device with a 2D
// projection whose frames are read back pixel by pixel.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <irrlicht.h>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/BitmapFont.h"
#include "resources/ResourcePack.h"
#include "resources/Sprite.h"

namespace OrvGfxTest {

namespace fs = std::filesystem;
using irr::video::SColor;

inline std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs a program with arguments (no shell); answers its exit code.
inline int RunProgram(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The application as far as the graphics code needs it.
class CTestApp : public Orv::IApplication {
public:
    Orv::CGameData* GetGameData() override { return nullptr; }
    void Run() override {}
    void Render() override {}
    std::string GetUserDataFolder() override { return std::string(); }
    irr::gui::IGUIEnvironment* GetGUIEnvironment() override { return nullptr; }
    void Update(uint64_t) override {}
    uint64_t GetTime() override { return 0; }
    Orv::IScene* GetScene(int) override { return nullptr; }
    Orv::IScene* FindSceneByGuid(const Orv::GuidT<Orv::GUID_SCENE>&) override { return nullptr; }
    void DestroyScene(int) override {}
    void ChangeScene(int, const std::string&) override {}
    void ChangeSceneByGuid(int, const Orv::GuidT<Orv::GUID_SCENE>&) override {}
    void SetBaseDirectory(const std::string&) override {}
    std::string GetCurrentDir() override { return base; }
    boost::shared_ptr<Orv::IScene> CreateScene(const std::string&, int) override { return {}; }
    Orv::IWidget* CreateWidget(Orv::IScene*, Orv::IWidget*, const std::string&) override { return nullptr; }
    Orv::IResourcePack* GetResourcePack() override { return pack.get(); }
    irr::video::IVideoDriver* GetVideoDriver() override { return device ? device->getVideoDriver() : nullptr; }
    irr::IrrlichtDevice* GetDevice() override { return device; }
    void OnInput(const Orv::TInputEvent&) override {}
    const float* GetMousePosition() override { return mouse; }
    bool IsSurveyMode() override { return false; }
    Orv::CSavedGame* GetSavedGame() override { return nullptr; }
    bool IsGameSceneFree() override { return true; }
    bool IsItemUseExpected(const Orv::GuidT<Orv::GUID_INVENTORY_ITEM>&, const Orv::GuidT<Orv::GUID_SCENE>&) override {
        return false;
    }
    irr::core::dimension2d<int> GetScreenSize() override { return screen; }
    irr::core::dimension2d<float> GetScreenSizeF() override {
        return irr::core::dimension2d<float>(float(screen.Width), float(screen.Height));
    }
    irr::core::dimension2d<int> GetBackBufferSize() override { return backBuffer; }
    bool IsDragDropActive() override { return false; }

    std::string base;
    std::unique_ptr<Orv::IResourcePack> pack;
    irr::IrrlichtDevice* device = nullptr;
    float mouse[2] = {0.f, 0.f};
    irr::core::dimension2d<int> screen{256, 256};
    irr::core::dimension2d<int> backBuffer{256, 256};
};

// A temp base folder (the current folder) with a loose-file pack and a log.
// No device: the logic tests run without one.
class CGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldCwd = fs::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() /
                ("orv-gfx-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "log");
        fs::current_path(m_dir);
        Orv::CreateLogFiles((m_dir / "log").string(), "AppLog.html", "QuestLog.html");
        m_app.base = m_dir.string();
        m_app.pack.reset(new Orv::Internal::CFileSystemResourcePack(m_dir.string()));
        Orv::g_Application = &m_app;
    }
    void TearDown() override {
        Orv::CFontManager::Clear();
        if (m_shot)
            m_shot->drop();
        m_shot = nullptr;
        CloseDevice();
        Orv::g_Application = nullptr;
        Orv::DestroyLogFiles();
        fs::current_path(m_oldCwd);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // A real OpenGL window of w by h with the settings of the game.
    void OpenDevice(unsigned w = 256, unsigned h = 256) {
        irr::SIrrlichtCreationParameters p;
        p.DriverType = irr::video::EDT_OPENGL;
        p.WindowSize = irr::core::dimension2d<irr::u32>(w, h);
        p.Bits = 32;
        p.ZBufferBits = 16;
        p.Vsync = false;
        p.Doublebuffer = true;
        p.LoggingLevel = irr::ELL_NONE;
        // A fresh X connection now and then fails to get its GL context: retry.
        for (int attempt = 0; attempt < 3 && !m_app.device; ++attempt) {
            p.LoggingLevel = attempt == 2 ? irr::ELL_WARNING : irr::ELL_NONE;
            m_app.device = irr::createDeviceEx(p);
        }
        if (!m_app.device) {
            ADD_FAILURE() << "no OpenGL device (run under xvfb-run)";
            std::abort();  // every drawing test needs it
        }
        m_app.screen = irr::core::dimension2d<int>(int(w), int(h));
        m_app.backBuffer = m_app.screen;
        irr::video::IVideoDriver* d = driver();
        d->setTextureCreationFlag(irr::video::ETCF_OPTIMIZED_FOR_QUALITY, true);
        d->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
        d->setTextureCreationFlag(irr::video::ETCF_ALWAYS_16_BIT, false);
        d->setTextureCreationFlag(irr::video::ETCF_ALWAYS_32_BIT, true);
        d->setTextureCreationFlag(irr::video::ETCF_ALLOW_NON_POWER_2, false);
        Orv::CSpriteBase::InitStatics(d);
    }
    // Everything graphic is let go before the device closes.
    void CloseDevice() {
        if (!m_app.device)
            return;
        Orv::ReleaseAllTextures();
        m_app.device->closeDevice();
        m_app.device->run();
        m_app.device->drop();
        m_app.device = nullptr;
    }
    irr::video::IVideoDriver* driver() { return m_app.device->getVideoDriver(); }

    // Starts a frame cleared to bg with a top-left 2D projection in pixels.
    void BeginFrame(SColor bg) {
        irr::video::IVideoDriver* d = driver();
        d->beginScene(true, true, bg);
        const irr::core::dimension2d<irr::u32> s = d->getScreenSize();
        irr::core::matrix4 proj;
        proj.makeIdentity();
        proj[0] = 2.f / float(s.Width);
        proj[5] = -2.f / float(s.Height);
        proj[10] = 1.f / 1000.f;
        proj[12] = -1.f;
        proj[13] = 1.f;
        d->setTransform(irr::video::ETS_PROJECTION, proj);
        d->setTransform(irr::video::ETS_VIEW, irr::core::IdentityMatrix);
        d->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    }
    // Ends the frame and reads it back.
    void EndFrame() {
        if (m_shot)
            m_shot->drop();
        // Read the back buffer before the swap: the renderer's own screenshot
        // reads the front buffer, which Mesa under Xvfb does not keep.
        const irr::core::dimension2d<irr::u32> s = driver()->getScreenSize();
        std::vector<uint8_t> rgba(size_t(s.Width) * s.Height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, GLsizei(s.Width), GLsizei(s.Height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        m_shot = driver()->createImage(irr::video::ECF_A8R8G8B8, s);
        for (irr::u32 y = 0; y < s.Height; ++y)
            for (irr::u32 x = 0; x < s.Width; ++x) {
                const uint8_t* p = &rgba[(size_t(s.Height - 1 - y) * s.Width + x) * 4];
                m_shot->setPixel(x, y, SColor(255, p[0], p[1], p[2]));
            }
        driver()->endScene();
    }
    SColor Pixel(int x, int y) const { return m_shot ? m_shot->getPixel(irr::u32(x), irr::u32(y)) : SColor(0); }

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

    // Log lines so far: error entries and plain lines.
    std::vector<std::string> LogLines(bool errors) const {
        Orv::GetAppLog();
        const std::string html = ReadBytes(m_dir / "log" / "AppLog.html");
        static const std::regex stamp("[A-Z][a-z]{2}, \\d\\d:\\d\\d:\\d\\d:  ");
        std::vector<std::string> out;
        std::istringstream in(html);
        std::string raw;
        while (std::getline(in, raw)) {
            std::smatch m;
            if (!std::regex_search(raw, m, stamp))
                continue;
            const bool isError = raw.find("[ERROR] ") != std::string::npos;
            if (isError != errors)
                continue;
            std::string s = m.suffix().str();
            for (auto [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
                size_t pos = 0;
                while ((pos = s.find(from, pos)) != std::string::npos) {
                    s.replace(pos, from.size(), to);
                    pos += to.size();
                }
            }
            // Strip any markup the writer puts around the text.
            s = std::regex_replace(s, std::regex("<[^>]*>"), "");
            out.push_back(s);
        }
        return out;
    }
    bool LogHas(bool error, const std::string& part) const {
        for (const auto& l : LogLines(error))
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    size_t LogCount(bool error, const std::string& part) const {
        size_t n = 0;
        for (const auto& l : LogLines(error))
            if (l.find(part) != std::string::npos)
                ++n;
        return n;
    }

    fs::path m_oldCwd;
    fs::path m_dir;
    CTestApp m_app;
    irr::video::IImage* m_shot = nullptr;
};

// Colour channels within tol of each other.
inline ::testing::AssertionResult Near(SColor got, SColor want, int tol = 3) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(got.getRed(), want.getRed()) <= tol && d(got.getGreen(), want.getGreen()) <= tol &&
        d(got.getBlue(), want.getBlue()) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got rgb(" << got.getRed() << "," << got.getGreen() << ","
                                         << got.getBlue() << ") want rgb(" << want.getRed() << ","
                                         << want.getGreen() << "," << want.getBlue() << ")";
}

} // namespace OrvGfxTest
