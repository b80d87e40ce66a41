#pragma once
// The game's sound engine: starts the audio kit, serves it files from the
// resource pack, keeps the table of playing sounds, the music track with its
// ducking and the sound-event storage.
//
// Wiring by the application (which owns the one engine):
//   device creation:   m_sound.SetHost(&host); m_sound.Init();
//   base-folder setup: m_sound.LoadSoundTables();   (after the pack is open)
//   every update:      after the scheduler advances, m_sound.Update();
//   window focus:      m_sound.SetWindowFocused(focused);
//   destruction/restart: m_sound.Shutdown();
// The host (ISoundHost) answers what the engine needs of the application and
// of the scene classes; the resource pack, the game clock (GetTime) and the
// scene layers (GetScene) are taken from g_Application.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "records/Guid.h"
#include "sound/FileFactory.h"
#include "sound/SoundEvents.h"
#include "sound/kit/AudioKit.h"

namespace Orv {

class IScene;

// The scene classes the sound functions look for on the layers.
enum ESoundSceneClass {
    SOUNDSCENE_BASE_GAME = 0,         // Orv::CBaseGameScene
    SOUNDSCENE_POCKET = 1,            // Orv::CPocketScene
    SOUNDSCENE_UI = 2,                // Orv::CUIScene
    SOUNDSCENE_CHARACTER_DIALOG = 3,  // Orv::CCharacterDialogScene
};

// What the sound engine needs of the application and the scenes.
class ISoundHost {
public:
    virtual ~ISoundHost() = default;
    // The option volumes "fx_vol", "env_vol" and "music_vol".
    virtual float GetEffectsVolume() = 0;
    virtual float GetEnvironmentVolume() = 0;
    virtual float GetMusicVolume() = 0;
    // The application's quit flag.
    virtual bool IsQuitting() = 0;
    // Queues call on the application's delayed-call queue (game clock).
    virtual void ScheduleOnApplication(uint64_t delayMs, const std::function<void()>& call) = 0;
    // Whether scene is of that class (a typed down-cast).
    virtual bool IsSceneOfClass(IScene* scene, ESoundSceneClass cls) = 0;
    // The scene's uid, word for word, as the group of its sound definitions.
    virtual GuidT<GUID_SOUND> GetSceneSoundGroup(IScene* scene) = 0;
    // Queues call on the scene's own delayed-call queue (scene clock).
    virtual void ScheduleOnScene(IScene* scene, uint64_t delayMs, const std::function<void()>& call) = 0;
};

// Where a play's notification and delayed plays point: group and code.
struct TSoundLocator {
    GuidT<GUID_SOUND> group;
    std::string code;
};

// One entry of the playing table.
struct TPlayingSound {
    GuidT<GUID_SOUND> group;
    std::string code;
    uint64_t pause = 0;  // ms before a repetition; 0: none
    Generated::SoundType type = Generated::SOUNDTYPE_EFFECT;
    Audio::ISound* sound = nullptr;  // not a reference of its own

    // Volume, pan and music ducking of a sound just started.
    void ApplySettings();
};

class CSoundStopEventReceiver : public Audio::ISoundStopEventReceiver {
public:
    ~CSoundStopEventReceiver() override = default;
    void OnSoundStopped(Audio::ISound* sound, Audio::E_STOP_EVENT_CAUSE cause, void* userData) override;
};

// How the engine makes its kit objects; tests hand in a stand-in kit.
struct TAudioKitFactory {
    std::function<Audio::ISoundDeviceList*(Audio::E_SOUND_OUTPUT_DRIVER)> createDeviceList;
    std::function<Audio::ISoundEngine*(Audio::E_SOUND_OUTPUT_DRIVER, int, const char*)> createDevice;
};

class CSoundEngine {
public:
    typedef std::map<std::string, TPlayingSound> TCodeMap;
    typedef std::map<GuidT<GUID_SOUND>, TCodeMap> TPlayingTable;

    // Becomes the process's current engine (GetSoundEngine).
    CSoundEngine();
    ~CSoundEngine();
    CSoundEngine(const CSoundEngine&) = delete;
    CSoundEngine& operator=(const CSoundEngine&) = delete;

    // --- set-up -------------------------------------------------------------
    void SetHost(ISoundHost* host) { m_host = host; }
    ISoundHost* GetHost() const { return m_host; }
    // Before Init; the default is the OpenAL kit.
    void SetAudioKitFactory(const TAudioKitFactory& factory) { m_kitFactory = factory; }
    // The system tick count in ms behind the update throttle; default OS::GetTicks.
    void SetTickSource(const std::function<uint64_t()>& ticks) { m_ticks = ticks; }

