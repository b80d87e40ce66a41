// Playing the sample game's clip (data/video/hall_mirror.ogv from the
// archive): the video player's decode and copy into its frame texture,
// against libtheora's decoder with a plain YUV to BGRA loop into memory.
// Both must give the same frames (checked once, the last frame byte for
// byte). Target: the player at most 1.2 times the raw decode.
//
//   xvfb-run -a bench_video [--benchmark_filter=...]   (the texture needs OpenGL)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include "Scenery/animator/VideoPlayerAnimator.h"
#include "resources/ResourcePack.h"
#include "resources/Sprite.h"
#include "support/FakeApplication.h"
#include "support/TestDevice.h"

namespace fs = std::filesystem;

namespace {

const char* const kClip = "data/video/hall_mirror.ogv";

// The repository: $ORV_SOURCE_DIR, else the folder above this source file.
fs::path Repository() {
    const char* root = std::getenv("ORV_SOURCE_DIR");
    return root && *root ? fs::path(root) : fs::path(__FILE__).parent_path().parent_path();
}

// The application stand-in over the repository's data, with an OpenGL device.
struct TWorld {
    OrvTest::CFakeApplication app{irr::video::EDT_OPENGL, 64, 64};
    std::unique_ptr<Orv::IResourcePack> pack;
    std::string clip;

    TWorld() {
        app.currentDir = Repository().string();
        pack = Orv::CreateResourcePack((Repository() / "data" / "resources.bin").string());
        app.SetResourcePack(pack.get());
        clip = pack->GetResourceAsString(Orv::TPathTemplate(kClip));
        if (app.HasDevice()) {
            OrvTest::SetGameTextureFlags(app.GetVideoDriver());
            Orv::CSpriteBase::InitStatics(app.GetVideoDriver());
        }
    }
};

TWorld& World() {
    static TWorld w;
    return w;
}

// The clip decoded by libtheora and each frame converted to BGRA in memory,
// as the player converts it (4:2:0 chroma, the same integer formula): the
// number of frames and the last frame's pixels, width by height.
uint32_t RawDecode(const std::string& clip, std::vector<uint8_t>& bgra, uint32_t& width, uint32_t& height) {
    uint32_t frames = 0;
    ogg_sync_state sync;
    ogg_stream_state stream;
    ogg_page page;
    ogg_packet packet;
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    ogg_sync_init(&sync);
    th_info_init(&info);
    th_comment_init(&comment);
    char* into = ogg_sync_buffer(&sync, long(clip.size()));
    std::memcpy(into, clip.data(), clip.size());
    ogg_sync_wrote(&sync, long(clip.size()));
    bool started = false;
    int headers = 0;
    th_dec_ctx* decoder = nullptr;
    while (ogg_sync_pageout(&sync, &page) > 0) {
        if (!started) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            started = true;
        }
        ogg_stream_pagein(&stream, &page);
        while (ogg_stream_packetout(&stream, &packet) > 0) {
            if (headers < 3) {
                if (th_decode_headerin(&info, &comment, &setup, &packet) > 0 && ++headers == 3) {
                    decoder = th_decode_alloc(&info, setup);
                    bgra.resize(size_t(info.pic_width) * info.pic_height * 4);
                }
                continue;
            }
            if (th_decode_packetin(decoder, &packet, nullptr) < 0)
                continue;
            th_ycbcr_buffer yuv;
            th_decode_ycbcr_out(decoder, yuv);
            for (uint32_t i = 0; i < info.pic_height; ++i) {
                const uint8_t* y = yuv[0].data + (info.pic_y + i) * yuv[0].stride + info.pic_x;
                const uint8_t* u = yuv[1].data + ((info.pic_y + i) >> 1) * yuv[1].stride;
                const uint8_t* v = yuv[2].data + ((info.pic_y + i) >> 1) * yuv[2].stride;
                uint8_t* out = &bgra[size_t(i) * info.pic_width * 4];
                for (uint32_t j = 0; j < info.pic_width; ++j) {
                    const int c = 298 * (y[j] - 16), d = u[(info.pic_x + j) >> 1] - 128,
                              e = v[(info.pic_x + j) >> 1] - 128;
                    auto clamp = [](int x) { return uint8_t(x < 0 ? 0 : x > 255 ? 255 : x); };
                    out[4 * j] = clamp((c + 516 * d + 128) >> 8);
                    out[4 * j + 1] = clamp((c - 100 * d - 208 * e + 128) >> 8);
                    out[4 * j + 2] = clamp((c + 409 * e + 128) >> 8);
                    out[4 * j + 3] = 255;
                }
            }
            ++frames;
        }
    }
    width = info.pic_width;
    height = info.pic_height;
    if (decoder)
        th_decode_free(decoder);
    if (setup)
        th_setup_free(setup);
    if (started)
        ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_sync_clear(&sync);
    return frames;
}

