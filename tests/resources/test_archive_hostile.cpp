// Archives with broken or hostile index fields and entry data, made by the
// generator: a broken archive is refused, a broken entry answers nothing, and
// every fault has its error line.
#include "ResourceTestSupport.h"
#include "platform/Halt.h"
#include "resources/ResourceArchive.h"

using namespace OrvTest;
using Orv::Internal::CResourcePack;

namespace {

// Archives are built in memory by CArchiveGenerator, written into the fixture's folder by Write
// and read back through CResourcePack, with sizes, bytes and log lines compared. Index faults show
// while the pack is being constructed; faults of a single entry show only when Get reads it. Tests
// that loop over cases call ClearLog before each one, so Errors() holds the lines of the current
// case alone. Write returns the path because the error lines for a refused archive end with it.
class HostileArchiveTest : public CResourceTest {
protected:
    std::string Write(const std::string& bytes) {
        const fs::path p = m_dir / "data" / "resources.bin";
        WriteWholeFile(p, bytes);
        return p.string();
    }
    // Reads name; answers the bytes (empty when size is 0) and the size.
    static std::pair<std::string, int32_t> Get(CResourcePack& pack, const std::string& name,
                                               Orv::TResourceBuffer* keep = nullptr) {
        Orv::TResourceBuffer buf;
        // Starting at -1 lets a test that expects 0 prove that GetResource really set the size.
        int32_t size = -1;
        pack.GetResource(name, buf, size);
        // The bytes are copied by length, so zero bytes inside the data survive. The size > 0
        // guard also keeps a negative size from turning into a huge size_t.
        std::string bytes = buf && size > 0 ? std::string(buf.get(), static_cast<size_t>(size)) : std::string();
        // The returned string is empty both for a null buffer and for a filled buffer with size 0.
        // Tests that must tell these apart take the buffer itself, which is moved out only after
        // the bytes were copied.
        if (keep)
            *keep = std::move(buf);
        return {bytes, size};
    }
};

// A small sound archive: folder "a" with one raw and one compressed file.
CArchiveGenerator Sound() {
    CArchiveGenerator g;
    auto& a = g.Root().Folder("a");
    a.files.push_back(g.Raw("raw.txt", "raw bytes"));
    // The different tail after 4000 equal characters shows that decoding ran to the last byte and
    // did not just repeat the run.
    a.files.push_back(g.Packed("packed.txt", std::string(4000, 'z') + "end"));
    return g;
}

TEST_F(HostileArchiveTest, SoundGeneratedArchiveReads) {
    CResourcePack pack(Write(Sound().Build()));
    // The name is asked with a leading "data/" here and without it in TenLevelsAreFine; the
    // archive lookup has to answer both forms.
    EXPECT_EQ(Get(pack, "data/a/raw.txt").first, "raw bytes");
    EXPECT_EQ(Get(pack, "data/a/packed.txt").first, std::string(4000, 'z') + "end");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(HostileArchiveTest, BrokenIndexRefusesTheArchive) {
    const std::string sound = Sound().Build();
    // The index position is stored low byte first. Two bytes are enough because this archive is
    // far smaller than 65536 bytes, and the uint8_t casts keep a byte of 0x80 or more from being
    // sign-extended.
    const size_t indexPos = static_cast<uint8_t>(sound[0]) | (static_cast<uint8_t>(sound[1]) << 8);
    // This is the number of bytes to drop, not to keep: Build's second argument cuts that many
    // from the end. For an index of 60 bytes it is 55, which leaves the first five.
    const size_t keepRootName = sound.size() - indexPos - 5; // the cut leaves the root's name only
    CArchiveGenerator deep;
    CArchiveGenerator::TFolder* f = &deep.Root();
    // Each pass steps f into the folder it just made, so the file added afterwards sits at level
    // 11, one past the limit.
    for (int level = 1; level <= 11; ++level)
        f = &f->Folder("d" + std::to_string(level));
    f->files.push_back(deep.Raw("x.txt", "x"));

    // The explicit length 2 in the first case keeps the zero byte, which would otherwise end the
    // literal. A position equal to the archive size is refused like one beyond it, as no index
    // byte is left to read. Passing -1 keeps the true position, so that only the cut is at fault.
    const struct {
        const char* label;
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"shorter than the position", std::string("\x07\x00", 2), "no index position"},
        {"position past the end", Sound().Build(1 << 20), "index position past the end"},
        {"position at the end", Sound().Build(static_cast<int64_t>(sound.size())), "index position past the end"},
        {"index cut in a file record", Sound().Build(-1, 3), "truncated index"},
        {"index cut in a name", Sound().Build(-1, 20), "truncated index"},
        {"index cut after the root name", Sound().Build(-1, keepRootName), "truncated index"},
        {"nested 11 levels", deep.Build(), "folders nested deeper than 10 levels"},
    };
    for (const auto& c : cases) {
        ClearLog();
        // Each case overwrites the same file; the pack of the previous pass is already destroyed
        // at this point.
        const std::string path = Write(c.bytes);
        CResourcePack pack(path);
        EXPECT_FALSE(pack.IsOpen()) << c.label;
        // A refused index must leave nothing behind, even when some records were read before the
        // fault was met.
        EXPECT_TRUE(pack.GetRoot().folders.empty() && pack.GetRoot().files.empty()) << c.label;
        // The log is taken before the Get below, so lines written by that read play no part in the
        // comparison.
        const auto errors = Errors();
        // This has to stop the test, because front() on an empty vector is undefined.
        ASSERT_FALSE(errors.empty()) << c.label;
        EXPECT_EQ(errors.front(), std::string("[ResPack] Broken pack file (") + c.fault + ") " + path) << c.label;
        EXPECT_FALSE(HasInfo("[ResPack] Respack opened successfully")) << c.label;
        // A refused pack still has to answer reads, with size 0 and not the -1 that Get starts
        // from.
        EXPECT_EQ(Get(pack, "data/a/raw.txt").second, 0) << c.label;
    }
}

// This is the other side of the depth limit: ten folders below the root are accepted and the
// eleventh is refused, so the root itself is not counted.
TEST_F(HostileArchiveTest, TenLevelsAreFine) {
    CArchiveGenerator g;
    CArchiveGenerator::TFolder* f = &g.Root();
    for (int level = 1; level <= 10; ++level)
        f = &f->Folder("d" + std::to_string(level));
    f->files.push_back(g.Raw("x.txt", "deep"));
    CResourcePack pack(Write(g.Build()));
    EXPECT_EQ(Get(pack, "d1/d2/d3/d4/d5/d6/d7/d8/d9/d10/x.txt").first, "deep");
}

// A zero position is handled more harshly than the other index faults: the constructor throws
// XHalt instead of leaving a closed pack. If nothing were thrown, exitCode would stay 0 and the
// check after the catch would fail.
TEST_F(HostileArchiveTest, ZeroIndexPositionHaltsTheStartUp) {
    const std::string path = Write(Sound().Build(0));
    int exitCode = 0;
    try {
        CResourcePack pack(path);
    } catch (const Orv::XHalt& halt) {
        exitCode = halt.ExitCode();
        EXPECT_EQ(std::string(halt.what()), "[ResPack] Broken pack file (zero index position) " + path);
    }
    EXPECT_EQ(exitCode, 1);
    // The error entry is written before the halt unwinds.
    const auto errors = Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "[ResPack] Broken pack file (zero index position) " + path);
}

