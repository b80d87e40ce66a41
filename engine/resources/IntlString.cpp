/*
 * Builds a table of interface texts, grouped by uid and keyed within a group by a code, from the
 * XML files of the resource pack. Each record is read with its columns for all languages, but only
 * the text chosen for the current language goes into the table. Folder files are loaded first and
 * the import file last, and a later entry replaces an earlier one with the same uid and code.
 * Lookup, setting and merging all reach the table through one group accessor, which either creates
 * a missing group or reports it as null.
 */
#include "resources/IntlString.h"

#include <set>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/XmlReader.h"

namespace Generated {

namespace {
// The index of a name is cast straight to EMessageType, so the order here has to follow the enum's
// values.
const char* const kMessageTypeNames[] = {"none", "ok", "yesno", "balloon", "top"};
// Must equal the number of names above, as it is the only length passed along with the table.
constexpr int kMessageTypeCount = 5;
} // namespace

void MIntlString::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_STRING>(e, "uid");
    type = ReadString(e, "type", "");
    purpose = ReadString(e, "purpose", "");
    name = ReadString(e, "name", "");
    source = ReadString(e, "source", "");
    ru = ReadString(e, "ru", "");
    en = ReadString(e, "en", "");
    fr = ReadString(e, "fr", "");
    de = ReadString(e, "de", "");
    es = ReadString(e, "es", "");
    jp = ReadString(e, "jp", "");
    da = ReadString(e, "da", "");
    it = ReadString(e, "it", "");
    pt = ReadString(e, "pt", "");
    sv = ReadString(e, "sv", "");
    nl = ReadString(e, "nl", "");
    uitype = static_cast<EMessageType>(ReadEnum(e, "uitype", kMessageTypeNames, kMessageTypeCount));
}

void MIntlString::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    // Pointers to the members, so no text is copied. Empty texts are left out of the file, and
    // Read's "" default restores them.
    const std::pair<const char*, const std::string*> texts[] = {
        {"type", &type}, {"purpose", &purpose}, {"name", &name}, {"source", &source},
        {"ru", &ru},     {"en", &en},           {"fr", &fr},     {"de", &de},
        {"es", &es},     {"jp", &jp},           {"da", &da},     {"it", &it},
        {"pt", &pt},     {"sv", &sv},           {"nl", &nl},
    };
    for (const auto& t : texts)
        if (!t.second->empty())
            WriteString(e, t.first, *t.second);
    WriteEnum(e, "uitype", "MessageType", kMessageTypeNames, kMessageTypeCount, uitype);
}

// Codes are compared exactly, in upper case: "de" matches no column and falls back like an unknown
// code. With "FR", an empty fr and en "Yes" the result is "Yes"; if en is empty too, it is ru,
// even when that is empty. The reference points into this object and lives no longer than it does.
const std::string& MIntlString::GetForLanguage(const std::string& lang) const {
    const std::pair<const char*, const std::string*> columns[] = {
        {"EN", &en}, {"RU", &ru}, {"DE", &de}, {"FR", &fr}, {"ES", &es}, {"JP", &jp},
        {"NL", &nl}, {"IT", &it}, {"SV", &sv}, {"DA", &da}, {"PT", &pt},
    };
    // An unknown code is treated like an empty column: the fall-backs decide.
    for (const auto& c : columns)
        if (lang == c.first && !c.second->empty())
            return *c.second;
    return en.empty() ? ru : en;
}

} // namespace Generated

