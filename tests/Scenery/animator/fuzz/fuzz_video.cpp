// Any bytes as a video clip: the player opens them on a widget and runs 200
// updates on the null driver, each far enough apart to decode a packet.
#include <cstddef>
#include <cstdint>

#include "Scenery/animator/VideoPlayerAnimator.h"
#include "Scenery/core/IWidget.h"
#include "platform/Log.h"
#include "resources/Sprite.h"
#include "support/BytesPack.h"
#include "support/FakeApplication.h"

namespace {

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
    OrvTest::CBytesPack pack;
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
