// Reading a resource archive of a few thousand files (tens of MB), against
// the same bytes read and decoded with liblzma directly; and opening the
// archive's index. Both reads are checked once to give every file's bytes
// as they were packed.
//
//   bench_archive [--benchmark_filter=...]
//
// The archive is written once per run by tools/pack-resources into a temp folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <lzma.h>

#include "Paired.h"
#include "platform/Log.h"
#include "resources/ResourceArchive.h"
#include "support/Process.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using Orv::Internal::CResourcePack;

namespace {

constexpr int kFiles = 3000;

struct TArchive {
    std::string path;
    std::vector<std::string> names;                  // every entry, as requested
    std::vector<CResourcePack::TFileEntry> entries;  // the same order
    uint64_t bytes = 0;                              // total unpacked size
    std::map<std::string, std::string> packed;       // entry name -> the bytes packed
};

std::string Text(std::mt19937& rng, size_t n) {
    static const char* const words[] = {"Widget", "uid", "texture", "x", "y", "scene", "alpha", "Animator",
                                        "0.5", "true", "KESTRA", "path", "sound", "quest", "item"};
    std::string s;
    while (s.size() < n) {
        s += "<";
        s += words[rng() % 15];
        s += " name=\"";
        s += words[rng() % 15];
        s += std::to_string(rng() % 1000);
        s += "\"/>\n";
    }
    s.resize(n);
    return s;
}

void Collect(const CResourcePack::TFolder& f, const std::string& prefix, TArchive& a) {
    for (const auto& [name, sub] : f.folders)
        Collect(*sub, prefix + name + "/", a);
    for (const auto& [name, e] : f.files) {
        a.names.push_back(prefix + name);
        a.entries.push_back(e);
        a.bytes += e.size;
    }
}

const TArchive& Archive() {
    static TArchive a = [] {
        Orv::CreateLogFiles("/dev", "null", "null");
        // Removed with everything in it when the program ends.
        static const OrvTest::CTempDir folder("orv-bench-archive");
        TArchive r;
        std::mt19937 rng(7);
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "src/loc" + std::to_string(i % 12) + "/scene" + std::to_string(i % 97) + "/f" +
                                     std::to_string(i) + (i % 5 == 0 ? ".png" : ".xml");
            std::string bytes;
            if (i % 5 == 0) { // incompressible, stored raw
                bytes.resize(2000 + rng() % 30000);
                for (auto& c : bytes)
                    c = static_cast<char>(rng());
            } else {
                bytes = Text(rng, 1000 + rng() % 16000);
            }
            folder.Write(name, bytes);
            r.packed["data/" + name.substr(4)] = bytes;
        }
        r.path = folder / "resources.bin";
        // The repository: $ORV_SOURCE_DIR, else the folder above this source file.
        const char* root = std::getenv("ORV_SOURCE_DIR");
        const std::string tool = (root && *root ? fs::path(root) : fs::path(__FILE__).parent_path().parent_path()) /
                                 "tools" / "pack-resources";
        OrvTest::RunProgram({tool, folder / "src", r.path});
        fs::remove_all(folder / "src");
        CResourcePack pack(r.path);
        Collect(pack.GetRoot(), "data/", r);
        return r;
    }();
    return a;
}

// One entry the raw way: one seek and read, a compressed one decoded by
// liblzma's LZMA-alone decoder into out (e.size bytes). False when the
// decoder fails.
bool RawEntry(std::ifstream& in, const CResourcePack::TFileEntry& e, std::vector<uint8_t>& stored, uint8_t* out) {
    in.seekg(e.offset);
    if (!e.compressed) {
        in.read(reinterpret_cast<char*>(out), e.size);
        return bool(in);
    }
    stored.resize(e.storedSize);
    in.read(reinterpret_cast<char*>(stored.data()), e.storedSize);
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&s, UINT64_MAX) != LZMA_OK)
        return false;
    s.next_in = stored.data();
    s.avail_in = stored.size();
    s.next_out = out;
    s.avail_out = e.size;
    while (lzma_code(&s, LZMA_FINISH) == LZMA_OK && s.avail_out) {
    }
    const bool done = s.avail_out == 0;
    lzma_end(&s);
    return done;
}

