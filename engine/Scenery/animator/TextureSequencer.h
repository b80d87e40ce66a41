#pragma once
// The texture sequencer: a flip-book of numbered texture files played over a
// widget (frame 1, 2, 3 ... of one base name) at a frame rate, once, looped
// or back and forth, each frame optionally fading out toward its end. It is
// a render animator: the widget runs it from its draw pass, and it draws the
// current frame over the widget's screen quad.
//
//   Orv::TSequenceRecord r;
//   r.path = "data/locations/KESTRA/HALL/tex/flame";   // flame1.png, flame2.png ...
//   r.framerate = 8;
//   r.startTime = scene->GetTime();                    // absolute scene times
//   widget->AddRenderAnimator(TAnimatorPtr(new Orv::CTextureSequencer(r)));
//
// Frame files: the first of ".dds", ".png", ".j" for which base + "1", "01"
// or "001" exists fixes the extension and the digit count; the frames are 1
// up to the last number without a gap. The sprites come from the scene's
// texture list, so every frame file is listed there. The sequencer holds a
// sprite of every frame from its start on; their pictures are made together,
// with the scene's load when the widget shows then (MakePictures), else at
// the first draw of a frame: a play never decodes a picture in motion. A
// scene's load also makes the frames of every flip-book its own texture list
// holds (MakeListedFlipBooks), so that a flip-book a script starts later on
// (a click's) finds them made and its first frames make none.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Scenery/animator/AnimatorBase.h"
#include "platform/PathTemplate.h"

namespace Orv {

class ISprite;

// What a sequencer is made from.
struct TSequenceRecord {
    TPathTemplate path;           // base name; every "#" is removed
    uint64_t delays = 0;          // extra hold at the turning frame when looping
    float framerate = 15.f;       // frames per second; <= 0 reads as 15, above 1000 as 1000
    bool loop = false;
    bool forward = true;
    bool pingpong = false;
    int start = 0;                // first frame shown; 0: the first of the direction
    bool active = true;
    bool smooth = true;           // fade each frame out toward its end
    float smooth_part = 0.9f;     // part of a frame's time before the fade
    bool leave_last = false;      // after the end keep drawing the last frame
    uint64_t endTime = 0;         // absolute; 0: computed from the frames
    uint64_t startTime = 0;       // absolute
    std::string name;
};

// The flip-books of the texture list entries in folder (a scene's "tex"):
// every run of numbered pictures as a sequencer numbers its frames (base +
// 1, 2, 3 ..., the first's digit count and one of the sequencer's
// extensions, two frames or more), their pictures made now. The sprites
// returned hold them: while they live, a sequencer's frames of those files
// share the pictures instead of making them.
std::vector<boost::shared_ptr<ISprite>> MakeListedFlipBooks(const TPathTemplate& folder);

class CTextureSequencer : public CAnimatorBase {
public:
    explicit CTextureSequencer(const TSequenceRecord& record);
    ~CTextureSequencer() override;

    // Keeps the (already absolute) times, counts the frames, loads the first.
    void SetWidget(IWidget* widget) override;
    bool Update(uint64_t now) override;
    int GetAnimatorType() override { return 5; }

    // The numbering and extension of the frame files; false when none exists.
    bool FindFrameFiles();
    // Counts the frames, fixes the end time and the first frame.
    void PrepareFrames();
    // base + n, left-padded with "0" to the digit count (no extension).
    TPathTemplate FramePath(int n) const;
    // The sprite of frame n (held from SetWidget on for the frames of the run).
    boost::shared_ptr<ISprite> LoadFrame(int n);
    // Makes the pictures of every frame, once.
    void MakePictures() override;
    void NextFrame();
    // After a long step of a run that is not looped: straight to the frame
    // the clock calls for at now.
    void CatchUp(uint64_t now);
    // Frame changes up to the step-th from the start (bounded); whether any.
    bool AdvanceTo(uint64_t step);
    // How long the current frame stays, ms.
    uint64_t GetFrameDelay() const;
    // Draws the current frame with the widget's alpha.
    bool DrawCurrent();

    const std::string& GetExtension() const { return m_extension; }
    int GetDigits() const { return m_digits; }
    int GetFrameCount() const { return m_frameCount; }
    int GetCurrentFrame() const { return m_current; }
    int GetNextFrame() const { return m_next; }
    uint64_t GetFramePeriod() const { return m_period; }
    uint64_t GetEndTime() const { return m_record.endTime; }
    bool IsForward() const { return m_record.forward; }

private:
    // Draws the current frame sprite at that alpha over the widget.
    void DrawFrame(uint8_t alpha);

    TSequenceRecord m_record;
    boost::shared_ptr<ISprite> m_sprite;
    int m_digits = 1;
    std::string m_extension;
    int m_frameCount = 0;
    int m_current = 0;
    int m_next = 0;
    uint64_t m_period = 66;
    uint64_t m_lastChange = 0;
    bool m_changed = false;  // a frame change (or the first update) has happened
    bool m_endComputed = false;
    bool m_turned = false;
    bool m_startedForward = true;
    // Frame changes since the start (the catch-up counts in them).
    uint64_t m_step = 0;
    // Frames whose file is not in the texture list (each reported once).
    std::set<int> m_reported;
    // The sprite of every frame of the run, by number (index 0 unused).
    std::vector<boost::shared_ptr<ISprite>> m_frames;
    bool m_picturesMade = false;
};

} // namespace Orv
