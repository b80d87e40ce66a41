// The folder listings behind the case-insensitive loose-file lookup.
//
// A scene load asks for hundreds of names in the same few folders, most of
// them localised variants that do not exist; reading the folder for each of
// them was most of the load. Each folder's listing is read once and kept
// until the folder changes.
//
// A change is seen in one of two ways:
//   - an inotify watch on the folder, set before its listing is read: an
//     entry made, removed or renamed in it, or the folder itself moved or
//     removed, drops its listing and every listing below that name. The
//     pending changes are taken in once per walk (one read that usually
//     finds nothing);
//   - without a watch (no inotify, or out of watches), the folder's device,
//     inode and change and modification times, asked for at each use.
// A walk asks the file system about its first folder only (is it still the
// same folder?). Each further folder is reached through an entry of a
// watched folder already checked in the same walk, so its own watch answers
// for it; a folder reached another way (through a symbolic link, or below
// an unwatched folder) is asked about as the first one is.
//
// A scene's pictures share one folder: a walk whose every step below its
// first folder was answered by watches alone is remembered by its text, and
// a later walk of the same text from the same first folder goes straight to
// its end while nothing was read or seen changing since (no listing or watch
// it stood on can have moved then).
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

#include "platform/OSInternal.h"
#include "platform/PathTemplate.h"

