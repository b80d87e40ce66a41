// The kit's Ogg Vorbis decoder over chained files: two Ogg files made by
// sox, their bytes put one after the other (as `cat a.ogg b.ogg` does),
// make one file of two links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "DecoderTest.h"
#include "support/TempFolder.h"

using namespace Orv::Audio;

namespace {

class OggDecoderTest : public SoundTest::CDecoderTest {
protected:
    OggDecoderTest() : SoundTest::CDecoderTest("orv-ogg") {}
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

// A chained file whose second link's header page is damaged (a byte of its
// body changed, so that its checksum fails): vorbisfile cannot read the
// link's headers and refuses the whole file; it gives no decoder and one
// line. (vorbisfile loses what it read of the first link's headers as it
// refuses such a file, which no caller can free: the sanitized run's
// suppressions name it.)
TEST_F(OggDecoderTest, AChainedFileWithADamagedLinkIsRefusedWithALine) {
    const std::string first = OrvTest::ReadWholeFile(Clip("first.ogg", 8000, 1, 0.2, 440));
    std::string second = OrvTest::ReadWholeFile(Clip("second.ogg", 22050, 2, 0.2, 660));
    const size_t page2 = second.find("OggS", 4);
    const size_t page3 = second.find("OggS", page2 + 4);
    ASSERT_NE(page3, std::string::npos) << "not what sox wrote before";
    second[(page2 + page3) / 2] ^= '\xff';
    const std::string path = (m_dir / "damaged-link.ogg").string();
    OrvTest::WriteWholeFile(path, first + second);
    ExpectRefusedWithOneLine(path, "Ogg Vorbis: %: an Ogg Vorbis stream whose headers cannot be read");
}

// A damaged file of the shape the sound fuzz target found (made by
// tests/sound/ogg/make_ogg_overlap.py): played to its end, rewound as a
// looped sound is, and played again, it ends both times, in a process of
// its own (vorbisfile's seek back over such a file left its stream state
// out of step with the file, and its next read crashed the game).
TEST_F(OggDecoderTest, ADamagedFilePlaysToItsEndAgainAfterARewind) {
    const std::string path =
        Made("overlap.ogg", {"python3", std::string(ORV_SOURCE_DIR) + "/tests/sound/ogg/make_ogg_overlap.py"});
    const SoundTest::TPlayedApart played = SoundTest::PlayInAProcessOfItsOwn(path, 60);
    ASSERT_TRUE(played.exited) << "ended by signal " << played.signal;
    EXPECT_EQ(played.code, 0);
    EXPECT_EQ(played.again, played.frames);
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
        if (!c.picture.empty()) {
            ASSERT_GT(tagEnd, 65536u) << "a tag that vorbisfile alone would look past";
        }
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
// Musepack by mpcenc, Ogg Opus by sox, Ogg FLAC by libFLAC, a tracker
// module by make_module.py), named .ogg or as a tracker module: each gives
// no decoder and one line that names what follows the tag, not "an MP3
// file" whatever it is.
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
        // A module is played only from a file named as one.
        {"mod-named.ogg", {"python3", std::string(ORV_SOURCE_DIR) + "/tests/sound/module/make_module.py", "mod"},
         "Tone", "Ogg Vorbis: %: an ID3 tag in front of a MOD tracker module, not Ogg"},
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
