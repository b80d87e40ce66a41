/*
 * Turns sound definitions, read from XML or built from the music folder's file names, into records
 * that a storage keeps by group uid and code. Loading a location file runs one path per element:
 * the attributes are read as text, the number lists among them are parsed into ranges, and the
 * finished record goes to Set. The ranges are picked from later, so one definition can give
 * different values from play to play. All picks draw on one replaceable pair of random functions
 * shared by the whole process. Both loaders need the application's resource pack and add nothing
 * without it.
 */
#include "sound/SoundEvents.h"

#include <cstdlib>
#include <random>
#include <set>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/XmlReader.h"

namespace Generated {
namespace {

// The position of a name is cast straight to the enum value, so the order here must follow the
// enum, and the counts passed to ReadEnum and WriteEnum must match the array lengths.
const char* const kSoundTypeNames[] = {"effect", "ambient", "music"};
const char* const kEnvTypeNames[] = {"indoor", "outdoor", "underground"};
const char* const kEditStageNames[] = {"none", "todo", "prio", "done"};

} // namespace

void MSoundEvent::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_SOUND>(e, "uid");
    code = ReadString(e, "code", "");
    file = ReadString(e, "file", "");
    volume = ReadString(e, "volume", "");
    delay = ReadString(e, "delay", "");
    pause = ReadString(e, "pause", "");
    pan = ReadString(e, "pan", "");
    loop = ReadBool(e, "loop", false);
    fade = ReadFloat(e, "fade", 0.f);
    musicfade_t = ReadFloat(e, "musicfade_t", 0.f);
    musicfade_k = ReadFloat(e, "musicfade_k", 0.f);
    randompos = ReadBool(e, "randompos", false);
    autostart = ReadBool(e, "autostart", false);
    continue_playing = ReadBool(e, "continue_playing", false);
    soundtype = static_cast<SoundType>(ReadEnum(e, "soundtype", kSoundTypeNames, 3));
    env = static_cast<EnvType>(ReadEnum(e, "env", kEnvTypeNames, 3));
    _stage = static_cast<EditStage>(ReadEnum(e, "_stage", kEditStageNames, 4));
    _title = ReadString(e, "_title", "");
    _title_ru = ReadString(e, "_title_ru", "");
    _suggested_loc = ReadString(e, "_suggested_loc", "");
    _script_added = ReadBool(e, "_script_added", false);
    ReadTags(e, "_tags", _tags);
}

// Strings, flags and numbers are left out when they equal the default that Read falls back to, so
// a written element reads back the same. The uid and the three enums are written in every case.
void MSoundEvent::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    if (!code.empty()) WriteString(e, "code", code);
    if (!file.empty()) WriteString(e, "file", file);
    if (!volume.empty()) WriteString(e, "volume", volume);
    if (!delay.empty()) WriteString(e, "delay", delay);
    if (!pause.empty()) WriteString(e, "pause", pause);
    if (!pan.empty()) WriteString(e, "pan", pan);
    if (loop) WriteBool(e, "loop", loop);
    if (fade != 0.f) WriteFloat(e, "fade", fade);
    if (musicfade_t != 0.f) WriteFloat(e, "musicfade_t", musicfade_t);
    if (musicfade_k != 0.f) WriteFloat(e, "musicfade_k", musicfade_k);
    if (randompos) WriteBool(e, "randompos", randompos);
    if (autostart) WriteBool(e, "autostart", autostart);
    if (continue_playing) WriteBool(e, "continue_playing", continue_playing);
    WriteEnum(e, "soundtype", "SoundType", kSoundTypeNames, 3, soundtype);
    WriteEnum(e, "env", "EnvType", kEnvTypeNames, 3, env);
    WriteEnum(e, "_stage", "EditStage", kEditStageNames, 4, _stage);
    if (!_title.empty()) WriteString(e, "_title", _title);
    if (!_title_ru.empty()) WriteString(e, "_title_ru", _title_ru);
    if (!_suggested_loc.empty()) WriteString(e, "_suggested_loc", _suggested_loc);
    if (_script_added) WriteBool(e, "_script_added", _script_added);
    WriteTags(e, "_tags", _tags);
}

} // namespace Generated

