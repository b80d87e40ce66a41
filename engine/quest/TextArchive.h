#pragma once
// The save file's text archive: a token writer and a token reader that know
// no game types. Classes are named by small numbers the caller chooses; the
// archive gives them their class numbers in the order it meets them and
// writes their class information (tracking, version 0) the first time.
//
//   CArchiveWriter w(kClasses, file, 0, sink); CArchiveReader r(bytes, size, kClasses);
//   w.Header();                               r.Header();
//   w.Pointer(kGame);                         r.Pointer(kGame);
//   w.Value(kSet); w.Count(n); w.ItemVersion();   n = r.Count(); r.ItemVersion();
//   w.Flush();                                // file ends with the archive
//
// Tokens are separated by one space, or by a line feed before an object
// number; a text is its length, one space and its bytes. The reader accepts
// any white space between tokens, checks every count and text length against
// the bytes left before anything is allocated, and insists on the class and
// object numbers the writer would have given. Every breach throws
// XArchiveError with a short text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orv {
namespace Internal {

class XArchiveError : public std::runtime_error {
public:
    explicit XArchiveError(const std::string& what) : std::runtime_error(what) {}
};

// Class numbers in order of first meeting, and whether the class
// information was written (or read) yet.
class CArchiveClassBook {
public:
    explicit CArchiveClassBook(size_t classes) : m_number(classes, -1), m_introduced(classes, 0) {}
    // The class number of cls, given now when cls is met for the first time.
    int32_t Meet(size_t cls);
    // True the first time it is asked for cls.
    bool Introduce(size_t cls);
    // Whether the class information of cls was handled (it was met then too).
    bool Introduced(size_t cls) const {
        // Asked for every class value written or read: the first classes
        // (every class a game's file has) are answered from one word.
        if (cls < kInWord)
            return (m_introducedWord >> cls) & 1u;
        return cls < m_introduced.size() && m_introduced[cls] != 0;
    }
    // How many classes have had their information handled so far.
    size_t Introductions() const { return m_introductions; }
    int32_t NextObject() { return m_objects++; }

private:
    static constexpr size_t kInWord = 64;
    std::vector<int32_t> m_number;
    std::vector<uint8_t> m_introduced;
    // m_introduced of the first kInWord classes, a bit each.
    uint64_t m_introducedWord = 0;
    size_t m_introductions = 0;
    int32_t m_next = 0;
    int32_t m_objects = 0;
};

class CArchiveWriter {
public:
    static constexpr bool kReading = false;
    static constexpr int32_t kLibraryVersion = 6;
    // The pieces shown to the sink are this long (but the last).
    static constexpr size_t kChunk = 64 * 1024;
    typedef std::function<void(const char* bytes, size_t size)> TSink;

    // The archive is written into file, from start bytes on, in place:
    // the bytes before start stay, the ones after it are written over, and
    // the string is grown only where the archive outruns it. A string kept
    // from one archive to the next (as large as the last one) is thus
    // neither copied nor touched afresh. Each finished piece is shown to
    // sink where it lies in file, while it is fresh in the cache (to hash
    // it, say): every piece but the last, shown at Flush(), ends at a
    // multiple of kChunk bytes into the file. After Flush() file ends where
    // the archive ends.
    CArchiveWriter(size_t classes, std::string& file, size_t start, TSink sink);

