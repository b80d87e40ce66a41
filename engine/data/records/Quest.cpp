/*
 * Reads and writes a quest record, one XML attribute per field. Read supplies a default for plain
 * values, and Write skips a string, number or flag that equals it, which keeps the stored element
 * short. GUIDs, tags, the position and the objective are handed to their helpers without such a
 * test. A default therefore lives in three places, the class, Read and Write, and has to change in
 * all of them together.
 */
#include "data/records/Quest.h"

namespace Generated {

namespace {
// Indexed by EObjectiveType: "useitem" at index 7 is OBJ_USEITEM. Reordering the names would give
// stored quests another objective.
const char* const kObjectiveNames[] = {"none",   "mg",     "visit",   "finditem", "click",    "script",
                                       "timer",  "useitem", "msgbox", "yesno",    "dragdrop", "conditional"};
// Kept by hand. A name added without raising this count is not found, and a count above the number
// of names lets a lookup run past the array.
constexpr int kObjectiveCount = 12;
} // namespace

void MQuest::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_QUEST>(e, "uid");
    // The flags do not share one default: enabled, show_hint and is_conditional start true, the
    // others false.
    enabled = ReadBool(e, "enabled", true);
    complete_after_pr_q = ReadBool(e, "complete_after_pr_q", false);
    show_hint = ReadBool(e, "show_hint", true);
    id = ReadString(e, "id", "");
    vis = ReadBool(e, "vis", false);
    scene = ReadGuid<Orv::GUID_SCENE>(e, "scene");
    award = ReadGuid<Orv::GUID_INVENTORY_ITEM>(e, "award");
    multiuse_target = ReadGuid<Orv::GUID_WIDGET>(e, "multiuse_target");
    check_name = ReadString(e, "check_name", "");
    check_order = ReadInt(e, "check_order", 0);
    restart = ReadBool(e, "restart", false);
    // ReadEnum yields a plain index, which needs the cast because C++ does not convert an integer
    // to an enum implicitly.
    obj = static_cast<Orv::Quest::EObjectiveType>(ReadEnum(e, "obj", kObjectiveNames, kObjectiveCount));
    objparam = ReadString(e, "objparam", "");
    s_start = ReadString(e, "s_start", "");
    s_end = ReadString(e, "s_end", "");
    endsceneuid = ReadGuid<Orv::GUID_SCENE>(e, "endsceneuid");
    d_before = ReadString(e, "d_before", "");
    d_inprogress = ReadString(e, "d_inprogress", "");
    d_after = ReadString(e, "d_after", "");
    deporder = ReadInt(e, "deporder", 0);
    _doc = ReadString(e, "_doc", "");
    ReadTags(e, "_tags", _tags);
    _xy = ReadVec2(e, "_xy", 0.f, 0.f);
    spark_obj_param = ReadBool(e, "spark_obj_param", false);
    is_conditional = ReadBool(e, "is_conditional", true);
    character_name = ReadString(e, "character_name", "");
}

void MQuest::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    if (!enabled) WriteBool(e, "enabled", enabled);
    if (complete_after_pr_q) WriteBool(e, "complete_after_pr_q", complete_after_pr_q);
    if (!show_hint) WriteBool(e, "show_hint", show_hint);
    if (!id.empty()) WriteString(e, "id", id);
    if (vis) WriteBool(e, "vis", vis);
    WriteGuid(e, "scene", scene);
    WriteGuid(e, "award", award);
    WriteGuid(e, "multiuse_target", multiuse_target);
    if (!check_name.empty()) WriteString(e, "check_name", check_name);
    if (check_order != 0) WriteInt(e, "check_order", check_order);
    if (restart) WriteBool(e, "restart", restart);
    // Can raise, and objparam and everything below it would then be missing from the element, so a
    // caller that catches the error holds a partial element.
    WriteEnum(e, "obj", "ObjectiveType", kObjectiveNames, kObjectiveCount, obj);
    if (!objparam.empty()) WriteString(e, "objparam", objparam);
    if (!s_start.empty()) WriteString(e, "s_start", s_start);
    if (!s_end.empty()) WriteString(e, "s_end", s_end);
    WriteGuid(e, "endsceneuid", endsceneuid);
    if (!d_before.empty()) WriteString(e, "d_before", d_before);
    if (!d_inprogress.empty()) WriteString(e, "d_inprogress", d_inprogress);
    if (!d_after.empty()) WriteString(e, "d_after", d_after);
    // Zero is the default, so an explicit 0 and an absent attribute cannot be told apart after a
    // round trip.
    if (deporder != 0) WriteInt(e, "deporder", deporder);
    if (!_doc.empty()) WriteString(e, "_doc", _doc);
    WriteTags(e, "_tags", _tags);
    WriteVec2(e, "_xy", _xy);
    if (spark_obj_param) WriteBool(e, "spark_obj_param", spark_obj_param);
    if (!is_conditional) WriteBool(e, "is_conditional", is_conditional);
    if (!character_name.empty()) WriteString(e, "character_name", character_name);
}

} // namespace Generated
