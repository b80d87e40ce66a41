#pragma once
// The decoder tests' fixture: each test in a folder of its own, the sound
// files made there by real programs (sox, the project's module writer,
// mid3v2 for ID3 tags), opened through the kit's decoders as the device
// opens them.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sound/kit/Decoders.h"
#include "support/FolderTest.h"
#include "support/Process.h"

namespace SoundTest {

// Up to maxFrames frames the decoder gives from where it stands (Channels()
// samples a frame).
inline std::vector<int16_t> ReadUpTo(Orv::Audio::IDecoder& decoder, size_t maxFrames) {
    const size_t channels = static_cast<size_t>(decoder.Channels());
    std::vector<int16_t> samples;
    std::vector<int16_t> buffer(4096 * channels);
    while (samples.size() / channels < maxFrames) {
        const long want = static_cast<long>(std::min<size_t>(4096, maxFrames - samples.size() / channels));
        const long got = decoder.Read(buffer.data(), want);
        if (got <= 0)
            break;
        samples.insert(samples.end(), buffer.begin(), buffer.begin() + got * static_cast<long>(channels));
    }
    return samples;
}

inline bool Sounds(const std::vector<int16_t>& samples) {
    return std::any_of(samples.begin(), samples.end(), [](int16_t s) { return std::abs(s) > 1000; });
}

// How a decoder over path fared in a process of its own, its processor
// time bounded (a decoder that loops for ever is stopped by the bound, on
// a busy machine however long that takes): it opened, and how many frames
// it gave until its end (or the cap), then from a rewind.
struct TPlayedApart {
    bool exited = false;  // or ended by a signal (a crash, the bound)
    int code = -1;        // 0: it played; 3: no decoder
    int signal = 0;
    long frames = 0;
    long again = 0;
    bool sounded = false;
    long length = 0;
};

inline TPlayedApart PlayInAProcessOfItsOwn(const std::string& path, int processorSeconds) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        struct rlimit limit {
            static_cast<rlim_t>(processorSeconds), static_cast<rlim_t>(processorSeconds + 5)
        };
        setrlimit(RLIMIT_CPU, &limit);
        long report[4] = {0, 0, 0, 0};
        Orv::Audio::IFileReader* reader = Orv::Audio::CreateDiskFileReader(path.c_str());
        std::unique_ptr<Orv::Audio::IDecoder> decoder = reader ? Orv::Audio::OpenDecoder(reader, path) : nullptr;
        if (reader)
            reader->drop();
        if (!decoder)
            _exit(3);
        // Ten minutes of sound at most: no file of these tests is that long.
        const size_t cap = 600u * 48000u;
        const long channels = decoder->Channels();
        const std::vector<int16_t> first = ReadUpTo(*decoder, cap);
        report[0] = static_cast<long>(first.size()) / channels;
        report[1] = decoder->Rewind() ? static_cast<long>(ReadUpTo(*decoder, cap).size()) / channels : -1;
        report[2] = Sounds(first);
        report[3] = static_cast<long>(decoder->LengthFrames());
        const bool written = write(fds[1], report, sizeof(report)) == static_cast<ssize_t>(sizeof(report));
        _exit(written ? 0 : 4);
    }
    close(fds[1]);
    long report[4] = {0, 0, 0, 0};
    const bool read = ::read(fds[0], report, sizeof(report)) == static_cast<ssize_t>(sizeof(report));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    TPlayedApart out;
    out.exited = WIFEXITED(status);
    out.code = out.exited ? WEXITSTATUS(status) : -1;
    out.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (read) {
        out.frames = report[0];
        out.again = report[1];
        out.sounded = report[2] != 0;
        out.length = report[3];
    }
    return out;
}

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
