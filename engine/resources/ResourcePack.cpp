/*
 * Puts loose files on disk in front of the archive behind a single resource interface. The
 * combined pack hands a request to the loose-file pack first and turns to the archive when no
 * bytes came back; listings are merged from both. Paths are passed on unlocalised, since both
 * packs pick their own localised variant. The loose-file pack logs the standard exceptions of its
 * file lookups and loads and turns them into "not found" or "no data", so the archive still gets
 * its turn.
 */
#include "resources/ResourcePack.h"

#include <exception>
#include <fstream>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "resources/ResourceArchive.h"

namespace Orv {

// The archive is opened during construction. If the file can't be opened, the pack is still
// returned and serves loose files.
std::unique_ptr<IResourcePack> CreateResourcePack(const std::string& archivePath) {
    const std::string base = g_Application ? g_Application->GetCurrentDir() : OS::GetCurrentFolder();
    return std::make_unique<Internal::CSmartResourcePack>(base, archivePath);
}

namespace Internal {

// Splits the name into folder, stem and extension and puts two fields between the last two. For
// "gui/a.b.png" with platform "p" and language "en" the leaves are "a.b,p,en.png",
// "a.b,std,en.png", "a.b,std,-.png" and "a.b,-,en.png". Callers try them in this order, so the
// order is the precedence.
TLocalizedCandidates MakeLocalizedCandidates(const std::string& name, const std::string& platform,
                                             const std::string& lang) {
    const std::string text = TPathTemplate(name).GetString();
    // A backslash or colon counts as the folder's end only if the name has no "/".
    size_t cut = text.find_last_of('/');
    if (cut == std::string::npos)
        cut = text.find_last_of("\\:");
    const std::string folder = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
    const std::string leaf = cut == std::string::npos ? text : text.substr(cut + 1);
    // Searched in the leaf, so a dot in a folder name is not taken for an extension: "v1.2/readme"
    // has none.
    const size_t dot = leaf.find_last_of('.');
    const std::string ext = dot == std::string::npos ? std::string() : leaf.substr(dot);
    const std::string stem = dot == std::string::npos ? leaf : leaf.substr(0, dot);

    TLocalizedCandidates c;
    c.candidates[0] = JoinPath(folder, stem + "," + platform + "," + lang + ext);
    c.candidates[1] = JoinPath(folder, stem + ",std," + lang + ext);
    c.candidates[2] = JoinPath(folder, stem + ",std,-" + ext);
    c.candidates[3] = JoinPath(folder, stem + ",-," + lang + ext);
    return c;
}

// --- loose files -------------------------------------------------------------

CFileSystemResourcePack::CFileSystemResourcePack(const std::string& baseFolder)
    : m_baseFolder(baseFolder) {
    GetAppLog() << "File System Resource Pack: base=" << m_baseFolder;
}

std::string CFileSystemResourcePack::Find(const std::string& relative) const {
    // base joined with "/x" is base/x: a leading separator never leaves the base.
    std::string rel = TPathTemplate(relative).GetString();
    // "//gui/a.png" becomes "gui/a.png"; a name of nothing but slashes becomes empty.
    const size_t first = rel.find_first_not_of('/');
    rel.erase(0, first == std::string::npos ? rel.size() : first);
    try {
        return OS::FindLooseFile(m_baseFolder, rel);
    } catch (const std::exception& e) {
        GetAppLog().BeginError() << "File System Resource Pack: " << relative << ": " << e.what();
        return std::string();
    }
}

void CFileSystemResourcePack::Open(const std::string&) {}

void CFileSystemResourcePack::GetResource(const TPathTemplate& path, TResourceBuffer& buffer,
                                          int32_t& size) {
    size = 0;
    Load(Find(LocalizeResourceName(path)), buffer, size);
}

bool CFileSystemResourcePack::GetExistingResource(const TPathTemplate& path, TResourceBuffer& buffer,
                                                  int32_t& size) {
    // With the current folder as the base, both lookups are one walk.
    std::string plain, chosen;
    // Compared on each call, because the current folder of the process can change while the base
    // stays fixed. The shortcut holds just while the two are equal.
    const std::string current = OS::GetCurrentFolder();
    if (current != m_baseFolder || !OS::FindLooseFileAndVariant(current, path.GetString(), plain, chosen))
        return IResourcePack::GetExistingResource(path, buffer, size);
    size = 0;
    // The plain name decides whether the resource exists, the chosen variant supplies the bytes.
    // If loading that variant fails, the answer is still true, with size 0.
    if (plain.empty()) {
        buffer.reset();
        return false;
    }
    Load(chosen, buffer, size);
    return true;
}

void CFileSystemResourcePack::GetResourceHead(const TPathTemplate& path, uint32_t maxBytes,
                                              TResourceBuffer& buffer, int32_t& size) {
    size = 0;
    buffer.reset();
    const std::string real = Find(LocalizeResourceName(path));
    // The size is a signed 32-bit value, so a larger limit is answered with nothing.
    if (real.empty() || maxBytes > uint32_t(INT32_MAX))
        return;
    std::ifstream file(real, std::ios::binary);
    if (!file)
        return;
    buffer.reset(new char[size_t(maxBytes) + 1]);
    // A file shorter than the limit sets the stream's error flags, which is expected: the count of
    // bytes read decides. Asking 16 bytes of a 10-byte file gives size 10 and a 0 at index 10.
    file.read(buffer.get(), std::streamsize(maxBytes));
    // A folder of that name reads nothing.
    size = int32_t(file.gcount());
    buffer[size] = 0;
}

// On failure the buffer is null and the size 0, whether the name was empty, the load answered
// false or it threw. The combined pack relies on that size to go on to the archive.
void CFileSystemResourcePack::Load(const std::string& real, TResourceBuffer& buffer, int32_t& size) {
    size = 0;
    if (real.empty()) {
        buffer.reset();
        return;
    }
    try {
        if (!OS::LoadFile(real, buffer, size)) {
            buffer.reset();
            size = 0;
        }
    } catch (const std::exception& e) {
        // A folder or an unreadable entry: no data.
        GetAppLog().BeginError() << "File System Resource Pack: can't read " << real << ": " << e.what();
        buffer.reset();
        size = 0;
    }
}

std::string CFileSystemResourcePack::GetResourceAsString(const TPathTemplate& path) {
    try {
        TResourceBuffer buffer;
        int32_t size = 0;
        GetResource(path, buffer, size);
        if (buffer && size > 0)
            return std::string(buffer.get(), static_cast<size_t>(size));
    } catch (const XResourceError& e) {
        GetAppLog() << "GetResource:(" << path.GetString() << "): " << e.m_message;
    }
    return std::string();
}

bool CFileSystemResourcePack::FileExists(const TPathTemplate& path) {
    // Looks for the plain name, unlike GetResource, which localises first.
    return !Find(path.GetString()).empty();
}

bool CFileSystemResourcePack::DirectoryExists(const TPathTemplate& path) { return FileExists(path); }

std::string CFileSystemResourcePack::LocalizeResourceName(const TPathTemplate& path) {
    return OS::LocalizeLooseFileName(path);
}

namespace {

// Adds what list (an OS listing) finds in the real folder (empty: none) to names.
bool ListRealFolder(const std::string& real, std::set<std::string>& names,
                    bool (*list)(const std::string&, std::set<std::string>&)) {
    // A folder that isn't there and one that can't be listed both answer false, so the combined
    // result then depends on the archive alone.
    if (real.empty())
        return false;
    try {
        return list(real, names);
    } catch (const std::exception& e) {
        GetAppLog().BeginError() << "File System Resource Pack: can't list " << real << ": " << e.what();
        return false;
    }
}

} // namespace

// Note the platform's names: OS::ListFiles lists sub-folders, OS::ListFolders files.
bool CFileSystemResourcePack::ListFolders(const TPathTemplate& folder, std::set<std::string>& names) {
    return ListRealFolder(Find(folder.GetString()), names, &OS::ListFiles);
}

bool CFileSystemResourcePack::ListFiles(const TPathTemplate& folder, std::set<std::string>& names) {
    return ListRealFolder(Find(folder.GetString()), names, &OS::ListFolders);
}

// --- loose files over the archive ----------------------------------------------

CSmartResourcePack::CSmartResourcePack(const std::string& baseFolder, const std::string& archivePath) {
    m_files = std::make_unique<CFileSystemResourcePack>(baseFolder);
    m_archive = std::make_unique<CResourcePack>(archivePath);
}

CSmartResourcePack::~CSmartResourcePack() = default;

void CSmartResourcePack::Open(const std::string& archivePath) {
    m_files->Open(archivePath);
    m_archive->Open(archivePath);
}

void CSmartResourcePack::GetResource(const TPathTemplate& path, TResourceBuffer& buffer, int32_t& size) {
    size = 0;
    m_files->GetResource(path, buffer, size);
    // The size decides, not whether the file exists: an empty loose file does not hide the
    // archive's entry. Once loose bytes are found the archive is not asked, even if it holds a
    // localised variant.
    if (size != 0)
        return;
    m_archive->GetResource(path, buffer, size);
}

std::string CSmartResourcePack::GetResourceAsString(const TPathTemplate& path) {
    std::string text = m_files->GetResourceAsString(path);
    if (text.empty())
        text = m_archive->GetResourceAsString(path);
    // Drops a leading UTF-8 byte order mark, whichever pack the text came from. GetResource leaves
    // the mark in. A text of just these three bytes stays as it is.
    if (text.size() > 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.erase(0, 3);
    return text;
}

bool CSmartResourcePack::GetExistingResource(const TPathTemplate& path, TResourceBuffer& buffer, int32_t& size) {
    size = 0;
    const bool loose = m_files->GetExistingResource(path, buffer, size);
    if (size != 0)
        return true;
    // Existing in either place is enough for true. A loose file that gave no bytes goes on to the
    // archive; if that has no entry either, the answer is true with a null buffer and size 0.
    if (!loose && !m_archive->FileExists(path)) {
        buffer.reset();
        return false;
    }
    m_archive->GetResource(path, buffer, size);
    return true;
}

void CSmartResourcePack::GetResourceHead(const TPathTemplate& path, uint32_t maxBytes, TResourceBuffer& buffer,
                                         int32_t& size) {
    m_files->GetResourceHead(path, maxBytes, buffer, size);
    if (size == 0)
        m_archive->GetResourceHead(path, maxBytes, buffer, size);
}

bool CSmartResourcePack::FileExists(const TPathTemplate& path) {
    return m_files->FileExists(path) || m_archive->FileExists(path);
}

bool CSmartResourcePack::DirectoryExists(const TPathTemplate& path) {
    return m_files->DirectoryExists(path) || m_archive->DirectoryExists(path);
}

std::string CSmartResourcePack::LocalizeResourceName(const TPathTemplate& path) {
    // Answers for loose files; the archive looks for its variants itself when it is read.
    return m_files->LocalizeResourceName(path);
}

bool CSmartResourcePack::ListFolders(const TPathTemplate& folder, std::set<std::string>& names) {
    // Both packs are asked before the results are combined; a direct || would skip the archive
    // once the loose folder was found. The set keeps a name found in both once.
    const bool loose = m_files->ListFolders(folder, names);
    const bool packed = m_archive->ListFolders(folder, names);
    return loose || packed;
}

bool CSmartResourcePack::ListFiles(const TPathTemplate& folder, std::set<std::string>& names) {
    const bool loose = m_files->ListFiles(folder, names);
    const bool packed = m_archive->ListFiles(folder, names);
    return loose || packed;
}

} // namespace Internal
void SetWallpaper(const TPathTemplate& texture) {
    const TPathTemplate j = texture + ".j";
    IResourcePack* pack = GetApplicationPack();
    // Tested first because reading a missing file gives an empty string, the same as an empty
    // file.
    if (!pack || !pack->FileExists(j)) {
        GetAppLog() << "Set wallpaper. Can't find texture " << j.GetString();
        return;
    }
    // Hands over both the path and the contents.
    OS::SetWallpaper(j, pack->GetResourceAsString(j));
}

} // namespace Orv
