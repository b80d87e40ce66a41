#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/Log.h"
#include "platform/OS.h"

namespace {

using OrvTest::CTempDir;
using OrvTest::ReadWholeFile;
using OrvTest::WriteWholeFile;

// A temporary folder with the logs in it, so a test can read what was logged.
class FileServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Orv::DestroyLogFiles();
        Orv::CreateLogFiles(m_logs.Path(), "AppLog.html", "QuestLog.html");
    }
    void TearDown() override { Orv::DestroyLogFiles(); }
    std::string AppLog() { return ReadWholeFile(m_logs / "AppLog.html"); }
    CTempDir m_logs;
    CTempDir m_dir;
};

TEST_F(FileServicesTest, LoadFileReadsTheWholeFileWithSpareBytes) {
    const std::string bytes("abc\0def\n", 8);
    WriteWholeFile(m_dir / "data.bin", bytes);
    std::unique_ptr<char[]> buffer;
    int32_t size = -1;
    EXPECT_TRUE(Orv::OS::LoadFile(m_dir / "data.bin", buffer, size));
    ASSERT_EQ(size, 8);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(std::string(buffer.get(), 8), bytes);
    buffer[size + 15] = 1; // the 16 spare bytes belong to the buffer (checked under ASan)

    WriteWholeFile(m_dir / "empty.bin", "");
    EXPECT_TRUE(Orv::OS::LoadFile(m_dir / "empty.bin", buffer, size));
    EXPECT_EQ(size, 0);
    ASSERT_TRUE(buffer);
    buffer[15] = 1;
    EXPECT_EQ(AppLog().find("[ERROR]"), std::string::npos);
}

TEST_F(FileServicesTest, LoadFileFailuresLogTheirLineAndGiveAnEmptyResult) {
    std::filesystem::create_directories(m_dir / "folder.xml");
    ASSERT_EQ(mkfifo((m_dir / "pipe.xml").c_str(), 0600), 0);  // nobody writes: a read would wait forever
    WriteWholeFile(m_dir / "plain.xml", "x");
    struct TCase {
        std::string path;
        std::string line;
    } cases[] = {
        {m_dir / "missing.xml", "OS.LoadFile: Not found " + (m_dir / "missing.xml")},
        {m_dir / "missing/deeper.xml", "OS.LoadFile: Not found " + (m_dir / "missing/deeper.xml")},
        {m_dir / "folder.xml", "OS.LoadFile: Exists but open error - " + (m_dir / "folder.xml")},
        {m_dir / "pipe.xml", "OS.LoadFile: Exists but open error - " + (m_dir / "pipe.xml")},
        {m_dir / "plain.xml/deeper.xml", "OS.LoadFile: Not found " + (m_dir / "plain.xml/deeper.xml")},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<char[]> buffer(new char[4]);
        int32_t size = 7;
        EXPECT_NO_THROW(EXPECT_FALSE(Orv::OS::LoadFile(c.path, buffer, size)));
        EXPECT_EQ(size, 0) << c.path;
        EXPECT_FALSE(buffer) << c.path;
        EXPECT_NE(AppLog().find("[ERROR] "), std::string::npos);
        EXPECT_NE(AppLog().find(c.line), std::string::npos) << c.line;
    }
}

TEST_F(FileServicesTest, LoadFileOfAnUnreadableFileIsAnOpenError) {
    WriteWholeFile(m_dir / "secret.bin", "x");
    chmod((m_dir / "secret.bin").c_str(), 0);
    // Root reads every file: as root the load runs in a child that has given
    // up its rights (the log file stays open across the fork).
    const bool root = geteuid() == 0;
    if (root)
        chmod(m_dir.Path().c_str(), 0755);
    const pid_t child = root ? fork() : 0;
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        std::unique_ptr<char[]> buffer;
        int32_t size = 1;
        const bool loaded = Orv::OS::LoadFile(m_dir / "secret.bin", buffer, size);
        if (root)
            _exit(!loaded && size == 0 && !buffer ? 0 : 1);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(size, 0);
    } else {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_NE(AppLog().find("OS.LoadFile: Exists but open error - " + (m_dir / "secret.bin")),
              std::string::npos);
}

TEST_F(FileServicesTest, ListFilesGivesSubFoldersAndListFoldersGivesFiles) {
    std::filesystem::create_directories(m_dir / "Sub");
    WriteWholeFile(m_dir / "a.TXT", "1");
    WriteWholeFile(m_dir / "b.png", "2");
    std::filesystem::create_directory_symlink(m_dir / "Sub", m_dir / "LinkedSub");
    std::filesystem::create_symlink(m_dir / "b.png", m_dir / "Linked.png");
    std::filesystem::create_symlink(m_dir / "gone", m_dir / "dangling");

    std::set<std::string> folders{"kept"};
    EXPECT_TRUE(Orv::OS::ListFiles(m_dir.Path(), folders));
    EXPECT_EQ(folders, (std::set<std::string>{"kept", "linkedsub", "sub"}));

    std::set<std::string> files{"kept"};
    EXPECT_TRUE(Orv::OS::ListFolders(m_dir.Path(), files));
    EXPECT_EQ(files, (std::set<std::string>{"a.txt", "b.png", "kept", "linked.png"}));
}

