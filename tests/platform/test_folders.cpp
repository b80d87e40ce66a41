/*
 * Checks which folders Orv::OS picks for user data, cache and documents, and how it reports the
 * working folder. Each FolderTest case points HOME into its own temporary folder, sets the XDG
 * variables or files it needs, then compares the returned text and often looks on disk too, since
 * the lookups also create what they return. Environment, product names and working folder are
 * shared by the whole process, so state changed in one test can reach the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include "PlatformTestSupport.h"
#include "platform/OS.h"

namespace {

using OrvTest::CEnvGuard;
using OrvTest::CTempDir;
using OrvTest::WriteWholeFile;

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_env.Set("HOME", m_dir / "home");
        // XDG values inherited from the shell would otherwise decide the result instead of HOME.
        m_env.Clear("XDG_DATA_HOME");
        m_env.Clear("XDG_CONFIG_HOME");
        m_env.Clear("XDG_CACHE_HOME");
    }
    // Runs after a failed assertion too, so names changed by one test don't reach the next.
    void TearDown() override { Orv::OS::SetProductNames("Brackwater", "QuillmoorGame"); }
    static bool IsFolder(const std::string& path) { return std::filesystem::is_directory(path); }
    CTempDir m_dir;
    CEnvGuard m_env;
};

TEST_F(FolderTest, ThePerUserFolderFollowsXdgDataHome) {
    struct TCase {
        const char* xdg; // nullptr: not set
        std::string expected;
    } cases[] = {
        {nullptr, m_dir / "home/.local/share/Brackwater/QuillmoorGame"},
        {"", m_dir / "home/.local/share/Brackwater/QuillmoorGame"},
        {"relative/data", m_dir / "home/.local/share/Brackwater/QuillmoorGame"},
    };
    for (const TCase& c : cases) {
        if (c.xdg)
            m_env.Set("XDG_DATA_HOME", c.xdg);
        else
            m_env.Clear("XDG_DATA_HOME");
        const std::string folder = Orv::OS::GetUserDataFolder();
        EXPECT_EQ(folder, c.expected);
        EXPECT_TRUE(IsFolder(folder)) << folder;
    }
    // "." elements and an element followed by ".." are dropped.
    m_env.Set("XDG_DATA_HOME", m_dir / "xdg/./data/skipped/../");
    // The comparison is of text, so a path that merely resolves to the same folder would fail.
    EXPECT_EQ(Orv::OS::GetUserDataFolder(), m_dir / "xdg/data/Brackwater/QuillmoorGame");
    EXPECT_TRUE(IsFolder(m_dir / "xdg/data/Brackwater/QuillmoorGame"));
}

// The cache folder (compiled scripts) beside the per-user folder, under
// XDG_CACHE_HOME; without product names there is none rather than the
// cache base shared with every other program.
TEST_F(FolderTest, TheCacheFolderFollowsXdgCacheHome) {
    EXPECT_EQ(Orv::OS::GetUserCacheFolder(), m_dir / "home/.cache/Brackwater/QuillmoorGame");
    m_env.Set("XDG_CACHE_HOME", "relative/cache");
    EXPECT_EQ(Orv::OS::GetUserCacheFolder(), m_dir / "home/.cache/Brackwater/QuillmoorGame");
    m_env.Set("XDG_CACHE_HOME", m_dir / "cache");
    const std::string folder = Orv::OS::GetUserCacheFolder();
    EXPECT_EQ(folder, m_dir / "cache/Brackwater/QuillmoorGame");
    EXPECT_TRUE(IsFolder(folder));
    struct stat st{};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits. Only the owner may have access: a usual 0755 folder would
    // fail.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    Orv::OS::SetProductNames("", "");
    EXPECT_THROW(Orv::OS::GetUserCacheFolder(), std::filesystem::filesystem_error);
    // XDG_CACHE_HOME is still m_dir/cache, so use of the bare base would show here.
    EXPECT_FALSE(IsFolder(m_dir / "cache/scripts"));
}

TEST_F(FolderTest, ProductNamesAndTheWideForm) {
    m_env.Set("XDG_DATA_HOME", m_dir / "data");
    // The literal is split because a hex escape takes every hex digit that follows, and the c of
    // "ckwater" is one.
    Orv::OS::SetProductNames("Br\xC3\xA4" "ckwater", "Game");
    EXPECT_EQ(Orv::OS::GetUserDataFolder(), m_dir / "data/Br\xC3\xA4" "ckwater/Game");
    const std::string narrow = m_dir / "data/Br";
    const std::wstring wide = Orv::OS::GetUserProfileFolder();
    // The two UTF-8 bytes C3 A4 must become the one character U+00E4; copying byte by byte suits
    // only the ASCII part before it.
    EXPECT_EQ(wide, std::wstring(narrow.begin(), narrow.end()) + L"\u00e4ckwater/Game");
}

TEST_F(FolderTest, AFileInTheWayOfThePerUserFolderRaisesAFileSystemError) {
    m_env.Set("XDG_DATA_HOME", m_dir / "data");
    WriteWholeFile(m_dir / "data/Brackwater", "not a folder");
    EXPECT_THROW(Orv::OS::GetUserDataFolder(), std::filesystem::filesystem_error);
}

TEST_F(FolderTest, TheDocumentsFolderComesFromUserDirsOrDefaultsToDocuments) {
    const std::string home = m_dir / "home";
    EXPECT_EQ(Orv::OS::GetSpecialFolder(), home + "/Documents");
    EXPECT_TRUE(IsFolder(home + "/Documents"));

    WriteWholeFile(home + "/.config/user-dirs.dirs",
                   "# written by xdg-user-dirs-update\n"
                   "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/Meine Dokumente\"\n");
    // $HOME is expanded and the space kept.
    EXPECT_EQ(Orv::OS::GetSpecialFolder(), home + "/Meine Dokumente");
    EXPECT_TRUE(IsFolder(home + "/Meine Dokumente"));

    m_env.Set("XDG_CONFIG_HOME", m_dir / "config");
    WriteWholeFile(m_dir / "config/user-dirs.dirs",
                   "XDG_DOCUMENTS_DIR=\"" + (m_dir / "docs") + "\"\n");
    EXPECT_EQ(Orv::OS::GetSpecialFolder(), m_dir / "docs");

    // A relative entry is not valid and leaves the default.
    WriteWholeFile(m_dir / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"docs\"\n");
    // The default is home/Documents, not the "Meine Dokumente" entry still present under
    // home/.config.
    EXPECT_EQ(Orv::OS::GetSpecialFolder(), home + "/Documents");
}

TEST_F(FolderTest, TheDocumentsFolderIsEmptyWhenItCannotBeMade) {
    WriteWholeFile(m_dir / "home/Documents", "a file");
    // Failure gives an empty string here, where GetUserDataFolder throws.
    EXPECT_EQ(Orv::OS::GetSpecialFolder(), "");
}

TEST(CurrentFolder, IsTheProcessWorkingFolderWithoutATrailingSeparator) {
    CTempDir dir;
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    char real[PATH_MAX];
    // The temporary path may contain symbolic links, which the reported working folder has
    // resolved.
    ASSERT_TRUE(realpath(dir.Path().c_str(), real));
    EXPECT_EQ(Orv::OS::GetCurrentFolder(), std::string(real));
    std::filesystem::current_path("/");
    // For the root the separator is the whole path and must stay.
    EXPECT_EQ(Orv::OS::GetCurrentFolder(), "/");
    std::filesystem::current_path(old);
}

} // namespace
