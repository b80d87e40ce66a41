#pragma once
// Operating-system services: time, cursor, window, display modes, folders,
// files, the restart handshake and desktop extras (POSIX and X11 here).
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/PathTemplate.h"

namespace Orv {
namespace OS {

// --- time and power --------------------------------------------------------
// Milliseconds of the monotonic clock, kept to their low 32 bits: the value
// wraps to 0 every 2^32 ms (about 49.7 days). Callers use the difference of
// two readings; across a wrap that difference is out of 32-bit range, which
// the frame loop treats as an over-long step (capped like any other).
uint64_t GetTicks();
void Sleep(uint32_t ms);
void KeepDisplayOn();
void SetDpiAware();

// --- cursor -----------------------------------------------------------------
// Screen pixels; (0, 0) and no effect without a game window.
std::pair<float, float> GetCursorPosition();
void SetCursorPosition(float x, float y);
// Locks the pointer where it stands (a pointer grab confined to one pixel);
// a second lock keeps the first, one release ends it.
void ClipCursorToWindow();
void ReleaseCursorClip();
void SetCursorShape(const std::string& name);
// The settings' custom-cursor option: with it on, an empty shape name hides
// the system cursor; with it off, an empty name shows the arrow.
void SetCustomCursor(bool on);
bool GetCustomCursor();

// --- window -------------------------------------------------------------
// The X11 window of the application's OpenGL device, 0 when there is none.
unsigned long GetWindowHandle();
void SetupWindowStyle();
void SetWindowTitle(const std::wstring& title);
void SetWindowTitleA(const std::string& title);

// --- display ------------------------------------------------------------
struct TDisplayMode {
    uint32_t width = 0, height = 0, bpp = 32, frequency = 60, orientation = 0;
};
std::pair<int, int> GetDesktopSize();
// Names the atom on the display's server (making it when no client has
// named it yet) over the connection the display queries share, so that the
// request opens no connection of its own.
void InternAtom(const std::string& name);
std::pair<int, int> GetWorkArea();
std::pair<unsigned, unsigned> GetCurrentDisplayMode();
bool IsPortraitDisplay();
void FindBestResolution(int width, int height, int& outWidth, int& outHeight);
std::vector<std::string> LogSupportedResolutions();
// Tests inject a mode list (its first mode counts as the current one);
// nullptr restores the system's modes.
void SetDisplayModesForTesting(const std::vector<TDisplayMode>* modes);
// The display modes in enumeration order (the injected list, else the
// primary output's modes through XRandR, ascending).
std::vector<TDisplayMode> GetDisplayModes();

// --- folders ------------------------------------------------------------
// $XDG_DATA_HOME (default ~/.local/share) + company + product, created on demand.
// A folder that cannot be created raises std::filesystem::filesystem_error.
std::string GetUserDataFolder();
std::wstring GetUserProfileFolder();
// $XDG_CACHE_HOME (default ~/.cache) + company + product, created on demand:
// what the game can make again (compiled scripts). Raises as
// GetUserDataFolder does; without product names set, the same error.
std::string GetUserCacheFolder();
// The XDG documents folder (fallback ~/Documents), created on demand.
std::string GetSpecialFolder();
// Company name and product identifier used by the per-user folder.
void SetProductNames(const std::string& company, const std::string& product);

// --- files --------------------------------------------------------------
std::string GetCurrentFolder();
// Loads a whole file; buffer gets size + 16 bytes. Missing/unreadable/folder: error line, empty.
bool LoadFile(const std::string& path, std::unique_ptr<char[]>& buffer, int32_t& size);
// The first bytes of a small file whose size the game does not control (the
// settings, a file naming a web address): at most limit bytes of it go into
// bytes, and whole tells whether that was all of it. Opened without blocking;
// false (bytes empty) for a missing file, anything but a regular file, or a
// failed read.
bool ReadFileStart(const std::string& path, size_t limit, std::string& bytes, bool& whole);
// Mind the names: ListFiles lists sub-FOLDERS, ListFolders lists FILES (scripts rely on them).
bool ListFiles(const std::string& folder, std::set<std::string>& names);
bool ListFolders(const std::string& folder, std::set<std::string>& names);
std::string LocalizeLooseFileName(const TPathTemplate& name);
// Puts bytes in place as the file at path without ever leaving a partial
// file there: a temporary file beside it (its name is path + "." and six
// random characters) is written, flushed to disk and renamed over path, then
// the folder is flushed. False with the system's reason in error; the old
// file is then untouched and the temporary file removed.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string& error);

// The same procedure for a file written in pieces (a large save streamed as
// it is made), with one patch at a given offset before it is put in place:
//
//   OS::CAtomicFile f;
//   if (f.Open(path) && f.Append(a, n) && f.Append(b, m) && f.WriteAt(0, h, 20) && f.Commit()) ...
//   else log(f.Error());                // old file untouched, temporary removed
//
// After the first failure every call returns false and Error() keeps the
// system's reason. A file neither committed nor failed is removed when the
// object goes.
class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    bool Open(const std::string& path);
    bool Append(const void* bytes, size_t size);
    bool WriteAt(uint64_t offset, const void* bytes, size_t size);
    // Flushes, closes and renames the temporary file over path, then flushes the folder.
    bool Commit();
    const std::string& Error() const { return m_error; }

private:
    bool Fail(int err);
    void Discard();