TEST_F(FileServicesTest, ListingAMissingFolderOrAFileGivesFalseAndKeepsTheSet) {
    WriteWholeFile(m_dir / "plain.txt", "x");
    for (const std::string& path : {m_dir / "none", m_dir / "plain.txt"}) {
        std::set<std::string> names{"kept"};
        EXPECT_NO_THROW(EXPECT_FALSE(Orv::OS::ListFiles(path, names)));
        EXPECT_NO_THROW(EXPECT_FALSE(Orv::OS::ListFolders(path, names)));
        EXPECT_EQ(names, std::set<std::string>{"kept"});
    }
    // Only the file is worth an error line; a missing folder is an ordinary answer.
    EXPECT_NE(AppLog().find("OS.ListFiles: Can't list folder " + (m_dir / "plain.txt")),
              std::string::npos);
    EXPECT_EQ(AppLog().find(m_dir / "none"), std::string::npos);
}

class LooseFileTest : public ::testing::Test {
protected:
    void Make(const std::string& relative) { WriteWholeFile(m_dir / relative, relative); }
    std::string Find(const std::string& relative) {
        return Orv::OS::FindLooseFile(m_dir.Path(), relative);
    }
    CTempDir m_dir;
};

TEST_F(LooseFileTest, NamesAreFoundWhateverTheCaseOfTheFoldersOnDisk) {
    Make("data/locations/KESTRA/Hall/scene.xml");
    Make("data/locations/KESTRA/Hall/Widgets.XML");
    const std::string real = m_dir / "data/locations/KESTRA/Hall";
    struct TCase {
        const char* relative;
        std::string expected;
    } cases[] = {
        {"data/locations/kestra/hall/scene.xml", real + "/scene.xml"},
        {"data/locations/KESTRA/Hall/scene.xml", real + "/scene.xml"},
        {"DATA/Locations/kEsTrA/HALL/widgets.xml", real + "/Widgets.XML"},
        {"data\\locations\\kestra\\hall", real},
        {"data//locations/./kestra/hall/", real},
        {"data/locations/kestra/hall/missing.xml", ""},
        {"data/locations/kestra/hall/scene.xml/more", ""},
        {"data/locations/kestra/../kestra/hall/scene.xml", ""},
        {"../outside.txt", ""},
        {"/etc/passwd", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Find(c.relative), c.expected) << c.relative;
}

TEST_F(LooseFileTest, AnExactMatchWinsOverOtherCases) {
    Make("data/Ui/logo.png");
    Make("data/ui/logo.png");
    Make("data/ui/LOGO.png");
    EXPECT_EQ(Find("data/Ui/logo.png"), m_dir / "data/Ui/logo.png");
    EXPECT_EQ(Find("data/ui/LOGO.png"), m_dir / "data/ui/LOGO.png");
    // No exact name: the first match in byte order, every time.
    EXPECT_EQ(Find("DATA/UI/Logo.png"), m_dir / "data/Ui/logo.png");
}

// Listings are kept per folder; these lookups run against listings that are
// trusted (the folders look old) and check that changes are still seen.
class LooseFileCacheTest : public LooseFileTest {
protected:
    // Moves the folder's modification time an hour back, as for data that
    // was installed long ago.
    void Age(const std::string& relative) {
        struct timespec times[2];
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 3600;
        times[1] = times[0];
        ASSERT_EQ(utimensat(AT_FDCWD, (m_dir / relative).c_str(), times, 0), 0) << relative;
    }
};

TEST_F(LooseFileCacheTest, AFileAddedBetweenTwoLookupsIsFound) {
    Make("data/ui/a.png");
    Age("data/ui");
    EXPECT_EQ(Find("data/ui/a.png"), m_dir / "data/ui/a.png");
    EXPECT_EQ(Find("data/ui/B.png"), "");
    Make("data/ui/b.PNG");
    EXPECT_EQ(Find("data/ui/B.png"), m_dir / "data/ui/b.PNG");
}

TEST_F(LooseFileCacheTest, AFileRenamedBetweenTwoLookupsIsFoundUnderItsNewName) {
    struct TCase {
        const char* what;
        const char* from;
        const char* to;
        const char* toLower;
        bool oldNameStillMatches;
    } cases[] = {
        {"another name", "old.png", "New.PNG", "new.png", false},
        {"another case only", "logo.png", "LOGO.png", "logo.png", true},
    };
    for (const TCase& c : cases) {
        const std::string folder = std::string("data/") + c.what;
        Make(folder + "/" + c.from);
        Age(folder);
        EXPECT_EQ(Find(folder + "/" + c.from), m_dir / (folder + "/" + c.from)) << c.what;
        std::filesystem::rename(m_dir / (folder + "/" + c.from), m_dir / (folder + "/" + c.to));
        EXPECT_EQ(Find(folder + "/" + c.from), c.oldNameStillMatches ? m_dir / (folder + "/" + c.to) : "")
            << c.what;
        EXPECT_EQ(Find(folder + "/" + c.toLower), m_dir / (folder + "/" + c.to)) << c.what;
    }
}

TEST_F(LooseFileCacheTest, AFolderReplacedByAnotherOfTheSameNameIsReadAgain) {
    Make("data/sfx/one.ogg");
    Age("data/sfx");
    EXPECT_EQ(Find("data/SFX/ONE.ogg"), m_dir / "data/sfx/one.ogg");
    std::filesystem::remove_all(m_dir / "data/sfx");
    Make("data/sfx/two.ogg");
    Age("data/sfx");
    EXPECT_EQ(Find("data/SFX/ONE.ogg"), "");
    EXPECT_EQ(Find("data/SFX/TWO.ogg"), m_dir / "data/sfx/two.ogg");
}

TEST_F(LooseFileCacheTest, MixedCaseTreesGiveTheSameAnswersFromAFreshOrAKeptListing) {
    Make("Data/Scenes/Hall/Widgets.xml");
    Make("data/scenes/hall/widgets.xml");
    Make("data/scenes/hall/only-lower.xml");
    Make("Data/scenes/HALL/Upper.XML");
    struct TCase {
        const char* relative;
        const char* expected;  // "" for no match
    } cases[] = {
        {"data/scenes/hall/widgets.xml", "data/scenes/hall/widgets.xml"},
        {"Data/Scenes/Hall/Widgets.xml", "Data/Scenes/Hall/Widgets.xml"},
        // No exact folder name: the first spelling in byte order ("Data")
        // is taken, one component at a time, and the walk stays there.
        {"DATA/SCENES/HALL/WIDGETS.XML", "Data/Scenes/Hall/Widgets.xml"},
        {"DATA/scenes/hall/only-lower.xml", ""},
        {"data/SCENES/hall/only-LOWER.xml", "data/scenes/hall/only-lower.xml"},
        {"Data/scenes/hall/upper.xml", "Data/scenes/HALL/Upper.XML"},
    };
    for (const char* round : {"fresh", "kept"}) {
        for (const TCase& c : cases)
            EXPECT_EQ(Find(c.relative), *c.expected ? m_dir / c.expected : std::string())
                << round << ": " << c.relative;
        for (const char* folder : {"Data", "data", "Data/Scenes", "Data/scenes", "data/scenes",
                                   "Data/Scenes/Hall", "Data/scenes/HALL", "data/scenes/hall"})
            Age(folder);
        Age("");
    }
}

// Changes anywhere on the way, made right after the lookups that read the
// listings (no ageing: whatever sees them must see them at once).
TEST_F(LooseFileCacheTest, ChangesOnTheWayAreSeenAtOnce) {
    namespace fs = std::filesystem;
    struct TCase {
        const char* what;
        std::function<void(const std::string& base)> change;
        std::vector<std::pair<const char*, const char*>> after;  // name -> real path below base ("" none)
    } cases[] = {
        {"a folder on the way renamed, another made in its place",
         [](const std::string& b) {
             fs::rename(b + "/data/scenes", b + "/data/old");
             WriteWholeFile(b + "/data/scenes/Hall/b.xml", "b");
         },
         {{"data/scenes/hall/a.xml", ""},
          {"data/scenes/hall/b.xml", "data/scenes/Hall/b.xml"},
          {"data/old/hall/a.xml", "data/old/hall/a.xml"}}},
        {"the first folder below the base removed and made again",
         [](const std::string& b) {
             fs::remove_all(b + "/data");
             WriteWholeFile(b + "/Data/Scenes/hall/c.xml", "c");
         },
         {{"data/scenes/hall/a.xml", ""}, {"data/scenes/hall/C.XML", "Data/Scenes/hall/c.xml"}}},
        {"an exact spelling added beside the one taken",
         [](const std::string& b) { WriteWholeFile(b + "/data/Scenes/hall/a.xml", "a2"); },
         {{"data/Scenes/hall/a.xml", "data/Scenes/hall/a.xml"},
          {"data/scenes/hall/a.xml", "data/scenes/hall/a.xml"},
          {"DATA/SCENES/hall/a.xml", "data/Scenes/hall/a.xml"}}},
        {"a file made in the deepest folder",
         [](const std::string& b) { WriteWholeFile(b + "/data/scenes/hall/New.xml", "n"); },
         {{"data/scenes/hall/new.xml", "data/scenes/hall/New.xml"}, {"data/scenes/hall/a.xml", "data/scenes/hall/a.xml"}}},
        {"a folder in the middle renamed, another of another case made in its place",
         [](const std::string& b) {
             fs::rename(b + "/data/scenes/hall", b + "/data/scenes/old");
             WriteWholeFile(b + "/data/scenes/HALL/a.xml", "a2");
             WriteWholeFile(b + "/data/scenes/Hall/a.xml", "a3");
         },
         {{"DATA/SCENES/HALL/A.XML", "data/scenes/HALL/a.xml"},
          {"data/scenes/hall/a.xml", "data/scenes/HALL/a.xml"},
          {"data/scenes/old/a.xml", "data/scenes/old/a.xml"}}},
        {"an exact spelling of a middle folder added beside the one taken",
         [](const std::string& b) { WriteWholeFile(b + "/DATA/SCENES/HALL/A.XML", "a2"); },
         {{"DATA/SCENES/HALL/A.XML", "DATA/SCENES/HALL/A.XML"}, {"data/scenes/hall/a.xml", "data/scenes/hall/a.xml"}}},
        {"a link on the way pointed elsewhere",
         [](const std::string& b) {
             WriteWholeFile(b + "/skins/two/hall/z.xml", "z");
             fs::remove(b + "/data/skin");
             fs::create_directory_symlink(b + "/skins/two", b + "/data/skin");
         },
         {{"data/skin/hall/y.xml", ""}, {"data/skin/hall/z.xml", "data/skin/hall/z.xml"}}},
        {"a folder on the way replaced by a link out of the base",
         [](const std::string& b) {
             WriteWholeFile(b + "-away/hall/a.xml", "x");
             fs::remove_all(b + "/data/scenes");
             fs::create_directory_symlink(b + "-away", b + "/data/scenes");
         },
         {{"data/scenes/hall/a.xml", ""}}},
        {"a file replaced by a link out of the base",
         [](const std::string& b) {
             WriteWholeFile(b + "-secret.xml", "x");
             fs::remove(b + "/data/scenes/hall/a.xml");
             fs::create_symlink(b + "-secret.xml", b + "/data/scenes/hall/a.xml");
         },
         {{"data/scenes/hall/a.xml", ""}}},
        {"the base itself renamed and made again",
         [](const std::string& b) {
             fs::rename(b, b + "-old");
             WriteWholeFile(b + "/data/scenes/hall/d.xml", "d");
         },
         {{"data/scenes/hall/a.xml", ""}, {"data/scenes/hall/d.xml", "data/scenes/hall/d.xml"}}},
    };
    int n = 0;
    for (const TCase& c : cases) {
        const std::string base = m_dir / ("base" + std::to_string(++n));
        WriteWholeFile(base + "/data/scenes/hall/a.xml", "a");
        WriteWholeFile(base + "/skins/one/hall/y.xml", "y");
        fs::create_directory_symlink(base + "/skins/one", base + "/data/skin");
        // Every folder on the way read and kept, and the walks of the
        // resource load's lookup remembered (the second one of each takes
        // the remembered walk).
        for (int round = 0; round < 2; ++round) {
            const std::pair<const char*, const char*> before[] = {{"DATA/SCENES/HALL/A.XML", "data/scenes/hall/a.xml"},
                                                                  {"data/scenes/hall/a.xml", "data/scenes/hall/a.xml"},
                                                                  {"data/skin/hall/y.xml", "data/skin/hall/y.xml"},
                                                                  {"data/scenes/hall/b.xml", ""}};
            for (const auto& b : before) {
                const std::string expected = *b.second ? base + "/" + b.second : std::string();
                EXPECT_EQ(Orv::OS::FindLooseFile(base, b.first), expected) << c.what;
                std::string plain, chosen;
                ASSERT_TRUE(Orv::OS::FindLooseFileAndVariant(base, b.first, plain, chosen)) << b.first;
                EXPECT_EQ(plain, expected) << c.what << ": " << b.first;
            }
        }
        c.change(base);
        // The resource load's one-walk lookup answers the same, first or second.
        for (const auto& a : c.after) {
            const std::string expected = *a.second ? base + "/" + a.second : std::string();
            std::string plain, chosen;
            if (n % 2 == 0) {
                ASSERT_TRUE(Orv::OS::FindLooseFileAndVariant(base, a.first, plain, chosen)) << a.first;
            }
            EXPECT_EQ(Orv::OS::FindLooseFile(base, a.first), expected) << c.what << ": " << a.first;
            if (n % 2 != 0) {
                ASSERT_TRUE(Orv::OS::FindLooseFileAndVariant(base, a.first, plain, chosen)) << a.first;
            }
            EXPECT_EQ(plain, expected) << c.what << ": " << a.first;
        }
    }
}

TEST_F(LooseFileCacheTest, NoNameLeavesTheBaseFolder) {
    // The base is a folder inside the temporary one; a file sits beside it.
    WriteWholeFile(m_dir / "secret.txt", "x");
    Make("base/data/a.txt");
    const std::string base = m_dir / "base";
    for (const char* name : {"../secret.txt", "..\\secret.txt", "data/../../secret.txt", "data/..",
                             "./../SECRET.TXT", "/etc/passwd", "\\etc\\passwd", "data/a.txt/../../secret.txt"})
        EXPECT_EQ(Orv::OS::FindLooseFile(base, name), "") << name;
    EXPECT_EQ(Orv::OS::FindLooseFile(base, "DATA/A.TXT"), base + "/data/a.txt");
}

// Symbolic links inside the base folder: one that points inside it is
// followed, one that points out of it (to a file or a folder, at any depth,
// directly or through a link that points back in) leads nowhere, for the
// plain lookup and the one-walk lookup of a resource load alike, from a
// fresh listing or a kept one; a base named through a link is that folder.
TEST_F(LooseFileCacheTest, LinksAreFollowedOnlyInsideTheBaseFolder) {
    namespace fs = std::filesystem;
    WriteWholeFile(m_dir / "secret.txt", "x");
    WriteWholeFile(m_dir / "secret,std,-.txt", "x");
    WriteWholeFile(m_dir / "outside/hall/scene.xml", "x");
    Make("base/data/a.txt");
    Make("base/data/logo.png");
    Make("base/data/icon.png");
    Make("base/data/badge.png");
    Make("base/data/badge,std,EN.png");
    Make("base/data/deep/inner/c.txt");
    Make("base/skins/one/hall/scene.xml");
    const std::string base = m_dir / "base";
    fs::create_symlink(base + "/data/a.txt", base + "/data/b.txt");
    fs::create_symlink("../skins/one", base + "/data/skin");
    fs::create_symlink(m_dir / "secret.txt", base + "/data/secret.txt");
    fs::create_symlink("../../secret.txt", base + "/data/relative.txt");
    fs::create_directory_symlink(m_dir / "outside", base + "/data/elsewhere");
    fs::create_directory_symlink(m_dir.Path(), base + "/data/up");
    fs::create_directory_symlink(m_dir / "outside", base + "/data/deep/inner/away");
    fs::create_directory_symlink("../../../skins", base + "/data/deep/inner/skins");
    fs::create_symlink(m_dir / "secret.txt", base + "/data/deep/inner/c,std,-.txt");
    fs::create_symlink(m_dir / "secret.txt", base + "/data/logo,std,-.png");
    fs::create_symlink("badge,std,EN.png", base + "/data/icon,std,-.png");
    fs::create_symlink(m_dir / "secret.txt", base + "/data/out.txt");
    fs::create_symlink("a.txt", base + "/data/out,std,-.txt");
    fs::create_symlink("gone.txt", base + "/data/dangling.txt");
    fs::create_symlink("loop.txt", base + "/data/loop.txt");
    fs::create_directory_symlink(base, m_dir / "named");
    struct TCase {
        const char* name;
        const char* found;   // below base, "" for nothing
        const char* chosen;  // the variant below base when it differs from found
    } cases[] = {
        {"data/b.txt", "data/b.txt", nullptr},
        {"DATA/SKIN/HALL/SCENE.XML", "data/skin/hall/scene.xml", nullptr},
        {"data/secret.txt", "", nullptr},
        {"data/relative.txt", "", nullptr},
        {"data/elsewhere/hall/scene.xml", "", nullptr},
        {"data/elsewhere", "", nullptr},
        {"data/up/base/data/a.txt", "data/up/base/data/a.txt", nullptr},
        {"data/up/secret.txt", "", nullptr},
        {"data/up", "", nullptr},
        {"data/dangling.txt", "", nullptr},
        {"data/loop.txt", "", nullptr},
        // A link as a middle folder, below real folders.
        {"data/deep/inner/away/hall/scene.xml", "", nullptr},
        {"data/deep/inner/skins/one/hall/scene.xml", "data/deep/inner/skins/one/hall/scene.xml", nullptr},
        // A variant that leads out of the folder is passed over for the
        // plain name; one that leads inside is taken.
        {"data/logo.png", "data/logo.png", nullptr},
        {"data/deep/inner/c.txt", "data/deep/inner/c.txt", nullptr},
        {"data/icon.png", "data/icon.png", "data/icon,std,-.png"},
        {"data/badge.png", "data/badge.png", "data/badge,std,EN.png"},
        // The plain name leads out, its variant inside: nothing is found,
        // though the one-walk lookup still names the variant.
        {"data/out.txt", "", "data/out,std,-.txt"},
    };
    for (const char* round : {"fresh", "kept"}) {
        for (const TCase& c : cases) {
            const std::string expected = *c.found ? base + "/" + c.found : std::string();
            EXPECT_EQ(Orv::OS::FindLooseFile(base, c.name), expected) << round << ": " << c.name;
            std::string plain, chosen;
            ASSERT_TRUE(Orv::OS::FindLooseFileAndVariant(base, c.name, plain, chosen)) << c.name;
            EXPECT_EQ(plain, expected) << round << ": " << c.name;
            EXPECT_EQ(chosen, c.chosen ? base + "/" + c.chosen : expected) << round << ": " << c.name;
        }
        for (const char* folder : {"", "base", "base/data", "base/data/deep", "base/data/deep/inner", "outside"})
            Age(folder);
    }
    // A base named through a link: what lies below it is found, through
    // that name; what leads out of the folder it names is not.
    const std::string named = m_dir / "named";
    EXPECT_EQ(Orv::OS::FindLooseFile(named, "DATA/A.TXT"), named + "/data/a.txt");
    EXPECT_EQ(Orv::OS::FindLooseFile(named, "data/secret.txt"), "");
    std::string plain, chosen;
    ASSERT_TRUE(Orv::OS::FindLooseFileAndVariant(named, "data/badge.png", plain, chosen));
    EXPECT_EQ(plain, named + "/data/badge.png");
    EXPECT_EQ(chosen, named + "/data/badge,std,EN.png");
    ASSERT_TRUE(Orv::OS::FindLooseFileAndVariant(named, "data/logo.png", plain, chosen));
    EXPECT_EQ(chosen, named + "/data/logo.png");
    // The base itself, only when it is a folder.
    EXPECT_EQ(Orv::OS::FindLooseFile(base, "./"), base);
    EXPECT_EQ(Orv::OS::FindLooseFile(m_dir / "missing", "./"), "");
    EXPECT_EQ(Orv::OS::FindLooseFile(m_dir / "missing", "data/a.txt"), "");
}

// Runs with the current folder inside a temporary folder.
class LocalizeTest : public LooseFileTest {
protected:
    void SetUp() override {
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.Path());
    }
    void TearDown() override { std::filesystem::current_path(m_old); }
    std::filesystem::path m_old;
};

