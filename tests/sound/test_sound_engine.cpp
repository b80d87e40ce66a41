// The engine's logic against the recording kit: start-up, the update
// throttle, playback rules, stop notifications, music and scene events.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SoundTestSupport.h"
#include "support/EnvGuard.h"
#include "support/LogCapture.h"
#include "resources/ResourcePack.h"
#include "sound/SoundEngine.h"

using namespace SoundTest;
using Orv::GuidT;
using Orv::GUID_SOUND;

namespace {

// Three groups with different ids, so that a test can tell from which group a sound came. The same
// code, such as "click" or "sigh", is defined in two or three of them at once.
const GuidT<GUID_SOUND> kSceneGroup(0xaaaa0001u, 0, 0, 1);
const GuidT<GUID_SOUND> kUiGroup(0xbbbb0002u, 0, 0, 2);
const GuidT<GUID_SOUND> kOtherGroup(0xcccc0003u, 0, 0, 3);

// The engine is not made in SetUp but by Start, so a test can choose a working or a failing device
// first. The free functions in Orv reach the engine without being handed it, so one test drives it
// both through its methods and through them.
class SoundEngineTest : public ::testing::Test {
protected:
    // The pack reads from the temporary folder, so what a test writes with dir.Write is what the
    // engine finds under "data/".
    void SetUp() override {
        app.pack.reset(new Orv::Internal::CFileSystemResourcePack(dir.Path()));
    }
    // The order matters: the engine goes first, while its device is still alive. The drop then
    // gives up the fixture's own reference, which is what lets a test read the device after
    // Shutdown. The pointer is null when no device was made.
    void TearDown() override {
        engine.reset();
        if (kit.device)
            kit.device->drop();
        kit.device = nullptr;
    }
    // Host, factory and tick source go in before Init, because Init already opens the device
    // through the factory. With working false the factory yields no usable device. A second call
    // replaces the engine of the first.
    void Start(bool working = true) {
        kit.working = working;
        engine.reset(new Orv::CSoundEngine());
        engine->SetHost(&host);
        engine->SetAudioKitFactory(kit.Factory());
        // The lambda holds the fixture, not a copy of the number, so a later change to ticks is
        // what the engine reads next.
        engine->SetTickSource([this] { return ticks; });
        engine->Init();
    }
    // Next update that passes the throttle.
    void Tick() {
        // 16 is the smallest step that the throttle lets through, so each call reaches the device
        // once.
        ticks += 16;
        engine->Update();
    }
    // The attributes are written as in a definition's XML, for example volume="0.5". An empty
    // string leaves the defaults: an effect at volume 1, centred, without loop or delay.
    Orv::TSoundEventInfoPtr Define(const GuidT<GUID_SOUND>& group, const std::string& code, const std::string& attrs) {
        return DefineSound(engine->GetStorage(), group, code, attrs);
    }
    // Music is defined by hand, under the one group that MusicEvent looks in. "theme" gets the
    // path data/music/theme.ogg; no file is made there, and the recording device plays it all the
    // same.
    void DefineMusic(const std::string& code) {
        Orv::TSoundEventInfoPtr def(new Orv::CSoundEventInfo());
        def->loop = true;
        def->soundtype = Generated::SOUNDTYPE_MUSIC;
        def->uid = Orv::MusicSoundGroup();
        def->code = code;
        def->path = Orv::TPathTemplate("data/music") / (code + ".ogg");
        engine->GetStorage().Set(def->uid, code, def);
    }

