#include "quest/TextArchive.h"

#include <cstring>
#include <limits>

namespace Orv {
namespace Internal {

namespace {
const char kArchiveName[] = "serialization::archive";

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
} // namespace

int32_t CArchiveClassBook::Meet(size_t cls) {
    if (m_number.at(cls) < 0)
        m_number[cls] = m_next++;
    return m_number[cls];
}

bool CArchiveClassBook::Introduce(size_t cls) {
    if (m_introduced.at(cls))
        return false;
    m_introduced[cls] = true;
    return true;
}

// --- writer ------------------------------------------------------------------

CArchiveWriter::CArchiveWriter(size_t classes, TSink sink)
    : m_sink(std::move(sink)), m_buffer(kChunk), m_book(classes) {}

void CArchiveWriter::Flush() {
    if (m_used > 0) {
        m_sink(m_buffer.data(), m_used);
        m_used = 0;
    }
}

char* CArchiveWriter::Room(size_t n) {
    if (m_used + n > m_buffer.size())
        Flush();
    return m_buffer.data() + m_used;
}

void CArchiveWriter::Token(char separator, uint64_t magnitude, bool negative) {
    // Separator, sign and twenty digits at most.
    char* const start = Room(22);
    char* out = start;
    if (m_started)
        *out++ = separator;
    m_started = true;
    char digits[20];
    char* d = digits + sizeof(digits);
    do {
        *--d = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *out++ = '-';
    const size_t count = static_cast<size_t>(digits + sizeof(digits) - d);
    std::memcpy(out, d, count);
    m_used += static_cast<size_t>(out - start) + count;
}

void CArchiveWriter::Header() {
    Text(kArchiveName);
    Number(kLibraryVersion);
}

void CArchiveWriter::Number(int64_t v) {
    Token(' ', v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v), v < 0);
}

void CArchiveWriter::Unsigned(uint64_t v) { Token(' ', v, false); }

void CArchiveWriter::Text(const std::string& text) {
    Unsigned(text.size());
    *Room(1) = ' ';
    ++m_used;
    if (text.size() > kChunk) {
        Flush();
        m_sink(text.data(), text.size());
        return;
    }
    std::memcpy(Room(text.size()), text.data(), text.size());
    m_used += text.size();
}

void CArchiveWriter::Value(size_t cls) {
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
    Token('\n', static_cast<uint64_t>(m_book.NextObject()), false);
}

// --- reader ------------------------------------------------------------------

void CArchiveReader::SkipSpace() {
    while (m_p < m_end && IsSpace(*m_p))
        ++m_p;
}

int64_t CArchiveReader::Number() {
    // The writer's tokens are one space apart: that case needs no loop.
    if (m_p < m_end && *m_p == ' ')
        ++m_p;
    if (m_p < m_end && IsSpace(*m_p))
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
    if (m_p == digits || (m_p < m_end && !IsSpace(*m_p)))
        throw XArchiveError("malformed number");
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (v > limit + (negative ? 1 : 0))
        throw XArchiveError("number out of range");
    return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

uint64_t CArchiveReader::Unsigned(uint64_t max) {
    const int64_t v = Number();
    if (v < 0 || static_cast<uint64_t>(v) > max)
        throw XArchiveError("number out of range");
    return static_cast<uint64_t>(v);
}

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

void CArchiveReader::Value(size_t cls) {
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