    // The archive's first tokens: nothing is written before them.
    void Header();
    void Number(int64_t v) {
        if (v < 0) {
            char* out = Room();
            *out++ = ' ';
            *out++ = '-';
            m_out = Digits(out, 0 - static_cast<uint64_t>(v));
        } else {
            Unsigned(static_cast<uint64_t>(v));
        }
    }
    void Unsigned(uint64_t v) { Token(' ', v); }
    // Four numbers of 32 bits (an identifier's words): as four Unsigned
    // calls write them, in one step.
    void Words(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        char* out = Room();
        *out = ' ';
        out = Digits32(out + 1, a);
        *out = ' ';
        out = Digits32(out + 1, b);
        *out = ' ';
        out = Digits32(out + 1, c);
        *out = ' ';
        m_out = Digits32(out + 1, d);
    }
    void Bool(bool v) {
        char* out = Room();
        out[0] = ' ';
        out[1] = v ? '1' : '0';
        m_out = out + 2;
    }
    void Text(const std::string& text) {
        const size_t size = text.size();
        if (size > kShortText) {
            LongText(text);
            return;
        }
        char* out = Room();
        *out++ = ' ';
        out = Digits32(out, static_cast<uint32_t>(size));
        *out++ = ' ';
        CopyShort(out, text.data(), size);
        m_out = out + size;
    }
    // A class value: class information when it is the class's first.
    void Value(size_t cls) {
        if (!m_book.Introduced(cls))
            FirstValue(cls);
    }
    // A pointer to a new object of class cls: class number (plus class
    // information the first time), line feed, object number.
    void Pointer(size_t cls);
    void Count(size_t n) { Unsigned(n); }
    void ItemVersion() { Unsigned(0); }

    // Where the next byte goes, counted from the file's start.
    size_t Position() const { return static_cast<size_t>(m_out - m_base); }
    // The class book: what was introduced so far. Tokens written while
    // Introductions() stays the same depend on nothing written before them
    // but the classes they meet being introduced: such bytes, copied
    // with Bytes(), are what writing the same values again would give, as
    // long as those classes are introduced.
    bool Introduced(size_t cls) const { return m_book.Introduced(cls); }
    size_t Introductions() const { return m_book.Introductions(); }
    // Tokens this writer (or another) wrote before, as they are.
    void Bytes(const char* bytes, size_t size);
    // Books the class information of cls as written (by Bytes), as the
    // first Value(cls) would.
    void Introduce(size_t cls) {
        m_book.Meet(cls);
        m_book.Introduce(cls);
    }

    // Shows the last piece to the sink and ends the file with the archive.
    void Flush();

private:
    // What one step of writing may put in the file at most: a number
    // (separator, sign, twenty digits), four words, or a short text with
    // its length.
    static constexpr size_t kLongestToken = 22;
    static constexpr size_t kShortText = 200;
    static constexpr size_t kStep = kLongestToken + 1 + kShortText;
    static_assert(4 * (1 + 10) <= kStep, "four words in a step");
    // How much the string grows at a time within the storage it has: what
    // it grows by is filled before it is written, so little at a time.
    static constexpr size_t kGrowth = 4096;
    // "00" to "99", one after the other.
    static const char kDigitPairs[201];

