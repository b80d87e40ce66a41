/*
 * Gives code that reaches the application through the global pointer a real device and video
 * driver, while nearly everything else it can ask for is an inert answer. The constructor creates
 * the device and then swaps itself into the global; the destructor undoes both. Tests hand in a
 * resource pack afterwards if the code needs one.
 */
#pragma once
// A stand-in application for the platform tests: an Irrlicht device (a real
// X11 window with the OpenGL driver, or the null driver) and an optional
// resource pack, published through Orv::g_Application while it lives.
#include <gtest/gtest.h>

#include "platform/IApplication.h"

namespace OrvTest {

class CFakeApplication : public Orv::IApplication {
public:
    // Creation can fail and leave the device null, yet the object is still published, so check
    // HasDevice before relying on drawing.
    CFakeApplication(irr::video::E_DRIVER_TYPE driver, int width = 320, int height = 240) {
        irr::SIrrlichtCreationParameters p;
        p.DriverType = driver;
        p.WindowSize = irr::core::dimension2d<irr::u32>(width, height);
        p.Bits = 24;
        p.LoggingLevel = irr::ELL_NONE;
        m_device = irr::createDeviceEx(p);
        // Remembering the earlier pointer lets instances nest, provided they are destroyed in
        // reverse order of creation.
        m_previous = Orv::g_Application;
        Orv::g_Application = this;
    }
    ~CFakeApplication() override {
        Orv::g_Application = m_previous;
        if (m_device) {
            // closeDevice only requests the close; run lets the device process that request before
            // drop gives up the reference createDeviceEx returned.
            m_device->closeDevice();
            m_device->run();
            m_device->drop();
        }
    }
    bool HasDevice() const { return m_device != nullptr; }
    // The pack is borrowed: the destructor does not delete it, so the caller keeps it alive while
    // it is in use.
    void SetResourcePack(Orv::IResourcePack* pack) { m_pack = pack; }

    irr::IrrlichtDevice* GetDevice() override { return m_device; }
    irr::video::IVideoDriver* GetVideoDriver() override {
        return m_device ? m_device->getVideoDriver() : nullptr;
    }
    Orv::IResourcePack* GetResourcePack() override { return m_pack; }

    Orv::CGameData* GetGameData() override { return nullptr; }
    void Run() override {}
    void Render() override {}
    std::string GetUserDataFolder() override { return std::string(); }
    // Null even when a device exists, unlike the video driver.
    irr::gui::IGUIEnvironment* GetGUIEnvironment() override { return nullptr; }
    void Update(uint64_t) override {}
    uint64_t GetTime() override { return 0; }
    Orv::IScene* GetScene(int) override { return nullptr; }
    Orv::IScene* FindSceneByGuid(const Orv::GuidT<Orv::GUID_SCENE>&) override { return nullptr; }
    void DestroyScene(int) override {}
    void ChangeScene(int, const std::string&) override {}
    void ChangeSceneByGuid(int, const Orv::GuidT<Orv::GUID_SCENE>&) override {}
    void SetBaseDirectory(const std::string&) override {}
    std::string GetCurrentDir() override { return std::string(); }
    boost::shared_ptr<Orv::IScene> CreateScene(const std::string&, int) override {
        return boost::shared_ptr<Orv::IScene>();
    }
    Orv::IWidget* CreateWidget(Orv::IScene*, Orv::IWidget*, const std::string&) override {
        return nullptr;
    }
    void OnInput(const Orv::TInputEvent&) override {}
    // Points into this object, so the result must not outlive it; both coordinates stay 0.
    const float* GetMousePosition() override { return m_mouse; }
    bool IsSurveyMode() override { return false; }
    Orv::CSavedGame* GetSavedGame() override { return nullptr; }
    bool IsGameSceneFree() override { return true; }
    bool IsItemUseExpected(const Orv::GuidT<Orv::GUID_INVENTORY_ITEM>&,
                           const Orv::GuidT<Orv::GUID_SCENE>&) override {
        return false;
    }
    // Fixed, independent of the window: a default 320 by 240 window still reports 1366 by 768
    // here.
    irr::core::dimension2d<int> GetScreenSize() override { return {1366, 768}; }
    irr::core::dimension2d<float> GetScreenSizeF() override { return {1366.f, 768.f}; }
    irr::core::dimension2d<int> GetBackBufferSize() override { return {1366, 768}; }
    bool IsDragDropActive() override { return false; }

private:
    irr::IrrlichtDevice* m_device = nullptr;
    Orv::IApplication* m_previous = nullptr;
    Orv::IResourcePack* m_pack = nullptr;
    float m_mouse[2] = {0.f, 0.f};
};

} // namespace OrvTest
