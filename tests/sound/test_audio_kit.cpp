// The OpenAL kit for real: OpenAL Soft's wave-file backend (chosen through
// its configuration) records what the kit plays, and the recording is
// measured. The wave writer runs in real time, so these tests wait for the
// short tones to play out.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "SoundTestSupport.h"
#include "sound/SoundEngine.h"
#include "sound/kit/AudioKit.h"

using namespace SoundTest;
using namespace Orv::Audio;

namespace {

// One configuration per process: OpenAL Soft reads it at its first call.
struct TWaveSetup {
    CTempDir dir;
    std::string wav;
    std::string mono, stereo, longTone;
    bool ok = false;
    TWaveSetup() {
        // The configuration names one output file, so every device opened here records to it, and
        // a recording must be read before the next device is opened.
        wav = dir.Path() + "/out.wav";
        // Stereo int16 is the only format ReadWave accepts. HRTF stays off because its filters
        // would mix the channels that the pan test compares.
        std::string conf = dir.Write("alsoft.conf", "[general]\ndrivers = wave\nfrequency = 44100\n"
                                                    "channels = stereo\nsample-type = int16\nhrtf = false\n"
                                                    "[wave]\nfile = " + wav + "\n");
        // These must be set before the first OpenAL call in the process; the last argument
        // replaces values already in the environment.
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        mono = dir.Path() + "/mono.ogg";
        stereo = dir.Path() + "/stereo.ogg";
        longTone = dir.Path() + "/long.ogg";
        ok = MakeOggTone(mono, 0.25, 1) && MakeOggTone(stereo, 0.25, 2) && MakeOggTone(longTone, 3.0, 1);
    }
};

TWaveSetup& Wave() {
    // Built at first use and kept until the process exits, so the tones are made once and the temp
    // folder outlives every test.
    static TWaveSetup setup;
    return setup;
}

struct TCapture {
    int channels = 0;
    std::vector<int16_t> samples;
    // Sums the squared samples of one channel over the frames from fromFrame up to, not including,
    // toFrame, which is cut to the recording's end. Samples are interleaved: in stereo, frame 3 of
    // channel 1 is sample 3 * 2 + 1 = 7. An empty recording gives 0.
    double Energy(int channel, size_t fromFrame = 0, size_t toFrame = SIZE_MAX) const {
        double e = 0;
        size_t frames = channels ? samples.size() / static_cast<size_t>(channels) : 0;
        for (size_t i = fromFrame; i < std::min(frames, toFrame); ++i) {
            double v = samples[i * static_cast<size_t>(channels) + static_cast<size_t>(channel)];
            e += v * v;
        }
        return e;
    }
    size_t Frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Walks the RIFF chunks up to "data" and answers true only for 16-bit stereo. The "fmt " chunk
// must come before the data, or bits is still 0 and the answer is false.
bool ReadWave(const std::string& path, TCapture& out) {
    std::ifstream f(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    size_t pos = 12;
    int bits = 0;
    while (pos + 8 <= bytes.size()) {
        uint32_t size = 0;
        // Copied as raw bytes, which gives the right size on a little-endian host, as RIFF stores
        // its numbers that way.
        std::memcpy(&size, bytes.data() + pos + 4, 4);
        std::string id = bytes.substr(pos, 4);
        // A chunk's body starts 8 bytes in. The channel count is at body offset 2 and the bit
        // depth at 14, hence 10 and 22, and 24 bytes must be present.
        if (id == "fmt " && pos + 24 <= bytes.size()) {
            uint16_t ch = 0, b = 0;
            std::memcpy(&ch, bytes.data() + pos + 10, 2);
            std::memcpy(&b, bytes.data() + pos + 22, 2);
            out.channels = ch;
            bits = b;
        } else if (id == "data") {
            // The size in the header is cut to the bytes really there, so a short file is not read
            // past its end; halving turns bytes into samples.
            size_t n = std::min<size_t>(size, bytes.size() - pos - 8) / 2;
            out.samples.resize(n);
            std::memcpy(out.samples.data(), bytes.data() + pos + 8, n * 2);
            return bits == 16 && out.channels == 2;
        }
        // Chunks are padded to an even length: a body of 5 bytes moves pos on by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return false;
}

class CCountingReceiver : public ISoundStopEventReceiver {
public:
    int count = 0;
    void* lastData = nullptr;
    void OnSoundStopped(ISound*, E_STOP_EVENT_CAUSE, void* data) override {
        ++count;
        lastData = data;
    }
};

// Polls the device until the receiver heard of the end (at most 5 s).
void UpdateUntilStopped(ISoundEngine* device, const CCountingReceiver& receiver) {
    // Running out of time is not reported here; the caller must check the receiver's count.
    auto start = std::chrono::steady_clock::now();
    while (receiver.count == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        device->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Goes on updating for the whole time even after a sound has ended, so the wave writer can record
// the silence and a repeated report would show.
void UpdateFor(ISoundEngine* device, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        device->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Plays file once with the given volume and pan and returns the recording.
TCapture PlayOnce(const std::string& file, float volume, float pan) {
    TCapture capture;
    ISoundEngine* device = createSoundDevice(ESOD_OPENAL, 0, nullptr);
    EXPECT_NE(device, nullptr);
    if (!device)
        return capture;
    CCountingReceiver receiver;
    // Started paused, so that volume, pan and receiver are in place before the first sample is
    // heard.
    ISound* sound = device->play2D(file.c_str(), false, true, true);
    EXPECT_NE(sound, nullptr);
    if (sound) {
        sound->setVolume(volume);
        sound->setPan(pan);
        // The receiver doubles as its own user data, which lets the check below see that the
        // pointer comes back unchanged.
        sound->setSoundStopEventReceiver(&receiver, &receiver);
        sound->setIsPaused(false);
        UpdateUntilStopped(device, receiver);
        EXPECT_EQ(receiver.count, 1);
        EXPECT_EQ(receiver.lastData, &receiver);
        EXPECT_TRUE(sound->isFinished());
        // A tracked sound carries a reference for the caller, given back before the device's.
        sound->drop();
    }
    device->drop();  // closes the wave file
    EXPECT_TRUE(ReadWave(Wave().wav, capture));
    return capture;
}

class AudioKitTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test plays a tone that was
    // not made.
    void SetUp() override { ASSERT_TRUE(Wave().ok) << "sox could not make the Ogg fixtures"; }
};

TEST_F(AudioKitTest, PlayedSoundReachesTheOutputAndQuieterVolumeGivesLessEnergy) {
    TCapture loud = PlayOnce(Wave().mono, 0.4f, 0.f);
    TCapture quiet = PlayOnce(Wave().mono, 0.2f, 0.f);
    double eLoud = loud.Energy(0) + loud.Energy(1);
    double eQuiet = quiet.Energy(0) + quiet.Energy(1);
    // Keeps the division below from dividing by zero when nothing was recorded.
    ASSERT_GT(eQuiet, 0.0);
    // Energy grows with the square of the amplitude: 0.4 against 0.2 gives four times the energy,
    // and the root brings that back to 2.
    double amplitudeRatio = std::sqrt(eLoud / eQuiet);
    EXPECT_NEAR(amplitudeRatio, 2.0, 0.2);
}

TEST_F(AudioKitTest, PanMovesTheEnergyOfAStereoSourceBetweenChannels) {
    TCapture left = PlayOnce(Wave().stereo, 0.5f, -1.f);
    EXPECT_GT(left.Energy(0), 0.0);
    // One percent of the energy is a tenth of the amplitude.
    EXPECT_LT(left.Energy(1), left.Energy(0) * 0.01);
    TCapture right = PlayOnce(Wave().stereo, 0.5f, 1.f);
    EXPECT_LT(right.Energy(0), right.Energy(1) * 0.01);
    // A mono source puts the same signal on both sides, so the two energies can be compared
    // directly.
    TCapture centre = PlayOnce(Wave().mono, 0.5f, 0.f);
    EXPECT_NEAR(centre.Energy(0) / centre.Energy(1), 1.0, 0.05);
}

TEST_F(AudioKitTest, StoppedSoundEndsAndIsReportedOnceDuringTheNextUpdate) {
    ISoundEngine* device = createSoundDevice(ESOD_OPENAL, 0, nullptr);
    ASSERT_NE(device, nullptr);
    CCountingReceiver receiver;
    // Looped, so the sound cannot end by itself and the one report must come from the stop.
    ISound* sound = device->play2D(Wave().longTone.c_str(), true, false, true);
    ASSERT_NE(sound, nullptr);
    sound->setSoundStopEventReceiver(&receiver, nullptr);
    EXPECT_EQ(sound->getPlayLength(), 3000u);
    UpdateFor(device, 300);
    EXPECT_FALSE(sound->isFinished());
    sound->stop();
    EXPECT_EQ(receiver.count, 0);  // never from stop itself
    device->update();
    EXPECT_EQ(receiver.count, 1);
    // Shows that the report is not repeated, and records the silence that is measured at the end.
    UpdateFor(device, 300);
    EXPECT_EQ(receiver.count, 1);
    sound->drop();
    device->drop();
    TCapture capture;
    ASSERT_TRUE(ReadWave(Wave().wav, capture));
    // At least 0.4 s, or 17640 frames, of the roughly 0.6 s played; this also keeps frames - 6615
    // below from wrapping.
    ASSERT_GT(capture.Frames(), 44100u * 4 / 10);
    size_t frames = capture.Frames();
    EXPECT_GT(capture.Energy(0), 0.0);
    // The last 0.15 s, well after the stop, are silent (dither noise at most).
    EXPECT_LT(capture.Energy(0, frames - 6615) / 6615.0, 4.0);
}

TEST_F(AudioKitTest, DeviceThatMutesWhenUnfocusedIsSilentWhileTheWindowLacksFocus) {
    ISoundEngine* device = createSoundDevice(ESOD_OPENAL, ESEO_MUTE_IF_NOT_FOCUSED, nullptr);
    ASSERT_NE(device, nullptr);
    device->setWindowFocused(false);
    CCountingReceiver receiver;
    ISound* sound = device->play2D(Wave().mono.c_str(), false, false, true);
    ASSERT_NE(sound, nullptr);
    sound->setSoundStopEventReceiver(&receiver, nullptr);
    // Muting does not pause: the sound must still run to its end and be reported.
    UpdateUntilStopped(device, receiver);
    EXPECT_EQ(receiver.count, 1);
    sound->drop();
    device->drop();
    TCapture capture;
    ASSERT_TRUE(ReadWave(Wave().wav, capture));
    ASSERT_GT(capture.Frames(), 0u);
    // A mean square below 4 is an average level under 2 steps of the 16-bit range.
    EXPECT_LT(capture.Energy(0) / static_cast<double>(capture.Frames()), 4.0);
}

TEST_F(AudioKitTest, UnknownFileOrUndecodableDataGivesNoSound) {
    ISoundEngine* device = createSoundDevice(ESOD_OPENAL, 0, nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->play2D((Wave().dir.Path() + "/none.ogg").c_str(), false, false, true), nullptr);
    // Starts with the Ogg page signature, so the refusal has to come from the decoding and not
    // from the first bytes.
    std::string junk = Wave().dir.Write("junk.ogg", "OggS but not really a stream");
    EXPECT_EQ(device->play2D(junk.c_str(), false, false, true), nullptr);
    EXPECT_NE(device->addSoundSourceFromFile("a.ogg"), nullptr);
    // A name can be added only once; the repeat answers null.
    EXPECT_EQ(device->addSoundSourceFromFile("a.ogg"), nullptr);
    device->drop();
}

TEST(AudioKitNull, NullDeviceAcceptsEveryCallAndPlaysNothing) {
    ISoundEngine* device = createSoundDevice(ESOD_NULL, ESEO_DEFAULT_OPTIONS, nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->getDriverName(), "NULL");
    // Null even though tracking is asked for, so callers must be ready for no sound.
    EXPECT_EQ(device->play2D("anything.ogg", true, false, true), nullptr);
    device->update();
    device->stopAllSounds();
    device->setAllSoundsPaused(true);
    device->drop();
}

// The child exits with 0 only if Init answers false, the device is the null one and sound counts
// as disabled. The threadsafe style runs the test binary anew, so no earlier OpenAL call has fixed
// the drivers.
TEST(AudioKitNull, EngineFallsBackToTheNullDeviceWhenOpenALHasNoDevice) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // A fresh process, so that OpenAL Soft reads this configuration.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            setenv("ALSOFT_LOGLEVEL", "0", 1);
            CStandInApplication app;
            Orv::CSoundEngine engine;
            bool enabled = engine.Init();
            bool isNull = engine.GetDevice() && std::strcmp(engine.GetDevice()->getDriverName(), "NULL") == 0;
            std::_Exit(!enabled && isNull && !Orv::IsSoundEnabled() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