    std::string m_path;
    std::string m_tmp;
    int m_fd = -1;
    bool m_failed = false;
    std::string m_error;
};

// Case-insensitive lookup of a loose file or folder below base, one path
// component at a time, exact match first. Returns the real path on disk
// (base joined with the matched components) or an empty string when nothing
// matches or the relative path would leave base ("..", absolute paths).
std::string FindLooseFile(const std::string& base, const std::string& relative);
// Both lookups a loose resource load makes, in one walk below the current
// folder, which the caller gives as GetCurrentFolder gives it: plain gets
// FindLooseFile(current, name), and chosen the real path of
// LocalizeLooseFileName(name) (the plain one when no variant is there); both
// empty when the name is not found. False, answering nothing, for names the
// walk does not cover: absolute, with a drive-style ":" or without a file name.
bool FindLooseFileAndVariant(const std::string& current, const std::string& name, std::string& plain,
                             std::string& chosen);

// The largest side of a decoded picture or video frame; a driver with a
// smaller texture limit lowers it further. A few hundred compressed bytes
// can claim a picture of gigabytes, so sizes are checked before decoding.
constexpr uint32_t kMaxPictureSide = 4096;

// Writes the JPEG picture (the bytes of the resource j) as the wallpaper
// bitmap in the per-user folder and asks the desktop to show it. A picture
// whose header claims a side above kMaxPictureSide (or the driver's texture
// limit) is refused before its pixels are decoded.
void SetWallpaper(const TPathTemplate& j, const std::string& picture);
void ShellOpen(const std::string& file);
// The most of a web-address file OpenUrl reads; an address is a few KB at most.
constexpr size_t kMaxUrlFileBytes = 16 * 1024;
// Opens the http(s) address written in a file through xdg-open (argument
// vector, no shell). Only the file's first kMaxUrlFileBytes are read: a
// first word that is not over by then opens nothing (with a log line).
void OpenUrl(const std::string& fileWithAddress);
// OpenUrl on the file of that name below the folder base (looked up
// case-insensitively). An empty or absolute name, a ".." part or a control
// character is refused with a log line, and so is a name that leads out of
// base (through a link) or to no file.
void OpenUrlFromFile(const std::string& base, const std::string& name);
// Waits until every program started by OpenUrl so far has ended (tests, shut-down).
void WaitForStartedPrograms();

// --- restart handshake ----------------------------------------------------
bool HasRestartSwitch(int argc, char** argv);
bool WaitForPreviousInstance();
bool RestartProcess();
void ReleaseRestartMutex();

// --- close signals --------------------------------------------------------
// SIGTERM (the end of a desktop session), SIGINT (Ctrl-C in a terminal) and
// SIGHUP (the terminal gone) ask the game to close, as the window's close
// button does. The handlers only note the signal; the frame loop asks for
// it. A signal ignored when the process started (nohup, a job started in
// the background by a shell) stays ignored. Installed first thing in main,
// so that a signal during the start-up is kept for the loop; a restarted
// copy installs its own (an exec leaves a handled signal at its default).
//
// A game that never gets back to its loop (a script that loops for ever, a
// box or a wait of its own) is ended by the signal's default action, as
// if it had no handler: when the first close signal is sent again (a
// second Ctrl-C; a repeat within a tenth of a second of the first is the
// same request sent twice over), or when graceSeconds pass without a frame
// taking it (NoteClosing). A signal of another kind than the first is the
// same request: a session's end sends SIGTERM, and the terminal's SIGHUP
// follows a moment later, while a frame may still be at work. The grace is
// kept by a thread of its own, started here with every signal blocked on
// it: nothing a script does with the process's alarm or with SIGALRM
// reaches it. It is the game's own time: while the thread that installed
// the signals (the one that runs the frames) waits for a processor, as on a
// busy machine, the grace waits too; the time the process is stopped
// (SIGSTOP, Ctrl-Z, a debugger) does not count either: when it goes on
// (SIGCONT, whose handler, installed here, only notes it), the grace counts
// again from there.
constexpr unsigned kCloseSignalGraceSeconds = 5;
void InstallCloseSignals(unsigned graceSeconds = kCloseSignalGraceSeconds);
// The first of those signals that arrived, or 0.
int GetCloseSignal();
// The game closes in order from here on (the frame loop took the signal, or
// ended for another reason): the grace no longer ends it, a repeat of the
// first signal's kind still does.
void NoteClosing();
// What is left of the close is its own work: the final save, the teardown
// (scenes go without their unload scripts) and the logs' ends. No close
// signal from here on cuts it, and no grace: signals are held, the close
// goes on to its end and the process exits as the close has it. Only a
// script's code that runs in it is bounded (NoteCloseScriptCode,
// NoteScriptShutDown).
void HoldCloseSignals();
// While signals are held, a script's code begins to run (an object's
// __del__ as the teardown lets it go, a quest completed by a closing box)
// or has returned: once a close signal has come, the process ends by it
// when a script's code has run for the grace (counted from the signal when
// that came later). The script host notes it.
void NoteCloseScriptCode(bool running);
// The shut-down comes to the part that can run a script's code at any
// moment, the interpreter's finalisation (atexit handlers, __del__ of what
// is left): once a close signal has come, the process ends by it when the
// finalisation has not ended within the grace, counted from here (or from
// the signal when that comes later).
void NoteScriptShutDown();
// The finalisation has ended: no script runs any more, and the rest of the
// teardown is the close's own work, which no grace bounds.
void NoteScriptShutDownDone();
// Its name ("SIGTERM"), for the log.
const char* CloseSignalName(int signal);

// The file systems' limit on the bytes of one name (NAME_MAX).
constexpr size_t kMaxFileNameBytes = 255;
// What CAtomicFile adds to a file's name for its temporary file beside it:
// the game's own mark, which no copy a player or a backup tool makes of a
// file carries (".bak", ".old", ".backup", a date) and no other file of the
// game does (a damaged save is kept as "<save>.bad", "<save>.bad2", ...),
// then mkstemp's pattern (the X's become letters and digits).
constexpr char kTemporarySuffix[] = ".orv-tmp-XXXXXX";
// The name of the file a temporary file of CAtomicFile stands for: name
// without its suffix when name is a file name, the mark, and six ASCII
// letters or digits; empty for any other name. A killed process leaves such
// files behind; the start-up sweep of the per-user folder asks this, and
// takes nothing else.
//   TemporaryFileTarget("Pl01.prog.orv-tmp-Ab12Cd") == "Pl01.prog"
//   TemporaryFileTarget("Pl01.prog.Ab12Cd") == ""
//   TemporaryFileTarget("Pl01.prog.bad100") == ""
std::string TemporaryFileTarget(const std::string& name);
// The bytes of a name constant, its terminating zero left out.
template <size_t N>
constexpr size_t NameBytes(const char (&)[N]) {
    return N - 1;
}
// The most that is ever added to a name IsSafeFileName accepts when it
// becomes a file of the per-user or documents folder: a save's extension
// and the temporary suffix, or a picture's partial suffix. Whatever adds to
// such a name asserts that its addition fits (FitsAfterSafeFileName), or
// every write under the longest names would fail.
constexpr size_t kMaxAddedToSafeFileName = 20;
// The longest name IsSafeFileName accepts.
constexpr size_t kMaxSafeFileName = kMaxFileNameBytes - kMaxAddedToSafeFileName;
constexpr bool FitsAfterSafeFileName(size_t addedBytes) { return addedBytes <= kMaxAddedToSafeFileName; }

// A name from a player or a script that becomes part of a path: not empty,
// no separators, no "..", no control characters, at most kMaxSafeFileName
// bytes. Refusals are logged by the caller.
bool IsSafeFileName(const std::string& name);

} // namespace OS
} // namespace Orv
