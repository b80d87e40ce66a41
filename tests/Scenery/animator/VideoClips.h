#pragma once
// Clips for the video tests, written by the project's own encoder
// (tools/make-video) and by sox.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Process.h"

namespace VideoTest {

inline std::string MakeVideoTool() { return std::string(ORV_BINARY_DIR) + "/tools/make-video/make-video"; }

// Writes a clip to path with the tool's options; a failure when the tool fails.
inline void MakeClip(const std::filesystem::path& path, const std::vector<std::string>& options) {
    std::filesystem::create_directories(path.parent_path());
    std::vector<std::string> args{MakeVideoTool()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path.string());
    std::string output;
    ASSERT_EQ(0, OrvTest::RunProgram(args, &output)) << output;
}

// An Ogg file with a Vorbis stream only.
inline void MakeVorbisOnly(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::string output;
    ASSERT_EQ(0, OrvTest::RunProgram({"sox", "-q", "-n", "-r", "22050", "-c", "1", "-t", "ogg", path.string(), "synth", "0.2",
                                      "sine", "440"},
                                     &output))
        << output;
}

} // namespace VideoTest
