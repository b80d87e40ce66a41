#pragma once
// Stand-ins for the sound tests: a host with hand-driven queues, stand-in
// scenes, a recording audio kit, and Ogg tones made by sox; the application
// stand-in (a loose-file pack in a temp folder, a settable time and layers)
// is the shared one.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Scenery/core/IScene.h"
#include "platform/IApplication.h"
#include "resources/ResourcePack.h"
#include "sound/SoundEngine.h"
#include "sound/kit/AudioKit.h"
#include "support/FakeApplication.h"
#include "support/TempFolder.h"

namespace SoundTest {

// Temp folders and the application stand-in are the shared ones.
using OrvTest::CTempDir;
using CStandInApplication = OrvTest::CFakeApplication;

// An Ogg Vorbis tone made by sox (channels 1 or 2).
bool MakeOggTone(const std::string& path, double seconds, int channels = 1, int frequency = 440);

// A definition read from a "Sound" element (uid group, code, file code and
// the extra attributes attrs), playing data/locations/l/s/sound/<code>.ogg,
// stored under group and code.
Orv::TSoundEventInfoPtr DefineSound(Orv::CSoundEventStorage& storage, const Orv::GuidT<Orv::GUID_SOUND>& group,
                                    const std::string& code, const std::string& attrs);

// A delayed-call queue driven by hand.
class CQueue {
public:
    void Schedule(uint64_t delay, const std::function<void()>& call) {
        m_calls.push_back({m_clock + delay, m_order++, call});
    }
    void Advance(uint64_t step);
    uint64_t Clock() const { return m_clock; }
    size_t Pending() const { return m_calls.size(); }
    // The delay left of the earliest pending call.
    uint64_t NextDue() const;

private:
    struct TCall {
        uint64_t due;
        uint64_t order;
        std::function<void()> call;
    };
    std::vector<TCall> m_calls;
    uint64_t m_clock = 0;
    uint64_t m_order = 0;
};

class CStandInScene : public Orv::IScene {
public:
    CStandInScene(Orv::ESoundSceneClass cls, const Orv::GuidT<Orv::GUID_SOUND>& uid) : cls(cls), uid(uid) {}
    Orv::ESoundSceneClass cls;
    Orv::GuidT<Orv::GUID_SOUND> uid;
    CQueue queue;
};

class CStandInHost : public Orv::ISoundHost {
public:
    float fx = 0.4f, env = 0.6f, music = 0.4f;
    bool quitting = false;
    CQueue appQueue;

    float GetEffectsVolume() override { return fx; }
    float GetEnvironmentVolume() override { return env; }
    float GetMusicVolume() override { return music; }
    bool IsQuitting() override { return quitting; }
    void ScheduleOnApplication(uint64_t delay, const std::function<void()>& call) override {
        appQueue.Schedule(delay, call);
    }
    bool IsSceneOfClass(Orv::IScene* scene, Orv::ESoundSceneClass cls) override {
        auto* s = dynamic_cast<CStandInScene*>(scene);
        return s && s->cls == cls;
    }
    Orv::GuidT<Orv::GUID_SOUND> GetSceneSoundGroup(Orv::IScene* scene) override {
        auto* s = dynamic_cast<CStandInScene*>(scene);
        return s ? s->uid : Orv::GuidT<Orv::GUID_SOUND>();
    }
    void ScheduleOnScene(Orv::IScene* scene, uint64_t delay, const std::function<void()>& call) override {
        if (auto* s = dynamic_cast<CStandInScene*>(scene))
            s->queue.Schedule(delay, call);
    }
};

// --- recording kit ---------------------------------------------------------

class CRecDevice;

class CRecSound : public Orv::Audio::ISound {
public:
    CRecSound(CRecDevice* device, const std::string& file, bool looped, bool paused)
        : device(device), file(file), looped(looped), paused(paused) {}
    CRecDevice* device;
    std::string file;
    bool looped;
    bool paused;
    bool stopped = false;
    bool finished = false;
    bool notified = false;
    float volume = 1.f;
    float pan = 0.f;
    uint32_t position = 0;
    uint32_t length = 60000;
    Orv::Audio::ISoundStopEventReceiver* receiver = nullptr;
    void* userData = nullptr;

    void setIsPaused(bool p) override { paused = p; }
    bool getIsPaused() override { return paused; }
    void stop() override;
    bool isFinished() override { return finished; }
    void setVolume(float v) override { volume = v; }
    float getVolume() override { return volume; }
    void setPan(float p) override { pan = p; }
    float getPan() override { return pan; }
    void setIsLooped(bool l) override { looped = l; }
    bool isLooped() override { return looped; }
    uint32_t getPlayPosition() override { return position; }
    uint32_t getPlayLength() override { return length; }
    void setSoundStopEventReceiver(Orv::Audio::ISoundStopEventReceiver* r, void* data) override {
        receiver = r;
        userData = data;
    }
};

class CRecDevice : public Orv::Audio::ISoundEngine {
public:
    ~CRecDevice() override;
    std::vector<std::string> calls;
    std::vector<CRecSound*> sounds;  // every sound made, in order (each holds a device reference)
    std::vector<std::string> missing;  // files play2D refuses
    int updates = 0;
    bool insideStop = false;
    int notificationsOutsideUpdate = 0;
    bool inUpdate = false;

    const char* getDriverName() override { return "Recording"; }
    void addFileFactory(Orv::Audio::IFileFactory* f) override {
        calls.push_back("addFileFactory");
        factory = f;
        f->grab();
    }
    Orv::Audio::ISoundSource* addSoundSourceFromFile(const char* name, Orv::Audio::E_STREAM_MODE, bool) override {
        calls.push_back(std::string("addSoundSource ") + name);
        return nullptr;
    }
    Orv::Audio::ISound* play2D(const char* file, bool looped, bool paused, bool track, Orv::Audio::E_STREAM_MODE,
                               bool) override;
    void update() override;
    void stopAllSounds() override;
    void setAllSoundsPaused(bool p) override { calls.push_back(p ? "pauseAll" : "resumeAll"); }
    void setWindowFocused(bool f) override { calls.push_back(f ? "focused" : "unfocused"); }

    // The sounds that still play (not stopped, not finished).
    std::vector<CRecSound*> Playing() const;
    CRecSound* Last() const { return sounds.empty() ? nullptr : sounds.back(); }

    Orv::Audio::IFileFactory* factory = nullptr;
};

// A kit factory over a recording device (null device when working is false).
struct CRecKit {
    CRecDevice* device = nullptr;  // the working device, when made
    bool working = true;
    std::vector<std::string> deviceNames{"Stand-in output"};
    Orv::TAudioKitFactory Factory();
};

} // namespace SoundTest
