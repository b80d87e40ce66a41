// The archive pack over archives written by tools/pack-resources.
#include <random>

#include "ResourceTestSupport.h"
#include "resources/ResourceArchive.h"

using namespace OrvTest;
using Orv::Internal::CResourcePack;

namespace {

class ArchiveTest : public CResourceTest {
protected:
    // Packs the folder "src" of the temp folder into data/resources.bin.
    std::unique_ptr<CResourcePack> Pack() {
        // The tool packs what is in the source folder at this moment, so every Put has to come
        // before Pack.
        const fs::path out = m_dir / "data" / "resources.bin";
        fs::create_directories(out.parent_path());
        // Not fatal, because a fatal check cannot be used in a function that returns a value. If
        // the tool fails, the pack is still built and the test's later checks fail.
        EXPECT_EQ(RunPackTool(m_dir / "src", out), 0);
        return std::make_unique<CResourcePack>(out.string());
    }
    // Names keep their case on disk; lower-casing is left to the tool and the pack.
    void Put(const std::string& relative, const std::string& bytes) { WriteWholeFile(m_dir / "src" / relative, bytes); }
    // Returns an empty string for a missing entry as well as for an empty one. The size starts at
    // -1, so a caller who asks for it can see whether the pack set it.
    static std::string Get(CResourcePack& pack, const std::string& path, int32_t* sizeOut = nullptr) {
        Orv::TResourceBuffer buf;
        int32_t size = -1;
        pack.GetResource(path, buf, size);
        if (sizeOut)
            *sizeOut = size;
        return buf && size > 0 ? std::string(buf.get(), static_cast<size_t>(size)) : std::string();
    }
};

// Repeats one short line with a number that changes, then cuts the text to exactly n bytes. The
// repetition makes the tool choose compression.
std::string Compressible(size_t n) {
    std::string s;
    while (s.size() < n)
        s += "<Widget name=\"w" + std::to_string(s.size() % 97) + "\" x=\"1\"/>\n";
    s.resize(n);
    return s;
}

// The generator's sequence is fixed by the standard, so a seed gives the same bytes everywhere.
// Such bytes do not shrink, which makes the tool store them raw.
std::string Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

TEST_F(ArchiveTest, RoundTripsAFolderTree) {
    // Mixed-case names on disk, compressible and incompressible files, empty files.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Readme.TXT", "hello"},
        {"empty.bin", ""},
        {"Locations/KESTRA/items.xml", Compressible(50000)},
        {"Locations/KESTRA/Tex/noise.png", Noise(3000, 1)},
        {"Locations/Misc/a/b/c/d/e/f/g/h/deep.txt", "level 10"},
        {"fonts/arial,std,EN.fnt", Compressible(700)},
    };
    for (const auto& [path, bytes] : files)
        Put(path, bytes);
    auto pack = Pack();
    ASSERT_TRUE(pack->IsOpen());

    for (const auto& [path, bytes] : files) {
        int32_t size = -1;
        // Asks with the names as written on disk, capitals included, below the "data/" prefix that
        // stands for the archive's root.
        EXPECT_EQ(Get(*pack, "data/" + path, &size), bytes) << path;
        EXPECT_EQ(size, static_cast<int32_t>(bytes.size())) << path;
    }
    // The tool chose per file: text compressed, noise stored raw.
    const auto* xml = pack->FindEntry("locations/kestra/items.xml");
    const auto* noise = pack->FindEntry("locations/kestra/tex/noise.png");
    ASSERT_TRUE(xml && noise);
    EXPECT_TRUE(xml->compressed);
    EXPECT_LT(xml->storedSize, 50000u);
    EXPECT_FALSE(noise->compressed);
    // Stored raw, the entry takes exactly its own 3000 bytes, with no header added.
    EXPECT_EQ(noise->storedSize, 3000u);

