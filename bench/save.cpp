// Saving and reading the save file of a game (for each scene visited:
// identifiers, flags, texts and hidden objects; the large game has 2000
// scenes, the save pairs also run at 10, 1000 and 10,000), against nettle hashing the
// same bytes plus the same file work done with plain file calls: a
// temporary file written, flushed and renamed into place; or the file read
// back. A save is the game's own CSavedGame::Save with one change before
// each (a flag set, then cleared), so that every save writes; the first
// save pairs time a game's first save instead, after a game as large was let
// go (as at a change of player from a game at least as large; not a start's
// first save, nor one after a smaller game, whose memo has no storage, or too
// little, kept for it): the game read from its file (untimed), one change,
// then the save, which has no save of its own before it but copies the
// scenes' entries and the sets that are as they were read from the file just
// read (the memo the reader made of it), and writes the changed scene's anew.
// Every side first checks that it gives the game's file byte for byte (the bytes
// written, or the bytes read and their digest). The pairs run both sides in
// turn (Paired.h) on the process's CPU clock: the rows tools/bench.sh
// prints; the others give each side's time alone.
//
//   bench_save [--benchmark_filter=...]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <nettle/sha1.h>

#include "Paired.h"

#include "platform/Log.h"
#include "quest/SaveFile.h"
#include "quest/SavedGame.h"
#include "support/TempFolder.h"

namespace {

using Orv::GuidT;

// The scene whose flag each save changes: one of the game's, so that the
// flag cleared leaves the game as it was built.
const GuidT<Orv::GUID_SCENE> kChangedScene(0x5c000000, 0, 0, 0);

// The large game's scenes: the load rows' game.
constexpr int kLargeGame = 2000;

// The per-user folder, where the games save, and the logs, for the process.
struct TFolder {
    OrvTest::CTempDir dir{"orv_bench_save"};
    TFolder() {
        ::setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
        Orv::CreateLogFiles(dir.Path(), "AppLog.html", "QuestLog.html");
    }
};

struct TBench {
    std::unique_ptr<Orv::CSavedGame> game;
    std::string bytes;    // the game's whole file
    std::string changed;  // the file of the game with its changed flag set
    std::string path;     // the player's save file
    std::string folder;   // the per-user folder it is in
    std::string raw;      // the raw side's file
    std::string start;    // the game's file the first save pairs read it from

    // A game that visited the given number of scenes, saved as its own player.
    explicit TBench(int scenes) {
        static TFolder perUser;
        game.reset(new Orv::CSavedGame("Bench player " + std::to_string(scenes), Orv::EDifficulty::CHALLENGE));
        game->SetAutosave(false);
        auto& engine = game->GetQuestEngine();
        for (uint32_t i = 0; i < uint32_t(scenes); ++i) {
            const GuidT<Orv::GUID_SCENE> scene(0x5c000000 + i, i * 7, i * 13, i);
            engine.OnSceneVisited(scene);
            engine.OnItemFound(GuidT<Orv::GUID_INVENTORY_ITEM>(0x1e000000 + i, i, 0, i), false);
            engine.OnScriptObjectiveReached("objective number " + std::to_string(i));
            game->SetSceneFlag(scene, "door_open", true);
            game->SetSceneFlag(scene, "lamp_lit_" + std::to_string(i % 5), true);
            game->SetSceneString(scene, "completed", "objects " + std::to_string(i) + " of the set");
            game->SetSceneString(scene, "note", "a longer text with spaces, kept per scene");
            for (uint32_t k = 0; k < 5; ++k)
                game->GetHiddenObjects()[scene].push_back({GuidT<Orv::GUID_HIDDENOBJECT>(i, k, 0, 1), k % 2 == 0, true});
        }
        game->SetLastVisitedScene("kestra/hall");
        bytes = Orv::BuildSnapshot(*game);
        Change(true);
        changed = Orv::BuildSnapshot(*game);
        Change(false);
        path = Orv::CSavedGame::GetSaveFilePath(game->GetPlayer());
        folder = std::filesystem::path(path).parent_path().string();
        raw = folder + "/raw" + std::to_string(scenes) + ".prog";
        start = folder + "/start" + std::to_string(scenes) + ".prog";
    }
    // The change before a save.
    void Change(bool on) { game->SetSceneFlag(kChangedScene, "bench_change", on); }
    // The game's file with the change on or off.
    const std::string& File(bool on) const { return on ? changed : bytes; }
};

// The game of that many scenes, made on first use.
TBench& Bench(int scenes = kLargeGame) {
    static std::map<int, std::unique_ptr<TBench>> games;
    std::unique_ptr<TBench>& b = games[scenes];
    if (!b)
        b.reset(new TBench(scenes));
    return *b;
}

// The whole file at path; empty when it cannot be read.
std::string ReadAll(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[1 << 16];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.append(chunk, n);
        std::fclose(f);
    }
    return bytes;
}

