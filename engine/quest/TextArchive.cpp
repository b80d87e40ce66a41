#include "quest/TextArchive.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/Text.h"

namespace Orv {
namespace Internal {

namespace {
const char kArchiveName[] = "serialization::archive";
} // namespace

int32_t CArchiveClassBook::Meet(size_t cls) {
    if (m_number.at(cls) < 0)
        m_number[cls] = m_next++;
    return m_number[cls];
}

bool CArchiveClassBook::Introduce(size_t cls) {
    if (m_introduced.at(cls))
        return false;
    m_introduced[cls] = 1;
    return true;
}

// --- writer ------------------------------------------------------------------

const char CArchiveWriter::kDigitPairs[201] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

CArchiveWriter::CArchiveWriter(size_t classes, TSink sink, size_t start)
    : m_sink(std::move(sink)), m_buffer(new char[kChunk + kStep]), m_out(m_buffer.get()),
      m_pieceEnd(m_out + (kChunk - start % kChunk)), m_handed(start), m_book(classes) {}

void CArchiveWriter::Hand(size_t n) {
    char* const buffer = m_buffer.get();
    m_sink(buffer, n);
    m_handed += n;
    const size_t rest = static_cast<size_t>(m_out - buffer) - n;
    std::memmove(buffer, buffer + n, rest);
    m_out = buffer + rest;
    m_pieceEnd = buffer + (kChunk - m_handed % kChunk);
}

void CArchiveWriter::Flush() {
    if (m_out != m_buffer.get())
        Hand(static_cast<size_t>(m_out - m_buffer.get()));
}

void CArchiveWriter::Header() {
    // The archive's name: a text as any other, but with no separator in
    // front, being the first token.
    const size_t length = sizeof(kArchiveName) - 1;
    static_assert(sizeof(kArchiveName) - 1 <= kShortText, "one step");
    char* out = Digits(Room(), length);
    *out++ = ' ';
    std::memcpy(out, kArchiveName, length);
    m_out = out + length;
    Number(kLibraryVersion);
}

void CArchiveWriter::LongText(const std::string& text) {
    Unsigned(text.size());
    *Room() = ' ';
    ++m_out;
    // Piece by piece: the buffer takes at most what is left of this one.
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        Room();
        const size_t n = std::min(left, static_cast<size_t>(m_pieceEnd - m_out));
        std::memcpy(m_out, p, n);
        m_out += n;
        p += n;
        left -= n;
    }
}

void CArchiveWriter::FirstValue(size_t cls) {
    m_book.Meet(cls);
    if (m_book.Introduce(cls)) {
        Number(0);  // not tracked
        Number(0);  // class version
    }
}

void CArchiveWriter::Pointer(size_t cls) {
    Number(m_book.Meet(cls));
    if (m_book.Introduce(cls)) {
        Number(1);  // tracked
        Number(0);  // class version
    }
    Token('\n', static_cast<uint64_t>(m_book.NextObject()));
}

// --- reader ------------------------------------------------------------------

void CArchiveReader::SkipSpace() {
    while (m_p < m_end && IsClassicSpace(*m_p))
        ++m_p;
}

int64_t CArchiveReader::SlowNumber() {
    // The writer's tokens are one space apart: that case needs no loop.
    if (m_p < m_end && *m_p == ' ')
        ++m_p;
    if (m_p < m_end && IsClassicSpace(*m_p))
        SkipSpace();
    if (m_p == m_end)
        throw XArchiveError("unexpected end of file");
    bool negative = false;
    if (*m_p == '-') {
        negative = true;
        ++m_p;
    }
    // Nineteen digits always fit in 64 unsigned bits; more never fit in 63.
    const char* digits = m_p;
    const char* last = m_end - m_p > 19 ? m_p + 19 : m_end;
    uint64_t v = 0;
    while (m_p < last && static_cast<unsigned>(*m_p - '0') < 10u) {
        v = v * 10 + static_cast<unsigned>(*m_p - '0');
        ++m_p;
    }
    if (m_p == digits + 19 && m_p < m_end && static_cast<unsigned>(*m_p - '0') < 10u)
        throw XArchiveError("number out of range");
    if (m_p == digits || (m_p < m_end && !IsClassicSpace(*m_p)))
        throw XArchiveError("malformed number");
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (v > limit + (negative ? 1 : 0))
        throw XArchiveError("number out of range");
    return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

void CArchiveReader::OutOfRange() { throw XArchiveError("number out of range"); }

bool CArchiveReader::Bool() {
    const int64_t v = Number();
    if (v != 0 && v != 1)
        throw XArchiveError("bad boolean");
    return v == 1;
}

std::string CArchiveReader::Text() {
    const int64_t length = Number();
    if (length < 0)
        throw XArchiveError("negative text length");
    // The length is followed by exactly one separator before the bytes.
    if (m_p == m_end)
        throw XArchiveError("unexpected end of file");
    ++m_p;
    if (static_cast<uint64_t>(length) > Left())
        throw XArchiveError("text longer than the file");
    std::string text(m_p, static_cast<size_t>(length));
    m_p += length;
    return text;
}

void CArchiveReader::Header() {
    if (Text() != kArchiveName)
        throw XArchiveError("not a serialization archive");
    const int64_t version = Number();
    if (version < 0)
        throw XArchiveError("bad library version");
    if (version > CArchiveWriter::kLibraryVersion)
        throw XArchiveError("unsupported library version " + std::to_string(version));
}

void CArchiveReader::ClassInformation(int64_t tracking) {
    if (Number() != tracking)
        throw XArchiveError("bad tracking flag");
    const int64_t version = Number();
    if (version != 0)
        throw XArchiveError("unsupported class version " + std::to_string(version));
}

void CArchiveReader::FirstValue(size_t cls) {
    m_book.Meet(cls);
    if (m_book.Introduce(cls))
        ClassInformation(0);
}

void CArchiveReader::Pointer(size_t cls) {
    const int64_t number = Number();
    if (number == -1)
        throw XArchiveError("null pointer");
    if (number != m_book.Meet(cls))
        throw XArchiveError("unexpected class number " + std::to_string(number));
    if (m_book.Introduce(cls))
        ClassInformation(1);
    const int64_t object = Number();
    if (object != m_book.NextObject())
        throw XArchiveError("unexpected object number " + std::to_string(object));
}

size_t CArchiveReader::Count() {
    const int64_t n = Number();
    if (n < 0)
        throw XArchiveError("negative count");
    if (static_cast<uint64_t>(n) > Left())
        throw XArchiveError("count larger than the file");
    return static_cast<size_t>(n);
}

void CArchiveReader::ItemVersion() {
    const int64_t v = Number();
    if (v != 0)
        throw XArchiveError("unsupported item version " + std::to_string(v));
}

} // namespace Internal
} // namespace Orv