TEST_F(HostileArchiveTest, BrokenEntriesAnswerNothing) {
    CArchiveGenerator g;
    const uint32_t data = g.AddData(std::string(40, 'q'));
    const std::string z = LzmaAlone("compressed");
    // Several records below share this one stream, so their faults lie in the record fields and
    // not in the data.
    const uint32_t zat = g.AddData(z);
    auto& r = g.Root();
    using F = CArchiveGenerator::TFile;
    // The fields are name, offset, stored size, unpacked size and the compressed flag. An LZMA
    // header takes 13 bytes, so 12 cannot hold one.
    r.files.push_back(F{"short.lz", zat, 12, 10, 1});                 // stored size below 13
    // In 32 bits 0xFFFFFFFF + 1 wraps to 0. The record also runs past the end of the archive, yet
    // "size too large" is expected, so the size check has to come before the range check.
    r.files.push_back(F{"huge.bin", data, 4, 0xFFFFFFFFu, 0});        // terminator would overflow
    r.files.push_back(F{"big.lz", zat, static_cast<uint32_t>(z.size()), 0x7FFFFFFFu, 1}); // no signed size
    r.files.push_back(F{"far.bin", 0xFFFFFFF0u, 4, 4, 0});            // offset past the end
    // The stored size is 0, so the refusal can only come from the last size: raw entries are
    // measured by it, compressed ones by their stored size, as the next record shows.
    r.files.push_back(F{"long.bin", data, 0, 1 << 20, 0});            // raw size past the end
    r.files.push_back(F{"longz.lz", zat, 1 << 20, 10, 1});            // stored size past the end
    r.files.push_back(F{"ok.bin", data, 5, 5, 0});
    const std::string path = Write(g.Build());
    CResourcePack pack(path);
    ASSERT_TRUE(pack.IsOpen());

    const struct {
        const char* name;
        const char* fault;
    } cases[] = {
        {"short.lz", "stored size below the LZMA header"},
        {"huge.bin", "size too large"},
        {"big.lz", "size too large"},
        {"far.bin", "data past the end of the archive"},
        {"long.bin", "data past the end of the archive"},
        {"longz.lz", "data past the end of the archive"},
    };
    for (const auto& c : cases) {
        ClearLog();
        Orv::TResourceBuffer buf;
        auto [bytes, size] = Get(pack, c.name, &buf);
        EXPECT_EQ(size, 0) << c.name;
        EXPECT_FALSE(buf) << c.name;
        // Comparing the whole list also proves that a broken entry logs exactly one line.
        EXPECT_EQ(Errors(), std::vector<std::string>{std::string("ResPack::GetResource: Broken entry (") + c.fault +
                                                      ") - " + c.name});
        EXPECT_TRUE(pack.FileExists(c.name)) << c.name; // the entry is listed, its data is not usable
    }
    // A sound entry in the same archive stays readable after all the failed reads.
    EXPECT_EQ(Get(pack, "ok.bin").first, "qqqqq");
}

