#pragma once
// Texture records and the two texture lists of the game data.
//
//   boost::shared_ptr<Orv::CTextureInfo> info;
//   if (gameData.m_sceneTextures.Get(uid, info)) sprite = info->CreateStandalone();
//   Orv::GuidT<Orv::GUID_TEXTURE> uid;
//   if (gameData.m_sceneTextures.FindPath("data/locations/a/b/tex/Rock.PNG", uid)) ...
//
// Scene lists are the "tex/textures.xml" of every scene folder (root "Scene"),
// item lists the "items/tex/textures.xml" of every location (root
// "ItemTextures"); each "Texture" element is one record. Both stores also
// index their records by full path, lower-cased.
#include <functional>
#include <cstdint>
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>
#include <irrlicht.h>
#include <pugixml.hpp>

#include "records/FlatStorage.h"
#include "records/Generated.h"
#include "records/Guid.h"
#include "platform/PathTemplate.h"

namespace Orv {
class ISprite;
}

namespace Generated {

// Storage format of a picture (property "Format").
enum ETextureFormat : int32_t {
    Format_png = 0,
    Format_jpg24 = 1,
    Format_jpg24_8 = 2, // "jpg24+8"
    Format_dxt1 = 3,
    Format_dxt3 = 4,
    Format_dxt5 = 5,
};

// Width and height in pixels; text form "width;height".
typedef irr::core::dimension2d<int32_t> TSize;

// Only the first white-space delimited word counts; it is split at every ";";
// parts that are not numbers and missing parts give 0.
TSize ParseSize(const std::string& text);
std::string SizeToString(const TSize& size);

class MTexture : public Orv::ISerializable {
public:
    MTexture() = default;

    void Reserved(void*) override {}
    // Raises Orv::XXmlError "Bad value for 'Format'" for a format outside the
    // table (the attributes before it are already appended).
    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_TEXTURE> uid;
    std::string file;
    TSize rawsz{0, 0};
    TSize resize{0, 0};
    TSize border{0, 0};
    bool text = false;
    bool mip = false;
    bool prmlt = true;
    ETextureFormat format = Format_dxt5;
    std::string _title;
    std::string _doc;
    TTags _tags;
};

} // namespace Generated

namespace Orv {

// A texture record with the folder of its list.
class CTextureInfo : public Generated::MTexture {
public:
    CTextureInfo() = default;
    explicit CTextureInfo(const TPathTemplate& folder) : m_folder(folder) {}

    void Read(const pugi::xml_node& element) override { Generated::MTexture::Read(element); }

    // The folder joined with "file".
    TPathTemplate GetPath() const { return m_folder / file; }
    const TPathTemplate& GetFolder() const { return m_folder; }

    // A new standalone sprite of the picture ("CreateStandalone_Spr"), source
    // rectangle (0, 0, rawsz) and mipmaps as "mip"; returned also when the
    // picture did not load (the sprite is then invalid).
    boost::shared_ptr<ISprite> CreateStandalone() const;
    // The same with the picture made at once when now is set (a picture
    // that shows at once needs no header read first).
    boost::shared_ptr<ISprite> CreateStandalone(bool now) const;

private:
    TPathTemplate m_folder;
};

typedef boost::shared_ptr<CTextureInfo> TTextureInfoPtr;
typedef CFlatStorage<GuidT<GUID_TEXTURE>, TTextureInfoPtr> TTextureInfoStorage;

// What both texture lists share: the lower-case path index.
class CTextureStorageBase : public TTextureInfoStorage {
public:
    typedef std::map<std::string, GuidT<GUID_TEXTURE>> TPathIndex;

    ~CTextureStorageBase() override { m_pathIndex.clear(); }

    // The base's Set, then the record's lower-cased full path maps to key.
    void Set(const GuidT<GUID_TEXTURE>& key, const TTextureInfoPtr& value) override;
    // A new default texture record.
    TTextureInfoPtr DefaultValue() const override { return TTextureInfoPtr(new CTextureInfo()); }

    // Looks the path up (lower-cased first) in the index.
    bool FindPath(const TPathTemplate& path, GuidT<GUID_TEXTURE>& uid) const;
    const TPathIndex& GetPathIndex() const { return m_pathIndex; }

protected:
    // Reads the "Texture" children of a list's root into the store with Set.
    void ReadList(const pugi::xml_node& root, const TPathTemplate& folder);
    // Reads the list file (root element rootName) with ReadList; a broken
    // list is logged as errorName + " load error:" and gives false.
    bool ReadListFile(const TPathTemplate& list, const char* rootName, const TPathTemplate& folder,
                      const std::string& errorName);

    TPathIndex m_pathIndex;
};

// The scene texture lists.
class CTextureStorage : public CTextureStorageBase {
public:
    // Whether a folder of a location (its path in the pack and its name) is
    // a scene folder; the game data hands its own test over.
    typedef std::function<bool(const TPathTemplate& folder, const std::string& name)> TSceneFolderTest;

    ~CTextureStorage() override = default;
    // Without a test, every folder of a location counts.
    void SetSceneFolderTest(TSceneFolderTest test) { m_isSceneFolder = std::move(test); }
    // The path is not used: LoadTextures.
    bool LoadStorage(const TPathTemplate& path) override;
    // Every scene's "tex/textures.xml"; false when a list failed (the others still load).
    bool LoadTextures();

private:
    TSceneFolderTest m_isSceneFolder;
};

// The item texture lists.
class CItemTextureStorage : public CTextureStorageBase {
public:
    ~CItemTextureStorage() override = default;
    // The path is not used: LoadItemTextures.
    bool LoadStorage(const TPathTemplate& path) override;
    // Every location's "items/tex/textures.xml"; false when a list failed.
    bool LoadItemTextures();
    // The first record, in GUID order, whose GetPath text equals path's text
    // exactly (case-sensitive); empty when none does.
    virtual TTextureInfoPtr FindByFile(const TPathTemplate& path);
};

} // namespace Orv
