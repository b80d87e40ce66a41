#include "quest/SavedGame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "data/GameData.h"
#include "data/Quest.h"
#include "data/records/Scene.h"
#include "gameplay/InventoryWidget.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "platform/PathTemplate.h"
#include "platform/Text.h"
#include "quest/SaveFile.h"

namespace Orv {

namespace {

const char kExtension[] = ".prog";
// A save file is written through its temporary file beside it.
static_assert(OS::FitsAfterSafeFileName(OS::NameBytes(kExtension) + OS::NameBytes(OS::kTemporarySuffix)),
              "the temporary file of a player's save must fit the longest player name");

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A save that cannot be read is kept beside the new game's file, under the
// first free of "<file>.bad", "<file>.bad2", ... (names without the writer's
// mark, which the start-up sweep of temporary files leaves alone).
void KeepDamagedSave(const std::string& path) {
    std::string kept;
    for (int n = 1;; ++n) {
        kept = path + ".bad" + (n == 1 ? std::string() : std::to_string(n));
        if (!Exists(kept))
            break;
    }
    if (::rename(path.c_str(), kept.c_str()) != 0) {
        GetAppLog().BeginError() << "Damaged save not moved aside: " << path << ": " << std::strerror(errno);
        return;
    }
    const size_t slash = kept.find_last_of('/');
    GetAppLog() << "Damaged save kept as " << (slash == std::string::npos ? kept : kept.substr(slash + 1));
}

} // namespace

uint64_t CSavedGame::NextSerial() {
    // Games are made on the engine thread only.
    static uint64_t last = 0;
    return ++last;
}

CSavedGame::CSavedGame() = default;

CSavedGame::CSavedGame(const std::string& player, EDifficulty difficulty)
    : m_player(player), m_difficulty(difficulty) {
    if (Quest::CQuestGroupedStorage* store = Quest::GetQuestStore())
        store->RestoreFileStates();
}

CSavedGame::~CSavedGame() {
    if (m_autosave)
        Save();
}

bool CSavedGame::IsPlayerNameAccepted(const std::string& name, std::string* why) {
    // The name becomes the save file's: it must not lead out of the per-user
    // folder, and the file and its temporary file must fit their names.
    if (name.empty() || OS::IsSafeFileName(name))
        return true;
    if (why)
        *why = "Player name refused: " + name;
    return false;
}

bool CSavedGame::AcceptPlayerName(const std::string& name, const std::string& context) {
    std::string why;
    if (IsPlayerNameAccepted(name, &why))
        return true;
    GetAppLog().BeginError() << (context.empty() ? why : context + ": " + why);
    return false;
}

std::unique_ptr<CSavedGame> CSavedGame::LoadOrCreate(const std::string& player, EDifficulty difficulty) {
    std::unique_ptr<CSavedGame> game;
    if (player.empty() || !AcceptPlayerName(player)) {
        GetAppLog() << "New game created";
        game.reset(new CSavedGame(std::string(), difficulty));
    } else {
        const std::string path = GetSaveFilePath(player);
        TSnapshotResult read = LoadSnapshot(path);
        if (read.status == ESnapshotStatus::OK) {
            game = std::move(read.game);
            // A file copied from another profile keeps saving where it was
            // loaded from, never over that other profile's file.
            if (game->m_player != player) {
                GetAppLog() << "Save file of player " << player << " names player " << game->m_player
                            << "; it stays the save of " << player;
                game->m_player = player;
            }
        } else {
            GetAppLog() << "Can't read existing saved gamme. New game recreated for player " << player;
            // Never overwrite a save we could not read: it may be a newer
            // game's or repairable, and it is the player's.
            if (Exists(path))
                KeepDamagedSave(path);
            game.reset(new CSavedGame(player, difficulty));
            game->m_loadError = read.corrupt;
        }
    }
    if (CInventoryWidget* strip = game->GetInventory().GetWidget())
        strip->ResetScroll();
    return game;
}

// --- files ------------------------------------------------------------------------

std::string CSavedGame::GetSaveFilePath(const std::string& player) {
    std::string why = "no player";
    if (player.empty() || !IsPlayerNameAccepted(player, &why))
        throw std::invalid_argument(why);
    return JoinPath(OS::GetUserDataFolder(), player + kExtension);
}

void CSavedGame::Save() {
    if (m_player.empty() || !m_autosave || !AcceptPlayerName(m_player, "Game not saved"))
        return;
    std::string error;
    std::string path;
    try {
        path = GetSaveFilePath(m_player);
    } catch (const std::exception& e) {
        GetAppLog().BeginError() << "Game not saved for player " << m_player << ": " << e.what();
        return;
    }
    // Several saves may come in one frame (a scene's unload, then a close
    // while the next scene loads), and the first after a load finds the file
    // it was read from: only the content tells whether the file still holds
    // everything.
    if (!m_saveMemo) {
        m_saveMemo.reset(new CSnapshotMemo());
        m_saveMemo->Reserve(m_savedSize);
    }
    const std::string& file = m_saveMemo->Build(*this);
    std::array<uint8_t, 20> digest;
    std::copy_n(file.begin(), digest.size(), digest.begin());
    if (path == m_savedPath && digest == m_savedDigest)
        return;
    if (WriteSnapshot(file, path, error)) {
        GetAppLog() << "Game saved for player " << m_player;
        NoteSavedFile(path, digest, file.size());
    } else {
        GetAppLog().BeginError() << "Game not saved for player " << m_player << ": " << error;
    }
}

void CSavedGame::SetAutosave(bool on) {
    m_autosave = on;
    if (!on)
        m_saveMemo.reset();
}

void CSavedGame::NoteSavedFile(const std::string& path, const std::array<uint8_t, 20>& digest, size_t size) {
    m_savedPath = path;
    m_savedDigest = digest;
    m_savedSize = size;
}

void CSavedGame::DeleteSaveFile() {
    SetAutosave(false);
    m_savedPath.clear();
    // An anonymous game never wrote a file.
    if (m_player.empty() || !AcceptPlayerName(m_player, "Save file not removed"))
        return;
    std::string path;
    try {
        path = GetSaveFilePath(m_player);
    } catch (const std::exception& e) {
        GetAppLog().BeginError() << "Save file not removed for player " << m_player << ": " << e.what();
        return;
    }
    if (Exists(path) && ::unlink(path.c_str()) != 0)
        GetAppLog().BeginError() << "Save file not removed: " << path << ": " << std::strerror(errno);
}

void CSavedGame::RemoveLeftoverTemporaries(const std::vector<std::string>& alsoOf) {
    // A temporary file of a save (a save file's name: a player's name and the
    // extension) or of one of the other files named.
    auto isTemporary = [&alsoOf](const std::string& name) {
        const std::string target = OS::TemporaryFileTarget(name);
        if (target.size() > std::strlen(kExtension) && EndsWith(target, kExtension))
            return true;
        return !target.empty() && std::find(alsoOf.begin(), alsoOf.end(), target) != alsoOf.end();
    };
    try {
        const std::string folder = OS::GetUserDataFolder();
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (entry.symlink_status(ec).type() != std::filesystem::file_type::regular || !isTemporary(name))
                continue;
            if (::unlink(entry.path().c_str()) == 0)
                GetAppLog() << "Temporary save file removed: " << name;
            else
                GetAppLog().BeginError() << "Temporary save file not removed: " << name << ": " << std::strerror(errno);
        }
    } catch (const std::exception& e) {
        GetAppLog().BeginError() << "Temporary save files not removed: " << e.what();
    }
}

