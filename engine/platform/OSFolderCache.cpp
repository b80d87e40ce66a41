// The folder listings behind the case-insensitive loose-file lookup.
//
// A scene load asks for hundreds of names in the same few folders, most of
// them localised variants that do not exist; reading the folder for each of
// them was most of the load. Each folder's listing is read once and kept
// while the folder stays the same (same device, inode, change and
// modification times); adding, removing or renaming an entry changes the
// folder's times, so the next lookup reads it again.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/OSInternal.h"

namespace Orv {
namespace OS {
namespace Internal {
namespace {

// A file system stamps times with a coarse clock (a jiffy, one second, two
// on FAT): a change right after a listing may leave the folder's times as
// they were. A listing taken within this margin of the folder's last
// modification is used once and read again next time.
constexpr long long kRacyMarginNs = 2000000000LL;
// Bounds the cache of a process that walks a whole disk.
constexpr size_t kMaxFolders = 8192;

struct TListing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    bool trusted = false;
    std::unordered_set<std::string> names;
    // ASCII lower-case name -> the first real name of that spelling in byte order.
    std::unordered_map<std::string, std::string> lower;
};

long long Nanoseconds(const timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool Matches(const TListing& l, const struct stat& st) {
    return l.trusted && l.device == st.st_dev && l.inode == st.st_ino && SameTime(l.modified, st.st_mtim) &&
           SameTime(l.changed, st.st_ctim);
}

bool ReadListing(const std::string& folder, const struct stat& st, TListing& out) {
    timespec started{};
    clock_gettime(CLOCK_REALTIME, &started);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    out.names.clear();
    out.lower.clear();
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        std::string name = e->d_name;
        auto slot = out.lower.emplace(AsciiLower(name), name);
        if (!slot.second && name < slot.first->second)
            slot.first->second = name;
        out.names.insert(std::move(name));
    }
    closedir(dir);
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.modified = st.st_mtim;
    out.changed = st.st_ctim;
    // Only the modification time counts for trust: entries coming and going
    // move it, while the change time also moves for owners and modes.
    out.trusted = Nanoseconds(started) - Nanoseconds(st.st_mtim) > kRacyMarginNs;
    return true;
}

std::mutex g_lock;
std::unordered_map<std::string, TListing> g_listings;

} // namespace

std::string MatchFolderEntry(const std::string& folder, const std::string& component) {
    const std::string path = folder.empty() ? std::string(".") : folder;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::string();
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_listings.find(path);
    if (it == g_listings.end() || !Matches(it->second, st)) {
        if (it == g_listings.end()) {
            if (g_listings.size() >= kMaxFolders)
                g_listings.clear();
            it = g_listings.emplace(path, TListing()).first;
        }
        if (!ReadListing(path, st, it->second)) {
            g_listings.erase(it);
            return std::string();
        }
    }
    const TListing& l = it->second;
    if (l.names.count(component))
        return component;
    auto hit = l.lower.find(AsciiLower(component));
    return hit == l.lower.end() ? std::string() : hit->second;
}

} // namespace Internal
} // namespace OS
} // namespace Orv
