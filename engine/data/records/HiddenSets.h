#pragma once
// The records of the pair and counted-set searches: the "PairHidden" element
// of a scene's pair_hiddens.xml and the "CardinalHidden" element of its
// cardinal_hiddens.xml.
#include "records/Generated.h"

namespace Generated {

class MPairHidden : public Orv::ISerializable {
public:
    MPairHidden() = default;

    void Reserved(void*) override {}
    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_PAIR_HIDDEN> uid;
    std::string name;
    Orv::GuidT<Orv::GUID_WIDGET> first;
    Orv::GuidT<Orv::GUID_WIDGET> second;
};

class MCardinalHidden : public Orv::ISerializable {
public:
    MCardinalHidden() = default;

    void Reserved(void*) override {}
    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_CARDINAL_HIDDEN> uid;
    std::string name;
    Orv::GuidT<Orv::GUID_WIDGET> widget;
};

} // namespace Generated
