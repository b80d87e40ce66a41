#include "Scenery/animator/VideoPlayerAnimator.h"

#include <algorithm>
#include <cstring>

#include <dlfcn.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include "Scenery/core/IScene.h"
#include "Scenery/core/IWidget.h"
#include "Scenery/core/WidgetHost.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "resources/ResourcePack.h"
#include "sound/SoundEngine.h"

namespace Orv {

namespace {

const char* const kEndOfFile = "End of file while searching for codec headers";
const char* const kCorrupt1 = "Parsing Theora stream headers - corrupt stream? #1";
const char* const kCorrupt2 = "Parsing Theora stream headers - corrupt stream? #2";

// No frame may be larger than this, whatever the driver offers.
const uint32_t kMaxFrameSide = OS::kMaxPictureSide;

// Long clips stream their music and sounds while the headers are read.
void UpdateSound() {
    if (CSoundEngine* sound = GetSoundEngine())
        sound->Update();
}

inline uint8_t ClampByte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

uint32_t LargestFrameSide() {
    uint32_t side = kMaxFrameSide;
    if (irr::video::IVideoDriver* driver = GetSpriteDriver()) {
        const irr::core::dimension2du max = driver->getMaxTextureSize();
        // A driver that does not know answers 0.
        if (max.Width > 0)
            side = std::min(side, max.Width);
        if (max.Height > 0)
            side = std::min(side, max.Height);
    }
    return side;
}

// The Theora decoder's functions. The library is loaded the first time a
// clip opens, not when the program starts: it brings a dozen libraries of
// its own (cairo and what cairo needs) that every start would otherwise map
// and relocate, and that every library loaded later (the GL driver) would
// search through. It stays loaded to the end of the process.
#define ORV_THEORA_FUNCTIONS(X)                                                                                     \
    X(th_info_init) X(th_info_clear) X(th_comment_init) X(th_comment_clear) X(th_decode_headerin) X(th_decode_alloc) \
        X(th_decode_free) X(th_setup_free) X(th_decode_packetin) X(th_decode_ycbcr_out) X(th_granule_time)

struct TTheora {
#define ORV_THEORA_POINTER(name) decltype(&::name) name = nullptr;
    ORV_THEORA_FUNCTIONS(ORV_THEORA_POINTER)
#undef ORV_THEORA_POINTER
};

// The decoder library of libtheora 1.x (its ABI has been 1 since 2008).
const char* const kTheoraLibrary = "libtheoradec.so.1";

const TTheora* LoadTheora() {
    void* library = dlopen(kTheoraLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        GetAppLog().BeginError() << "VideoPlayer: cannot load " << kTheoraLibrary << ": " << (why ? why : "unknown error");
        return nullptr;
    }
    static TTheora theora;
    bool complete = true;
#define ORV_THEORA_LOOKUP(name)                                                                                      \
    theora.name = reinterpret_cast<decltype(theora.name)>(dlsym(library, #name));                                   \
    if (!theora.name) {                                                                                              \
        GetAppLog().BeginError() << "VideoPlayer: " << kTheoraLibrary << " has no " << #name;                         \
        complete = false;                                                                                            \
    }
    ORV_THEORA_FUNCTIONS(ORV_THEORA_LOOKUP)
#undef ORV_THEORA_LOOKUP
    if (!complete) {
        dlclose(library);
        return nullptr;
    }
    return &theora;
}

// The loaded decoder; null (logged once) when it cannot be loaded.
const TTheora* Theora() {
    static const TTheora* const theora = LoadTheora();
    return theora;
}

} // namespace

namespace {

// One pixel from its luma term and the three chroma terms (rounding included).
inline void PutPixel(uint8_t* out, int c, int blue, int green, int red) {
    out[0] = ClampByte((c + blue) >> 8);
    out[1] = ClampByte((c + green) >> 8);
    out[2] = ClampByte((c + red) >> 8);
    out[3] = 255;
}

} // namespace

void ConvertYuvToBgra(const TYuvPlane& y, const TYuvPlane& u, const TYuvPlane& v, uint32_t picX, uint32_t picY,
                      uint32_t width, uint32_t height, uint8_t* dest, uint32_t pitch) {
    // Two neighbours share a chroma sample when both chroma planes are
    // halved across: its terms are worked out once for the pair.
    const bool pairs = u.xShift == 1 && v.xShift == 1;
    for (uint32_t i = 0; i < height; ++i) {
        const uint32_t row = picY + i;
        const uint8_t* ys = y.data + ptrdiff_t(row) * y.stride + picX;
        const uint8_t* us = u.data + ptrdiff_t(row >> u.yShift) * u.stride;
        const uint8_t* vs = v.data + ptrdiff_t(row >> v.yShift) * v.stride;
        uint8_t* out = dest + size_t(i) * pitch;
        uint32_t j = 0;
        while (j < width) {
            const uint32_t col = picX + j;
            const int D = int(us[col >> u.xShift]) - 128;
            const int E = int(vs[col >> v.xShift]) - 128;
            const int blue = 516 * D + 128;
            const int green = -100 * D - 208 * E + 128;
            const int red = 409 * E + 128;
            PutPixel(out + 4 * j, 298 * (int(ys[j]) - 16), blue, green, red);
            ++j;
            if (pairs && (col & 1) == 0 && j < width) {
                PutPixel(out + 4 * j, 298 * (int(ys[j]) - 16), blue, green, red);
                ++j;
            }
        }
    }
}

// The demultiplexer and decoder of one clip, over the whole file in memory.
struct CVideoPlayerAnimator::TCodec {
    const TTheora& th;
    TResourceBuffer file;
    int32_t fileSize = 0;
    ogg_sync_state sync;
    ogg_stream_state stream;
    bool haveStream = false;
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    int headers = 0;

    explicit TCodec(const TTheora& theora) : th(theora) {
        ogg_sync_init(&sync);
        th.th_info_init(&info);
        th.th_comment_init(&comment);
    }
    ~TCodec() {
        if (decoder)
            th.th_decode_free(decoder);
        if (setup)
            th.th_setup_free(setup);
        if (haveStream)
            ogg_stream_clear(&stream);
        th.th_comment_clear(&comment);
        th.th_info_clear(&info);
        ogg_sync_clear(&sync);
    }
    TCodec(const TCodec&) = delete;
    TCodec& operator=(const TCodec&) = delete;

    // The next page of the buffer, skipping bytes that are not one.
    bool NextPage(ogg_page& page) {
        for (;;) {
            const int r = ogg_sync_pageout(&sync, &page);
            if (r > 0)
                return true;
            if (r == 0)
                return false;
        }
    }

    // Finds the Theora stream among the first pages and reads its three
    // headers; throws on a broken header. False when there is no Theora
    // stream at all.
    bool ReadHeaders() {
        char* into = ogg_sync_buffer(&sync, fileSize);
        if (!into)
            return false;
        std::memcpy(into, file.get(), size_t(fileSize));
        ogg_sync_wrote(&sync, fileSize);

        ogg_page page;
        ogg_packet packet;
        while (NextPage(page)) {
            if (!ogg_page_bos(&page)) {
                if (haveStream)
                    ogg_stream_pagein(&stream, &page);
                break;
            }
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&page));
            ogg_stream_pagein(&test, &page);
            const int got = ogg_stream_packetout(&test, &packet);
            UpdateSound();
            if (!haveStream && got > 0 && th.th_decode_headerin(&info, &comment, &setup, &packet) > 0) {
                stream = test;  // the stream state owns heap buffers: moved, not copied
                haveStream = true;
                headers = 1;
            } else {
                ogg_stream_clear(&test);
            }
        }
        if (!haveStream)
            return false;

        while (headers < 3) {
            const int r = ogg_stream_packetout(&stream, &packet);
            if (r == 0) {
                if (!NextPage(page))
                    throw XVideoError(kEndOfFile);
                ogg_stream_pagein(&stream, &page);
                continue;
            }
            if (r < 0)
                throw XVideoError(kCorrupt1);
            if (th.th_decode_headerin(&info, &comment, &setup, &packet) <= 0)
                throw XVideoError(kCorrupt2);
            ++headers;
            UpdateSound();
        }
        return true;
    }

