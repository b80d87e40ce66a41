#pragma once
// Shared helpers of the resource tests: a temp folder, a log captured in a
// file, an application stand-in that hands out a resource pack, the packing
// tool, and a generator of archives with arbitrary (also broken) index fields.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <lzma.h>

#include "FakeApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"

namespace OrvTest {

namespace fs = std::filesystem;

inline std::string ReadFileBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void WriteFileBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs tools/pack-resources; answers its exit code.
inline int RunPackTool(const fs::path& source, const fs::path& output) {
    const std::string tool = std::string(ORV_SOURCE_DIR) + "/tools/pack-resources";
    fs::create_directories(output.parent_path());
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            dup2(devnull, STDOUT_FILENO);
        execl(tool.c_str(), tool.c_str(), source.c_str(), output.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One log line as written: whether it is an error entry, and its text.
struct TLogLine {
    bool error = false;
    std::string text;
};

// A temp folder that is also the current folder, with the application log
// written into it.
class CResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldCwd = fs::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() /
                ("orv-res-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "log");
        fs::current_path(m_dir);
        Orv::CreateLogFiles((m_dir / "log").string(), "AppLog.html", "QuestLog.html");
    }
    void TearDown() override {
        Orv::DestroyLogFiles();
        fs::current_path(m_oldCwd);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // Every line of the application log so far.
    std::vector<TLogLine> LogLines() const {
        Orv::GetAppLog(); // ends the open line
        const std::string html = ReadFileBytes(m_dir / "log" / "AppLog.html");
        static const std::regex stamp("[A-Z][a-z]{2}, \\d\\d:\\d\\d:\\d\\d:  ");
        std::vector<TLogLine> lines;
        std::istringstream in(html);
        std::string raw;
        while (std::getline(in, raw)) {
            std::smatch m;
            if (!std::regex_search(raw, m, stamp))
                continue;
            TLogLine line;
            line.error = raw.find("[ERROR] ") != std::string::npos;
            line.text = Unescape(m.suffix().str());
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> r;
        for (const auto& l : LogLines())
            if (l.error)
                r.push_back(l.text);
        return r;
    }
    std::vector<std::string> Infos() const {
        std::vector<std::string> r;
        for (const auto& l : LogLines())
            if (!l.error)
                r.push_back(l.text);
        return r;
    }
    bool HasInfo(const std::string& text) const {
        for (const auto& l : Infos())
            if (l == text)
                return true;
        return false;
    }
    // Forgets what was logged so far.
    void ClearLog() {
        Orv::DestroyLogFiles();
        Orv::CreateLogFiles((m_dir / "log").string(), "AppLog.html", "QuestLog.html");
    }

    static std::string Unescape(std::string s) {
        const std::pair<const char*, const char*> table[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
        for (const auto& [from, to] : table) {
            size_t pos = 0;
            while ((pos = s.find(from, pos)) != std::string::npos) {
                s.replace(pos, std::strlen(from), to);
                pos += std::strlen(to);
            }
        }
        return s;
    }

    fs::path m_oldCwd;
    fs::path m_dir;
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
