#pragma once
// The save-file test bench: the quest bench (game data, recording host with
// its clock) plus a per-user folder of the test's own and the golden files.
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <filesystem>
#include <fstream>
#include <string>

#include "QuestTestSupport.h"
#include "quest/SaveFile.h"
#include "quest/SavedGame.h"
#include "quest/Sha1.h"
#include "support/EnvGuard.h"

namespace SaveTest {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Golden(const std::string& name) {
    return ReadBytes(fs::path(ORV_SOURCE_DIR) / "tests/quest/golden" / name);
}

// A whole file for an archive text: its stored digest, then the text.
inline std::string WithDigest(const std::string& archive) {
    const auto d = Orv::Internal::StoredDigest(Orv::Internal::Sha1Digest(archive.data(), archive.size()));
    return std::string(d.begin(), d.end()) + archive;
}

// The size limit for files this process writes, for the test's life.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~CFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

class SaveBench : public QuestTest::QuestBench {
protected:
    void SetUp() override {
        QuestTest::QuestBench::SetUp();
        env.Set("XDG_DATA_HOME", (m_dir / "share").string());
        host.clock = 1000;
        // The scene the example games were saved in: a loaded location
        // must name a scene of the game (its folder with its scene.xml).
        fs::create_directories(m_dir / "data" / "locations" / "KESTRA" / "HALL");
        std::ofstream(m_dir / "data" / "locations" / "KESTRA" / "HALL" / "scene.xml")
            << "<Scene uid=\"5a3e0002-0000-4000-8000-000000000002\"/>";
    }
    // An item of the item tree (for inventory slots and storylines).
    void AddItem(const Orv::GuidT<Orv::GUID_INVENTORY_ITEM>& uid, const std::string& storyline = std::string()) {
        auto* node = new Orv::CItemTreeStorage::TNode();
        auto* item = new Orv::CInventoryItem();
        item->uid = uid;
        item->sl = storyline;
        node->SetValue(item);
        app->Data().m_items.GetRoot().AddChild(node);
    }
    fs::path UserFolder() const { return m_dir / "share" / "Brackwater" / "QuillmoorGame"; }
    fs::path SavePath(const std::string& player) const { return UserFolder() / (player + ".prog"); }
    void PutSave(const std::string& player, const std::string& bytes) {
        fs::create_directories(UserFolder());
        WriteBytes(SavePath(player), bytes);
    }
    // The files of the per-user folder, by name.
    std::vector<std::string> UserFiles() const {
        std::vector<std::string> names;
        if (fs::is_directory(UserFolder()))
            for (const auto& e : fs::directory_iterator(UserFolder()))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    OrvTest::CEnvGuard env;
};

} // namespace SaveTest