TEST_F(LocalizeTest, TheFourVariantsAreTriedInOrder) {
    const char* variants[] = {"data/ui/logo,win32,EN.png", "data/ui/logo,std,EN.png",
                              "data/ui/logo,std,-.png", "data/ui/logo,-,EN.png"};
    Make("data/ui/logo.png");
    for (const char* v : variants)
        Make(v);
    for (const char* v : variants) {
        EXPECT_EQ(Orv::OS::LocalizeLooseFileName(Orv::TPathTemplate("data/ui/logo.png")), v);
        std::filesystem::remove(m_dir / v);
    }
    EXPECT_EQ(Orv::OS::LocalizeLooseFileName(Orv::TPathTemplate("data/ui/logo.png")),
              "data/ui/logo.png");
}

TEST_F(LocalizeTest, VariantsOfNamesWithoutExtensionOrInOtherCases) {
    Make("data/Sounds/Click,std,-");
    Make("data/UI/Logo,STD,en.PNG");
    Make("data/x.y/readme,-,EN");
    struct TCase {
        const char* name;
        const char* expected;
    } cases[] = {
        {"data/sounds/click", "data/sounds/click,std,-"},
        {"data\\ui\\logo.PNG", "data/ui/logo,std,EN.PNG"},
        {"data/ui/logo.png", "data/ui/logo,std,EN.png"},
        {"data/x.y/readme", "data/x.y/readme,-,EN"},
        {"data/none/file.txt", "data/none/file.txt"},
        {"plain", "plain"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Orv::OS::LocalizeLooseFileName(Orv::TPathTemplate(c.name)), c.expected) << c.name;
}

TEST_F(LocalizeTest, AVariantAddedBetweenTwoLookupsIsTaken) {
    Make("data/ui/logo.png");
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, (m_dir / "data/ui").c_str(), times, 0), 0);
    EXPECT_EQ(Orv::OS::LocalizeLooseFileName(Orv::TPathTemplate("data/ui/logo.png")), "data/ui/logo.png");
    Make("data/ui/Logo,STD,-.png");
    EXPECT_EQ(Orv::OS::LocalizeLooseFileName(Orv::TPathTemplate("data/ui/logo.png")), "data/ui/logo,std,-.png");
}

