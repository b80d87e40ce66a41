#pragma once
// A configurable stand-in for the application, published through
// Orv::g_Application while it lives (the one before it comes back at its
// end). Its answers are public fields a test sets freely; everything else
// answers "nothing".
//
//   OrvTest::CFakeApplication app(folder);      // loose-file pack over folder
//   app.layers[Orv::SCENE] = &scene;            // GetScene(SCENE)
//   app.time = 12000;                           // GetTime()
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/IApplication.h"
#include "resources/ResourcePack.h"
#include "support/TestDevice.h"

namespace OrvTest {

class CFakeApplication : public Orv::IApplication {
public:
    CFakeApplication() {
        m_previous = Orv::g_Application;
        Orv::g_Application = this;
    }
    // With a loose-file pack over base (needs the resources library).
    explicit CFakeApplication(const std::string& base) : CFakeApplication() { UseLooseFiles(base); }
    // With a device of its own: a real window (OpenGL) or the null driver.
    explicit CFakeApplication(irr::video::E_DRIVER_TYPE driver, unsigned width = 320, unsigned height = 240)
        : CFakeApplication() {
        m_ownDevice.reset(new CTestDevice(driver, width, height));
        device = m_ownDevice->Get();
    }
    ~CFakeApplication() override { Orv::g_Application = m_previous; }
    CFakeApplication(const CFakeApplication&) = delete;
    CFakeApplication& operator=(const CFakeApplication&) = delete;

    // A pack the test keeps; it wins over the owned one (null: none).
    void SetResourcePack(Orv::IResourcePack* borrowed) { m_borrowedPack = borrowed; }
    // Makes the owned pack a loose-file pack over base.
    Orv::IResourcePack* UseLooseFiles(const std::string& base) {
        pack.reset(new Orv::Internal::CFileSystemResourcePack(base));
        return pack.get();
    }
    bool HasDevice() const { return device != nullptr; }

    // --- what the stand-in answers ---
    std::unique_ptr<Orv::IResourcePack> pack;  // owned pack, when no borrowed one
    std::string currentDir;                    // GetCurrentDir()
    Orv::CGameData* gameData = nullptr;        // not owned
    irr::IrrlichtDevice* device = nullptr;     // not owned (but see the driver constructor)
    uint64_t time = 0;
    Orv::IScene* layers[Orv::LAYER_COUNT] = {};
    float mouse[2] = {0.f, 0.f};
    irr::core::dimension2d<int> screen{1366, 768};
    irr::core::dimension2d<int> backBuffer{1366, 768};
    // CreateWidget's answer; none without it.
    std::function<Orv::IWidget*(Orv::IScene*, Orv::IWidget*, const std::string&)> widgetFactory;
    // The layers DestroyScene was called for, in order.
    std::vector<int> destroyed;

    Orv::IResourcePack* GetResourcePack() override { return m_borrowedPack ? m_borrowedPack : pack.get(); }
    std::string GetCurrentDir() override { return currentDir; }
    Orv::CGameData* GetGameData() override { return gameData; }
    irr::IrrlichtDevice* GetDevice() override { return device; }
    irr::video::IVideoDriver* GetVideoDriver() override { return device ? device->getVideoDriver() : nullptr; }
    uint64_t GetTime() override { return time; }
    Orv::IScene* GetScene(int layer) override {
        return layer >= 0 && layer < Orv::LAYER_COUNT ? layers[layer] : nullptr;
    }
    void DestroyScene(int layer) override { destroyed.push_back(layer); }
    Orv::IWidget* CreateWidget(Orv::IScene* scene, Orv::IWidget* parent, const std::string& subclass) override {
        return widgetFactory ? widgetFactory(scene, parent, subclass) : nullptr;
    }
    const float* GetMousePosition() override { return mouse; }
    irr::core::dimension2d<int> GetScreenSize() override { return screen; }
    irr::core::dimension2d<float> GetScreenSizeF() override {
        return irr::core::dimension2d<float>(float(screen.Width), float(screen.Height));
    }
    irr::core::dimension2d<int> GetBackBufferSize() override { return backBuffer; }

    void Run() override {}
    void Render() override {}
    std::string GetUserDataFolder() override { return std::string(); }
    irr::gui::IGUIEnvironment* GetGUIEnvironment() override { return nullptr; }
    void Update(uint64_t) override {}
    Orv::IScene* FindSceneByGuid(const Orv::GuidT<Orv::GUID_SCENE>&) override { return nullptr; }
    void ChangeScene(int, const std::string&) override {}
    void ChangeSceneByGuid(int, const Orv::GuidT<Orv::GUID_SCENE>&) override {}
    void SetBaseDirectory(const std::string&) override {}
    boost::shared_ptr<Orv::IScene> CreateScene(const std::string&, int) override { return {}; }
    void OnInput(const Orv::TInputEvent&) override {}
    bool IsSurveyMode() override { return false; }
    Orv::CSavedGame* GetSavedGame() override { return nullptr; }
    bool IsGameSceneFree() override { return true; }
    bool IsItemUseExpected(const Orv::GuidT<Orv::GUID_INVENTORY_ITEM>&, const Orv::GuidT<Orv::GUID_SCENE>&) override {
        return false;
    }
    bool IsDragDropActive() override { return false; }

private:
    Orv::IApplication* m_previous = nullptr;
    Orv::IResourcePack* m_borrowedPack = nullptr;
    std::unique_ptr<CTestDevice> m_ownDevice;
};

} // namespace OrvTest
