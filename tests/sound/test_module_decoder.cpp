// The kit's tracker modules (.it, .xm, .s3m, .mod), read by libopenmpt:
// real songs from Debian's game packages and the small modules of
// tests/sound/module/make_module.py, bare and behind the ID3 tags a tagger
// puts in front of them, each compared with the library's own rendering of
// the untagged file; and the files named as modules that hold none, or a
// module the kit does not play, each refused with one line.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "DecoderTest.h"

using namespace Orv::Audio;

namespace {

constexpr int kRate = 44100;

// The module library's own rendering of a module's bytes: libopenmpt's
// defaults, the song once through and no dither, at the kit's rate in
// 16-bit stereo; at most maxFrames frames. seconds: the song's length.
std::vector<int16_t> LibraryRendering(const std::string& bytes, size_t maxFrames, double* seconds = nullptr) {
    openmpt_module_initial_ctl ctls[] = {{"play.at_end", "stop"}, {"dither", "0"}, {nullptr, nullptr}};
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                                nullptr, openmpt_error_func_ignore, nullptr,
                                                                nullptr, nullptr, ctls);
    EXPECT_NE(module, nullptr) << "the library does not read the module";
    if (!module)
        return {};
    if (seconds)
        *seconds = openmpt_module_get_duration_seconds(module);
    std::vector<int16_t> samples(maxFrames * 2);
    size_t done = 0;
    while (done < maxFrames) {
        const size_t got = openmpt_module_read_interleaved_stereo(module, kRate, std::min<size_t>(maxFrames - done, 4096),
                                                                  samples.data() + done * 2);
        if (got == 0)
            break;
        done += got;
    }
    openmpt_module_destroy(module);
    samples.resize(done * 2);
    return samples;
}

class ModuleDecoderTest : public SoundTest::CDecoderTest {
protected:
    ModuleDecoderTest() : SoundTest::CDecoderTest("orv-module") {}

    // The decoder over path plays what the library renders of module (the
    // untagged file's bytes): the same samples over the first seconds, the
    // same length; from a rewind, the same beginning again.
    void ExpectPlaysAsTheLibraryRenders(const std::string& path, const std::string& module, double seconds) {
        const size_t frames = static_cast<size_t>(seconds * kRate);
        double length = 0;
        const std::vector<int16_t> expected = LibraryRendering(module, frames, &length);
        ASSERT_FALSE(expected.empty());
        const size_t errors = Errors().size();
        std::unique_ptr<IDecoder> decoder = Open(path);
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(Errors().size(), errors);
        EXPECT_EQ(decoder->Channels(), 2);
        EXPECT_EQ(decoder->Rate(), kRate);
        EXPECT_EQ(decoder->LengthFrames(), static_cast<uint64_t>(std::llround(length * kRate)));
        EXPECT_TRUE(SoundTest::ReadUpTo(*decoder, frames) == expected) << "not the library's rendering";
        ASSERT_TRUE(decoder->Rewind());
        const size_t again = std::min<size_t>(frames, kRate);
        EXPECT_TRUE(SoundTest::ReadUpTo(*decoder, again) ==
                    std::vector<int16_t>(expected.begin(), expected.begin() + std::min(expected.size(), again * 2)))
            << "not the same from the rewind";
    }
};

// The songs of three of Debian's games, every module each ships: MOD files
// of several trackers (tecnoballz-data), XM and S3M songs (njam-data) and IT
// songs (biniax2-data). Each plays as the library itself renders it, the
// length the library gives, from a rewind the same again. The set-up
// script installs the packages: a missing one is a failure, not a skip.
TEST_F(ModuleDecoderTest, RealSongsOfEveryKindPlayAsTheLibraryRendersThem) {
    const struct {
        const char* package;
        const char* folder;
    } sources[] = {
        {"tecnoballz-data", "/usr/share/games/tecnoballz/musics"},
        {"njam-data", "/usr/share/games/njam/data"},
        {"biniax2-data", "/usr/share/games/biniax2/music"},
    };
    std::set<std::string> kinds;
    for (const auto& source : sources) {
        std::vector<std::filesystem::path> songs;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(source.folder, ec)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".mod" || ext == ".xm" || ext == ".s3m" || ext == ".it")
                songs.push_back(entry.path());
        }
        ASSERT_FALSE(songs.empty()) << source.package << " is not installed (tools/setup-debian.sh installs it)";
        std::sort(songs.begin(), songs.end());
        for (const auto& song : songs) {
            SCOPED_TRACE(song.string());
            kinds.insert(song.extension().string());
            // Five seconds of each (every song is longer): the whole song
            // is the library's to play, the same either way.
            ExpectPlaysAsTheLibraryRenders(song.string(), OrvTest::ReadWholeFile(song.string()), 5.0);
        }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{".mod", ".xm", ".s3m", ".it"}));
}