// The one-walk lookup of a resource load answers as its two lookups do.
TEST_F(LocalizeTest, TheVariantAndThePlainNameOfOneWalkAreThoseOfTheTwoLookups) {
    Make("data/ui/logo.png");
    Make("data/ui/Logo,STD,-.png");
    Make("data/UI/Alone.png");
    Make("data/Ui/Alone,-,EN.png");
    Make("data/ui/bare");
    Make("data/ui/bare,std,EN");
    Make("Top.txt");
    Make("top,-,EN.txt");
    // Names with a "," of their own, and names that only look like variants.
    Make("data/pics/a,b.png");
    Make("data/pics/A,B,std,-.png");
    Make("data/pics/c.png");
    Make("data/pics/C,x,y.png");
    Make("data/pics/d.e.png");
    Make("data/pics/D.E,-,EN.png");
    Make("data/pics/f.png");
    Make("data/pics/f.png,std,-");
    Make("data/pics/.png");
    Make("data/pics/,-,EN.png");
    Make("data/plain/g.png");
    const std::string cwd = Orv::OS::GetCurrentFolder();
    const char* names[] = {"data/ui/logo.png", "DATA/UI/LOGO.PNG", "data/ui/alone.png", "data\\ui\\bare",
                           "./data/ui/bare", "top.txt", "data/ui/missing.png", "data/none/logo.png",
                           "data/../data/ui/logo.png", "data/ui/logo.png/x", "data/ui", "data/pics/a,b.png",
                           "data/pics/c.png", "DATA/PICS/D.E.PNG", "data/pics/f.png", "data/pics/.png",
                           "data/plain/g.png"};
    // Twice: the second round takes the walks the first one remembered.
    for (int round = 0; round < 2; ++round) {
        for (const char* name : names) {
            std::string plain, chosen;
            ASSERT_TRUE(Orv::OS::FindLooseFileAndVariant(cwd, name, plain, chosen)) << name;
            const std::string expectPlain = Orv::OS::FindLooseFile(cwd, name);
            EXPECT_EQ(plain, expectPlain) << name;
            const std::string localized = Orv::OS::LocalizeLooseFileName(Orv::TPathTemplate(name));
            EXPECT_EQ(chosen, expectPlain.empty() ? "" : Orv::OS::FindLooseFile(cwd, localized)) << name;
        }
    }
    // A few by name, so that both sides above cannot be wrong together.
    struct TCase {
        const char* name;
        const char* chosen;
    } cases[] = {
        {"data/ui/logo.png", "data/ui/Logo,STD,-.png"},
        {"data/pics/a,b.png", "data/pics/A,B,std,-.png"},
        {"data/pics/c.png", "data/pics/c.png"},
        {"data/pics/d.e.png", "data/pics/D.E,-,EN.png"},
        {"data/pics/f.png", "data/pics/f.png"},
        {"data/pics/.png", "data/pics/,-,EN.png"},
        {"top.txt", "top,-,EN.txt"},
    };
    for (const TCase& c : cases) {
        std::string plain, chosen;
        ASSERT_TRUE(Orv::OS::FindLooseFileAndVariant(cwd, c.name, plain, chosen)) << c.name;
        EXPECT_EQ(chosen, cwd + "/" + c.chosen) << c.name;
    }
    // A variant made after a remembered walk to its folder is taken.
    std::string plain, chosen;
    Make("data/plain/G,std,-.png");
    ASSERT_TRUE(Orv::OS::FindLooseFileAndVariant(cwd, "data/plain/g.png", plain, chosen));
    EXPECT_EQ(chosen, cwd + "/data/plain/G,std,-.png");
    for (const char* uncovered : {"/etc/passwd", "c:data/ui/logo.png", "data/ui/", ""})
        EXPECT_FALSE(Orv::OS::FindLooseFileAndVariant(cwd, uncovered, plain, chosen)) << uncovered;
}

