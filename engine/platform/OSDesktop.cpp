// Desktop extras: web addresses, the wallpaper and shell starts.
#include "platform/OS.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/wait.h>

#include <irrlicht.h>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/OSInternal.h"
#include "platform/Text.h"

namespace Orv {
namespace OS {
namespace {

std::vector<pid_t> g_startedPrograms;

// Collects programs that have ended, so none lingers as a zombie.
void ReapEndedPrograms() {
    for (auto it = g_startedPrograms.begin(); it != g_startedPrograms.end();) {
        int st = 0;
        pid_t r = waitpid(*it, &st, WNOHANG);
        if (r == *it || (r < 0 && errno == ECHILD))
            it = g_startedPrograms.erase(it);
        else
            ++it;
    }
}

bool HasControlCharacters(const std::string& text) {
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const size_t a = text.find_first_not_of(blanks);
    if (a == std::string::npos)
        return std::string();
    const size_t b = text.find_last_not_of(blanks);
    return text.substr(a, b - a + 1);
}

// A file: URI for an absolute path (bytes outside the unreserved set are %-escaped).
std::string FileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char c : path) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += hex[u >> 4];
            uri += hex[u & 15];
        }
    }
    return uri;
}

bool RunGsettings(const std::string& key, const std::string& value) {
    int status = -1;
    const bool started = Internal::SpawnProgram(
        {"gsettings", "set", "org.gnome.desktop.background", key, value}, true, &status, nullptr);
    return started && status == 0;
}

// The size in the frame header (SOF0..SOF15 but DHT, JPG and DAC) of a
// JPEG stream; false when the stream ends, or its scan begins, before one.
bool ReadJpegSize(const std::string& jpeg, uint32_t& width, uint32_t& height) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(jpeg.data());
    const size_t n = jpeg.size();
    size_t at = 2;  // after SOI
    while (at < n) {
        if (b[at] != 0xFF)
            return false;
        while (at < n && b[at] == 0xFF)  // fill bytes
            ++at;
        if (at >= n)
            return false;
        const unsigned char marker = b[at++];
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;  // no length
        if (marker == 0xD9 || marker == 0xDA || n - at < 2)
            return false;
        const size_t length = size_t(b[at]) << 8 | b[at + 1];
        if (length < 2 || length > n - at)
            return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7)
                return false;
            height = uint32_t(b[at + 3]) << 8 | b[at + 4];
            width = uint32_t(b[at + 5]) << 8 | b[at + 6];
            return true;
        }
        at += length;
    }
    return false;
}

// Writes the JPEG picture to target through the video driver; false with
// the reason in why.
bool WritePicture(const std::string& picture, const std::string& target, std::string& why) {
    why = "no video driver";
    if (!g_Application)
        return false;
    irr::IrrlichtDevice* device = g_Application->GetDevice();
    irr::video::IVideoDriver* driver = g_Application->GetVideoDriver();
    if (!device || !driver || !device->getFileSystem())
        return false;
    // Only a JPEG stream goes to the loaders; Irrlicht's format probes also
    // read before the start of memory files shorter than a TGA footer.
    why = "not a JPEG picture";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(picture.data());
    if (picture.size() < 64 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
        return false;
    // The size the header claims decides before a pixel is decoded (a
    // height of 0 is given later in the stream: refused as well).
    uint32_t width = 0, height = 0;
    uint32_t side = kMaxPictureSide;
    const irr::core::dimension2du most = driver->getMaxTextureSize();
    if (most.Width > 0)
        side = std::min(side, most.Width);
    if (most.Height > 0)
        side = std::min(side, most.Height);
    why = "no picture size in its header";
    if (!ReadJpegSize(picture, width, height))
        return false;
    if (width == 0 || height == 0 || width > side || height > side) {
        why = "its size " + std::to_string(width) + " x " + std::to_string(height) + " is not within 1 to " +
              std::to_string(side) + " pixels a side";
        return false;
    }
    why = "the picture does not decode";
    // The picture is a JPEG stream; the name tells the loaders so.
    irr::io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(
        const_cast<char*>(picture.data()), static_cast<irr::s32>(picture.size()), "wallpaper.jpg", false);
    if (!file)
        return false;
    irr::video::IImage* image = driver->createImageFromFile(file);
    file->drop();
    if (!image)
        return false;
    const bool written = driver->writeImageToFile(image, irr::io::path(target.c_str()));
    image->drop();
    why = "the bitmap could not be written";
    return written;
}

} // namespace

