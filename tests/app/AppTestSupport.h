#pragma once
// A temporary per-user folder for the application under test, and a scene
// that records what the application does with it.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <filesystem>

#include "Scenery/scene/IScene.h"
#include "app/Application.h"

namespace apptest {

// A fresh folder below the system's temp folder; HOME and XDG_DATA_HOME
// point into it while the test runs.
class TempHome {
public:
    TempHome() {
        char tmpl[] = "/tmp/orv_app_test_XXXXXX";
        path = mkdtemp(tmpl);
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_DATA_HOME", (path + "/share").c_str(), 1);
    }
    ~TempHome() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

struct SceneLog {
    std::vector<std::string> events;  // "update <name>", "render <name>", "load <name>", ...
};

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
        return continueDescent;
    }
    void Render() override { m_log->events.push_back("render " + m_name); }
    void OnSceneLoad() override { m_log->events.push_back("load " + m_name); }
    void OnSceneUnLoad() override { m_log->events.push_back("unload " + m_name); }
    bool IsPaused() override { return paused; }

    bool continueDescent = true;
    bool paused = false;

private:
    std::string m_name;
    int m_layer;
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
        auto s = boost::make_shared<FakeScene>(name, layer, m_log);
        made.push_back(s.get());
        return s;
    }
    FakeScene* Scene(int layer) { return dynamic_cast<FakeScene*>(GetScene(layer)); }

private:
    std::shared_ptr<SceneLog> m_log;

public:
    SceneLog& log;
    std::vector<FakeScene*> made;
};

} // namespace apptest
