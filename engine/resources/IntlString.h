#pragma once
// Localised strings: every text the player reads, keyed by (GUID, text code).
//
//   const Orv::TIntlText* t = gameData.m_strings.GetText(uid, "TOOLTIP");
//   if (t) show(t->text);            // null: the GUID has no strings at all
//
// The table is read once from the "strings" folders of every location and of
// every sub-folder of a location, then from "data/import-strings.xml"; a later
// record with the same key replaces an earlier one. Each entry keeps the text
// of the game's language, else English, else Russian.
#include <cstdint>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "records/Generated.h"
#include "records/Guid.h"
#include "platform/PathTemplate.h"

namespace Generated {

// The kind of message box a text is meant for (property "MessageType").
enum EMessageType : int32_t {
    MessageType_none = 0,
    MessageType_ok = 1,
    MessageType_yesno = 2,
    MessageType_balloon = 3,
    MessageType_top = 4,
};

// One "String" element of a strings file: one text code of one GUID in every
// language column.
class MIntlString : public Orv::ISerializable {
public:
    MIntlString() = default;

    void Reserved(void*) override {}
    // Raises Orv::XXmlError "Bad value for 'MessageType'" for a uitype outside
    // the table (the attributes before it are already appended).
    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;

    // The column of the language code ("EN", "RU", "DE", ...); when that column
    // is empty, or the code is unknown, the English text, else the Russian one.
    const std::string& GetForLanguage(const std::string& lang) const;

    Orv::GuidT<Orv::GUID_STRING> uid;
    std::string type;
    std::string purpose;
    std::string name;
    std::string source;
    std::string ru;
    std::string en;
    std::string fr;
    std::string de;
    std::string es;
    std::string jp;
    std::string da;
    std::string it;
    std::string pt;
    std::string sv;
    std::string nl;
    EMessageType uitype = MessageType_none;
};

} // namespace Generated

namespace Orv {

// One entry of the string table.
struct TIntlText {
    std::string text;           // in the chosen language
    GuidT<GUID_STRING> uid;
    std::string type;           // the text code
    int32_t uitype = Generated::MessageType_none;
};

class CIntlString {
public:
    // The record used while loading.
    class Model : public Generated::MIntlString {};

    typedef std::map<std::string, TIntlText> TGroup;        // code -> entry
    typedef std::map<GuidT<GUID_STRING>, TGroup> TTable;     // GUID -> group

    CIntlString() = default;

    // Every strings folder in precedence order, then the import file; logs
    // "Strings loaded: N groups". Answers true.
    bool Load();
    // The strings files of one folder, in name order.
    void LoadFolder(const TPathTemplate& folder);
    // "data/import-strings.xml", when the resource pack has it.
    void ImportStrings();
    // Stores the entries ("id", "code", "text") among the node's children.
    void ImportGroup(const pugi::xml_node& node);

    // Null when the GUID is no group; otherwise the code's entry, created
    // empty when missing. Valid while the table lives and the entry is not replaced.
    TIntlText* GetText(const GuidT<GUID_STRING>& uid, const std::string& code);
    // Null when the GUID is no group and create is false; create adds it empty.
    TGroup* GetGroup(const GuidT<GUID_STRING>& uid, bool create);
    // Stores a copy of entry under (uid, code), replacing what was there.
    void SetText(const GuidT<GUID_STRING>& uid, const std::string& code, const TIntlText& entry);
    // Copies the texts of other's entries whose own uid is a group here.
    void MergeTexts(const CIntlString& other);

    // Number of groups (GUIDs).
    size_t GroupCount() const { return m_table.size(); }
    const TTable& GetTable() const { return m_table; }

private:
    TTable m_table;
};

} // namespace Orv