void OpenUrl(const std::string& fileWithAddress) {
    ReapEndedPrograms();
    // Only the start of the file is read: an address is a few KB at most,
    // while the file may be any size.
    std::string head;
    bool whole = true;
    if (!ReadFileStart(fileWithAddress, kMaxUrlFileBytes, head, whole))
        head.clear();
    const std::string_view first = FirstWord(head);
    // A word that runs into the cut (or no word before it) may go on far
    // beyond: no address is taken from such a file.
    if (!whole && first.data() + first.size() == head.data() + head.size()) {
        GetAppLog().BeginError() << "OpenUrl: no address within the first " << kMaxUrlFileBytes << " bytes of "
                                 << fileWithAddress << "; nothing opened";
        return;
    }
    const std::string word = Trim(std::string(first));
    const bool web = word.compare(0, 7, "http://") == 0 || word.compare(0, 8, "https://") == 0;
    if (!web)
        return;
    if (HasControlCharacters(word)) {
        GetAppLog().BeginError() << "OpenUrl: refused an address with control characters in "
                                 << fileWithAddress;
        return;
    }
    pid_t pid = 0;
    if (Internal::SpawnProgram({"xdg-open", word}, false, nullptr, &pid))
        g_startedPrograms.push_back(pid);
    else
        GetAppLog() << "OpenUrl: could not start xdg-open";
    // Let the browser come to the front.
    if (g_Application) {
        if (irr::IrrlichtDevice* device = g_Application->GetDevice())
            device->minimizeWindow();
    }
}

// The name as it may stand in a log line: control bytes as \xNN.
static std::string PrintableName(const std::string& name) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

void OpenUrlFromFile(const std::string& base, const std::string& name) {
    bool refused = name.empty() || name[0] == '/' || name[0] == '\\' || HasControlCharacters(name);
    for (size_t pos = 0; !refused && pos <= name.size();) {
        size_t sep = name.find_first_of("/\\", pos);
        if (sep == std::string::npos)
            sep = name.size();
        refused = name.compare(pos, sep - pos, "..") == 0 && sep - pos == 2;
        pos = sep + 1;
    }
    if (refused) {
        GetAppLog().BeginError() << "OpenUrlFromFile: refused the file name '" << PrintableName(name) << "'";
        return;
    }
    // The lookup keeps to the folder (links included); the folder itself is no file.
    const std::string found = FindLooseFile(base, name);
    std::error_code realError, rootError;
    const std::filesystem::path real = std::filesystem::canonical(found, realError);
    const std::filesystem::path root = std::filesystem::canonical(base.empty() ? "." : base, rootError);
    if (found.empty() || realError || rootError || real == root || !Internal::IsInsideFolder(base, found)) {
        GetAppLog().BeginError() << "OpenUrlFromFile: no file '" << PrintableName(name) << "' in " << base;
        return;
    }
    OpenUrl(real.string());
}

void WaitForStartedPrograms() {
    for (pid_t pid : g_startedPrograms) {
        int st = 0;
        while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
    }
    g_startedPrograms.clear();
}

void SetWallpaper(const TPathTemplate& j, const std::string& picture) {
    std::string target;
    try {
        target = JoinPath(GetUserDataFolder(), "wallpaper.bmp");
    } catch (const std::exception& e) {
        GetAppLog().BeginError() << "Set wallpaper. No user folder: " << e.what();
        return;
    }
    std::string why;
    if (!WritePicture(picture, target, why)) {
        GetAppLog().BeginError() << "Set wallpaper. Can't write " << target << " from " << j.GetString() << ": "
                                 << why;
        return;
    }
    const std::string uri = FileUri(target);
    if (!RunGsettings("picture-uri", uri)) {
        GetAppLog().BeginError() << "I can not change desktop settings.";
        return;
    }
    // The picture is stretched over the whole desktop; the dark-style key
    // exists only on newer desktops, so its failure is not one.
    RunGsettings("picture-options", "stretched");
    RunGsettings("picture-uri-dark", uri);
    GetAppLog() << "Set wallpaper. Successfull.";
}

void ShellOpen(const std::string& file) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (true) {
        size_t dot = file.find('.', pos);
        parts.push_back(file.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos));
        if (dot == std::string::npos)
            break;
        pos = dot + 1;
    }
    if (parts.size() != 2)
        return;
    if (parts[1] == "scr")
        GetAppLog() << "ShellOpen: installing the screensaver " << file
                    << " has no meaning on this system; nothing done";
    else if (parts[1] == "exe")
        GetAppLog() << "ShellOpen: starting the program " << file
                    << " has no meaning on this system; nothing done";
}

} // namespace OS
} // namespace Orv
