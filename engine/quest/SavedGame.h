#pragma once
// Orv::CSavedGame: the progress of one player profile: the quest engine,
// the two inventories, the scene the player is in, per-scene flags, texts and
// hidden-object states, the difficulty and the tutorial switch. The
// application owns exactly one, the current player's, and hands it out
// through GetSavedGame.
//
//   std::unique_ptr<Orv::CSavedGame> game = Orv::CSavedGame::LoadOrCreate("Ann", Orv::EDifficulty::NORMAL);
//   game->SetSceneFlag(scene, "door_open", true);
//   game->Save();       // writes only when the game changed since its last save
//
// Lifecycle: nothing is written until Save; the destructor saves when
// autosave is on, so replacing the application's game saves the old one. An
// anonymous game (empty player name) never writes. DeleteSaveFile switches
// autosave off for good. The file itself is SaveFile.h's business.
#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/HiddenObjectIngame.h"
#include "gameplay/Inventory.h"
#include "platform/FlatSet.h"
#include "quest/QuestEngine.h"
#include "records/Guid.h"

namespace Orv {

class CSnapshotMemo;

// Scoped: the blending modes already use NORMAL.
enum class EDifficulty : int32_t {
    NORMAL = 0,
    CHALLENGE = 1,
    EXTREME = 2,
};

// Folder names joined by single slashes ("kestra/hall", never "kestra/hall/",
// "kestra//hall", "./kestra/hall" or "kestra\\hall"): the one spelling of a
// scene name a location may have.
bool IsPlainScenePath(const std::string& name);

class CSavedGame : public IInventoryOwner {
public:
    // Sorted vectors: a saved game holds flags, texts and hidden objects for
    // every scene. A scene's state list keeps its elements where they are
    // when the map moves it (its block moves along), as the hidden-object
    // host promises.
    typedef CFlatMap<GuidT<GUID_SCENE>, std::vector<CHiddenObjectIngame>> THiddenObjects;
    typedef CFlatMap<GuidT<GUID_SCENE>, CFlatSet<std::string>> TFlags;
    typedef CFlatMap<GuidT<GUID_SCENE>, CFlatMap<std::string, std::string>> TStrings;

    // A game for reading a save file into (every saved member is then read).
    // It touches nothing outside itself: the reader puts the quest
    // definitions' run-time state back only once the whole file was read.
    CSavedGame();
    // A new game for the player. The run-time state of the quest definitions
    // (start and due times, "is_conditional", "show_hint") goes back to the
    // files' values, so one player's play never shows in another's quests.
    CSavedGame(const std::string& player, EDifficulty difficulty);
    ~CSavedGame() override;
    CSavedGame(const CSavedGame&) = delete;
    CSavedGame& operator=(const CSavedGame&) = delete;

    // The player's save file read, or a new game ("New game created" for an
    // anonymous one). A save that exists but cannot be read is moved aside
    // to "<player>.prog.bad" (".bad2", ...) and the new game says so through
    // its load-error flag when the file was damaged.
    static std::unique_ptr<CSavedGame> LoadOrCreate(const std::string& player, EDifficulty difficulty);

    // The one rule for a player's name, wherever it comes from (a script,
    // the settings file, a save file): empty (an anonymous game, which
    // writes no file) or a name its save file can carry (OS::IsSafeFileName).
    // A refused name gives why (when asked) the text of its log line:
    // "Player name refused: " + name.
    static bool IsPlayerNameAccepted(const std::string& name, std::string* why = nullptr);
    // IsPlayerNameAccepted; a refused name is logged as an error line, after
    // context + ": " when a context is given (the file it came from, what
    // the refusal stops).
    static bool AcceptPlayerName(const std::string& name, const std::string& context = std::string());

    // --- files ---------------------------------------------------------------
    // Writes the save file when the game has a player, autosave is on and
    // the file would differ from the one this game last wrote or was read
    // from at that path (whatever changed the game, and however little time
    // passed): the file is built once and written only then. A failed write
    // is logged and retried by the next Save; the old file stays.
    void Save();
    // The file at path holds this game as it is now, with that digest (its
    // first 20 bytes), size bytes long: a Save to that path writes nothing
    // until the game changes, and the first Save builds its file in storage
    // made that large at once. The save file's reader says so of the file
    // it checked.
    void NoteSavedFile(const std::string& path, const std::array<uint8_t, 20>& digest, size_t size);
    // The per-user folder, "/", player, ".prog". Throws std::invalid_argument
    // for no player or a refused name (IsPlayerNameAccepted).
    static std::string GetSaveFilePath(const std::string& player);
    // Autosave off; the save file removed (nothing for an anonymous game or a
    // refused name, which is logged).
    void DeleteSaveFile();
    // Removes the temporary files that a killed process left in the per-user
    // folder: those of saves ("<player>.prog.orv-tmp-XXXXXX") and those of the
    // other files of that folder named in alsoOf, written the same way (the
    // settings file: "QuillmoorGame.ini.orv-tmp-XXXXXX"). Only names with the
    // writer's mark (OS::kTemporarySuffix) are taken: a copy of a save or of
    // the settings that a player or a backup tool made, a kept damaged save,
    // and a temporary file of a version that wrote them unmarked all stay.
    // Each removal has its log line. Run once at start-up, before any save.
    static void RemoveLeftoverTemporaries(const std::vector<std::string>& alsoOf = {});
    // Players with a save file, in byte order (".debug.prog" files left out).
    static std::vector<std::string> EnumSaveGames();