// The save file's digest of bytes 20 to the end by nettle alone: its five
// result words, each least significant byte first.
void RawDigest(const char* archive, size_t size, uint8_t stored[SHA1_DIGEST_SIZE]) {
    sha1_ctx ctx;
    sha1_init(&ctx);
    sha1_update(&ctx, size, reinterpret_cast<const uint8_t*>(archive));
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&ctx, sizeof digest, digest);
    for (int word = 0; word < 5; ++word)
        for (int k = 0; k < 4; ++k)
            stored[4 * word + k] = digest[4 * word + 3 - k];
}

bool WriteAllTo(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// What a careful program does to replace a file: the digest, then the file
// written beside the old one, flushed, renamed over it and the folder flushed.
bool RawHashAndWrite(const std::string& bytes, const std::string& folder, const std::string& path) {
    uint8_t stored[SHA1_DIGEST_SIZE];
    RawDigest(bytes.data() + SHA1_DIGEST_SIZE, bytes.size() - SHA1_DIGEST_SIZE, stored);
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0644);
    const bool written = WriteAllTo(fd, reinterpret_cast<const char*>(stored), sizeof stored) &&
                         WriteAllTo(fd, bytes.data() + SHA1_DIGEST_SIZE, bytes.size() - SHA1_DIGEST_SIZE) &&
                         ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// The file work of a load: its size asked, the file read in one buffer by a
// plain read loop, closed; then the digest of the bytes after the stored one
// compared with it. The bytes read go to out when it is given.
bool RawReadAndHash(const std::string& path, std::string* out) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const size_t capacity = static_cast<size_t>(st.st_size) + 1;
    std::unique_ptr<char[]> data(new char[capacity]);
    size_t size = 0;
    for (;;) {
        const ssize_t n = ::read(fd, data.get() + size, capacity - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    if (size < SHA1_DIGEST_SIZE)
        return false;
    uint8_t stored[SHA1_DIGEST_SIZE];
    RawDigest(data.get() + SHA1_DIGEST_SIZE, size - SHA1_DIGEST_SIZE, stored);
    if (out)
        out->assign(data.get(), size);
    return std::memcmp(stored, data.get(), sizeof stored) == 0;
}

// One save of the game with its change flipped; on tells the flag's state.
void EngineSave(TBench& b, bool& on) {
    on = !on;
    b.Change(on);
    b.game->Save();
}

// The game saves while this lives; then it is as it was built, its file
// in place, and saves no more.
class CSaving {
public:
    explicit CSaving(TBench& b) : m_b(b) { b.game->SetAutosave(true); }
    ~CSaving() {
        m_b.Change(false);
        m_b.game->Save();
        m_b.game->SetAutosave(false);
    }

private:
    TBench& m_b;
};

// Every side checks, before it times anything, that it gives the game's
// file; otherwise the benchmark says why and times nothing.
bool EngineSaves(benchmark::State& state, TBench& b) {
    bool on = false;
    for (int i = 0; i < 2; ++i) {
        EngineSave(b, on);
        if (ReadAll(b.path) != b.File(on)) {
            state.SkipWithError("the saved file is not the game's bytes");
            return false;
        }
    }
    return true;
}

const std::string& RawPath(TBench& b) { return b.raw; }

// The raw side writes the same files as the engine's, the digest in front included.
bool RawSave(TBench& b, bool& on) {
    on = !on;
    return RawHashAndWrite(b.File(on), b.folder, RawPath(b));
}

bool RawWrites(benchmark::State& state, TBench& b) {
    bool on = false;
    for (int i = 0; i < 2; ++i)
        if (!RawSave(b, on) || ReadAll(RawPath(b)) != b.File(on)) {
            state.SkipWithError("the raw file is not the game's bytes");
            return false;
        }
    return true;
}

// The game's file in place, for the reading sides.
bool EngineReads(benchmark::State& state, TBench& b) {
    std::string error;
    Orv::WriteSnapshot(b.bytes, b.path, error);
    // The game read back writes the same bytes again.
    Orv::TSnapshotResult r = Orv::LoadSnapshot(b.path);
    if (r.game)
        r.game->SetAutosave(false);
    if (r.game && Orv::BuildSnapshot(*r.game) == b.bytes)
        return true;
    state.SkipWithError("the game read is not the game written");
    return false;
}

bool RawReads(benchmark::State& state, TBench& b) {
    std::string error;
    Orv::WriteSnapshot(b.bytes, b.path, error);
    std::string read;
    if (RawReadAndHash(b.path, &read) && read == b.bytes)
        return true;
    state.SkipWithError("the raw read is not the game's bytes, or its digest differs");
    return false;
}

void BM_Save(benchmark::State& state) {
    TBench& b = Bench();
    const CSaving saving(b);
    if (!EngineSaves(state, b))
        return;
    bool on = false;
    for (auto _ : state)
        EngineSave(b, on);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.bytes.size()));
}

void BM_RawHashAndWrite(benchmark::State& state) {
    TBench& b = Bench();
    if (!RawWrites(state, b))
        return;
    bool on = false;
    for (auto _ : state)
        if (!RawSave(b, on))
            state.SkipWithError("not written");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.bytes.size()));
}