    CTempDir dir;
    CStandInApplication app;
    CStandInHost host;
    CRecKit kit;
    // Declared after the host and the kit it points to, so it is destroyed before them even where
    // TearDown did not reset it.
    std::unique_ptr<Orv::CSoundEngine> engine;
    // The clock stands still until a test moves it. At 1000 the first Update after Init passes the
    // throttle without a step.
    uint64_t ticks = 1000;
};

TEST_F(SoundEngineTest, InitWithWorkingDeviceEnablesSoundAndRegistersTheFactory) {
    Start();
    EXPECT_TRUE(Orv::IsSoundEnabled());
    ASSERT_NE(kit.device, nullptr);
    // Registration must be the first call on the device, before a source is added or played, since
    // the device opens files through the factory.
    EXPECT_EQ(kit.device->calls.front(), "addFileFactory");
    EXPECT_NE(kit.device->factory, nullptr);
}

TEST_F(SoundEngineTest, WithoutOutputDeviceTheNullDeviceTakesOverAndEverythingIsInert) {
    Start(false);
    EXPECT_FALSE(Orv::IsSoundEnabled());
    ASSERT_NE(engine->GetDevice(), nullptr);
    EXPECT_STREQ(engine->GetDevice()->getDriverName(), "NULL");
    // The event is defined, so the null that Play returns comes from sound being off and not from
    // a missing definition.
    Define(kSceneGroup, "door", "");
    EXPECT_EQ(engine->Play(kSceneGroup, "door"), nullptr);
    // -1 says that sound is off; with sound on and no music the position is 0.
    EXPECT_FLOAT_EQ(Orv::GetMusicPosition(), -1.f);
    Orv::MusicEvent("theme");
    EXPECT_EQ(engine->GetMusicSound(), nullptr);
}

TEST_F(SoundEngineTest, UpdateIsThrottledTo16MsOfTheTickCount) {
    Start();
    engine->Update();
    ASSERT_EQ(kit.device->updates, 1);
    // The first update ran at 1000, so 1015 is held back and 1016 passes. This also shows that an
    // update held back does not restart the wait: counted from 1015, 1016 would be 1 ms later and
    // held back too.
    ticks += 15;
    engine->Update();
    EXPECT_EQ(kit.device->updates, 1);
    ticks += 1;
    engine->Update();
    EXPECT_EQ(kit.device->updates, 2);
}

TEST_F(SoundEngineTest, UpdateBeforeInitAndAfterShutdownDoesNothingAndShutdownTwiceIsHarmless) {
    engine.reset(new Orv::CSoundEngine());
    engine->SetTickSource([this] { return ticks; });
    engine->Update();  // no device yet: nothing to reach
    Start();
    // The pointer stays good after Shutdown because the fixture's reference is dropped only in
    // TearDown.
    CRecDevice* device = kit.device;
    engine->Shutdown();
    EXPECT_FALSE(Orv::IsSoundEnabled());
    int updates = device->updates;
    // Tick moves the clock far enough for the throttle, so it is the shutdown alone that keeps the
    // device from being updated.
    Tick();
    EXPECT_EQ(device->updates, updates);
    engine->Shutdown();
    EXPECT_FALSE(Orv::IsSoundEnabled());
    EXPECT_EQ(engine->GetDevice(), nullptr);
}

TEST_F(SoundEngineTest, ShutdownReleasesEverySoundThatWasPlaying) {
    Start();
    Define(kSceneGroup, "door", "");
    // The cast holds because the recording device makes its sounds as CRecSound; Play itself
    // returns the kit's interface.
    auto* sound = static_cast<CRecSound*>(engine->Play(kSceneGroup, "door"));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getReferenceCount(), 2);  // the engine's and the device's
    engine->Shutdown();
    // The stop notification arrives within Shutdown, without an Update. Reading the sound here is
    // possible because the device still holds its reference.
    EXPECT_TRUE(sound->notified);
    EXPECT_EQ(sound->getReferenceCount(), 1);  // only the device's left
    EXPECT_TRUE(engine->GetPlayingTable().empty());
}

// One definition and the volume it should play at, with the effect option at 0.4 and the ambient
// option at 0.6.
struct VolumeCase {
    const char* attrs;
    float expected;
};

// googletest finds this by argument-dependent lookup and names a failing case by its attributes;
// without it the struct would be printed as raw bytes.
void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.attrs; }

class SoundVolumeTest : public SoundEngineTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(SoundVolumeTest, VolumeIsThePickTimesTheOptionOfItsType) {
    Start();
    // The options change after Init and before Play, so the volume must be worked out when the
    // sound starts, not when the engine does.
    host.fx = 0.4f;
    host.env = 0.6f;
    Define(kSceneGroup, "snd", GetParam().attrs);
    auto* sound = static_cast<CRecSound*>(engine->Play(kSceneGroup, "snd"));
    ASSERT_NE(sound, nullptr);
    EXPECT_NEAR(sound->volume, GetParam().expected, 1e-5);
    EXPECT_FALSE(sound->paused);
}

// The expected values are 0.5 * 0.4 = 0.2 and 1 * 0.4 = 0.4 for effects, then 0.5 * 0.6 = 0.3 and
// 1 * 0.6 = 0.6 for ambient sounds. A definition without a volume counts as 1.
INSTANTIATE_TEST_SUITE_P(Types, SoundVolumeTest,
                         ::testing::Values(VolumeCase{"volume=\"0.5\"", 0.2f}, VolumeCase{"", 0.4f},
                                           VolumeCase{"soundtype=\"ambient\" volume=\"0.5\"", 0.3f},
                                           VolumeCase{"soundtype=\"ambient\"", 0.6f}));

