/*
 * Opens one archive file, turns its index into a tree of folders and files, and serves entries
 * from it. A request for bytes is first mapped to a localised name, looked up in the tree and
 * checked against the archive's length; then its bytes are read and, if compressed, decoded. The
 * index stays in memory, while entry data is read on demand from the stream that Open leaves open.
 * Reads share that stream and its position, so they seek first and must not run at the same time.
 */
#include "resources/ResourceArchive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <vector>

#include <lzma.h>

#include "platform/Halt.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace Orv {
namespace Internal {

namespace {

std::string LowerLang() { return AsciiLower(GetLang()); }

// Bounds-checked little-endian reader over the index bytes.
class CIndexReader {
public:
    CIndexReader(const unsigned char* data, size_t length) : m_data(data), m_length(length) {}

    // Compares against what is left instead of adding n to the position, so a large n can't wrap
    // around; the position never passes the length, which keeps the subtraction valid. On failure
    // the position stays put. The pointer handed out leads into the caller's index bytes, so it
    // lasts as long as they do.
    bool Bytes(size_t n, const unsigned char*& out) {
        if (m_length - m_pos < n)
            return false;
        out = m_data + m_pos;
        m_pos += n;
        return true;
    }
    bool U8(uint8_t& v) {
        const unsigned char* p;
        if (!Bytes(1, p))
            return false;
        v = p[0];
        return true;
    }
    bool U16(uint16_t& v) {
        const unsigned char* p;
        if (!Bytes(2, p))
            return false;
        v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        return true;
    }
    bool U32(uint32_t& v) {
        const unsigned char* p;
        if (!Bytes(4, p))
            return false;
        // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not
        // fit a signed int.
        v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
            (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        return true;
    }
    bool Name(std::string& name) {
        uint8_t n;
        const unsigned char* p;
        if (!U8(n) || !Bytes(n, p))
            return false;
        name.assign(reinterpret_cast<const char*>(p), n);
        return true;
    }

private:
    const unsigned char* m_data;
    size_t m_length;
    size_t m_pos = 0;
};

// Reads one folder record and, by recursion, what lies below it. Records have no positions of
// their own, so they must be consumed in the exact order they are stored. On failure the folder
// may be half filled; ReadIndex empties the whole tree then.
bool ReadFolder(CIndexReader& in, CResourcePack::TFolder& folder, int level, std::string& error) {
    // Bounds the recursion whatever the index says: level 10 is still accepted, level 11 is
    // refused before its record is read.
    if (level > CResourcePack::MAX_FOLDER_LEVEL) {
        error = "folders nested deeper than " + std::to_string(CResourcePack::MAX_FOLDER_LEVEL) + " levels";
        return false;
    }
    uint16_t folderCount = 0, fileCount = 0;
    if (!in.Name(folder.name) || !in.U16(folderCount) || !in.U16(fileCount)) {
        error = "truncated index";
        return false;
    }
    for (unsigned i = 0; i < folderCount; ++i) {
        auto sub = std::make_unique<CResourcePack::TFolder>();
        if (!ReadFolder(in, *sub, level + 1, error))
            return false;
        // The sub-folder lives on the heap, so its address, which its own children hold as their
        // parent, survives the move into the map.
        sub->parent = &folder;
        std::string name = sub->name;
        folder.folders[name] = std::move(sub); // a repeated name replaces the earlier record
    }
    for (unsigned i = 0; i < fileCount; ++i) {
        CResourcePack::TFileEntry e;
        uint8_t compressed = 0;
        if (!in.Name(e.name) || !in.U32(e.offset) || !in.U32(e.storedSize) || !in.U32(e.size) ||
            !in.U8(compressed)) {
            error = "truncated index";
            return false;
        }
        e.compressed = compressed != 0;
        std::string name = e.name;
        folder.files[name] = std::move(e);
    }
    return true;
}

// The parts of a request: lower-cased, split at "/" and "\" (empty parts kept),
// a leading "data" dropped.
std::vector<std::string> SplitRequest(const std::string& path) {
    // Starts with one empty part so that back() is valid from the first character.
    // "Data\Gui/A.png" gives "data", "gui", "a.png", and the first is then dropped.
    std::vector<std::string> parts(1);
    for (char c : AsciiLower(path)) {
        if (c == '/' || c == '\\')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    // A request for just "data" leaves no parts, which Walk answers with the root.
    if (parts.front() == "data")
        parts.erase(parts.begin());
    return parts;
}

// Turns liblzma's codes into the error names of the LZMA SDK, which end up in the log.
// LZMA_BUF_ERROR means here that the input ran out early.
const char* LzmaErrorName(lzma_ret r) {
    switch (r) {
    case LZMA_MEM_ERROR:
    case LZMA_MEMLIMIT_ERROR:
        return "SZ_ERROR_MEM";
    case LZMA_OPTIONS_ERROR:
    case LZMA_FORMAT_ERROR:
        return "SZ_ERROR_UNSUPPORTED";
    case LZMA_BUF_ERROR:
        return "SZ_ERROR_INPUT_EOF";
    default:
        return "SZ_ERROR_DATA";
    }
}

} // namespace

struct CResourcePack::TWalk {
    const TFolder* folder = nullptr;
    const TFileEntry* file = nullptr; // the entry a part named, if the walk stopped at one
};

CResourcePack::CResourcePack(const std::string& archivePath) {
    Open(archivePath);
    GetAppLog() << "ResPack Localization: Edition=std; Lang=" << GetLang();
}

CResourcePack::~CResourcePack() = default;

// Does nothing while an archive is open, so entry pointers from the lookups stay valid. After a
// failed attempt the stream is closed, and a later call may try again.
void CResourcePack::Open(const std::string& archivePath) {
    if (m_stream.is_open())
        return;
    std::string path = archivePath;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    GetAppLog() << "[ResPack] opening " << path;
    m_path = path;
    // Cleared before the attempt, so that after a failure no file is found and no old length is
    // left for CheckEntry.
    m_root = TFolder();
    m_length = 0;

    m_stream.clear();
    // A folder opens as a stream here; it is no archive either.
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec))
        m_stream.open(path, std::ios::in | std::ios::binary);
    if (!m_stream.is_open()) {
        GetAppLog().BeginError() << "Can't open pack " << path;
        return;
    }
    m_stream.seekg(0, std::ios::end);
    const std::streamoff end = m_stream.tellg();
    m_stream.seekg(0, std::ios::beg);
    const uint64_t length = end > 0 ? static_cast<uint64_t>(end) : 0;

