/*
 * Converts numbers, flags, vectors and tags to and from text, and moves such values in and out of
 * XML elements. Typed readers fetch text through TryGetValue, which prefers an attribute over an
 * "Attr" child, and then parse it. Writers format the value first and finish in WriteString, which
 * stores an attribute. Defaults stand in for absent values; apart from the enum readers, malformed
 * text is parsed as far as it goes.
 */
#include "records/Generated.h"
#include "platform/Text.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <sstream>

namespace Generated {

namespace {

// A "C" locale of our own, so that number parsing ignores the process locale.
locale_t CLocale() {
    // Created once on the first call and kept for the life of the process, so callers must not
    // free it.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

// ---------------------------------------------------------------------------

bool TryGetAttribute(const pugi::xml_node& element, const char* name, std::string& out) {
    pugi::xml_attribute attr = element.attribute(name);
    if (!attr) {
        // A miss empties out, whereas TryGetAttrChild leaves it alone. After a failed TryGetValue
        // the text is therefore empty, not what the caller had in it.
        out.clear();
        return false;
    }
    out = attr.value();
    return true;
}

namespace {

// The text of the first child "Attr" whose "id" is name (empty when its
// first child node is no character data); null without one.
const char* FindAttrChild(const pugi::xml_node& element, const char* name) {
    for (pugi::xml_node child = element.child("Attr"); child; child = child.next_sibling("Attr")) {
        pugi::xml_attribute id = child.attribute("id");
        if (!id || std::strcmp(id.value(), name) != 0)
            continue;
        pugi::xml_node first = child.first_child();
        if (first && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
            return first.value();
        // The first child with a matching id settles the search, even when it has no text; a later
        // duplicate is not looked at.
        return "";
    }
    return nullptr;
}

} // namespace

bool TryGetAttrChild(const pugi::xml_node& element, const char* name, std::string& out) {
    const char* text = FindAttrChild(element, name);
    if (!text)
        return false;
    out = text;
    return true;
}

// Gives the text without copying it. The pointer belongs to the document, so it must not be used
// after the value is changed or the document is destroyed. An empty attribute still counts as
// found and hides an "Attr" child of the same name.
const char* FindValue(const pugi::xml_node& element, const char* name) {
    if (pugi::xml_attribute attr = element.attribute(name))
        return attr.value();
    return FindAttrChild(element, name);
}

bool TryGetValue(const pugi::xml_node& element, const char* name, std::string& out) {
    if (TryGetAttribute(element, name, out))
        return true;
    return TryGetAttrChild(element, name, out);
}

// ---------------------------------------------------------------------------

bool ParseBool(const std::string& text) {
    // The match is exact: "TRUE" or a value with a blank around it reads as false.
    return text == "True" || text == "true" || text == "on" || text == "yes" || text == "y" ||
           text == "1";
}

std::string BoolToString(bool value) { return value ? "True" : "False"; }

int32_t StringToInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && Orv::IsClassicSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Digits stop being added once v exceeds 2147483648, so the largest step, 2147483648 * 10
        // + 9, stays far inside 64 bits however long the text is. The extra 1 lets the magnitude
        // of the smallest int32_t through.
        if (v <= int64_t(std::numeric_limits<int32_t>::max()) + 1)
            v = v * 10 + (text[i] - '0');
    }
    // The sign is applied before clamping, so "-2147483648" is kept exactly while "2147483648"
    // becomes 2147483647.
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int32_t>::max())
        v = std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        v = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

std::string IntToString(int32_t value) { return std::to_string(value); }

float StringToFloat(const std::string& text) {
    // Only the decimal form is taken: sign, digits, "." and fraction, and an
    // exponent with at least one digit. Hexadecimal numbers, "inf" and "nan"
    // read as the decimal number they start with (or 0).
    size_t i = 0;
    while (i < text.size() && Orv::IsClassicSpace(text[i]))
        ++i;
    const size_t start = i;
    auto isDigit = [&text](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false;
    while (isDigit(i)) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            digits = true;
        }
    }
    // Text such as "", "-" or "." ends here, while "5." and ".5" pass because one digit on either
    // side is enough.
    if (!digits)
        return 0.f;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            ++k;
        // i moves past the exponent only when a digit follows, so "2e+" is cut to "2" and "2e+3"
        // is kept whole.
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            i = k;
        }
    }
    // Only the scanned part reaches strtod_l: "0x10" is passed as "0" and cannot be taken as
    // hexadecimal. The fixed locale keeps "." as the decimal point.
    const std::string number = text.substr(start, i - start);
    return static_cast<float>(strtod_l(number.c_str(), nullptr, CLocale()));
}

