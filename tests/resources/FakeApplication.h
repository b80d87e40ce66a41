/*
 * Lets code that reaches the application through Orv::g_Application run without a real one.
 * Constructing the object publishes it in that global, and destroying it sets the global to null.
 * A test fills the two public fields, which their getters read anew on each call, so they can be
 * changed midway. The other overrides give fixed answers or do nothing, so there is no scene,
 * device or saved game behind them.
 */
#pragma once
// An application stand-in that hands out a resource pack and a current
// folder; it sets Orv::g_Application while it lives.
#include <string>

#include "platform/IApplication.h"
#include "resources/ResourcePack.h"

namespace OrvTest {

// The application as far as the resource layer sees it.
class CFakeApplication : public Orv::IApplication {
public:
    CFakeApplication() { Orv::g_Application = this; }
    // The earlier value is not restored, so lifetimes must not overlap: destroying one of two
    // instances clears the global for both.
    ~CFakeApplication() override { Orv::g_Application = nullptr; }

    // Borrowed: nothing here deletes it, so the test must keep the pack alive for as long as it is
    // set.
    Orv::IResourcePack* pack = nullptr;
    std::string currentDir;

    Orv::IResourcePack* GetResourcePack() override { return pack; }
    std::string GetCurrentDir() override { return currentDir; }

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
    boost::shared_ptr<Orv::IScene> CreateScene(const std::string&, int) override { return {}; }
    Orv::IWidget* CreateWidget(Orv::IScene*, Orv::IWidget*, const std::string&) override { return nullptr; }
    irr::video::IVideoDriver* GetVideoDriver() override { return nullptr; }
    irr::IrrlichtDevice* GetDevice() override { return nullptr; }
    void OnInput(const Orv::TInputEvent&) override {}
    const float* GetMousePosition() override { return nullptr; }
    bool IsSurveyMode() override { return false; }
    Orv::CSavedGame* GetSavedGame() override { return nullptr; }
    bool IsGameSceneFree() override { return true; }
    bool IsItemUseExpected(const Orv::GuidT<Orv::GUID_INVENTORY_ITEM>&, const Orv::GuidT<Orv::GUID_SCENE>&) override {
        return false;
    }
    // The three size getters agree on 1366x768, so a scale taken from screen to back buffer is 1
    // both ways.
    irr::core::dimension2d<int> GetScreenSize() override { return {1366, 768}; }
    irr::core::dimension2d<float> GetScreenSizeF() override { return {1366.f, 768.f}; }
    irr::core::dimension2d<int> GetBackBufferSize() override { return {1366, 768}; }
    bool IsDragDropActive() override { return false; }
};

} // namespace OrvTest
