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
    if (cls < kInWord)
        m_introducedWord |= uint64_t(1) << cls;
    ++m_introductions;
    return true;
}

// --- writer ------------------------------------------------------------------

const char CArchiveWriter::kDigitPairs[201] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

CArchiveWriter::CArchiveWriter(size_t classes, std::string& file, size_t start, TSink sink)
    : m_file(file), m_sink(std::move(sink)), m_shown(start), m_pieceEnd(start - start % kChunk + kChunk),
      m_book(classes) {
    if (m_file.size() < start)
        m_file.resize(start);
    m_base = &m_file[0];
    m_out = m_base + start;
    MakeRoom();
}

char* CArchiveWriter::LongDigits32(char* out, uint32_t v) { return LongDigits32Inline(out, v); }

void CArchiveWriter::Show(size_t end) {
    if (end > m_shown)
        m_sink(m_base + m_shown, end - m_shown);
    m_shown = end;
}

void CArchiveWriter::SetMark() {
    // The string holds a step at least past m_out.
    m_mark = m_base + std::min(m_pieceEnd, m_file.size() - kStep);
}

void CArchiveWriter::MakeRoom() {
    const size_t at = static_cast<size_t>(m_out - m_base);
    // A long text may have run past several piece ends.
    while (at >= m_pieceEnd) {
        Show(m_pieceEnd);
        m_pieceEnd += kChunk;
    }
    if (m_file.size() - at < kStep)
        Grow(kStep);
    else
        SetMark();
}

void CArchiveWriter::Grow(size_t need) {
    const size_t at = static_cast<size_t>(m_out - m_base);
    const size_t wanted = at + need;
    // Beyond its storage the string doubles at least (the bytes written
    // are copied once); within it, it grows by little, as what it grows by
    // is filled before it is written.
    if (wanted > m_file.capacity())
        m_file.reserve(std::max(wanted, 2 * m_file.capacity()));
    m_file.resize(std::max(wanted, std::min(m_file.capacity(), m_file.size() + kGrowth)));
    m_base = &m_file[0];
    m_out = m_base + at;
    SetMark();
}

void CArchiveWriter::Flush() {
    const size_t end = static_cast<size_t>(m_out - m_base);
    while (end >= m_pieceEnd) {
        Show(m_pieceEnd);
        m_pieceEnd += kChunk;
    }
    Show(end);
    m_file.resize(end);
    m_base = &m_file[0];
    m_out = m_base + end;
    // Anything written after this grows the string again.
    m_mark = m_out;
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
    const size_t size = text.size();
    Unsigned(size);
    *Room() = ' ';
    ++m_out;
    // All of it at once; the next step shows the pieces it ended.
    if (static_cast<size_t>(m_file.size() - (m_out - m_base)) < size + kStep)
        Grow(size + kStep);
    std::memcpy(m_out, text.data(), size);
    m_out += size;
    if (m_out >= m_mark)
        MakeRoom();
}

void CArchiveWriter::Bytes(const char* bytes, size_t size) {
    while (size > 0) {
        // Room() shows the pieces that ended before m_out: what is copied
        // here reaches the end of the piece being written at most, so that
        // each piece is shown while fresh.
        Room();
        const size_t at = Position();
        const size_t n = std::min(size, m_pieceEnd - at);
        if (m_file.size() - at < n + kStep)
            Grow(n + kStep);
        std::memcpy(m_out, bytes, n);
        m_out += n;
        bytes += n;
        size -= n;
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
    const char* const start = m_p;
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
    // The writer's own: one space, the sign of a negative number, the
    // digits with no leading zero.
    if (*start != ' ' || digits != start + 1 + (negative ? 1 : 0) || (*digits == '0' && (m_p - digits > 1 || negative)))
        ++m_unusual;
    return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

void CArchiveReader::OutOfRange() { throw XArchiveError("number out of range"); }

void CArchiveReader::BadBoolean() { throw XArchiveError("bad boolean"); }

std::string CArchiveReader::Text() {
    const int64_t length = Number();
    if (length < 0)
        throw XArchiveError("negative text length");
    // The length is followed by exactly one separator before the bytes.
    if (m_p == m_end)
        throw XArchiveError("unexpected end of file");
    if (*m_p != ' ')
        ++m_unusual;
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
