/*
 * Describes one link between two scenes as a value record. Both ends have the same three fields,
 * and Read and Write carry them to and from XML.
 */
#pragma once
// The "Edge" element of a location's navigation.xml.
#include "records/Generated.h"

namespace Generated {

class MNavLink : public Orv::ISerializable {
public:
    MNavLink() = default;

    void Reserved(void*) override {}
    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_NAVLINK> uid;
    std::string id;
    std::string exprguid; // kept as text, never parsed
    std::string startid;
    Orv::GuidT<Orv::GUID_SCENE> startuid;
    Orv::GuidT<Orv::GUID_WIDGET> startw;
    std::string endid;
    Orv::GuidT<Orv::GUID_SCENE> enduid;
    Orv::GuidT<Orv::GUID_WIDGET> endw;
    // This default and the next match the fallbacks in Read, so a new link and an element without
    // the attributes agree.
    bool allowreverse = true;
    bool autoresize = true;
    std::string pass_sound_forward;
    std::string pass_sound_backward;
};

} // namespace Generated
