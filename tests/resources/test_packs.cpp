// The file-system pack and the smart pack over loose files and an archive.
#include "ResourceTestSupport.h"
#include "resources/ResourceArchive.h"

using namespace OrvTest;
using Orv::Internal::CFileSystemResourcePack;
using Orv::Internal::CSmartResourcePack;

namespace {

// Checks the file-system pack alone and then the smart pack, which asks loose files first and the
// archive second. Loose writes below the fixture's folder, which is the base of both packs, so its
// paths carry "data/". Packed writes below "src" without that prefix, and Smart packs that folder
// into data/resources.bin, so files meant for the archive must be written before Smart is called.
// Both kinds are then asked for as "data/...".
const std::string kBom = "\xEF\xBB\xBF";

class PackTest : public CResourceTest {
protected:
    void Loose(const std::string& relative, const std::string& bytes) { WriteWholeFile(m_dir / relative, bytes); }
    void Packed(const std::string& relative, const std::string& bytes) {
        WriteWholeFile(m_dir / "src" / relative, bytes);
    }
    // The smart pack over the temp folder and its packed archive.
    std::unique_ptr<CSmartResourcePack> Smart() {
        const fs::path out = m_dir / "data" / "resources.bin";
        // The pack tool gets an existing folder even when a test has written no packed files.
        fs::create_directories(m_dir / "src");
        // ASSERT_EQ cannot be used here, as it returns without a value and this method returns a
        // pointer.
        EXPECT_EQ(RunPackTool(m_dir / "src", out), 0);
        return std::make_unique<CSmartResourcePack>(m_dir.string(), out.string());
    }
    // Taking the interface lets this one reader serve the file-system pack, the smart pack and the
    // pack from CreateResourcePack.
    static std::string Get(Orv::IResourcePack& pack, const std::string& path, int32_t* sizeOut = nullptr) {
        Orv::TResourceBuffer buf;
        int32_t size = -1;
        pack.GetResource(path, buf, size);
        if (sizeOut)
            *sizeOut = size;
        return buf && size > 0 ? std::string(buf.get(), static_cast<size_t>(size)) : std::string();
    }
};

// The folders on disk have mixed case and are asked for in lower case. The path that starts with
// "../" leads back into the existing data folder, so it is refused for leaving the base and not
// because its target is missing.
TEST_F(PackTest, FileSystemPackFindsLooseFilesWhateverTheirCase) {
    Loose("data/Locations/KESTRA/Items.xml", "<Items/>");
    CFileSystemResourcePack pack(m_dir.string());
    EXPECT_TRUE(HasInfo("File System Resource Pack: base=" + m_dir.string()));
    EXPECT_EQ(Get(pack, "data/locations/kestra/items.xml"), "<Items/>");
    EXPECT_EQ(Get(pack, "/data/locations/kestra/items.xml"), "<Items/>"); // base + "/x" is base/x
    EXPECT_TRUE(pack.FileExists("data/locations/kestra/items.xml"));
    // Files and folders both exist for both questions.
    EXPECT_TRUE(pack.FileExists("data/locations/kestra"));
    EXPECT_TRUE(pack.DirectoryExists("data/locations/kestra"));
    EXPECT_TRUE(pack.DirectoryExists("data/locations/kestra/items.xml"));
    EXPECT_FALSE(pack.FileExists("data/locations/none.xml"));
    // Nothing outside the base folder.
    EXPECT_FALSE(pack.FileExists("../" + m_dir.filename().string() + "/data"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PackTest, MissingLooseFileIsSilentAndFreesTheBuffer) {
    CFileSystemResourcePack pack(m_dir.string());
    // The buffer and the size start with leftovers, so the checks below prove that a miss clears
    // both.
    Orv::TResourceBuffer buf(new char[4]);
    int32_t size = 7;
    pack.GetResource("data/none.xml", buf, size);
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(buf);
    EXPECT_EQ(pack.GetResourceAsString("data/none.xml"), "");
    EXPECT_TRUE(Errors().empty());
}

// The same folder exists on disk and in the archive, so neither side can give a folder's content
// in place of a file's.
TEST_F(PackTest, FolderPathGivesAnEmptyResult) {
    Loose("data/locations/kestra/items.xml", "x");
    Packed("locations/kestra/items.xml", "x");
    auto pack = Smart();
    int32_t size = -1;
    EXPECT_EQ(Get(*pack, "data/locations/kestra", &size), "");
    EXPECT_EQ(size, 0);
    EXPECT_EQ(pack->GetResourceAsString("data/locations"), "");
    EXPECT_FALSE(Errors().empty()); // the loose read and the archive both say why
}

TEST_F(PackTest, LooseFileWinsOverTheArchive) {
    Packed("ui/a.txt", "packed");
    Packed("ui/empty.txt", "packed, not empty");
    Packed("ui/only-packed.txt", "from the archive");
    Loose("data/ui/a.txt", "loose");
    Loose("data/ui/empty.txt", "");
    auto pack = Smart();
    // Cleared after the packs were built, so the checks below see only the lines of the reads.
    ClearLog();

    EXPECT_EQ(Get(*pack, "data/ui/a.txt"), "loose");
    EXPECT_TRUE(Errors().empty()); // the archive was not asked
    // An empty loose file cannot hide a packed one: its size of 0 sends the read on to the
    // archive.
    EXPECT_EQ(Get(*pack, "data/ui/empty.txt"), "packed, not empty"); // size 0 counts as missing
    EXPECT_EQ(pack->GetResourceAsString("data/ui/empty.txt"), "packed, not empty");
    EXPECT_EQ(Get(*pack, "data/ui/only-packed.txt"), "from the archive");
    EXPECT_EQ(pack->GetResourceAsString("data/ui/a.txt"), "loose");

    ClearLog();
    int32_t size = -1;
    EXPECT_EQ(Get(*pack, "data/ui/none.txt", &size), "");
    EXPECT_EQ(size, 0);
    // A name that neither side has gives one line, from the archive; the miss on disk stays
    // silent.
    EXPECT_EQ(Errors(), std::vector<std::string>{"ResPack::GetResource: File entry not found - data/ui/none.txt"});
}

TEST_F(PackTest, ExistenceAndListingsAreTheUnion) {
    Packed("ui/packed.txt", "p");
    Packed("ui/both.txt", "p");
    Packed("ui/packed-folder/x.txt", "p");
    Loose("data/ui/loose.txt", "l");
    Loose("data/ui/both.txt", "l");
    Loose("data/ui/Loose-Folder/x.txt", "l");
    Loose("data/onlyloose/x.txt", "l");
    auto pack = Smart();

    EXPECT_TRUE(pack->FileExists("data/ui/packed.txt"));
    EXPECT_TRUE(pack->FileExists("data/ui/loose.txt"));
    EXPECT_TRUE(pack->DirectoryExists("data/ui/packed-folder"));
    EXPECT_TRUE(pack->DirectoryExists("data/ui/loose-folder"));
    EXPECT_FALSE(pack->FileExists("data/ui/none.txt"));

    // The seeded "keep" must survive, as listings add to the caller's set and do not clear it.
    // both.txt is on both sides and appears once because the result is a set.
    std::set<std::string> names{"keep"};
    EXPECT_TRUE(pack->ListFiles("data/ui", names));
    EXPECT_EQ(names, (std::set<std::string>{"both.txt", "keep", "loose.txt", "packed.txt"}));
    names.clear();
    EXPECT_TRUE(pack->ListFolders("data/ui", names));
    // Loose-Folder comes back in lower case, which lets names from disk and from the archive fall
    // together.
    EXPECT_EQ(names, (std::set<std::string>{"loose-folder", "packed-folder"}));
    names.clear();
    // One side knowing the folder is enough for true; the archive has no "onlyloose".
    EXPECT_TRUE(pack->ListFiles("data/onlyloose", names));
    EXPECT_EQ(names, std::set<std::string>{"x.txt"});
    names = {"keep"};
    // False means neither side knows the folder, and the set is left as it was.
    EXPECT_FALSE(pack->ListFiles("data/nowhere", names));
    EXPECT_FALSE(pack->ListFolders("data/nowhere", names));
    EXPECT_EQ(names, std::set<std::string>{"keep"});
}

TEST_F(PackTest, ByteOrderMarkRules) {
    // The mark is removed only from the start of a text and only when something follows it: 6
    // bytes become "abc", while a file of just the 3 mark bytes is returned whole.
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"bom-abc.txt", kBom + "abc", "abc"},
        {"bom-only.txt", kBom, kBom},                       // exactly 3 bytes: kept
        {"bom-middle.txt", "ab" + kBom + "c", "ab" + kBom + "c"},
        {"plain.txt", "abc", "abc"},
    };
    for (const auto& c : cases) {
        Loose(std::string("data/loose/") + c.name, c.bytes);
        Packed(std::string("packed/") + c.name, c.bytes);
    }
    auto pack = Smart();
    for (const auto& c : cases) {
        // Each case is read once from disk and once from the archive, since both must follow the
        // same text rules.
        for (const std::string folder : {"data/loose/", "data/packed/"}) {
            EXPECT_EQ(pack->GetResourceAsString(folder + c.name), c.text) << folder << c.name;
            // Raw reads keep the mark, so their size still matches the stored data.
            EXPECT_EQ(Get(*pack, folder + c.name), c.bytes) << folder << c.name; // never stripped
        }
    }
}

// None of the plain names exist on disk, so every read has to fall back to a variant. y has both a
// win32 and a std variant, and win32 wins because it is tried first.
TEST_F(PackTest, LooseLocalisedVariants) {
    Loose("data/ui/x,std,EN.png", "x-std");
    Loose("data/ui/y,win32,EN.png", "y-win32");
    Loose("data/ui/y,std,EN.png", "y-std");
    Loose("data/ui/z,std,-.png", "z-any");
    Loose("data/ui/w,-,EN.png", "w-edition");
    Loose("data/ui/readme,std,EN", "no extension");
    auto pack = Smart();

    EXPECT_EQ(Get(*pack, "data/ui/x.png"), "x-std");
    EXPECT_EQ(Get(*pack, "data/ui/y.png"), "y-win32");
    EXPECT_EQ(Get(*pack, "data/ui/z.png"), "z-any");
    EXPECT_EQ(Get(*pack, "data/ui/w.png"), "w-edition");
    EXPECT_EQ(Get(*pack, "data/ui/readme"), "no extension");
    // The name of the variant that was found is returned in full, with the edition in upper case
    // as on disk.
    EXPECT_EQ(pack->LocalizeResourceName("data/ui/y.png"), "data/ui/y,win32,EN.png");
    // Existence uses the plain name for loose files.
    EXPECT_FALSE(pack->FileExists("data/ui/x.png"));
}

TEST_F(PackTest, ArchiveVariantAnswersExistenceThroughTheSmartPack) {
    Packed("ui/v,std,en.png", "v-packed");
    auto pack = Smart();
    // Existence differs between the two sides: a variant in the archive counts for the plain name,
    // while a loose variant does not.
    EXPECT_TRUE(pack->FileExists("data/ui/v.png"));
    EXPECT_EQ(Get(*pack, "data/ui/v.png"), "v-packed");
}

TEST_F(PackTest, CreateResourcePackUsesTheApplicationsFolder) {
    Loose("data/a.txt", "loose a");
    Packed("b.txt", "packed b");
    fs::create_directories(m_dir / "src");
    ASSERT_EQ(RunPackTool(m_dir / "src", m_dir / "data" / "resources.bin"), 0);
    CFakeApplication app;
    app.currentDir = m_dir.string();
    // The process now stands in another folder, so "data/a.txt" is found only if the base comes
    // from the application's currentDir.
    fs::current_path(m_oldCwd); // the pack's base is what the application answers
    auto pack = Orv::CreateResourcePack((m_dir / "data" / "resources.bin").string());
    EXPECT_EQ(Get(*pack, "data/a.txt"), "loose a");
    EXPECT_EQ(Get(*pack, "data/b.txt"), "packed b");
    fs::current_path(m_dir);
}

// The order of the candidates is fixed: platform with edition, std with edition, std with "-",
// then "-" with edition. In the third case backslashes become slashes, the dot in folder "a.b" is
// not taken for an extension, and only the last dot of the file name splits, giving "c.tar" and
// ".gz". A name without a dot gets the suffix at its end.
TEST(LocalizedCandidates, SplitsStemExtensionAndFolder) {
    const struct {
        const char* name;
        std::array<const char*, 4> expected;
    } cases[] = {
        {"data/fonts/arial.fnt",
         {"data/fonts/arial,win32,en.fnt", "data/fonts/arial,std,en.fnt", "data/fonts/arial,std,-.fnt",
          "data/fonts/arial,-,en.fnt"}},
        {"readme", {"readme,win32,en", "readme,std,en", "readme,std,-", "readme,-,en"}},
        {"data\\a.b\\c.tar.gz",
         {"data/a.b/c.tar,win32,en.gz", "data/a.b/c.tar,std,en.gz", "data/a.b/c.tar,std,-.gz", "data/a.b/c.tar,-,en.gz"}},
        {"x:pic.png", {"x:pic,win32,en.png", "x:pic,std,en.png", "x:pic,std,-.png", "x:pic,-,en.png"}},
    };
    for (const auto& c : cases) {
        const auto got = Orv::Internal::MakeLocalizedCandidates(c.name, "win32", "en");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(got.candidates[i], c.expected[i]) << c.name;
    }
}

} // namespace
