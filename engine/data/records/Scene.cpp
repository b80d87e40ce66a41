/*
 * Converts a scene's settings between XML attributes and typed fields. Enumerations pass through
 * name tables in which the array index is the enum value, so table, enum and the count given to
 * the helpers have to change together. Plain values equal to their default are omitted on writing
 * and restored from the same default on reading, while GUIDs, vectors and enumerations are passed
 * on without that test.
 */
#include "data/records/Scene.h"

namespace Generated {

namespace {
// Shared by the six mode enums, which all number auto, true and false as 0, 1 and 2. "false" is
// thus 2, and a mode must not be tested like a bool.
const char* const kModeNames[] = {"auto", "true", "false"};
// Fifteen names in SceneType order: "cardinal_ho" at index 12 is SceneType_cardinal_ho. Add new
// names at the end to keep the existing pairs intact.
const char* const kSceneTypeNames[] = {"none",      "comics",   "mg",        "ho",
                                       "pair_ho",   "pocket",   "character_dialog",
                                       "interface", "tutorial", "msg",       "item_msg",
                                       "yes_no",    "cardinal_ho", "cursor", "notype"};
// The position is the PocketEffectType value, so "zoom" at index 2 is PocketEffectType_zoom.
const char* const kPocketEffectNames[] = {"popup", "popup_d", "zoom", "zoom_d"};
} // namespace

void MScene::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_SCENE>(e, "uid");
    music = ReadString(e, "music", "");
    skipcomics = static_cast<ComicsMode>(ReadEnum(e, "skipcomics", kModeNames, 3));
    hint = static_cast<HintMode>(ReadEnum(e, "hint", kModeNames, 3));
    skip = static_cast<SkipMode>(ReadEnum(e, "skip", kModeNames, 3));
    help = static_cast<HelpMode>(ReadEnum(e, "help", kModeNames, 3));
    inventory = static_cast<InventoryMode>(ReadEnum(e, "inventory", kModeNames, 3));
    strategy = static_cast<StrategyMode>(ReadEnum(e, "strategy", kModeNames, 3));
    // The literal 15 is repeated in Write; raising just one of them would make a new type readable
    // but not writable, or the reverse.
    scenetype = static_cast<SceneType>(ReadEnum(e, "scenetype", kSceneTypeNames, 15));
    frmsize = ReadVec2(e, "frmsize", 0.f, 0.f);
    pk_effect = static_cast<PocketEffectType>(ReadEnum(e, "pk_effect", kPocketEffectNames, 4));
    pk_zoom_start = ReadVec2(e, "pk_zoom_start", 0.f, 0.f);
    pk_origin = ReadVec2(e, "pk_origin", 0.f, 0.f);
    pk_closebtn = ReadBool(e, "pk_closebtn", false);
    lframe = ReadBool(e, "lframe", true);
    rframe = ReadBool(e, "rframe", true);
    tframe = ReadBool(e, "tframe", true);
    bframe = ReadBool(e, "bframe", true);
    // The fallback is -1 so that 0 remains usable as a real order.
    order = ReadInt(e, "order", -1);
    _title = ReadString(e, "_title", "");
    _doc = ReadString(e, "_doc", "");
    _readablename = ReadString(e, "_readablename", "");
    _parentuid = ReadGuid<Orv::GUID_SCENE>(e, "_parentuid");
    _parent = ReadString(e, "_parent", "");
    dragdropmode = ReadBool(e, "dragdropmode", false);
    dragdropbypivotmode = ReadBool(e, "dragdropbypivotmode", false);
    dragdropmodedistance = ReadFloat(e, "dragdropmodedistance", 20.f);
    prev_ho_scene_uid = ReadGuid<Orv::GUID_SCENE>(e, "prev_ho_scene_uid");
}

void MScene::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    if (!music.empty()) WriteString(e, "music", music);
    // An enum value outside its table stops the write with an exception, leaving the attributes
    // already appended in place.
    WriteEnum(e, "skipcomics", "ComicsMode", kModeNames, 3, skipcomics);
    WriteEnum(e, "hint", "HintMode", kModeNames, 3, hint);
    WriteEnum(e, "skip", "SkipMode", kModeNames, 3, skip);
    WriteEnum(e, "help", "HelpMode", kModeNames, 3, help);
    WriteEnum(e, "inventory", "InventoryMode", kModeNames, 3, inventory);
    WriteEnum(e, "strategy", "StrategyMode", kModeNames, 3, strategy);
    WriteEnum(e, "scenetype", "SceneType", kSceneTypeNames, 15, scenetype);
    WriteVec2(e, "frmsize", frmsize);
    WriteEnum(e, "pk_effect", "PocketEffectType", kPocketEffectNames, 4, pk_effect);
    WriteVec2(e, "pk_zoom_start", pk_zoom_start);
    WriteVec2(e, "pk_origin", pk_origin);
    if (pk_closebtn) WriteBool(e, "pk_closebtn", pk_closebtn);
    // The four frame flags default to true, so an attribute appears just for a side that is
    // switched off.
    if (!lframe) WriteBool(e, "lframe", lframe);
    if (!rframe) WriteBool(e, "rframe", rframe);
    if (!tframe) WriteBool(e, "tframe", tframe);
    if (!bframe) WriteBool(e, "bframe", bframe);
    // Compares with -1, not 0: order 0 is written and survives a reload.
    if (order != -1) WriteInt(e, "order", order);
    if (!_title.empty()) WriteString(e, "_title", _title);
    if (!_doc.empty()) WriteString(e, "_doc", _doc);
    if (!_readablename.empty()) WriteString(e, "_readablename", _readablename);
    WriteGuid(e, "_parentuid", _parentuid);
    if (!_parent.empty()) WriteString(e, "_parent", _parent);
    if (dragdropmode) WriteBool(e, "dragdropmode", dragdropmode);
    if (dragdropbypivotmode) WriteBool(e, "dragdropbypivotmode", dragdropbypivotmode);
    // Exact float comparison works here because an untouched field holds the very same 20.f
    // literal; 20.5 would be written.
    if (dragdropmodedistance != 20.f) WriteFloat(e, "dragdropmodedistance", dragdropmodedistance);
    WriteGuid(e, "prev_ho_scene_uid", prev_ho_scene_uid);
}

} // namespace Generated
