// Sprites by texture path, through the lower-case path index of a texture
// list.
#include "resources/ImageLoader.h"
#include "resources/Sprite.h"
#include "resources/TextureInfo.h"

namespace Orv {

boost::shared_ptr<ISprite> CreateSpriteByPath(const CTextureStorageBase& list, const TPathTemplate& path) {
    GuidT<GUID_TEXTURE> uid;
    if (!list.FindPath(path, uid))  // lower-cases the path
        return boost::shared_ptr<ISprite>();
    TTextureInfoPtr info;
    if (!list.Get(uid, info) || !info)
        return boost::shared_ptr<ISprite>();
    return info->CreateStandalone();
}

} // namespace Orv
