// The working device of the audio kit over OpenAL Soft. Every sound is
// streamed: a decoder fills a few OpenAL buffers, and update() refills them
// as they play. Sounds are decoded to 16-bit stereo so that the pan can be
// applied in software (OpenAL does not pan stereo sources); the channels go
// to the output unchanged where OpenAL Soft offers direct channels.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sound/kit/Decoders.h"
#include "sound/kit/KitInternal.h"

namespace Orv {
namespace Audio {
namespace {

// Plays sounds by streaming decoded audio through OpenAL sources and reports their end to the
// caller. The device turns a file name into a reader, a decoder and then a sound with its own
// source and buffers. From there progress depends on update(), which recycles played buffers,
// refills them and restarts a source that ran out. A sound that ends is merely marked; the next
// update() notifies its receiver and drops the device's reference. Sounds held by the game can
// outlive the device, so its destructor detaches them.
constexpr int kBufferCount = 6;
// Six buffers of 4096 frames hold 24576 frames, about 0.56 seconds at 44100 Hz. If update() stays
// away longer than that, the source runs dry and the sound gaps until the next call.
constexpr long kBufferFrames = 4096;

class COpenALDevice;

// Records a registered name and its stream mode; it holds no audio and opens no file.
class CSoundSource : public ISoundSource {
public:
    CSoundSource(const std::string& name, E_STREAM_MODE mode) : m_name(name), m_mode(mode) {}
    const char* getName() override { return m_name.c_str(); }
    E_STREAM_MODE getStreamMode() override { return m_mode; }

private:
    std::string m_name;
    E_STREAM_MODE m_mode;
};

// One stream. Nothing is decoded until the first unpause, and once m_ended is set, Pump, stop and
// setIsPaused return at once. m_haveObjects guards the OpenAL calls after the source and buffers
// are gone.
class CStreamSound : public ISound {
public:
    CStreamSound(COpenALDevice* device, std::unique_ptr<IDecoder> decoder, bool looped, bool directChannels);
    ~CStreamSound() override;

    bool CreateObjects();
    void Begin(bool paused);
    // Called by the device's update: refills the buffers and finds the end.
    void Pump();
    bool Ended() const { return m_ended; }
    // The device is going away: free the OpenAL objects.
    void Detach();
    void Notify();

    void setIsPaused(bool paused) override;
    bool getIsPaused() override { return m_paused; }
    void stop() override;
    bool isFinished() override { return m_ended; }
    void setVolume(float volume) override;
    float getVolume() override { return m_volume; }
    // Decode applies the pan, so frames already queued keep the old one; with full buffers a
    // change is heard about half a second later.
    void setPan(float pan) override { m_pan = std::max(-1.f, std::min(1.f, pan)); }
    float getPan() override { return m_pan; }
    void setIsLooped(bool looped) override;
    bool isLooped() override { return m_looped; }
    uint32_t getPlayPosition() override;
    uint32_t getPlayLength() override;
    void setSoundStopEventReceiver(ISoundStopEventReceiver* receiver, void* userData) override {
        m_receiver = receiver;
        m_userData = userData;
    }

private:
    void MakeCurrent();
    long Decode(int16_t* stereo, long frames);
    void FillAndQueue();
    void ReleaseObjects();

    COpenALDevice* m_device;
    std::unique_ptr<IDecoder> m_decoder;
    bool m_looped;
    bool m_directChannels;
    ALuint m_source = 0;
    ALuint m_buffers[kBufferCount] = {};
    bool m_haveObjects = false;
    std::vector<ALuint> m_free;
    // Buffers in the source's queue, oldest first, with the frames each one holds. OpenAL hands
    // them back in this order, which lets Pump count the frames played.
    std::deque<std::pair<ALuint, long>> m_queued;
    std::vector<int16_t> m_decoded;
    std::vector<int16_t> m_stereo;
    bool m_started = false;
    bool m_paused = false;
    // The decoder has nothing more to give, though queued buffers may still be playing; Pump sets
    // m_ended once they have drained.
    bool m_decoderDone = false;
    bool m_ended = false;
    bool m_stoppedByUser = false;
    bool m_notified = false;
    float m_volume = 1.f;
    float m_pan = 0.f;
    // Frames in buffers already unqueued, summed across loops, so it can exceed the file's length.
    uint64_t m_framesPlayed = 0;
    ISoundStopEventReceiver* m_receiver = nullptr;
    void* m_userData = nullptr;
};

class COpenALDevice : public ISoundEngine {
public:
    COpenALDevice(ALCdevice* device, ALCcontext* context, int options)
        : m_alDevice(device), m_context(context), m_options(options) {
        MakeCurrent();
        const ALCchar* spec = alcGetString(m_alDevice, ALC_DEVICE_SPECIFIER);
        m_driverName = std::string("OpenAL Soft (") + (spec ? spec : "default") + ")";
        m_directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
        alListenerf(AL_GAIN, 1.f);
    }

