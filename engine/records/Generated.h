#pragma once
// Base of the generated XML records and the attribute readers and writers
// they are made of.
//
// Every reader takes (element, attribute name, default): the value comes from
// the attribute of exactly that name (even when empty), else from the first
// child <Attr id="name">text</Attr>, else the default. Every writer appends
// one attribute at the end of the element. Numbers are read and written in the
// "C" notation whatever the process locale.
//
//   struct MThing : Orv::ISerializable {
//       int count = 0;
//       void Read(const pugi::xml_node& e) override { count = Generated::ReadInt(e, "count", 0); }
//       void Write(pugi::xml_node e) const override {
//           if (count != 0) Generated::WriteInt(e, "count", count);
//       }
//   };
#include <cstdint>
#include <set>
#include <string>

#include <irrlicht.h>
#include <pugixml.hpp>

#include "records/Color.h"
#include "records/Guid.h"
#include "records/XmlError.h"

namespace Orv {

// Base of every record. Read never looks at the element's own name; the
// caller picks the element.
class ISerializable {
public:
    virtual ~ISerializable() = default;

    // Unused hook; every record leaves it empty.
    virtual void Reserved(void* unused) = 0;
    // Appends the record's attributes to element.
    virtual void Write(pugi::xml_node element) const = 0;
    // Sets the record's fields from element.
    virtual void Read(const pugi::xml_node& element) = 0;
};

} // namespace Orv

namespace Generated {

typedef std::set<std::string> TTags;
typedef irr::core::vector2d<float> TVec2;

// --- finding a value ----------------------------------------------------
// The attribute of exactly that name: true and its value (empty included);
// otherwise false and an empty text.
bool TryGetAttribute(const pugi::xml_node& element, const char* name, std::string& out);
// The first child "Attr" whose "id" is name: true and the text of its first
// child node when that is character data (else empty); otherwise false and
// out untouched.
bool TryGetAttrChild(const pugi::xml_node& element, const char* name, std::string& out);
// Attribute, else Attr child; false when neither gives a value.
bool TryGetValue(const pugi::xml_node& element, const char* name, std::string& out);
// The same value where the document holds it (valid while the document
// lives, unchanged); null when neither gives one.
const char* FindValue(const pugi::xml_node& element, const char* name);

// --- conversions ----------------------------------------------------------
bool ParseBool(const std::string& text);          // "True" "true" "on" "yes" "y" "1"
std::string BoolToString(bool value);             // "True" / "False"
int32_t StringToInt(const std::string& text);     // leading decimal integer, else 0
std::string IntToString(int32_t value);
float StringToFloat(const std::string& text);     // leading decimal number, else 0
std::string FloatToString(float value);           // six significant digits
uint64_t ParseInt64(const std::string& text);     // leading unsigned digits, else 0
std::string Int64ToString(uint64_t value);
TVec2 ParseVec2(const std::string& text);         // "x;y"
std::string Vec2ToString(const TVec2& value);
// Empties tags and inserts every part of text split at each ";" or blank
// (empty parts included).
void ParseTags(const std::string& text, TTags& tags);
std::string TagsToString(const TTags& tags);      // members joined by ";"

// --- readers --------------------------------------------------------------
std::string ReadValue(const pugi::xml_node& element, const char* name, const std::string& def);
std::string ReadString(const pugi::xml_node& element, const char* name, const std::string& def);
bool ReadBool(const pugi::xml_node& element, const char* name, bool def);
int32_t ReadInt(const pugi::xml_node& element, const char* name, int32_t def);
float ReadFloat(const pugi::xml_node& element, const char* name, float def);
uint64_t ReadInt64(const pugi::xml_node& element, const char* name, uint64_t def);
TVec2 ReadVec2(const pugi::xml_node& element, const char* name, float defX, float defY);
Orv::TColor_t ReadColor(const pugi::xml_node& element, const char* name, const Orv::TColor_t& def);
// Fills tags from the found text when it is not empty; otherwise leaves them.
void ReadTags(const pugi::xml_node& element, const char* name, TTags& tags);

template <class Tag>
Orv::GuidT<Tag> ReadGuid(const pugi::xml_node& element, const char* name,
                         const Orv::GuidT<Tag>& def = Orv::GuidT<Tag>()) {
    const char* text = FindValue(element, name);
    if (!text)
        return def;
    Orv::GuidT<Tag> g;
    Orv::GuidDetail::ParseFirstToken(text, std::char_traits<char>::length(text), g.a, g.b, g.c, g.d);
    return g;
}

// Optional enumeration: the found text (empty by default) compared exactly
// with names[0..count); no match gives fallback.
int ReadEnum(const pugi::xml_node& element, const char* name, const char* const* names, int count,
             int fallback = 0);
// Required enumeration: raises Orv::XXmlError
//   "Missing required attribute '<name>' for property '<typeName>'" (absent or empty)
//   "Bad value '<text>' for property '<typeName>'"                   (no match)
int ReadRequiredEnum(const pugi::xml_node& element, const char* name, const char* typeName,
                     const char* const* names, int count);

// --- writers (each appends one attribute) -----------------------------------
void WriteString(pugi::xml_node element, const char* name, const std::string& value);
void WriteBool(pugi::xml_node element, const char* name, bool value);
void WriteInt(pugi::xml_node element, const char* name, int32_t value);
void WriteFloat(pugi::xml_node element, const char* name, float value);
void WriteInt64(pugi::xml_node element, const char* name, uint64_t value);
void WriteVec2(pugi::xml_node element, const char* name, const TVec2& value);
void WriteColor(pugi::xml_node element, const char* name, const Orv::TColor_t& value);
// Only when tags is not empty.
void WriteTags(pugi::xml_node element, const char* name, const TTags& tags);

template <class Tag>
void WriteGuid(pugi::xml_node element, const char* name, const Orv::GuidT<Tag>& value) {
    WriteString(element, name, Orv::GuidToString(value));
}

// The name of value; a value outside the table raises Orv::XXmlError
// "Bad value for '<typeName>'".
void WriteEnum(pugi::xml_node element, const char* name, const char* typeName,
               const char* const* names, int count, int value);

} // namespace Generated
