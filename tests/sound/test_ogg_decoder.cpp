// The kit's Ogg Vorbis decoder over chained files: two Ogg files made by
// sox, their bytes put one after the other (as `cat a.ogg b.ogg` does),
// make one file of two links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "sound/kit/Decoders.h"
#include "support/FolderTest.h"
#include "support/Process.h"
#include "support/TempFolder.h"

using namespace Orv::Audio;

namespace {

class OggDecoderTest : public OrvTest::CFolderTest {
protected:
    OggDecoderTest() : OrvTest::CFolderTest("orv-ogg") {}

    // A sine tone of seconds at rate with channels, written by sox.
    std::string Clip(const std::string& name, int rate, int channels, double seconds, int frequency) {
        const std::string path = (m_dir / name).string();
        EXPECT_EQ(OrvTest::RunProgram({"sox", "-q", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels),
                                       path, "synth", std::to_string(seconds), "sine", std::to_string(frequency),
                                       "vol", "0.5"}),
                  0);
        return path;
    }
    // The links one after the other.
    std::string Chain(const std::string& name, const std::vector<std::string>& links) {
        std::string bytes;
        for (const std::string& link : links)
            bytes += OrvTest::ReadWholeFile(link);
        const std::string path = (m_dir / name).string();
        OrvTest::WriteWholeFile(path, bytes);
        return path;
    }
    // A file written by program, the file's path given last (then, for sox,
    // a fifth of a second of a 440 Hz tone); an empty program makes it empty.
    std::string Made(const std::string& name, const std::vector<std::string>& program) {
        const std::string path = (m_dir / name).string();
        if (program.empty()) {
            OrvTest::WriteWholeFile(path, "");
            return path;
        }
        std::vector<std::string> args = program;
        args.push_back(path);
        if (args[0] == "sox")
            for (const char* word : {"synth", "0.2", "sine", "440"})
                args.push_back(word);
        std::string output;
        EXPECT_EQ(OrvTest::RunProgram(args, &output), 0) << output;
        return path;
    }
    // The file opens no decoder and writes one error line: line, with the
    // file's path for its "%".
    void ExpectRefusedWithOneLine(const std::string& path, std::string line) {
        line.replace(line.find('%'), 1, path);
        const size_t errors = Errors().size();
        EXPECT_EQ(Open(path), nullptr);
        EXPECT_EQ(Errors().size(), errors + 1);
        EXPECT_EQ(LogCount(true, line), 1u);
    }
    // A file written by program (as Made), then tagged by mid3v2
    // (python3-mutagen) as taggers tag sound files of every kind: an ID3v2.4
    // tag with a title put in front of its bytes, with picture (a file) a
    // cover picture in the tag too. Answers the file's path; tagEnd is where
    // its own bytes begin.
    std::string Tagged(const std::string& name, const std::vector<std::string>& program, size_t* tagEnd = nullptr,
                       const std::string& picture = std::string()) {
        const std::string path = Made(name, program);
        const std::string untagged = OrvTest::ReadWholeFile(path);
        std::vector<std::string> tagger = {"mid3v2", "--song", "Tone"};
        if (!picture.empty())
            tagger.push_back("--picture=" + picture + ":cover:3:image/png");
        tagger.push_back(path);
        std::string output;
        EXPECT_EQ(OrvTest::RunProgram(tagger, &output), 0) << output;
        const std::string tagged = OrvTest::ReadWholeFile(path);
        EXPECT_EQ(tagged.compare(0, 4, "ID3\x04"), 0) << "not what mid3v2 wrote before";
        EXPECT_GT(tagged.size(), untagged.size());
        const size_t end = tagged.size() - untagged.size();
        EXPECT_EQ(tagged.substr(end), untagged) << "mid3v2 changed the file's own bytes";
        if (tagEnd)
            *tagEnd = end;
        return path;
    }
    // Every frame the decoder gives, from where it stands.
    static std::vector<int16_t> ReadAll(IDecoder& decoder) {
        std::vector<int16_t> samples;
        std::vector<int16_t> buffer(4096 * 2);
        for (long got; (got = decoder.Read(buffer.data(), 4096)) > 0;)
            samples.insert(samples.end(), buffer.begin(), buffer.begin() + got * decoder.Channels());
        return samples;
    }
    std::unique_ptr<IDecoder> Open(const std::string& path) {
        IFileReader* reader = CreateDiskFileReader(path.c_str());
        EXPECT_NE(reader, nullptr) << path;
        if (!reader)
            return nullptr;
        std::unique_ptr<IDecoder> decoder = OpenDecoder(reader, path);
        reader->drop();
        return decoder;
    }
};