std::vector<std::string> CSavedGame::EnumSaveGames() {
    // Player names keep their case, so the folder is read as it is.
    std::set<std::string> files;  // byte order
    try {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(OS::GetUserDataFolder(), ec))
            if (entry.is_regular_file(ec))
                files.insert(entry.path().filename().string());
        if (ec)
            GetAppLog().BeginError() << "Save games not listed: " << ec.message();
    } catch (const std::exception& e) {
        GetAppLog().BeginError() << "Save games not listed: " << e.what();
    }
    std::vector<std::string> players;
    for (const std::string& name : files)
        if (EndsWith(name, kExtension) && !EndsWith(name, ".debug.prog"))
            players.push_back(name.substr(0, name.size() - OS::NameBytes(kExtension)));
    return players;
}

// --- inventories ----------------------------------------------------------------

CInventory& CSavedGame::GetInventoryFor(const CInventoryItem& item) {
    if (item.type == Generated::ItemType_magic)
        return m_magicInventory;
    return m_inventory;
}

CInventory& CSavedGame::FindInventoryForItem(const GuidT<GUID_INVENTORY_ITEM>& item) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    CItemTreeStorage::TNode* node = data ? data->m_items.Find(item) : nullptr;
    if (node && node->GetValue())
        return GetInventoryFor(*node->GetValue());
    return m_inventory;
}

void CSavedGame::OnItemFound(const GuidT<GUID_INVENTORY_ITEM>& item, bool playSound) {
    m_questEngine.OnItemFound(item, playSound);
}

