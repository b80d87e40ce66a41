#pragma once
// The save file: 20 bytes of SHA-1 over the rest of the file (the five
// result words, each least significant byte first), then the text archive
// of the saved game (header, format version 10, the game through a pointer).
//
//   std::string error;
//   const std::string file = Orv::BuildSnapshot(game);      // digest in front
//   if (!Orv::WriteSnapshot(file, path, error)) ...          // old file kept
//   Orv::TSnapshotResult r = Orv::LoadSnapshot(path);       // logs its own errors
//   if (r.status == Orv::ESnapshotStatus::OK) use(std::move(r.game));
//
// A save builds the file once in memory (files are numbers and texts),
// compares its digest with the one of the file it last wrote or read, and
// writes only a file that differs. Writing puts the bytes into a temporary
// file and renames it into place (fsync'ed, then the folder), so a failed or
// interrupted write leaves the previous file as it was.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "quest/SavedGame.h"

namespace Orv {

enum class ESnapshotStatus {
    OK,
    CANT_OPEN,      // missing or not readable
    CORRUPTED,      // the digest does not match the content
    INCOMPATIBLE,   // another format version of the saved game
    UNREADABLE,     // archive malformed, truncated, of a newer library, file under 20 bytes
};

struct TSnapshotResult {
    ESnapshotStatus status = ESnapshotStatus::CANT_OPEN;
    // Damaged or tampered with (as opposed to missing or of another version).
    bool corrupt = false;
    // The reason, as written to the application log.
    std::string error;
    std::unique_ptr<CSavedGame> game;
};

// The most inventory slots a saved game may hold: as many as an inventory
// takes. The interface builds one widget per slot at every start; a file
// with more slots is a damaged one (UNREADABLE), kept aside like any other.
constexpr size_t kMaxInventorySlots = CInventory::kMaxSlots;

// The largest save file: the reader reads no larger one (a file the game did
// not write, or one that grows while it is read), and WriteSnapshot writes
// none, so that whatever a save writes is read back. A game of hundreds of
// thousands of scenes' texts writes some tens of megabytes.
constexpr uint64_t kMaxSnapshotSize = uint64_t(256) << 20;

// The whole file of game: the digest (its first 20 bytes), then the archive.
// Equal digests, equal files.
std::string BuildSnapshot(CSavedGame& game);
// The same file built into file, whose bytes it replaces: it is written in
// place into the storage file already has, so a buffer kept from one save
// to the next (CSavedGame::Save) is neither grown, copied nor touched
// afresh once it has held the game's file.
void BuildSnapshot(CSavedGame& game, std::string& file);

// What a save built, kept by a game for its next save (CSavedGame::Save):
// the file, and for each entry of the scenes' flags, hidden objects and
// texts the value it had and where its bytes lie in that file. Build writes
// an entry whose value is the same again by copying those bytes instead of
// its tokens; in a large game most scenes are as they were at the last
// save. A game read from a file (LoadSnapshot) gets a memo of that file
// (the reader notes where the entries it read lie, each whose bytes are
// the writer's own), so that its first save copies from the file it was
// read from. A hidden object list (handed out to be changed in place) is compared
// with the one the memo keeps; flags and texts change only through the
// game, which marks their scene: either way the file is the one
// BuildSnapshot gives. A memo let go (its game freed, or switched off by
// SetAutosave(false), as a change of player does to the game it retires
// before it reads the next) leaves its storage (its files' and its notes'
// blocks, emptied) to the next memo made, so that the reader reads the next
// game's file, and its first save builds, in pages the process has already
// touched rather than in blocks the allocator may give anew, as far as the
// storage kept reaches (a smaller game's leaves the rest to be made; at a
// start there is none). One memo's
// storage is kept at a time, until the next memo is made, and only up to
// 32 MiB (a game of ten thousand scenes leaves about a third of that): a
// larger game's storage goes with it.
class CSnapshotMemo {
public:
    CSnapshotMemo();
    ~CSnapshotMemo();
    CSnapshotMemo(const CSnapshotMemo&) = delete;
    CSnapshotMemo& operator=(const CSnapshotMemo&) = delete;

    // BuildSnapshot's file of game, built in storage of the memo's own
    // (kept from save to save); it stays as it is until the next Build.
    const std::string& Build(CSavedGame& game);
    // The game marks each scene whose flags or texts it changes (the
    // only ways they change): such a scene's entries are written anew.
    void SceneChanged(const GuidT<GUID_SCENE>& scene);
    // The size of the file the game was read from: the first build makes
    // its storage about that large at once, where it would otherwise grow
    // it step by step, copying what it wrote each time it doubles.
    void Reserve(size_t bytes);

    struct TState;

private:
    // The reader makes a game's first memo, of the file it reads.
    friend TSnapshotResult LoadSnapshot(const std::string& path);

    std::unique_ptr<TState> m_state;
};

// Puts a file that BuildSnapshot made at path atomically; false with the
// system's reason, or, for a file larger than kMaxSnapshotSize, with that
// reason and nothing written: the file at path stays as it was.
bool WriteSnapshot(const std::string& snapshot, const std::string& path, std::string& error);
// Reads the file, writes the error entry of a failure to the application
// log, and runs the quest engine's OnLoaded on a game that was read; the
// game then knows that this file holds it (CSavedGame::NoteSavedFile).
TSnapshotResult LoadSnapshot(const std::string& path);
// The archive part alone (the bytes after the digest); logs nothing and
// runs nothing. The game it returns never writes a file (autosave off).
TSnapshotResult ReadSnapshotArchive(const char* data, size_t size);

} // namespace Orv
