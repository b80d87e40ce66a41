// Where the kit's files come from once a file factory is registered, and
// timings from tables that hold absurd numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

#include "SoundTestSupport.h"
#include "resources/ResourceTestSupport.h"
#include "resources/ResourcePack.h"
#include "sound/FileFactory.h"
#include "sound/SoundEngine.h"
#include "sound/kit/AudioKit.h"

using namespace SoundTest;
using Orv::GuidT;
using Orv::GUID_SOUND;

namespace {

class CRefusingFactory : public Orv::Audio::IFileFactory {
public:
    int asked = 0;
    Orv::Audio::IFileReader* createFileReader(const char*) override {
        ++asked;
        return nullptr;
    }
};

// Runs in a fresh process over OpenAL Soft's null backend (the backend is
// chosen at OpenAL's first call, so it cannot share a process with the
// wave-file tests). Exit code 0: every check held; otherwise the failed step.
int CheckFileSources() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    CTempDir dir;
    CStandInApplication app;
    app.pack.reset(new Orv::Internal::CFileSystemResourcePack(dir.Path()));
    if (!MakeOggTone(dir.Path() + "/data/sfx/bell.ogg", 0.1))
        return 10;
    const std::string onDisk = dir.Path() + "/data/sfx/bell.ogg";  // a real file, but no resource name

    Orv::Audio::ISoundEngine* device =
        Orv::Audio::createSoundDevice(Orv::Audio::ESOD_OPENAL, Orv::Audio::ESEO_MUTE_IF_NOT_FOCUSED, nullptr);
    if (!device)
        return 11;
    int result = 0;
    // Without factories the kit reads from disk.
    Orv::Audio::ISound* s = device->play2D(onDisk.c_str(), false, true, true);
    if (!s)
        result = 12;
    else
        s->drop();

    auto* refusing = new CRefusingFactory();
    device->addFileFactory(refusing);
    auto* pack = new Orv::CResourcePackFileFactory();
    device->addFileFactory(pack);
    // Known to the pack: served by it.
    s = device->play2D("data\\sfx\\.\\bell.ogg", false, true, true);
    if (!result && !s)
        result = 13;
    if (s)
        s->drop();
    // Refused by every factory: not opened from disk behind their back.
    s = device->play2D(onDisk.c_str(), false, true, true);
    if (!result && s)
        result = 14;
    if (s)
        s->drop();
    if (!result && refusing->asked != 1)
        result = 15;
    refusing->drop();
    pack->drop();
    device->drop();
    return result;
}

TEST(AudioKitFileSources, AFileEveryFactoryRefusesIsNotOpenedFromDisk) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(std::_Exit(CheckFileSources()), ::testing::ExitedWithCode(0), "");
}

// A tracker module as the game plays music: through the pack's factory,
// from the archive written by tools/pack-resources and from a loose file,
// looped. Each plays with its length known (the module's 8 rows, 960 ms)
// and goes on past its end from its start (its position comes round again)
// until it is stopped. Runs over OpenAL Soft's null backend in a process of
// its own, as above; the wait for the position to come round is bounded only
// to end a broken run, far beyond what a busy machine needs. Exit code 0:
// every check held; otherwise the failed step.
int CheckModuleFromEachSource() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    CTempDir dir;
    const std::string source = dir.Path() + "/source";
    std::filesystem::create_directories(source + "/music");
    if (OrvTest::RunProgram({"python3", std::string(ORV_SOURCE_DIR) + "/tests/sound/module/make_module.py", "it",
                             source + "/music/tone.it"}) != 0)
        return 20;
    if (OrvTest::RunPackTool(source, dir.Path() + "/game/data/resources.bin") != 0)
        return 21;
    std::filesystem::create_directories(dir.Path() + "/loose/data/music");
    std::filesystem::copy_file(source + "/music/tone.it", dir.Path() + "/loose/data/music/tone.it");
    const struct {
        std::string base;
        std::string archive;
    } packs[] = {
        {dir.Path() + "/game", dir.Path() + "/game/data/resources.bin"},  // nothing loose: the archive
        {dir.Path() + "/loose", dir.Path() + "/loose/data/none.bin"},      // no archive: the loose file
    };
    int step = 30;
    for (const auto& p : packs) {
        CStandInApplication app;
        app.pack.reset(new Orv::Internal::CSmartResourcePack(p.base, p.archive));
        if (!app.pack->FileExists(Orv::TPathTemplate("data/music/tone.it")))
            return step + 1;
        Orv::Audio::ISoundEngine* device = Orv::Audio::createSoundDevice(Orv::Audio::ESOD_OPENAL, 0, nullptr);
        if (!device)
            return step + 2;
        auto* factory = new Orv::CResourcePackFileFactory();
        device->addFileFactory(factory);
        factory->drop();
        Orv::Audio::ISound* s = device->play2D("data/music/tone.it", true, false, true);
        int result = 0;
        if (!s) {
            result = step + 3;
        } else if (s->getPlayLength() != 960u) {
            result = step + 4;
        } else {
            // Played past its end: the position comes round to the start.
            uint32_t highest = 0;
            bool cameRound = false;
            const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(5);
            while (!cameRound && !s->isFinished() && std::chrono::steady_clock::now() < bound) {
                device->update();
                const uint32_t at = s->getPlayPosition();
                cameRound = highest > 480u && at < highest;
                highest = std::max(highest, at);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (!cameRound || s->isFinished())
                result = step + 5;
            s->stop();
            device->update();
            if (!result && !s->isFinished())
                result = step + 6;
        }
        if (s)
            s->drop();
        device->drop();
        if (result)
            return result;
        step += 10;
    }
    return 0;
}

