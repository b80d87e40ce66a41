#pragma once
// One inventory item definition: the "Item" record of items.xml. The item
// tree owns these objects. Besides the record it makes the item's pictures:
// the inventory image (item textures) and the two award-box images (scene
// textures).
//
//   boost::shared_ptr<Orv::ISprite> s = item->CreateSprite();   // empty when "tex" is unknown
#include <string>

#include <boost/shared_ptr.hpp>

#include "data/records/Item.h"

namespace Orv {

class ISprite;

class CInventoryItem : public Generated::MItem {
public:
    CInventoryItem() = default;
    CInventoryItem(const CInventoryItem&) = default;
    CInventoryItem& operator=(const CInventoryItem&) = default;

    void Read(const pugi::xml_node& element) override { Generated::MItem::Read(element); }

    // The item's name (its "Id").
    std::string GetName() const { return Id; }
    // The uid and the texture uid as GUID text.
    std::string GetUid() const { return GuidToString(uid); }
    std::string GetTextureUid() const { return GuidToString(tex); }

    // A standalone sprite of "tex" from the item textures. A texture record
    // that does not exist gives an empty sprite and a log line naming the
    // item and the texture, as do the award-box images below.
    boost::shared_ptr<ISprite> CreateSprite() const;
    // "msg_tex" and "msg_sh_tex" from the scene textures.
    boost::shared_ptr<ISprite> CreateMsgSprite() const;
    boost::shared_ptr<ISprite> CreateMsgShadowImage() const;
    // Width and height of those texture records ((0, 0) when missing).
    Generated::TVec2 GetMsgTexSize() const;
    Generated::TVec2 GetMsgShadowTexSize() const;
    Generated::TVec2 GetMsgTexPos() const { return msg_tex_xy; }
    Generated::TVec2 GetMsgShadowTexPos() const { return msg_sh_tex_xy; }
};

} // namespace Orv