    // Dropping the active sounds destroys those nobody else holds, and their destructors free the
    // OpenAL objects and call Forget. This has to happen while the context still exists.
    ~COpenALDevice() override {
        MakeCurrent();
        std::vector<CStreamSound*> active;
        active.swap(m_active);
        for (CStreamSound* s : active)
            s->drop();
        // What remains is held from outside. Detach clears each sound's device pointer, so
        // destroying it later does not reach into this freed device. The set is copied before the
        // walk.
        std::set<CStreamSound*> rest = m_all;
        for (CStreamSound* s : rest)
            s->Detach();
        m_all.clear();
        for (auto& entry : m_sources)
            entry.second->drop();
        for (IFileFactory* f : m_factories)
            f->drop();
        // A context must not be current when it is destroyed, and a device can be closed only
        // after its contexts are gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        alcCloseDevice(m_alDevice);
    }

    // OpenAL calls act on the current context, so methods that touch a source or the listener call
    // this first.
    void MakeCurrent() {
        if (alcGetCurrentContext() != m_context)
            alcMakeContextCurrent(m_context);
    }

    void Forget(CStreamSound* s) { m_all.erase(s); }

    const char* getDriverName() override { return m_driverName.c_str(); }

    void addFileFactory(IFileFactory* factory) override {
        if (!factory)
            return;
        factory->grab();
        m_factories.push_back(factory);
    }

    ISoundSource* addSoundSourceFromFile(const char* fileName, E_STREAM_MODE mode, bool) override {
        if (!fileName)
            return nullptr;
        std::string name(fileName);
        // A name registers once; a repeat returns null, not the existing source. The device keeps
        // the sole reference it created and drops it in its destructor, so the caller gets none of
        // its own.
        if (m_sources.count(name))
            return nullptr;
        auto* src = new CSoundSource(name, mode);
        m_sources[name] = src;
        return src;
    }

    // With track set, the caller receives a reference of its own and must drop it. Otherwise the
    // result is null even when the sound is playing, so null alone does not mean failure.
    ISound* play2D(const char* fileName, bool playLooped, bool startPaused, bool track, E_STREAM_MODE,
                   bool) override {
        if (!fileName)
            return nullptr;
        IFileReader* reader = OpenReader(fileName);
        if (!reader)
            return nullptr;
        std::unique_ptr<IDecoder> decoder = OpenDecoder(reader, fileName);
        reader->drop();
        if (!decoder)
            return nullptr;
        MakeCurrent();
        auto* sound = new CStreamSound(this, std::move(decoder), playLooped, m_directChannels);
        m_all.insert(sound);
        // On failure the drop destroys the sound, whose destructor takes it out of m_all again.
        if (!sound->CreateObjects()) {
            sound->drop();
            return nullptr;
        }
        // The device's own reference lasts until the sound's end is handled.
        m_active.push_back(sound);
        sound->Begin(startPaused);
        if (track) {
            sound->grab();
            return sound;
        }
        return nullptr;
    }

    void update() override {
        // A stop receiver may drop the last outside reference to the device; this one keeps it
        // alive until the loop below is done.
        grab();
        MakeCurrent();
        std::vector<CStreamSound*> ended;
        for (CStreamSound* s : m_active) {
            s->Pump();
            if (s->Ended())
                ended.push_back(s);
        }
        // Ended sounds leave m_active before their receivers run, because a receiver may call
        // play2D, which appends to that vector.
        if (!ended.empty()) {
            m_active.erase(std::remove_if(m_active.begin(), m_active.end(),
                                          [](CStreamSound* s) { return s->Ended(); }),
                           m_active.end());
            for (CStreamSound* s : ended) {
                s->Notify();
                s->drop();
            }
        }
        drop();
    }

    // stop() just marks the sounds; they stay in m_active until the next update() notifies and
    // drops them.
    void stopAllSounds() override {
        MakeCurrent();
        std::vector<CStreamSound*> active = m_active;
        for (CStreamSound* s : active)
            s->stop();
    }

