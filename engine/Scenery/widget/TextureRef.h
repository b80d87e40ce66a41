#pragma once
// Texture references in records: the "uid" of a texture record, the "tex",
// "msg_tex" and "msg_sh_tex" of an item record. Neither function throws.
#include <pugixml.hpp>

#include "records/Guid.h"

namespace Orv {
namespace Xml {

// The attribute of that name, else the text of the "Attr" child whose "id"
// is the name, read as a GUID (malformed text: all zero); def when neither
// is there.
GuidT<GUID_TEXTURE> ReadTextureRef(const pugi::xml_node& node, const char* name,
                                   const GuidT<GUID_TEXTURE>& def = GuidT<GUID_TEXTURE>());
// Appends the attribute with the GUID's text form (the zero GUID included).
void WriteTextureRef(pugi::xml_node node, const char* name, const GuidT<GUID_TEXTURE>& value);

} // namespace Xml
} // namespace Orv
