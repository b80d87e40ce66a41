// The Irrlicht read-file over memory.
#include <climits>

#include "ResourceTestSupport.h"
#include "resources/MemoryStream.h"
#include "resources/ResourceArchive.h"

using namespace OrvTest;
using Orv::Internal::CIrrcompatibleMemoryStream;

namespace {

// Exercises the in-memory read-file through its two factories, CreateFromData and
// CreateFromResource. Irrlicht objects are reference counted, so TStream releases its stream with
// drop() and not with delete. The plain tests cover the position arithmetic: how far reads go,
// where seeks are clamped and what an empty stream answers. The resource tests first register a
// pack with a fake application, because CreateFromResource finds its data through that pack.
struct TDrop {
    void operator()(CIrrcompatibleMemoryStream* s) const {
        if (s)
            s->drop();
    }
};
using TStream = std::unique_ptr<CIrrcompatibleMemoryStream, TDrop>;

// Each digit equals its own position, so the characters read show where a read began.
TStream TenBytes() { return TStream(CIrrcompatibleMemoryStream::CreateFromData("0123456789", 10)); }

TEST(MemoryStream, ReadsStopAtTheEnd) {
    auto s = TenBytes();
    EXPECT_EQ(s->getSize(), 10);
    EXPECT_EQ(s->getFileName(), irr::io::path("\\from_data"));
    char out[8] = {};
    ASSERT_TRUE(s->seek(8));
    // Two bytes remain at position 8, so a request for 4 gives 2 and leaves the position at 10.
    EXPECT_EQ(s->read(out, 4), 2);
    EXPECT_EQ(std::string(out, 2), "89");
    EXPECT_EQ(s->getPos(), 10);
    EXPECT_EQ(s->read(out, 1), 0);
    // In 32 bits 10 + 0xFFFFFFFF would wrap to 9 and look like a position inside the data.
    EXPECT_EQ(s->read(out, 0xFFFFFFFFu), 0);
}

TEST(MemoryStream, HugeCountDoesNotWrap) {
    auto s = TenBytes();
    std::vector<char> out(16);
    ASSERT_TRUE(s->seek(6));
    EXPECT_EQ(s->read(out.data(), 0xFFFFFFFFu), 4); // position + count computed in 64 bits
    EXPECT_EQ(std::string(out.data(), 4), "6789");
}

TEST(MemoryStream, SeeksStayInsideTheData) {
    // A relative target is added to the start. A result from 0 to 9 is taken as it is; anything
    // else answers false but still moves to the nearer end. From 5, a step of 5 gives 10 and lands
    // on 9, and a step of -6 gives -1 and lands on 0.
    const struct {
        long start;
        long target;
        bool relative;
        bool answer;
        long position;
    } cases[] = {
        {0, 9, false, true, 9},
        {0, 10, false, false, 9},        // to the end: on the last byte
        {0, 1000, false, false, 9},
        {5, 3, true, true, 8},
        {5, 5, true, false, 9},
        {5, -6, true, false, 0},         // before the start
        {0, -1, false, false, 0},
        {9, 0x7FFFFFFF, true, false, 9}, // no 32-bit wrap
        {9, LONG_MAX, true, false, 9},   // no 64-bit overflow either
        {9, LONG_MIN, true, false, 0},
        {0, LONG_MIN, false, false, 0},
        {0, 0, false, true, 0},
    };
    for (const auto& c : cases) {
        auto s = TenBytes();
        ASSERT_TRUE(s->seek(c.start));
        EXPECT_EQ(s->seek(c.target, c.relative), c.answer) << c.start << " " << c.target;
        EXPECT_EQ(s->getPos(), c.position) << c.start << " " << c.target;
    }
    auto s = TenBytes();
    // A failed seek to the end leaves the last byte readable; only reading moves the position to
    // 10.
    EXPECT_FALSE(s->seek(10));
    char last = 0;
    EXPECT_EQ(s->read(&last, 1), 1);
    EXPECT_EQ(last, '9');
}

TEST(MemoryStream, EmptyStreamNeverReads) {
    TStream s(CIrrcompatibleMemoryStream::CreateFromData(nullptr, 0));
    EXPECT_EQ(s->getSize(), 0);
    for (long target : {0L, 1L, -1L, 100L}) {
        // Even position 0 is refused, since an empty stream has no byte there.
        EXPECT_FALSE(s->seek(target));
        EXPECT_EQ(s->getPos(), 0);
        char out[4];
        EXPECT_EQ(s->read(out, 4), 0);
    }
    // A negative size counts as empty, whatever the pointer holds.
    TStream negative(CIrrcompatibleMemoryStream::CreateFromData("abc", -5));
    EXPECT_EQ(negative->getSize(), 0);
}

TEST(MemoryStream, DataIsCopied) {
    std::string bytes = "abc";
    TStream s(CIrrcompatibleMemoryStream::CreateFromData(bytes.data(), 3));
    // The source is overwritten before the first read, so a stream that kept only the pointer
    // would not give "abc".
    bytes = "xyz";
    char out[3];
    EXPECT_EQ(s->read(out, 3), 3);
    EXPECT_EQ(std::string(out, 3), "abc");
}

// GoogleTest does not allow TEST and TEST_F under one suite name, so the tests that need the
// fixture get their own.
class MemoryStreamResource : public CResourceTest {};

TEST_F(MemoryStreamResource, CreateFromResourceNamesTheStreamByPath) {
    WriteWholeFile(m_dir / "src" / "ui" / "logo.png", "PNGBYTES");
    ASSERT_EQ(RunPackTool(m_dir / "src", m_dir / "data" / "resources.bin"), 0);
    CFakeApplication app;
    auto pack = std::make_unique<Orv::Internal::CSmartResourcePack>(m_dir.string(),
                                                                    (m_dir / "data" / "resources.bin").string());
    app.SetResourcePack(pack.get());

    TStream s(CIrrcompatibleMemoryStream::CreateFromResource("data/UI/logo.png"));
    ASSERT_TRUE(s);
    // The lookup ignores the case of "UI", but the stream keeps the path as it was asked.
    EXPECT_EQ(s->getFileName(), irr::io::path("data/UI/logo.png"));
    EXPECT_EQ(s->getSize(), 8);
    char out[8];
    EXPECT_EQ(s->read(out, 8), 8);
    EXPECT_EQ(std::string(out, 8), "PNGBYTES");

    EXPECT_FALSE(CIrrcompatibleMemoryStream::CreateFromResource("data/ui/none.png"));
    // Without a registered pack the answer is null, even for a path that was just found in another
    // case.
    app.SetResourcePack(nullptr);
    EXPECT_FALSE(CIrrcompatibleMemoryStream::CreateFromResource("data/ui/logo.png"));
}

TEST_F(MemoryStreamResource, ExistingButUnreadableResourceGivesAnEmptyStream) {
    CArchiveGenerator g;
    auto& ui = g.Root().Folder("ui");
    auto f = g.Packed("broken.png", "some image bytes");
    // The entry stays listed but its data is refused, so the result is a stream of size 0. A name
    // that is not listed gives null instead.
    f.stored = 12; // below the LZMA header
    ui.files.push_back(f);
    WriteWholeFile(m_dir / "data" / "resources.bin", g.Build());
    CFakeApplication app;
    auto pack = std::make_unique<Orv::Internal::CSmartResourcePack>(m_dir.string(),
                                                                    (m_dir / "data" / "resources.bin").string());
    app.SetResourcePack(pack.get());
    TStream s(CIrrcompatibleMemoryStream::CreateFromResource("data/ui/broken.png"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getSize(), 0);
    char out[4];
    EXPECT_EQ(s->read(out, 4), 0);
}

} // namespace