    void FirstValue(size_t cls);
    void LongText(const std::string& text);
    // The separator and the token's digits.
    void Token(char separator, uint64_t v) {
        char* out = Room();
        *out++ = separator;
        m_out = Digits(out, v);
    }
    // The decimal digits of v at out; returns the end of them. Numbers
    // that fit in 32 bits (nearly all) take 32-bit arithmetic: its
    // divisions by a constant are cheaper.
    static char* Digits(char* out, uint64_t v) {
        return v <= 0xFFFFFFFFu ? Digits32(out, static_cast<uint32_t>(v)) : DigitsOf(out, v);
    }
    // A number of 32 bits: most are flags, counts and small numbers, of one
    // or two digits, written here; the others by a call.
    static char* Digits32(char* out, uint32_t v) {
        if (v < 10) {
            *out = static_cast<char>('0' + v);
            return out + 1;
        }
        if (v < 100) {
            std::memcpy(out, kDigitPairs + 2 * v, 2);
            return out + 2;
        }
        return LongDigits32(out, v);
    }
    // Cut in parts of four digits, each part two pairs of digits: the
    // divisions of the parts do not wait for each other.
    static char* LongDigits32(char* out, uint32_t v);
    static char* LongDigits32Inline(char* out, uint32_t v) {
        if (v < 10000)
            return UpToFour(out, v);
        if (v < 100000000) {
            const uint32_t high = v / 10000;
            out = UpToFour(out, high);
            Four(out, v - high * 10000);
            return out + 4;
        }
        const uint32_t high = v / 100000000;  // at most 42
        const uint32_t low = v - high * 100000000;
        out = UpToFour(out, high);
        const uint32_t middle = low / 10000;
        Four(out, middle);
        Four(out + 4, low - middle * 10000);
        return out + 8;
    }
    // The digits of v < 10000, no leading zero.
    static char* UpToFour(char* out, uint32_t v) {
        if (v < 100) {
            if (v < 10) {
                *out = static_cast<char>('0' + v);
                return out + 1;
            }
            std::memcpy(out, kDigitPairs + 2 * v, 2);
            return out + 2;
        }
        const uint32_t high = v / 100;
        const uint32_t low = v - high * 100;
        if (high < 10) {
            *out = static_cast<char>('0' + high);
            std::memcpy(out + 1, kDigitPairs + 2 * low, 2);
            return out + 3;
        }
        std::memcpy(out, kDigitPairs + 2 * high, 2);
        std::memcpy(out + 2, kDigitPairs + 2 * low, 2);
        return out + 4;
    }
    // The four digits of v < 10000, leading zeros included.
    static void Four(char* out, uint32_t v) {
        const uint32_t high = v / 100;
        std::memcpy(out, kDigitPairs + 2 * high, 2);
        std::memcpy(out + 2, kDigitPairs + 2 * (v - high * 100), 2);
    }
    // Written in place from the last digit back, two at a time.
    template <class U>
    static char* DigitsOf(char* out, U v) {
        if (v < 10) {
            *out = static_cast<char>('0' + v);
            return out + 1;
        }
        char* const end = out + DigitCount(v);
        char* p = end;
        while (v >= 100) {
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * (v % 100), 2);
            v /= 100;
        }
        if (v >= 10)
            std::memcpy(p - 2, kDigitPairs + 2 * v, 2);
        else
            p[-1] = static_cast<char>('0' + v);
        return end;
    }
    template <class U>
    static unsigned DigitCount(U v) {
        unsigned n = 1;
        for (;;) {
            if (v < 10)
                return n;
            if (v < 100)
                return n + 1;
            if (v < 1000)
                return n + 2;
            if (v < 10000)
                return n + 3;
            v /= 10000;
            n += 4;
        }
    }
    // The bytes of a short text (most are a few words): up to 32 of them in
    // two copies of a fixed size that may overlap, with no call.
    static void CopyShort(char* out, const char* text, size_t size) {
        if (size > 32) {
            std::memcpy(out, text, size);
        } else if (size > 16) {
            std::memcpy(out, text, 16);
            std::memcpy(out + size - 16, text + size - 16, 16);
        } else if (size >= 8) {
            std::memcpy(out, text, 8);
            std::memcpy(out + size - 8, text + size - 8, 8);
        } else if (size >= 4) {
            std::memcpy(out, text, 4);
            std::memcpy(out + size - 4, text + size - 4, 4);
        } else {
            for (size_t i = 0; i < size; ++i)
                out[i] = text[i];
        }
    }
    // Room for one step at m_out. One comparison while neither a piece
    // ends nor the string does before the step's room.
    char* Room() {
        if (m_out >= m_mark)
            MakeRoom();
        return m_out;
    }
    // Shows the pieces that ended before m_out, grows the string when less
    // than a step is left after m_out, and sets m_mark again.
    void MakeRoom();
    // Makes the string hold at least need bytes after m_out.
    void Grow(size_t need);
    // The file's bytes from m_shown to end to the sink.
    void Show(size_t end);
    void SetMark();

