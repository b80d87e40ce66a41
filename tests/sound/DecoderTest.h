#pragma once
// The decoder tests' fixture: each test in a folder of its own, the sound
// files made there by real programs (sox, the project's module writer,
// mid3v2 for ID3 tags), opened through the kit's decoders as the device
// opens them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/kit/Decoders.h"
#include "support/FolderTest.h"
#include "support/Process.h"

namespace SoundTest {

class CDecoderTest : public OrvTest::CFolderTest {
protected:
    explicit CDecoderTest(const char* prefix) : OrvTest::CFolderTest(prefix) {}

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
    static std::vector<int16_t> ReadAll(Orv::Audio::IDecoder& decoder) {
        std::vector<int16_t> samples;
        std::vector<int16_t> buffer(4096 * 2);
        for (long got; (got = decoder.Read(buffer.data(), 4096)) > 0;)
            samples.insert(samples.end(), buffer.begin(), buffer.begin() + got * decoder.Channels());
        return samples;
    }
    std::unique_ptr<Orv::Audio::IDecoder> Open(const std::string& path) {
        Orv::Audio::IFileReader* reader = Orv::Audio::CreateDiskFileReader(path.c_str());
        EXPECT_NE(reader, nullptr) << path;
        if (!reader)
            return nullptr;
        std::unique_ptr<Orv::Audio::IDecoder> decoder = Orv::Audio::OpenDecoder(reader, path);
        reader->drop();
        return decoder;
    }
    // A tracker module written by tests/sound/module/make_module.py (kind:
    // one of its kinds).
    std::string Module(const std::string& name, const std::string& kind) {
        return Made(name, {"python3", std::string(ORV_SOURCE_DIR) + "/tests/sound/module/make_module.py", kind});
    }
};

} // namespace SoundTest