TEST_F(SoundEngineTest, PanComesFromThePanRangesOrIsCentred) {
    Start();
    Define(kSceneGroup, "wide", "pan=\"-1/1\"");
    Define(kSceneGroup, "plain", "");
    // The pan is picked anew from the range at each play, so one pick inside it would show little;
    // twenty make a pick outside it likely to be seen.
    for (int i = 0; i < 20; ++i) {
        auto* s = static_cast<CRecSound*>(engine->Play(kSceneGroup, "wide"));
        ASSERT_NE(s, nullptr);
        EXPECT_GE(s->pan, -1.f);
        EXPECT_LE(s->pan, 1.f);
    }
    auto* plain = static_cast<CRecSound*>(engine->Play(kSceneGroup, "plain"));
    EXPECT_EQ(plain->pan, 0.f);
}

TEST_F(SoundEngineTest, PlayStartsPausedTrackedAndStreamedThenUnpauses) {
    Start();
    Define(kSceneGroup, "door", "");
    auto* s = static_cast<CRecSound*>(engine->Play(kSceneGroup, "door"));
    ASSERT_NE(s, nullptr);
    const auto& calls = kit.device->calls;
    // Registration of the factory plus the two calls checked below; the check also keeps the index
    // size() - 2 from wrapping round.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 2], "addSoundSource data/locations/l/s/sound/door.ogg");
    EXPECT_EQ(calls.back(), "play2D data/locations/l/s/sound/door.ogg paused");
    // The play2D call was recorded as paused and is still the last call, so the sound was let go
    // through its own object after the device had returned it.
    EXPECT_FALSE(s->paused);
    EXPECT_TRUE(Orv::IsSoundEventPlaying(kSceneGroup, "door"));
}

TEST_F(SoundEngineTest, MissingDefinitionOrUnopenableFileGivesNullAndNoEntry) {
    Start();
    EXPECT_EQ(engine->Play(kSceneGroup, "nothing"), nullptr);
    Define(kSceneGroup, "broken", "");
    // The definition exists here and the device refuses the path, which is the second way to get
    // null. The entry must not stay behind, or the event would count as playing with no sound to
    // end it.
    kit.device->missing.push_back("data/locations/l/s/sound/broken.ogg");
    EXPECT_EQ(engine->Play(kSceneGroup, "broken"), nullptr);
    EXPECT_FALSE(Orv::IsSoundEventPlaying(kSceneGroup, "broken"));
}

TEST_F(SoundEngineTest, StopEntryStaysUntilTheNotificationOfTheNextUpdate) {
    Start();
    Define(kSceneGroup, "door", "");
    auto* s = static_cast<CRecSound*>(engine->Play(kSceneGroup, "door"));
    // A stop silences the sound and takes its loop off at once, but leaves the table alone. The
    // entry goes when the device reports the end, which it does inside the next update that passes
    // the throttle.
    Orv::StopSoundEvent(kSceneGroup, "door");
    EXPECT_TRUE(s->stopped);
    EXPECT_EQ(s->volume, 0.f);
    EXPECT_FALSE(s->looped);
    EXPECT_FALSE(s->notified);
    EXPECT_TRUE(Orv::IsSoundEventPlaying(kSceneGroup, "door"));
    Tick();
    EXPECT_TRUE(s->notified);
    EXPECT_FALSE(Orv::IsSoundEventPlaying(kSceneGroup, "door"));
    EXPECT_TRUE(engine->GetPlayingTable().empty());
}

TEST_F(SoundEngineTest, NotificationOfAnOlderInstanceKeepsTheNewerEntry) {
    Start();
    Define(kSceneGroup, "knock", "");
    auto* first = static_cast<CRecSound*>(engine->Play(kSceneGroup, "knock"));
    // Both instances share one group and code, so the second takes over the first one's entry
    // while the first one's notification is still to come. Removing the entry by key alone would
    // lose the newer sound; the sound itself has to match.
    auto* second = static_cast<CRecSound*>(engine->Play(kSceneGroup, "knock"));
    EXPECT_TRUE(first->stopped);  // the same event is stopped before it plays again
    Tick();
    EXPECT_TRUE(first->notified);
    ASSERT_TRUE(Orv::IsSoundEventPlaying(kSceneGroup, "knock"));
    EXPECT_EQ(engine->GetPlayingTable()[kSceneGroup]["knock"].sound, second);
}