TEST_F(HostileArchiveTest, ShortReadWhenTheFileShrinks) {
    CArchiveGenerator g;
    g.Root().files.push_back(g.Raw("x.bin", std::string(100, 'x')));
    const std::string bytes = g.Build();
    const std::string path = Write(bytes);
    CResourcePack pack(path);
    ASSERT_TRUE(pack.IsOpen());
    // The index is already in memory and the entry was in range when the pack was opened. The
    // expected line is a short read and not "data past the end", so the fault is met only when
    // fewer bytes arrive than were asked for.
    fs::resize_file(path, 50); // replaced under the open pack
    auto [got, size] = Get(pack, "x.bin");
    EXPECT_EQ(size, 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{"ResPack::GetResource: Short read - x.bin"});
}

// A second folder record with the same name replaces the first one whole. The two are not merged,
// which is why only-first.txt disappears.
TEST_F(HostileArchiveTest, RepeatedNamesReplaceEarlierRecords) {
    CArchiveGenerator g;
    auto& first = g.Root().Folder("f");
    first.files.push_back(g.Raw("only-first.txt", "1"));
    auto& second = g.Root().Folder("f");
    second.files.push_back(g.Raw("only-second.txt", "2"));
    g.Root().files.push_back(g.Raw("x.txt", "old"));
    g.Root().files.push_back(g.Raw("x.txt", "new"));
    CResourcePack pack(Write(g.Build()));
    EXPECT_EQ(Get(pack, "x.txt").first, "new");
    EXPECT_FALSE(pack.FileExists("f/only-first.txt"));
    EXPECT_TRUE(pack.FileExists("f/only-second.txt"));
}

// The asked name is lower-cased before the lookup but the stored name is compared as it is, so
// "Upper.txt" is looked up as "upper.txt" and misses. Archives therefore need lower-case names.
TEST_F(HostileArchiveTest, UpperCaseStoredNamesAreNeverFound) {
    CArchiveGenerator g;
    g.Root().files.push_back(g.Raw("Upper.txt", "u"));
    CResourcePack pack(Write(g.Build()));
    EXPECT_FALSE(pack.FileExists("Upper.txt"));
    EXPECT_EQ(Get(pack, "Upper.txt").second, 0);
}

