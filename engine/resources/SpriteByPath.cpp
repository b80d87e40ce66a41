// Sprites by texture path, through the lower-case path index of the scene and
// item texture lists of the game data.
#include "data/GameData.h"
#include "platform/IApplication.h"
#include "resources/ImageLoader.h"
#include "resources/Sprite.h"
#include "resources/TextureInfo.h"

namespace Orv {

namespace {

boost::shared_ptr<ISprite> SpriteFromList(const CTextureStorageBase& list, const TPathTemplate& path) {
    GuidT<GUID_TEXTURE> uid;
    if (!list.FindPath(path, uid))  // lower-cases the path
        return boost::shared_ptr<ISprite>();
    TTextureInfoPtr info;
    if (!list.Get(uid, info) || !info)
        return boost::shared_ptr<ISprite>();
    return info->CreateStandalone();
}

} // namespace

boost::shared_ptr<ISprite> CreateSpriteByPath(const TPathTemplate& path) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    return data ? SpriteFromList(data->m_sceneTextures, path) : boost::shared_ptr<ISprite>();
}

boost::shared_ptr<ISprite> CreateItemSpriteByPath(const TPathTemplate& path) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    return data ? SpriteFromList(data->m_itemTextures, path) : boost::shared_ptr<ISprite>();
}

} // namespace Orv
