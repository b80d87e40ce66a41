#pragma once
// Helpers shared by the operating-system service files of this folder.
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

// The real name of one entry of folder ("" meaning the current folder): the
// exact name when it is there, else the first entry in byte order that equals
// it when ASCII case is ignored; empty when there is none or folder is not a
// folder. Listings are cached per folder until the folder changes.
std::string MatchFolderEntry(const std::string& folder, const std::string& component);

} // namespace Internal
} // namespace OS
} // namespace Orv