void BM_LoadSnapshot(benchmark::State& state) {
    TBench& b = Bench();
    if (!EngineReads(state, b))
        return;
    for (auto _ : state) {
        Orv::TSnapshotResult r = Orv::LoadSnapshot(b.path);
        if (!r.game) {
            state.SkipWithError("not read");
            break;
        }
        // Freeing the loaded game is not loading it.
        state.PauseTiming();
        r.game->SetAutosave(false);
        r.game.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.bytes.size()));
}

void BM_RawReadAndHash(benchmark::State& state) {
    TBench& b = Bench();
    if (!RawReads(state, b))
        return;
    for (auto _ : state)
        if (!RawReadAndHash(b.path, nullptr)) {
            state.SkipWithError("not read");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.bytes.size()));
}

// The game of state.range(0) scenes.
void BM_SavePair(benchmark::State& state) {
    TBench& b = Bench(int(state.range(0)));
    const CSaving saving(b);
    if (!EngineSaves(state, b) || !RawWrites(state, b))
        return;
    bool engineOn = false, rawOn = false, written = true;
    OrvBench::TimePaired(
        state, [&] { EngineSave(b, engineOn); }, [&] { written = RawSave(b, rawOn) && written; });
    // The engine's last file is the game's; a save that failed says so in the log.
    if (!written || ReadAll(b.path) != b.File(engineOn))
        state.SkipWithError("a side did not write its file");
}

// The game as a start reads it: from its file, with the memo the reader made
// of that file (its bytes, where each scene entry spelt as the writer spells
// it lies in them, the hidden object lists and the sets of identifiers as
// read), from which its first save copies what is as it was read; then the
// change a first save writes. Null when it cannot be read.
std::unique_ptr<Orv::CSavedGame> Started(TBench& b) {
    std::unique_ptr<Orv::CSavedGame> game = std::move(Orv::LoadSnapshot(b.start).game);
    if (!game)
        return game;
    game->SetAutosave(true);
    game->SetSceneFlag(kChangedScene, "bench_change", true);
    return game;
}

// A game let go without a save (untimed).
void LetGo(std::unique_ptr<Orv::CSavedGame>& game) {
    if (game)
        game->SetAutosave(false);
    game.reset();
}

// The first save of a game of state.range(0) scenes after a game as large
// was let go, each time a game read afresh from the game's file (the one
// before let go first, untimed, as at a change of player from a game at least
// as large: the memo of the game read takes the storage the last one's saves
// built in, CSnapshotMemo); not a start's first save, nor one after a smaller
// game. The raw side writes the same file (the game with its change).
void BM_FirstSavePair(benchmark::State& state) {
    TBench& b = Bench(int(state.range(0)));
    std::string error;
    if (!Orv::WriteSnapshot(b.bytes, b.start, error)) {
        state.SkipWithError("the game's file was not written");
        return;
    }
    std::unique_ptr<Orv::CSavedGame> game = Started(b);
    // The check: a started game's first save writes the game's changed file.
    if (game)
        game->Save();
    if (!game || ReadAll(b.path) != b.File(true)) {
        LetGo(game);
        state.SkipWithError("the first save's file is not the game's bytes");
        return;
    }
    LetGo(game);
    bool rawOn = false;
    if (!RawWrites(state, b))
        return;
    bool written = true;
    game = Started(b);
    OrvBench::TimePaired(
        state,
        [&] {
            if (game)
                game->Save();
            written = game && written;
        },
        [&] {
            rawOn = false;
            written = RawSave(b, rawOn) && written;
        },
        [&] {
            LetGo(game);
            game = Started(b);
        });
    LetGo(game);
    if (!written || ReadAll(b.path) != b.File(true))
        state.SkipWithError("a side did not write its file");
    // The game's own file as it was built, for the other benchmarks.
    Orv::WriteSnapshot(b.bytes, b.path, error);
}

void BM_LoadPair(benchmark::State& state) {
    TBench& b = Bench();
    if (!EngineReads(state, b) || !RawReads(state, b))
        return;
    bool read = true;
    std::unique_ptr<Orv::CSavedGame> loaded;
    OrvBench::TimePaired(
        state,
        [&] {
            loaded = std::move(Orv::LoadSnapshot(b.path).game);
            read = loaded && read;
        },
        [&] { read = RawReadAndHash(b.path, nullptr) && read; },
        // Freeing the loaded game is not loading it.
        [&] {
            if (loaded)
                loaded->SetAutosave(false);
            loaded.reset();
        });
    if (!read)
        state.SkipWithError("a side did not read the file");
}

BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawHashAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadAndHash)->Unit(benchmark::kMillisecond);
// A write waits for the disk many times its CPU time: two seconds hold
// enough of them for a steady ratio.
BENCHMARK(BM_SavePair)
    ->Arg(10)->Arg(1000)->Arg(kLargeGame)->Arg(10000)
    ->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSavePair)
    ->Arg(10)->Arg(1000)->Arg(kLargeGame)->Arg(10000)
    ->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPair)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
