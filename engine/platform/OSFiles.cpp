// Folders and files: the per-user and Documents folders, whole-file loads,
// folder listings, the loose-file localiser and the case-insensitive lookup.
#include "platform/OS.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/OSInternal.h"

namespace Orv {
namespace OS {
namespace {

// Every per-user folder path is built from these two names at the moment it is asked for. They are
// plain globals without a lock, so they should be set before other threads ask for folders.
std::string g_company = "Brackwater";
std::string g_product = "QuillmoorGame";

std::string EnvValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// HOME decides when it is set and not empty; otherwise the password database entry of the real
// user id is asked. The result is empty when neither gives a folder, and callers have to allow for
// that.
std::string HomeFolder() {
    std::string home = EnvValue("HOME");
    if (!home.empty())
        return home;
    struct passwd pw{};
    struct passwd* result = nullptr;
    char buf[4096];
    // getpwuid_r can return 0 with result still null, which means that no such user exists, so
    // both are tested before pw_dir is read. The text pw_dir points to lives in buf and is copied
    // into the returned string before buf goes.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return std::string();
}

// An XDG base folder: the variable when it holds an absolute path, else home + fallback.
std::string XdgFolder(const char* variable, const char* fallback) {
    std::string v = EnvValue(variable);
    if (!v.empty() && v[0] == '/')
        return v;
    return JoinPath(HomeFolder(), fallback);
}

// Drops "." elements and every element followed by "..", and a separator at the end.
std::string NormalisePath(const std::string& path) {
    // The work is on the text alone: nothing is looked up on disk and links are not followed. For
    // example "/a/../../b/" becomes "/b": "a" is pushed and popped, the second ".." has nothing
    // above the root to drop, and the empty part after the last slash is skipped.
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        std::string part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".")
            continue;
        // A ".." only cancels a real name before it. In a relative path leading ones pile up
        // instead, so "../../x" stays as it is.
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
            continue;
        }
        if (part == ".." && absolute)
            continue;
        parts.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '/';
        out += parts[i];
    }
    // Nothing left over means the root or the current folder: "/.." gives "/", and "a/.." gives
    // ".". The result is therefore never an empty string.
    if (out.empty())
        out = absolute ? "/" : ".";
    return out;
}

bool PathExists(const std::string& path) {
    // stat follows links, so a link whose target is gone counts as not existing.
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

// Lists the entries of folder whose type is wanted (S_IFDIR or S_IFREG).
bool ListEntries(const char* who, const std::string& folder, std::set<std::string>& names,
                 mode_t wanted) {
    // A folder that is not there is an ordinary answer and gives false without a log line; only
    // one that exists but cannot be opened is logged.
    if (!PathExists(folder))
        return false;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        GetAppLog().BeginError() << who << ": Can't list folder " << folder;
        return false;
    }
    while (dirent* e = readdir(dir)) {
        try {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            mode_t type = 0;
            // The entry's own type saves a stat per name. Links, and file systems that report no
            // type, need the stat: a link then counts as what it points to, and a broken one is
            // skipped.
            if (e->d_type == DT_DIR)
                type = S_IFDIR;
            else if (e->d_type == DT_REG)
                type = S_IFREG;
            else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
                struct stat st{};
                if (stat(JoinPath(folder, name).c_str(), &st) != 0)
                    continue;
                type = st.st_mode & S_IFMT;
            }
            if (type != wanted)
                continue;
            // Names go in as lower case, so two entries that differ only in ASCII case become one,
            // and a listed name may not be the spelling on disk. The set is added to, not cleared
            // first.
            names.insert(AsciiLower(name));
        } catch (const std::exception&) {
            // One bad entry does not end the listing.
        }
    }
    closedir(dir);
    return true;
}

} // namespace

// Creates and moves nothing: the next folder request uses the new names, while paths handed out
// earlier keep the old ones.
void SetProductNames(const std::string& company, const std::string& product) {
    g_company = company;
    g_product = product;
}

