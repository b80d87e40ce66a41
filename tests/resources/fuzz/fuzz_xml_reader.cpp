// The XML reader over arbitrary file bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/Log.h"

#include "support/FakeApplication.h"
#include "resources/XmlReader.h"

namespace {

// A pack that answers every path with the fuzzer's bytes.
class CBytesPack : public Orv::IResourcePack {
public:
    const uint8_t* data = nullptr;
    size_t size = 0;

    void Open(const std::string&) override {}
    void GetResource(const Orv::TPathTemplate&, Orv::TResourceBuffer& buffer, int32_t& out) override {
        buffer.reset(new char[size + 1]); // the spare byte every pack leaves
        if (size)
            std::memcpy(buffer.get(), data, size);
        out = static_cast<int32_t>(size);
    }
    std::string GetResourceAsString(const Orv::TPathTemplate&) override { return std::string(); }
    bool FileExists(const Orv::TPathTemplate&) override { return true; }
    bool DirectoryExists(const Orv::TPathTemplate&) override { return false; }
    std::string LocalizeResourceName(const Orv::TPathTemplate& p) override { return p.GetString(); }
    bool ListFolders(const Orv::TPathTemplate&, std::set<std::string>&) override { return false; }
    bool ListFiles(const Orv::TPathTemplate&, std::set<std::string>&) override { return false; }
};

void Walk(const pugi::xml_node& node, int depth) {
    if (depth > 64)
        return;
    for (auto a : node.attributes())
        (void)std::strlen(a.value());
    for (auto c : node.children())
        Walk(c, depth + 1);
}

} // namespace

// The engine's log is not part of the report.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Orv::CreateLogFiles("/dev", "null", "null");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    static OrvTest::CFakeApplication app;
    static CBytesPack pack;
    pack.data = data;
    pack.size = size;
    app.SetResourcePack(&pack);
    for (const char* root : {"Scene", "Strings"}) {
        Orv::CXmlReader reader("data/fuzz.xml", root);
        Walk(reader.GetRoot(), 0);
    }
    return 0;
}
