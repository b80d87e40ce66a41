#pragma once
// A temporary per-user folder for the application under test, and a scene
// that records what the application does with it.
#include <functional>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <filesystem>

#include "Scenery/core/IScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/scene/UiScene.h"
#include "app/Application.h"
#include "platform/Log.h"
#include "support/EnvGuard.h"
#include "support/TempFolder.h"

namespace apptest {

// A fresh folder below the system's temp folder; HOME and XDG_DATA_HOME
// point into it while the test runs.
class TempHome {
public:
    TempHome() : path(m_dir.Path()) {
        m_env.Set("HOME", path);
        m_env.Set("XDG_DATA_HOME", path + "/share");
    }
    // What the application log in the per-user folder holds so far.
    std::string AppLogText() const {
        return OrvTest::ReadWholeFile(path + "/share/Brackwater/QuillmoorGame/AppLog.html");
    }

private:
    OrvTest::CTempDir m_dir{"orv_app_test"};
    OrvTest::CEnvGuard m_env;

public:
    std::string path;
};

// The logs an earlier test left open closed, at the start and at the end:
// the application under test opens its logs in this test's folder.
struct FreshLogs {
    FreshLogs() { Orv::DestroyLogFiles(); }
    ~FreshLogs() { Orv::DestroyLogFiles(); }
};

struct SceneLog {
    std::vector<std::string> events;  // "update <name>", "render <name>", "load <name>", ...
};

// How many times the event was logged.
inline int Count(const SceneLog& log, const std::string& event) {
    return static_cast<int>(std::count(log.events.begin(), log.events.end(), event));
}

class FakeScene : public Orv::IScene {
public:
    FakeScene(const std::string& name, int layer, std::shared_ptr<SceneLog> log) : m_name(name), m_layer(layer), m_log(log) {}
    ~FakeScene() override { m_log->events.push_back("delete " + m_name); }

    Orv::EApplicationSceneLayer GetLayer() override {
        return static_cast<Orv::EApplicationSceneLayer>(m_layer);
    }
    std::string GetName() override { return m_name; }
    bool Update(uint64_t step) override {
        m_log->events.push_back("update " + m_name);
        if (onUpdate)
            onUpdate();
        return continueDescent;
    }
    void Render() override {
        m_log->events.push_back("render " + m_name);
        if (onRender)
            onRender();
    }
    void OnSceneLoad() override {
        m_log->events.push_back("load " + m_name);
        // Like the engine's scenes: a main scene that loads behind the black
        // screen starts the fade-in.
        auto* app = dynamic_cast<Orv::CApplication*>(Orv::g_Application);
        if (fadeInOnLoad && app && app->GetFadeValue() > 0.1f)
            app->GetStateHolder().ChangeState(new Orv::Internal::CCrossfadeState_FADEIN());
        if (!requestOnLoad.empty() && app)
            app->ChangeScene(Orv::SCENE, requestOnLoad);
    }
    bool OnInputEvent(const Orv::TInputEvent& e) override {
        m_log->events.push_back("input " + m_name + " " + std::to_string(static_cast<int>(e.type)));
        if (onInput)
            onInput(e);
        return handles;
    }
    void OnSceneUnLoad() override {
        m_log->events.push_back("unload " + m_name);
        if (onUnload)
            onUnload();
    }
    bool IsPaused() override { return paused; }

    bool continueDescent = true;
    bool paused = false;
    bool handles = false;
    bool fadeInOnLoad = false;
    std::string requestOnLoad;
    std::function<void()> onRender;  // runs after each draw is logged
    std::function<void()> onUpdate;  // runs after each update is logged
    std::function<void()> onUnload;  // runs after the unload is logged
    std::function<void(const Orv::TInputEvent&)> onInput;  // runs after each input event is logged

private:
    std::string m_name;
    int m_layer;
    std::shared_ptr<SceneLog> m_log;
};

// A close-up that only logs its load and unload.
class FakePocketScene : public Orv::CPocketScene {
public:
    FakePocketScene(const std::string& name, int layer, std::shared_ptr<SceneLog> log) : m_log(log) {
        m_name = name;
        m_layer = static_cast<Orv::EApplicationSceneLayer>(layer);
    }
    void OnSceneLoad() override { m_log->events.push_back("load " + m_name); }
    void OnSceneUnLoad() override { m_log->events.push_back("unload " + m_name); }
    bool Update(uint64_t) override { return true; }
    void Render() override {}

private:
    std::shared_ptr<SceneLog> m_log;
};

// The interface overlay (told apart by its class) that only logs its load
// and unload.
class FakeUiScene : public Orv::CUIScene {
public:
    FakeUiScene(const std::string& name, std::shared_ptr<SceneLog> log) : m_log(log) {
        m_name = name;
        m_layer = Orv::UI;
    }
    void OnSceneLoad() override { m_log->events.push_back("load " + m_name); }
    void OnSceneUnLoad() override { m_log->events.push_back("unload " + m_name); }
    bool Update(uint64_t) override { return true; }
    void Render() override {}

private:
    std::shared_ptr<SceneLog> m_log;
};

// The engine application with a scene factory that makes fake scenes.
class TestApp : public Orv::CApplication {
public:
    // Scenes keep the log alive: they are released by the engine's
    // destructor, after this object's own members are gone.
    explicit TestApp(std::shared_ptr<SceneLog> shared = nullptr, const char* cmd = "")
        : Orv::CApplication(L"Test", "QuillmoorGame", "Brackwater", cmd),
          m_log(shared ? shared : std::make_shared<SceneLog>()), log(*m_log) {}

    boost::shared_ptr<Orv::IScene> CreateGameScene(const std::string& name, int layer) override {
        if (pocketNames.count(name))
            return boost::make_shared<FakePocketScene>(name, layer, m_log);
        if (uiNames.count(name))
            return boost::make_shared<FakeUiScene>(name, m_log);
        auto s = boost::make_shared<FakeScene>(name, layer, m_log);
        s->fadeInOnLoad = layer == Orv::SCENE && fadeInScenes;
        auto next = requestOnLoad.find(name);
        if (next != requestOnLoad.end())
            s->requestOnLoad = next->second;
        made.push_back(s.get());
        return s;
    }
    FakeScene* Scene(int layer) { return dynamic_cast<FakeScene*>(GetScene(layer)); }

private:
    std::shared_ptr<SceneLog> m_log;

public:
    SceneLog& log;
    std::vector<FakeScene*> made;
    // Names made as close-ups.
    std::set<std::string> pocketNames;
    // Names made as the interface overlay.
    std::set<std::string> uiNames;
    // Main scenes start the fade-in when they load.
    bool fadeInScenes = false;
    // Scenes that ask for the next main scene while they load.
    std::map<std::string, std::string> requestOnLoad;
    int keyDowns = 0;
    void OnKeyDown(const Orv::TInputEvent&) override { ++keyDowns; }
};

} // namespace apptest