    // Starts the kit; returns the sound-enabled flag.
    bool Init();
    // The music folder's table, then every location's tables.
    void LoadSoundTables();
    // The periodic work, at most every 16 ms of the tick count.
    void Update();
    // Stops all sounds and lets the device go; sound is disabled afterwards.
    void Shutdown();
    // Mutes the output while the window is not focused.
    void SetWindowFocused(bool focused);

    // --- playback -------------------------------------------------------------
    Audio::ISound* Play(const GuidT<GUID_SOUND>& group, const std::string& code);
    void RegisterPlayingSound(const GuidT<GUID_SOUND>& group, const std::string& code, const TPlayingSound& record);
    void PlayLocator(TSoundLocator* locator);
    void SetTypeVolume(Generated::SoundType type, float value);

    // --- music ----------------------------------------------------------------
    void MusicEvent(const std::string& name);
    void StartMusic(const std::string& name);
    void DuckMusic(float k, float t);
    void RestoreMusicVolume();
    TSoundEventInfoPtr FindMusic(const std::string& name);

    // --- state ----------------------------------------------------------------
    CSoundEventStorage& GetStorage() { return m_storage; }
    TPlayingTable& GetPlayingTable() { return m_playing; }
    Audio::ISoundEngine* GetDevice() const { return m_device; }
    CSoundStopEventReceiver* GetStopReceiver() const { return m_stopReceiver; }
    const std::string& GetMusicName() const { return m_musicName; }
    Audio::ISound* GetMusicSound() const { return m_musicSound; }
    void SetMusicSound(Audio::ISound* sound) { m_musicSound = sound; }
    uint64_t GetDuckingEnd() const { return m_duckingEnd; }

    // Option volumes from the host (the settings' defaults without one).
    float EffectsVolume() const;
    float EnvironmentVolume() const;
    float MusicVolume() const;

private:
    friend void StopMusic();

    boost::shared_ptr<CResourcePackFileFactory> m_fileFactory;
    TPlayingTable m_playing;
    Audio::ISoundEngine* m_device = nullptr;
    CSoundStopEventReceiver* m_stopReceiver = nullptr;
    std::string m_musicName;
    Audio::ISound* m_musicSound = nullptr;
    uint64_t m_duckingEnd = 0;
    CSoundEventStorage m_storage;

    ISoundHost* m_host = nullptr;
    TAudioKitFactory m_kitFactory;
    std::function<uint64_t()> m_ticks;
    uint64_t m_lastUpdate = 0;
};

// The current engine (the last one made that still lives), or null.
CSoundEngine* GetSoundEngine();

// True only while a working output device runs.
bool IsSoundEnabled();

// "Snd=" and the first four hex digits of the group's text.
std::string SoundIdText(const GuidT<GUID_SOUND>& group);

// --- playback ---------------------------------------------------------------
bool IsSoundEventPlaying(const GuidT<GUID_SOUND>& group, const std::string& code);
bool IsSoundGroupPlaying(const GuidT<GUID_SOUND>& group);
void StopSoundEvent(const GuidT<GUID_SOUND>& group, const std::string& code);
void SetPlayingSoundVolume(const GuidT<GUID_SOUND>& group, const std::string& code, float value);
void SetPlayingSoundPan(const GuidT<GUID_SOUND>& group, const std::string& code, float value);
// Every playing ambient sound to exactly value (the settings' "env_vol" setter).
void ApplyEnvironmentVolume(float value);
void PauseAllSounds();
void ResumeAllSounds();
void TriggerSoundEvent(const GuidT<GUID_SOUND>& group, const std::string& code);
void RetriggerSoundEvent(TSoundLocator* locator);

// --- music ------------------------------------------------------------------
void MusicEvent(const std::string& name);
void StopMusic();
// The playing track to value (the settings' "music_vol" setter passes the new option).
void ApplyMusicVolume(float value);
float GetMusicPosition();
void SaveMusic(const std::string& name);

// --- scene sound events -----------------------------------------------------
void SoundEvent(const std::string& code);
void StopSound(const std::string& code);
void SoundEventBySceneUid(const std::string& code, const std::string& sceneUid);
void StopSoundBySceneUid(const std::string& code, const std::string& sceneUid);
GuidT<GUID_SOUND> SoundGuidFromString(const std::string& text);
void OnSoundEventTimer(const GuidT<GUID_SOUND>& group, const std::string& code);
void StartSceneSounds(const GuidT<GUID_SOUND>& group);
void StopSceneSounds(const GuidT<GUID_SOUND>& group);
void StopAllSceneSounds();

} // namespace Orv