TEST(AudioKitFileSources, AModulePlaysLoopedFromTheArchiveAndFromALooseFile) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(std::_Exit(CheckModuleFromEachSource()), ::testing::ExitedWithCode(0), "");
}

// --- absurd timings -------------------------------------------------------------

const GuidT<GUID_SOUND> kGroup(0xdddd0004u, 0, 0, 4);
constexpr uint64_t kAtLeast = 1000000000000ull;  // over thirty years of milliseconds

class AbsurdTimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.pack.reset(new Orv::Internal::CFileSystemResourcePack(dir.Path()));
        engine.reset(new Orv::CSoundEngine());
        engine->SetHost(&host);
        engine->SetAudioKitFactory(kit.Factory());
        engine->SetTickSource([] { return uint64_t(1000); });
        engine->Init();
        app.layers[Orv::SCENE] = &scene;
    }
    void TearDown() override {
        app.layers[Orv::SCENE] = nullptr;
        engine.reset();
        if (kit.device)
            kit.device->drop();
    }
    void Define(const std::string& code, const std::string& attrs) {
        DefineSound(engine->GetStorage(), kGroup, code, attrs);
    }

    CTempDir dir;
    CStandInApplication app;
    CStandInHost host;
    CRecKit kit;
    CStandInScene scene{Orv::SOUNDSCENE_BASE_GAME, kGroup};
    std::unique_ptr<Orv::CSoundEngine> engine;
};

TEST_F(AbsurdTimingTest, HugeDelayWaitsPracticallyForeverInsteadOfPlayingAtOnce) {
    Define("late", "delay=\"1e30\"");
    Orv::TriggerSoundEvent(kGroup, "late");
    EXPECT_TRUE(kit.device->sounds.empty());
    EXPECT_GE(scene.queue.NextDue(), kAtLeast);
    scene.queue.Advance(1000000);
    EXPECT_TRUE(kit.device->sounds.empty());
}

TEST_F(AbsurdTimingTest, HugePauseKeepsTheRepetitionFarAwayAndTheKitDoesNotLoop) {
    Define("wind", "loop=\"True\" pause=\"1e30\"");
    Orv::TriggerSoundEvent(kGroup, "wind");
    ASSERT_NE(kit.device->Last(), nullptr);
    EXPECT_FALSE(kit.device->Last()->looped);
    EXPECT_GE(engine->GetPlayingTable()[kGroup]["wind"].pause, kAtLeast);
}

TEST_F(AbsurdTimingTest, HugeDuckingTimeDoesNotWrapTheEndTime) {
    app.time = 5000;
    engine->DuckMusic(0.5f, 1e30f);
    EXPECT_GE(engine->GetDuckingEnd(), app.time + kAtLeast);
    engine->DuckMusic(0.5f, std::numeric_limits<float>::infinity());
    EXPECT_GE(engine->GetDuckingEnd(), app.time + kAtLeast);
}

} // namespace
