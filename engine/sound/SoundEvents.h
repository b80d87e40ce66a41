#pragma once
// Sound definitions: the "Sound" elements of the per-scene tables "sounds.xml"
// and "quest_sounds.xml", and the tracks of the music folder "data/music".
//
//   Orv::CSoundEventStorage storage;
//   storage.LoadMusic();        // every file of data/music, group MusicSoundGroup()
//   storage.LoadLocations();    // data/locations/<L>/<S>/sounds.xml, quest_sounds.xml
//   boost::shared_ptr<Orv::CSoundEventInfo> def;
//   if (storage.Get(group, "find_clue", def)) ...
#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <pugixml.hpp>

#include "records/Generated.h"
#include "records/GroupedStorage.h"
#include "records/Guid.h"
#include "platform/PathTemplate.h"

namespace Generated {

enum SoundType : int32_t { SOUNDTYPE_EFFECT = 0, SOUNDTYPE_AMBIENT = 1, SOUNDTYPE_MUSIC = 2 };
enum EnvType : int32_t { ENVTYPE_INDOOR = 0, ENVTYPE_OUTDOOR = 1, ENVTYPE_UNDERGROUND = 2 };
enum EditStage : int32_t { EDITSTAGE_NONE = 0, EDITSTAGE_TODO = 1, EDITSTAGE_PRIO = 2, EDITSTAGE_DONE = 3 };

// One "Sound" element.
class MSoundEvent : public Orv::ISerializable {
public:
    MSoundEvent() = default;

    void Reserved(void*) override {}
    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_SOUND> uid;
    std::string code;
    std::string file;
    std::string volume;
    std::string delay;
    std::string pause;
    std::string pan;
    bool loop = false;
    float fade = 0.f;
    float musicfade_t = 0.f;
    float musicfade_k = 0.f;
    bool randompos = false;
    bool autostart = false;
    bool continue_playing = false;
    SoundType soundtype = SOUNDTYPE_EFFECT;
    EnvType env = ENVTYPE_INDOOR;
    EditStage _stage = EDITSTAGE_NONE;
    std::string _title;
    std::string _title_ru;
    std::string _suggested_loc;
    bool _script_added = false;
    TTags _tags;
};

} // namespace Generated

namespace Orv {

// A list of value ranges ("0.2/0.4,0.8") with the value picked last.
class TRandomRanges {
public:
    struct TEntry {
        bool range = true;
        float low = 0.f;
        float high = 0.f;
    };

    // Appends the entries of text: items end at each "," or ";"; an item with
    // "/" gives low/high, any other item low = high; numbers as atof reads them.
    void Parse(const std::string& text);
    // Parse, then drops every entry whose bounds are both 0.
    void ParseNonZero(const std::string& text);
    // A value from a random entry (0 for an empty list, last value untouched).
    float Pick();

    bool Empty() const { return m_entries.empty(); }
    const std::vector<TEntry>& Entries() const { return m_entries; }
    float LastValue() const { return m_last; }

private:
    float m_last = 0.f;
    std::vector<TEntry> m_entries;
};

// The random generator behind Pick: the application hands in its process-wide
// generator (RandomUInt, and RandomFloat giving a fraction in [0, 1]); until
// then a generator of the sound module's own is used.
void SetSoundRandomSource(uint32_t (*randomUInt)(), float (*randomFloat)());

// A stored sound definition.
class CSoundEventInfo : public Generated::MSoundEvent {
public:
    CSoundEventInfo();
    // The record, then the four range lists from their texts.
    void Read(const pugi::xml_node& element) override;

    TRandomRanges volumeRanges;
    TRandomRanges delayRanges;
    TRandomRanges panRanges;
    TRandomRanges pauseRanges;
    TPathTemplate path;  // the file the kit plays
};

typedef boost::shared_ptr<CSoundEventInfo> TSoundEventInfoPtr;

// The group of the music tracks: every word 0x11111111.
GuidT<GUID_SOUND> MusicSoundGroup();

// The music code of a file name: every "music/", then ".ogg", then ".mp3" removed.
std::string MusicCodeFromFileName(const std::string& name);

namespace Internal {
// Every occurrence of from in text replaced by to, in one left-to-right pass
// (a replacement is not searched again).
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);
} // namespace Internal

class CSoundEventStorage : public CGroupedStorage<GuidT<GUID_SOUND>, std::string, TSoundEventInfoPtr> {
public:
    // Groups come only through Set.
    bool LoadGroup(const GuidT<GUID_SOUND>& group) override { return false; }

    // Every file of "data/music" as a looping music definition of the music group.
    void LoadMusic();
    // The "sounds" and "quest_sounds" tables of every scene folder of every location.
    bool LoadLocations();
    // One table: folder/name.xml with root "Scene" and "Sound" elements.
    bool LoadSoundFile(const TPathTemplate& folder, const std::string& name);
};

} // namespace Orv