namespace {

// An XDG base folder + company + product, each made private when made.
std::string ProductFolder(const char* variable, const char* fallback) {
    // The path is cleaned before anything is created, so a ".." in the variable's value is
    // resolved as text and not through the disk. The company folder is made before the product
    // folder that lies in it.
    const std::string base = NormalisePath(XdgFolder(variable, fallback));
    const std::string company = JoinPath(base, g_company);
    Internal::CreateFolders(company, 0700);
    const std::string product = JoinPath(company, g_product);
    Internal::CreateFolders(product, 0700);
    return NormalisePath(product);
}

} // namespace

std::string GetUserDataFolder() { return ProductFolder("XDG_DATA_HOME", ".local/share"); }

std::wstring GetUserProfileFolder() { return Internal::Utf8ToWide(GetUserDataFolder()); }

std::string GetUserCacheFolder() {
    // Without the names the folder would be the cache base itself, shared
    // with every other program.
    if (g_company.empty() || g_product.empty())
        throw std::filesystem::filesystem_error("cache folder", std::make_error_code(std::errc::invalid_argument));
    return ProductFolder("XDG_CACHE_HOME", ".cache");
}

// Looks for the documents entry in the user-dirs.dirs file of the XDG configuration folder, then
// falls back to the home folder. Unlike the per-user folders, a failure here raises no filesystem
// error from the folder creation but gives an empty string, which callers must test for.
std::string GetSpecialFolder() {
    const std::string home = HomeFolder();
    std::string documents;
    std::ifstream dirs(JoinPath(XdgFolder("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs"),
                       std::ios::binary);
    std::string line;
    while (dirs && std::getline(dirs, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        // The key must be the first thing on the line after blanks, so a line commented out with
        // "#" does not match.
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        // Trailing blanks and a carriage return go first, or the closing quote would not be the
        // last character and the quotes would stay in the path.
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        // The length test keeps a lone quote character from being taken as both the opening and
        // the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        std::string unescaped;
        for (size_t i = 0; i < value.size(); ++i) {
            // A backslash is dropped and the character after it kept as it stands; a backslash at
            // the very end has nothing to escape and stays.
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            unescaped += value[i];
        }
        // Only $HOME as a whole first element is replaced: "$HOME/Papers" is expanded, while
        // "$HOMEX" is left alone and then dropped below, because it does not start with "/".
        if (unescaped == "$HOME")
            unescaped = home;
        else if (unescaped.compare(0, 6, "$HOME/") == 0)
            unescaped = JoinPath(home, unescaped.substr(6));
        if (!unescaped.empty() && unescaped[0] == '/')
            documents = unescaped; // the last valid line wins, as when the file is sourced
    }
    if (documents.empty()) {
        if (home.empty())
            return std::string();
        documents = JoinPath(home, "Documents");
    }
    documents = NormalisePath(documents);
    try {
        Internal::CreateFolders(documents, 0755);
    } catch (const std::exception&) {
        return std::string();
    }
    return documents;
}

std::string GetCurrentFolder() {
    // Asked for at every resource load: the usual length needs no allocation.
    char small[4096];
    std::vector<char> large;
    char* buf = small;
    size_t size = sizeof small;
    // ERANGE means that the path did not fit, so the buffer doubles (4096, 8192, ...) until it
    // does. Any other error, such as a current folder that has been deleted, gives an empty
    // string.
    while (!getcwd(buf, size)) {
        if (errno != ERANGE)
            return std::string();
        size *= 2;
        large.resize(size);
        buf = large.data();
    }
    std::string folder = buf;
    // The length test keeps the root folder as "/" instead of stripping it to nothing.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The caller's buffer is replaced only at the end, after a complete read; on each handled failure
// it is released and size is 0. An empty file is a success with size 0 and a buffer of 16 bytes.
bool LoadFile(const std::string& path, std::unique_ptr<char[]>& buffer, int32_t& size) {
    size = 0;
    // One path lookup: the file is opened at once, without blocking (a pipe
    // or a device must not hold the game), and what was opened is checked.
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // errno must be read before any other call can change it. ENOTDIR belongs with "not found": an
    // element in the middle of the path is a file, so nothing can lie below it.
    if (fd < 0 && (path.empty() || errno == ENOENT || errno == ENOTDIR)) {
        GetAppLog().BeginError() << "OS.LoadFile: Not found " << path;
        buffer.reset();
        return false;
    }
    // Common end of the failures after the "not found" case: closes the descriptor if there is
    // one, logs, and clears both outputs. It returns false so that callers can return its result
    // directly.
    auto openError = [&](int fd) {
        if (fd >= 0)
            close(fd);
        GetAppLog().BeginError() << "OS.LoadFile: Exists but open error - " << path;
        buffer.reset();
        size = 0;
        return false;
    };
    if (fd < 0)
        return openError(fd);
    // Folders, devices and pipes are not files to load; an oversized file does not fit the size.
    struct stat st{};
    // The limit leaves room for the 16 extra bytes within a signed 32-bit count: the largest file
    // accepted has 2147483647 - 16 = 2147483631 bytes.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF - 16)
        return openError(fd);
    const size_t n = static_cast<size_t>(st.st_size);
    std::unique_ptr<char[]> data;
    try {
        data.reset(new char[n + 16]);
    } catch (const std::bad_alloc&) {
        return openError(fd);
    }
    size_t done = 0;
    // One read may deliver less than was asked for, so the loop goes on from done. A file that
    // grows meanwhile is still cut at the n bytes measured above.
    while (done < n) {
        ssize_t r = read(fd, data.get() + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return openError(fd);
        if (r == 0)
            break; // the file shrank while it was read
        done += static_cast<size_t>(r);
    }
    close(fd);
    buffer = std::move(data);
    // The count really read is reported, not the size measured at the start, so a file that shrank
    // does not claim bytes that were never filled.
    size = static_cast<int32_t>(done);
    return true;
}

bool ListFiles(const std::string& folder, std::set<std::string>& names) {
    return ListEntries("OS.ListFiles", folder, names, S_IFDIR);
}

bool ListFolders(const std::string& folder, std::set<std::string>& names) {
    return ListEntries("OS.ListFolders", folder, names, S_IFREG);
}

namespace {

// The names of a relative path, "." and empty ones left out; false for an
// absolute path or one with a ".." (no lookup leaves its base folder).
bool SplitRelative(const std::string& relative, std::vector<std::string>& parts) {
    // Both slash and backslash separate names, so "a\\b//./c" gives a, b and c. A ".." fails the
    // whole path even where it would stay inside, as in "a/../b". When the result is false, parts
    // may already hold the names before it.
    if (!relative.empty() && (relative[0] == '/' || relative[0] == '\\'))
        return false;
    size_t pos = 0;
    while (pos < relative.size()) {
        size_t sep = relative.find_first_of("/\\", pos);
        if (sep == std::string::npos)
            sep = relative.size();
        std::string part = relative.substr(pos, sep - pos);
        pos = sep + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return false;
        parts.push_back(std::move(part));
    }
    return true;
}

// The localised variants of a file name, in the order they are tried.
void MakeVariantLeaves(const std::string& file, std::string (&leaves)[4]) {
    // The last dot splits the name, so file must come without its folder, or a dot in a folder
    // name could be taken for the extension. With platform P and language L, "menu.png" gives
    // "menu,P,L.png", "menu,std,L.png", "menu,std,-.png" and "menu,-,L.png". A name without a dot
    // gets the same endings with no extension.
    const size_t dot = file.rfind('.');
    const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
    const std::string platform = GetPlatformName();
    const std::string lang = GetLang();
    leaves[0] = stem + "," + platform + "," + lang + ext;
    leaves[1] = stem + ",std," + lang + ext;
    leaves[2] = stem + ",std,-" + ext;
    leaves[3] = stem + ",-," + lang + ext;
}

} // namespace

namespace Internal {

// canonical needs the folder to exist and resolves every link in it. An empty base stands for the
// current folder, and an empty result means that it does not resolve, which IsInsideResolvedFolder
// answers with false.
std::string ResolveFolder(const std::string& base) {
    std::error_code error;
    std::string root = std::filesystem::canonical(base.empty() ? "." : base, error).string();
    return error ? std::string() : root;
}

// root must already be in canonical form, as ResolveFolder gives it, because the comparison is by
// text. Taking it ready-made lets a caller test several paths and resolve the base once.
bool IsInsideResolvedFolder(const std::string& root, const std::string& path) {
    if (path.empty() || root.empty())
        return false;
    std::error_code error;
    const std::string real = std::filesystem::canonical(path, error).string();
    if (error)
        return false;
    if (real == root)
        return true;
    // The character after the prefix must be a separator: with root "/data/game", the path
    // "/data/game2/x" has the same first 10 bytes but a "2" next, so it is outside. A root of "/"
    // already ends in the separator.
    return real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
           (root.back() == '/' || real[root.size()] == '/');
}

bool IsInsideFolder(const std::string& base, const std::string& path) {
    return !path.empty() && IsInsideResolvedFolder(ResolveFolder(base), path);
}

} // namespace Internal

// The return value tells whether the question was covered, not whether a file was found: true with
// both strings empty means "not there", while false means that the caller has to look some other
// way.
bool FindLooseFileAndVariant(const std::string& current, const std::string& name, std::string& plain,
                             std::string& chosen) {
    plain.clear();
    chosen.clear();
    const size_t cut = name.find_last_of("/\\");
    // The empty test must come first: with an empty name, size() - 1 wraps round to npos, the same
    // value cut has then.
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos ||
        cut == name.size() - 1)
        return false;
    try {
        const std::string folder = cut == std::string::npos ? std::string() : name.substr(0, cut);
        const std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
        Internal::CFolderWalk walk(current);
        // The pictures of a scene share their folder: the walk there is
        // usually one remembered from the last of them.
        if (folder.empty() || !walk.Resume(folder)) {
            std::vector<std::string> parts;
            // A ".." in the folder part is answered as not found (true), since no lookup may leave
            // the base.
            if (!SplitRelative(folder, parts))
                return true;
            if (file == "." || file == "..")
                return false;
            for (const std::string& part : parts)
                if (!walk.Enter(part))
                    return true;
            // Reached only when each part was entered, so a folder that failed on the way is never
            // remembered.
            if (!parts.empty())
                walk.Remember(folder);
        } else if (file == "." || file == "..") {
            return false;
        }
        bool plainLink = false, chosenLink = false;
        // The plain file has to exist even when a variant would be chosen; without it the name
        // counts as not found.
        const std::string real = walk.Match(file, &plainLink);
        if (real.empty())
            return true;
        plain = JoinPath(walk.Path(), real);
        const size_t dot = file.rfind('.');
        // The four variant names are built and matched only when the folder has variants of this
        // stem, which spares the work for files that have none.
        if (walk.HasVariantsOf(dot == std::string::npos ? file : file.substr(0, dot))) {
            std::string leaves[4];
            MakeVariantLeaves(file, leaves);
            for (const std::string& leaf : leaves) {
                const std::string variant = walk.Match(leaf, &chosenLink);
                if (!variant.empty()) {
                    chosen = JoinPath(walk.Path(), variant);
                    break;
                }
            }
        }
        // With no variant, the plain file is the choice and its link flag must come along, because
        // the flag was last handed to Match for some other name.
        if (chosen.empty()) {
            chosen = plain;
            chosenLink = plainLink;
        }
        // A link inside the folder may point out of it: what lies outside
        // is not found. With no link on the way (the walk found every entry
        // in its folder's listing and never went up), both lie inside.
        plainLink = plainLink || walk.ThroughLink();
        chosenLink = chosenLink || walk.ThroughLink();
        if (plainLink || chosenLink) {
            // Resolving paths costs further disk access, so it is done only when a link was met.
            const std::string root = Internal::ResolveFolder(current);
            // Taken before plain can be cleared below, so that a choice equal to plain is cleared
            // with it and not checked a second time.
            const bool same = chosen == plain;
            if (plainLink && !Internal::IsInsideResolvedFolder(root, plain))
                plain.clear();
            if (same)
                chosen = plain;
            else if (chosenLink && !Internal::IsInsideResolvedFolder(root, chosen))
                chosen = plain;
        }
    } catch (const std::exception&) {
        // Either string may have been filled before the failure; clearing both makes it read as
        // "not found" and leaves no half answer.
        plain.clear();
        chosen.clear();
    }
    return true;
}

std::string FindLooseFile(const std::string& base, const std::string& relative) {
    try {
        // An empty relative path gives base back unchanged, without checking that it exists.
        if (relative.empty())
            return base;
        std::vector<std::string> parts;
        if (!SplitRelative(relative, parts))
            return std::string();
        std::string found;
        bool link = false;
        {
            Internal::CFolderWalk walk(base);
            for (const std::string& part : parts)
                if (!walk.Enter(part))
                    return std::string();
            // The path comes from the walk and not from the parts, so it carries the spelling
            // found on disk.
            found = walk.Path();
            link = walk.ThroughLink();
        }
        // A link inside the folder may point out of it. Without one, an entry
        // the walk entered lies inside by construction; with no entry (the
        // base itself), the base must still be a folder that resolves.
        if (!link && !parts.empty())
            return found;
        return Internal::IsInsideFolder(base, found) ? found : std::string();
    } catch (const std::exception&) {
        return std::string();
    }
}

// Returns the first variant that exists, spelled as folder as given plus variant name, not the
// real path on disk; the text itself comes back when there is none. It does not check that the
// plain file exists.
std::string LocalizeLooseFileName(const TPathTemplate& name) {
    const std::string text = name.GetString();
    const size_t cut = text.find_last_of("/\\:");
    // The separator stays at the end of folder, so folder + leaf puts the name together again
    // without adding one.
    const std::string folder = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
    const std::string file = cut == std::string::npos ? text : text.substr(cut + 1);
    std::string leaves[4];
    MakeVariantLeaves(file, leaves);
    // Absolute names are tested directly on disk, so here upper and lower case must match exactly.
    if (!folder.empty() && folder[0] == '/') {
        for (const std::string& leaf : leaves)
            if (PathExists(folder + leaf))
                return folder + leaf;
        return text;
    }
    const std::string cwd = GetCurrentFolder();
    // A drive-style "x:" prefix is no folder here.
    if (cut != std::string::npos && text[cut] == ':') {
        for (const std::string& leaf : leaves)
            if (!FindLooseFile(cwd, folder + leaf).empty())
                return folder + leaf;
        return text;
    }
    // The candidates share their folder: one walk goes there, then each
    // name is looked for in its listing.
    try {
        std::vector<std::string> parts;
        // A name the walk may not follow, such as one with "..", comes back unchanged and no
        // variant is tried.
        if (!SplitRelative(folder, parts))
            return text;
        Internal::CFolderWalk walk(cwd);
        for (const std::string& part : parts)
            if (!walk.Enter(part))
                return text;
        for (const std::string& leaf : leaves)
            if (!walk.Match(leaf).empty())
                return folder + leaf;
    } catch (const std::exception&) {
    }
    return text;
}

// Unlike LoadFile this logs nothing, and a file longer than the limit is no failure: it gives true
// with whole set to false.
bool ReadFileStart(const std::string& path, size_t limit, std::string& bytes, bool& whole) {
    bytes.clear();
    whole = true;
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    // One byte past the limit tells whether more follows.
    bytes.resize(limit + 1);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t r = read(fd, &bytes[done], bytes.size() - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            close(fd);
            bytes.clear();
            return false;
        }
        if (r == 0)
            break;
        done += static_cast<size_t>(r);
    }
    close(fd);
    // With a limit of 4, a file of 4 bytes gives done = 4 and is whole; one of 9 bytes stops at
    // done = 5, so whole is false and the extra byte is cut off again.
    whole = done <= limit;
    bytes.resize(std::min(done, limit));
    return true;
}

// error is set only on failure. Empty bytes are valid: Append then writes nothing, and an empty
// file is put in place.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string& error) {
    CAtomicFile file;
    if (file.Open(path) && file.Append(bytes.data(), bytes.size()) && file.Commit())
        return true;
    error = file.Error();
    return false;
}

CAtomicFile::~CAtomicFile() { Discard(); }

// The error code is passed in as a value because the close and unlink in Discard may change errno.
bool CAtomicFile::Fail(int err) {
    Discard();
    m_failed = true;
    m_error = std::strerror(err);
    return false;
}

void CAtomicFile::Discard() {
    // An open descriptor is the sign that a temporary file exists and is still ours to remove.
    // Resetting it makes a second call do nothing, so the destructor may follow Fail or Commit.
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_tmp.c_str());
}

