#include "Scenery/widget/TextureRef.h"

#include "data/Generated.h"

namespace Orv {
namespace Xml {

GuidT<GUID_TEXTURE> ReadTextureRef(const pugi::xml_node& node, const char* name, const GuidT<GUID_TEXTURE>& def) {
    std::string text;
    if (!Generated::TryGetValue(node, name, text))
        return def;
    return StringToGuid<GUID_TEXTURE>(text);
}

void WriteTextureRef(pugi::xml_node node, const char* name, const GuidT<GUID_TEXTURE>& value) {
    node.append_attribute(name).set_value(GuidToString(value).c_str());
}

} // namespace Xml
} // namespace Orv