TEST(SafeFileName, RefusesSeparatorsParentsAndControlCharacters) {
    for (const char* good : {"Anna", "Mr. Smith", "player_1", "\xC3\xA9l\xC3\xA8ve", "a.b.c"})
        EXPECT_TRUE(Orv::OS::IsSafeFileName(good)) << good;
    for (const std::string& bad : std::vector<std::string>{"", "..", "a/b", "a\\b", "../x", "x..y", "tab\there",
                                  "line\nbreak", std::string("nul\0x", 5), "del\x7f"})
        EXPECT_FALSE(Orv::OS::IsSafeFileName(bad)) << bad;
}

// The longest name accepted is still written as "<name>.prog" through its
// temporary file on a real file system; one byte more is refused before
// any file is tried.
TEST_F(FileServicesTest, SafeFileNamesLeaveRoomForTheExtensionAndTheTemporaryFile) {
    const std::string longest(Orv::OS::kMaxSafeFileName, 'n');
    ASSERT_TRUE(Orv::OS::IsSafeFileName(longest));
    std::string error;
    EXPECT_TRUE(Orv::OS::WriteFileAtomic(m_dir / (longest + ".prog"), "saved", error)) << error;
    EXPECT_EQ(ReadWholeFile(m_dir / (longest + ".prog")), "saved");
    for (size_t length : {Orv::OS::kMaxSafeFileName + 1, size_t(250), size_t(255), size_t(300)})
        EXPECT_FALSE(Orv::OS::IsSafeFileName(std::string(length, 'n'))) << length;
    // Bytes are counted, not characters: the fewest two-byte letters whose
    // bytes are more than the longest name are refused, one fewer fit.
    std::string wide;
    while (wide.size() <= Orv::OS::kMaxSafeFileName)
        wide += "\xC3\xA9";
    EXPECT_FALSE(Orv::OS::IsSafeFileName(wide));
    EXPECT_TRUE(Orv::OS::IsSafeFileName(wide.substr(2)));
}