    // --- progress ---------------------------------------------------------------
    const std::string& GetPlayer() const { return m_player; }
    void SetPlayer(const std::string& player) { m_player = player; }
    EDifficulty GetFlagDifficulty() const { return m_difficulty; }
    void SetFlagDifficulty(EDifficulty difficulty) { m_difficulty = difficulty; }
    Quest::CQuestEngine& GetQuestEngine() { return m_questEngine; }
    const Quest::CQuestEngine& GetQuestEngine() const { return m_questEngine; }
    // A number no other game of the process has (a game read again after
    // a player change gets a new one): what waits for "this game" keeps it.
    uint64_t GetSerial() const { return m_serial; }

    // The two inventories; only the normal one's slot list is saved.
    CInventory& GetInventory() { return m_inventory; }
    CMagicInventory& GetMagicInventory() { return m_magicInventory; }
    // The magic inventory for magic items, else the normal one.
    CInventory& GetInventoryFor(const CInventoryItem& item) override;
    // The inventory for the item of that uid; the normal one when the item
    // tree does not know it.
    CInventory& FindInventoryForItem(const GuidT<GUID_INVENTORY_ITEM>& item);

    // --- what the inventories ask of the quest engine ---
    void OnItemFound(const GuidT<GUID_INVENTORY_ITEM>& item, bool playSound) override;
    bool IsItemFound(const GuidT<GUID_INVENTORY_ITEM>& item) override;
    bool IsItemUsedUp(const GuidT<GUID_INVENTORY_ITEM>& item) override;
    std::vector<GuidT<GUID_INVENTORY_ITEM>> GetCompletedAwardItems() override;

    bool GetSceneFlag(const GuidT<GUID_SCENE>& scene, const std::string& name) const;
    void SetSceneFlag(const GuidT<GUID_SCENE>& scene, const std::string& name, bool on);
    std::string GetSceneString(const GuidT<GUID_SCENE>& scene, const std::string& key) const;
    // An empty value removes the key.
    void SetSceneString(const GuidT<GUID_SCENE>& scene, const std::string& key, const std::string& value);
    THiddenObjects& GetHiddenObjects() { return m_hiddenObjects; }
    const THiddenObjects& GetHiddenObjects() const { return m_hiddenObjects; }
    const TFlags& GetFlags() const { return m_flags; }
    const TStrings& GetStrings() const { return m_strings; }

    const std::string& GetLocation() const { return m_location; }
    void ClearLocation() { m_location.clear(); }
    // Stores LocationFor(name) as the location, unless that is empty.
    void SetLastVisitedScene(const std::string& name);
    // The location a scene name gives: the name lower-cased, when it names a
    // game or cut-scene scene (or no scene the game data knows), is not one
    // of the menus and is spelt as plain folder names ("kestra/hall", never
    // "kestra/hall/", "kestra//hall" or "./kestra/hall"); else empty. A
    // location read from a save file is kept only when it is its own
    // location, so that a location has one spelling.
    static std::string LocationFor(const std::string& name);

    bool GetShowTutorial() const { return m_showTutorial; }
    void SetShowTutorial(bool on) { m_showTutorial = on; }
    bool GetAutosave() const { return m_autosave; }
    // A game being read from a file stays silent until it is complete. A
    // game switched off (one retired at a change of player) lets what its
    // saves kept go at once, its storage for the next game's (SaveFile.h);
    // switched on again, it saves as a game saving for the first time.
    void SetAutosave(bool on);
    bool GetLoadError() const { return m_loadError; }
    void SetLoadError(bool on) { m_loadError = on; }

    // Resets the progress of one storyline (a location folder's name): its
    // quests, scenes and items leave the quest engine's sets, the inventory
    // empties and its scenes lose their flags, strings and hidden objects.
    void ClearProgressByStoryline(const std::string& storyline);

    // The saved members in file order (SaveFile.cpp).
    template <class A>
    void Serialize(A& ar);

private:
    // The file known to hold this game, and its digest (SaveFile.h): what
    // the game holds is compared with what its file holds, so no change can
    // slip past a save, whichever path made it. No path: no file known.
    std::string m_savedPath;
    std::array<uint8_t, 20> m_savedDigest{};
    size_t m_savedSize = 0;
    // What the last Save built, kept for the next (SaveFile.h): a large
    // game's file (hundreds of kilobytes) built afresh each time would grow
    // a new string piece by piece, copying and faulting in new pages, and
    // write again every scene that is as it was.
    std::unique_ptr<CSnapshotMemo> m_saveMemo;
    std::string m_location;
    std::string m_player;
    Quest::CQuestEngine m_questEngine;
    // Declared after the quest engine: delayed inventory work that outlives
    // nothing else still finds the engine while the inventories go.
    CInventory m_inventory{this};
    CMagicInventory m_magicInventory{this};
    THiddenObjects m_hiddenObjects;
    TFlags m_flags;
    TStrings m_strings;
    bool m_autosave = true;
    bool m_showTutorial = false;
    EDifficulty m_difficulty = EDifficulty::NORMAL;
    bool m_loadError = false;
    uint64_t m_serial = NextSerial();

    static uint64_t NextSerial();
    // Every change of a scene's flags or texts goes through here first.
    void SceneChanged(const GuidT<GUID_SCENE>& scene);
};

} // namespace Orv
