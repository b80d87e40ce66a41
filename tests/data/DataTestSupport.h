/*
 * Gives a test a scratch folder on disk and a stub application whose resource pack reads from a
 * folder the test names. Constructing the stub installs it in the global Orv::g_Application, so
 * engine code that goes through that pointer reaches the pack without being passed anything.
 * Create the folder object first and the application second: locals are destroyed in reverse, so
 * the pack is released before its files are deleted.
 */
#pragma once
// Shared pieces of the data tests: a temporary folder, file writing and a
// minimal application that hands out a real loose-file resource pack.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/IApplication.h"
#include "resources/ResourcePack.h"

namespace OrvTest {

// Owns its folder by path alone, so keep one object per folder: a copy would hold the same path,
// and whichever died first would delete the files of both.
class TTempDir {
public:
    TTempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "orv-data-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, hence the writable buffer rather than
        // c_str().
        char* made = mkdtemp(&tmpl[0]);
        m_path = made ? made : tmpl;
    }
    ~TTempDir() {
        std::error_code ec;
        // The error_code overload reports a filesystem failure through ec instead of throwing,
        // since an exception leaving a destructor would terminate the test run.
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

    // Writes text to Path()/relative, making the folders on the way.
    void Write(const std::string& relative, const std::string& text) const {
        // The argument must not be absolute, because operator/ would then drop m_path and write
        // outside the folder.
        std::filesystem::path p = std::filesystem::path(m_path) / relative;
        std::filesystem::create_directories(p.parent_path());
        // Binary mode keeps newlines byte for byte; an existing file is replaced.
        std::ofstream f(p, std::ios::binary);
        f << text;
    }
    void MakeDir(const std::string& relative) const {
        std::filesystem::create_directories(std::filesystem::path(m_path) / relative);
    }

private:
    std::string m_path;
};

// Answers GetResourcePack with a loose-file pack over a folder; nothing else.
class CFakeApplication : public Orv::IApplication {
public:
    explicit CFakeApplication(const std::string& base)
        : m_pack(new Orv::Internal::CFileSystemResourcePack(base)) {
        // Saved before the overwrite so the destructor can put it back; nested instances must
        // therefore end in reverse order of creation.
        m_previous = Orv::g_Application;
        Orv::g_Application = this;
    }
    ~CFakeApplication() override { Orv::g_Application = m_previous; }

    // The pack stays owned by this object, so callers must not delete it or keep it longer.
    Orv::IResourcePack* GetResourcePack() override { return m_pack.get(); }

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
    Orv::IApplication* m_previous = nullptr;
    float m_mouse[2] = {0.f, 0.f};
};

} // namespace OrvTest
