// Any bytes as a video clip: the player opens them on a widget and runs 200
// updates on the null driver, each far enough apart to decode a packet.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "Scenery/animator/VideoPlayerAnimator.h"
#include "Scenery/widget/IWidget.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/Sprite.h"
#include "support/FakeApplication.h"

namespace {

// Answers every path with the fuzzer's bytes.
class CBytesPack : public Orv::IResourcePack {
public:
    const uint8_t* data = nullptr;
    size_t size = 0;

    void Open(const std::string&) override {}
    void GetResource(const Orv::TPathTemplate&, Orv::TResourceBuffer& buffer, int32_t& out) override {
        buffer.reset(new char[size + 1]);
        if (size)
            std::memcpy(buffer.get(), data, size);
        buffer[size] = 0;
        out = int32_t(size);
    }
    std::string GetResourceAsString(const Orv::TPathTemplate&) override {
        return std::string(reinterpret_cast<const char*>(data), size);
    }
    bool FileExists(const Orv::TPathTemplate&) override { return true; }
    bool DirectoryExists(const Orv::TPathTemplate&) override { return false; }
    std::string LocalizeResourceName(const Orv::TPathTemplate& path) override { return path.GetString(); }
    bool ListFolders(const Orv::TPathTemplate&, std::set<std::string>&) override { return false; }
    bool ListFiles(const Orv::TPathTemplate&, std::set<std::string>&) override { return false; }
};

// A widget without a scene: a fixed quad, fully opaque.
class CScreen : public Orv::IWidget {
public:
    Orv::IScene* GetScene() override { return nullptr; }
    uint8_t GetAlpha() override { return 255; }
    Orv::TScreenCorners GetScreenCorners() override {
        return {Orv::TVec2f(0.f, 0.f), Orv::TVec2f(64.f, 0.f), Orv::TVec2f(0.f, 32.f), Orv::TVec2f(64.f, 32.f)};
    }
};

struct TWorld {
    OrvTest::CFakeApplication app{irr::video::EDT_NULL, 64, 64};
    CBytesPack pack;
    TWorld() {
        app.SetResourcePack(&pack);
        Orv::CSpriteBase::InitStatics(app.GetVideoDriver());
    }
};

} // namespace

// The engine's log is not part of the report.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Orv::CreateLogFiles("/dev", "null", "null");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TWorld world;
    world.pack.data = data;
    world.pack.size = size;
    CScreen screen;
    Orv::CVideoPlayerAnimator player("fuzz", Orv::TPathTemplate("data/video/fuzz.ogv"), 1);
    try {
        player.SetWidget(&screen);
    } catch (const Orv::XVideoError&) {
        return 0;
    }
    // Steps longer than any frame period a header can give.
    const uint64_t step = uint64_t(1) << 43;
    for (uint64_t i = 1; i <= 200; ++i)
        if (!player.Update(i * step))
            break;
    return 0;
}
