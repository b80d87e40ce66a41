#pragma once
// The settings file: <per-user folder>/<product id>.ini, an XML document whose
// root element "Config" carries one attribute per option.
//
//   Orv::CAppConfig cfg;
//   cfg.SetFilePath(folder + "/QuillmoorGame.ini");
//   bool broken = cfg.Load();   // true: the file exists but does not parse
//   cfg.fullscreen = false;
//   cfg.Save();                 // written atomically; also done by the destructor
#include <string>

#include <pugixml.hpp>

#include "records/Generated.h"

namespace Orv {
class CAppConfig;
}

namespace Generated {

// The record of the settings file: one field per attribute, in file order.
class MGameConfig : public Orv::ISerializable {
public:
    // The three volumes, each from 0 (silent) to 1.
    enum class EVolume { MUSIC, EFFECTS, ENVIRONMENT };

    MGameConfig();
    ~MGameConfig() override = default;
    MGameConfig(const MGameConfig&) = default;
    MGameConfig& operator=(const MGameConfig&) = default;

    void Reserved(void*) override {}
    // Appends the attributes that differ from their defaults.
    void Write(pugi::xml_node element) const override;
    // Takes every attribute (or its "Attr" child); missing ones get defaults.
    void Read(const pugi::xml_node& element) override;

    int conf_version;
    bool customcursor;
    bool fullscreen;
    bool widescreen;
    std::string last_player;
    std::string _restartscene;
    bool _restartoptions;

    // The volumes are set through CAppConfig::SetVolume only, which keeps
    // them within 0 to 1.
    float GetVolume(EVolume which) const { return this->*kVolumes[static_cast<int>(which)].field; }

private:
    friend class Orv::CAppConfig;

    float music_vol;
    float fx_vol;
    float env_vol;

    // Each volume's attribute, field and default, in EVolume order: the one
    // place they are written.
    struct TVolumeField {
        const char* name;
        float MGameConfig::*field;
        float byDefault;
    };
    static const TVolumeField kVolumes[3];
};

} // namespace Generated

namespace Orv {

class CAppConfig : public Generated::MGameConfig {
public:
    static constexpr int kConfVersion = 10;

    CAppConfig() = default;
    // Saves the file (when a path was set), then releases the texts.
    ~CAppConfig() override;
    CAppConfig(const CAppConfig&) = default;
    CAppConfig& operator=(const CAppConfig&) = default;

    // Sets a volume: a value outside 0 to 1 is brought to the nearer end and
    // a NaN keeps the volume as it was, each with an error line that begins
    // with who (the settings file, a script row's name). Returns the volume
    // now held, the one the sound device is to get.
    float SetVolume(EVolume which, float value, const std::string& who);

    void SetFilePath(const std::string& path) { m_path = path; }
    const std::string& GetFilePath() const { return m_path; }

    // Reads the file. A file that exists but does not parse (or is far
    // larger than any settings file, with a log line) gives the defaults and
    // returns true (the caller sets its config-error flag); a missing file or
    // another conf_version gives the defaults and a log line. Of a file kept,
    // each volume goes through SetVolume from its default (a text that is no
    // number counts as NaN) and a last player whose name cannot name a save
    // file is dropped with a log line.
    bool Load();
    // Sets conf_version to 10 and writes the file through a temporary file in
    // the same folder (flushed, then renamed over the old one). A failure is
    // logged and leaves the old file; returns whether the file was written.
    bool Save();

private:
    std::string m_path;
};

} // namespace Orv
