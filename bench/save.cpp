// Writing and reading the save file of a large game (thousands of
// identifiers, flags, texts and hidden objects), against nettle hashing the
// same bytes plus the same file work: a temporary file written, flushed and
// renamed into place; or the file read back.
//
//   bench_save [--benchmark_filter=...]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/Log.h"
#include "platform/OS.h"
#include "quest/SaveFile.h"
#include "quest/SavedGame.h"
#include "quest/Sha1.h"
#include "support/TempFolder.h"

namespace {

using Orv::GuidT;

struct TBench {
    OrvTest::CTempDir dir{"orv_bench_save"};
    std::unique_ptr<Orv::CSavedGame> game;
    std::string bytes;  // the game's whole file
    std::string path;

    TBench() {
        Orv::CreateLogFiles(dir.Path(), "AppLog.html", "QuestLog.html");
        game.reset(new Orv::CSavedGame("Bench player", Orv::EDifficulty::CHALLENGE));
        game->SetAutosave(false);
        auto& engine = game->GetQuestEngine();
        for (uint32_t i = 0; i < 2000; ++i) {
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
        path = dir.Path() + "/Bench player.prog";
    }
};

TBench& Bench() {
    static TBench bench;
    return bench;
}

void BM_WriteSnapshot(benchmark::State& state) {
    TBench& b = Bench();
    std::string error;
    for (auto _ : state)
        if (!Orv::WriteSnapshot(*b.game, b.path, error))
            state.SkipWithError(error.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.bytes.size()));
}

void BM_RawHashAndWrite(benchmark::State& state) {
    TBench& b = Bench();
    std::string error;
    const std::string raw = b.dir.Path() + "/raw.prog";
    for (auto _ : state) {
        const auto words = Orv::Internal::Sha1Digest(b.bytes.data() + 20, b.bytes.size() - 20);
        benchmark::DoNotOptimize(words);
        if (!Orv::OS::WriteFileAtomic(raw, b.bytes, error))
            state.SkipWithError(error.c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.bytes.size()));
}

void BM_LoadSnapshot(benchmark::State& state) {
    TBench& b = Bench();
    std::string error;
    Orv::WriteSnapshot(*b.game, b.path, error);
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

// The file work of a load: its size asked, the file read in one buffer by a
// plain read loop, closed; then the digest of the bytes after the stored one.
void BM_RawReadAndHash(benchmark::State& state) {
    TBench& b = Bench();
    std::string error;
    Orv::WriteSnapshot(*b.game, b.path, error);
    for (auto _ : state) {
        struct stat st;
        if (::stat(b.path.c_str(), &st) != 0) {
            state.SkipWithError("no file");
            break;
        }
        const int fd = ::open(b.path.c_str(), O_RDONLY | O_CLOEXEC);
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
        if (size < 20) {
            state.SkipWithError("short file");
            break;
        }
        const auto words = Orv::Internal::Sha1Digest(data.get() + 20, size - 20);
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.bytes.size()));
}

BENCHMARK(BM_WriteSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawHashAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadAndHash)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
