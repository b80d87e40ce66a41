#pragma once
// Helpers shared by the operating-system service files of this folder.
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>
#include "platform/Text.h"

namespace Orv {
namespace OS {
namespace Internal {

// The game window of the application's OpenGL device (X11), when there is one.
struct TGameWindow {
    void* display = nullptr;     // Display*
    unsigned long window = 0;    // Window
    bool Valid() const { return display != nullptr && window != 0; }
};
TGameWindow FindGameWindow();

// UTF-8 <-> wide text (wchar_t holds UTF-32 here; UTF-16 pairs are accepted).
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);

// Starts a program found on PATH with an argument vector (no shell); no
// descriptor beyond standard input, output and error is passed on. With
// wait, blocks until it ends and gives its exit status in status (-1 when
// it did not end normally). Returns false when the program could not start.
bool SpawnProgram(const std::vector<std::string>& argv, bool wait, int* status, pid_t* pid);

// Creates a folder and its missing parents (new folders get mode).
// Throws std::filesystem::filesystem_error on failure.
void CreateFolders(const std::string& path, mode_t mode);

// Whether path, every link in it resolved, is base itself or lies inside
// base (resolved the same way; "" is the current folder). False when either
// does not resolve (a dangling link, a missing entry).
bool IsInsideFolder(const std::string& base, const std::string& path);
// The same check in two steps, for several paths below one base: base
// resolved once ("" when it does not resolve), then each path against it.
std::string ResolveFolder(const std::string& base);
bool IsInsideResolvedFolder(const std::string& root, const std::string& path);

// One walk down a folder tree by entry names, as the case-insensitive
// loose-file lookup makes it, over listings cached per folder until the
// folder changes. The cache is held for the walk's life: keep a walk short
// and do not start another one inside it.
class CFolderWalk {
public:
    // Starts in base ("" meaning the current folder).
    explicit CFolderWalk(const std::string& base);
    ~CFolderWalk();
    CFolderWalk(const CFolderWalk&) = delete;
    CFolderWalk& operator=(const CFolderWalk&) = delete;

    // The real name of one entry of the current folder: the exact name when
    // it is there, else the first entry in byte order that equals it when
    // ASCII case is ignored; empty when there is none or the current folder
    // is not a folder. With link, also whether that entry is a symbolic link
    // (or one whose type could not be told).
    std::string Match(const std::string& component, bool* link = nullptr);
    // Goes on to the entry Match finds; false (staying) when there is none.
    bool Enter(const std::string& component);
    // Where the walk is: base, then each entry joined with JoinPath.
    const std::string& Path() const { return m_path; }
    // Whether an entry entered below base is a symbolic link. Without one
    // (and the walk never goes up), Path() lies inside base by construction.
    bool ThroughLink() const { return m_throughLink; }

    // Before any Enter: goes where the entries of text led a walk from the
    // same base that was remembered, when nothing it stood on changed
    // since; false (staying at base) otherwise.
    bool Resume(const std::string& text);
    // After the Enter calls for each entry of text: remembers where they
    // led, when the watches alone answered for every folder below base.
    void Remember(const std::string& text);
    // Whether the current folder holds a name that starts with stem's part
    // before its first "," followed by a "," (ASCII case ignored): without
    // one, no localised variant "stem,platform,language.ext" is there.
    bool HasVariantsOf(const std::string& stem);

private:
    const void* Listing();

    std::unique_lock<std::mutex> m_hold;
    std::string m_path;
    std::string m_key;               // the same folder as the file system names it
    uint64_t m_chainedSince = 0;     // reached through a watched folder's entry: when that watch began
    bool m_checked = false;
    bool m_throughLink = false;
    const void* m_listing = nullptr;
    size_t m_baseSize = 0;            // base is m_path's first m_baseSize bytes
    int m_depth = 0;                  // entries entered (Resume counts as one)
    const void* m_first = nullptr;    // base's listing, once checked
    bool m_watchesAnswered = true;    // every listing below base was taken by its watch alone
};
} // namespace Internal
} // namespace OS
} // namespace Orv