    // The rest of the file into the Theora stream (pages of other streams
    // are refused by it).
    void TakeRemainingPages() {
        ogg_page page;
        while (NextPage(page)) {
            ogg_stream_pagein(&stream, &page);
            UpdateSound();
        }
    }
};

CVideoPlayerAnimator::CVideoPlayerAnimator(const std::string& name, const TPathTemplate& path, int loopCount)
    : m_path(path), m_loopCount(loopCount) {
    _name = name;
}

CVideoPlayerAnimator::~CVideoPlayerAnimator() = default;

bool CVideoPlayerAnimator::HasVideo() const { return m_codec && m_codec->decoder; }

void CVideoPlayerAnimator::FailOpen(const std::string& reason) {
    GetAppLog().BeginError() << "VideoPlayer: " << reason << ": " << m_path.GetString();
    m_codec.reset();
}

void CVideoPlayerAnimator::SetWidget(IWidget* widget) {
    CAnimatorBase::SetWidget(widget);
    m_codec.reset();
    const TTheora* theora = Theora();
    if (!theora)
        return FailOpen("no Theora decoder to play");
    m_codec.reset(new TCodec(*theora));
    TCodec& c = *m_codec;
    if (IResourcePack* pack = GetApplicationPack())
        pack->GetResource(m_path, c.file, c.fileSize);
    if (c.fileSize <= 0)
        return FailOpen("cannot read the video file");

    try {
        if (!c.ReadHeaders())
            return FailOpen("no Theora stream in the video file");
        // A zero rate would give no frame period, and a picture no texture
        // can hold would only fail later: both are broken headers.
        const th_info& ti = c.info;
        const uint32_t side = LargestFrameSide();
        if (ti.fps_numerator == 0 || ti.fps_denominator == 0 || ti.pic_width == 0 || ti.pic_height == 0 ||
            ti.pic_width > side || ti.pic_height > side || ti.frame_width > ((side + 15) & ~15u) ||
            ti.frame_height > ((side + 15) & ~15u)) {
            GetAppLog().BeginError() << "VideoPlayer: frame " << unsigned(ti.pic_width) << "x"
                                     << unsigned(ti.pic_height) << " at " << unsigned(ti.fps_numerator) << "/"
                                     << unsigned(ti.fps_denominator) << " not playable";
            throw XVideoError(kCorrupt2);
        }
        c.decoder = c.th.th_decode_alloc(&c.info, c.setup);
        if (!c.decoder)
            throw XVideoError(kCorrupt2);
    } catch (const XVideoError& e) {
        GetAppLog().BeginError() << "VideoPlayer: " << e.what() << ": " << m_path.GetString();
        m_codec.reset();
        throw;
    }
    c.th.th_setup_free(c.setup);
    c.setup = nullptr;
    c.TakeRemainingPages();

    m_frameWidth = c.info.pic_width;
    m_frameHeight = c.info.pic_height;
    m_framePending = false;
    m_lastGranule = -1;
    CreateFrameSprite();
    m_framePeriod = 1000ull * c.info.fps_denominator / c.info.fps_numerator;
    m_lastFrameTime = 0;
}

void CVideoPlayerAnimator::CreateFrameSprite() {
    // Each player has a texture of its own, also when two play one clip.
    static unsigned s_serial = 0;
    const std::string textureName = m_path.GetString() + "#" + std::to_string(++s_serial);
    CSpriteStandalone* sprite = new CSpriteStandalone("VideoPlayer_Frame", textureName, m_frameWidth, m_frameHeight);
    m_frameSprite.reset(sprite);
    sprite->SetSourceRect(0, 0, int32_t(m_frameWidth), int32_t(m_frameHeight));
}

bool CVideoPlayerAnimator::Update(uint64_t now) {
    if (!HasVideo())
        return false;
    if (now >= m_lastFrameTime && now - m_lastFrameTime >= m_framePeriod) {
        m_lastFrameTime = now;
        DecodeNextFrame();
    }
    // Nothing shows before the first picture, nor on a hidden widget.
    if (!WidgetShown() || !m_frameSprite || !m_pictureShown)
        return true;
    const uint8_t alpha = m_widget->GetAlpha();
    if (alpha <= 4)
        return true;
    // Corners come as (0,0), (w,0), (0,h), (w,h); the quad goes round.
    const TScreenCorners c = m_widget->GetScreenCorners();
    auto at = [](const TVec2f& p) { return irr::core::vector3df(p.X, p.Y, 500.f); };
    m_frameSprite->DrawQuad(irr::video::SColor(alpha, 255, 255, 255), at(c[0]), at(c[1]), at(c[3]), at(c[2]));
    return true;
}

void CVideoPlayerAnimator::DecodeNextFrame() {
    if (!HasVideo() || m_loopCount == 0 || m_framePending)
        return;
    ogg_packet packet;
    int r;
    // A hole (a lost or damaged page) is skipped; the decoder copes.
    while ((r = ogg_stream_packetout(&m_codec->stream, &packet)) < 0) {
    }
    if (r == 0)
        return EndPlayback();

    ogg_int64_t granule = -1;
    const int result = m_codec->th.th_decode_packetin(m_codec->decoder, &packet, &granule);
    ++m_decodedFrames;
    if (result < 0 && result != TH_DUPFRAME) {
        GetAppLog().BeginError() << "VideoPlayer: the decoder refused a packet (" << m_path.GetString() << ", frame "
                                 << m_decodedFrames << ")";
        return EndPlayback();
    }
    m_lastGranule = granule;
    m_lastTime = m_codec->th.th_granule_time(m_codec->decoder, granule);
    m_framePending = true;
    CopyFrame();
}

void CVideoPlayerAnimator::CopyFrame() {
    if (!HasVideo())
        return;
    th_ycbcr_buffer yuv;
    if (m_codec->th.th_decode_ycbcr_out(m_codec->decoder, yuv) != 0) {
        GetAppLog().BeginError() << "VideoPlayer.CopyFrame: Decode YUV error (" << m_path.GetString() << ", frame "
                                 << m_decodedFrames << ")";
        m_framePending = false;
        return EndPlayback();
    }
    irr::video::ITexture* t = m_frameSprite ? m_frameSprite->GetTexture() : nullptr;
    if (t && t->getColorFormat() == irr::video::ECF_A8R8G8B8) {
        if (void* p = t->lock(irr::video::ETLM_WRITE_ONLY)) {
            auto plane = [&](int i) {
                TYuvPlane pl;
                pl.data = yuv[i].data;
                pl.stride = yuv[i].stride;
                pl.xShift = i && yuv[i].width < yuv[0].width ? 1 : 0;
                pl.yShift = i && yuv[i].height < yuv[0].height ? 1 : 0;
                return pl;
            };
            // The texture may be larger (power-of-two sizes): the picture
            // fills its top left.
            const uint32_t w = std::min(m_frameWidth, t->getSize().Width);
            const uint32_t h = std::min(m_frameHeight, t->getSize().Height);
            ConvertYuvToBgra(plane(0), plane(1), plane(2), m_codec->info.pic_x, m_codec->info.pic_y, w, h,
                             static_cast<uint8_t*>(p), t->getPitch());
            t->unlock();
            m_pictureShown = true;
        }
    }
    m_framePending = false;
}

void CVideoPlayerAnimator::EndPlayback() {
    m_loopCount = 0;
    const std::string name = GetName();
    if (name.empty())
        return;
    GetAppLog() << "stop anim with name " << name;
    IWidgetHost* host = m_widget ? dynamic_cast<IWidgetHost*>(m_widget->GetScene()) : nullptr;
    // Nothing follows the report.
    if (host)
        (void)host->MethodFinishAnimation(name);
}

} // namespace Orv