// A module behind the ID3v2 tag a tagger put in front of it (mid3v2) plays
// as the untagged module: each kind of make_module.py's, the old MOD of 15
// samples, which has no signature to be known by, among them; whatever
// module its name says; and a real song behind a tag with a cover picture
// of 100 KB.
TEST_F(ModuleDecoderTest, AModuleBehindAnId3TagPlaysAsTheUntaggedModule) {
    const std::string picture = (m_dir / "cover.png").string();
    OrvTest::WriteWholeFile(picture, std::string(100000, '\x55'));
    const std::string song = "/usr/share/games/tecnoballz/musics/high-score.mod";
    const struct {
        const char* name;
        const char* kind;  // of make_module.py; none: the song
        bool cover;
    } cases[] = {
        {"tone.it", "it", false},        {"tone.xm", "xm", false},       {"tone.s3m", "s3m", false},
        {"tone.mod", "mod", false},      {"eight.mod", "mod8", false},   {"startrekker.mod", "flt8", false},
        {"fifteen.mod", "m15", false},   {"xm-named.it", "xm", false},   {"s3m-named.mod", "s3m", false},
        {"high-score.mod", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bare = c.kind ? Module(std::string("bare-") + c.name, c.kind) : song;
        const std::string module = OrvTest::ReadWholeFile(bare);
        ASSERT_FALSE(module.empty()) << bare;
        size_t tagEnd = 0;
        const std::string path = Tagged(c.name, {"cp", bare}, &tagEnd, c.cover ? picture : std::string());
        if (c.cover) {
            ASSERT_GT(tagEnd, 100000u);
        }
        const std::vector<int16_t> whole = LibraryRendering(module, 10 * kRate);
        if (c.kind) {
            EXPECT_TRUE(SoundTest::Sounds(whole)) << "the module plays silence";
            EXPECT_EQ(whole.size(), 2u * 42336u) << "not the module's 8 rows";
        }
        ExpectPlaysAsTheLibraryRenders(path, module, 10.0);
    }
}

// Modules on which the module loader the kit had before crashed the game
// or froze it: an eight-channel StarTrekker module ("FLT8", read through
// an uninitialised pointer) and an S3M whose sample's C2 speed is damaged
// to 1.7 GHz (the resampler looped for ever). Each plays its 8 rows and
// ends, and plays them again from a rewind, in a process of its own whose
// processor time is bounded (far beyond what playing them takes).
TEST_F(ModuleDecoderTest, ModulesThatCrashedOrFrozeTheGamePlayAndEnd) {
    const struct {
        const char* name;
        const char* kind;
        bool sounds;
    } cases[] = {
        {"startrekker.mod", "flt8", true},
        // The sample is to play some 200,000 times too fast: what the
        // library makes of it is its own, but the song ends.
        {"damaged.s3m", "s3m-damaged", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Module(c.name, c.kind);
        const SoundTest::TPlayedApart played = SoundTest::PlayInAProcessOfItsOwn(path, 60);
        ASSERT_TRUE(played.exited) << "ended by signal " << played.signal;
        ASSERT_EQ(played.code, 0);
        EXPECT_EQ(played.frames, 42336);
        EXPECT_EQ(played.length, 42336);
        EXPECT_EQ(played.again, 42336);
        if (c.sounds) {
            EXPECT_TRUE(played.sounded);
        }
    }
}

// Files named as tracker modules that hold none, as the common tools write
// them (WAVE and FLAC by sox, MP3 by libsndfile, bare or after an ID3 tag,
// Musepack by mpcenc), an empty file, a text, a module of a kind the kit
// does not play (Composer 669, which the library reads) and modules the
// library cannot read: each gives no decoder and one line that names the
// file and says what it holds, known as a file named .ogg is.
TEST_F(ModuleDecoderTest, FilesNamedAsModulesThatHoldNoneSayWhatTheyHold) {
    const std::string mp3 = std::string(ORV_SOURCE_DIR) + "/tests/sound/mp3/make_mp3.py";
    const std::string make = std::string(ORV_SOURCE_DIR) + "/tests/sound/module/make_module.py";
    const struct {
        const char* name;
        std::vector<std::string> program;  // the file's path goes last; none: an empty file
        const char* holds;
    } cases[] = {
        {"wave.it", {"sox", "-q", "-n", "-r", "44100", "-c", "1", "-t", "wav"},
         "a RIFF WAVE file, not a tracker module"},
        {"wave.mod", {"sox", "-q", "-n", "-r", "44100", "-c", "2", "-t", "wav"},
         "a RIFF WAVE file, not a tracker module"},
        {"tone.xm", {"python3", mp3}, "an MP3 file, not a tracker module"},
        {"tone.mod", {"python3", mp3}, "an MP3 file, not a tracker module"},
        {"tagged.it", {"python3", mp3, "--id3"}, "an ID3 tag in front of MPEG audio, not a tracker module"},
        {"musepack.it", {"python3", std::string(ORV_SOURCE_DIR) + "/tests/sound/mpc/make_mpc.py"},
         "a Musepack file, not a tracker module"},
        {"flac.s3m", {"sox", "-q", "-n", "-r", "44100", "-c", "1", "-t", "flac"}, "a FLAC file, not a tracker module"},
        {"empty.it", {}, "an empty file, not a tracker module"},
        {"empty.xm", {}, "an empty file, not a tracker module"},
        {"empty.mod", {}, "an empty file, not a tracker module"},
        {"notes.xm", {"/bin/sh", "-c", "echo 'not music' > \"$0\""}, "not a readable .xm module"},
        {"composer.mod", {"python3", make, "669"}, "a tracker module of another kind (Composer 669), not IT, XM, S3M or MOD"},
        // A MOD whose one order names pattern 200, which it does not have:
        // the library reads it as a song of no rows.
        {"no-rows.mod",
         {"/bin/sh", "-c", "python3 \"$0\" mod \"$1\" && printf '\\310' | dd of=\"$1\" bs=1 seek=952 conv=notrunc 2>/dev/null",
          make},
         "a MOD tracker module whose song plays nothing"},
        // Only the head of an IT module, and of an XM: known by their
        // signatures, which the library cannot read.
        {"head.it", {"/bin/sh", "-c", "printf 'IMPMTone' > \"$0\""}, "an IT tracker module that the module library cannot read"},
        {"head.xm", {"/bin/sh", "-c", "printf 'Extended Module: Tone' > \"$0\""},
         "an XM tracker module that the module library cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Made(c.name, c.program);
        const size_t errors = Errors().size();
        EXPECT_EQ(Open(path), nullptr);
        EXPECT_EQ(Errors().size(), errors + 1);
        EXPECT_EQ(LogCount(true, "Tracker module: " + path + ": " + c.holds), 1u);
    }
}

// Behind an ID3 tag, what the tag is in front of is named: a module's
// signature counts only when the bytes after the tag hold all of it (a
// module cut just after its signature is a module the library cannot read,
// cut one byte sooner it is data of no known kind); a module of another
// kind is named so.
TEST_F(ModuleDecoderTest, WhatATagIsInFrontOfIsNamedWhenItDoesNotPlay) {
    const std::string unknown = "an ID3 tag in front of data of no known kind, not a tracker module";
    const struct {
        const char* kind;
        size_t length;  // of the module's bytes kept; 0: all
        std::string line;  // after "<file>: "
    } cases[] = {
        {"it", 4, "an ID3 tag in front of an IT tracker module that the module library cannot read"},
        {"it", 3, unknown},
        {"xm", 17, "an ID3 tag in front of an XM tracker module that the module library cannot read"},
        {"xm", 16, unknown},
        {"s3m", 48, "an ID3 tag in front of an S3M tracker module that the module library cannot read"},
        {"s3m", 47, unknown},
        {"mod", 1083, unknown},
        {"669", 0, "an ID3 tag in front of a tracker module of another kind (Composer 669), not IT, XM, S3M or MOD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.length));
        const std::string module = OrvTest::ReadWholeFile(Module(std::string("bare.") + c.kind, c.kind));
        ASSERT_GE(module.size(), c.length);
        const std::string cut = (m_dir / "cut.bin").string();
        OrvTest::WriteWholeFile(cut, c.length ? module.substr(0, c.length) : module);
        const std::string name = "cut-" + std::to_string(c.length) + ".mod";
        const std::string path = Tagged(name, {"cp", cut});
        ExpectRefusedWithOneLine(path, "Tracker module: %: " + c.line);
    }
}

} // namespace