TEST_F(SoundEngineTest, LoopWithPauseRangesPlaysOnceAndRepeatsAfterThePauseWhileItsSceneIsInFront) {
    Start();
    CStandInScene scene(Orv::SOUNDSCENE_BASE_GAME, kSceneGroup);
    app.layers[Orv::SCENE] = &scene;
    Define(kSceneGroup, "wind", "soundtype=\"ambient\" loop=\"True\" pause=\"2/4\"");
    Orv::TriggerSoundEvent(kSceneGroup, "wind");
    CRecSound* s = kit.device->Last();
    ASSERT_NE(s, nullptr);
    // With pause ranges the kit must not loop the sound, since a kit loop would never end and
    // leave no gap for the pause. The engine repeats it instead.
    EXPECT_FALSE(s->looped);
    // The pause is picked when the sound starts: "2/4" is in seconds, the entry in milliseconds.
    // It is read before the Tick, because the notification removes the entry.
    uint64_t pause = engine->GetPlayingTable()[kSceneGroup]["wind"].pause;
    EXPECT_GE(pause, 2000u);
    EXPECT_LE(pause, 4000u);
    s->finished = true;
    Tick();
    ASSERT_EQ(scene.queue.Pending(), 1u);
    EXPECT_EQ(scene.queue.NextDue(), pause);
    // One millisecond short of the pause nothing plays; the last one starts the second sound.
    scene.queue.Advance(pause - 1);
    EXPECT_EQ(kit.device->sounds.size(), 1u);
    scene.queue.Advance(1);
    EXPECT_EQ(kit.device->sounds.size(), 2u);
}

// A looping sound of kSceneGroup that ends (by itself or stopped) while a game
// scene is in front, and is not scheduled again.
struct NoRepetitionCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    GuidT<GUID_SOUND> frontScene;  // the group of the scene in front
    const char* attrs;
    bool kitLoops;                 // the kit itself loops the sound
    bool stoppedByUser;            // StopSoundEvent ends it, else it finishes
};

class SoundNoRepetitionTest : public SoundEngineTest, public ::testing::WithParamInterface<NoRepetitionCase> {};