// Checked once: the player's whole playback and the raw decode give the same
// number of frames and the same last frame, byte for byte (the player's
// frame texture read back row by row; it may be larger than the picture).
bool SameFrames() {
    static const bool same = [] {
        TWorld& w = World();
        if (!w.app.HasDevice() || w.clip.empty())
            return false;
        std::vector<uint8_t> raw;
        uint32_t width = 0, height = 0;
        const uint32_t rawFrames = RawDecode(w.clip, raw, width, height);
        Orv::CVideoPlayerAnimator player("", Orv::TPathTemplate(kClip), 1);
        player.SetWidget(nullptr);
        while (!player.IsFinished())
            player.DecodeNextFrame();
        irr::video::ITexture* t = player.GetFrameSprite() ? player.GetFrameSprite()->GetTexture() : nullptr;
        if (!t || rawFrames == 0 || player.GetDecodedFrames() != rawFrames || t->getSize().Width < width ||
            t->getSize().Height < height) {
            std::fprintf(stderr, "frames: player %u, libtheora %u\n", player.GetDecodedFrames(), rawFrames);
            return false;
        }
        const uint8_t* p = static_cast<const uint8_t*>(t->lock(irr::video::ETLM_READ_ONLY));
        bool equal = p != nullptr;
        for (uint32_t row = 0; equal && row < height; ++row)
            equal = std::memcmp(p + size_t(row) * t->getPitch(), &raw[size_t(row) * width * 4], size_t(width) * 4) == 0;
        t->unlock();
        return equal;
    }();
    return same;
}

void BM_PlayerDecodeAndCopy(benchmark::State& state) {
    TWorld& w = World();
    if (!w.app.HasDevice() || w.clip.empty()) {
        state.SkipWithError("needs an OpenGL device (xvfb-run) and the sample clip");
        return;
    }
    if (!SameFrames()) {
        state.SkipWithError("the player's last frame and libtheora's differ");
        return;
    }
    uint32_t frames = 0;
    for (auto _ : state) {
        Orv::CVideoPlayerAnimator player("", Orv::TPathTemplate(kClip), 1);
        player.SetWidget(nullptr);
        while (!player.IsFinished())
            player.DecodeNextFrame();
        frames = player.GetDecodedFrames();
    }
    state.counters["frames"] = frames;
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

void BM_RawDecodeAndConvert(benchmark::State& state) {
    const std::string& clip = World().clip;
    if (clip.empty()) {
        state.SkipWithError("no sample clip");
        return;
    }
    if (!SameFrames()) {
        state.SkipWithError("the player's last frame and libtheora's differ");
        return;
    }
    uint32_t frames = 0, width = 0, height = 0;
    std::vector<uint8_t> bgra;
    for (auto _ : state) {
        frames = RawDecode(clip, bgra, width, height);
        benchmark::DoNotOptimize(bgra.data());
    }
    state.counters["frames"] = frames;
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

} // namespace

BENCHMARK(BM_PlayerDecodeAndCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDecodeAndConvert)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