namespace Orv {

namespace {


const TPathTemplate kLocations("data/locations");
const char* const kImportFile = "data/import-strings.xml";

} // namespace

// Entries are added to what the table already holds, as nothing is cleared first. The result is
// true even without a pack or after files that failed to load; those show only in the log.
bool CIntlString::Load() {
    IResourcePack* pack = GetApplicationPack();
    if (pack) {
        std::set<std::string> locations;
        pack->ListFolders(kLocations, locations);
        for (const std::string& location : locations) {
            const TPathTemplate locationPath = kLocations / location;
            std::set<std::string> subfolders;
            // A location whose folders cannot be listed is skipped whole, including its own
            // "strings" folder.
            if (!pack->ListFolders(locationPath, subfolders))
                continue;
            // The location's own texts go in before those of its subfolders, so a subfolder's
            // entry wins for the same uid and code.
            LoadFolder(locationPath / "strings");
            for (const std::string& sub : subfolders)
                LoadFolder(locationPath / sub / "strings");
        }
        ImportStrings();
    }
    GetAppLog() << "Strings loaded: " << static_cast<uint32_t>(m_table.size()) << " groups";
    return true;
}

void CIntlString::LoadFolder(const TPathTemplate& folder) {
    IResourcePack* pack = GetApplicationPack();
    if (!pack)
        return;
    std::set<std::string> files;
    // Load tries a "strings" folder under every subfolder, so one that cannot be listed is passed
    // over without a log line.
    if (!pack->ListFiles(folder, files))
        return;
    // The language is applied while loading: entries keep a single text, so a later change of
    // language does not alter them.
    const std::string lang = GetLang();
    std::string current;
    // The try block encloses the whole loop, so an XML error also ends the folder's remaining
    // files, while entries stored before it stay. current is declared outside so that the handler
    // can name the file.
    try {
        for (const std::string& file : files) {
            current = file;
            CXmlReader reader(folder / file, "Strings");
            pugi::xml_node root = reader.GetRoot();
            if (!root)
                continue;
            for (pugi::xml_node e = root.child("String"); e; e = e.next_sibling("String")) {
                Model m;
                m.Read(e);
                TIntlText entry;
                entry.text = m.GetForLanguage(lang);
                entry.uid = m.uid;
                entry.type = m.type;
                entry.uitype = m.uitype;
                (*GetGroup(m.uid, true))[m.type] = entry;
            }
        }
    } catch (const XXmlError& err) {
        GetAppLog() << current << " load error:\n" << err.Message();
    }
}

void CIntlString::ImportStrings() {
    IResourcePack* pack = GetApplicationPack();
    if (!pack || !pack->FileExists(kImportFile))
        return;
    try {
        CXmlReader reader(kImportFile, "titles");
        pugi::xml_node root = reader.GetRoot();
        if (!root)
            return;
        // The elements three levels below the root go before the element
        // two levels below that holds them.
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
            // ImportGroup stores the children of the node it is given: this call stores the
            // children of g, and the call after the loop stores g and its siblings. For the same
            // id and code the outer element therefore wins.
            for (pugi::xml_node g = c.first_child(); g; g = g.next_sibling())
                ImportGroup(g);
            ImportGroup(c);
        }
    } catch (const XXmlError& err) {
        GetAppLog() << kImportFile << " load error:\n" << err.Message();
    }
}

void CIntlString::ImportGroup(const pugi::xml_node& node) {
    for (pugi::xml_node e = node.first_child(); e; e = e.next_sibling()) {
        // Text and comment nodes between the elements are no entries; without this test they would
        // be stored with empty fields.
        if (e.type() != pugi::node_element)
            continue;
        TIntlText entry;
        entry.uid = GuidFromString(Generated::ReadString(e, "id", ""));
        entry.type = Generated::ReadString(e, "code", "");
        entry.text = Generated::ReadString(e, "text", "");
        entry.uitype = Generated::MessageType_none;
        (*GetGroup(entry.uid, true))[entry.type] = entry;
    }
}

// Null means that the group is unknown. In a known group an unknown code is added as a default
// entry and returned, so a lookup can enlarge the table and an empty text may mean a missing one.
TIntlText* CIntlString::GetText(const GuidT<GUID_STRING>& uid, const std::string& code) {
    TGroup* group = GetGroup(uid, false);
    if (!group)
        return nullptr;
    return &(*group)[code];
}

// With create set the result is never null, which is why the storing callers dereference it
// unchecked.
CIntlString::TGroup* CIntlString::GetGroup(const GuidT<GUID_STRING>& uid, bool create) {
    auto it = m_table.find(uid);
    if (it != m_table.end())
        return &it->second;
    if (!create)
        return nullptr;
    return &m_table[uid];
}

void CIntlString::SetText(const GuidT<GUID_STRING>& uid, const std::string& code, const TIntlText& entry) {
    (*GetGroup(uid, true))[code] = entry;
}

// Only the text is taken over, and groups this table lacks are not added. The target is found by
// the uid and type inside the source entry, not by the keys it is stored under, which SetText
// allows to differ. A code missing from a known group is created by GetText and receives just the
// text.
void CIntlString::MergeTexts(const CIntlString& other) {
    for (const auto& group : other.m_table) {
        for (const auto& kv : group.second) {
            const TIntlText& src = kv.second;
            if (TIntlText* dst = GetText(src.uid, src.type))
                dst->text = src.text;
        }
    }
}

} // namespace Orv