std::string FloatToString(float value) {
    char buf[64];
    // Six significant digits, independent of the locale: 1234567 becomes "1.23457e+06", a form
    // StringToFloat accepts. Values needing more digits do not read back exactly.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return std::string(buf, res.ptr);
}

uint64_t ParseInt64(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && Orv::IsClassicSpace(text[i]))
        ++i;
    uint64_t v = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t dgt = static_cast<uint64_t>(text[i] - '0');
        // Tests whether v * 10 + dgt would exceed the maximum without computing it. At v =
        // 1844674407370955161 a final 5 still fits and a 6 does not. The flag stays set, and an
        // overflowing number gives 0 instead of being clamped as in StringToInt. No sign is
        // accepted, so "-5" is also 0.
        if (v > (std::numeric_limits<uint64_t>::max() - dgt) / 10)
            overflow = true;
        else if (!overflow)
            v = v * 10 + dgt;
    }
    return overflow ? 0 : v;
}

std::string Int64ToString(uint64_t value) { return std::to_string(value); }

TVec2 ParseVec2(const std::string& text) {
    const std::string token(Orv::FirstWord(text));
    if (token.empty())
        return TVec2(0.f, 0.f);
    const size_t semi = token.find(';');
    if (semi == std::string::npos)
        return TVec2(StringToFloat(token), 0.f);
    const size_t semi2 = token.find(';', semi + 1);
    // Y ends at a second ";", so "1;2;3" gives (1, 2) and the rest is ignored.
    const std::string y = token.substr(semi + 1, semi2 == std::string::npos ? std::string::npos
                                                                             : semi2 - semi - 1);
    return TVec2(StringToFloat(token.substr(0, semi)), StringToFloat(y));
}

std::string Vec2ToString(const TVec2& value) {
    return FloatToString(value.X) + ";" + FloatToString(value.Y);
}

// Each separator ends a tag, even an empty one: "a;;b" inserts "a", "" and "b", and empty text
// inserts one empty tag. ReadTags avoids the latter by not calling this for empty text.
void ParseTags(const std::string& text, TTags& tags) {
    tags.clear();
    size_t start = 0;
    for (;;) {
        size_t sep = text.find_first_of("; ", start);
        if (sep == std::string::npos) {
            tags.insert(text.substr(start));
            break;
        }
        tags.insert(text.substr(start, sep - start));
        start = sep + 1;
    }
}

std::string TagsToString(const TTags& tags) {
    std::string out;
    bool first = true;
    for (const std::string& t : tags) {
        // A flag is used instead of testing out for emptiness, because a leading empty tag must
        // still be followed by its ";".
        if (!first)
            out += ';';
        out += t;
        first = false;
    }
    return out;
}

// ---------------------------------------------------------------------------

std::string ReadValue(const pugi::xml_node& element, const char* name, const std::string& def) {
    std::string text;
    // A value that is present but empty is returned as it is; def is only for an absent one.
    if (TryGetValue(element, name, text))
        return text;
    return def;
}

std::string ReadString(const pugi::xml_node& element, const char* name, const std::string& def) {
    return ReadValue(element, name, def);
}

bool ReadBool(const pugi::xml_node& element, const char* name, bool def) {
    std::string text;
    return TryGetValue(element, name, text) ? ParseBool(text) : def;
}

int32_t ReadInt(const pugi::xml_node& element, const char* name, int32_t def) {
    std::string text;
    // Text without a leading number gives 0, not def, because def covers only a missing value.
    return TryGetValue(element, name, text) ? StringToInt(text) : def;
}

