#pragma once
// Fixtures of the game-data tests: a temporary data tree, an application that
// hands out a loose-file pack over it and a real game data object, and a
// capture of the application log (which goes to standard output while no log
// file is open).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"

namespace GameDataTest {

class TDataTree {
public:
    TDataTree() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "orv-gamedata-XXXXXX").string();
        char* made = mkdtemp(&tmpl[0]);
        m_path = made ? made : tmpl;
    }
    ~TDataTree() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TDataTree(const TDataTree&) = delete;
    TDataTree& operator=(const TDataTree&) = delete;

    const std::string& Path() const { return m_path; }

    // Writes text to Path()/relative, making the folders on the way.
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path p = std::filesystem::path(m_path) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream f(p, std::ios::binary);
        f << text;
    }
    void MakeDir(const std::string& relative) const {
        std::filesystem::create_directories(std::filesystem::path(m_path) / relative);
    }

    // data/locations/<location>/<scene>/scene.xml with that uid.
    void WriteScene(const std::string& location, const std::string& scene, const std::string& uid) const {
        Write("data/locations/" + location + "/" + scene + "/scene.xml",
              "<Scene uid=\"" + uid + "\" scenetype=\"ho\"/>");
    }

private:
    std::string m_path;
};

// The application the loaders reach through g_Application.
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
    Orv::CGameData& Data() { return *m_data; }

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
    std::string GetCurrentDir() override { return std::string(); }
    boost::shared_ptr<Orv::IScene> CreateScene(const std::string&, int) override { return {}; }
    Orv::IWidget* CreateWidget(Orv::IScene*, Orv::IWidget*, const std::string&) override { return nullptr; }
    irr::video::IVideoDriver* GetVideoDriver() override { return nullptr; }
    irr::IrrlichtDevice* GetDevice() override { return nullptr; }
    void OnInput(const Orv::TInputEvent&) override {}
    const float* GetMousePosition() override { return m_mouse; }
    bool IsSurveyMode() override { return false; }
    Orv::CSavedGame* GetSavedGame() override { return nullptr; }
    bool IsGameSceneFree() override { return true; }
    bool IsItemUseExpected(const Orv::GuidT<Orv::GUID_INVENTORY_ITEM>&,
                           const Orv::GuidT<Orv::GUID_SCENE>&) override {
        return false;
    }
    irr::core::dimension2d<int> GetScreenSize() override { return {1366, 768}; }
    irr::core::dimension2d<float> GetScreenSizeF() override { return {1366.f, 768.f}; }
    irr::core::dimension2d<int> GetBackBufferSize() override { return {1366, 768}; }
    bool IsDragDropActive() override { return false; }

private:
    std::unique_ptr<Orv::IResourcePack> m_pack;
    std::unique_ptr<Orv::CGameData> m_data;
    Orv::IApplication* m_previous = nullptr;
    float m_mouse[2] = {0.f, 0.f};
};

// Collects the application log's lines written between construction and Lines().
class TLogCapture {
public:
    TLogCapture() {
        Orv::GetAppLog(); // ends any line left open before the capture
        testing::internal::CaptureStdout();
    }
    ~TLogCapture() {
        if (!m_done)
            Lines();
    }
    std::vector<std::string> Lines() {
        if (!m_done) {
            Orv::GetAppLog(); // ends the last statement's line
            m_text = testing::internal::GetCapturedStdout();
            m_done = true;
        }
        std::vector<std::string> lines;
        std::istringstream is(m_text);
        std::string line;
        while (std::getline(is, line))
            if (!line.empty())
                lines.push_back(line);
        return lines;
    }
    const std::string& Text() {
        Lines();
        return m_text;
    }

private:
    bool m_done = false;
    std::string m_text;
};

// Index of the first line that begins with prefix, or -1.
inline int FindLine(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].compare(0, prefix.size(), prefix) == 0)
            return static_cast<int>(i);
    return -1;
}

// The names of an element's attributes in order.
inline std::vector<std::string> AttributeNames(const pugi::xml_node& e) {
    std::vector<std::string> names;
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute())
        names.push_back(a.name());
    return names;
}

// Parses one element from text (kept alive by doc).
inline pugi::xml_node ParseElement(pugi::xml_document& doc, const std::string& text) {
    doc.load_string(text.c_str());
    return doc.first_child();
}

} // namespace GameDataTest