namespace Orv {
namespace {

std::mt19937& OwnGenerator() {
    // The fixed seed gives the same sequence of picks in every run, as long as no other source is
    // set.
    static std::mt19937 generator(5489u);
    return generator;
}
uint32_t OwnRandomUInt() { return static_cast<uint32_t>(OwnGenerator()()); }
// Divides by 2 to the 32nd in double. Narrowing to float can round the largest draws up to 1, so
// both 0 and 1 are possible results.
float OwnRandomFloat() { return static_cast<float>(static_cast<double>(OwnRandomUInt()) / 4294967296.0); }

uint32_t (*g_randomUInt)() = OwnRandomUInt;
float (*g_randomFloat)() = OwnRandomFloat;


} // namespace

void Internal::ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text matches at every position, so the loop below would not end.
    if (from.empty())
        return;
    std::string::size_type pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues behind the inserted text, so a replacement that contains the search text is
        // not replaced again.
        pos += to.size();
    }
}

// A null argument brings back the built-in function for that half alone; the two are set
// independently.
void SetSoundRandomSource(uint32_t (*randomUInt)(), float (*randomFloat)()) {
    g_randomUInt = randomUInt ? randomUInt : OwnRandomUInt;
    g_randomFloat = randomFloat ? randomFloat : OwnRandomFloat;
}