// Checked once: every entry, read through the pack and the raw way, is the
// bytes that were packed.
bool SameBytes() {
    static const bool same = [] {
        const TArchive& a = Archive();
        CResourcePack pack(a.path);
        std::ifstream in(a.path, std::ios::binary);
        std::vector<uint8_t> stored;
        if (a.names.size() != size_t(kFiles) || a.packed.size() != a.names.size())
            return false;
        for (size_t i = 0; i < a.names.size(); ++i) {
            auto want = a.packed.find(a.names[i]);
            Orv::TResourceBuffer buffer;
            int32_t size = 0;
            pack.GetResource(a.names[i], buffer, size);
            std::unique_ptr<uint8_t[]> raw(new uint8_t[a.entries[i].size + 1]);
            const bool ok = want != a.packed.end() && buffer && size_t(size) == want->second.size() &&
                            std::memcmp(buffer.get(), want->second.data(), want->second.size()) == 0 &&
                            a.entries[i].size == want->second.size() &&
                            RawEntry(in, a.entries[i], stored, raw.get()) &&
                            std::memcmp(raw.get(), want->second.data(), want->second.size()) == 0;
            if (!ok) {
                std::fprintf(stderr, "%s: not the bytes packed\n", a.names[i].c_str());
                return false;
            }
        }
        return true;
    }();
    return same;
}

// False, with the benchmark skipped, when the two reads do not give the
// bytes packed.
bool CheckedBytes(benchmark::State& state) {
    if (SameBytes())
        return true;
    state.SkipWithError("the pack's bytes and liblzma's differ from the files packed");
    return false;
}

// Every entry through the archive pack.
void ReadThroughPack(CResourcePack& pack, const TArchive& a) {
    for (const std::string& name : a.names) {
        Orv::TResourceBuffer buffer;
        int32_t size = 0;
        pack.GetResource(name, buffer, size);
        benchmark::DoNotOptimize(buffer.get());
    }
}

// The same bytes: one seek and read per entry, compressed ones decoded by
// liblzma's LZMA-alone decoder into a fresh buffer. False when one failed.
bool ReadDirect(std::ifstream& in, const TArchive& a, std::vector<uint8_t>& stored) {
    bool decoded = true;
    for (const auto& e : a.entries) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[e.size + 1]);
        decoded = RawEntry(in, e, stored, out.get()) && decoded;
        benchmark::DoNotOptimize(out.get());
    }
    return decoded;
}

void BM_ArchiveReadAll(benchmark::State& state) {
    if (!CheckedBytes(state))
        return;
    const TArchive& a = Archive();
    CResourcePack pack(a.path);
    for (auto _ : state)
        ReadThroughPack(pack, a);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * a.bytes));
    state.counters["files"] = static_cast<double>(a.names.size());
}

void BM_LzmaDirectReadAll(benchmark::State& state) {
    if (!CheckedBytes(state))
        return;
    const TArchive& a = Archive();
    std::ifstream in(a.path, std::ios::binary);
    std::vector<uint8_t> stored;
    bool decoded = true;
    for (auto _ : state)
        decoded = ReadDirect(in, a, stored) && decoded;
    if (!decoded)
        state.SkipWithError("decoder");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * a.bytes));
}

// Both reads in turn (Paired.h): the row tools/bench.sh prints.
void BM_ArchiveReadPair(benchmark::State& state) {
    if (!CheckedBytes(state))
        return;
    const TArchive& a = Archive();
    CResourcePack pack(a.path);
    std::ifstream in(a.path, std::ios::binary);
    std::vector<uint8_t> stored;
    bool decoded = true;
    OrvBench::TimePaired(
        state, [&] { ReadThroughPack(pack, a); }, [&] { decoded = ReadDirect(in, a, stored) && decoded; });
    if (!decoded)
        state.SkipWithError("decoder");
}

void BM_OpenIndex(benchmark::State& state) {
    const TArchive& a = Archive();
    for (auto _ : state) {
        CResourcePack pack(a.path);
        benchmark::DoNotOptimize(pack.GetRoot().folders.size());
    }
    state.counters["files"] = static_cast<double>(a.names.size());
}

BENCHMARK(BM_ArchiveReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzmaDirectReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveReadPair)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenIndex)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