TEST_P(SoundNoRepetitionTest, EndedLoopIsNotScheduledAgain) {
    const NoRepetitionCase& c = GetParam();
    Start();
    CStandInScene scene(Orv::SOUNDSCENE_BASE_GAME, c.frontScene);
    app.layers[Orv::SCENE] = &scene;
    Define(kSceneGroup, "loop", c.attrs);
    Orv::TriggerSoundEvent(kSceneGroup, "loop");
    CRecSound* s = kit.device->Last();
    ASSERT_NE(s, nullptr);
    // Tells the two kinds of loop apart: a definition with a pause, even of zero, is not looped by
    // the kit, while one without a pause is.
    EXPECT_EQ(s->looped, c.kitLoops);
    if (c.stoppedByUser)
        Orv::StopSoundEvent(kSceneGroup, "loop");
    else
        s->finished = true;
    // Delivers the end notification, the moment at which a repetition would be put into the
    // scene's queue.
    Tick();
    EXPECT_EQ(scene.queue.Pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, SoundNoRepetitionTest,
    ::testing::Values(
        // A pause of zero: played once, never repeated.
        NoRepetitionCase{"PauseIsZero", kSceneGroup, "loop=\"True\" pause=\"0\"", false, false},
        // No pause ranges: the kit loops it; a stop does not trigger it again.
        NoRepetitionCase{"NoPauseRanges", kSceneGroup, "loop=\"True\"", true, true},
        // A repetition waits only on its own scene.
        NoRepetitionCase{"OtherSceneInFront", kOtherGroup, "loop=\"True\" pause=\"2\"", false, false}),
    [](const ::testing::TestParamInfo<NoRepetitionCase>& info) { return std::string(info.param.name); });

TEST_F(SoundEngineTest, AmbientThatPlaysIsNotRestartedButAnEffectIs) {
    Start();
    Define(kSceneGroup, "amb", "soundtype=\"ambient\"");
    Define(kSceneGroup, "fx", "");
    Orv::TriggerSoundEvent(kSceneGroup, "amb");
    Orv::TriggerSoundEvent(kSceneGroup, "amb");
    // The device keeps stopped sounds in its list, so the size counts plays: one for the ambient
    // sound here, then two more for the effect. Indexes follow the order of the plays.
    EXPECT_EQ(kit.device->sounds.size(), 1u);
    EXPECT_FALSE(kit.device->sounds[0]->stopped);
    Orv::TriggerSoundEvent(kSceneGroup, "fx");
    Orv::TriggerSoundEvent(kSceneGroup, "fx");
    ASSERT_EQ(kit.device->sounds.size(), 3u);
    EXPECT_TRUE(kit.device->sounds[1]->stopped);
    EXPECT_FALSE(kit.device->sounds[2]->stopped);
}

TEST_F(SoundEngineTest, TriggerOfAnUndefinedEventDoesNothing) {
    Start();
    Orv::TriggerSoundEvent(kSceneGroup, "ghost");
    EXPECT_TRUE(kit.device->sounds.empty());
}

TEST_F(SoundEngineTest, DelayWaitsOnTheTargetSceneAndIsIgnoredWithoutOne) {
    Start();
    Define(kSceneGroup, "late", "delay=\"1.5\"");
    Orv::TriggerSoundEvent(kSceneGroup, "late");
    EXPECT_EQ(kit.device->sounds.size(), 1u);  // no scene: at once

    // The delay of 1.5 s becomes 1500 ms in the queue of the scene that has the sound's group,
    // here a pocket: nothing at 1499, the second play at 1500.
    CStandInScene pocket(Orv::SOUNDSCENE_POCKET, kSceneGroup);
    app.layers[Orv::POCKET] = &pocket;
    Orv::TriggerSoundEvent(kSceneGroup, "late");
    EXPECT_EQ(kit.device->sounds.size(), 1u);
    pocket.queue.Advance(1499);
    EXPECT_EQ(kit.device->sounds.size(), 1u);
    pocket.queue.Advance(1);
    EXPECT_EQ(kit.device->sounds.size(), 2u);
}

TEST_F(SoundEngineTest, EnvironmentVolumeSetsEveryPlayingAmbientSound) {
    Start();
    Define(kSceneGroup, "amb", "soundtype=\"ambient\" volume=\"0.5\"");
    Define(kSceneGroup, "fx", "");
    auto* amb = static_cast<CRecSound*>(engine->Play(kSceneGroup, "amb"));
    auto* fx = static_cast<CRecSound*>(engine->Play(kSceneGroup, "fx"));
    // The new option replaces an ambient sound's volume outright: 0.9, not 0.5 * 0.9 = 0.45. The
    // effect keeps the 0.4 it started with.
    Orv::ApplyEnvironmentVolume(0.9f);
    EXPECT_FLOAT_EQ(amb->volume, 0.9f);
    EXPECT_FLOAT_EQ(fx->volume, 0.4f);
}

// --- music ------------------------------------------------------------------

TEST_F(SoundEngineTest, MusicSwitchStopsAtOnceAndStartsTheNewTrackAfterOneSecond) {
    Start();
    DefineMusic("theme");
    DefineMusic("storm");
    Orv::MusicEvent("theme");
    auto* theme = static_cast<CRecSound*>(engine->GetMusicSound());
    ASSERT_NE(theme, nullptr);
    EXPECT_TRUE(theme->looped);
    EXPECT_FALSE(Orv::IsSoundEventPlaying(Orv::MusicSoundGroup(), "theme"));  // music stays out of the table

    // Asking for the track that is already playing neither stops nor restarts it, so the music
    // runs on when the same name comes again.
    Orv::MusicEvent("theme");
    EXPECT_EQ(engine->GetMusicSound(), theme);
    EXPECT_FALSE(theme->stopped);

    Orv::MusicEvent("storm");
    EXPECT_TRUE(theme->stopped);
    EXPECT_EQ(engine->GetMusicSound(), nullptr);
    // The wait runs in the application's queue, not in a scene's. Until it is over there is no
    // music sound at all: none at 999 ms, the new one at 1000.
    host.appQueue.Advance(999);
    EXPECT_EQ(engine->GetMusicSound(), nullptr);
    host.appQueue.Advance(1);
    ASSERT_NE(engine->GetMusicSound(), nullptr);
    EXPECT_EQ(static_cast<CRecSound*>(engine->GetMusicSound())->file, "data/music/storm.ogg");
    EXPECT_EQ(engine->GetMusicName(), "storm");
}

TEST_F(SoundEngineTest, EmptyMusicNameStopsTheTrackAndStartsNothing) {
    Start();
    DefineMusic("theme");
    Orv::MusicEvent("theme");
    Orv::MusicEvent("");
    // Runs past the second after which a new track would start, so a play queued for the empty
    // name would show.
    host.appQueue.Advance(1000);
    EXPECT_EQ(engine->GetMusicSound(), nullptr);
    EXPECT_EQ(engine->GetMusicName(), "");
}

TEST_F(SoundEngineTest, MusicFollowsTheOptionThroughStartDuckAndRestore) {
    Start();
    host.music = 0.4f;
    DefineMusic("theme");
    Define(kSceneGroup, "boom", "musicfade_t=\"2\" musicfade_k=\"0.5\"");
    Orv::MusicEvent("theme");
    auto* music = static_cast<CRecSound*>(engine->GetMusicSound());
    EXPECT_FLOAT_EQ(music->volume, 0.4f);

    // Ducking is timed by the application's time, not by the tick count. From 10000 the two
    // seconds end at 12000, and the volume meanwhile is 0.4 * 0.5 = 0.2.
    app.time = 10000;
    engine->Play(kSceneGroup, "boom");
    EXPECT_FLOAT_EQ(music->volume, 0.2f);
    EXPECT_EQ(engine->GetDuckingEnd(), 12000u);
    app.time = 11999;
    // The restore happens in Update, so a Tick is needed at both times: 11999 is still ducked,
    // 12000 is not. An end of 0 means that no ducking is under way.
    Tick();
    EXPECT_FLOAT_EQ(music->volume, 0.2f);
    app.time = 12000;
    Tick();
    EXPECT_FLOAT_EQ(music->volume, 0.4f);
    EXPECT_EQ(engine->GetDuckingEnd(), 0u);

    host.music = 0.7f;
    Orv::ApplyMusicVolume(0.7f);
    EXPECT_FLOAT_EQ(music->volume, 0.7f);
}

TEST_F(SoundEngineTest, OverlappingDucksKeepTheLaterEnd) {
    Start();
    DefineMusic("theme");
    Orv::MusicEvent("theme");
    app.time = 1000;
    // The first duck ends at 1000 + 3000 = 4000, the second at 2000, and the later end stays. The
    // factor is the newer one applied to the option, 0.4 * 0.25 = 0.1; the two factors are not
    // multiplied together.
    engine->DuckMusic(0.5f, 3.f);
    engine->DuckMusic(0.25f, 1.f);
    EXPECT_EQ(engine->GetDuckingEnd(), 4000u);
    EXPECT_FLOAT_EQ(engine->GetMusicSound()->getVolume(), 0.4f * 0.25f);
}

TEST_F(SoundEngineTest, MusicPositionIsPositionOverLength) {
    Start();
    EXPECT_FLOAT_EQ(Orv::GetMusicPosition(), 0.f);
    DefineMusic("theme");
    Orv::MusicEvent("theme");
    auto* music = static_cast<CRecSound*>(engine->GetMusicSound());
    music->length = 60000;
    music->position = 30000;
    EXPECT_NEAR(Orv::GetMusicPosition(), 0.5f, 1e-6);
    // A length of zero must give 0, not a division by zero.
    music->length = 0;
    EXPECT_FLOAT_EQ(Orv::GetMusicPosition(), 0.f);
}

TEST_F(SoundEngineTest, MusicTrackThatEndsClearsTheMusicSound) {
    Start();
    DefineMusic("theme");
    Orv::MusicEvent("theme");
    static_cast<CRecSound*>(engine->GetMusicSound())->finished = true;
    Tick();
    EXPECT_EQ(engine->GetMusicSound(), nullptr);
    // The name outlives the sound: it tells which track was last asked for, not whether it still
    // plays.
    EXPECT_EQ(engine->GetMusicName(), "theme");
}

TEST_F(SoundEngineTest, SaveMusicCopiesTheMp3VersionIntoDocuments) {
    CTempDir home;
    OrvTest::CEnvGuard env;
    // Both variables point into a temporary folder, so the user's real documents stay untouched.
    // With no user-dirs.dirs there, the documents folder is Documents under HOME.
    env.Set("HOME", home.Path());
    env.Set("XDG_CONFIG_HOME", home.Path() + "/config");
    // The length is given because the bytes hold a zero, at which a plain string literal would
    // end. The zero and the bytes above 0x7F also show that the copy is binary.
    dir.Write("data/music/mp3/theme.mp3", std::string("ID3\x03\0\xff\xfe", 7));
    Start();
    DefineMusic("theme");
    Orv::SaveMusic("theme");
    Orv::SaveMusic("nothing");
    EXPECT_EQ(OrvTest::ReadWholeFile(home.Path() + "/Documents/theme.mp3"), std::string("ID3\x03\0\xff\xfe", 7));
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "/Documents/nothing.mp3"));
}