// A stereo 44.1 kHz link followed by a mono 48 kHz one (or the other way
// round) cannot play in the first link's format: the file is refused at
// open, with a line that names it and says why.
TEST_F(OggDecoderTest, ChainedFileWhoseLinksChangeFormatIsRefusedWithALine) {
    // Each clip made by its own run of sox, so each link has its own serial number.
    const std::string stereo = Clip("stereo.ogg", 44100, 2, 1.0, 440);
    const std::string stereo2 = Clip("stereo2.ogg", 44100, 2, 0.5, 660);
    const std::string mono = Clip("mono.ogg", 48000, 1, 0.5, 880);
    const struct {
        const char* name;
        std::vector<std::string> links;
        const char* reason;
    } cases[] = {
        {"stereo-then-mono.ogg", {stereo, mono},
         "link 2 of 2 is 1 channel at 48000 Hz, the first 2 channels at 44100 Hz"},
        {"mono-then-stereo.ogg", {mono, stereo},
         "link 2 of 2 is 2 channels at 44100 Hz, the first 1 channel at 48000 Hz"},
        {"three-links.ogg", {stereo, stereo2, mono},
         "link 3 of 3 is 1 channel at 48000 Hz, the first 2 channels at 44100 Hz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Chain(c.name, c.links);
        EXPECT_EQ(Open(path), nullptr);
        EXPECT_EQ(LogCount(true, "Ogg Vorbis: " + path + ": " + std::string(c.reason)), 1u);
    }
}

// Files that hold no Ogg Vorbis stream, as the common tools write them and
// named .ogg: Ogg files of another codec (Opus written by sox through
// libsndfile, FLAC by libFLAC's Ogg encoder, Theora video by the project's
// make-video) and files that are not Ogg at all (WAVE and native FLAC
// written by sox, MP3 by libsndfile, Musepack by mpcenc). Each gives no
// decoder and one line that names the file and says what it holds.
TEST_F(OggDecoderTest, FilesOfOtherKindsAreRefusedWithWhatTheyHold) {
    const struct {
        const char* name;
        std::vector<std::string> program;  // the file's path goes last
        const char* signature;             // where an Ogg file's first packet starts (byte 28)
        const char* holds;
    } cases[] = {
        {"opus.ogg", {"sox", "-q", "-n", "-r", "48000", "-c", "1", "-t", "sndfile"}, "OpusHead",
         "Ogg Opus, not Vorbis"},
        {"flac-in-ogg.ogg", {"python3", std::string(ORV_SOURCE_DIR) + "/tests/sound/ogg/make_ogg_flac.py"},
         "\x7f" "FLAC", "Ogg FLAC, not Vorbis"},
        {"theora.ogg",
         {std::string(ORV_BINARY_DIR) + "/tools/make-video/make-video", "--width", "32", "--height", "32",
          "--frames", "2"},
         "\x80theora", "Ogg Theora video, not Vorbis"},
        {"wave.ogg", {"sox", "-q", "-n", "-r", "44100", "-c", "1", "-t", "wav"}, nullptr, "a RIFF WAVE file, not Ogg"},
        {"flac.ogg", {"sox", "-q", "-n", "-r", "44100", "-c", "1", "-t", "flac"}, nullptr, "a FLAC file, not Ogg"},
        {"mp3.ogg", {"python3", std::string(ORV_SOURCE_DIR) + "/tests/sound/mp3/make_mp3.py"}, nullptr,
         "an MP3 file, not Ogg"},
        {"musepack.ogg", {"python3", std::string(ORV_SOURCE_DIR) + "/tests/sound/mpc/make_mpc.py"}, nullptr,
         "a Musepack file, not Ogg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Made(c.name, c.program);
        const std::string bytes = OrvTest::ReadWholeFile(path);
        if (c.signature) {
            ASSERT_EQ(bytes.compare(0, 4, "OggS"), 0);
            ASSERT_EQ(bytes.compare(28, std::strlen(c.signature), c.signature), 0) << "not what the tool wrote before";
        }
        const size_t errors = Errors().size();
        EXPECT_EQ(Open(path), nullptr);
        EXPECT_EQ(Errors().size(), errors + 1);
        EXPECT_EQ(LogCount(true, "Ogg Vorbis: " + path + ": " + c.holds), 1u);
    }
}

// An Ogg Vorbis file of sox's cut short inside its first page: cut before
// the page's header is whole, the page cannot be read; cut in the first
// packet's first bytes (27 to 34 bytes: the header and its one-entry segment
// table, then part of the 7 bytes of the Vorbis signature), the file is named
// cut, not a file of another codec; cut after the signature, its headers
// cannot be read.
TEST_F(OggDecoderTest, AFileCutInItsFirstPageIsNamedCut) {
    const std::string whole = OrvTest::ReadWholeFile(Clip("whole.ogg", 44100, 1, 0.2, 440));
    ASSERT_GT(whole.size(), 100u);
    ASSERT_EQ(whole.compare(0, 4, "OggS"), 0);
    ASSERT_EQ(whole[26], '\x01') << "a first page of more than one segment";
    ASSERT_EQ(whole.compare(28, 7, "\x01vorbis"), 0);
    for (size_t length = 20; length <= 40; ++length) {
        SCOPED_TRACE(length);
        const std::string path = (m_dir / ("cut" + std::to_string(length) + ".ogg")).string();
        OrvTest::WriteWholeFile(path, whole.substr(0, length));
        const char* holds = length < 27   ? "an Ogg file whose first page cannot be read"
                            : length < 35 ? "an Ogg file cut short in its first page"
                                          : "an Ogg Vorbis stream whose headers cannot be read";
        const size_t errors = Errors().size();
        EXPECT_EQ(Open(path), nullptr);
        EXPECT_EQ(Errors().size(), errors + 1);
        EXPECT_EQ(LogCount(true, "Ogg Vorbis: " + path + ": " + holds), 1u);
    }
}

// Files named as tracker modules (.it, .xm, .s3m, .mod) that hold none, as
// the common tools write them (WAVE and FLAC by sox, MP3 by libsndfile,
// bare or after an ID3 tag, Musepack by mpcenc), an empty file and a text:
// each gives no decoder and one line that names the file and says what it
// holds, known as a file named .ogg is.
TEST_F(OggDecoderTest, FilesNamedAsModulesThatHoldNoneSayWhatTheyHold) {
    const std::string mp3 = std::string(ORV_SOURCE_DIR) + "/tests/sound/mp3/make_mp3.py";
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

// Sign changes from negative to non-negative in samples [from, to).
int Upswings(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to && i < samples.size(); ++i)
        n += samples[i - 1] < 0 && samples[i] >= 0;
    return n;
}

// Links of one format play one after the other, from the first, each at its
// own pitch, and the length reported is what is delivered.
TEST_F(OggDecoderTest, ChainedFileOfOneFormatPlaysEveryLinkFromTheFirst) {
    const std::string first = Clip("first.ogg", 48000, 1, 0.5, 440);
    const std::string second = Clip("second.ogg", 48000, 1, 0.25, 1760);
    std::unique_ptr<IDecoder> decoder = Open(Chain("chained.ogg", {first, second}));
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->Channels(), 1);
    EXPECT_EQ(decoder->Rate(), 48000);
    EXPECT_EQ(decoder->LengthFrames(), 24000u + 12000u);
    std::vector<int16_t> samples;
    std::vector<int16_t> buffer(4096);
    for (long got; (got = decoder->Read(buffer.data(), 4096)) > 0;)
        samples.insert(samples.end(), buffer.begin(), buffer.begin() + got);
    EXPECT_EQ(samples.size(), decoder->LengthFrames());
    // 440 Hz for half a second, then 1760 Hz for a quarter.
    EXPECT_NEAR(Upswings(samples, 0, 24000), 220, 3);
    EXPECT_NEAR(Upswings(samples, 24000, 36000), 440, 3);
    // Played again from the start, the same.
    ASSERT_TRUE(decoder->Rewind());
    long again = 0;
    for (long got; (got = decoder->Read(buffer.data(), 4096)) > 0;)
        again += got;
    EXPECT_EQ(uint64_t(again), decoder->LengthFrames());
    EXPECT_TRUE(Errors().empty());
}

// An Ogg Vorbis file that a tagger put an ID3v2 tag in front of (mid3v2, as
// the common taggers do) plays as the file without the tag does, and as
// vorbisfile's own player plays it: named .ogg or as a module (an Ogg stream
// plays whatever the file's name), and with a cover picture of 100 KB in the
// tag, past which vorbisfile alone does not look for the stream's first
// page.
TEST_F(OggDecoderTest, AnOggVorbisFileWithAnId3TagInFrontPlaysAsWithout) {
    const std::string plain = Clip("plain.ogg", 44100, 1, 0.5, 440);
    std::unique_ptr<IDecoder> untagged = Open(plain);
    ASSERT_NE(untagged, nullptr);
    const std::vector<int16_t> expected = ReadAll(*untagged);
    ASSERT_EQ(expected.size(), 22050u);
    EXPECT_NEAR(Upswings(expected, 0, expected.size()), 220, 3);
    const std::string picture = (m_dir / "cover.png").string();
    OrvTest::WriteWholeFile(picture, std::string(100000, '\x55'));
    const struct {
        const char* name;
        std::string picture;
    } cases[] = {
        {"tagged.ogg", ""},
        {"tagged.it", ""},
        {"with-cover.ogg", picture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t tagEnd = 0;
        const std::string path = Tagged(c.name, {"cp", plain}, &tagEnd, c.picture);
        if (!c.picture.empty())
            ASSERT_GT(tagEnd, 65536u) << "a tag that vorbisfile alone would look past";
        std::unique_ptr<IDecoder> decoder = Open(path);
        EXPECT_NE(decoder, nullptr);
        if (!decoder)
            continue;
        EXPECT_EQ(decoder->Channels(), 1);
        EXPECT_EQ(decoder->Rate(), 44100);
        EXPECT_EQ(decoder->LengthFrames(), 22050u);
        EXPECT_EQ(ReadAll(*decoder), expected);
        // Played again from the start, the same.
        ASSERT_TRUE(decoder->Rewind());
        EXPECT_EQ(ReadAll(*decoder), expected);
    }
    EXPECT_TRUE(Errors().empty());
}

// Files of the kinds the kit does not play with an ID3v2 tag in front, put
// there by mid3v2 (FLAC and WAVE written by sox, MP3 by libsndfile,
// Musepack by mpcenc, Ogg Opus by sox, Ogg FLAC by libFLAC), named .ogg or
// as a tracker module: each gives no decoder and one line that names what
// follows the tag, not "an MP3 file" whatever it is.
TEST_F(OggDecoderTest, FilesBehindAnId3TagAreNamedByWhatFollowsTheTag) {
    const std::string mp3 = std::string(ORV_SOURCE_DIR) + "/tests/sound/mp3/make_mp3.py";
    const std::string mpc = std::string(ORV_SOURCE_DIR) + "/tests/sound/mpc/make_mpc.py";
    const std::string oggFlac = std::string(ORV_SOURCE_DIR) + "/tests/sound/ogg/make_ogg_flac.py";
    const std::vector<std::string> flac = {"sox", "-q", "-n", "-r", "44100", "-c", "1", "-t", "flac"};
    const std::vector<std::string> opus = {"sox", "-q", "-n", "-r", "48000", "-c", "1", "-t", "sndfile"};
    const struct {
        const char* name;
        std::vector<std::string> program;  // the file's path goes last
        const char* follows;               // the bytes the tag is in front of
        const char* line;                  // after "<file>: "
    } cases[] = {
        {"flac.ogg", flac, "fLaC", "Ogg Vorbis: %: an ID3 tag in front of a FLAC file, not Ogg"},
        {"flac.it", flac, "fLaC", "Tracker module: %: an ID3 tag in front of a FLAC file, not a tracker module"},
        {"mp3.ogg", {"python3", mp3}, "\xff", "Ogg Vorbis: %: an ID3 tag in front of MPEG audio, not Ogg"},
        {"mp3.it", {"python3", mp3}, "\xff",
         "Tracker module: %: an ID3 tag in front of MPEG audio, not a tracker module"},
        {"musepack.ogg", {"python3", mpc}, "MPCK", "Ogg Vorbis: %: an ID3 tag in front of a Musepack file, not Ogg"},
        {"musepack.it", {"python3", mpc}, "MPCK",
         "Tracker module: %: an ID3 tag in front of a Musepack file, not a tracker module"},
        {"wave.xm", {"sox", "-q", "-n", "-r", "44100", "-c", "1", "-t", "wav"}, "RIFF",
         "Tracker module: %: an ID3 tag in front of a RIFF WAVE file, not a tracker module"},
        // An Ogg stream is taken as Ogg whatever the file's name, behind a
        // tag as without one.
        {"opus.ogg", opus, "OggS", "Ogg Vorbis: %: an ID3 tag in front of Ogg Opus, not Vorbis"},
        {"flac-in-ogg.it", {"python3", oggFlac}, "OggS", "Ogg Vorbis: %: an ID3 tag in front of Ogg FLAC, not Vorbis"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t tagEnd = 0;
        const std::string path = Tagged(c.name, c.program, &tagEnd);
        ASSERT_EQ(OrvTest::ReadWholeFile(path).compare(tagEnd, std::strlen(c.follows), c.follows), 0)
            << "not what the tool wrote before";
        ExpectRefusedWithOneLine(path, c.line);
    }
}

// A real tracker module of each kind the kit plays (written by
// make_module.py by each format's layout), which DUMB reads bare, put behind
// an ID3v2 tag by mid3v2: DUMB's loaders look for a module's signature from
// the file's first byte and refuse it, and the one line names it a module of
// its kind behind the tag, whatever module its name says; named .ogg, it is
// a module behind a tag that is not Ogg.
TEST_F(OggDecoderTest, TrackerModulesBehindAnId3TagAreNamedAsModules) {
    const std::string make = std::string(ORV_SOURCE_DIR) + "/tests/sound/module/make_module.py";
    const struct {
        const char* name;
        const char* kind;       // of make_module.py
        const char* bare;       // the module's name untagged
        const char* signature;  // the kind's, where its format puts it
        size_t at;
        const char* line;  // after "<file>: "
    } cases[] = {
        {"tone.it", "it", "bare.it", "IMPM", 0,
         "Tracker module: %: an IT tracker module behind an ID3 tag, which the module loader does not read"},
        {"tone.xm", "xm", "bare.xm", "Extended Module: ", 0,
         "Tracker module: %: an XM tracker module behind an ID3 tag, which the module loader does not read"},
        {"tone.s3m", "s3m", "bare.s3m", "SCRM", 44,
         "Tracker module: %: an S3M tracker module behind an ID3 tag, which the module loader does not read"},
        {"tone.mod", "mod", "bare.mod", "M.K.", 1080,
         "Tracker module: %: a MOD tracker module behind an ID3 tag, which the module loader does not read"},
        {"eight-channels.mod", "mod8", "bare8.mod", "8CHN", 1080,
         "Tracker module: %: a MOD tracker module behind an ID3 tag, which the module loader does not read"},
        {"xm-named.it", "xm", "bare.xm", "Extended Module: ", 0,
         "Tracker module: %: an XM tracker module behind an ID3 tag, which the module loader does not read"},
        {"s3m-named.mod", "s3m", "bare.s3m", "SCRM", 44,
         "Tracker module: %: an S3M tracker module behind an ID3 tag, which the module loader does not read"},
        {"mod-named.ogg", "mod", "bare.mod", "M.K.", 1080,
         "Ogg Vorbis: %: an ID3 tag in front of a MOD tracker module, not Ogg"},
    };
    std::map<std::string, std::string> bareModules;  // by kind, each checked once
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string& bare = bareModules[c.kind];
        if (bare.empty()) {
            bare = Made(c.bare, {"python3", make, c.kind});
            ASSERT_EQ(OrvTest::ReadWholeFile(bare).compare(c.at, std::strlen(c.signature), c.signature), 0);
            std::unique_ptr<IDecoder> decoder = Open(bare);
            ASSERT_NE(decoder, nullptr) << "DUMB does not read the module bare";
            std::vector<int16_t> buffer(4096 * 2);
            const long got = decoder->Read(buffer.data(), 4096);
            ASSERT_GT(got, 0);
            EXPECT_TRUE(std::any_of(buffer.begin(), buffer.begin() + got * decoder->Channels(),
                                    [](int16_t sample) { return std::abs(sample) > 1000; }))
                << "the module plays silence";
        }
        const std::string path = Tagged(c.name, {"cp", bare});
        ExpectRefusedWithOneLine(path, c.line);
    }
}

// A module's signature behind a tag counts only when the bytes after the tag
// hold all of it: a real module cut just after its signature is named a
// module, cut one byte sooner it is data of no known kind (the signatures of
// S3M and MOD files lie past bytes the file may not have).
TEST_F(OggDecoderTest, AModuleSignatureBehindATagCountsOnlyWhole) {
    const std::string make = std::string(ORV_SOURCE_DIR) + "/tests/sound/module/make_module.py";
    const std::string unknown = "an ID3 tag in front of data of no known kind, not a tracker module";
    const struct {
        const char* kind;
        size_t signatureEnd;
        const char* whole;  // the line's end when the signature is whole
    } cases[] = {
        {"it", 4, "an IT tracker module behind an ID3 tag, which the module loader does not read"},
        {"xm", 17, "an XM tracker module behind an ID3 tag, which the module loader does not read"},
        {"s3m", 48, "an S3M tracker module behind an ID3 tag, which the module loader does not read"},
        {"mod", 1084, "a MOD tracker module behind an ID3 tag, which the module loader does not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string bare = Made(std::string("bare.") + c.kind, {"python3", make, c.kind});
        const std::string module = OrvTest::ReadWholeFile(bare);
        ASSERT_GT(module.size(), c.signatureEnd);
        for (const size_t length : {c.signatureEnd, c.signatureEnd - 1}) {
            SCOPED_TRACE(length);
            const std::string cut = (m_dir / ("cut." + std::to_string(length))).string();
            OrvTest::WriteWholeFile(cut, module.substr(0, length));
            const std::string path = Tagged("cut-" + std::to_string(length) + "." + c.kind, {"cp", cut});
            ExpectRefusedWithOneLine(path, "Tracker module: %: " +
                                               (length == c.signatureEnd ? std::string(c.whole) : unknown));
        }
    }
}

// An ID3v2 header: "ID3", the version, the flags and the size in four
// bytes of seven bits each.
std::string Id3Header(int version, int flags, uint32_t size) {
    std::string header = "ID3";
    header += static_cast<char>(version);
    header += '\0';
    header += static_cast<char>(flags);
    for (int shift = 21; shift >= 0; shift -= 7)
        header += static_cast<char>((size >> shift) & 0x7F);
    return header;
}

// The tags in front of a file are read by the rules of their header: the
// size in bytes of seven bits, a footer after a version 4 tag whose flags
// say so, one tag after another; a header that breaks the rules (a size
// byte of 0x80 or more, a version byte of 0xFF) is no tag, and a tag is not
// skipped past the file's end. The Ogg Vorbis file behind the tags plays;
// any other file gives one line naming what it holds.
TEST_F(OggDecoderTest, Id3TagsAreReadByTheRulesOfTheirHeader) {
    const std::string vorbis = OrvTest::ReadWholeFile(Clip("plain.ogg", 44100, 1, 0.2, 440));
    const std::string body(300, '\0');
    const std::string v4 = Id3Header(4, 0, 300) + body;
    const std::string withFooter = Id3Header(4, 0x10, 300) + body + "3DI" + Id3Header(4, 0x10, 300).substr(3);
    std::string badSize = Id3Header(4, 0, 300) + body;
    badSize[9] = '\x80';
    std::string badVersion = Id3Header(4, 0, 300) + body;
    badVersion[3] = '\xff';
    const struct {
        const char* name;
        std::string bytes;
        const char* line;  // after "<file>: "; none: the file plays
    } cases[] = {
        {"footer.ogg", withFooter + vorbis, nullptr},
        {"two-tags.ogg", Id3Header(3, 0, 50) + std::string(50, '\0') + v4 + vorbis, nullptr},
        {"version-2.ogg", Id3Header(2, 0, 40) + std::string(40, '\0') + vorbis, nullptr},
        {"size-byte-0x80.ogg", badSize + vorbis, "Ogg Vorbis: %: not an Ogg file"},
        {"version-0xff.ogg", badVersion + vorbis, "Ogg Vorbis: %: not an Ogg file"},
        {"longer-than-file.ogg", Id3Header(4, 0, uint32_t(vorbis.size()) + 1) + vorbis,
         "Ogg Vorbis: %: an ID3 tag longer than the file, not Ogg"},
        {"longer-than-file.it", Id3Header(4, 0, 301) + body,
         "Tracker module: %: an ID3 tag longer than the file, not a tracker module"},
        {"footer-past-end.ogg", Id3Header(4, 0x10, 300) + body + "3DI",
         "Ogg Vorbis: %: an ID3 tag longer than the file, not Ogg"},
        {"only-a-tag.ogg", v4, "Ogg Vorbis: %: an ID3 tag with nothing after it, not Ogg"},
        {"tag-and-text.xm", v4 + "not music\n",
         "Tracker module: %: an ID3 tag in front of data of no known kind, not a tracker module"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (m_dir / c.name).string();
        OrvTest::WriteWholeFile(path, c.bytes);
        const size_t errors = Errors().size();
        std::unique_ptr<IDecoder> decoder = Open(path);
        if (!c.line) {
            EXPECT_NE(decoder, nullptr);
            if (!decoder)
                continue;
            EXPECT_EQ(decoder->LengthFrames(), 8820u);
            EXPECT_EQ(ReadAll(*decoder).size(), 8820u);
            EXPECT_EQ(Errors().size(), errors);
            continue;
        }
        std::string line = c.line;
        line.replace(line.find('%'), 1, path);
        EXPECT_EQ(decoder, nullptr);
        EXPECT_EQ(Errors().size(), errors + 1);
        EXPECT_EQ(LogCount(true, line), 1u);
    }
}

} // namespace
