#pragma once
// A resource pack for fuzz targets: every path answers with the same bytes
// (the fuzzer's input), which the pack does not own. ServeToEveryPath puts a
// stand-in application with such a pack in place for a target's input:
//
//   extern "C" int LLVMFuzzerInitialize(int*, char***) { OrvTest::SilenceEngineLog(); return 0; }
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//       OrvTest::ServeToEveryPath(data, size);
//       Orv::CXmlReader reader("data/fuzz.xml", "Scene");
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "support/FakeApplication.h"

namespace OrvTest {

class CBytesPack : public Orv::IResourcePack {
public:
    const uint8_t* data = nullptr;
    size_t size = 0;

    void Open(const std::string&) override {}
    void GetResource(const Orv::TPathTemplate&, Orv::TResourceBuffer& buffer, int32_t& out) override {
        buffer.reset(new char[size + 1]);  // the spare byte every pack leaves
        if (size)
            std::memcpy(buffer.get(), data, size);
        buffer[size] = 0;
        out = static_cast<int32_t>(size);
    }
    std::string GetResourceAsString(const Orv::TPathTemplate&) override {
        return std::string(reinterpret_cast<const char*>(data), size);
    }
    bool FileExists(const Orv::TPathTemplate&) override { return true; }
    bool DirectoryExists(const Orv::TPathTemplate&) override { return false; }
    std::string LocalizeResourceName(const Orv::TPathTemplate& p) override { return p.GetString(); }
    bool ListFolders(const Orv::TPathTemplate&, std::set<std::string>&) override { return false; }
    bool ListFiles(const Orv::TPathTemplate&, std::set<std::string>&) override { return false; }
};

// The engine's log is not part of a fuzz report.
inline void SilenceEngineLog() { Orv::CreateLogFiles("/dev", "null", "null"); }

// Every file the engine reads from now on is these bytes (not copied: valid
// for the current input only).
inline void ServeToEveryPath(const uint8_t* data, size_t size) {
    static CFakeApplication app;
    static CBytesPack pack;
    pack.data = data;
    pack.size = size;
    app.SetResourcePack(&pack);
}

} // namespace OrvTest
