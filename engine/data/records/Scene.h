/*
 * Defines a scene's settings record and the enumerations it uses. The enum numbers double as
 * indexes into the name tables used by Read and Write, so they are tied to the order of those
 * tables. The field initialisers match the defaults in Read.
 */
#pragma once
// The "Scene" element of a scene folder's scene.xml.
#include "records/Generated.h"

namespace Generated {

// These six enums have equal values but are separate types, so the compiler rejects assigning,
// say, a HintMode to a SkipMode field.
enum ComicsMode : int32_t { ComicsMode_auto = 0, ComicsMode_true = 1, ComicsMode_false = 2 };
enum HintMode : int32_t { HintMode_auto = 0, HintMode_true = 1, HintMode_false = 2 };
enum SkipMode : int32_t { SkipMode_auto = 0, SkipMode_true = 1, SkipMode_false = 2 };
enum HelpMode : int32_t { HelpMode_auto = 0, HelpMode_true = 1, HelpMode_false = 2 };
enum InventoryMode : int32_t { InventoryMode_auto = 0, InventoryMode_true = 1, InventoryMode_false = 2 };
enum StrategyMode : int32_t { StrategyMode_auto = 0, StrategyMode_true = 1, StrategyMode_false = 2 };
// HidePreviousHiddenSet picks the record storage by SceneType_pair_ho or SceneType_cardinal_ho;
// the other types have no set there to hide.
enum SceneType : int32_t {
    SceneType_none = 0,
    SceneType_comics = 1,
    SceneType_mg = 2,
    SceneType_ho = 3,
    SceneType_pair_ho = 4,
    SceneType_pocket = 5,
    SceneType_character_dialog = 6,
    SceneType_interface = 7,
    SceneType_tutorial = 8,
    SceneType_msg = 9,
    SceneType_item_msg = 10,
    SceneType_yes_no = 11,
    SceneType_cardinal_ho = 12,
    SceneType_cursor = 13,
    // Distinct from SceneType_none: both have their own name in the table, so each survives a
    // round trip.
    SceneType_notype = 14,
};
// Out-of-range values make Write raise an error instead of storing a number.
enum PocketEffectType : int32_t {
    PocketEffectType_popup = 0,
    PocketEffectType_popup_d = 1,
    PocketEffectType_zoom = 2,
    PocketEffectType_zoom_d = 3,
};

class MScene : public Orv::ISerializable {
public:
    MScene() = default;

    void Reserved(void*) override {}
    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_SCENE> uid;
    std::string music;
    ComicsMode skipcomics = ComicsMode_auto;
    HintMode hint = HintMode_auto;
    SkipMode skip = SkipMode_auto;
    HelpMode help = HelpMode_auto;
    InventoryMode inventory = InventoryMode_auto;
    StrategyMode strategy = StrategyMode_auto;
    SceneType scenetype = SceneType_none;
    TVec2 frmsize{0.f, 0.f};
    PocketEffectType pk_effect = PocketEffectType_popup;
    TVec2 pk_zoom_start{0.f, 0.f};
    TVec2 pk_origin{0.f, 0.f};
    bool pk_closebtn = false;
    bool lframe = true;
    bool rframe = true;
    bool tframe = true;
    bool bframe = true;
    // -1 marks an order that was not given; Write leaves it out.
    int32_t order = -1;
    std::string _title;
    std::string _doc;
    std::string _readablename;
    Orv::GuidT<Orv::GUID_SCENE> _parentuid;
    std::string _parent;
    bool dragdropmode = false;
    bool dragdropbypivotmode = false;
    // Has to equal the 20.f in both Read and Write, or an untouched distance would change on a
    // round trip.
    float dragdropmodedistance = 20.f;
    Orv::GuidT<Orv::GUID_SCENE> prev_ho_scene_uid;
};

} // namespace Generated
