/*
 * Loads texture records from the XML lists in the resource pack and finds them again by key or
 * path. A load walks the location folders, opens each list that exists, reads its elements into
 * records and stores them through Set, which also fills the path index. A broken list is logged
 * and turns the final result false, but what was read stays in the store. Records can also be
 * written back to XML and can make sprites of their pictures.
 */
#include "resources/TextureInfo.h"

#include <functional>
#include <set>
#include <sstream>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/Sprite.h"
#include "resources/XmlReader.h"
#include "platform/Text.h"

namespace Generated {

namespace {

// Indexed by ETextureFormat for reading and writing alike, so the order here must follow the enum
// and the count must match.
const char* const kFormatNames[] = {"png", "jpg24", "jpg24+8", "dxt1", "dxt3", "dxt5"};
constexpr int kFormatCount = 6;

TSize ReadSize(const pugi::xml_node& e, const char* name) {
    std::string text;
    return TryGetValue(e, name, text) ? ParseSize(text) : TSize(0, 0);
}

} // namespace

// "128;64" gives 128 by 64, and "128;64;7" gives the same since the third part is cut off. A space
// ends the text: "128; 64" is read as "128;", so the height is 0.
TSize ParseSize(const std::string& text) {
    std::istringstream is(text);
    std::string word;
    if (!(is >> word))
        return TSize(0, 0);
    const size_t cut = word.find(';');
    const std::string first = word.substr(0, cut);
    std::string second;
    if (cut != std::string::npos) {
        const size_t next = word.find(';', cut + 1);
        second = word.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1);
    }
    return TSize(StringToInt(first), StringToInt(second));
}

std::string SizeToString(const TSize& size) {
    return IntToString(size.Width) + ";" + IntToString(size.Height);
}

// The defaults here must equal those that Write leaves out, or a record would change when saved
// and read again: a missing "prmlt" means true, a missing "mip" false.
void MTexture::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_TEXTURE>(e, "uid");
    file = ReadString(e, "file", "");
    rawsz = ReadSize(e, "rawsz");
    resize = ReadSize(e, "resize");
    border = ReadSize(e, "border");
    text = ReadBool(e, "text", false);
    mip = ReadBool(e, "mip", false);
    prmlt = ReadBool(e, "prmlt", true);
    format = static_cast<ETextureFormat>(ReadEnum(e, "format", kFormatNames, kFormatCount, Format_dxt5));
    _title = ReadString(e, "_title", "");
    _doc = ReadString(e, "_doc", "");
    // Reading into a record that was used before must not keep its old tags.
    _tags.clear();
    ReadTags(e, "_tags", _tags);
}

// Leaves out empty strings and flags at their default; the sizes and the format are written even
// at their defaults.
void MTexture::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    if (!file.empty()) WriteString(e, "file", file);
    WriteString(e, "rawsz", SizeToString(rawsz));
    WriteString(e, "resize", SizeToString(resize));
    WriteString(e, "border", SizeToString(border));
    if (text) WriteBool(e, "text", text);
    if (mip) WriteBool(e, "mip", mip);
    if (!prmlt) WriteBool(e, "prmlt", prmlt);
    WriteEnum(e, "format", "Format", kFormatNames, kFormatCount, format);
    if (!_title.empty()) WriteString(e, "_title", _title);
    if (!_doc.empty()) WriteString(e, "_doc", _doc);
    WriteTags(e, "_tags", _tags);
}

} // namespace Generated