    EXPECT_TRUE(HasInfo("[ResPack] Folder entries loaded successfully"));
    EXPECT_TRUE(HasInfo("[ResPack] Respack opened successfully"));
    EXPECT_TRUE(HasInfo("ResPack Localization: Edition=std; Lang=EN"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ArchiveTest, LooksUpByLowerCasedPartsBelowData) {
    Put("locations/x.xml", "X");
    Put("data/x.xml", "inner");
    auto pack = Pack();

    // One leading "data" is dropped and the rest is walked part by part from the root. So
    // "data/data/x.xml" finds the file in the inner folder, while "data/x.xml" looks for x.xml in
    // the root, where there is none. A leading, doubled or trailing slash leaves an empty part
    // that matches nothing.
    const struct {
        const char* request;
        const char* expected; // nullptr: not found
    } cases[] = {
        {"data/locations/x.xml", "X"},
        {"locations/x.xml", "X"},
        {"DATA/Locations/X.XML", "X"},
        {"data\\locations\\x.xml", "X"},
        {"locations/x.xml/y", "X"},  // the walk stops at the file
        {"/data/locations/x.xml", nullptr},
        {"data//locations/x.xml", nullptr},
        {"data/locations/", nullptr},
        {"data/data/x.xml", "inner"},  // "data" only dropped once
        {"data/x.xml", nullptr},
        {"locations", nullptr},        // a folder is no entry
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // Each request starts with an empty log, so the error lists compared below belong to it
        // alone.
        ClearLog();
        const std::string got = Get(*pack, c.request);
        if (c.expected) {
            EXPECT_EQ(got, c.expected) << c.request;
            EXPECT_TRUE(pack->FileExists(c.request)) << c.request;
            EXPECT_TRUE(Errors().empty()) << c.request;
        } else {
            EXPECT_EQ(got, "") << c.request;
            EXPECT_FALSE(pack->FileExists(c.request)) << c.request;
            // Exactly one line for the read and none for FileExists, which was asked just before.
            // The message shows the path as TPathTemplate writes it, so the expected text is built
            // the same way.
            EXPECT_EQ(Errors(), std::vector<std::string>{std::string("ResPack::GetResource: File entry not found - ") +
                                                          Orv::TPathTemplate(c.request).GetString()})
                << c.request;
        }
    }
}

TEST_F(ArchiveTest, FoldersExistAndList) {
    Put("locations/kestra/items.xml", "i");
    Put("locations/kestra/scene.xml", "s");
    Put("locations/misc/x.xml", "x");
    Put("fonts/a.fnt", "f");
    Put("top.txt", "t");
    auto pack = Pack();

    EXPECT_TRUE(pack->DirectoryExists("data"));
    EXPECT_TRUE(pack->DirectoryExists("data/Locations/KESTRA"));
    EXPECT_TRUE(pack->DirectoryExists("data/locations/kestra/items.xml")); // ends in the file's folder
    EXPECT_FALSE(pack->FileExists("data/locations/kestra"));
    EXPECT_FALSE(pack->DirectoryExists("data/nothing"));

    // A listing adds to the set and does not clear it, so "keep" must still be there afterwards.
    std::set<std::string> names{"keep"};
    EXPECT_TRUE(pack->ListFolders("data", names));
    EXPECT_EQ(names, (std::set<std::string>{"fonts", "keep", "locations"}));
    names.clear();
    EXPECT_TRUE(pack->ListFiles("data", names));
    // Only files directly in the folder are listed, not those in folders below it.
    EXPECT_EQ(names, std::set<std::string>{"top.txt"});
    names.clear();
    EXPECT_TRUE(pack->ListFiles("data/locations/kestra", names));
    EXPECT_EQ(names, (std::set<std::string>{"items.xml", "scene.xml"}));
    names = {"keep"};
    // An unknown folder returns false and leaves the caller's set as it was.
    EXPECT_FALSE(pack->ListFolders("data/nothing", names));
    EXPECT_FALSE(pack->ListFiles("data/nothing", names));
    EXPECT_EQ(names, std::set<std::string>{"keep"});
}

TEST_F(ArchiveTest, EmptyEntryGivesTerminatedOneByteBuffer) {
    Put("empty.txt", "");
    auto pack = Pack();
    Orv::TResourceBuffer buf;
    int32_t size = -1;
    pack->GetResource("data/empty.txt", buf, size);
    EXPECT_EQ(size, 0);
    // Size 0 with a buffer means an entry that is there but empty. The buffer holds just the
    // terminating zero, so the content can still be read as a string.
    ASSERT_TRUE(buf);
    EXPECT_EQ(buf[0], 0);
    EXPECT_TRUE(pack->FileExists("data/empty.txt"));
    EXPECT_EQ(pack->GetResourceAsString("data/empty.txt"), "");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ArchiveTest, EveryEntryIsTerminated) {
    Put("a.xml", Compressible(5000));
    Put("b.bin", Noise(100, 2));
    auto pack = Pack();
    for (const char* name : {"a.xml", "b.bin"}) {
        Orv::TResourceBuffer buf;
        int32_t size = 0;
        pack->GetResource(name, buf, size);
        ASSERT_GT(size, 0);
        // The zero stands one byte past the reported size, so the buffer is one byte longer than
        // the entry. The two files cover a compressed and a raw entry.
        EXPECT_EQ(buf[size], 0) << name;
    }
}

TEST_F(ArchiveTest, LocalisedCandidatesInOrderWithLogLines) {
    // Each request finds only the variants written for it; the most specific one wins.
    Put("ui/a,win32,en.png", "a-win32");
    Put("ui/a,std,en.png", "a-std");
    Put("ui/b,std,en.png", "b-std");
    Put("ui/b,std,-.png", "b-any");
    Put("ui/c,std,-.png", "c-any");
    Put("ui/c,-,en.png", "c-edition");
    Put("ui/d,-,en.png", "d-edition");
    Put("ui/readme,std,en", "no extension");
    Put("ui/e.png", "plain");
    auto pack = Pack();

    // The order tried is edition with language, edition with any language, then any edition with
    // the language. For a.png win32 goes before std; c.png has both of the weaker forms, and the
    // edition wins. A name without an extension gets the suffix at its end. If no variant exists,
    // the plain name is used and nothing is logged.
    const struct {
        const char* request;
        const char* bytes;
        const char* line; // nullptr: no localisation line
    } cases[] = {
        {"data/ui/a.png", "a-win32", "ResPack::LocalizeResourceName - changed EDITION.LNG data/ui/a,win32,en.png"},
        {"data/ui/b.png", "b-std", "ResPack::LocalizeResourceName - changed EDITION.LNG data/ui/b,std,en.png"},
        {"data/ui/c.png", "c-any", "ResPack::LocalizeResourceName - changed EDITION.* data/ui/c,std,-.png"},
        {"data/ui/d.png", "d-edition", "ResPack::LocalizeResourceName - changed *.LNG data/ui/d,-,en.png"},
        {"data/ui/readme", "no extension", "ResPack::LocalizeResourceName - changed EDITION.LNG data/ui/readme,std,en"},
        {"data/ui/e.png", "plain", nullptr},
    };
    for (const auto& c : cases) {
        ClearLog();
        EXPECT_EQ(Get(*pack, c.request), c.bytes) << c.request;
        EXPECT_TRUE(pack->FileExists(c.request)) << c.request;
        const auto infos = Infos();
        const bool logged = std::find(infos.begin(), infos.end(), c.line ? c.line : "") != infos.end();
        EXPECT_EQ(logged, c.line != nullptr) << c.request;
    }
    // Upper-case language codes are not archive names.
    EXPECT_EQ(pack->LocalizeResourceName("data/ui/zz.png"), "data/ui/zz.png");
}

// An entry's declared size is held to what its stored stream can decode
// to. The tool's archive of 2 MiB of zero bytes (near LZMA's best ratio)
// reads back whole, and so does the entry claiming all its stream could
// hold; one byte more, or the 2^31 - 2 bytes a record can claim, is refused
// before the size is allocated (an 80 KB archive could otherwise cost
// gigabytes).
TEST_F(ArchiveTest, ADeclaredSizeBeyondWhatTheStreamCanHoldIsRefused) {
    // Two MiB of one byte value, to get a stream that unpacks to very many times its stored size.
    const std::string zeros(2u << 20, '\0');
    Put("zeros.bin", zeros);
    const fs::path out = m_dir / "data" / "resources.bin";
    ASSERT_EQ(RunPackTool(m_dir / "src", out), 0);
    const std::string packed = ReadWholeFile(out);
    // The record: name, then offset, stored size and size.
    const uint32_t indexPos = static_cast<uint8_t>(packed[0]) | static_cast<uint8_t>(packed[1]) << 8 |
                              static_cast<uint8_t>(packed[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(packed[3])) << 24;
    // A name is stored behind its length, here 9. The search starts at the index, so the packed
    // data before it cannot give a false match.
    const size_t record = packed.find("\x09zeros.bin", indexPos);
    ASSERT_NE(record, std::string::npos);
    uint32_t stored = 0;
    // One length byte, nine of the name and four of the offset come first, so the stored size is
    // at 14 and the declared size at 18.
    std::memcpy(&stored, packed.data() + record + 14, 4);  // little-endian, as this machine
    ASSERT_GT(stored, CResourcePack::LZMA_HEADER_SIZE);
    const uint64_t most = (stored - CResourcePack::LZMA_HEADER_SIZE) * CResourcePack::LZMA_MAX_RATIO;
    // These two checks keep the four cases apart: the limit must be above the true size and below
    // the largest size tried, or two of them would test the same thing.
    ASSERT_GT(most, zeros.size());
    ASSERT_LT(most, uint64_t(0x7FFFFFFE));

    const struct {
        uint64_t declared;
        bool read;
    } cases[] = {{zeros.size(), true}, {most, true}, {most + 1, false}, {0x7FFFFFFE, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declared);
        // Each case patches a fresh copy of the untouched archive, so no earlier size is carried
        // over.
        std::string bytes = packed;
        const uint32_t size = static_cast<uint32_t>(c.declared);
        std::memcpy(&bytes[record + 18], &size, 4);
        WriteWholeFile(out, bytes);
        ClearLog();
        CResourcePack pack(out.string());
        // The archive as a whole still opens; the declared size is judged when the entry is read.
        ASSERT_TRUE(pack.IsOpen());
        Orv::TResourceBuffer buf;
        int32_t got = -1;
        pack.GetResource("data/zeros.bin", buf, got);
        if (c.read) {
            ASSERT_TRUE(buf);
            // Where the declared size is larger than the content, the size reported is what was
            // actually decoded.
            EXPECT_EQ(got, static_cast<int32_t>(zeros.size()));
            EXPECT_EQ(std::string(buf.get(), zeros.size()), zeros);
            EXPECT_TRUE(Errors().empty());
        } else {
            EXPECT_FALSE(buf);
            EXPECT_EQ(got, 0);
            EXPECT_EQ(Errors(), std::vector<std::string>{"ResPack::GetResource: Broken entry (size beyond what its "
                                                         "stored bytes can decode to) - data/zeros.bin"});
        }
    }
}

TEST_F(ArchiveTest, ToolRefusesNamesDifferingOnlyInCase) {
    // Needs a file system that tells case apart, or the second file would replace the first. The
    // archive lower-cases its names, so these two would become one entry.
    Put("A.txt", "1");
    Put("a.txt", "2");
    EXPECT_NE(RunPackTool(m_dir / "src", m_dir / "out.bin"), 0);
    EXPECT_FALSE(fs::exists(m_dir / "out.bin"));
}

TEST_F(ArchiveTest, ToolRefusesNestingDeeperThanTenLevels) {
    // Eleven folders; the round trip above packs a file below ten, which is the limit. A refusal
    // also leaves no output file behind.
    Put("1/2/3/4/5/6/7/8/9/10/11/x.txt", "too deep");
    EXPECT_NE(RunPackTool(m_dir / "src", m_dir / "out.bin"), 0);
    EXPECT_FALSE(fs::exists(m_dir / "out.bin"));
}

TEST_F(ArchiveTest, MissingArchiveLeavesAnEmptyPack) {
    CResourcePack pack((m_dir / "data" / "none.bin").string());
    EXPECT_FALSE(pack.IsOpen());
    EXPECT_EQ(Errors().front(), "Can't open pack " + (m_dir / "data" / "none.bin").string());
    // A pack that failed to open can still be asked: reads give nothing and folders do not exist.
    EXPECT_EQ(Get(pack, "data/x.xml"), "");
    EXPECT_FALSE(pack.DirectoryExists("data/locations"));

    // Open again once the file is there.
    Put("x.xml", "late");
    ASSERT_EQ(RunPackTool(m_dir / "src", m_dir / "data" / "none.bin"), 0);
    // The same object can be opened later and then serves the new file.
    pack.Open((m_dir / "data" / "none.bin").string());
    EXPECT_EQ(Get(pack, "data/x.xml"), "late");
}

TEST_F(ArchiveTest, FolderInPlaceOfTheArchiveCannotBeOpened) {
    // On Linux a folder can be opened for reading and only the read fails, so a successful open
    // call alone does not prove that there is an archive.
    fs::create_directories(m_dir / "data" / "resources.bin");
    const std::string path = (m_dir / "data" / "resources.bin").string();
    CResourcePack pack(path);
    EXPECT_FALSE(pack.IsOpen());
    EXPECT_EQ(Errors(), std::vector<std::string>{"Can't open pack " + path});
}

} // namespace

// The first bytes of an entry are its first bytes, whether it is stored or
// packed, and however many are asked for; the loose file of the smart pack
// comes first, as for whole reads. Nothing is logged: a reader of headers
// reads the whole resource when the head does not do.
TEST_F(ArchiveTest, TheHeadOfAnEntryIsItsFirstBytes) {
    const std::string packed = Compressible(300000);
    const std::string stored = Noise(5000, 7);
    Put("ui/packed.xml", packed);
    Put("ui/stored.bin", stored);
    Put("ui/tiny.txt", "abc");
    std::unique_ptr<CResourcePack> pack = Pack();
    // Makes sure that both ways of storing an entry are really covered by the cases below.
    ASSERT_TRUE(pack->FindEntry("data/ui/packed.xml")->compressed);
    ASSERT_FALSE(pack->FindEntry("data/ui/stored.bin")->compressed);
    const struct {
        const char* path;
        const std::string* whole;
        uint32_t asked;
    } cases[] = {{"data/ui/packed.xml", &packed, 24},      {"data/ui/packed.xml", &packed, 4096},
                 {"data/ui/stored.bin", &stored, 24},      {"data/ui/stored.bin", &stored, 4096},
                 {"data/ui/stored.bin", &stored, 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.asked));
        Orv::TResourceBuffer head;
        int32_t size = -1;
        pack->GetResourceHead(c.path, c.asked, head, size);
        // Asking for more than the entry holds gives the whole entry: 100000 bytes asked of 5000
        // return 5000.
        const size_t expected = std::min<size_t>(c.asked, c.whole->size());
        ASSERT_EQ(int32_t(expected), size);
        EXPECT_EQ(c.whole->substr(0, expected), std::string(head.get(), expected));
        // The head is closed by a zero too, directly behind the bytes returned.
        EXPECT_EQ(0, head[size]);
    }
    Orv::TResourceBuffer head;
    int32_t size = -1;
    pack->GetResourceHead("data/ui/tiny.txt", 4096, head, size);
    EXPECT_EQ(std::string("abc"), std::string(head.get(), size_t(size)));
    pack->GetResourceHead("data/ui/missing.txt", 4096, head, size);
    // The size still holds 3 from the read before, so the call must set it to 0 for a missing
    // entry.
    EXPECT_EQ(0, size);

    // Loose files before the archive.
    WriteWholeFile(m_dir / "loose" / "data" / "ui" / "stored.bin", "loose bytes");
    // The loose folder holds only stored.bin. That file hides the archive's entry of the same
    // name, while packed.xml is not there and comes from the archive.
    Orv::Internal::CSmartResourcePack smart((m_dir / "loose").string(), (m_dir / "data" / "resources.bin").string());
    smart.GetResourceHead("data/ui/stored.bin", 5, head, size);
    EXPECT_EQ(std::string("loose"), std::string(head.get(), size_t(size)));
    smart.GetResourceHead("data/ui/packed.xml", 10, head, size);
    EXPECT_EQ(packed.substr(0, 10), std::string(head.get(), size_t(size)));
    EXPECT_EQ(0u, LogCount(true, ""));
}