bool CSavedGame::IsItemFound(const GuidT<GUID_INVENTORY_ITEM>& item) { return m_questEngine.IsItemFound(item); }

bool CSavedGame::IsItemUsedUp(const GuidT<GUID_INVENTORY_ITEM>& item) { return m_questEngine.IsItemUsedUp(item); }

std::vector<GuidT<GUID_INVENTORY_ITEM>> CSavedGame::GetCompletedAwardItems() {
    std::vector<GuidT<GUID_INVENTORY_ITEM>> out;
    for (const auto& uid : m_questEngine.GetCompleted()) {
        const Quest::CQuest* q = Quest::FindQuest(uid);
        if (q && q->obj == Quest::OBJ_MSGBOX && !q->award.IsNull())
            out.push_back(q->award);
    }
    return out;
}

// --- progress ---------------------------------------------------------------------

bool CSavedGame::GetSceneFlag(const GuidT<GUID_SCENE>& scene, const std::string& name) const {
    auto it = m_flags.find(scene);
    return it != m_flags.end() && it->second.count(name) != 0;
}

void CSavedGame::SceneChanged(const GuidT<GUID_SCENE>& scene) {
    if (m_saveMemo)
        m_saveMemo->SceneChanged(scene);
}

void CSavedGame::SetSceneFlag(const GuidT<GUID_SCENE>& scene, const std::string& name, bool on) {
    SceneChanged(scene);
    if (on) {
        m_flags[scene].insert(name);
        return;
    }
    auto it = m_flags.find(scene);
    if (it != m_flags.end())
        it->second.erase(name);
}

std::string CSavedGame::GetSceneString(const GuidT<GUID_SCENE>& scene, const std::string& key) const {
    auto it = m_strings.find(scene);
    if (it == m_strings.end())
        return std::string();
    auto value = it->second.find(key);
    return value == it->second.end() ? std::string() : value->second;
}

void CSavedGame::SetSceneString(const GuidT<GUID_SCENE>& scene, const std::string& key, const std::string& value) {
    SceneChanged(scene);
    if (!value.empty()) {
        m_strings[scene][key] = value;
        return;
    }
    auto it = m_strings.find(scene);
    if (it != m_strings.end())
        it->second.erase(key);
}

// The scene's loader would find the scene under "kestra/hall/" or
// "./kestra/hall" too, but its script module is named after the text as it
// stands and would not be found.
bool IsPlainScenePath(const std::string& name) {
    if (name.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = name.find('/', start);
        const std::string piece = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (piece.empty() || piece == "." || piece == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

std::string CSavedGame::LocationFor(const std::string& scene) {
    const std::string name = AsciiLower(scene);
    // Menus and the map are never where the player is.
    static const char* const kNeverStored[] = {"misc/main_menu", "misc/ce_menu", "ui/moregames", "misc/map"};
    for (const char* never : kNeverStored)
        if (name == never)
            return std::string();
    if (!IsPlainScenePath(name))
        return std::string();
    int32_t type = 0;
    if (CGameData* data = g_Application ? g_Application->GetGameData() : nullptr) {
        for (const auto& entry : data->m_sceneInfoCache) {
            if (entry.second && entry.second->path == name) {
                type = entry.second->scenetype;
                break;
            }
        }
    }
    // A close-up, a dialog or a menu loaded as the main scene has no way out.
    if (type != Generated::SceneType_none && type != Generated::SceneType_comics)
        return std::string();
    return name;
}

void CSavedGame::SetLastVisitedScene(const std::string& scene) {
    std::string location = LocationFor(scene);
    if (!location.empty())
        m_location = std::move(location);
}

void CSavedGame::ClearProgressByStoryline(const std::string& storyline) {
    const std::string name = AsciiLower(storyline);
    if (name.empty()) {
        // An empty name would match every item without a storyline.
        GetAppLog().BeginError() << "ClearProgressByStoryline: no storyline given, nothing cleared";
        return;
    }
    m_location.clear();
    m_questEngine.ClearProgressByStoryline(name);
    for (CInventory* inventory : {static_cast<CInventory*>(&m_inventory), static_cast<CInventory*>(&m_magicInventory)}) {
        inventory->Clear();
        inventory->SyncItemWidgets();
    }
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    if (!data)
        return;
    for (const auto& entry : data->m_sceneInfoCache) {
        if (!entry.second || !Quest::IsSceneOfStoryline(entry.first, name))
            continue;
        SceneChanged(entry.first);
        m_hiddenObjects.erase(entry.first);
        m_flags.erase(entry.first);
        m_strings.erase(entry.first);
    }
}

} // namespace Orv