// Reads lists such as "0.5,1/2", which gives the entries 0.5 to 0.5 and 1 to 2. Entries are
// appended to those already held. A trailing separator adds one more item, which reads as 0.
void TRandomRanges::Parse(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    for (char c : text) {
        if (c == ',' || c == ';') {
            items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    items.push_back(item);
    // Text without any separator gives one item; an empty text one empty item.
    for (const std::string& it : items) {
        TEntry entry;
        entry.range = true;
        std::string::size_type slash = it.find('/');
        if (slash != std::string::npos) {
            std::string first = it.substr(0, slash);
            std::string rest = it.substr(slash + 1);
            // Anything behind a second slash is ignored: "1/2/3" gives 1 to 2.
            std::string second = rest.substr(0, rest.find('/'));
            entry.low = static_cast<float>(std::atof(first.c_str()));
            entry.high = static_cast<float>(std::atof(second.c_str()));
        } else {
            entry.low = entry.high = static_cast<float>(std::atof(it.c_str()));
        }
        m_entries.push_back(entry);
    }
}

// Drops entries whose two ends are both 0; "0/5" stays. If nothing is left, Pick returns 0.
void TRandomRanges::ParseNonZero(const std::string& text) {
    Parse(text);
    std::vector<TEntry> kept;
    for (const TEntry& e : m_entries)
        if (e.low != 0.f || e.high != 0.f)
            kept.push_back(e);
    m_entries.swap(kept);
}

float TRandomRanges::Pick() {
    if (m_entries.empty())
        return 0.f;
    // Chooses the entry first and then a point inside it, one draw each: the entry 1 to 3 with a
    // draw of 0.25 gives 1.5. Entries are equally weighted however wide they are, so repeating a
    // value in the list makes it more frequent.
    const TEntry& e = m_entries[g_randomUInt() % m_entries.size()];
    float value = e.low;
    if (e.range)
        value = e.low + g_randomFloat() * (e.high - e.low);
    m_last = value;
    return value;
}

CSoundEventInfo::CSoundEventInfo() {
    loop = false;
    fade = 0.f;
    musicfade_t = 0.f;
    // Holds for records built in code, such as music tracks; Read replaces it, with 0 when the
    // attribute is absent.
    musicfade_k = 1.f;
    soundtype = Generated::SOUNDTYPE_EFFECT;
    env = Generated::ENVTYPE_INDOOR;
}

void CSoundEventInfo::Read(const pugi::xml_node& element) {
    // Must come first, since it fills the texts parsed below. An empty text is skipped because
    // Parse would turn it into an entry of 0.
    Generated::MSoundEvent::Read(element);
    if (!volume.empty()) volumeRanges.Parse(volume);
    if (!delay.empty()) delayRanges.Parse(delay);
    if (!pause.empty()) pauseRanges.Parse(pause);
    if (!pan.empty()) panRanges.Parse(pan);
}

// One fixed group for all music tracks, which are told apart by their code alone.
GuidT<GUID_SOUND> MusicSoundGroup() {
    return GuidT<GUID_SOUND>(0x11111111u, 0x11111111u, 0x11111111u, 0x11111111u);
}

// "music/theme.ogg" becomes "theme". The parts are removed wherever they occur, in this exact case
// only, and theme.mp3 and theme.ogg end up with the same code.
std::string MusicCodeFromFileName(const std::string& name) {
    std::string code = name;
    Internal::ReplaceAll(code, "music/", "");
    Internal::ReplaceAll(code, ".ogg", "");
    Internal::ReplaceAll(code, ".mp3", "");
    return code;
}

void CSoundEventStorage::LoadMusic() {
    IResourcePack* pack = GetApplicationPack();
    if (!pack)
        return;
    const TPathTemplate folder("data/music");
    std::set<std::string> names;
    pack->ListFiles(folder, names);
    for (const std::string& name : names) {
        TSoundEventInfoPtr def(new CSoundEventInfo());
        def->loop = true;
        // Keeps the extension, unlike the file of a location sound, to which LoadSoundFile appends
        // ".ogg".
        def->file = name;
        def->path = folder / name;
        def->soundtype = Generated::SOUNDTYPE_MUSIC;
        def->uid = MusicSoundGroup();
        def->code = MusicCodeFromFileName(name);
        GetAppLog() << "MusicFile=" << name << " MusicID=" << def->code;
        Set(def->uid, def->code, def);
    }
}

bool CSoundEventStorage::LoadLocations() {
    IResourcePack* pack = GetApplicationPack();
    if (!pack)
        return true;
    const TPathTemplate root("data/locations");
    std::set<std::string> locations;
    pack->ListFolders(root, locations);
    for (const std::string& location : locations) {
        std::set<std::string> scenes;
        pack->ListFolders(root / location, scenes);
        for (const std::string& scene : scenes) {
            TPathTemplate folder = root / location / scene;
            // A scene may lack either file, so the results are not checked. The quest sounds reach
            // Set after the plain ones.
            LoadSoundFile(folder, "sounds");
            LoadSoundFile(folder, "quest_sounds");
        }
    }
    return true;
}

bool CSoundEventStorage::LoadSoundFile(const TPathTemplate& folder, const std::string& name) {
    IResourcePack* pack = GetApplicationPack();
    TPathTemplate file = folder / (name + ".xml");
    if (!pack || !pack->FileExists(file))
        return false;
    // An XML error ends the file with false, but definitions already handed to Set stay in the
    // storage.
    try {
        CXmlReader reader(file, "Scene");
        pugi::xml_node root = reader.GetRoot();
        if (!root)
            return false;
        for (pugi::xml_node e = root.child("Sound"); e; e = e.next_sibling("Sound")) {
            TSoundEventInfoPtr def(new CSoundEventInfo());
            def->Read(e);
            // Built after Read, which supplies the file name; the audio lies in the scene's own
            // "sound" folder.
            def->path = folder / "sound" / (def->file + ".ogg");
            Set(def->uid, def->code, def);
        }
    } catch (const XXmlError&) {
        return false;
    }
    return true;
}

} // namespace Orv
