#pragma once
// The typed 128-bit identifier of every game object.
//
//   Orv::GuidT<Orv::GUID_SCENE> uid = Orv::StringToGuid<Orv::GUID_SCENE>(text);
//   std::string text = Orv::GuidToString(uid);   // 8-4-4-4-12 lower-case hex
//
// The tag makes the identifiers of different object kinds distinct types;
// there is no conversion between them. Ordering compares the words a, b, c,
// d as unsigned numbers, which is also the byte order of the text forms.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

namespace Orv {

struct GUID_SCENE {};
struct GUID_WIDGET {};
struct GUID_QUEST {};
struct GUID_INVENTORY_ITEM {};
struct GUID_HIDDENOBJECT {};
struct GUID_BEZIER_PATH {};
struct GUID_SCRIPT {};
struct GUID_PAIR_HIDDEN {};
struct GUID_CARDINAL_HIDDEN {};
struct GUID_SOUND {};
struct GUID_TEXTURE {};
struct GUID_ANIMATOR {};
struct GUID_STRING {};
struct GUID_NAVLINK {};
struct GUID_DEPENDENCY {};
struct GUID_DRAGDROP_WIDGET {};
struct GUID_DRAGDROP_INVENTORY {};

template <class Tag>
class GuidT {
public:
    typedef Tag TagType;

    GuidT() = default;
    GuidT(uint32_t wa, uint32_t wb, uint32_t wc, uint32_t wd) : a(wa), b(wb), c(wc), d(wd) {}

    // True for the all-zero identifier.
    bool IsNull() const { return a == 0 && b == 0 && c == 0 && d == 0; }

    bool operator==(const GuidT& o) const { return a == o.a && b == o.b && c == o.c && d == o.d; }
    bool operator!=(const GuidT& o) const { return !(*this == o); }
    bool operator<(const GuidT& o) const {
        if (a != o.a) return a < o.a;
        if (b != o.b) return b < o.b;
        if (c != o.c) return c < o.c;
        return d < o.d;
    }
    bool operator>(const GuidT& o) const { return o < *this; }
    bool operator<=(const GuidT& o) const { return !(o < *this); }
    bool operator>=(const GuidT& o) const { return !(*this < o); }

    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    uint32_t d = 0;
};

namespace GuidDetail {

// Writes the 36-character text form of the four words.
void Format(std::ostream& os, uint32_t a, uint32_t b, uint32_t c, uint32_t d);

// Parses one token (no white space in it) by the lax rules: five groups split
// at "-", each read as hexadecimal; anything else gives four zero words.
void Parse(const std::string& token, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d);
// Parses the first white-space delimited token of text[0, length) as Parse
// does (four zero words without one): what a stream read of the text gives.
void ParseFirstToken(const char* text, size_t length, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d);

} // namespace GuidDetail

template <class Tag>
void WriteGuid(std::ostream& os, const GuidT<Tag>& g) {
    GuidDetail::Format(os, g.a, g.b, g.c, g.d);
}

template <class Tag>
std::ostream& operator<<(std::ostream& os, const GuidT<Tag>& g) {
    WriteGuid(os, g);
    return os;
}

// Reads one white-space delimited token. The stream fails only when no token
// could be read; a malformed token gives the null identifier.
template <class Tag>
std::istream& operator>>(std::istream& is, GuidT<Tag>& g) {
    std::string token;
    g = GuidT<Tag>();
    if (!(is >> token))
        return is;
    GuidDetail::Parse(token, g.a, g.b, g.c, g.d);
    return is;
}

template <class Tag>
std::string GuidToString(const GuidT<Tag>& g) {
    std::ostringstream os;
    WriteGuid(os, g);
    return os.str();
}

template <class Tag>
GuidT<Tag> StringToGuid(const std::string& text) {
    GuidT<Tag> g;
    GuidDetail::ParseFirstToken(text.data(), text.size(), g.a, g.b, g.c, g.d);
    return g;
}

inline GuidT<GUID_STRING> GuidFromString(const std::string& text) {
    return StringToGuid<GUID_STRING>(text);
}

} // namespace Orv
