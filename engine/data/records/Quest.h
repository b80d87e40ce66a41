#pragma once
// The "Quest" element: the root of one file of a location's "quests" folder.
#include <cstdint>
#include <string>

#include "records/Generated.h"

namespace Orv {
namespace Quest {

// What completes a quest ("obj"); "objparam" is read by this kind.
enum EObjectiveType : int32_t {
    OBJ_NONE = 0,
    OBJ_MG = 1,
    OBJ_VISIT = 2,
    OBJ_FINDITEM = 3,
    OBJ_CLICK = 4,
    OBJ_SCRIPT = 5,
    OBJ_TIMER = 6,
    OBJ_USEITEM = 7,
    OBJ_MSGBOX = 8,
    OBJ_YESNO = 9,
    OBJ_DRAGDROP = 10,
    OBJ_CONDITIONAL = 11,
};

} // namespace Quest
} // namespace Orv

namespace Generated {

class MQuest : public Orv::ISerializable {
public:
    MQuest() = default;

    void Reserved(void*) override {}
    // Raises Orv::XXmlError "Bad value for 'ObjectiveType'" for an objective
    // outside the table (the attributes before it are already appended).
    void Write(pugi::xml_node element) const override;
    // An absent, empty or unknown "obj" reads as OBJ_NONE.
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_QUEST> uid;
    bool enabled = true;
    bool complete_after_pr_q = false;
    bool show_hint = true;
    std::string id;
    bool vis = false;
    Orv::GuidT<Orv::GUID_SCENE> scene;
    Orv::GuidT<Orv::GUID_INVENTORY_ITEM> award;
    Orv::GuidT<Orv::GUID_WIDGET> multiuse_target;
    std::string check_name;
    int32_t check_order = 0;
    bool restart = false;
    Orv::Quest::EObjectiveType obj = Orv::Quest::OBJ_NONE;
    std::string objparam;
    std::string s_start;
    std::string s_end;
    Orv::GuidT<Orv::GUID_SCENE> endsceneuid;
    std::string d_before;
    std::string d_inprogress;
    std::string d_after;
    int32_t deporder = 0;
    std::string _doc;
    TTags _tags;
    TVec2 _xy{0.f, 0.f};
    bool spark_obj_param = false;
    bool is_conditional = true;
    std::string character_name;
};

} // namespace Generated
