#pragma once
// Fixtures of the scene tests: an application over a temporary data tree
// (loose files), a scene host that records what the scenes ask of the
// application, and a real interpreter started in a forked child.
#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/SceneHost.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "platform/IApplication.h"
#include "resources/ResourcePack.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptTestUtil.h"

namespace SceneTest {

class CTestApplication : public Orv::IApplication {
public:
    explicit CTestApplication(const std::string& base)
        : m_pack(new Orv::Internal::CFileSystemResourcePack(base)) {
        m_previous = Orv::g_Application;
        Orv::g_Application = this;
        m_data.reset(new Orv::CGameData());
    }
    ~CTestApplication() override {
        m_data.reset();
        Orv::g_Application = m_previous;
    }

    Orv::IResourcePack* GetResourcePack() override { return m_pack.get(); }
    Orv::CGameData* GetGameData() override { return m_data.get(); }
    void Run() override {}
    void Render() override {}
    std::string GetUserDataFolder() override { return std::string(); }
    irr::gui::IGUIEnvironment* GetGUIEnvironment() override { return nullptr; }
    void Update(uint64_t) override {}
    uint64_t GetTime() override { return 0; }
    Orv::IScene* GetScene(int layer) override {
        auto it = m_scenes.find(layer);
        return it == m_scenes.end() ? nullptr : it->second;
    }
    Orv::IScene* FindSceneByGuid(const Orv::GuidT<Orv::GUID_SCENE>&) override { return nullptr; }
    void DestroyScene(int layer) override { destroyed.push_back(layer); }
    void ChangeScene(int, const std::string&) override {}
    void ChangeSceneByGuid(int, const Orv::GuidT<Orv::GUID_SCENE>&) override {}
    void SetBaseDirectory(const std::string&) override {}
    std::string GetCurrentDir() override { return std::string(); }
    boost::shared_ptr<Orv::IScene> CreateScene(const std::string&, int) override { return {}; }
    Orv::IWidget* CreateWidget(Orv::IScene* scene, Orv::IWidget* parent, const std::string& subclass) override {
        return new Orv::CWidget(scene, parent, subclass);
    }
    irr::video::IVideoDriver* GetVideoDriver() override { return nullptr; }
    irr::IrrlichtDevice* GetDevice() override { return nullptr; }
    void OnInput(const Orv::TInputEvent&) override {}
    const float* GetMousePosition() override { return mouse; }
    bool IsSurveyMode() override { return false; }
    Orv::CSavedGame* GetSavedGame() override { return nullptr; }
    bool IsGameSceneFree() override { return true; }
    bool IsItemUseExpected(const Orv::GuidT<Orv::GUID_INVENTORY_ITEM>&, const Orv::GuidT<Orv::GUID_SCENE>&) override {
        return false;
    }
    irr::core::dimension2d<int> GetScreenSize() override { return {1366, 768}; }
    irr::core::dimension2d<float> GetScreenSizeF() override { return {1366.f, 768.f}; }
    irr::core::dimension2d<int> GetBackBufferSize() override { return {1366, 768}; }
    bool IsDragDropActive() override { return false; }

    void SetScene(int layer, Orv::IScene* scene) { m_scenes[layer] = scene; }

    std::vector<int> destroyed;
    float mouse[2] = {0.f, 0.f};

private:
    std::unique_ptr<Orv::IResourcePack> m_pack;
    std::unique_ptr<Orv::CGameData> m_data;
    std::map<int, Orv::IScene*> m_scenes;
    Orv::IApplication* m_previous = nullptr;
};

// Records the calls the scenes make; installed for its lifetime.
class CTestHost : public Orv::ISceneHost {
public:
    CTestHost() { Orv::SetSceneHost(this); }
    ~CTestHost() override { Orv::SetSceneHost(nullptr); }

    float GetFadeValue() override { return fade; }
    void StartFadeIn() override { calls.push_back("StartFadeIn"); }
    bool IsQuitting() override { return quitting; }
    void SetLastClickPosition(float x, float y) override {
        lastClick[0] = x;
        lastClick[1] = y;
    }
    void SetLastClickedWidget(Orv::IWidget* widget) override {
        lastClicked = widget;
        clickedIds += (clickedIds.empty() ? "" : ",") + (widget ? widget->id : std::string("null"));
    }
    void SaveGame() override { calls.push_back("SaveGame"); }
    void OnSceneVisited(const Orv::GuidT<Orv::GUID_SCENE>&) override { calls.push_back("OnSceneVisited"); }
    void CheckQuests() override { calls.push_back("CheckQuests"); }

    float fade = 0.f;
    bool quitting = false;
    float lastClick[2] = {-1.f, -1.f};
    Orv::IWidget* lastClicked = nullptr;
    std::string clickedIds;  // every widget offered the click, in order
    std::vector<std::string> calls;
};

// A script class that records every event it hears in self.events and in
// the module-level list EVENTS (which outlives the instance).
inline std::string RecordingScript(const std::string& className, const std::string& extra = std::string()) {
    return "EVENTS = []\n"
           "class " + className + ":\n"
           "    def __init__(self, layer):\n"
           "        self.layer = layer\n"
           "        EVENTS.append('init %d' % layer)\n"
           "    def SCENE_SETUP(self):\n"
           "        EVENTS.append('SCENE_SETUP')\n"
           "    def AFTER_SCENE_SETUP(self):\n"
           "        EVENTS.append('AFTER_SCENE_SETUP')\n"
           "    def SCENE_UNLOAD(self):\n"
           "        EVENTS.append('SCENE_UNLOAD')\n" +
           extra;
}

// The module-level EVENTS of the scene's module joined with ",".
inline std::string Events(Orv::CBaseScene& scene) {
    namespace bp = boost::python;
    bp::object events = scene.GetScriptModule().attr("EVENTS");
    return bp::extract<std::string>(bp::str(",").attr("join")(events))();
}

// In a forked child: logs in folder, the interpreter started there, body,
// then everything released and the interpreter finalised.
inline void WithInterpreter(const std::string& folder, const std::function<void()>& body) {
    OrvTest::PrepareChild(folder);
    {
        Orv::CScriptEngine engine;
        body();
        engine.Finalize();
    }
    Orv::DestroyLogFiles();
}

} // namespace SceneTest