namespace Orv {
namespace OS {
namespace Internal {
namespace {

// A file system stamps times with a coarse clock (a jiffy, one second, two
// on FAT): a change right after a listing may leave the folder's times as
// they were. An unwatched listing taken within this margin of the folder's
// last modification is used once and read again next time.
constexpr long long kRacyMarginNs = 2000000000LL;
// Bounds the cache (and its watches) of a process that walks a whole disk.
constexpr size_t kMaxFolders = 8192;
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                IN_MOVE_SELF | IN_ONLYDIR;

struct TListing {
    int watch = -1;  // the inotify watch answering for the folder, -1 without one
    uint64_t readAt = 0;  // the cache's count of reads when this one was made
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    bool trusted = false;  // unwatched: the times are far enough from the listing
    std::unordered_set<std::string> names;
    std::unordered_set<std::string> folders;  // entries known to be folders (not links)
    std::unordered_set<std::string> links;    // symbolic links, and entries whose type could not be told
    // Of the names with a ",": the part before it, ASCII lower-case. A
    // localised variant "stem,platform,language.ext" is looked for only
    // when its stem is here.
    std::unordered_set<std::string> variantStems;
    // ASCII lower-case name -> the first real name of that spelling in byte order.
    std::unordered_map<std::string, std::string> lower;
};

long long Nanoseconds(const timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

std::string ChildKey(const std::string& key, const std::string& name) {
    return key.back() == '/' ? key + name : key + "/" + name;
}

std::string BelowKey(const std::string& key) { return key.back() == '/' ? key : key + "/"; }

// Bounds the remembered walks of a process that walks many folders.
constexpr size_t kMaxRemembered = 1024;

// Where one walk ended: what CFolderWalk holds at that point.
struct TRemembered {
    std::string base;          // the walk's first folder as it was named
    uint64_t changes = 0;      // the cache's count of changes when it was made
    const TListing* first = nullptr;
    const TListing* last = nullptr;  // the listing of the folder it ended in
    std::string path;
    std::string key;
    uint64_t chainedSince = 0;
    bool throughLink = false;
};

class CFolderCache {
public:
    ~CFolderCache() {
        if (m_notify >= 0)
            close(m_notify);
    }

    // Takes in the changes the watches saw since the last call.
    void Drain() {
        if (m_notify < 0)
            return;
        alignas(inotify_event) char buf[16384];
        for (;;) {
            const ssize_t n = read(m_notify, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
                const inotify_event* e = reinterpret_cast<const inotify_event*>(buf + at);
                Seen(*e);
                at += ssize_t(sizeof(inotify_event)) + ssize_t(e->len);
            }
        }
    }

    // The listing of key when it is still the folder's, else null.
    // chainedSince: not 0 when the walk reached key through a folder entry
    // of a watched listing it has checked, whose watch began then. A
    // listing read since then would have been dropped by any change of that
    // entry, and its own watch answers for its entries. chained tells
    // whether it was taken that way, without asking the file system.
    TListing* Valid(const std::string& key, uint64_t chainedSince, bool& chained) {
        chained = false;
        auto it = m_listings.find(key);
        if (it == m_listings.end())
            return nullptr;
        TListing& l = it->second;
        if (l.watch >= 0 && chainedSince != 0 && l.readAt > chainedSince) {
            chained = true;
            return &l;
        }
        struct stat st{};
        if (stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != l.device || st.st_ino != l.inode)
            return nullptr;
        if (l.watch >= 0) {
            // Still the folder read then, and its watch kept it current.
            l.readAt = ++m_reads;
            return &l;
        }
        return l.trusted && SameTime(l.modified, st.st_mtim) && SameTime(l.changed, st.st_ctim) ? &l : nullptr;
    }

    // Reads key's listing again; null when it is no folder or cannot be read.
    TListing* Read(const std::string& key) {
        ++m_changes;
        m_listings.erase(key);
        if (m_listings.size() >= kMaxFolders)
            Clear();
        TListing l;
        OpenNotify();
        timespec started{};
        clock_gettime(CLOCK_REALTIME, &started);
        // The watch comes first: whatever changes after it is seen, even a
        // change the listing below already holds.
        if (m_notify >= 0)
            l.watch = inotify_add_watch(m_notify, key.c_str(), kWatchMask);
        if (l.watch >= 0) {
            TWatch& w = m_watched[l.watch];
            if (w.since == 0)
                w.since = ++m_reads;
        }
        l.readAt = ++m_reads;
        DIR* dir = opendir(key.c_str());
        struct stat st{};
        if (!dir || fstat(dirfd(dir), &st) != 0 || !S_ISDIR(st.st_mode)) {
            if (dir)
                closedir(dir);
            if (l.watch >= 0 && m_watched[l.watch].keys.empty()) {
                inotify_rm_watch(m_notify, l.watch);
                m_watched[l.watch].since = 0;
            }
            return nullptr;
        }
        while (dirent* e = readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            std::string name = e->d_name;
            auto slot = l.lower.emplace(AsciiLower(name), name);
            if (!slot.second && name < slot.first->second)
                slot.first->second = name;
            unsigned char type = e->d_type;
            if (type == DT_UNKNOWN) {
                // A file system that does not give types in its listing.
                struct stat entry{};
                if (fstatat(dirfd(dir), e->d_name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(entry.st_mode))
                    type = DT_LNK;
                else if (S_ISDIR(entry.st_mode))
                    type = DT_DIR;
            }
            if (type == DT_DIR)
                l.folders.insert(name);
            else if (type == DT_LNK)
                l.links.insert(name);
            const size_t comma = name.find(',');
            if (comma != std::string::npos)
                l.variantStems.insert(AsciiLower(name.substr(0, comma)));
            l.names.insert(std::move(name));
        }
        closedir(dir);
        l.device = st.st_dev;
        l.inode = st.st_ino;
        l.modified = st.st_mtim;
        l.changed = st.st_ctim;
        // Only the modification time counts for trust: entries coming and
        // going move it, while the change time also moves for owners and modes.
        l.trusted = Nanoseconds(started) - Nanoseconds(st.st_mtim) > kRacyMarginNs;
        if (l.watch >= 0)
            m_watched[l.watch].keys.insert(key);
        return &(m_listings[key] = std::move(l));
    }

    // The walk remembered for text from base, whose first listing is first,
    // when nothing changed since it was made; else null.
    const TRemembered* Remembered(const std::string& text, const std::string& base, const TListing* first) const {
        auto it = m_remembered.find(text);
        if (it == m_remembered.end())
            return nullptr;
        const TRemembered& r = it->second;
        return r.changes == m_changes && r.first == first && r.base == base ? &r : nullptr;
    }

    void Remember(const std::string& text, TRemembered r) {
        if (m_remembered.size() >= kMaxRemembered)
            m_remembered.clear();
        r.changes = m_changes;
        m_remembered[text] = std::move(r);
    }

    // When the watch of a listing began (0 for none).
    uint64_t WatchedSince(const TListing& l) const {
        if (l.watch < 0)
            return 0;
        auto it = m_watched.find(l.watch);
        return it == m_watched.end() ? 0 : it->second.since;
    }

private:
    void OpenNotify() {
        if (m_notify < 0 && !m_notifyFailed) {
            m_notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            m_notifyFailed = m_notify < 0;
        }
    }

    // Every listing and watch goes (a new inotify instance drops the watches).
    void Clear() {
        ++m_changes;
        m_remembered.clear();
        m_listings.clear();
        m_watched.clear();
        if (m_notify >= 0)
            close(m_notify);
        m_notify = -1;
    }

    void DropBelow(const std::string& key) {
        m_listings.erase(key);
        const std::string below = BelowKey(key);
        for (auto it = m_listings.begin(); it != m_listings.end();) {
            if (it->first.compare(0, below.size(), below) == 0)
                it = m_listings.erase(it);
            else
                ++it;
        }
    }

    void Seen(const inotify_event& e) {
        ++m_changes;
        if (e.mask & IN_Q_OVERFLOW) {
            m_listings.clear();
            return;
        }
        auto keys = m_watched.find(e.wd);
        if (keys == m_watched.end())
            return;
        for (const std::string& key : keys->second.keys) {
            m_listings.erase(key);
            // An entry renamed or removed takes the listings below its name
            // with it; the folder itself moved or gone, everything below it.
            if (e.len > 0 && e.name[0] != '\0')
                DropBelow(ChildKey(key, e.name));
            else
                DropBelow(key);
        }
        if (e.mask & IN_IGNORED)
            m_watched.erase(keys);
    }

    struct TWatch {
        uint64_t since = 0;                  // the count of reads when it began
        std::unordered_set<std::string> keys;  // the folder names it answers for
    };

    int m_notify = -1;
    bool m_notifyFailed = false;
    uint64_t m_reads = 0;
    // Counts the listings read and the changes seen: a remembered walk
    // holds while it stays as it was.
    uint64_t m_changes = 0;
    std::unordered_map<std::string, TListing> m_listings;
    std::unordered_map<std::string, TRemembered> m_remembered;  // by the text walked
    std::unordered_map<int, TWatch> m_watched;
};

std::mutex g_lock;

CFolderCache& Cache() {
    static CFolderCache cache;
    return cache;
}

} // namespace

CFolderWalk::CFolderWalk(const std::string& base)
    : m_hold(g_lock), m_path(base), m_key(base.empty() ? std::string(".") : base), m_baseSize(base.size()) {
    Cache().Drain();
}

CFolderWalk::~CFolderWalk() = default;

const void* CFolderWalk::Listing() {
    if (m_checked)
        return m_listing;
    m_checked = true;
    CFolderCache& cache = Cache();
    bool chained = false;
    TListing* l = cache.Valid(m_key, m_chainedSince, chained);
    if (!l)
        l = cache.Read(m_key);
    if (m_depth == 0)
        m_first = l;
    else
        m_watchesAnswered = m_watchesAnswered && chained;
    m_listing = l;
    return l;
}

bool CFolderWalk::Resume(const std::string& text) {
    if (m_depth != 0 || !Listing())
        return false;
    const TRemembered* r = Cache().Remembered(text, m_path, static_cast<const TListing*>(m_first));
    if (!r)
        return false;
    m_path = r->path;
    m_key = r->key;
    m_chainedSince = r->chainedSince;
    m_throughLink = r->throughLink;
    m_listing = r->last;
    m_checked = true;
    m_depth = 1;
    return true;
}

void CFolderWalk::Remember(const std::string& text) {
    if (m_depth == 0 || !Listing() || !m_watchesAnswered || !m_first)
        return;
    TRemembered r;
    r.base = m_path.substr(0, m_baseSize);
    r.first = static_cast<const TListing*>(m_first);
    r.last = static_cast<const TListing*>(m_listing);
    r.path = m_path;
    r.key = m_key;
    r.chainedSince = m_chainedSince;
    r.throughLink = m_throughLink;
    Cache().Remember(text, std::move(r));
}

bool CFolderWalk::HasVariantsOf(const std::string& stem) {
    const TListing* l = static_cast<const TListing*>(Listing());
    return l && l->variantStems.count(AsciiLower(stem.substr(0, stem.find(',')))) != 0;
}

std::string CFolderWalk::Match(const std::string& component, bool* link) {
    if (link)
        *link = false;
    const TListing* l = static_cast<const TListing*>(Listing());
    if (!l || component.empty())
        return std::string();
    std::string real;
    if (l->names.count(component)) {
        real = component;
    } else {
        auto hit = l->lower.find(AsciiLower(component));
        if (hit == l->lower.end())
            return std::string();
        real = hit->second;
    }
    if (link)
        *link = l->links.count(real) != 0;
    return real;
}

bool CFolderWalk::Enter(const std::string& component) {
    bool link = false;
    const std::string real = Match(component, &link);
    if (real.empty())
        return false;
    m_throughLink = m_throughLink || link;
    const TListing* l = static_cast<const TListing*>(m_listing);
    m_chainedSince = l->folders.count(real) != 0 ? Cache().WatchedSince(*l) : 0;
    m_path = m_path.empty() ? real : JoinPath(m_path, real);
    m_key = ChildKey(m_key, real);
    m_checked = false;
    m_listing = nullptr;
    ++m_depth;
    return true;
}

} // namespace Internal
} // namespace OS
} // namespace Orv
