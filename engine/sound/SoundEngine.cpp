/*
 * Plays the game's sounds and music on one audio device and keeps a table of running effects and
 * ambients by group and code. A sound event is looked up in the tables of the visible scenes,
 * scheduled on a scene, passed through TriggerSoundEvent for its delay and then started by Play.
 * When a sound ends, OnSoundStopped removes its table entry, releases its reference and may
 * schedule a repetition. Music is held apart in m_musicSound and can be lowered for a time while
 * another sound plays. The free functions reach the engine through g_currentEngine, and most do
 * nothing until Init has started a real driver.
 */
#include "sound/SoundEngine.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <utility>
#include <vector>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "resources/ResourcePack.h"

namespace Orv {
namespace {

// True once Init has started the OpenAL device. With the NULL driver m_device exists but this
// stays false, so a device pointer alone does not mean that sound is on.
bool g_soundEnabled = false;
// The engine constructed last; not owned. The destructor clears it only if it still points to that
// engine.
CSoundEngine* g_currentEngine = nullptr;

uint64_t GameTime() { return g_Application ? g_Application->GetTime() : 0; }


// Seconds to whole milliseconds, truncated toward zero; never below 0.
// Absurd values from a table (1e30, inf) are capped far beyond any game
// session, low enough that adding them to a clock cannot overflow.
uint64_t SecondsToMs(float seconds) {
    constexpr uint64_t kLongest = uint64_t(1) << 53;
    double ms = static_cast<double>(seconds) * 1000.0;
    // Written as a negated comparison so that NaN also gives 0. Otherwise 1.5 becomes 1500, and
    // 0.0004 is 0.4 ms and truncates to 0.
    if (!(ms > 0.0))
        return 0;
    return ms >= static_cast<double>(kLongest) ? kLongest : static_cast<uint64_t>(ms);
}

TSoundEventInfoPtr FindDefinition(const GuidT<GUID_SOUND>& group, const std::string& code) {
    TSoundEventInfoPtr def;
    if (CSoundEngine* engine = GetSoundEngine())
        engine->GetStorage().Get(group, code, def);
    return def;
}

ISoundHost* Host() {
    CSoundEngine* engine = GetSoundEngine();
    return engine ? engine->GetHost() : nullptr;
}

// The scene of the layer when it is of the class asked for.
IScene* SceneOf(int layer, ESoundSceneClass cls) {
    // A result other than null implies that both the host and the application exist, which callers
    // rely on when they schedule on the scene.
    ISoundHost* host = Host();
    if (!host || !g_Application)
        return nullptr;
    IScene* scene = g_Application->GetScene(layer);
    return scene && host->IsSceneOfClass(scene, cls) ? scene : nullptr;
}

// Where triggered plays wait their delay and repetitions their pause.
IScene* TargetScene() {
    if (IScene* s = SceneOf(SUBPOCKET, SOUNDSCENE_POCKET))
        return s;
    if (IScene* s = SceneOf(POCKET, SOUNDSCENE_POCKET))
        return s;
    return SceneOf(SCENE, SOUNDSCENE_BASE_GAME);
}

// Where sound events by code are scheduled.
IScene* PlayScene() {
    if (IScene* s = SceneOf(DIALOG, SOUNDSCENE_BASE_GAME))
        return s;
    return TargetScene();
}

// The definition of code in the tables of the scenes on the screen.
bool SearchScenes(const std::string& code, GuidT<GUID_SOUND>& group) {
    CSoundEngine* engine = GetSoundEngine();
    ISoundHost* host = Host();
    if (!engine || !host)
        return false;
    bool found = false;
    auto look = [&](IScene* scene) {
        if (!scene)
            return false;
        GuidT<GUID_SOUND> g = host->GetSceneSoundGroup(scene);
        TSoundEventInfoPtr def;
        if (!engine->GetStorage().Get(g, code, def))
            return false;
        group = g;
        return true;
    };
    found = look(SceneOf(COMMON_ANIM, SOUNDSCENE_BASE_GAME));
    // A character dialog's own definition wins over the common one.
    if (look(SceneOf(CHARACTER_DIALOG, SOUNDSCENE_CHARACTER_DIALOG)))
        found = true;
    if (!found)
        found = look(SceneOf(UI, SOUNDSCENE_UI));
    if (!found)
        found = look(SceneOf(POCKET, SOUNDSCENE_POCKET));
    if (!found)
        found = look(SceneOf(SCENE, SOUNDSCENE_BASE_GAME));
    if (!found)
        found = look(SceneOf(DIALOG, SOUNDSCENE_BASE_GAME));
    return found;
}

void ScheduleEvent(IScene* scene, const GuidT<GUID_SOUND>& group, const std::string& code) {
    ISoundHost* host = Host();
    if (!host)
        return;
    // Group and code are captured by value because the timer runs 100 ms later, when the caller's
    // references may be gone.
    host->ScheduleOnScene(scene, 100, [group, code] { OnSoundEventTimer(group, code); });
}

} // namespace

// --- engine -----------------------------------------------------------------

CSoundEngine::CSoundEngine() : m_stopReceiver(new CSoundStopEventReceiver()) {
    // Init and Update go through these function members and accept empty ones: without
    // createDevice there is no device, and without m_ticks the time is 0.
    m_kitFactory.createDeviceList = [](Audio::E_SOUND_OUTPUT_DRIVER d) { return Audio::createSoundDeviceList(d); };
    m_kitFactory.createDevice = [](Audio::E_SOUND_OUTPUT_DRIVER d, int o, const char* id) {
        return Audio::createSoundDevice(d, o, id);
    };
    m_ticks = [] { return OS::GetTicks(); };
    g_currentEngine = this;
}

CSoundEngine::~CSoundEngine() {
    // The device is let go here when Shutdown never ran.
    if (m_device)
        Shutdown();
    m_storage.Clear();
    m_musicName.clear();
    delete m_stopReceiver;
    m_stopReceiver = nullptr;
    m_playing.clear();
    m_fileFactory.reset();
    if (g_currentEngine == this)
        g_currentEngine = nullptr;
}

bool CSoundEngine::Init() {
    // A second call changes nothing and reports the state reached by the first.
    if (m_device)
        return g_soundEnabled;
    if (m_kitFactory.createDeviceList) {
        if (Audio::ISoundDeviceList* list = m_kitFactory.createDeviceList(Audio::ESOD_AUTO_DETECT)) {
            std::cout << "Devices available:\n\n";
            for (int i = 0; i < list->getDeviceCount(); ++i)
                GetAppLog() << "[OpenAL] Device detected #" << i << ": " << list->getDeviceDescription(i);
            list->drop();
        }
    }
    // Set before the device is tried and taken back below when only the NULL driver is left.
    g_soundEnabled = true;
    m_device = m_kitFactory.createDevice
                   ? m_kitFactory.createDevice(Audio::ESOD_OPENAL, Audio::ESEO_MUTE_IF_NOT_FOCUSED, nullptr)
                   : nullptr;
    if (m_device) {
        GetAppLog() << "[OpenAL] Sound driver started " << m_device->getDriverName();
    } else {
        m_device = m_kitFactory.createDevice
                       ? m_kitFactory.createDevice(Audio::ESOD_NULL, Audio::ESEO_DEFAULT_OPTIONS, nullptr)
                       : nullptr;
        GetAppLog() << "[OpenAL] Sound disabled, NULL-driver started";
        g_soundEnabled = false;
    }
    if (m_device) {
        auto* factory = new CResourcePackFileFactory();
        // The factory is reference counted, so the shared pointer gives up its reference with
        // drop() instead of deleting the object, which the device may still use.
        m_fileFactory.reset(factory, [](CResourcePackFileFactory* f) { f->drop(); });
        m_device->addFileFactory(factory);
    }
    return g_soundEnabled;
}

void CSoundEngine::LoadSoundTables() {
    m_storage.LoadMusic();
    m_storage.LoadLocations();
}

void CSoundEngine::Update() {
    if (!g_soundEnabled || !m_device)
        return;
    uint64_t now = m_ticks ? m_ticks() : 0;
    // Limits the work to once per 16 ms however often the game calls: after an update at 1000, a
    // call at 1010 returns here and one at 1016 goes on.
    if (now - m_lastUpdate < 16)
        return;
    m_lastUpdate = now;
    // Ducking has no timer of its own; it ends here, so the music stays lowered until an update
    // runs after the ducking time.
    RestoreMusicVolume();
    m_device->update();
}

void CSoundEngine::Shutdown() {
    Audio::ISoundEngine* device = m_device;
    if (g_soundEnabled && device)
        device->stopAllSounds();
    // Cleared only after the test above has used it, and before update(), so that OnSoundStopped
    // takes its release-only branch and schedules no repetitions.
    g_soundEnabled = false;
    if (!device)
        return;
    // The stop notifications of the stopped sounds arrive now and only
    // release what they hold; then the device goes.
    device->update();
    m_device = nullptr;
    m_musicSound = nullptr;
    m_playing.clear();
    device->drop();
}

void CSoundEngine::SetWindowFocused(bool focused) {
    if (m_device)
        m_device->setWindowFocused(focused);
}

float CSoundEngine::EffectsVolume() const { return m_host ? m_host->GetEffectsVolume() : 0.4f; }
float CSoundEngine::EnvironmentVolume() const { return m_host ? m_host->GetEnvironmentVolume() : 0.6f; }
float CSoundEngine::MusicVolume() const { return m_host ? m_host->GetMusicVolume() : 0.4f; }

// Starts a sound at once, without the definition's delay, and returns null when sound is off, the
// definition is missing or the file fails to load. The returned pointer carries no reference for
// the caller: the sound lives on the reference that OnSoundStopped drops, so it must not be kept
// past the stop notification.
Audio::ISound* CSoundEngine::Play(const GuidT<GUID_SOUND>& group, const std::string& code) {
    if (!g_soundEnabled || !m_device)
        return nullptr;
    TSoundEventInfoPtr def;
    if (!m_storage.Get(group, code, def) || !def) {
        GetAppLog().BeginError() << "Sound::Play sound-def not found id=" << SoundIdText(group) << " code=" << code;
        return nullptr;
    }
    const std::string& path = def->path.GetString();
    GetAppLog() << "Sound::Play (T=" << static_cast<int>(def->soundtype) << ", Code=" << code << ", Path=" << path;
    // One instance per group and code: a running effect or ambient with this key is stopped first.
    // Its table entry is overwritten below, and its late stop notification then leaves the new
    // entry alone.
    StopSoundEvent(group, code);
    bool looped = def->soundtype == Generated::SOUNDTYPE_MUSIC || def->loop;
    m_device->addSoundSourceFromFile(path.c_str(), Audio::ESM_STREAMING, false);
    uint64_t pause = 0;
    // A loop with pauses is not looped by the device. It plays once, and OnSoundStopped starts it
    // again after the pause; a picked 2.5 gives 2500 ms between the end and the new trigger.
    if (!def->pauseRanges.Empty() && looped) {
        pause = SecondsToMs(def->pauseRanges.Pick());
        looped = false;
    }
    Audio::ISound* sound = m_device->play2D(path.c_str(), looped, true, true, Audio::ESM_AUTO_DETECT, false);
    if (!sound) {
        GetAppLog().BeginError() << "PlaySound: Music load failed - " << path;
        return nullptr;
    }
    TPlayingSound record;
    record.group = group;
    record.code = code;
    record.pause = pause;
    record.type = def->soundtype;
    record.sound = sound;
    // The sound was started paused, so volume and pan are in place before anything is heard.
    record.ApplySettings();
    // This reference belongs to the stop notification, as does the locator created on the next
    // line; OnSoundStopped releases both. The drop() at the end gives back the reference received
    // from play2D.
    sound->grab();
    sound->setSoundStopEventReceiver(m_stopReceiver, new TSoundLocator{group, code});
    // Music stays out of the table, so functions that search the table do not find it; it is
    // reached through m_musicSound.
    if (def->soundtype == Generated::SOUNDTYPE_EFFECT || def->soundtype == Generated::SOUNDTYPE_AMBIENT)
        RegisterPlayingSound(group, code, record);
    sound->setIsPaused(false);
    sound->drop();
    return sound;
}

void CSoundEngine::RegisterPlayingSound(const GuidT<GUID_SOUND>& group, const std::string& code,
                                        const TPlayingSound& record) {
    if (!g_soundEnabled)
        return;
    m_playing[group][code] = record;
}

// Takes ownership of the locator. It calls Play and not TriggerSoundEvent because the delay has
// already passed; triggering again would apply a second one.
void CSoundEngine::PlayLocator(TSoundLocator* locator) {
    if (!locator)
        return;
    Play(locator->group, locator->code);
    delete locator;
}

void CSoundEngine::SetTypeVolume(Generated::SoundType type, float value) {
    if (!g_soundEnabled)
        return;
    if (type == Generated::SOUNDTYPE_MUSIC) {
        if (m_musicSound)
            m_musicSound->setVolume(value);
        return;
    }
    for (auto& group : m_playing) {
        for (auto& entry : group.second) {
            TSoundEventInfoPtr def;
            float own = 1.f;
            if (m_storage.Get(group.first, entry.first, def) && def)
                own = def->volumeRanges.LastValue();
            // The definition's own volume is scaled by the type volume, as in ApplySettings: 0.5
            // with a type volume of 0.4 gives 0.2.
            if (entry.second.sound)
                entry.second.sound->setVolume(own * value);
        }
    }
}

void TPlayingSound::ApplySettings() {
    CSoundEngine* engine = GetSoundEngine();
    if (!g_soundEnabled || !engine || !sound)
        return;
    TSoundEventInfoPtr def = FindDefinition(group, code);
    // Without a definition the sound gets the plain type volume and a centred pan of 0.
    sound->grab();
    float v = 1.f;
    if (def && !def->volumeRanges.Empty())
        v = def->volumeRanges.Pick();
    switch (type) {
    case Generated::SOUNDTYPE_EFFECT:
        sound->setVolume(v * engine->EffectsVolume());
        break;
    case Generated::SOUNDTYPE_AMBIENT:
        sound->setVolume(v * engine->EnvironmentVolume());
        break;
    case Generated::SOUNDTYPE_MUSIC:
        sound->setVolume(v * engine->MusicVolume());
        break;
    default:
        break;
    }
    float p = 0.f;
    if (def && !def->panRanges.Empty())
        p = def->panRanges.Pick();
    sound->setPan(p);
    // A definition with a positive musicfade_t lowers the music while it plays: musicfade_k is the
    // factor and musicfade_t the time in seconds.
    if (def && def->musicfade_t > 0.f)
        engine->DuckMusic(def->musicfade_k, def->musicfade_t);
    sound->drop();
}

// Ends the life of a sound started by Play. On every path it drops the reference taken there and
// deletes the locator, so neither may be used afterwards.
void CSoundStopEventReceiver::OnSoundStopped(Audio::ISound* sound, Audio::E_STOP_EVENT_CAUSE, void* userData) {
    auto* locator = static_cast<TSoundLocator*>(userData);
    CSoundEngine* engine = GetSoundEngine();
    if (!g_soundEnabled || !engine) {
        // Late notifications (after Shutdown) only release what they hold.
        if (sound)
            sound->drop();
        delete locator;
        return;
    }
    // m_musicSound holds no reference of its own, so it is cleared before the drop below can
    // destroy the sound.
    if (sound && sound == engine->GetMusicSound())
        engine->SetMusicSound(nullptr);
    IScene* target = TargetScene();
    if (locator) {
        CSoundEngine::TPlayingTable& table = engine->GetPlayingTable();
        auto g = table.find(locator->group);
        if (g != table.end()) {
            auto e = g->second.find(locator->code);
            // Only the entry of this very sound: a newer instance of the
            // same event keeps its entry.
            if (e != g->second.end() && e->second.sound == sound) {
                const TPlayingSound& entry = e->second;
                ISoundHost* host = engine->GetHost();
                // The repetition is scheduled only while the target scene still uses the sound's
                // group, so a looping sound does not follow the player into a scene with another
                // group.
                if (entry.pause != 0 && target && host && host->GetSceneSoundGroup(target) == entry.group) {
                    // Copied because the entry is erased below, before the timer runs.
                    GuidT<GUID_SOUND> group = entry.group;
                    std::string code = entry.code;
                    host->ScheduleOnScene(target, entry.pause, [group, code] {
                        // The locator is created when the timer fires, as RetriggerSoundEvent
                        // deletes it; a timer that never fires leaves nothing to free.
                        RetriggerSoundEvent(new TSoundLocator{group, code});
                    });
                }
                g->second.erase(e);
                // Empty groups must go, because IsSoundGroupPlaying only asks whether the group
                // has a key in the table.
                if (g->second.empty())
                    table.erase(g);
            }
        }
    }
    if (sound)
        sound->drop();
    delete locator;
}

// --- music --------------------------------------------------------------------

void CSoundEngine::MusicEvent(const std::string& name) {
    if (!g_soundEnabled)
        return;
    if (m_musicSound) {
        if (m_musicName != name) {
            GetAppLog() << "MusicEvent: Stopping " << m_musicName << ", now playing " << name;
            StopMusic();
            if (m_host) {
                // The new track follows one second after the old one stops. The timer looks the
                // engine up again because this one may be gone by then.
                m_host->ScheduleOnApplication(1000, [name] {
                    if (CSoundEngine* engine = GetSoundEngine())
                        engine->StartMusic(name);
                });
            } else {
                StartMusic(name);
            }
        } else {
            GetAppLog() << "MusicEvent: Continue playing " << name;
        }
        return;
    }
    GetAppLog() << "MusicEvent: Starting music " << name;
    StartMusic(name);
}

// Replaces the current track; an empty name means silence. If Play fails, m_musicSound is null and
// setting the volume does nothing.
void CSoundEngine::StartMusic(const std::string& name) {
    GetAppLog().BeginError() << "removeAllSoundSources";
    StopMusic();
    if (!name.empty()) {
        m_musicSound = Play(MusicSoundGroup(), name);
        m_musicName = name;
        // Sets the plain music volume over the one ApplySettings worked out, so the definition's
        // volumeRanges do not shape music. RestoreMusicVolume returns to the same value.
        ApplyMusicVolume(MusicVolume());
    } else {
        m_musicSound = nullptr;
        m_musicName.clear();
    }
}

// Lowers the music to k times its volume for t seconds of game time. Overlapping calls can only
// lengthen the period: 2 s at time 10000 ends at 12000, and 1 s more at 10500 would end at 11500,
// so 12000 stays. The factor of the latest call applies at once.
void CSoundEngine::DuckMusic(float k, float t) {
    if (!g_soundEnabled)
        return;
    if (m_musicSound)
        m_musicSound->setVolume(MusicVolume() * k);
    uint64_t end = GameTime() + SecondsToMs(t);
    if (end > m_duckingEnd)
        m_duckingEnd = end;
}

void CSoundEngine::RestoreMusicVolume() {
    // An end time of 0 means that no ducking is active.
    if (!g_soundEnabled || m_duckingEnd == 0)
        return;
    if (m_host && m_host->IsQuitting())
        return;
    if (GameTime() < m_duckingEnd)
        return;
    if (m_musicSound) {
        m_musicSound->grab();
        m_musicSound->setVolume(MusicVolume());
        m_musicSound->drop();
    }
    m_duckingEnd = 0;
}

TSoundEventInfoPtr CSoundEngine::FindMusic(const std::string& name) {
    TSoundEventInfoPtr def;
    // Gives null while sound is off, which also makes SaveMusic do nothing then.
    if (!g_soundEnabled)
        return def;
    m_storage.Get(MusicSoundGroup(), name, def);
    return def;
}

// --- free functions -----------------------------------------------------------

CSoundEngine* GetSoundEngine() { return g_currentEngine; }

bool IsSoundEnabled() { return g_soundEnabled; }

std::string SoundIdText(const GuidT<GUID_SOUND>& group) { return "Snd=" + GuidToString(group).substr(0, 4); }

bool IsSoundEventPlaying(const GuidT<GUID_SOUND>& group, const std::string& code) {
    CSoundEngine* engine = GetSoundEngine();
    if (!engine)
        return false;
    auto& table = engine->GetPlayingTable();
    auto g = table.find(group);
    return g != table.end() && g->second.count(code) > 0;
}

bool IsSoundGroupPlaying(const GuidT<GUID_SOUND>& group) {
    CSoundEngine* engine = GetSoundEngine();
    return g_soundEnabled && engine && engine->GetPlayingTable().count(group) > 0;
}

namespace {

// The pointer leads into the playing table and is valid only until the entry is erased, so it
// should not be stored.
TPlayingSound* FindPlaying(const GuidT<GUID_SOUND>& group, const std::string& code) {
    CSoundEngine* engine = GetSoundEngine();
    if (!g_soundEnabled || !engine)
        return nullptr;
    auto& table = engine->GetPlayingTable();
    auto g = table.find(group);
    if (g == table.end())
        return nullptr;
    auto e = g->second.find(code);
    return e == g->second.end() ? nullptr : &e->second;
}

// A copy of the keys lets callers stop sounds while they loop, even if entries leave the table
// meanwhile.
std::vector<std::pair<GuidT<GUID_SOUND>, std::string>> PlayingKeys() {
    std::vector<std::pair<GuidT<GUID_SOUND>, std::string>> keys;
    if (CSoundEngine* engine = GetSoundEngine())
        for (auto& g : engine->GetPlayingTable())
            for (auto& e : g.second)
                keys.emplace_back(g.first, e.first);
    return keys;
}

} // namespace

// Stops a running effect or ambient and does nothing for an unknown key. The table entry is left
// for OnSoundStopped to remove.
void StopSoundEvent(const GuidT<GUID_SOUND>& group, const std::string& code) {
    TPlayingSound* entry = FindPlaying(group, code);
    if (!entry || !entry->sound)
        return;
    Audio::ISound* sound = entry->sound;
    // Held across stop() so that the sound stays valid even if the stop notification's reference
    // is released meanwhile.
    sound->grab();
    sound->setVolume(0.f);
    sound->setIsLooped(false);
    sound->stop();
    sound->drop();
}

void SetPlayingSoundVolume(const GuidT<GUID_SOUND>& group, const std::string& code, float value) {
    TPlayingSound* entry = FindPlaying(group, code);
    if (!entry || !entry->sound)
        return;
    entry->sound->grab();
    entry->sound->setVolume(value);
    entry->sound->drop();
}

void SetPlayingSoundPan(const GuidT<GUID_SOUND>& group, const std::string& code, float value) {
    TPlayingSound* entry = FindPlaying(group, code);
    if (!entry || !entry->sound)
        return;
    entry->sound->grab();
    entry->sound->setPan(value);
    entry->sound->drop();
}

void ApplyEnvironmentVolume(float value) {
    if (!g_soundEnabled)
        return;
    for (const auto& key : PlayingKeys()) {
        TSoundEventInfoPtr def = FindDefinition(key.first, key.second);
        if (def && def->soundtype == Generated::SOUNDTYPE_AMBIENT)
            SetPlayingSoundVolume(key.first, key.second, value);
    }
}

void PauseAllSounds() {
    CSoundEngine* engine = GetSoundEngine();
    if (g_soundEnabled && engine && engine->GetDevice())
        engine->GetDevice()->setAllSoundsPaused(true);
}

void ResumeAllSounds() {
    CSoundEngine* engine = GetSoundEngine();
    if (g_soundEnabled && engine && engine->GetDevice())
        engine->GetDevice()->setAllSoundsPaused(false);
}

void TriggerSoundEvent(const GuidT<GUID_SOUND>& group, const std::string& code) {
    CSoundEngine* engine = GetSoundEngine();
    if (!g_soundEnabled || !engine)
        return;
    TSoundEventInfoPtr def = FindDefinition(group, code);
    if (!def)
        return;
    // An ambient that is already playing carries on undisturbed, while an effect goes on to Play,
    // which stops the old instance and starts it afresh.
    if (def->soundtype != Generated::SOUNDTYPE_EFFECT && IsSoundEventPlaying(group, code))
        return;
    IScene* target = TargetScene();
    GetAppLog().BeginError() << "SoundEvent " << code;
    // The delay needs a scene to wait on; with no target scene the sound starts at once.
    if (target) {
        float d = def->delayRanges.Pick();
        if (d > 0.f) {
            if (ISoundHost* host = engine->GetHost()) {
                host->ScheduleOnScene(target, SecondsToMs(d), [group, code] {
                    if (CSoundEngine* e = GetSoundEngine())
                        e->PlayLocator(new TSoundLocator{group, code});
                });
            }
            return;
        }
    }
    engine->Play(group, code);
}

// Takes ownership of the locator. Repetitions go through TriggerSoundEvent, so the definition's
// delay is added to the pause: a 5 s pause and a 1 s delay leave 6 s of silence.
void RetriggerSoundEvent(TSoundLocator* locator) {
    if (!locator)
        return;
    TriggerSoundEvent(locator->group, locator->code);
    delete locator;
}

void MusicEvent(const std::string& name) {
    CSoundEngine* engine = GetSoundEngine();
    if (g_soundEnabled && engine)
        engine->MusicEvent(name);
}

void StopMusic() {
    CSoundEngine* engine = GetSoundEngine();
    // m_musicSound is reset below without waiting for the stop notification, so a new track can be
    // stored right away and that late notification will not clear it.
    if (!g_soundEnabled || !engine || !engine->m_musicSound)
        return;
    Audio::ISound* sound = engine->m_musicSound;
    sound->grab();
    sound->stop();
    sound->drop();
    engine->m_musicSound = nullptr;
}

void ApplyMusicVolume(float value) {
    CSoundEngine* engine = GetSoundEngine();
    if (!g_soundEnabled || !engine || !engine->GetMusicSound())
        return;
    engine->GetMusicSound()->setVolume(value);
}

// Returns the played fraction of the track, for example 30000 of 120000 as 0.25. It is -1 when
// sound is off, and 0 when no music plays or the position or length is unknown.
float GetMusicPosition() {
    CSoundEngine* engine = GetSoundEngine();
    if (!g_soundEnabled || !engine)
        return -1.f;
    Audio::ISound* sound = engine->GetMusicSound();
    if (!sound)
        return 0.f;
    sound->grab();
    uint32_t position = sound->getPlayPosition();
    uint32_t length = sound->getPlayLength();
    sound->drop();
    if (length == 0 || length == static_cast<uint32_t>(-1) || position == static_cast<uint32_t>(-1))
        return 0.f;
    return static_cast<float>(position) / static_cast<float>(length);
}

namespace {
const char kSavedMusicExtension[] = ".mp3";
static_assert(OS::FitsAfterSafeFileName(OS::NameBytes(kSavedMusicExtension)),
              "a saved track must fit the longest track name");
} // namespace

// Copies the mp3 form of a track from the resource pack into the user's folder; any failed step
// ends it without a file.
void SaveMusic(const std::string& name) {
    CSoundEngine* engine = GetSoundEngine();
    if (!engine)
        return;
    TSoundEventInfoPtr def = engine->FindMusic(name);
    if (!def)
        return;
    std::string p = def->path.GetString();
    // The mp3 path is derived from the played one: "music/theme.ogg" becomes
    // "music/mp3/theme.mp3".
    Internal::ReplaceAll(p, "music/", "music/mp3/");
    Internal::ReplaceAll(p, ".ogg", ".mp3");
    IResourcePack* pack = GetApplicationPack();
    if (!pack || !pack->FileExists(TPathTemplate(p)))
        return;
    // The name becomes part of a path on disk below, so one that is not a plain file name is
    // refused before anything is written.
    if (!OS::IsSafeFileName(name)) {
        GetAppLog().BeginError() << "SaveMusic: refused file name " << name;
        return;
    }
    TResourceBuffer buffer;
    int32_t size = 0;
    pack->GetResource(TPathTemplate(p), buffer, size);
    if (!buffer || size <= 0)
        return;
    const std::string folder = OS::GetSpecialFolder();
    // No folder must not mean the working folder.
    if (folder.empty()) {
        GetAppLog().BeginError() << "SaveMusic: no documents folder for " << name << kSavedMusicExtension;
        GetAppLog();
        return;
    }
    std::string target = JoinPath(folder, name + kSavedMusicExtension);
    // Binary mode keeps the bytes unchanged, and truncation makes a repeated save replace the
    // earlier file.
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(buffer.get(), size);
}

// --- scene sound events --------------------------------------------------------

GuidT<GUID_SOUND> SoundGuidFromString(const std::string& text) { return StringToGuid<GUID_SOUND>(text); }

void OnSoundEventTimer(const GuidT<GUID_SOUND>& group, const std::string& code) {
    TriggerSoundEvent(group, code);
}

void SoundEvent(const std::string& code) {
    if (!g_soundEnabled)
        return;
    GetAppLog().SetColor(11) << "SOUND_EVENT: '" << code << "'";
    GuidT<GUID_SOUND> group;
    // The search fills in the group, which the scheduled call needs together with the code to find
    // the definition again.
    if (!SearchScenes(code, group)) {
        GetAppLog().BeginError() << "SOUND_EVENT: Fail - can't find " << code;
        return;
    }
    if (IScene* scene = PlayScene())
        ScheduleEvent(scene, group, code);
}

void StopSound(const std::string& code) {
    if (!g_soundEnabled)
        return;
    GetAppLog().SetColor(11) << "<<<STOP>>> SOUND_EVENT: '" << code << "'";
    GuidT<GUID_SOUND> group;
    if (!SearchScenes(code, group)) {
        GetAppLog().BeginError() << "SOUND_EVENT_STOP: Fail - can't find " << code;
        return;
    }
    // The scene only serves as a condition here; the sound itself is found by group and code.
    if (PlayScene())
        StopSoundEvent(group, code);
}

void SoundEventBySceneUid(const std::string& code, const std::string& sceneUid) {
    if (!g_soundEnabled)
        return;
    GetAppLog().SetColor(11) << "SOUND_EVENT: '" << code << "'";
    GuidT<GUID_SOUND> group = SoundGuidFromString(sceneUid);
    // The group comes from the caller, so the visible scenes are not searched, but the definition
    // must exist.
    if (!FindDefinition(group, code)) {
        GetAppLog().BeginError() << "SOUND_EVENT: Fail - can't find " << code;
        return;
    }
    if (IScene* scene = PlayScene())
        ScheduleEvent(scene, group, code);
}

void StopSoundBySceneUid(const std::string& code, const std::string& sceneUid) {
    GetAppLog().SetColor(11) << "<<<STOP>>> SOUND_EVENT: '" << code << "'";
    GuidT<GUID_SOUND> group = SoundGuidFromString(sceneUid);
    // These are the layers TargetScene tries. Unlike in StopSound, a scene on the DIALOG layer
    // alone is not enough.
    if (SceneOf(SUBPOCKET, SOUNDSCENE_POCKET) || SceneOf(POCKET, SOUNDSCENE_POCKET) ||
        SceneOf(SCENE, SOUNDSCENE_BASE_GAME))
        StopSoundEvent(group, code);
}

void StartSceneSounds(const GuidT<GUID_SOUND>& group) {
    CSoundEngine* engine = GetSoundEngine();
    if (!engine)
        return;
    auto* store = engine->GetStorage().GetGroup(group, false, false);
    if (!store)
        return;
    // The definitions are collected before any is triggered, because triggering goes back to the
    // storage this loop would otherwise still be walking.
    std::vector<TSoundEventInfoPtr> defs;
    for (auto& entry : *store)
        defs.push_back(entry.second);
    for (const TSoundEventInfoPtr& d : defs) {
        if (!d)
            continue;
        TSoundEventInfoPtr def = FindDefinition(d->uid, d->code);
        if (def && def->autostart)
            TriggerSoundEvent(def->uid, def->code);
    }
}

void StopSceneSounds(const GuidT<GUID_SOUND>& group) {
    CSoundEngine* engine = GetSoundEngine();
    if (!engine)
        return;
    auto& table = engine->GetPlayingTable();
    auto g = table.find(group);
    if (g != table.end()) {
        for (auto& entry : g->second) {
            TSoundEventInfoPtr def = FindDefinition(group, entry.first);
            // A sound whose definition can no longer be found is stopped too; only
            // continue_playing lets one outlast its scene.
            if (!def || !def->continue_playing)
                StopSoundEvent(group, entry.first);
        }
    }
    // Gives the device a chance to deal with the stops now, unless less than 16 ms have passed
    // since the last update.
    engine->Update();
}

// Covers the effects and ambients of all groups in the table; music is not in it and plays on.
void StopAllSceneSounds() {
    if (!g_soundEnabled)
        return;
    for (const auto& key : PlayingKeys()) {
        TSoundEventInfoPtr def = FindDefinition(key.first, key.second);
        if (!def || !def->continue_playing)
            StopSoundEvent(key.first, key.second);
    }
}

} // namespace Orv
