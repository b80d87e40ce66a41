#pragma once
// The engine's audio kit: reference-counted devices, sound sources and
// playing sounds over OpenAL Soft, Ogg Vorbis through vorbisfile and tracker
// modules through libopenmpt. Files are opened through file factories, so sounds
// can come from anywhere (the engine serves them from its resource pack).
//
// The kit runs no threads of its own: streaming, the end of sounds and the
// stop notifications all happen inside ISoundEngine::update(), on the thread
// that calls it. stop() never calls a stop receiver.
//
// Reference counting: every object starts with a count of 1, grab() adds one,
// drop() removes one and deletes the object at 0.
#include <cstdint>

namespace Orv {
namespace Audio {

class IRefCounted {
public:
    IRefCounted() = default;
    IRefCounted(const IRefCounted&) = delete;
    IRefCounted& operator=(const IRefCounted&) = delete;

    void grab() { ++m_referenceCount; }
    // Returns true when this drop deleted the object.
    bool drop() {
        if (--m_referenceCount == 0) {
            delete this;
            return true;
        }
        return false;
    }
    int getReferenceCount() const { return m_referenceCount; }

protected:
    virtual ~IRefCounted() = default;

private:
    int m_referenceCount = 1;
};

// A readable file: the kit streams sounds through readers.
class IFileReader : public IRefCounted {
public:
    // Copies up to sizeToRead bytes; returns how many were copied (0 at the end).
    virtual int32_t read(void* buffer, uint32_t sizeToRead) = 0;
    // Moves the read position (to finalPos, or by it when relativeMovement);
    // false when the target is outside the file.
    virtual bool seek(int32_t finalPos, bool relativeMovement = false) = 0;
    virtual int32_t getSize() = 0;
    virtual int32_t getPos() = 0;
    virtual const char* getFileName() = 0;
};

// Opens files for the kit. Returns a new reader (count 1, owned by the kit) or null.
class IFileFactory : public IRefCounted {
public:
    virtual IFileReader* createFileReader(const char* fileName) = 0;
};

enum E_STOP_EVENT_CAUSE {
    ESEC_SOUND_FINISHED_PLAYING = 0,
    ESEC_SOUND_STOPPED_BY_USER,
    ESEC_SOUND_STOPPED_BY_SOURCE_REMOVAL,
};

class ISound;

// Told once, during a later update(), that a tracked sound has ended.
class ISoundStopEventReceiver {
public:
    virtual ~ISoundStopEventReceiver() = default;
    virtual void OnSoundStopped(ISound* sound, E_STOP_EVENT_CAUSE reason, void* userData) = 0;
};

enum E_STREAM_MODE {
    ESM_AUTO_DETECT = 0,
    ESM_STREAMING,
    ESM_NO_STREAMING,
};

// A registered sound file.
class ISoundSource : public IRefCounted {
public:
    virtual const char* getName() = 0;
    virtual E_STREAM_MODE getStreamMode() = 0;
};

// One playing (or paused, or ended) sound.
class ISound : public IRefCounted {
public:
    virtual void setIsPaused(bool paused = true) = 0;
    virtual bool getIsPaused() = 0;
    // Ends the sound; its stop notification follows in a later update().
    virtual void stop() = 0;
    virtual bool isFinished() = 0;
    // 0 silent, 1 unchanged loudness.
    virtual void setVolume(float volume) = 0;
    virtual float getVolume() = 0;
    // -1 left only, 0 centre, 1 right only.
    virtual void setPan(float pan) = 0;
    virtual float getPan() = 0;
    virtual void setIsLooped(bool looped) = 0;
    virtual bool isLooped() = 0;
    // Milliseconds; (uint32_t)-1 when unknown.
    virtual uint32_t getPlayPosition() = 0;
    virtual uint32_t getPlayLength() = 0;
    // The receiver is not owned; userData is handed back unchanged.
    virtual void setSoundStopEventReceiver(ISoundStopEventReceiver* receiver, void* userData = nullptr) = 0;
};

enum E_SOUND_OUTPUT_DRIVER {
    ESOD_AUTO_DETECT = 0,
    ESOD_OPENAL,
    ESOD_NULL,
};

enum E_SOUND_ENGINE_OPTIONS {
    ESEO_MULTI_THREADED = 0x01,       // accepted; the kit never runs threads
    ESEO_MUTE_IF_NOT_FOCUSED = 0x02,  // silent while setWindowFocused(false)
    ESEO_DEFAULT_OPTIONS = ESEO_MULTI_THREADED,
};

// An output device.
class ISoundEngine : public IRefCounted {
public:
    virtual const char* getDriverName() = 0;
    // Every file opened from now on is asked of the factories, the one added
    // last first; a file none of them opens cannot be opened (only a device
    // without factories reads files from disk). The device keeps its own
    // reference.
    virtual void addFileFactory(IFileFactory* factory) = 0;
    // Registers a file; null when the name is already registered.
    virtual ISoundSource* addSoundSourceFromFile(const char* fileName,
                                                 E_STREAM_MODE mode = ESM_AUTO_DETECT,
                                                 bool preload = false) = 0;
    // Starts a sound. With track the caller gets a sound holding one
    // reference for it (null when the file cannot be opened or decoded);
    // without it the result is always null.
    virtual ISound* play2D(const char* fileName, bool playLooped = false, bool startPaused = false,
                           bool track = false, E_STREAM_MODE mode = ESM_AUTO_DETECT,
                           bool enableSoundEffects = false) = 0;
    virtual void update() = 0;
    virtual void stopAllSounds() = 0;
    virtual void setAllSoundsPaused(bool paused = true) = 0;
    // The application window's focus, for ESEO_MUTE_IF_NOT_FOCUSED.
    virtual void setWindowFocused(bool focused) = 0;
};

class ISoundDeviceList : public IRefCounted {
public:
    virtual int getDeviceCount() = 0;
    virtual const char* getDeviceID(int index) = 0;
    virtual const char* getDeviceDescription(int index) = 0;
};

// The output devices the driver offers.
ISoundDeviceList* createSoundDeviceList(E_SOUND_OUTPUT_DRIVER driver = ESOD_AUTO_DETECT);

// Opens an output device (deviceID null or empty: the default). ESOD_NULL
// always gives the null device, which accepts every call and plays nothing;
// the other drivers give null when no output can be opened.
ISoundEngine* createSoundDevice(E_SOUND_OUTPUT_DRIVER driver = ESOD_AUTO_DETECT,
                                int options = ESEO_DEFAULT_OPTIONS, const char* deviceID = nullptr);

} // namespace Audio
} // namespace Orv
