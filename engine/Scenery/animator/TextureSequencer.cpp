/*
 * Plays numbered picture files as a flip-book over a widget. SetWidget finds the files in the
 * resource pack, counts them, works out an end time if the record has none and creates the frame
 * sprites; Update then steps through them by scene time and draws. NextFrame is the one place
 * where the frame and direction change during play, and m_step counts its steps so that late
 * updates can catch up. Apart from this, MakeListedFlipBooks creates the sprites of the numbered
 * runs listed for a folder.
 */
#include "Scenery/animator/TextureSequencer.h"

#include <algorithm>

#include "Scenery/core/SceneHost.h"
#include "Scenery/core/IWidget.h"
#include "data/GameData.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "resources/ResourcePack.h"
#include "resources/ImageLoader.h"
#include "resources/Sprite.h"
#include "resources/TextureInfo.h"

namespace Orv {

namespace {

// Order matters: FindFrameFiles stops at the first hit, so .dds frames win over .png frames of the
// same base.
const char* const kExtensions[] = {".dds", ".png", ".j"};

// Padded(7, 3) is "007"; a number longer than digits is not cut, so Padded(12, 1) is "12".
std::string Padded(int n, int digits) {
    std::string text = std::to_string(n);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    return text;
}

bool PackHas(const TPathTemplate& path) {
    IResourcePack* pack = g_Application ? g_Application->GetResourcePack() : nullptr;
    return pack && pack->FileExists(path);
}

} // namespace

// Finds runs by their frame 1: a name ending in a padded 1 whose frame 2 is listed too. Returns an
// empty list without game data or for an empty folder.
std::vector<boost::shared_ptr<ISprite>> MakeListedFlipBooks(const TPathTemplate& folder) {
    std::vector<boost::shared_ptr<ISprite>> made;
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    if (!data)
        return made;
    const CTextureStorageBase& list = data->m_sceneTextures;
    const CTextureStorageBase::TPathIndex& index = list.GetPathIndex();
    std::string prefix = AsciiLower(folder.GetString());
    if (prefix.empty())
        return made;
    // The slash keeps folder "a/b" from matching names in "a/bc".
    if (prefix.back() != '/')
        prefix += '/';
    // The frames already taken by a run (frame 11 of "page" is no first
    // frame of "page1").
    std::set<std::string> taken;
    auto make = [&](const std::string& path) {
        TTextureInfoPtr info;
        const auto it = index.find(path);
        if (it != index.end() && list.Get(it->second, info) && info)
            made.push_back(info->CreateStandalone(true));
    };
    // The index is sorted, so the names with this prefix stand together and the loop can stop at
    // the first other one.
    for (auto it = index.lower_bound(prefix); it != index.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
        const std::string& first = it->first;
        // A further slash means the file lies in a subfolder.
        if (taken.count(first) || first.find('/', prefix.size()) != std::string::npos)
            continue;
        for (const char* extension : kExtensions) {
            const std::string ext = extension;
            if (!EndsWith(first, ext))
                continue;
            const std::string stem = first.substr(0, first.size() - ext.size());
            // Widest first: "page001" also ends in "01" and "1", which would give the wrong bases
            // "page0" and "page00".
            for (int digits = 3; digits >= 1; --digits) {
                const std::string one = Padded(1, digits);
                // At least one character must stand between the folder and the number, so a file
                // named just "1" starts no run.
                if (stem.size() <= prefix.size() + one.size() || !EndsWith(stem, one))
                    continue;
                const std::string base = stem.substr(0, stem.size() - one.size());
                int count = 1;
                while (index.count(base + Padded(count + 1, digits) + ext))
                    ++count;
                // A lone frame is no run; a narrower number may still give one.
                if (count < 2)
                    continue;
                for (int n = 1; n <= count; ++n) {
                    const std::string path = base + Padded(n, digits) + ext;
                    if (taken.insert(path).second)
                        make(path);
                }
                break;
            }
        }
    }
    return made;
}

CTextureSequencer::CTextureSequencer(const TSequenceRecord& record) : m_record(record) {
    std::string base = m_record.path.GetString();
    // The '#' characters are dropped because frame numbers are appended to the path.
    base.erase(std::remove(base.begin(), base.end(), '#'), base.end());
    m_record.path = TPathTemplate(base);
    // A rate of 0 or less has no period; one above 1000 frames a second
    // would give a period of 0 ms.
    float rate = m_record.framerate;
    // The negated test catches NaN as well.
    if (!(rate > 0.f))
        rate = 15.f;
    if (rate > 1000.f)
        rate = 1000.f;
    m_record.framerate = rate;
    // A rate close to 0 would give a period beyond any integer; held to
    // 2^32 - 1 ms, which keeps the run's length (frames × period, twice
    // with pingpong) inside 64 bits.
    const float period = 1000.f / rate;
    // The fraction is cut off: 15 frames a second give 66 ms. The comparison comes first because
    // an oversized float must not be cast.
    m_period = period < 4294967295.f ? static_cast<uint64_t>(period) : 4294967295u;
    m_current = m_next = m_record.start;
    // Kept apart because NextFrame flips m_record.forward at the ends of a pingpong run, while
    // CatchUp needs the original direction.
    m_startedForward = m_record.forward;
    starttime = m_record.startTime;
    _name = m_record.name;
}

CTextureSequencer::~CTextureSequencer() = default;

void CTextureSequencer::SetWidget(IWidget* widget) {
    // The record's times are absolute already.
    m_widget = widget;
    PrepareFrames();
    // Cleared before loading, since LoadFrame would otherwise hand back sprites of an earlier
    // attachment.
    m_frames.clear();
    m_picturesMade = false;
    if (m_frameCount > 0) {
        // Each a header read until the pictures are made.
        std::vector<boost::shared_ptr<ISprite>> frames(static_cast<size_t>(m_frameCount) + 1);
        for (int n = 1; n <= m_frameCount; ++n)
            frames[static_cast<size_t>(n)] = LoadFrame(n);
        m_frames.swap(frames);
    }
    m_sprite = LoadFrame(m_current);
}

// The textures are asked for just to have them made now, before their frames are due. m_sprite is
// handled separately because it may lie outside m_frames.
void CTextureSequencer::MakePictures() {
    if (m_picturesMade)
        return;
    m_picturesMade = true;
    for (const boost::shared_ptr<ISprite>& frame : m_frames)
        if (frame)
            frame->GetTexture();
    if (m_sprite)
        m_sprite->GetTexture();
}

// For base "walk" this tries walk1.dds, walk01.dds and walk001.dds, then the same with the next
// extension. An empty m_extension afterwards tells LoadFrame that there are no files.
bool CTextureSequencer::FindFrameFiles() {
    for (const char* extension : kExtensions) {
        for (int digits = 1; digits <= 3; ++digits) {
            if (PackHas(TPathTemplate(m_record.path.GetString() + Padded(1, digits) + extension))) {
                m_extension = extension;
                m_digits = digits;
                return true;
            }
        }
    }
    m_extension.clear();
    return false;
}

void CTextureSequencer::PrepareFrames() {
    m_frameCount = 0;
    if (FindFrameFiles()) {
        m_frameCount = 1;
        // Counting stops at the first gap: files 1, 2, 3 and 5 make 3 frames.
        while (PackHas(TPathTemplate(FramePath(m_frameCount + 1).GetString() + m_extension))) {
            ++m_frameCount;
            GetSceneAppHost().UpdateSound();
        }
        if (m_record.endTime == 0) {
            // Ten frames of 66 ms run for 660 ms, or 1320 ms with pingpong. The sum below is held
            // at UINT64_MAX instead of wrapping.
            const uint64_t run = static_cast<uint64_t>(m_frameCount) * m_period * (m_record.pingpong ? 2 : 1);
            m_record.endTime = m_record.startTime > UINT64_MAX - run ? UINT64_MAX : m_record.startTime + run;
            m_endComputed = true;
        }
    }
    // Start 0 stands for the first frame in the direction: with 10 frames, backwards begins at 10
    // and goes on to 9.
    if (m_record.start == 0) {
        m_current = m_record.forward ? 1 : m_frameCount;
        m_next = m_record.forward ? 2 : m_frameCount - 1;
    }
}

TPathTemplate CTextureSequencer::FramePath(int n) const {
    return TPathTemplate(m_record.path.GetString() + Padded(n, m_digits));
}

boost::shared_ptr<ISprite> CTextureSequencer::LoadFrame(int n) {
    if (m_extension.empty())
        return boost::shared_ptr<ISprite>();
    if (n > 0 && static_cast<size_t>(n) < m_frames.size() && m_frames[static_cast<size_t>(n)])
        return m_frames[static_cast<size_t>(n)];
    const TPathTemplate file(FramePath(n).GetString() + m_extension);
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    boost::shared_ptr<ISprite> sprite;
    if (data)
        sprite = CreateSpriteByPath(data->m_sceneTextures, file);
    // The insert succeeds once per frame number, so a missing frame is logged once and not at each
    // step.
    if (!sprite && m_reported.insert(n).second)
        GetAppLog().BeginError() << "Sequence frame not in the texture list: " << file.GetString();
    return sprite;
}

// Moves to m_next and works out the one after it. With 4 frames, pingpong shows 1 2 3 4 3 2 1 2,
// so the end frames are not doubled; without it, forward goes 1 2 3 4 1.
void CTextureSequencer::NextFrame() {
    if (!m_record.active)
        return;
    ++m_step;
    m_current = m_next;
    // The start frame comes from a script and may be any int: the frame
    // past it is compared with the ends of the run before it is formed (no
    // overflow), and a start outside the run enters it at its first frame
    // in the direction instead of walking through up to 2^31 missing ones.
    if (m_record.forward) {
        if (m_current < 1) {
            m_next = 1;
        } else if (m_current >= m_frameCount) {
            if (m_record.pingpong) {
                m_next = m_frameCount - 1;
                m_record.forward = false;
                m_turned = true;
            } else {
                m_next = 1;
            }
        } else {
            m_next = m_current + 1;
        }
    } else {
        if (m_current > m_frameCount)
            m_next = m_frameCount;
        else
            m_next = m_current > 1 ? m_current - 1 : 0;
        if (m_next < 1) {
            if (m_record.pingpong) {
                m_next = 2;
                m_record.forward = true;
                m_turned = true;
            } else {
                m_next = m_frameCount;
            }
        }
    }
}

// In a loop, the frame at a turn is held longer: a period of 66 with delays of 500 gives 566 ms.
uint64_t CTextureSequencer::GetFrameDelay() const {
    if (!m_record.loop || m_record.delays == 0)
        return m_period;
    const bool forward = m_record.forward;
    if (!m_record.pingpong) {
        const bool turning = forward ? m_current == m_frameCount : m_current == 1;
        return turning ? m_period + m_record.delays : m_period;
    }
    // The frame at which the direction last turned (never the very first one).
    const bool turning = forward ? m_current == 1 : m_current == m_frameCount;
    return turning && m_turned ? m_period + m_record.delays : m_period;
}

bool CTextureSequencer::Update(uint64_t now) {
    if ((now < m_record.endTime || m_record.loop) && m_record.active) {
        if (now < m_record.startTime)
            return true;
        // The first update within the run starts the timer, so the start frame gets its full
        // delay.
        if (!m_changed) {
            m_changed = true;
            m_lastChange = now;
        }
        uint64_t delay = GetFrameDelay();
        if (now - m_lastChange >= delay) {
            NextFrame();
            CatchUp(now);
            m_sprite = LoadFrame(m_current);
            m_lastChange = now;
            // Asked again because the new frame may be a turning one, and the fade below divides
            // by its delay.
            delay = GetFrameDelay();
        }
        if (!m_record.smooth) {
            DrawCurrent();
            return true;
        }
        float f = 1.f;
        if (delay > 15 && m_current != m_next)
            f = std::min(static_cast<float>(now - m_lastChange) / static_cast<float>(delay), 1.f);
        int alpha = 255;
        // Full until smooth_part of the delay has passed, then falling to 0: with smooth_part 0.5
        // and f 0.75, alpha is 127. As f is at most 1, the branch implies smooth_part below 1 and
        // a divisor above 0.
        if (f > m_record.smooth_part)
            alpha = static_cast<int>(255.f - (f - m_record.smooth_part) * 255.f / (1.f - m_record.smooth_part));
        const uint8_t widgetAlpha = m_widget ? m_widget->GetAlpha() : 0;
        const uint32_t drawn = (static_cast<uint32_t>(alpha) * widgetAlpha) >> 8;
        if (drawn > 5 && widgetAlpha > 4)
            DrawFrame(static_cast<uint8_t>(drawn));
        return true;
    }
    // An end that came between two updates still leaves the run's last frame.
    if (m_record.active && !m_record.loop && m_endComputed && m_frameCount > 0 && now >= m_record.startTime) {
        // Frame changes up to the last frame of one run: 3 for 4 frames, or 6 with pingpong, which
        // leads back to the start.
        const uint64_t lastStep = static_cast<uint64_t>(m_frameCount - 1) * (m_record.pingpong ? 2 : 1);
        if (AdvanceTo(lastStep))
            m_sprite = LoadFrame(m_current);
    }
    DrawCurrent();
    // With leave_last the animator stays and goes on drawing this frame; otherwise this was its
    // last draw.
    return m_record.leave_last;
}

// Applies to a single run whose end was derived from its frame count; loops and ends given by the
// record go on from frame to frame without skipping.
void CTextureSequencer::CatchUp(uint64_t now) {
    if (m_record.loop || !m_endComputed || m_period == 0 || now < m_record.startTime)
        return;
    // Counted in frame changes from the start, so that a pingpong run's way
    // back is folded in too.
    const uint64_t q = (now - m_record.startTime) / m_period;
    // 330 ms at a period of 66 make q = 5, so a forward run is brought to at least step 4 and a
    // backward one to step 5. A run already further on is left alone.
    AdvanceTo(m_startedForward ? (q > 0 ? q - 1 : 0) : q);
}

bool CTextureSequencer::AdvanceTo(uint64_t step) {
    const uint64_t before = m_step;
    // NextFrame leaves m_step alone when the record is inactive, so the loop needs a limit of its
    // own; two passes over the frames plus 2 cover a whole pingpong run.
    const uint64_t bound = 2 * static_cast<uint64_t>(m_frameCount) + 2;
    for (uint64_t i = 0; m_step < step && i < bound; ++i)
        NextFrame();
    return m_step != before;
}

bool CTextureSequencer::DrawCurrent() {
    // A missing widget counts as alpha 0, which keeps DrawFrame, where m_widget is dereferenced,
    // from being called.
    const uint8_t alpha = m_widget ? m_widget->GetAlpha() : 0;
    if (alpha > 4)
        DrawFrame(alpha);
    return true;
}

void CTextureSequencer::DrawFrame(uint8_t alpha) {
    if (!m_sprite || !WidgetShown())
        return;
    // The first frame drawn brings the others.
    MakePictures();
    DrawSpriteOverWidget(*m_sprite, *m_widget, alpha);
}

} // namespace Orv
