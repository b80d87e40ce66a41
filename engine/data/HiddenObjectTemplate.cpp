/*
 * Reads a hidden-object record and attaches its title through one shared look-up function.
 */
#include "data/HiddenObjectTemplate.h"

namespace Orv {

namespace {
CHiddenObjectTemplate::TTitleLookup& TitleLookup() {
    static CHiddenObjectTemplate::TTitleLookup lookup;
    return lookup;
}
} // namespace

void CHiddenObjectTemplate::SetTitleLookup(TTitleLookup lookup) { TitleLookup() = std::move(lookup); }

void CHiddenObjectTemplate::Read(const pugi::xml_node& element) {
    Generated::MHiddenObject::Read(element);
    const TTitleLookup& lookup = TitleLookup();
    // The string key is the object's own uid, retyped part by part.
    m_title = lookup ? lookup(GuidT<GUID_STRING>(uid.a, uid.b, uid.c, uid.d), "TITLE") : nullptr;
}

} // namespace Orv
