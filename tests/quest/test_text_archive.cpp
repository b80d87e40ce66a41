// The save file's text archive on its own: numbers of every length written
// as the reader takes them back, and the pieces the writer hands out.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quest/TextArchive.h"

using Orv::Internal::CArchiveReader;
using Orv::Internal::CArchiveWriter;

namespace {

// A writer whose pieces are kept apart.
struct TPieces {
    std::vector<std::string> pieces;
    CArchiveWriter::TSink Sink() {
        return [this](const char* bytes, size_t size) { pieces.emplace_back(bytes, size); };
    }
    std::string All() const {
        std::string all;
        for (const std::string& p : pieces)
            all += p;
        return all;
    }
};

TEST(TextArchive, NumbersOfEveryLengthAreTheirDecimalText) {
    std::vector<uint64_t> values;
    // Each power of ten and the number before it, up to the largest of 64 bits.
    for (uint64_t p = 1; p <= std::numeric_limits<uint64_t>::max() / 10; p *= 10) {
        values.push_back(p - 1);
        values.push_back(p);
        values.push_back(p * 10 - 1);
    }
    for (uint64_t v : {uint64_t(0xFFFFFFFFu), uint64_t(0x100000000u), uint64_t(1234567890123456789u),
                       std::numeric_limits<uint64_t>::max()})
        values.push_back(v);
    // Those above the reader's signed range come last: it refuses them.
    std::stable_partition(values.begin(), values.end(),
                          [](uint64_t v) { return v <= uint64_t(std::numeric_limits<int64_t>::max()); });
    const std::vector<int64_t> negatives = {-1, -9, -10, -4294967296, std::numeric_limits<int64_t>::min()};

    TPieces out;
    std::string expected = "22 serialization::archive 6";
    {
        CArchiveWriter w(0, out.Sink());
        w.Header();
        for (int64_t v : negatives) {
            w.Number(v);
            expected += " " + std::to_string(v);
        }
        w.Bool(true);
        w.Bool(false);
        expected += " 1 0";
        for (uint64_t v : values) {
            w.Unsigned(v);
            expected += " " + std::to_string(v);
        }
        w.Flush();
    }
    ASSERT_EQ(out.All(), expected);

    const std::string all = out.All();
    CArchiveReader r(all.data(), all.size(), 0);
    r.Header();
    for (int64_t v : negatives)
        EXPECT_EQ(r.Number(), v);
    EXPECT_TRUE(r.Bool());
    EXPECT_FALSE(r.Bool());
    for (uint64_t v : values) {
        if (v > uint64_t(std::numeric_limits<int64_t>::max())) {
            EXPECT_THROW(r.Number(), Orv::Internal::XArchiveError) << v;
            return;
        }
        EXPECT_EQ(static_cast<uint64_t>(r.Number()), v);
    }
    ADD_FAILURE() << "no number above the signed range";
}

// Every piece but the last ends a whole number of chunks into the file,
// wherever the archive begins in it, and texts of any length cross piece
// ends intact.
TEST(TextArchive, PiecesEndOnChunkBoundariesOfTheFile) {
    const size_t kChunk = CArchiveWriter::kChunk;
    const std::vector<std::string> texts = {
        "", "a", std::string(200, 'b'), std::string(201, 'c'), std::string(5000, 'd'),
        std::string(kChunk - 1, 'e'), std::string(kChunk, 'f'), std::string(3 * kChunk + 7, 'g')};
    for (size_t start : {size_t(0), size_t(20), kChunk - 1, kChunk, kChunk + 20}) {
        SCOPED_TRACE(start);
        TPieces out;
        std::string expected = "22 serialization::archive 6";
        {
            CArchiveWriter w(0, out.Sink(), start);
            w.Header();
            for (int round = 0; round < 40; ++round)
                for (const std::string& t : texts) {
                    w.Text(t);
                    w.Unsigned(4000000000u + static_cast<uint32_t>(round));
                    expected += " " + std::to_string(t.size()) + " " + t + " " + std::to_string(4000000000u + round);
                }
            w.Flush();
        }
        ASSERT_GT(out.pieces.size(), 2u);
        size_t end = start;
        for (size_t i = 0; i + 1 < out.pieces.size(); ++i) {
            end += out.pieces[i].size();
            EXPECT_EQ(end % kChunk, 0u) << "piece " << i;
            EXPECT_LE(out.pieces[i].size(), kChunk) << "piece " << i;
        }
        EXPECT_FALSE(out.pieces.back().empty());
        ASSERT_EQ(out.All(), expected);
    }
}

} // namespace