TEST_F(HostileArchiveTest, StreamEndingEarlyGivesTheShorterSize) {
    CArchiveGenerator g;
    auto f = g.Packed("early.txt", "hello world");
    f.size = 100; // the record promises more than the stream holds
    g.Root().files.push_back(f);
    CResourcePack pack(Write(g.Build()));
    Orv::TResourceBuffer buf;
    auto [bytes, size] = Get(pack, "early.txt", &buf);
    EXPECT_EQ(size, 11);
    EXPECT_EQ(bytes, "hello world");
    ASSERT_TRUE(buf);
    // The buffer is sized by the record, 100 bytes and a terminator, so index 100 is valid
    // although only 11 bytes were decoded.
    EXPECT_EQ(buf[100], 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(HostileArchiveTest, StreamLongerThanTheRecordIsCut) {
    CArchiveGenerator g;
    auto f = g.Packed("cut.txt", "hello world");
    // Decoding stops at the record's size, so the 11-byte text gives its first 5 bytes and the
    // rest is dropped without failing the read.
    f.size = 5;
    g.Root().files.push_back(f);
    CResourcePack pack(Write(g.Build()));
    EXPECT_EQ(Get(pack, "cut.txt").first, "hello");
}

TEST_F(HostileArchiveTest, DecodingErrorsHaveTheirLines) {
    const std::string text = std::string(3000, 'a') + "tail of the text";
    const std::string good = LzmaAlone(text);
    // More than 20 bytes ensures that index 13 exists and that cutting 6 bytes below still leaves
    // the whole 13-byte header.
    ASSERT_GT(good.size(), 20u);

    std::string corrupt = good;
    corrupt[13] = '\x7F'; // the range coder's first byte must be 0
    std::string badProps = good;
    // A valid properties byte is below 225, and this one is 255.
    badProps[0] = '\xFF'; // lc/lp/pb out of range
    const std::string truncated = good.substr(0, good.size() - 6);

    // The lines are compared exactly, including the space that follows only SZ_ERROR_DATA. The
    // header-only case has 13 bytes, just enough to pass the check that refuses 12, so the decoder
    // itself reports the missing input.
    const struct {
        const char* name;
        std::string stored;
        std::string line;
    } cases[] = {
        {"corrupt.txt", corrupt, "LZMA SZ_ERROR_DATA corrupt.txt"},
        {"props.txt", badProps, "LZMA SZ_ERROR_UNSUPPORTEDprops.txt"},
        {"truncated.txt", truncated, "LZMA SZ_ERROR_INPUT_EOFtruncated.txt"},
        {"header-only.txt", good.substr(0, 13), "LZMA SZ_ERROR_INPUT_EOFheader-only.txt"},
    };
    CArchiveGenerator g;
    for (const auto& c : cases) {
        // The stored size matches the damaged bytes, so the range check passes and the fault
        // reaches the decoder.
        CArchiveGenerator::TFile f{c.name, g.AddData(c.stored), static_cast<uint32_t>(c.stored.size()),
                                   static_cast<uint32_t>(text.size()), 1};
        g.Root().files.push_back(f);
    }
    CResourcePack pack(Write(g.Build()));
    for (const auto& c : cases) {
        ClearLog();
        Orv::TResourceBuffer buf;
        auto [bytes, size] = Get(pack, c.name, &buf);
        EXPECT_EQ(size, 0) << c.name;
        ASSERT_TRUE(buf) << c.name; // the buffer stays, terminated at the full size
        EXPECT_EQ(buf[text.size()], 0) << c.name;
        EXPECT_EQ(Errors(), (std::vector<std::string>{c.line, "LZMA Decoding Error"})) << c.name;
        // Asked last, so lines logged by this second read are not in the list compared above.
        EXPECT_EQ(pack.GetResourceAsString(c.name), "") << c.name;
    }
}

TEST_F(HostileArchiveTest, IndexReaderRejectsEveryTruncation) {
    // Every prefix of a sound index is refused cleanly; the whole index reads.
    CArchiveGenerator g = Sound();
    auto& b = g.Root().Folder("b");
    b.Folder("c").files.push_back(g.Raw("d.txt", "d"));
    const std::string archive = g.Build();
    const uint32_t pos = static_cast<uint8_t>(archive[0]) | (static_cast<uint8_t>(archive[1]) << 8);
    const std::string index = archive.substr(pos);
    // The loop stops one short of the full length, so no proper prefix may pass as a complete
    // index; the full index is read after it.
    for (size_t n = 0; n < index.size(); ++n) {
        // Copy into an exact-size heap block so a read past it is caught by ASan.
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[n ? n : 1]);
        std::memcpy(bytes.get(), index.data(), n);
        CResourcePack::TFolder root;
        std::string error;
        EXPECT_FALSE(CResourcePack::ReadIndex(bytes.get(), n, root, error)) << n;
        EXPECT_EQ(error, "truncated index") << n;
        EXPECT_TRUE(root.folders.empty() && root.files.empty());
    }
    CResourcePack::TFolder root;
    std::string error;
    EXPECT_TRUE(CResourcePack::ReadIndex(reinterpret_cast<const unsigned char*>(index.data()), index.size(), root, error));
    EXPECT_EQ(root.folders.size(), 2u);
    // The parent must point at the very folder object the root owns. Reading into a temporary and
    // copying it would break this link.
    EXPECT_EQ(root.folders.at("b")->folders.at("c")->parent, root.folders.at("b").get());
}

} // namespace
