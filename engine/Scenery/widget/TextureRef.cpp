/*
 * Reads and writes texture GUIDs on XML nodes by passing each call straight to the shared record
 * helpers, with unchanged arguments.
 */
#include "Scenery/widget/TextureRef.h"

#include "records/Generated.h"

namespace Orv {
namespace Xml {

GuidT<GUID_TEXTURE> ReadTextureRef(const pugi::xml_node& node, const char* name, const GuidT<GUID_TEXTURE>& def) {
    return Generated::ReadGuid(node, name, def);
}

void WriteTextureRef(pugi::xml_node node, const char* name, const GuidT<GUID_TEXTURE>& value) {
    Generated::WriteGuid(node, name, value);
}

} // namespace Xml
} // namespace Orv