TEST_F(FileServicesTest, ShellOpenOnlyLogsForAScreensaverOrAProgram) {
    for (const char* name : {"saver.SCR", "./saver.scr", "my.saver.scr", "saver", "readme.txt"})
        Orv::OS::ShellOpen(name);
    EXPECT_EQ(AppLog().find("ShellOpen"), std::string::npos);
    Orv::OS::ShellOpen("saver.scr");
    Orv::OS::ShellOpen("setup.exe");
    const std::string log = AppLog();
    EXPECT_NE(log.find("ShellOpen: installing the screensaver saver.scr has no meaning"),
              std::string::npos);
    EXPECT_NE(log.find("ShellOpen: starting the program setup.exe has no meaning"),
              std::string::npos);
}

// A file written in pieces: only a committed one replaces the old file; a
// failed or abandoned one leaves the old file and no temporary file.
TEST_F(FileServicesTest, AtomicFileReplacesTheOldFileOnlyWhenCommitted) {
    const std::string path = m_dir / "game.prog";
    auto files = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_dir.Path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    WriteWholeFile(path, "old");
    {
        Orv::OS::CAtomicFile f;
        ASSERT_TRUE(f.Open(path));
        ASSERT_TRUE(f.Append("????tail", 8));
        ASSERT_TRUE(f.Append("", 0));
        ASSERT_TRUE(f.WriteAt(0, "head", 4));
        EXPECT_EQ(ReadWholeFile(path), "old");  // nothing in place before the commit
        ASSERT_TRUE(f.Commit()) << f.Error();
        EXPECT_FALSE(f.Append("x", 1));           // a committed file takes nothing more
    }
    EXPECT_EQ(ReadWholeFile(path), "headtail");
    EXPECT_EQ(files(), std::vector<std::string>{"game.prog"});

    {
        Orv::OS::CAtomicFile abandoned;
        ASSERT_TRUE(abandoned.Open(path));
        ASSERT_TRUE(abandoned.Append("new", 3));
        EXPECT_EQ(files().size(), 2u);
    }
    EXPECT_EQ(ReadWholeFile(path), "headtail");
    EXPECT_EQ(files(), std::vector<std::string>{"game.prog"});

    // A folder that does not exist: the system's reason, and every later call fails.
    Orv::OS::CAtomicFile nowhere;
    EXPECT_FALSE(nowhere.Open(m_dir / "missing/game.prog"));
    EXPECT_EQ(nowhere.Error(), std::strerror(ENOENT));
    EXPECT_FALSE(nowhere.Append("x", 1));
    EXPECT_FALSE(nowhere.Commit());
    std::string error;
    EXPECT_FALSE(Orv::OS::WriteFileAtomic(m_dir / "missing/game.prog", "x", error));
    EXPECT_EQ(error, std::strerror(ENOENT));
}