// Without a documents folder (its entry names a place that cannot be made)
// the music lands nowhere, not in the working folder, and a log line says so.
TEST_F(SoundEngineTest, SaveMusicWithoutADocumentsFolderWritesNothing) {
    CTempDir home;
    OrvTest::CEnvGuard env;
    env.Set("HOME", home.Path());
    env.Set("XDG_CONFIG_HOME", home.Path() + "/config");
    std::filesystem::create_directories(home.Path() + "/config");
    // /dev/null is not a folder, so nothing can be created below it. The temporary stream closes
    // at the end of the statement, so the entry is on disk before the engine looks for it.
    std::ofstream(home.Path() + "/config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"/dev/null/Documents\"\n";
    dir.Write("data/music/mp3/theme.mp3", std::string("ID3\x03\0\xff\xfe", 7));
    Start();
    DefineMusic("theme");
    const std::filesystem::path before = std::filesystem::current_path();
    // A relative path written by mistake would now land in the temporary folder, where the check
    // below finds it. The old folder is restored before the checks, so a failing one cannot leave
    // the process here for later tests.
    std::filesystem::current_path(home.Path());
    OrvTest::CStdoutLogCapture capture;
    Orv::SaveMusic("theme");
    const std::vector<std::string> lines = capture.Lines();
    std::filesystem::current_path(before);
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "/theme.mp3"));
    EXPECT_EQ(1u, OrvTest::CountHolding(lines, "SaveMusic: no documents folder for theme.mp3"));
}

