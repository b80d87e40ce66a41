/*
 * Checks how resource paths and folder paths on disk are put together. Tables of cases cover the
 * joining rule itself. The fixture then works in a real folder whose name holds a backslash, and
 * asks the OS functions and the log for paths inside it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PlatformTestSupport.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "platform/PathTemplate.h"

namespace {

using OrvTest::CEnvGuard;
using OrvTest::CTempDir;
using OrvTest::ReadWholeFile;
using OrvTest::WriteWholeFile;

TEST(PathTemplate, AppendNormalisesThePieceAndPutsOneSeparatorBetween) {
    // A start that already ends in a slash or colon gets no further separator, so "c:" and "hall"
    // give "c:hall". Leading slashes and colons of the piece are dropped, so "//:" adds nothing.
    struct TCase {
        const char* start;
        const char* piece;
        const char* expected;
    } cases[] = {
        {"data/locations", "hall", "data/locations/hall"},
        {"data/", "hall", "data/hall"},
        {"c:", "hall", "c:hall"},
        {"data", "/hall", "data/hall"},
        {"data", "\\hall\\x.png", "data/hall/x.png"},
        {"data", "", "data"},
        {"", "a\\b", "a/b"},
        {"data", "//:hall", "data/hall"},
        {"data", "//:", "data"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ((Orv::TPathTemplate(c.start) / c.piece).GetString(), c.expected)
            << c.start << " + " << c.piece;
        // No start in the table holds a backslash, so both ways of joining must agree here.
        EXPECT_EQ(Orv::JoinPath(c.start, c.piece), c.expected) << c.start << " + " << c.piece;
    }
    EXPECT_EQ(Orv::TPathTemplate("//:data\\ui").GetString(), "data/ui");
    EXPECT_EQ((Orv::TPathTemplate("tex/sky") + ".j").GetString(), "tex/sky.j");
}

// The text JoinPath extends is a folder as it stands on disk; only the
// added piece follows the resource path rule.
TEST(PathTemplate, JoinPathLeavesThePathTextAsItIs) {
    EXPECT_EQ(Orv::JoinPath("/home/a\\b", "lib"), "/home/a\\b/lib");
    EXPECT_EQ(Orv::JoinPath("/home/a\\b", "scripts\\x.py"), "/home/a\\b/scripts/x.py");
    EXPECT_EQ(Orv::JoinPath("//:x", "y"), "//:x/y");
    // A resource path made from the same text is normalised.
    EXPECT_EQ((Orv::TPathTemplate("/home/a\\b") / "lib").GetString(), "/home/a/b/lib");
}

// Folders whose names hold a backslash: legal here, and kept whole.
class BackslashFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_base = m_dir / "we\\ird";
        std::filesystem::create_directories(m_base);
        m_old = std::filesystem::current_path();
    }
    void TearDown() override {
        // The working folder belongs to the whole process, so it is put back for the tests that
        // follow.
        std::filesystem::current_path(m_old);
        Orv::DestroyLogFiles();
    }
    CTempDir m_dir;
    CEnvGuard m_env;
    std::string m_base;
    std::filesystem::path m_old;
};

TEST_F(BackslashFolderTest, ThePerUserFolderAndItsLogsStayInsideTheNamedFolder) {
    m_env.Set("XDG_DATA_HOME", m_base);
    const std::string folder = Orv::OS::GetUserDataFolder();
    EXPECT_EQ(folder, m_base + "/Brackwater/QuillmoorGame");
    EXPECT_TRUE(std::filesystem::is_directory(m_base + "/Brackwater/QuillmoorGame"));
    // Had the backslash been turned into a slash, the data would have landed in "we/ird", and "we"
    // would exist.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "we"));

    Orv::DestroyLogFiles();
    Orv::CreateLogFiles(folder, "AppLog.html", "QuestLog.html");
    Orv::GetAppLog() << "hello";
    // The log is destroyed before the file is read, so the check does not depend on when the text
    // is written out.
    Orv::DestroyLogFiles();
    EXPECT_NE(ReadWholeFile(folder + "/AppLog.html").find("hello"), std::string::npos);
}

TEST_F(BackslashFolderTest, TheCurrentFolderKeepsItsBackslashAndLooseVariantsAreFound) {
    WriteWholeFile(m_base + "/data/ui/logo,std,EN.png", "x");
    std::filesystem::current_path(m_base);
    const std::string cwd = Orv::OS::GetCurrentFolder();
    EXPECT_EQ(std::filesystem::path(cwd).filename().string(), "we\\ird");
    // The plain name is looked up from the current folder, hence the change of folder above.
    EXPECT_EQ(Orv::OS::LocalizeLooseFileName(Orv::TPathTemplate("data/ui/logo.png")),
              "data/ui/logo,std,EN.png");
    // The request differs from the disk in case only. The answer has the spelling on disk and
    // keeps cwd as given.
    EXPECT_EQ(Orv::OS::FindLooseFile(cwd, "DATA/UI/Logo,std,EN.png"),
              cwd + "/data/ui/logo,std,EN.png");
}

} // namespace
