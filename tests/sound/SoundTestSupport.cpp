/*
 * Gives the sound tests their fixtures: Ogg tones, parsed sound definitions, a hand-driven queue
 * of delayed calls, and an audio device that records calls in place of playing. The recording
 * device holds one reference to each sound it makes until it is destroyed. Stopping a sound only
 * marks it; the next update tells its receiver, so a test decides when the end is heard. Nothing
 * here moves by itself: time passes through Advance and sounds end through update.
 */
#include "SoundTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/Process.h"

namespace SoundTest {

bool MakeOggTone(const std::string& path, double seconds, int channels, int frequency) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return OrvTest::RunProgram({"sox", "-q", "-n", "-r", "44100", "-c", std::to_string(channels), path, "synth",
                                std::to_string(seconds), "sine", std::to_string(frequency), "vol", "0.5"}) == 0;
}

Orv::TSoundEventInfoPtr DefineSound(Orv::CSoundEventStorage& storage, const Orv::GuidT<Orv::GUID_SOUND>& group,
                                    const std::string& code, const std::string& attrs) {
    pugi::xml_document doc;
    // Neither code nor attrs is escaped, so attrs must be well-formed XML attributes and code must
    // hold no quotes or markup.
    std::string xml = "<Sound uid=\"" + Orv::GuidToString(group) + "\" code=\"" + code + "\" file=\"" + code +
                      "\" " + attrs + "/>";
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    Orv::TSoundEventInfoPtr def(new Orv::CSoundEventInfo());
    def->Read(doc.child("Sound"));
    // Set after Read, so this path stands whatever the element's file attribute gave.
    def->path = Orv::TPathTemplate("data/locations/l/s/sound") / (code + ".ogg");
    storage.Set(group, code, def);
    return def;
}

void CQueue::Advance(uint64_t step) {
    // The clock jumps to its end before any call runs. After Advance(100) from 0, a call due at 40
    // that schedules another with delay 50 puts it at 150, not 90, so it stays pending.
    m_clock += step;
    for (;;) {
        auto it = std::min_element(m_calls.begin(), m_calls.end(), [](const TCall& a, const TCall& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (it == m_calls.end() || it->due > m_clock)
            return;
        // Copied out and erased first: the call may schedule more, and growing m_calls would
        // invalidate the iterator.
        std::function<void()> call = it->call;
        m_calls.erase(it);
        call();
    }
}

uint64_t CQueue::NextDue() const {
    // An empty queue answers UINT64_MAX.
    uint64_t best = UINT64_MAX;
    for (const TCall& c : m_calls)
        best = std::min(best, c.due - m_clock);
    return best;
}

// --- recording kit ---------------------------------------------------------

void CRecSound::stop() {
    if (stopped)
        return;
    stopped = true;
    if (device)
        device->calls.push_back("stop " + file);
}

CRecDevice::~CRecDevice() {
    for (CRecSound* s : sounds) {
        // A test may still hold the sound; with no device left, a later stop only sets the flag.
        s->device = nullptr;
        s->drop();
    }
    if (factory)
        factory->drop();
}

Orv::Audio::ISound* CRecDevice::play2D(const char* file, bool looped, bool paused, bool track,
                                       Orv::Audio::E_STREAM_MODE, bool) {
    // Recorded before the check for missing files, so refused attempts are listed too.
    calls.push_back(std::string("play2D ") + file + (looped ? " looped" : "") + (paused ? " paused" : ""));
    if (std::find(missing.begin(), missing.end(), file) != missing.end())
        return nullptr;
    auto* s = new CRecSound(this, file, looped, paused);
    sounds.push_back(s);  // the device's reference
    if (track) {
        // The caller's own reference; an untracked sound is reachable only through sounds.
        s->grab();
        return s;
    }
    return nullptr;
}

void CRecDevice::update() {
    ++updates;
    inUpdate = true;
    // A copy, because a receiver may start another sound and grow the list.
    std::vector<CRecSound*> list = sounds;
    for (CRecSound* s : list) {
        if ((s->stopped || s->finished) && !s->notified) {
            // Marked before the call, so an update made from the receiver cannot report this sound
            // twice.
            s->notified = true;
            s->finished = true;
            if (s->receiver)
                s->receiver->OnSoundStopped(s, s->stopped ? Orv::Audio::ESEC_SOUND_STOPPED_BY_USER
                                                          : Orv::Audio::ESEC_SOUND_FINISHED_PLAYING,
                                            s->userData);
        }
    }
    inUpdate = false;
}

void CRecDevice::stopAllSounds() {
    // The flags are set directly, so the list gets this one entry and no "stop" for each sound.
    calls.push_back("stopAll");
    for (CRecSound* s : sounds)
        s->stopped = true;
}

std::vector<CRecSound*> CRecDevice::Playing() const {
    std::vector<CRecSound*> out;
    for (CRecSound* s : sounds)
        if (!s->stopped && !s->finished)
            out.push_back(s);
    return out;
}

Orv::TAudioKitFactory CRecKit::Factory() {
    Orv::TAudioKitFactory f;
    // Both lambdas keep a pointer to this kit, which must outlive the factory and stay where it
    // is.
    f.createDeviceList = [this](Orv::Audio::E_SOUND_OUTPUT_DRIVER) -> Orv::Audio::ISoundDeviceList* {
        struct CList : Orv::Audio::ISoundDeviceList {
            std::vector<std::string> names;
            int getDeviceCount() override { return static_cast<int>(names.size()); }
            const char* getDeviceID(int i) override { return names[static_cast<size_t>(i)].c_str(); }
            const char* getDeviceDescription(int i) override { return names[static_cast<size_t>(i)].c_str(); }
        };
        auto* l = new CList();
        l->names = deviceNames;
        return l;
    };
    f.createDevice = [this](Orv::Audio::E_SOUND_OUTPUT_DRIVER driver, int options,
                            const char* id) -> Orv::Audio::ISoundEngine* {
        // The null driver works even when working is false, so the engine's fallback can be
        // tested.
        if (driver == Orv::Audio::ESOD_NULL)
            return Orv::Audio::createSoundDevice(Orv::Audio::ESOD_NULL, options, id);
        if (!working)
            return nullptr;
        device = new CRecDevice();
        device->grab();  // the test's own hold, given back by the test fixture
        return device;
    };
    return f;
}

} // namespace SoundTest