// --- scene sound events -------------------------------------------------------

class SceneSoundTest : public SoundEngineTest {
protected:
    // The base goes first, because Start needs the pack that it sets up.
    void SetUp() override {
        SoundEngineTest::SetUp();
        Start();
    }
    // Scenes of the given class on a layer.
    CStandInScene* Put(int layer, Orv::ESoundSceneClass cls, const GuidT<GUID_SOUND>& uid) {
        // The layers hold plain pointers and the vector owns the scenes. As it holds them by
        // unique_ptr, a scene keeps its address when a later Put makes the vector grow.
        scenes.emplace_back(new CStandInScene(cls, uid));
        app.layers[layer] = scenes.back().get();
        return scenes.back().get();
    }
    std::vector<std::unique_ptr<CStandInScene>> scenes;
};

TEST_F(SceneSoundTest, UiDefinitionWinsOverTheSceneDefinition) {
    CStandInScene* game = Put(Orv::SCENE, Orv::SOUNDSCENE_BASE_GAME, kSceneGroup);
    Put(Orv::UI, Orv::SOUNDSCENE_UI, kUiGroup);
    Define(kSceneGroup, "click", "");
    Define(kUiGroup, "click", "");
    Orv::SoundEvent("click");
    // The definition comes from the UI scene, but the play waits 100 ms in the game scene's queue.
    // Where a sound is found and where it is scheduled are two separate choices.
    ASSERT_EQ(game->queue.Pending(), 1u);
    EXPECT_EQ(game->queue.NextDue(), 100u);
    game->queue.Advance(100);
    ASSERT_EQ(kit.device->sounds.size(), 1u);
    EXPECT_TRUE(Orv::IsSoundEventPlaying(kUiGroup, "click"));
}

TEST_F(SceneSoundTest, CommonAnimDefinitionStandsWhenTheCharacterDialogLacksTheCode) {
    CStandInScene* game = Put(Orv::SCENE, Orv::SOUNDSCENE_BASE_GAME, kSceneGroup);
    Put(Orv::COMMON_ANIM, Orv::SOUNDSCENE_BASE_GAME, kOtherGroup);
    Put(Orv::CHARACTER_DIALOG, Orv::SOUNDSCENE_CHARACTER_DIALOG, kUiGroup);
    // The code is first defined in two groups and missing from the dialog's, so the search must go
    // on past the dialog and stop at the common animation, before the game scene.
    Define(kOtherGroup, "sigh", "");
    Define(kSceneGroup, "sigh", "");
    Orv::SoundEvent("sigh");
    game->queue.Advance(100);
    EXPECT_TRUE(Orv::IsSoundEventPlaying(kOtherGroup, "sigh"));
    EXPECT_FALSE(Orv::IsSoundEventPlaying(kSceneGroup, "sigh"));

    Define(kUiGroup, "sigh", "");  // now the dialog's own definition wins
    Orv::SoundEvent("sigh");
    game->queue.Advance(100);
    EXPECT_TRUE(Orv::IsSoundEventPlaying(kUiGroup, "sigh"));
}

TEST_F(SceneSoundTest, SceneOfAnotherClassCountsAsAnEmptyLayer) {
    Put(Orv::SCENE, Orv::SOUNDSCENE_UI, kSceneGroup);  // not a game scene
    Define(kSceneGroup, "x", "");
    // The layer is filled and its group has the code, yet the scene's class does not fit the
    // layer, so it offers neither a definition nor a queue.
    Orv::SoundEvent("x");
    EXPECT_TRUE(kit.device->sounds.empty());
}

TEST_F(SceneSoundTest, DialogSceneGetsTheScheduledPlay) {
    CStandInScene* game = Put(Orv::SCENE, Orv::SOUNDSCENE_BASE_GAME, kSceneGroup);
    CStandInScene* dialog = Put(Orv::DIALOG, Orv::SOUNDSCENE_BASE_GAME, kOtherGroup);
    Define(kSceneGroup, "ding", "");
    Orv::SoundEvent("ding");
    // The definition is the game scene's, but a scene on the dialog layer takes over the
    // scheduling.
    EXPECT_EQ(game->queue.Pending(), 0u);
    EXPECT_EQ(dialog->queue.Pending(), 1u);
}