// The temporary files the writer really makes (a save's, the settings
// file's) are known by name as the files they stand for; names that only
// look alike are not: the copies a player or a backup tool makes, the
// game's own kept damaged saves, unmarked temporaries of an older version.
TEST_F(FileServicesTest, TemporaryFilesAreKnownByTheFileTheyStandFor) {
    for (const std::string target : {"Pl01.prog", "QuillmoorGame.ini"}) {
        SCOPED_TRACE(target);
        Orv::OS::CAtomicFile f;
        ASSERT_TRUE(f.Open(m_dir / target));
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_dir.Path()))
            names.push_back(e.path().filename().string());
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(Orv::OS::TemporaryFileTarget(names[0]), target) << names[0];
    }
    const struct {
        const char* name;
        const char* target;
    } cases[] = {
        {"QuillmoorGame.ini.orv-tmp-Zz9Yy8", "QuillmoorGame.ini"},
        {"Bob Smith.prog.orv-tmp-000000", "Bob Smith.prog"},
        {"x.orv-tmp-ABCDEF", "x"},
        {"QuillmoorGame.ini", ""},
        {"QuillmoorGame.ini.orv-tmp-Zz9Yy", ""},    // five letters
        {"QuillmoorGame.ini.orv-tmp-Zz9Yy8x", ""},  // seven
        {"QuillmoorGame.ini.orv-tmp-Zz-Yy8", ""},
        {"QuillmoorGame.ini.orv-tmp-Zz9Y\xc3\xa9", ""},
        {"QuillmoorGame.ini.orv-tmp-Zz9Yy8.x", ""},
        {"QuillmoorGame.ini.orv-tmpZz9Yy8", ""},
        {"QuillmoorGame.ini-orv-tmp-Zz9Yy8", ""},
        {".orv-tmp-Ab12Cd", ""},  // no name before it
        {"orv-tmp-Ab12Cd", ""},
        {"", ""},
        // Copies of a save or of the settings that a player or a tool makes.
        {"Player.prog.backup", ""},
        {"Player.prog.201224", ""},
        {"Player.prog.copy01", ""},
        {"Player2.prog.Saved1", ""},
        {"QuillmoorGame.ini.backup", ""},
        {"Player.prog.bak", ""},
        {"QuillmoorGame.ini.old", ""},
        // Damaged saves the game keeps.
        {"Player.prog.bad", ""},
        {"Player.prog.bad2", ""},
        {"Player.prog.bad100", ""},
        {"Player.prog.bad123456", ""},
        // What the writer made before its temporaries were marked.
        {"Pl01.prog.Ab12Cd", ""},
        {"QuillmoorGame.ini.Zz9Yy8", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Orv::OS::TemporaryFileTarget(c.name), c.target) << c.name;
}

} // namespace
