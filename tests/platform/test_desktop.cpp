/*
 * Checks how a web address read from a file reaches xdg-open and how a texture becomes the
 * desktop's wallpaper, with scripts in place of the real desktop programs. A test puts its input
 * into a temporary folder, calls Orv::OS::OpenUrl or Orv::SetWallpaper, then compares the
 * arguments the scripts recorded, the files written and the log lines. The wallpaper tests reuse
 * the address tests' fixture and add a null-device application that reads its resources from a
 * folder. The record and the log grow from call to call, so tests with several calls clear them or
 * look for text that names the case.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "support/FakeApplication.h"
#include "PlatformTestSupport.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "resources/ResourcePack.h"

namespace {

using OrvTest::CEnvGuard;
using OrvTest::CTempDir;
using OrvTest::ReadWholeFile;
using OrvTest::WriteWholeFile;

// Puts stand-ins for xdg-open and gsettings first on PATH. Each call
// appends its arguments to a record file: the argument count, then every
// argument, each ended by a NUL byte.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        Orv::DestroyLogFiles();
        Orv::CreateLogFiles(m_dir.Path(), "AppLog.html", "QuestLog.html");
        // The count written first lets Calls() tell where one call ends and the next begins: a
        // call with one address is recorded as "1", NUL, the address, NUL. The arguments are
        // recorded before the exit, so a run made to fail through ORV_TEST_EXIT still leaves its
        // record.
        const std::string script = "#!/bin/sh\n"
                                   "{ printf '%s\\0' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } "
                                   ">> \"$ORV_TEST_RECORD\"\n"
                                   "exit \"${ORV_TEST_EXIT:-0}\"\n";
        for (const char* name : {"xdg-open", "gsettings"}) {
            WriteWholeFile(m_dir / ("bin/" + std::string(name)), script);
            // Without the execute bit the search through PATH would pass over the script and could
            // start the real program.
            chmod((m_dir / ("bin/" + std::string(name))).c_str(), 0755);
        }
        const char* path = std::getenv("PATH");
        // The old PATH stays behind the scripts' folder because the wallpaper tests still have to
        // find ImageMagick's convert.
        m_env.Set("PATH", (m_dir / "bin") + ":" + (path ? path : "/usr/bin:/bin"));
        m_env.Set("ORV_TEST_RECORD", m_dir / "record");
        m_env.Set("XDG_DATA_HOME", m_dir / "data");
    }
    void TearDown() override { Orv::DestroyLogFiles(); }

    // The recorded calls, each as its list of arguments.
    std::vector<std::vector<std::string>> Calls() {
        // The record is read after the started programs are waited for; read sooner, it could lack
        // a call still being written.
        Orv::OS::WaitForStartedPrograms();
        // When no program ran there is no record file; that has to read as an empty string, which
        // gives an empty list of calls.
        const std::string bytes = ReadWholeFile(m_dir / "record");
        std::vector<std::string> fields;
        size_t pos = 0;
        while (pos < bytes.size()) {
            // The split relies on the NUL after every field, the last one included. Empty
            // arguments survive it as empty fields.
            const size_t end = bytes.find('\0', pos);
            fields.push_back(bytes.substr(pos, end - pos));
            pos = end + 1;
        }
        std::vector<std::vector<std::string>> calls;
        for (size_t i = 0; i < fields.size();) {
            const size_t n = std::stoul(fields[i++]);
            calls.emplace_back(fields.begin() + i, fields.begin() + i + n);
            i += n;
        }
        return calls;
    }
    // Read while the log is still open, so the checks need a line to be in the file by the time
    // the call that logged it returns.
    std::string AppLog() { return ReadWholeFile(m_dir / "AppLog.html"); }
    std::vector<std::vector<std::string>> OpenUrlFile(const std::string& content) {
        // The scripts append, so the old record goes first and the result holds this call alone.
        // Removing a file that is not there is no error.
        std::filesystem::remove(m_dir / "record");
        WriteWholeFile(m_dir / "url.txt", content);
        Orv::OS::OpenUrl(m_dir / "url.txt");
        return Calls();
    }

    // Members are destroyed in reverse order, so m_env goes before the folder its variables point
    // into.
    CTempDir m_dir;
    CEnvGuard m_env;
};

// The address is the first word of the file: blanks before it are skipped, and a blank or line end
// after it cuts off the rest. The first case uses ${IFS} where a shell would need a space, so the
// whole text stays one word and must arrive unchanged.
TEST_F(DesktopTest, OpenUrlHandsTheAddressToXdgOpenAsOneArgument) {
    struct TCase {
        std::string content;
        std::string address;
    } cases[] = {
        {"https://example.com/a;b&c$(touch${IFS}pwned)`id`|x>y", "https://example.com/a;b&c$(touch${IFS}pwned)`id`|x>y"},
        {"\n\n   \thttps://example.com/news\n", "https://example.com/news"},
        {"http://example.com/one\nrm -rf ~", "http://example.com/one"},
        {"http://example.com/a b", "http://example.com/a"},
    };
    for (const TCase& c : cases) {
        const auto calls = OpenUrlFile(c.content);
        ASSERT_EQ(calls.size(), 1u) << c.content;
        EXPECT_EQ(calls[0], (std::vector<std::string>{c.address})) << c.content;
    }
    // Had a shell run the first case, touch would have made this file, most likely in the current
    // directory, which the next check covers.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(DesktopTest, OpenUrlOpensNothingButWebAddresses) {
    for (const std::string content : {"ftp://example.com", "file:///etc/passwd", "HTTPS://EXAMPLE.COM",
                                      "example.com", "", "  \n", "-h https://example.com"}) {
        EXPECT_TRUE(OpenUrlFile(content).empty()) << content;
    }
    // A failed check above does not stop the test, so a record left by it must not count against
    // the missing file.
    std::filesystem::remove(m_dir / "record");
    Orv::OS::OpenUrl(m_dir / "no-such-file.txt");
    EXPECT_TRUE(Calls().empty());
}

TEST_F(DesktopTest, OpenUrlRefusesControlCharacters) {
    EXPECT_TRUE(OpenUrlFile(std::string("https://example.com/\x01\x1b[31m")).empty());
    EXPECT_NE(AppLog().find("OpenUrl: refused an address with control characters in " + (m_dir / "url.txt")),
              std::string::npos);
}

// Only the start of an address file is read, whatever its size: a first
// word that is not over within it (a gigabyte of zero bytes held sparse on
// disk, an address that runs on for a megabyte, blanks past the limit)
// opens nothing and says so; an address that ends within it opens, however
// much follows, and so does one that fills the limit exactly.
TEST_F(DesktopTest, OpenUrlReadsOnlyTheStartOfTheFile) {
    const size_t limit = Orv::OS::kMaxUrlFileBytes;
    const std::string filling = "https://example.com/" + std::string(limit - 20, 'a');
    struct TCase {
        const char* label;
        std::function<void(const std::string&)> make;
        std::string opened;  // empty: nothing opened, the line logged
    };
    const TCase cases[] = {
        {"a gigabyte of zero bytes",
         [](const std::string& p) {
             // resize_file needs an existing file, hence the empty one first; 1 << 30 is
             // 1073741824 bytes.
             WriteWholeFile(p, "");
             std::filesystem::resize_file(p, std::uintmax_t(1) << 30);
         },
         ""},
        {"an address running on", [](const std::string& p) { WriteWholeFile(p, "https://" + std::string(1 << 20, 'a')); }, ""},
        {"blanks past the limit",
         [&](const std::string& p) { WriteWholeFile(p, std::string(limit, '\n') + "https://example.com/"); }, ""},
        {"an address, then more",
         [](const std::string& p) { WriteWholeFile(p, "https://example.com/x\n" + std::string(1 << 20, 'z')); },
         "https://example.com/x"},
        {"an address filling the limit", [&](const std::string& p) { WriteWholeFile(p, filling); }, filling},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(m_dir / "record");
        const std::string file = m_dir / "url.txt";
        c.make(file);
        Orv::OS::OpenUrl(file);
        const auto calls = Calls();
        const std::string line = "OpenUrl: no address within the first " + std::to_string(limit) + " bytes of " +
                                 file + "; nothing opened";
        if (c.opened.empty()) {
            EXPECT_TRUE(calls.empty());
            EXPECT_NE(AppLog().find(line), std::string::npos);
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0], std::vector<std::string>{c.opened});
        }
        std::filesystem::remove(file);
        // The expected line is the same for each refused case, so without fresh logs an earlier
        // case's line could satisfy a later check.
        Orv::DestroyLogFiles();
        Orv::CreateLogFiles(m_dir.Path(), "AppLog.html", "QuestLog.html");
    }
}

// A resource pack over a folder (names as given, no variants).
class CFolderPack : public Orv::IResourcePack {
public:
    explicit CFolderPack(std::string base) : m_base(std::move(base)) {}
    void Open(const std::string&) override {}
    void GetResource(const Orv::TPathTemplate& path, Orv::TResourceBuffer& buffer, int32_t& size) override {
        // Both outputs are cleared first, so a missing file leaves size 0 and an empty buffer,
        // whatever the caller passed in.
        size = 0;
        buffer.reset();
        if (FileExists(path))
            Orv::OS::LoadFile(m_base + "/" + path.GetString(), buffer, size);
    }
    std::string GetResourceAsString(const Orv::TPathTemplate& path) override {
        return ReadWholeFile(m_base + "/" + path.GetString());
    }
    bool FileExists(const Orv::TPathTemplate& path) override {
        return std::filesystem::exists(m_base + "/" + path.GetString());
    }
    bool DirectoryExists(const Orv::TPathTemplate&) override { return false; }
    std::string LocalizeResourceName(const Orv::TPathTemplate& path) override { return path.GetString(); }
    bool ListFolders(const Orv::TPathTemplate&, std::set<std::string>&) override { return false; }
    bool ListFiles(const Orv::TPathTemplate&, std::set<std::string>&) override { return false; }

private:
    std::string m_base;
};

class WallpaperTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        std::filesystem::create_directories(m_dir / "pack/tex");
        // A real JPEG as the ".j" half of a texture, made by ImageMagick.
        const std::string cmd = "convert -size 16x8 xc:'#2050d0' 'jpg:" + (m_dir / "pack/tex/sky.j") + "'";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its picture.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        m_app.SetResourcePack(&m_pack);
        ASSERT_TRUE(m_app.HasDevice());
    }
    // The folder follows from XDG_DATA_HOME, which DesktopTest::SetUp points at m_dir / "data".
    std::string Target() { return m_dir / "data/Brackwater/QuillmoorGame/wallpaper.bmp"; }
    OrvTest::CFakeApplication m_app{irr::video::EDT_NULL};
    CFolderPack m_pack{m_dir / "pack"};
};

TEST_F(WallpaperTest, WritesTheBitmapAndAsksTheDesktopToShowIt) {
    Orv::SetWallpaper(Orv::TPathTemplate("tex/sky"));
    const std::string bmp = ReadWholeFile(Target());
    // A bitmap's file header (14 bytes) and info header (40) make 54, so a longer file holds pixel
    // data too.
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    const auto calls = Calls();
    // Further calls are allowed; the first must set picture-uri.
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"set", "org.gnome.desktop.background", "picture-uri",
                                                  "file://" + Target()}));
    EXPECT_NE(AppLog().find("Set wallpaper. Successfull."), std::string::npos);
    EXPECT_EQ(AppLog().find("[ERROR]"), std::string::npos);
}

TEST_F(WallpaperTest, AMissingTextureOnlyLogs) {
    Orv::SetWallpaper(Orv::TPathTemplate("tex/none"));
    EXPECT_NE(AppLog().find("Set wallpaper. Can't find texture tex/none.j"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Target()));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(WallpaperTest, AFailedStepIsReportedAsAFailure) {
    // The scripts now exit with 1, so the bitmap can be written while the request to the desktop
    // fails.
    m_env.Set("ORV_TEST_EXIT", "1");
    Orv::SetWallpaper(Orv::TPathTemplate("tex/sky"));
    EXPECT_NE(AppLog().find("[ERROR] "), std::string::npos);
    EXPECT_NE(AppLog().find("I can not change desktop settings."), std::string::npos);
    EXPECT_EQ(AppLog().find("Successfull"), std::string::npos);

    // A picture that does not decode never reaches the desktop.
    m_env.Set("ORV_TEST_EXIT", "0");
    std::filesystem::remove(m_dir / "record");
    // The first half may have left a bitmap and a record; both go, so that the checks below
    // concern the broken picture.
    std::filesystem::remove(Target());
    WriteWholeFile(m_dir / "pack/tex/broken.j", "not a picture at all");
    Orv::SetWallpaper(Orv::TPathTemplate("tex/broken"));
    EXPECT_NE(AppLog().find("Set wallpaper. Can't write " + Target() + " from tex/broken.j"), std::string::npos);
    EXPECT_TRUE(Calls().empty());
    // The log was not restarted, so this covers both halves of the test.
    EXPECT_EQ(AppLog().find("Successfull"), std::string::npos);
}

// The size a JPEG's header claims decides before any pixel is decoded:
// real ImageMagick pictures up to the largest side are written, one a
// little wider is refused, and so is a small picture whose frame header
// was changed to claim 16000 x 16000 (about a gigabyte of pixels).
TEST_F(WallpaperTest, APictureLargerThanTheLimitIsRefusedBeforeItIsDecoded) {
    struct TCase {
        std::string name;
        std::string size;       // ImageMagick's picture size
        uint16_t claimed = 0;   // written over both sides of the frame header when not 0
        bool written;
    };
    const std::string side = std::to_string(Orv::OS::kMaxPictureSide);
    const std::string over = std::to_string(Orv::OS::kMaxPictureSide + 1);
    // 0xFFFF is the largest side the header's 16-bit fields can hold.
    const TCase cases[] = {
        {"wide", side + "x4", 0, true},
        {"tall", "4x" + side, 0, true},
        {"wider", over + "x4", 0, false},
        {"taller", "4x" + over, 0, false},
        {"claims", "16x8", 16000, false},
        {"claims_nothing", "16x8", 0xFFFF, false},
    };
    for (const TCase& c : cases) {
        std::filesystem::remove(m_dir / "record");
        std::filesystem::remove(Target());
        const std::string file = m_dir / ("pack/tex/" + c.name + ".j");
        const std::string cmd = "convert -size " + c.size + " xc:'#2050d0' 'jpg:" + file + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        if (c.claimed != 0) {
            std::string jpeg = ReadWholeFile(file);
            // FF C0 marks a baseline frame header. Two marker bytes, two of length and one of
            // precision come before the height at sof + 5 and the width at sof + 7.
            const size_t sof = jpeg.find("\xFF\xC0");
            ASSERT_NE(sof, std::string::npos);
            ASSERT_LT(sof + 9, jpeg.size());
            for (size_t at : {sof + 5, sof + 7}) {
                // JPEG stores the high byte first: 16000 is 0x3E80, written as 3E 80.
                jpeg[at] = char(c.claimed >> 8);
                jpeg[at + 1] = char(c.claimed & 0xFF);
            }
            WriteWholeFile(file, jpeg);
        }
        Orv::SetWallpaper(Orv::TPathTemplate("tex/" + c.name));
        EXPECT_EQ(std::filesystem::exists(Target()), c.written) << c.name;
        EXPECT_EQ(Calls().empty(), !c.written) << c.name;
        if (!c.written) {
            // The line says it was the size, and which.
            std::string claimed = c.claimed != 0 ? std::to_string(c.claimed) + "x" + std::to_string(c.claimed) : c.size;
            claimed.replace(claimed.find('x'), 1, " x ");
            // The log runs on through all the cases, but the line names the texture, so another
            // case's refusal cannot match.
            EXPECT_NE(AppLog().find("Set wallpaper. Can't write " + Target() + " from tex/" + c.name +
                                    ".j: its size " + claimed + " is not within 1 to " + side + " pixels a side"),
                      std::string::npos)
                << c.name << "\n" << AppLog();
        }
    }
}

// A plain TEST, with no fake application alive: the texture lookup has to fail with the usual log
// line. It makes its own logs and closes them before reading.
TEST(WallpaperWithoutApplication, OnlyLogs) {
    CTempDir dir;
    Orv::DestroyLogFiles();
    Orv::CreateLogFiles(dir.Path(), "AppLog.html", "QuestLog.html");
    Orv::SetWallpaper(Orv::TPathTemplate("tex/sky"));
    Orv::DestroyLogFiles();
    EXPECT_NE(ReadWholeFile(dir / "AppLog.html").find("Set wallpaper. Can't find texture tex/sky.j"),
              std::string::npos);
}

} // namespace
