#include "app/AppConfig.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/Log.h"
#include "platform/OS.h"

namespace Generated {

MGameConfig::MGameConfig()
    : conf_version(0), customcursor(true), fullscreen(true), widescreen(true), music_vol(0.4f),
      fx_vol(0.4f), env_vol(0.6f), _restartoptions(false) {}

void MGameConfig::Read(const pugi::xml_node& e) {
    conf_version = ReadInt(e, "conf_version", 0);
    customcursor = ReadBool(e, "customcursor", true);
    fullscreen = ReadBool(e, "fullscreen", true);
    widescreen = ReadBool(e, "widescreen", true);
    music_vol = ReadFloat(e, "music_vol", 0.4f);
    fx_vol = ReadFloat(e, "fx_vol", 0.4f);
    env_vol = ReadFloat(e, "env_vol", 0.6f);
    last_player = ReadString(e, "last_player", std::string());
    _restartscene = ReadString(e, "_restartscene", std::string());
    _restartoptions = ReadBool(e, "_restartoptions", false);
}

void MGameConfig::Write(pugi::xml_node e) const {
    if (conf_version != 0)
        WriteInt(e, "conf_version", conf_version);
    if (!customcursor)
        WriteBool(e, "customcursor", customcursor);
    if (!fullscreen)
        WriteBool(e, "fullscreen", fullscreen);
    if (!widescreen)
        WriteBool(e, "widescreen", widescreen);
    if (music_vol != 0.4f)
        WriteFloat(e, "music_vol", music_vol);
    if (fx_vol != 0.4f)
        WriteFloat(e, "fx_vol", fx_vol);
    if (env_vol != 0.6f)
        WriteFloat(e, "env_vol", env_vol);
    if (!last_player.empty())
        WriteString(e, "last_player", last_player);
    if (!_restartscene.empty())
        WriteString(e, "_restartscene", _restartscene);
    WriteBool(e, "_restartoptions", _restartoptions);
}

} // namespace Generated

namespace Orv {

CAppConfig::~CAppConfig() {
    if (!m_path.empty())
        Save();
}

namespace {

// A settings file is a few hundred bytes; one far larger is no settings file.
constexpr size_t kMaxSettingsBytes = 64 * 1024;

// A volume outside 0 to 1 (or no number at all) would reach the sound
// device as it is and be written back as read ("inf").
void KeepVolumeInRange(const std::string& path, const char* name, float& value, float fallback) {
    float kept = value;
    if (std::isnan(value))
        kept = fallback;
    else if (value < 0.f)
        kept = 0.f;
    else if (value > 1.f)
        kept = 1.f;
    if (kept == value)
        return;
    GetAppLog().BeginError() << "Settings file " << path << ": " << name << " " << value
                             << " is outside 0 to 1; " << kept << " is taken";
    value = kept;
}

} // namespace

bool CAppConfig::Load() {
    struct stat st;
    bool exists = !m_path.empty() && ::stat(m_path.c_str(), &st) == 0;
    // A FIFO would block the start for ever and a folder has no sensible
    // length: anything but a regular file counts as no file at all.
    if (exists && !S_ISREG(st.st_mode)) {
        GetAppLog().BeginError() << "Settings file " << m_path << " is not a regular file; it is ignored";
        exists = false;
    }

    pugi::xml_document doc;
    bool ok = false;
    if (exists) {
        std::string bytes;
        bool whole = true;
        if (OS::ReadFileStart(m_path, kMaxSettingsBytes, bytes, whole) && !whole) {
            GetAppLog().BeginError() << "Settings file " << m_path << " is larger than " << kMaxSettingsBytes
                                     << " bytes; it is not read";
        } else if (whole) {
            ok = static_cast<bool>(doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default));
        }
    }
    pugi::xml_node root = ok ? doc.child("Config") : pugi::xml_node();
    Read(root);

    if (exists && !ok) {
        static_cast<Generated::MGameConfig&>(*this) = Generated::MGameConfig();
        return true;
    }
    if (conf_version != kConfVersion) {
        GetAppLog() << "CONFIG RESET TO DEFAULT - different savegame version supported";
        static_cast<Generated::MGameConfig&>(*this) = Generated::MGameConfig();
        return false;
    }
    KeepVolumeInRange(m_path, "music_vol", music_vol, 0.4f);
    KeepVolumeInRange(m_path, "fx_vol", fx_vol, 0.4f);
    KeepVolumeInRange(m_path, "env_vol", env_vol, 0.6f);
    // A player whose name no save file can carry would play a game that is
    // never written: no player at all lets the game make its default one.
    if (!last_player.empty() && !OS::IsSafeFileName(last_player)) {
        GetAppLog().BeginError() << "Settings file " << m_path << ": player name refused: " << last_player
                                 << "; the game starts without a player";
        last_player.clear();
    }
    return false;
}

bool CAppConfig::Save() {
    if (m_path.empty())
        return false;
    conf_version = kConfVersion;

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Config");
    Write(root);
    std::ostringstream text;
    doc.save(text, "\t", pugi::format_indent, pugi::encoding_utf8);
    const std::string bytes = text.str();

    std::string error;
    const bool ok = OS::WriteFileAtomic(m_path, bytes, error);
    if (!ok)
        GetAppLog().BeginError() << "Could not write settings file " << m_path << ": " << error;
    return ok;
}

} // namespace Orv