namespace Orv {

namespace {


const TPathTemplate kLocations("data/locations");

// Reads the lists of every location folder of the pack, in name order; one
// failed location does not stop the others. Whether every one read.
bool ForEachLocation(IResourcePack& pack, const std::function<bool(const std::string& location)>& read) {
    std::set<std::string> locations;
    pack.ListFolders(kLocations, locations);
    bool ok = true;
    for (const std::string& location : locations)
        ok = read(location) && ok;
    return ok;
}

} // namespace

boost::shared_ptr<ISprite> CTextureInfo::CreateStandalone() const { return CreateStandalone(false); }

// Each call makes a new sprite; nothing is cached in the record.
boost::shared_ptr<ISprite> CTextureInfo::CreateStandalone(bool now) const {
    boost::shared_ptr<ISprite> sprite(new CSpriteStandalone("CreateStandalone_Spr", GetPath(), now));
    sprite->SetSourceRect(0, 0, rawsz.Width, rawsz.Height);
    sprite->SetUseMipMaps(mip);
    return sprite;
}

// The index key is the lower-cased path, so "Rock.PNG" and "rock.png" in one folder share an entry
// and the later Set wins. A null value is stored but not indexed, having no path.
void CTextureStorageBase::Set(const GuidT<GUID_TEXTURE>& key, const TTextureInfoPtr& value) {
    TTextureInfoStorage::Set(key, value);
    if (value)
        m_pathIndex[AsciiLower(value->GetPath().GetString())] = key;
}

// On a miss uid keeps the value the caller gave it.
bool CTextureStorageBase::FindPath(const TPathTemplate& path, GuidT<GUID_TEXTURE>& uid) const {
    auto it = m_pathIndex.find(AsciiLower(path.GetString()));
    if (it == m_pathIndex.end())
        return false;
    uid = it->second;
    return true;
}

void CTextureStorageBase::ReadList(const pugi::xml_node& root, const TPathTemplate& folder) {
    for (pugi::xml_node e = root.child("Texture"); e; e = e.next_sibling("Texture")) {
        TTextureInfoPtr info(new CTextureInfo(folder));
        // Must come before Set, which needs the uid as key and the file name for the path index.
        // Storing one record at a time means those before a bad element are kept.
        info->Read(e);
        Set(info->uid, info);
    }
}

// A reader that gives no root adds nothing and still counts as success. Only XXmlError is caught;
// other exceptions pass through to the caller.
bool CTextureStorageBase::ReadListFile(const TPathTemplate& list, const char* rootName, const TPathTemplate& folder,
                                       const std::string& errorName) {
    try {
        CXmlReader reader(list, rootName);
        if (pugi::xml_node root = reader.GetRoot())
            ReadList(root, folder);
        return true;
    } catch (const XXmlError& err) {
        GetAppLog() << errorName << " load error:\n" << err.Message();
        return false;
    }
}

bool CTextureStorage::LoadStorage(const TPathTemplate&) { return LoadTextures(); }

// Fails at once without a pack. Locations without folders and scenes without a list count as
// success, so only a list that raised an error makes the result false.
bool CTextureStorage::LoadTextures() {
    IResourcePack* pack = GetApplicationPack();
    if (!pack)
        return false;
    const bool ok = ForEachLocation(*pack, [&](const std::string& location) {
        const TPathTemplate locationPath = kLocations / location;
        std::set<std::string> folders;
        if (!pack->ListFolders(locationPath, folders))
            return true;
        bool read = true;
        for (const std::string& folder : folders) {
            const TPathTemplate scenePath = locationPath / folder;
            if (m_isSceneFolder && !m_isSceneFolder(scenePath, folder))
                continue;
            const TPathTemplate list = scenePath / "tex" / "textures.xml";
            if (!pack->FileExists(list))
                continue;
            // One broken list is reported and the others still load.
            read = ReadListFile(list, "Scene", scenePath / "tex", folder + "/tex/textures.xml") && read;
        }
        return read;
    });
    GetAppLog() << "TexCache XML: Loaded " << Size() << " texture definitions";
    return ok;
}

bool CItemTextureStorage::LoadStorage(const TPathTemplate&) { return LoadItemTextures(); }

bool CItemTextureStorage::LoadItemTextures() {
    IResourcePack* pack = GetApplicationPack();
    if (!pack)
        return false;
    GetAppLog() << "ItemTexCache: Loading item texture definitions";
    const bool ok = ForEachLocation(*pack, [&](const std::string& location) {
        const TPathTemplate folder = kLocations / location / "items" / "tex";
        const TPathTemplate list = folder / "textures.xml";
        // A missing list is fine and short-circuits to true before the file would be opened.
        return !pack->FileExists(list) ||
               ReadListFile(list, "ItemTextures", folder, location + "/items/tex/textures.xml");
    });
    GetAppLog() << "ItemTexCache XML: Loaded " << Size() << " texture definitions";
    return ok;
}

// Walks the whole store instead of using the path index, whose lower-cased keys can't tell
// "Rock.PNG" from "rock.png". The null test is needed because Set accepts empty records.
TTextureInfoPtr CItemTextureStorage::FindByFile(const TPathTemplate& path) {
    for (const auto& kv : m_items)
        if (kv.second && kv.second->GetPath().GetString() == path.GetString())
            return kv.second;
    return TTextureInfoPtr();
}

} // namespace Orv