TEST_F(SceneSoundTest, WithoutAPlaySceneNothingIsScheduled) {
    Put(Orv::UI, Orv::SOUNDSCENE_UI, kUiGroup);
    Define(kUiGroup, "ding", "");
    Orv::SoundEvent("ding");
    // The UI scene supplies the definition but cannot carry the play, so the event is lost and not
    // played at once.
    EXPECT_EQ(scenes[0]->queue.Pending(), 0u);
    EXPECT_TRUE(kit.device->sounds.empty());
}

TEST_F(SceneSoundTest, StopSoundFindsAndStopsAtOnce) {
    Put(Orv::SCENE, Orv::SOUNDSCENE_BASE_GAME, kSceneGroup);
    Define(kSceneGroup, "hum", "soundtype=\"ambient\"");
    Orv::TriggerSoundEvent(kSceneGroup, "hum");
    // Only the code is given; the group is found through the scenes on the layers. Unlike a play,
    // the stop does not wait 100 ms in a queue.
    Orv::StopSound("hum");
    EXPECT_TRUE(kit.device->Last()->stopped);
}

TEST_F(SceneSoundTest, BySceneUidPlaysAndStopsTheGivenGroup) {
    CStandInScene* game = Put(Orv::SCENE, Orv::SOUNDSCENE_BASE_GAME, kSceneGroup);
    Define(kOtherGroup, "far", "");
    // The group belongs to no scene on a layer: the id in the text picks the definition, and the
    // game scene lends just its queue. Text that does not parse as an id schedules nothing.
    Orv::SoundEventBySceneUid("far", Orv::GuidToString(kOtherGroup));
    game->queue.Advance(100);
    ASSERT_TRUE(Orv::IsSoundEventPlaying(kOtherGroup, "far"));
    Orv::StopSoundBySceneUid("far", Orv::GuidToString(kOtherGroup));
    EXPECT_TRUE(kit.device->Last()->stopped);
    Orv::SoundEventBySceneUid("far", "not a guid");
    EXPECT_EQ(game->queue.Pending(), 0u);
}

TEST_F(SceneSoundTest, UnloadingTheGameSceneStopsEverythingButContinuePlaying) {
    Define(kSceneGroup, "a", "");
    Define(kUiGroup, "b", "soundtype=\"ambient\"");
    Define(kOtherGroup, "c", "continue_playing=\"True\"");
    Orv::TriggerSoundEvent(kSceneGroup, "a");
    Orv::TriggerSoundEvent(kUiGroup, "b");
    Orv::TriggerSoundEvent(kOtherGroup, "c");
    // No scene is on a layer here, so the sounds are found by what is playing. Group and type make
    // no difference; only continue_playing spares a sound.
    Orv::StopAllSceneSounds();
    EXPECT_TRUE(kit.device->sounds[0]->stopped);
    EXPECT_TRUE(kit.device->sounds[1]->stopped);
    EXPECT_FALSE(kit.device->sounds[2]->stopped);
}

TEST_F(SceneSoundTest, UnloadingAPocketStopsOnlyItsOwnGroupAndUpdates) {
    Define(kSceneGroup, "a", "");
    Define(kOtherGroup, "c", "");
    Orv::TriggerSoundEvent(kSceneGroup, "a");
    Orv::TriggerSoundEvent(kOtherGroup, "c");
    // StopSceneSounds runs an update itself, and the throttle applies to it as well. The step lets
    // it through, so the notification comes and the entry is gone without a Tick.
    ticks += 16;
    Orv::StopSceneSounds(kSceneGroup);
    EXPECT_TRUE(kit.device->sounds[0]->notified);  // the update ran
    EXPECT_FALSE(kit.device->sounds[1]->stopped);
    EXPECT_FALSE(Orv::IsSoundEventPlaying(kSceneGroup, "a"));
}

TEST_F(SceneSoundTest, StartSceneSoundsTriggersTheAutostartDefinitions) {
    Define(kSceneGroup, "auto", "autostart=\"True\" soundtype=\"ambient\"");
    Define(kSceneGroup, "manual", "");
    // Autostart goes by the definitions of the given group and needs no scene on a layer. A group
    // without definitions is passed over.
    Orv::StartSceneSounds(kSceneGroup);
    EXPECT_TRUE(Orv::IsSoundEventPlaying(kSceneGroup, "auto"));
    EXPECT_FALSE(Orv::IsSoundEventPlaying(kSceneGroup, "manual"));
    Orv::StartSceneSounds(kOtherGroup);  // no table: nothing
    EXPECT_EQ(kit.device->sounds.size(), 1u);
}

} // namespace