float ReadFloat(const pugi::xml_node& element, const char* name, float def) {
    std::string text;
    return TryGetValue(element, name, text) ? StringToFloat(text) : def;
}

uint64_t ReadInt64(const pugi::xml_node& element, const char* name, uint64_t def) {
    std::string text;
    return TryGetValue(element, name, text) ? ParseInt64(text) : def;
}

TVec2 ReadVec2(const pugi::xml_node& element, const char* name, float defX, float defY) {
    std::string text;
    return TryGetValue(element, name, text) ? ParseVec2(text) : TVec2(defX, defY);
}

Orv::TColor_t ReadColor(const pugi::xml_node& element, const char* name, const Orv::TColor_t& def) {
    std::string text;
    // A short colour is not completed from def: "10;20" gives blue and alpha 0.
    return TryGetValue(element, name, text) ? Orv::ParseColor(text) : def;
}

void ReadTags(const pugi::xml_node& element, const char* name, TTags& tags) {
    const std::string text = ReadValue(element, name, std::string());
    // With a missing or empty value the caller's tags stay as they were; otherwise ParseTags
    // replaces them all.
    if (!text.empty())
        ParseTags(text, tags);
}

// The result is an index into names, matched exactly. Missing and unknown text both give fallback,
// so a caller that must tell them apart needs ReadRequiredEnum, which throws a different message
// for each.
int ReadEnum(const pugi::xml_node& element, const char* name, const char* const* names, int count,
             int fallback) {
    const std::string text = ReadValue(element, name, std::string());
    for (int i = 0; i < count; ++i)
        if (text == names[i])
            return i;
    return fallback;
}

int ReadRequiredEnum(const pugi::xml_node& element, const char* name, const char* typeName,
                     const char* const* names, int count) {
    std::string text;
    if (!TryGetValue(element, name, text) || text.empty())
        throw Orv::XXmlError(std::string("Missing required attribute '") + name +
                             "' for property '" + typeName + "'");
    for (int i = 0; i < count; ++i)
        if (text == names[i])
            return i;
    throw Orv::XXmlError("Bad value '" + text + "' for property '" + typeName + "'");
}

// ---------------------------------------------------------------------------

void WriteString(pugi::xml_node element, const char* name, const std::string& value) {
    // The attribute is appended without looking for an existing one, so each name should be
    // written once per element; after a second write, lookups by name still find the first. The
    // node is a handle, so passing it by value still changes the document.
    element.append_attribute(name).set_value(value.c_str());
}

void WriteBool(pugi::xml_node element, const char* name, bool value) {
    WriteString(element, name, BoolToString(value));
}

void WriteInt(pugi::xml_node element, const char* name, int32_t value) {
    WriteString(element, name, IntToString(value));
}

void WriteFloat(pugi::xml_node element, const char* name, float value) {
    WriteString(element, name, FloatToString(value));
}

void WriteInt64(pugi::xml_node element, const char* name, uint64_t value) {
    WriteString(element, name, Int64ToString(value));
}

void WriteVec2(pugi::xml_node element, const char* name, const TVec2& value) {
    WriteString(element, name, Vec2ToString(value));
}

void WriteColor(pugi::xml_node element, const char* name, const Orv::TColor_t& value) {
    WriteString(element, name, Orv::ColorToString(value));
}

void WriteTags(pugi::xml_node element, const char* name, const TTags& tags) {
    // No attribute is written for an empty collection, and ReadTags then leaves its target
    // untouched, so the reader should start from an empty one.
    if (!tags.empty())
        WriteString(element, name, TagsToString(tags));
}

void WriteEnum(pugi::xml_node element, const char* name, const char* typeName,
               const char* const* names, int count, int value) {
    // The range check comes before names is indexed and before anything is appended, so a bad
    // value throws with the element unchanged.
    if (value < 0 || value >= count)
        throw Orv::XXmlError(std::string("Bad value for '") + typeName + "'");
    WriteString(element, name, names[value]);
}

} // namespace Generated
