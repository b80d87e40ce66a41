#pragma once
// The archive pack over "data/resources.bin".
//
// File layout (little-endian, no magic): u32 index position (never 0), entry
// data, then at the index position the root folder record:
//   folder: u8 name length, name, u16 subfolder count, u16 file count,
//           the subfolder records, then the file records
//   file:   u8 name length, name, u32 data offset, u32 stored size,
//           u32 size, u8 compressed
// A compressed entry holds 5 LZMA property bytes, an 8-byte size (unused) and
// a raw LZMA stream. Names are stored lower-case; the root stands for "data".
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "resources/ResourcePack.h"

namespace Orv {
namespace Internal {

class CResourcePack : public IResourcePack {
public:
    // Folders below this level are not allowed (the root is level 0).
    static constexpr int MAX_FOLDER_LEVEL = 10;
    // Bytes in front of the LZMA stream of a compressed entry.
    static constexpr uint32_t LZMA_HEADER_SIZE = 13;
    // The most bytes one byte of LZMA stream can decode to. The cheapest
    // output is a repeated match of the longest length (273 bytes): 14
    // binary decisions, none of which costs less than -log2(2017/2048), about
    // 0.022 bits, at the coder's most certain probability; so a stream byte
    // holds at most about 7100 bytes of output. A compressed entry that
    // declares more than its stream can hold, and more than
    // LZMA_ALWAYS_TRIED, is broken; a smaller one goes to the decoder, which
    // tells what is wrong with a cut or damaged stream.
    static constexpr uint64_t LZMA_MAX_RATIO = 7168;
    static constexpr uint64_t LZMA_ALWAYS_TRIED = 64 * 1024;

    struct TFileEntry {
        std::string name;
        uint32_t offset = 0;
        uint32_t storedSize = 0;
        uint32_t size = 0;
        bool compressed = false;
    };

    struct TFolder {
        std::string name;
        std::map<std::string, std::unique_ptr<TFolder>> folders;
        std::map<std::string, TFileEntry> files;
        TFolder* parent = nullptr;
    };

    explicit CResourcePack(const std::string& archivePath);
    ~CResourcePack() override;

    void Open(const std::string& archivePath) override;
    void GetResource(const TPathTemplate& path, TResourceBuffer& buffer, int32_t& size) override;
    std::string GetResourceAsString(const TPathTemplate& path) override;
    bool FileExists(const TPathTemplate& path) override;
    bool DirectoryExists(const TPathTemplate& path) override;
    // A stored entry's first bytes are read alone; a packed entry's stream
    // is unpacked only as far as those bytes.
    void GetResourceHead(const TPathTemplate& path, uint32_t maxBytes, TResourceBuffer& buffer,
                         int32_t& size) override;
    std::string LocalizeResourceName(const TPathTemplate& path) override;
    bool ListFolders(const TPathTemplate& folder, std::set<std::string>& names) override;
    bool ListFiles(const TPathTemplate& folder, std::set<std::string>& names) override;

    // Lookup: the request is lower-cased, split at "/" and "\", a leading
    // "data" part is dropped and the tree is walked.
    const TFileEntry* FindEntry(const std::string& path) const;
    const TFolder* FindFolder(const std::string& path) const;

    bool IsOpen() const { return m_stream.is_open(); }
    const TFolder& GetRoot() const { return m_root; }

    // Parses the index held in [data, data + length), which starts at the
    // root folder record. Every record must lie inside the bytes and no folder
    // may be deeper than MAX_FOLDER_LEVEL. On failure root is left empty and
    // error names the fault.
    static bool ReadIndex(const unsigned char* data, size_t length, TFolder& root, std::string& error);

    // Checks an entry against the archive's length and, when compressed, its
    // size against what its stored stream can decode to; empty when it is
    // sound, otherwise the fault. Nothing is allocated for a broken entry.
    static std::string CheckEntry(const TFileEntry& entry, uint64_t archiveLength);

    // Decodes a raw LZMA1 stream with the 5 property bytes of the LZMA-alone
    // layout into out (capacity bytes at most). Answers the number of bytes
    // produced, or -1 with error set ("SZ_ERROR_DATA", ...). A stream that
    // ends (end marker) before capacity gives the shorter size.
    static int64_t DecodeLzma(const unsigned char* props, const unsigned char* stream,
                              size_t streamLength, unsigned char* out, size_t capacity,
                              std::string& error);

private:
    struct TWalk;
    bool Walk(const std::string& path, TWalk& walk) const;

    TFolder m_root;
    std::ifstream m_stream;
    std::string m_path;
    uint64_t m_length = 0;
};

} // namespace Internal
} // namespace Orv
