#pragma once
// Orv::CVideoPlayerAnimator plays an Ogg Theora clip on a widget: the whole
// file comes from the resource pack, each decoded picture is turned into
// BGRA in the texture of its frame sprite, and the sprite is drawn over the
// widget's screen quad. It is a render animator: the widget's draw pass
// calls Update with the scene time.
//
//   TAnimatorPtr video(new CVideoPlayerAnimator("intro_end", TPathTemplate("data/video") / "intro.ogv", 1));
//   widget->AddRenderAnimator(video);   // SetWidget reads the headers; may throw XVideoError
//
// Lifecycle: SetWidget opens the clip (headers, decoder, frame sprite);
// every Update decodes one packet when a frame period has passed since the
// last decode (late frames are not caught up) and draws the current
// picture; at the end of the stream a named player logs and reports its
// name to the scene once, and the last picture stays. A clip that cannot be
// read or holds no Theora stream is logged and the animator ends at its
// first update. The only file that talks to libtheora and libogg is
// VideoPlayerAnimator.cpp.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "Scenery/animator/AnimatorBase.h"
#include "platform/PathTemplate.h"
#include "resources/Sprite.h"

namespace Orv {

// A clip whose headers are broken; what() is the reason.
class XVideoError : public std::runtime_error {
public:
    explicit XVideoError(const std::string& message) : std::runtime_error(message) {}
};

// One plane of a decoded picture: samples, row stride in bytes, and how
// far it is subsampled against the luma plane (0 or 1 per axis).
struct TYuvPlane {
    const uint8_t* data = nullptr;
    int32_t stride = 0;
    int xShift = 0;
    int yShift = 0;
};

// Studio-range BT.601 to opaque BGRA, integer arithmetic: the picture of
// width x height luma samples that starts at (picX, picY) of the planes
// goes to the top left of dest, rows pitch bytes apart.
void ConvertYuvToBgra(const TYuvPlane& y, const TYuvPlane& u, const TYuvPlane& v, uint32_t picX, uint32_t picY,
                      uint32_t width, uint32_t height, uint8_t* dest, uint32_t pitch);

class CVideoPlayerAnimator : public CAnimatorBase {
public:
    CVideoPlayerAnimator(const std::string& name, const TPathTemplate& path, int loopCount);
    ~CVideoPlayerAnimator() override;
    CVideoPlayerAnimator(const CVideoPlayerAnimator&) = delete;
    CVideoPlayerAnimator& operator=(const CVideoPlayerAnimator&) = delete;

    // Reads the whole clip and its headers. Broken headers throw XVideoError
    // after an error line naming the file.
    void SetWidget(IWidget* widget) override;
    // Decodes what is due and draws the current picture; false only when
    // the clip never opened.
    bool Update(uint64_t now) override;
    IWidgetAnimator* Clone() override { throw XAbstractMethodCall(); }
    int GetAnimatorType() override { return 0; }

    void CreateFrameSprite();
    // The decoder's current picture into the sprite's texture.
    void CopyFrame();
    // The next packet, or the end of the clip.
    void DecodeNextFrame();

    // --- state, for the owner and tests -------------------------------------
    bool HasVideo() const;
    // Picture size from the stream (not the coded, padded size).
    uint32_t GetFrameWidth() const { return m_frameWidth; }
    uint32_t GetFrameHeight() const { return m_frameHeight; }
    // Milliseconds between decodes (0 without a video).
    uint64_t GetFramePeriod() const { return m_framePeriod; }
    uint64_t GetLastFrameTime() const { return m_lastFrameTime; }
    // Packets decoded so far.
    uint32_t GetDecodedFrames() const { return m_decodedFrames; }
    int64_t GetLastGranule() const { return m_lastGranule; }
    double GetLastTime() const { return m_lastTime; }
    // True once the clip has ended (its end, or a decode error).
    bool IsFinished() const { return m_loopCount == 0; }
    TSpritePtr GetFrameSprite() const { return m_frameSprite; }
    const TPathTemplate& GetPath() const { return m_path; }

private:
    struct TCodec;
    // End of playback: the last picture stays, a named player reports once.
    void EndPlayback();
    void FailOpen(const std::string& reason);

    TPathTemplate m_path;
    int m_loopCount;
    std::unique_ptr<TCodec> m_codec;
    TSpritePtr m_frameSprite;
    uint32_t m_frameWidth = 0;
    uint32_t m_frameHeight = 0;
    bool m_framePending = false;
    bool m_pictureShown = false;
    int64_t m_lastGranule = -1;
    double m_lastTime = 0.0;
    uint64_t m_framePeriod = 0;
    uint64_t m_lastFrameTime = 0;
    uint32_t m_decodedFrames = 0;
};

} // namespace Orv