    auto refuse = [&](const std::string& why) {
        GetAppLog().BeginError() << "[ResPack] Broken pack file (" << why << ") " << path;
        m_root = TFolder();
        m_stream.close();
    };

    unsigned char head[4];
    if (length < 4 || !m_stream.read(reinterpret_cast<char*>(head), 4)) {
        refuse("no index position");
        return;
    }
    uint32_t indexPos = 0;
    CIndexReader(head, sizeof head).U32(indexPos);
    if (indexPos == 0)
        HaltAtStartup("[ResPack] Broken pack file (zero index position) " + path);
    if (indexPos >= length) {
        refuse("index position past the end");
        return;
    }
    // The index is taken to run to the end of the file: with a length of 1000 and a position of
    // 900 it has 100 bytes. The check above guarantees at least one.
    std::vector<unsigned char> index(static_cast<size_t>(length - indexPos));
    m_stream.seekg(indexPos);
    if (!m_stream.read(reinterpret_cast<char*>(index.data()), static_cast<std::streamsize>(index.size()))) {
        refuse("short read of the index");
        return;
    }
    std::string error;
    if (!ReadIndex(index.data(), index.size(), m_root, error)) {
        refuse(error);
        return;
    }
    m_length = length;
    GetAppLog() << "[ResPack] Folder entries loaded successfully";
    GetAppLog() << "[ResPack] Respack opened successfully";
}

bool CResourcePack::ReadIndex(const unsigned char* data, size_t length, TFolder& root, std::string& error) {
    CIndexReader in(data, length);
    root = TFolder();
    // The tree is built in place because the top folders keep root's address as their parent;
    // moving root afterwards would leave those pointers on the old object. Bytes after the root
    // record are ignored.
    if (!ReadFolder(in, root, 0, error)) {
        root = TFolder();
        return false;
    }
    return true;
}

// The order of the tests matters, as the later ones rely on the earlier. For the last one, 23
// stored bytes leave 10 of stream, which may decode to 71680 bytes at most: a size of 80000 is
// refused, while 60000 passes because it is below LZMA_ALWAYS_TRIED.
std::string CResourcePack::CheckEntry(const TFileEntry& e, uint64_t archiveLength) {
    // The size is handed out as a signed 32-bit value and gets a terminating byte.
    if (e.size >= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        return "size too large";
    // An uncompressed entry is measured by its size; its stored size is not looked at.
    const uint64_t stored = e.compressed ? e.storedSize : e.size;
    // Must come before the ratio test, whose unsigned subtraction of the header size would wrap
    // for a smaller value.
    if (e.compressed && e.storedSize < LZMA_HEADER_SIZE)
        return "stored size below the LZMA header";
    // Added in 64 bits: offset 0xFFFFFFF0 plus 0x20 bytes would wrap to 0x10 in 32. Data ending
    // exactly at the archive's length is accepted.
    if (static_cast<uint64_t>(e.offset) + stored > archiveLength)
        return "data past the end of the archive";
    // Checked before the whole size is allocated: a few stored bytes must
    // not claim gigabytes.
    if (e.compressed && e.size > LZMA_ALWAYS_TRIED &&
        e.size > (static_cast<uint64_t>(e.storedSize) - LZMA_HEADER_SIZE) * LZMA_MAX_RATIO)
        return "size beyond what its stored bytes can decode to";
    return std::string();
}

// Sets up a raw decoder from the property bytes, then runs it until the output is full, the stream
// ends or an error comes up. On an error, out may already hold some decoded bytes. A capacity of 0
// answers 0 without looking at the stream.
int64_t CResourcePack::DecodeLzma(const unsigned char* props, const unsigned char* stream,
                                  size_t streamLength, unsigned char* out, size_t capacity,
                                  std::string& error) {
    if (capacity == 0)
        return 0;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    // Allocates the options with malloc, as no allocator is given, so they are freed by hand once
    // the decoder is set up. Failures other than lack of memory are reported as unsupported
    // properties.
    lzma_ret r = lzma_properties_decode(&filters[0], nullptr, props, 5);
    if (r != LZMA_OK) {
        error = LzmaErrorName(r == LZMA_MEM_ERROR ? r : LZMA_OPTIONS_ERROR);
        return -1;
    }
    // No match can reach back past the start of the output, so a dictionary
    // larger than the output is never needed.
    auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
    // The capacity is below a 32-bit value here, so the cast loses nothing. An output of 100 bytes
    // gets the library's minimum instead.
    if (options->dict_size > capacity)
        options->dict_size = static_cast<uint32_t>(capacity < LZMA_DICT_SIZE_MIN ? LZMA_DICT_SIZE_MIN : capacity);

    lzma_stream s = LZMA_STREAM_INIT;
    r = lzma_raw_decoder(&s, filters);
    free(filters[0].options);
    if (r != LZMA_OK) {
        error = LzmaErrorName(r);
        lzma_end(&s);
        return -1;
    }
    s.next_in = stream;
    s.avail_in = streamLength;
    s.next_out = out;
    s.avail_out = capacity;
    int64_t produced = -1;
    for (;;) {
        // All input is at hand; liblzma answers LZMA_BUF_ERROR once it can
        // make no more progress (input ended without an end marker).
        r = lzma_code(&s, LZMA_FINISH);
        // A full output counts as success even without an end marker. GetResourceHead depends on
        // this, as it stops in the middle of a stream. Bytes of input left over are not examined.
        if (r == LZMA_STREAM_END || (r == LZMA_OK && s.avail_out == 0)) {
            produced = static_cast<int64_t>(s.total_out);
            break;
        }
        if (r != LZMA_OK) {
            error = LzmaErrorName(r);
            break;
        }
    }
    lzma_end(&s);
    return produced;
}

// Follows the parts down from the root. A folder wins over a file of the same name, and the first
// file met ends the walk, so parts after it are not looked at. An unknown part fails the walk and
// leaves the result untouched.
bool CResourcePack::Walk(const std::string& path, TWalk& walk) const {
    const std::vector<std::string> parts = SplitRequest(path);
    const TFolder* folder = &m_root;
    for (size_t i = 0; i < parts.size(); ++i) {
        auto sub = folder->folders.find(parts[i]);
        if (sub != folder->folders.end()) {
            folder = sub->second.get();
            continue;
        }
        auto file = folder->files.find(parts[i]);
        if (file != folder->files.end()) {
            walk.folder = folder;
            walk.file = &file->second;
            return true;
        }
        return false;
    }
    walk.folder = folder;
    return true;
}

// Null when the path is unknown or leads to a folder.
const CResourcePack::TFileEntry* CResourcePack::FindEntry(const std::string& path) const {
    TWalk walk;
    return Walk(path, walk) ? walk.file : nullptr;
}

// For a path that stops at a file, this is the folder holding that file.
const CResourcePack::TFolder* CResourcePack::FindFolder(const std::string& path) const {
    TWalk walk;
    return Walk(path, walk) ? walk.folder : nullptr;
}

std::string CResourcePack::LocalizeResourceName(const TPathTemplate& path) {
    static const char* const texts[4] = {
        "ResPack::LocalizeResourceName - changed EDITION.LNG ",
        "ResPack::LocalizeResourceName - changed EDITION.LNG ",
        "ResPack::LocalizeResourceName - changed EDITION.* ",
        "ResPack::LocalizeResourceName - changed *.LNG ",
    };
    // The candidates run from the most specific to the least, and the first one in the index wins.
    // The texts above are matched to them by position, so both orders must change together.
    // Without a match the plain path comes back, whether or not it exists.
    const TLocalizedCandidates c = MakeLocalizedCandidates(path.GetString(), GetPlatformName(), LowerLang());
    for (int i = 0; i < 4; ++i) {
        if (FindEntry(c.candidates[i])) {
            GetAppLog() << texts[i] << c.candidates[i];
            return c.candidates[i];
        }
    }
    return path.GetString();
}

void CResourcePack::GetResource(const TPathTemplate& path, TResourceBuffer& buffer, int32_t& size) {
    size = 0;
    const TFileEntry* entry = FindEntry(LocalizeResourceName(path));
    if (!entry) {
        GetAppLog().BeginError() << "ResPack::GetResource: File entry not found - " << path.GetString();
        buffer.reset();
        return;
    }
    const std::string fault = CheckEntry(*entry, m_length);
    if (!fault.empty()) {
        GetAppLog().BeginError() << "ResPack::GetResource: Broken entry (" << fault << ") - " << path.GetString();
        buffer.reset();
        return;
    }
    const size_t full = entry->size;
    std::vector<unsigned char> stored;
    // Both blocks are allocated before reading, so running out of memory leaves the stream
    // untouched and the caller with a null buffer.
    try {
        buffer.reset(new char[full + 1]);
        if (entry->compressed)
            stored.resize(entry->storedSize);
    } catch (const std::bad_alloc&) {
        GetAppLog().BeginError() << "ResPack::GetResource: Out of memory - " << path.GetString();
        buffer.reset();
        return;
    }
    // Marks the end of the declared size. A stream that ends early gives a smaller size, so
    // callers must go by size and not by this 0.
    buffer[full] = 0;

    char* target = entry->compressed ? reinterpret_cast<char*>(stored.data()) : buffer.get();
    const size_t toRead = entry->compressed ? stored.size() : full;
    // A failed read leaves error flags that would make the seek fail too, so they are cleared
    // first.
    m_stream.clear();
    m_stream.seekg(static_cast<std::streamoff>(entry->offset));
    if (toRead && !m_stream.read(target, static_cast<std::streamsize>(toRead))) {
        GetAppLog().BeginError() << "ResPack::GetResource: Short read - " << path.GetString();
        m_stream.clear();
        buffer.reset();
        return;
    }
    if (!entry->compressed) {
        size = static_cast<int32_t>(full);
        return;
    }
    std::string error;
    const int64_t produced =
        DecodeLzma(stored.data(), stored.data() + LZMA_HEADER_SIZE, stored.size() - LZMA_HEADER_SIZE,
                   reinterpret_cast<unsigned char*>(buffer.get()), full, error);
    if (produced < 0) {
        GetAppLog().BeginError() << "LZMA " << error << (error == "SZ_ERROR_DATA" ? " " : "")
                                 << path.GetString();
        GetAppLog().BeginError() << "LZMA Decoding Error";
        return; // the buffer stays, size 0
    }
    size = static_cast<int32_t>(produced);
}

void CResourcePack::GetResourceHead(const TPathTemplate& path, uint32_t maxBytes, TResourceBuffer& buffer,
                                    int32_t& size) {
    size = 0;
    buffer.reset();
    const TFileEntry* entry = FindEntry(LocalizeResourceName(path));
    // A broken entry is reported when the whole of it is asked for.
    if (!entry || !CheckEntry(*entry, m_length).empty())
        return;
    // CheckEntry has kept the entry's size below the largest int32_t, so the casts to size below
    // hold for any maxBytes.
    const size_t wanted = std::min<size_t>(entry->size, maxBytes);
    // An LZMA stream never takes much more than a byte per byte it unpacks
    // (stored runs cost a few bits each above their bytes): the first
    // bytes come from a prefix of the stream; a stream that needs more is
    // answered with nothing.
    const size_t toRead =
        entry->compressed ? std::min<size_t>(entry->storedSize, LZMA_HEADER_SIZE + 2 * wanted + 256) : wanted;
    // For 100 wanted bytes of a compressed entry, up to 13 + 200 + 256 = 469 stored bytes are
    // read.
    std::vector<unsigned char> stored(toRead);
    m_stream.clear();
    m_stream.seekg(static_cast<std::streamoff>(entry->offset));
    if (toRead && !m_stream.read(reinterpret_cast<char*>(stored.data()), static_cast<std::streamsize>(toRead))) {
        m_stream.clear();
        return;
    }
    buffer.reset(new char[wanted + 1]);
    if (!entry->compressed) {
        std::memcpy(buffer.get(), stored.data(), wanted);
        size = static_cast<int32_t>(wanted);
    } else if (toRead >= LZMA_HEADER_SIZE) {
        std::string error;
        const int64_t produced =
            DecodeLzma(stored.data(), stored.data() + LZMA_HEADER_SIZE, toRead - LZMA_HEADER_SIZE,
                       reinterpret_cast<unsigned char*>(buffer.get()), wanted, error);
        // A failed decode gives size 0 with an empty, terminated buffer, whereas the early returns
        // above leave the buffer null.
        size = produced > 0 ? static_cast<int32_t>(produced) : 0;
    }
    buffer[size] = 0;
}

std::string CResourcePack::GetResourceAsString(const TPathTemplate& path) {
    TResourceBuffer buffer;
    int32_t size = 0;
    GetResource(path, buffer, size);
    // An empty entry, a missing one and a failed one all give an empty string; FileExists tells
    // whether there is an entry.
    if (buffer && size > 0)
        return std::string(buffer.get(), static_cast<size_t>(size));
    return std::string();
}

bool CResourcePack::FileExists(const TPathTemplate& path) {
    return FindEntry(LocalizeResourceName(path)) != nullptr;
}

bool CResourcePack::DirectoryExists(const TPathTemplate& path) {
    return FindFolder(path.GetString()) != nullptr;
}

// Adds to names without clearing it, so that several packs can fill one set; lower case lets the
// same name from two packs merge. An existing folder without sub-folders still answers true.
bool CResourcePack::ListFolders(const TPathTemplate& folder, std::set<std::string>& names) {
    const TFolder* f = FindFolder(folder.GetString());
    if (!f)
        return false;
    for (const auto& sub : f->folders)
        names.insert(AsciiLower(sub.first));
    return true;
}

bool CResourcePack::ListFiles(const TPathTemplate& folder, std::set<std::string>& names) {
    const TFolder* f = FindFolder(folder.GetString());
    if (!f)
        return false;
    for (const auto& file : f->files)
        names.insert(AsciiLower(file.first));
    return true;
}

} // namespace Internal
} // namespace Orv
