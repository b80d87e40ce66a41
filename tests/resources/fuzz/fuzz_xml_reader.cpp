// The XML reader over arbitrary file bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "resources/XmlReader.h"
#include "support/BytesPack.h"

namespace {

void Walk(const pugi::xml_node& node, int depth) {
    // The root has depth 0, so nodes down to depth 64 are read and deeper ones skipped, which
    // bounds the recursion.
    if (depth > 64)
        return;
    // strlen reads each value up to its terminator, so a memory checker can notice one that points
    // outside the parsed text.
    for (auto a : node.attributes())
        (void)std::strlen(a.value());
    for (auto c : node.children())
        Walk(c, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    OrvTest::SilenceEngineLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    OrvTest::ServeToEveryPath(data, size);
    for (const char* root : {"Scene", "Strings"}) {
        Orv::CXmlReader reader("data/fuzz.xml", root);
        Walk(reader.GetRoot(), 0);
    }
    return 0;
}
