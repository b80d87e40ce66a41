/*
 * Holds the data of one hidden object as plain public fields, with Read and Write as its path from
 * and to XML. Widgets and the pocket scene are named by GUID, not by pointer, so a record can
 * exist while those objects are not loaded.
 */
#pragma once
// The "Object" element of a hidden-object scene's hiddens.xml.
#include "records/Generated.h"

namespace Generated {

// The fixed underlying type lets the enum hold any int32_t, so a value outside these four is
// possible and is caught in Write.
enum EHiddenObjectType : int32_t {
    HiddenObjectType_norm = 0,
    HiddenObjectType_pocket = 1,
    HiddenObjectType_drag = 2,
    HiddenObjectType_click = 3,
};
enum EHiddenObjectDifficulty : int32_t {
    HiddenObjectDifficulty_norm = 0,
    HiddenObjectDifficulty_challenge = 1,
    HiddenObjectDifficulty_both = 2,
};

class MHiddenObject : public Orv::ISerializable {
public:
    MHiddenObject() = default;

    void Reserved(void*) override {}
    // Raises Orv::XXmlError "Bad value for 'Type'" / "Bad value for 'Difficulty'".
    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_HIDDENOBJECT> uid;
    Orv::GuidT<Orv::GUID_WIDGET> w_uid;
    std::string _name;
    bool complex = false;
    bool accessible = false;
    bool found = false;
    Orv::GuidT<Orv::GUID_WIDGET> keywidget;
    Orv::GuidT<Orv::GUID_WIDGET> lockwidget;
    Orv::GuidT<Orv::GUID_SCENE> pocketscene;
    std::string s_drag;
    std::string s_drop;
    std::string s_baddrop;
    std::string s_clickonce;
    std::string s_after;
    std::string s_taking_after;
    std::string s_taking;
    EHiddenObjectType type = HiddenObjectType_norm;
    // The default is both, value 2, so a zeroed value would mean norm instead.
    EHiddenObjectDifficulty difficulty = HiddenObjectDifficulty_both;
};

} // namespace Generated
