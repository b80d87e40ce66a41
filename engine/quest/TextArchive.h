#pragma once
// The save file's text archive: a token writer and a token reader that know
// no game types. Classes are named by small numbers the caller chooses; the
// archive gives them their class numbers in the order it meets them and
// writes their class information (tracking, version 0) the first time.
//
//   CArchiveWriter w(kClasses, sink);         CArchiveReader r(bytes, size, kClasses);
//   w.Header();                               r.Header();
//   w.Pointer(kGame);                         r.Pointer(kGame);
//   w.Value(kSet); w.Count(n); w.ItemVersion();   n = r.Count(); r.ItemVersion();
//   w.Flush();                                // the last piece to the sink
//
// Tokens are separated by one space, or by a line feed before an object
// number; a text is its length, one space and its bytes. The reader accepts
// any white space between tokens, checks every count and text length against
// the bytes left before anything is allocated, and insists on the class and
// object numbers the writer would have given. Every breach throws
// XArchiveError with a short text.
#include <cstddef>
#include <cstdint>
#include <functional>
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
    explicit CArchiveClassBook(size_t classes) : m_number(classes, -1), m_introduced(classes, false) {}
    // The class number of cls, given now when cls is met for the first time.
    int32_t Meet(size_t cls);
    // True the first time it is asked for cls.
    bool Introduce(size_t cls);
    int32_t NextObject() { return m_objects++; }

private:
    std::vector<int32_t> m_number;
    std::vector<bool> m_introduced;
    int32_t m_next = 0;
    int32_t m_objects = 0;
};

class CArchiveWriter {
public:
    static constexpr bool kReading = false;
    static constexpr int32_t kLibraryVersion = 6;
    // The bytes handed to the sink at a time (a longer text goes alone).
    static constexpr size_t kChunk = 64 * 1024;
    typedef std::function<void(const char* bytes, size_t size)> TSink;

    // The bytes go to sink in pieces of at most kChunk (or one longer text),
    // the last piece at Flush().
    CArchiveWriter(size_t classes, TSink sink);

    void Header();
    void Number(int64_t v);
    void Unsigned(uint64_t v);
    void Bool(bool v) { Number(v ? 1 : 0); }
    void Text(const std::string& text);
    // A class value: class information when it is the class's first.
    void Value(size_t cls);
    // A pointer to a new object of class cls: class number (plus class
    // information the first time), line feed, object number.
    void Pointer(size_t cls);
    void Count(size_t n) { Unsigned(n); }
    void ItemVersion() { Number(0); }

    // Hands what has collected to the sink.
    void Flush();

private:
    // The separator before a token (none before the first) and the token's digits.
    void Token(char separator, uint64_t magnitude, bool negative);
    // Room for n more bytes in the buffer (n at most kChunk).
    char* Room(size_t n);

    TSink m_sink;
    std::vector<char> m_buffer;
    size_t m_used = 0;
    bool m_started = false;
    CArchiveClassBook m_book;
};

class CArchiveReader {
public:
    static constexpr bool kReading = true;

    CArchiveReader(const char* data, size_t size, size_t classes) : m_p(data), m_end(data + size), m_book(classes) {}

    // Refuses another archive kind and library versions above 6.
    void Header();
    int64_t Number();
    // A number in [0, max].
    uint64_t Unsigned(uint64_t max);
    bool Bool();
    std::string Text();
    void Value(size_t cls);
    void Pointer(size_t cls);
    // An element count; each element takes at least one byte of what is left.
    size_t Count();
    void ItemVersion();

    size_t Left() const { return static_cast<size_t>(m_end - m_p); }

private:
    void SkipSpace();
    void ClassInformation(int64_t tracking);

    const char* m_p;
    const char* m_end;
    CArchiveClassBook m_book;
};

} // namespace Internal
} // namespace Orv
