#include "app/AppConfig.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <system_error>

#include "platform/Log.h"
#include "platform/OS.h"
#include "platform/Text.h"
#include "quest/SavedGame.h"

namespace Generated {

namespace {

// A volume as the file gives it. A decimal number is read as every number
// of the data is (StringToFloat: "1e39" is infinite); "inf" and "-inf" are
// infinite, and any other text ("nan", "loud", nothing) is no number at
// all. Records read such a text as 0, which is a volume the settings would
// take without a word.
float ReadVolume(const pugi::xml_node& e, const char* name, float def) {
    std::string text;
    if (!TryGetValue(e, name, text))
        return def;
    size_t i = 0;
    while (i < text.size() && Orv::IsClassicSpace(text[i]))
        ++i;
    size_t digit = i;
    if (digit < text.size() && (text[digit] == '+' || text[digit] == '-'))
        ++digit;
    if (digit < text.size() && text[digit] == '.')
        ++digit;
    if (digit < text.size() && text[digit] >= '0' && text[digit] <= '9')
        return StringToFloat(text);
    float value = std::numeric_limits<float>::quiet_NaN();
    const std::from_chars_result r = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (r.ec != std::errc() || !std::isinf(value))
        return std::numeric_limits<float>::quiet_NaN();
    return value;
}

} // namespace

const MGameConfig::TVolumeField MGameConfig::kVolumes[3] = {
    {"music_vol", &MGameConfig::music_vol, 0.4f},
    {"fx_vol", &MGameConfig::fx_vol, 0.4f},
    {"env_vol", &MGameConfig::env_vol, 0.6f},
};

MGameConfig::MGameConfig()
    : conf_version(0), customcursor(true), fullscreen(true), widescreen(true), _restartoptions(false) {
    for (const TVolumeField& v : kVolumes)
        this->*v.field = v.byDefault;
}

void MGameConfig::Read(const pugi::xml_node& e) {
    conf_version = ReadInt(e, "conf_version", 0);
    customcursor = ReadBool(e, "customcursor", true);
    fullscreen = ReadBool(e, "fullscreen", true);
    widescreen = ReadBool(e, "widescreen", true);
    for (const TVolumeField& v : kVolumes)
        this->*v.field = ReadVolume(e, v.name, v.byDefault);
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
    for (const TVolumeField& v : kVolumes)
        if (this->*v.field != v.byDefault)
            WriteFloat(e, v.name, this->*v.field);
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
    // The file's volumes, each set over its default.
    const std::string file = "Settings file " + m_path;
    for (int i = 0; i < 3; ++i) {
        const float read = this->*kVolumes[i].field;
        this->*kVolumes[i].field = kVolumes[i].byDefault;
        SetVolume(static_cast<EVolume>(i), read, file);
    }
    // A player whose name no save file can carry would play a game that is
    // never written: no player at all lets the game make its default one.
    if (!CSavedGame::AcceptPlayerName(last_player, "Settings file " + m_path))
        last_player.clear();
    return false;
}

// A volume outside 0 to 1 would reach the sound device as it is and be
// written back to the file as it is ("5", "nan").
float CAppConfig::SetVolume(EVolume which, float value, const std::string& who) {
    float* volume = &(this->*kVolumes[static_cast<int>(which)].field);
    const char* name = kVolumes[static_cast<int>(which)].name;
    if (std::isnan(value)) {
        GetAppLog().BeginError() << who << ": " << name << " is not a number; " << *volume << " is kept";
        return *volume;
    }
    const float kept = std::min(std::max(value, 0.f), 1.f);
    if (kept != value)
        GetAppLog().BeginError() << who << ": " << name << " " << value << " is outside 0 to 1; " << kept
                                 << " is taken";
    *volume = kept;
    return kept;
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
