// The pictures of an item: the inventory image and the award-box images.
#include "data/InventoryItem.h"

#include "data/GameData.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/Sprite.h"
#include "resources/TextureInfo.h"

namespace Orv {

namespace {

// The record of the texture in the list; a missing one is logged with the
// item that asked for it.
TTextureInfoPtr FindItemTexture(const CTextureStorageBase* list, const CInventoryItem& item,
                                const GuidT<GUID_TEXTURE>& uid, const char* what) {
    // A null list, which ItemTextures and SceneTextures return without game data, ends like an
    // unknown uid: an error line and an empty pointer. The what argument is the record's field
    // name, so the line tells which texture is missing.
    TTextureInfoPtr info;
    if (list && list->Get(uid, info) && info)
        return info;
    GetAppLog().BeginError() << "Item " << item.Id << " (" << GuidToString(item.uid) << "): no texture "
                             << GuidToString(uid) << " for " << what;
    GetAppLog();
    return TTextureInfoPtr();
}

CGameData* Data() { return g_Application ? g_Application->GetGameData() : nullptr; }

// The result points into the game data, which keeps ownership of the list.
const CTextureStorageBase* ItemTextures() {
    CGameData* data = Data();
    return data ? &data->m_itemTextures : nullptr;
}

const CTextureStorageBase* SceneTextures() {
    CGameData* data = Data();
    return data ? &data->m_sceneTextures : nullptr;
}

// An empty record passes through as an empty sprite, so the Create methods need no check of their
// own.
boost::shared_ptr<ISprite> Standalone(const TTextureInfoPtr& info) {
    return info ? info->CreateStandalone() : boost::shared_ptr<ISprite>();
}

// The size comes from the texture record alone; no sprite is made for it.
Generated::TVec2 SizeOf(const TTextureInfoPtr& info) {
    if (!info)
        return Generated::TVec2(0.f, 0.f);
    return Generated::TVec2(float(info->rawsz.Width), float(info->rawsz.Height));
}

} // namespace

boost::shared_ptr<ISprite> CInventoryItem::CreateSprite() const {
    return Standalone(FindItemTexture(ItemTextures(), *this, tex, "tex"));
}

// Award-box pictures are looked up in the scene textures, unlike tex above, so a uid listed only
// among the item textures is not found here.
boost::shared_ptr<ISprite> CInventoryItem::CreateMsgSprite() const {
    return Standalone(FindItemTexture(SceneTextures(), *this, msg_tex, "msg_tex"));
}

boost::shared_ptr<ISprite> CInventoryItem::CreateMsgShadowImage() const {
    return Standalone(FindItemTexture(SceneTextures(), *this, msg_sh_tex, "msg_sh_tex"));
}

// Each call looks the record up again, so a missing texture is logged on every call.
Generated::TVec2 CInventoryItem::GetMsgTexSize() const {
    return SizeOf(FindItemTexture(SceneTextures(), *this, msg_tex, "msg_tex"));
}

Generated::TVec2 CInventoryItem::GetMsgShadowTexSize() const {
    return SizeOf(FindItemTexture(SceneTextures(), *this, msg_sh_tex, "msg_sh_tex"));
}

} // namespace Orv