    // Earlier states are not remembered: unpausing also resumes sounds paused one by one and
    // starts those begun paused.
    void setAllSoundsPaused(bool paused) override {
        MakeCurrent();
        std::vector<CStreamSound*> active = m_active;
        for (CStreamSound* s : active)
            s->setIsPaused(paused);
    }

    void setWindowFocused(bool focused) override {
        m_focused = focused;
        MakeCurrent();
        // Muting goes through the listener's gain, so sounds keep streaming and their positions
        // advance while silent.
        bool mute = (m_options & ESEO_MUTE_IF_NOT_FOCUSED) && !m_focused;
        alListenerf(AL_GAIN, mute ? 0.f : 1.f);
    }

private:
    // With factories, files come only from them: a name every factory
    // refuses cannot be opened. Without any, files are read from disk.
    IFileReader* OpenReader(const char* fileName) {
        // The factory added last is asked first, so it can override files of earlier ones.
        for (auto it = m_factories.rbegin(); it != m_factories.rend(); ++it) {
            if (IFileReader* r = (*it)->createFileReader(fileName))
                return r;
        }
        return m_factories.empty() ? CreateDiskFileReader(fileName) : nullptr;
    }

    ALCdevice* m_alDevice;
    ALCcontext* m_context;
    int m_options;
    bool m_focused = true;
    bool m_directChannels = false;
    std::string m_driverName;
    std::vector<IFileFactory*> m_factories;
    std::map<std::string, CSoundSource*> m_sources;
    // Owns one reference to each sound whose end has not been handled yet.
    std::vector<CStreamSound*> m_active;
    // Holds no references: a sound enters in play2D and leaves through Forget in its destructor,
    // so ended sounds the game still keeps are here too.
    std::set<CStreamSound*> m_all;
};

// --- CStreamSound -----------------------------------------------------------

CStreamSound::CStreamSound(COpenALDevice* device, std::unique_ptr<IDecoder> decoder, bool looped,
                           bool directChannels)
    : m_device(device), m_decoder(std::move(decoder)), m_looped(looped), m_directChannels(directChannels) {}

// A detached sound has no device and has already freed its objects, so nothing is left to do for
// it.
CStreamSound::~CStreamSound() {
    if (m_device) {
        MakeCurrent();
        ReleaseObjects();
        m_device->Forget(this);
    }
}

void CStreamSound::MakeCurrent() {
    if (m_device)
        m_device->MakeCurrent();
}

bool CStreamSound::CreateObjects() {
    // Clears an older error, so the check below speaks for alGenSources alone.
    alGetError();
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR)
        return false;
    alGenBuffers(kBufferCount, m_buffers);
    if (alGetError() != AL_NO_ERROR) {
        // m_haveObjects is still false here, so the destructor would not free this source.
        alDeleteSources(1, &m_source);
        return false;
    }
    m_haveObjects = true;
    m_free.assign(m_buffers, m_buffers + kBufferCount);
    // Pinned to the listener with no rolloff, so distance never changes the loudness.
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(m_source, AL_POSITION, 0.f, 0.f, 0.f);
    alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.f);
    alSourcef(m_source, AL_GAIN, m_volume);
    if (m_directChannels)
        alSourcei(m_source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    return true;
}

void CStreamSound::ReleaseObjects() {
    if (!m_haveObjects)
        return;
    // OpenAL refuses to delete a buffer that is still attached to a source, so the source is
    // stopped and its queue cleared first.
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    alDeleteBuffers(kBufferCount, m_buffers);
    m_haveObjects = false;
    m_queued.clear();
    m_free.clear();
}

// Runs from the device's destructor with the context current. The receiver is not notified.
void CStreamSound::Detach() {
    ReleaseObjects();
    m_ended = true;
    m_device = nullptr;
}

// A sound begun paused queues nothing; its first setIsPaused(false) does the initial fill.
void CStreamSound::Begin(bool paused) {
    m_paused = paused;
    if (!paused)
        setIsPaused(false);
}

long CStreamSound::Decode(int16_t* stereo, long frames) {
    const int ch = m_decoder->Channels();
    m_decoded.resize(static_cast<size_t>(frames) * ch);
    long done = 0;
    // Stops a looped file that yields no frames from spinning forever: a second empty read right
    // after a rewind ends the stream. A looped file of 1000 frames fills a 4096-frame request with
    // four passes and 96 frames of a fifth.
    bool rewoundEmpty = false;
    while (done < frames) {
        long got = m_decoder->Read(m_decoded.data() + done * ch, frames - done);
        if (got > 0) {
            done += got;
            rewoundEmpty = false;
            continue;
        }
        // The end of the file.
        if (!m_looped || rewoundEmpty || !m_decoder->Rewind()) {
            m_decoderDone = true;
            break;
        }
        rewoundEmpty = true;
    }
    // Panning only lowers the opposite side: a pan of 0.5 gives gl 0.5 and gr 1. As neither gain
    // exceeds 1, the results below still fit in 16 bits.
    const float gl = m_pan > 0.f ? 1.f - m_pan : 1.f;
    const float gr = m_pan < 0.f ? 1.f + m_pan : 1.f;
    for (long i = 0; i < done; ++i) {
        float l = m_decoded[static_cast<size_t>(i * ch)];
        float r = ch > 1 ? m_decoded[static_cast<size_t>(i * ch + 1)] : l;
        stereo[i * 2] = static_cast<int16_t>(std::lround(l * gl));
        stereo[i * 2 + 1] = static_cast<int16_t>(std::lround(r * gr));
    }
    return done;
}

void CStreamSound::FillAndQueue() {
    m_stereo.resize(static_cast<size_t>(kBufferFrames) * 2);
    // A file of 10000 frames without looping gives buffers of 4096, 4096 and 1808 frames; the
    // short one is queued too, and m_decoderDone then ends the loop.
    while (!m_free.empty() && !m_decoderDone) {
        long frames = Decode(m_stereo.data(), kBufferFrames);
        if (frames <= 0)
            break;
        ALuint buf = m_free.back();
        m_free.pop_back();
        // Four bytes per frame: two channels of 16 bits, whatever the decoder's channel count.
        alBufferData(buf, AL_FORMAT_STEREO16, m_stereo.data(), static_cast<ALsizei>(frames * 4),
                     m_decoder->Rate());
        alSourceQueueBuffers(m_source, 1, &buf);
        m_queued.emplace_back(buf, frames);
    }
}

void CStreamSound::Pump() {
    if (m_ended || !m_haveObjects)
        return;
    MakeCurrent();
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    // Played buffers are taken back before refilling, since FillAndQueue draws on m_free.
    while (processed-- > 0 && !m_queued.empty()) {
        ALuint buf = m_queued.front().first;
        alSourceUnqueueBuffers(m_source, 1, &buf);
        m_framesPlayed += static_cast<uint64_t>(m_queued.front().second);
        m_queued.pop_front();
        m_free.push_back(buf);
    }
    // A sound still waiting for its first unpause has an empty queue too, and must not be filled
    // or taken for ended.
    if (!m_started)
        return;
    FillAndQueue();
    if (m_queued.empty()) {
        if (m_decoderDone) {
            alSourceStop(m_source);
            m_ended = true;
        }
        return;
    }
    if (!m_paused) {
        ALint state = AL_STOPPED;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            alSourcePlay(m_source);  // ran dry between two updates
    }
}

// Tells the receiver once at most; m_notified is set before the call, so re-entry does nothing.
void CStreamSound::Notify() {
    if (m_notified)
        return;
    m_notified = true;
    if (m_receiver)
        m_receiver->OnSoundStopped(this, m_stoppedByUser ? ESEC_SOUND_STOPPED_BY_USER : ESEC_SOUND_FINISHED_PLAYING,
                                   m_userData);
}

void CStreamSound::setIsPaused(bool paused) {
    if (m_ended || !m_haveObjects)
        return;
    MakeCurrent();
    m_paused = paused;
    if (paused) {
        alSourcePause(m_source);
        return;
    }
    if (!m_started) {
        m_started = true;
        FillAndQueue();
        if (m_queued.empty()) {
            // Nothing could be decoded, so the sound ends here and the next update() reports it.
            m_ended = m_decoderDone;
            return;
        }
    }
    alSourcePlay(m_source);
}

// Sets m_ended without notifying; the OpenAL objects stay until the sound is destroyed or
// detached.
void CStreamSound::stop() {
    if (m_ended)
        return;
    MakeCurrent();
    if (m_haveObjects)
        alSourceStop(m_source);
    m_stoppedByUser = true;
    m_ended = true;
}

void CStreamSound::setVolume(float volume) {
    m_volume = std::max(0.f, volume);
    if (m_haveObjects) {
        MakeCurrent();
        alSourcef(m_source, AL_GAIN, m_volume);
    }
}

void CStreamSound::setIsLooped(bool looped) {
    // The decoder may have finished while its last buffers still play. Rewinding it now lets the
    // next Pump queue the start of the file behind them; if the rewind fails, the sound plays out.
    if (looped && !m_looped && m_decoderDone && !m_ended) {
        if (m_decoder->Rewind())
            m_decoderDone = false;
    }
    m_looped = looped;
}

uint32_t CStreamSound::getPlayPosition() {
    if (!m_decoder || m_decoder->Rate() <= 0)
        return static_cast<uint32_t>(-1);
    uint64_t frames = m_framesPlayed;
    if (m_haveObjects && !m_ended) {
        MakeCurrent();
        ALint offset = 0;
        // The offset counts from the start of the queue, including played buffers not yet
        // unqueued, so adding it to m_framesPlayed counts no frame twice.
        alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
        if (offset > 0)
            frames += static_cast<uint64_t>(offset);
    }
    uint64_t length = m_decoder->LengthFrames();
    // Loops wrap: 485100 frames played of a 441000-frame file at 44100 Hz leave 44100, reported as
    // 1000 ms. A sound that finished by itself reports the full length, where the remainder would
    // give 0.
    if (length > 0)
        frames = m_ended && !m_stoppedByUser ? length : frames % length;
    return static_cast<uint32_t>(frames * 1000u / static_cast<uint64_t>(m_decoder->Rate()));
}

uint32_t CStreamSound::getPlayLength() {
    // An unknown length is reported as the largest uint32_t value, not as 0.
    if (!m_decoder || m_decoder->Rate() <= 0 || m_decoder->LengthFrames() == 0)
        return static_cast<uint32_t>(-1);
    return static_cast<uint32_t>(m_decoder->LengthFrames() * 1000u / static_cast<uint64_t>(m_decoder->Rate()));
}

// --- device list ---------------------------------------------------------

class COpenALDeviceList : public ISoundDeviceList {
public:
    COpenALDeviceList() {
        const ALCchar* list = nullptr;
        if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE)
            list = alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
        else if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") == ALC_TRUE)
            list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
        // The names lie end to end, each closed by a zero, with an empty name ending the list; the
        // added 1 steps over that zero.
        while (list && *list) {
            m_names.emplace_back(list);
            list += m_names.back().size() + 1;
        }
    }
    int getDeviceCount() override { return static_cast<int>(m_names.size()); }
    const char* getDeviceID(int index) override {
        // An index out of range gives an empty string. Other pointers stay valid as long as the
        // list lives.
        return index >= 0 && index < getDeviceCount() ? m_names[static_cast<size_t>(index)].c_str() : "";
    }
    const char* getDeviceDescription(int index) override { return getDeviceID(index); }

private:
    std::vector<std::string> m_names;
};

} // namespace

