#pragma once
// Shared helpers of the resource tests: a temp folder with the log captured
// in a file, an application stand-in that hands out a resource pack, the
// packing tool, and a generator of archives with arbitrary (also broken)
// index fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <lzma.h>

#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "support/FakeApplication.h"
#include "support/FolderTest.h"
#include "support/Process.h"
#include "support/TempFolder.h"

namespace OrvTest {

namespace fs = std::filesystem;

// Runs tools/pack-resources; answers its exit code. What the tool prints is
// shown only when it fails.
inline int RunPackTool(const fs::path& source, const fs::path& output) {
    fs::create_directories(output.parent_path());
    std::string printed;
    const int code = RunProgram({std::string(ORV_SOURCE_DIR) + "/tools/pack-resources", source.string(),
                                 output.string()},
                                &printed);
    if (code != 0)
        std::cerr << printed;
    return code;
}

// A temp folder that is also the current folder, with the application log
// written into it.
class CResourceTest : public CFolderTest {
protected:
    CResourceTest() : CFolderTest("orv-res") {}
};

// LZMA-alone bytes (5 property bytes, 8-byte size, stream with end marker).
inline std::string LzmaAlone(const std::string& data) {
    lzma_options_lzma opt;
    lzma_lzma_preset(&opt, 6);
    opt.dict_size = 1 << 16;
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&s, &opt) != LZMA_OK)
        return std::string();
    std::string out(data.size() + data.size() / 2 + 1024, '\0');
    s.next_in = reinterpret_cast<const uint8_t*>(data.data());
    s.avail_in = data.size();
    s.next_out = reinterpret_cast<uint8_t*>(&out[0]);
    s.avail_out = out.size();
    lzma_ret r;
    do {
        r = lzma_code(&s, LZMA_FINISH);
    } while (r == LZMA_OK);
    out.resize(s.total_out);
    lzma_end(&s);
    return r == LZMA_STREAM_END ? out : std::string();
}

// Writes archives field by field, sound or not.
class CArchiveGenerator {
public:
    struct TFile {
        std::string name;
        uint32_t offset = 0, stored = 0, size = 0;
        uint8_t compressed = 0;
    };
    struct TFolder {
        std::string name;
        std::vector<TFolder> folders;
        std::vector<TFile> files;
        TFolder& Folder(const std::string& n) {
            folders.push_back(TFolder{n, {}, {}});
            return folders.back();
        }
    };

    CArchiveGenerator() : m_bytes(4, '\0') { m_root.name = "data"; }

    TFolder& Root() { return m_root; }

    // Appends entry data; answers its offset.
    uint32_t AddData(const std::string& bytes) {
        const auto offset = static_cast<uint32_t>(m_bytes.size());
        m_bytes += bytes;
        return offset;
    }
    // A sound raw entry.
    TFile Raw(const std::string& name, const std::string& bytes) {
        TFile f{name, AddData(bytes), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()), 0};
        return f;
    }
    // A sound compressed entry.
    TFile Packed(const std::string& name, const std::string& bytes) {
        const std::string z = LzmaAlone(bytes);
        TFile f{name, AddData(z), static_cast<uint32_t>(z.size()), static_cast<uint32_t>(bytes.size()), 1};
        return f;
    }

    // The whole archive: data, then the index, with its position in front.
    // indexPosition overrides the stored position; cut drops bytes at the end.
    std::string Build(int64_t indexPosition = -1, size_t cut = 0) const {
        std::string out = m_bytes;
        const auto pos = static_cast<uint32_t>(out.size());
        WriteFolder(out, m_root);
        const uint32_t stored = indexPosition < 0 ? pos : static_cast<uint32_t>(indexPosition);
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<char>((stored >> (8 * i)) & 0xFF);
        out.resize(out.size() - std::min(cut, out.size()));
        return out;
    }

private:
    static void U16(std::string& o, uint16_t v) {
        o += static_cast<char>(v & 0xFF);
        o += static_cast<char>(v >> 8);
    }
    static void U32(std::string& o, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            o += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    static void WriteFolder(std::string& o, const TFolder& f) {
        o += static_cast<char>(f.name.size());
        o += f.name;
        U16(o, static_cast<uint16_t>(f.folders.size()));
        U16(o, static_cast<uint16_t>(f.files.size()));
        for (const auto& sub : f.folders)
            WriteFolder(o, sub);
        for (const auto& file : f.files) {
            o += static_cast<char>(file.name.size());
            o += file.name;
            U32(o, file.offset);
            U32(o, file.stored);
            U32(o, file.size);
            o += static_cast<char>(file.compressed);
        }
    }

    std::string m_bytes;
    TFolder m_root;
};

} // namespace OrvTest
