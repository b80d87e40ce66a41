// The save file's text archive on its own: numbers of every length written
// as the reader takes them back, and the file and pieces the writer makes.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "quest/TextArchive.h"

using Orv::Internal::CArchiveReader;
using Orv::Internal::CArchiveWriter;

namespace {

// A writer's file, and the pieces it showed: where each lay in the file
// when it was shown, and its bytes then.
struct TPieces {
    std::string file;
    std::vector<std::pair<size_t, std::string>> pieces;
    CArchiveWriter::TSink Sink() {
        return [this](const char* bytes, size_t size) {
            pieces.emplace_back(static_cast<size_t>(bytes - file.data()), std::string(bytes, size));
        };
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
        CArchiveWriter w(0, out.file, 0, out.Sink());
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
    ASSERT_EQ(out.file, expected);

    CArchiveReader r(out.file.data(), out.file.size(), 0);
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

// The archive is written into the file after its first bytes, over
// whatever the string held after them (a kept file, longer or shorter than
// the archive), and the file ends with it. Every piece is shown where it
// lies in the file, the pieces follow each other from the archive's start
// to its end, and every piece but the last ends a whole number of chunks
// into the file, wherever the archive begins in it; texts of any length
// cross piece ends intact.
TEST(TextArchive, WrittenInPlaceOverTheFileInPiecesEndingOnChunkBoundaries) {
    const size_t kChunk = CArchiveWriter::kChunk;
    const std::vector<std::string> texts = {
        "", "a", std::string(200, 'b'), std::string(201, 'c'), std::string(5000, 'd'),
        std::string(kChunk - 1, 'e'), std::string(kChunk, 'f'), std::string(3 * kChunk + 7, 'g')};
    for (size_t start : {size_t(0), size_t(20), kChunk - 1, kChunk, kChunk + 20})
        for (size_t kept : {size_t(0), size_t(1000), 3 * kChunk, 100 * kChunk}) {
            SCOPED_TRACE(testing::Message() << "start " << start << ", kept " << kept);
            TPieces out;
            const std::string head(start, 'x');
            out.file = head + std::string(kept, '#');
            std::string expected = "22 serialization::archive 6";
            {
                CArchiveWriter w(0, out.file, start, out.Sink());
                w.Header();
                for (int round = 0; round < 40; ++round)
                    for (const std::string& t : texts) {
                        w.Text(t);
                        w.Unsigned(4000000000u + static_cast<uint32_t>(round));
                        expected +=
                            " " + std::to_string(t.size()) + " " + t + " " + std::to_string(4000000000u + round);
                    }
                w.Flush();
            }
            ASSERT_EQ(out.file.size(), start + expected.size());
            EXPECT_EQ(out.file.compare(0, start, head), 0);
            ASSERT_EQ(out.file.compare(start, std::string::npos, expected), 0);
            ASSERT_GT(out.pieces.size(), 2u);
            size_t end = start;
            for (size_t i = 0; i < out.pieces.size(); ++i) {
                const size_t at = out.pieces[i].first;
                const std::string& bytes = out.pieces[i].second;
                EXPECT_EQ(at, end) << "piece " << i;
                EXPECT_FALSE(bytes.empty()) << "piece " << i;
                EXPECT_LE(bytes.size(), kChunk) << "piece " << i;
                EXPECT_EQ(out.file.compare(at, bytes.size(), bytes), 0) << "piece " << i;
                end = at + bytes.size();
                if (i + 1 < out.pieces.size()) {
                    EXPECT_EQ(end % kChunk, 0u) << "piece " << i;
                }
            }
            EXPECT_EQ(end, out.file.size());
        }
}

} // namespace