    std::string& m_file;
    TSink m_sink;
    char* m_base;  // the string's first byte
    char* m_out;   // where the next byte goes
    // The end of the string's bytes less a step, or the end of the piece
    // being written if that comes first.
    char* m_mark;
    // The file's bytes shown to the sink, and where the piece being written ends.
    size_t m_shown;
    size_t m_pieceEnd;
    CArchiveClassBook m_book;
};

class CArchiveReader {
public:
    static constexpr bool kReading = true;

    CArchiveReader(const char* data, size_t size, size_t classes) : m_p(data), m_end(data + size), m_book(classes) {}

    // Refuses another archive kind and library versions above 6.
    void Header();
    // Inlined into every reader of a value: a large game's file is mostly
    // such numbers, and the call around each of them costs as much as
    // reading its digits.
    __attribute__((always_inline)) int64_t Number() {
        // Almost every token is one space and up to ten digits well before
        // the end of the file, followed by a space or a line feed: those are
        // read here without looking for the end at each byte (nineteen digits
        // always fit in 64 unsigned bits, and twenty bytes after the space
        // are there to look at). Everything else takes the careful way.
        if (m_end - m_p > 21 && m_p[0] == ' ' && Digit(m_p[1]) < 10u) {
            const char* p = m_p + 1;
            const char* const last = p + 18;
            uint64_t v = 0;
            unsigned d;
            while ((d = Digit(*p)) < 10u && p < last) {
                v = v * 10 + d;
                ++p;
            }
            if (p < last && (*p == ' ' || *p == '\n')) {
                // A leading zero is not the writer's.
                if (m_p[1] == '0' && p - m_p > 2)
                    ++m_unusual;
                m_p = p;
                return static_cast<int64_t>(v);
            }
        }
        return SlowNumber();
    }
    // A number in [0, max].
    uint64_t Unsigned(uint64_t max) {
        const int64_t v = Number();
        if (v < 0 || static_cast<uint64_t>(v) > max)
            OutOfRange();
        return static_cast<uint64_t>(v);
    }
    bool Bool() {
        const int64_t v = Number();
        if (v != 0 && v != 1)
            BadBoolean();
        return v == 1;
    }
    std::string Text();
    void Value(size_t cls) {
        if (!m_book.Introduced(cls))
            FirstValue(cls);
    }
    void Pointer(size_t cls);
    // An element count; each element takes at least one byte of what is left.
    size_t Count();
    void ItemVersion();

    size_t Left() const { return static_cast<size_t>(m_end - m_p); }
    // Where the next token begins: its separator, as the writer's
    // Position() counts it.
    const char* Here() const { return m_p; }
    // The class book, as the writer's: what was introduced so far.
    bool Introduced(size_t cls) const { return m_book.Introduced(cls); }
    size_t Introductions() const { return m_book.Introductions(); }
    // How many of the tokens read so far are not as this library's writer
    // writes them in a value: a separator other than one space, a leading
    // zero, "-0" (a pointer's object number after its line feed counts
    // too, and the archive's first token). The caller adds the elements of
    // a collection it had to sort or drop some of (NoteUnusual). Bytes read
    // while it stays the same, and while Introductions() stays the same,
    // are the very bytes the writer gives for the values read, once the
    // classes they meet are introduced.
    size_t Unusual() const { return m_unusual; }
    void NoteUnusual() { ++m_unusual; }

private:
    void FirstValue(size_t cls);
    // Number() for what the fast path does not take: leading white space
    // other than one space, a sign, the last bytes of the file, errors.
    int64_t SlowNumber();
    [[noreturn]] static void OutOfRange();
    [[noreturn]] static void BadBoolean();
    static unsigned Digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }
    void SkipSpace();
    void ClassInformation(int64_t tracking);

    const char* m_p;
    const char* m_end;
    CArchiveClassBook m_book;
    size_t m_unusual = 0;
};

} // namespace Internal
} // namespace Orv