bool CAtomicFile::Open(const std::string& path) {
    if (m_failed || m_fd >= 0)
        return Fail(EINVAL);
    m_path = path;
    // The temporary file lies in the same folder as the target, which keeps both on one file
    // system; rename cannot move a file from one to another.
    m_tmp = path + kTemporarySuffix;
    // mkostemp replaces the X's inside m_tmp itself, so from here on m_tmp is the real name that
    // Commit renames and Discard removes. The file is made with access for its owner only, which
    // is widened below.
    m_fd = ::mkostemp(&m_tmp[0], O_CLOEXEC);
    if (m_fd < 0) {
        const int err = errno;
        m_failed = true;
        m_error = std::strerror(err);
        return false;
    }
    ::fchmod(m_fd, 0644);
    return true;
}

bool CAtomicFile::Append(const void* bytes, size_t size) {
    if (m_failed || m_fd < 0)
        return false;
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno, so EIO stands in for the reason; going on instead
        // could loop for ever.
        if (n <= 0)
            return Fail(n < 0 ? errno : EIO);
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// pwrite leaves the file position alone, so a later Append goes on where the last one ended. This
// allows a header to be reserved first and filled in once its values are known.
bool CAtomicFile::WriteAt(uint64_t offset, const void* bytes, size_t size) {
    if (m_failed || m_fd < 0)
        return false;
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? errno : EIO);
        p += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CAtomicFile::Commit() {
    if (m_failed || m_fd < 0)
        return false;
    // The contents must be on disk before the rename: in the other order, a power cut could leave
    // the final name on a file whose data never arrived.
    if (::fsync(m_fd) != 0)
        return Fail(errno);
    const int fd = m_fd;
    // The descriptor is given up before close, so it is not closed twice even when close reports
    // an error. Discard no longer acts after this, which is why the failure branch below removes
    // the temporary file itself.
    m_fd = -1;
    int err = ::close(fd) != 0 ? errno : 0;
    // rename replaces an existing file in one step, so a reader sees either the old contents or
    // the new. It is skipped when close failed, as that can be a late write error.
    if (err == 0 && ::rename(m_tmp.c_str(), m_path.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(m_tmp.c_str());
        m_failed = true;
        m_error = std::strerror(err);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const size_t slash = m_path.find_last_of('/');
    // The folder of "save" is ".", of "/save" it is "/", and of "/a/b/save" it is "/a/b".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : m_path.substr(0, slash));
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so a folder that cannot be opened for the flush does
    // not turn the result into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::string TemporaryFileTarget(const std::string& name) {
    // The suffix: the mark, then mkstemp's six X's.
    const size_t suffix = NameBytes(kTemporarySuffix);
    const size_t markBytes = suffix - 6;
    // A name that consists of the suffix alone is refused too, since it would stand for a file
    // without a name.
    if (name.size() <= suffix)
        return std::string();
    // For "Pl01.prog.orv-tmp-Ab12Cd" this is 24 - 15 = 9: the mark takes bytes 9 to 17, the six
    // random characters 18 to 23, and the first 9 bytes are the result.
    const size_t mark = name.size() - suffix;
    if (name.compare(mark, markBytes, kTemporarySuffix, markBytes) != 0)
        return std::string();
    for (size_t i = mark + markBytes; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return std::string();
    }
    return name.substr(0, mark);
}

bool IsSafeFileName(const std::string& name) {
    // The length is counted in bytes, not characters, and may be at most 255 - 20 = 235. Two dots
    // in a row are refused wherever they stand, so "a..b" fails as well.
    if (name.empty() || name.size() > kMaxSafeFileName || name.find("..") != std::string::npos)
        return false;
    for (char c : name) {
        // The cast matters where char is signed: bytes of UTF-8 letters from 0x80 up would be
        // negative there and count as control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

} // namespace OS
} // namespace Orv