ISoundEngine* CreateOpenALDevice(int options, const char* deviceID) {
    // A null or empty ID asks OpenAL for its default device.
    ALCdevice* device = alcOpenDevice(deviceID && *deviceID ? deviceID : nullptr);
    if (!device)
        return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    // The context must be current before the device object is built, as its constructor already
    // queries OpenAL. On failure the context goes before the device it belongs to.
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return new COpenALDevice(device, context, options);
}

ISoundDeviceList* CreateOpenALDeviceList() { return new COpenALDeviceList(); }

ISoundDeviceList* createSoundDeviceList(E_SOUND_OUTPUT_DRIVER driver) {
    if (driver == ESOD_NULL) {
        class CEmptyList : public ISoundDeviceList {
        public:
            int getDeviceCount() override { return 0; }
            const char* getDeviceID(int) override { return ""; }
            const char* getDeviceDescription(int) override { return ""; }
        };
        return new CEmptyList();
    }
    return CreateOpenALDeviceList();
}

// Drivers other than ESOD_NULL all lead to OpenAL. A failure there returns null and does not fall
// back to the null device.
ISoundEngine* createSoundDevice(E_SOUND_OUTPUT_DRIVER driver, int options, const char* deviceID) {
    if (driver == ESOD_NULL)
        return CreateNullDevice();
    return CreateOpenALDevice(options, deviceID);
}

} // namespace Audio
} // namespace Orv
