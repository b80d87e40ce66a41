/*
 * Draws a widget's sprite as a grid of triangles whose points sway along the lines from emitter
 * points. SetWidget builds the lasting parts: texture coordinates, indices and the weights that
 * decide which points move. Each Update then works out the positions afresh from the resting grid,
 * so pushes do not pile up from frame to frame, and hands the mesh to the sprite. Emitters may be
 * added before or after attaching, as they are read only while positions are computed.
 */
#include "Scenery/animator/DistortAnimator.h"

#include <algorithm>
#include <cmath>

#include "Scenery/core/IScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/Widget.h"
#include "resources/Sprite.h"

namespace Orv {

namespace {

// A null widget, one that is not a CWidget and one without a sprite all give null.
ISprite* SpriteOf(IWidget* widget) {
    CWidget* w = dynamic_cast<CWidget*>(widget);
    return w ? w->GetSprite().get() : nullptr;
}

} // namespace

CDistortAnimator::CDistortAnimator(unsigned rows, unsigned columns) : m_rows(rows), m_columns(columns) {}

void CDistortAnimator::AddEmitter(float x, float y, float frequency, float amplitude, float attenuation,
                                  uint64_t decay, float waveNumber) {
    TEmitter e;
    e.position.set(x, y);
    e.frequency = frequency;
    e.amplitude = amplitude;
    e.attenuation = attenuation;
    e.waveNumber = waveNumber;
    e.decay = decay;
    m_emitters.push_back(e);
}

void CDistortAnimator::SetWidget(IWidget* widget) {
    CAnimatorBase::SetWidget(widget);
    ISprite* sprite = SpriteOf(widget);
    // The indices are 16-bit: the factory refuses larger grids.
    if (m_rows < 2 || m_columns < 2 || !sprite || size_t(m_rows) * m_columns > 65536)
        return;
    const size_t count = size_t(m_rows) * m_columns;
    m_vertices.assign(count, irr::video::S3DVertex2TCoords());
    m_weights.assign(count, 0.f);
    GetSceneAppHost().UpdateSound();

    const float u0 = sprite->GetU(), v0 = sprite->GetV();
    const float uw = sprite->GetUWidth(), vh = sprite->GetVHeight();
    for (unsigned i = 0; i < m_rows; ++i)
        for (unsigned j = 0; j < m_columns; ++j) {
            irr::video::S3DVertex2TCoords& v = m_vertices[i * m_columns + j];
            v.Normal.set(0.f, 0.f, -1.f);
            // Dividing by the number of cells puts the last column on the picture's far edge: with
            // 5 columns, j = 4 gives the full uw. The check for at least 2 rows and columns keeps
            // the divisors above zero.
            v.TCoords.set(u0 + uw * j / float(m_columns - 1), v0 + vh * i / float(m_rows - 1));
            v.TCoords2 = v.TCoords;
        }

    const unsigned c = m_columns;
    m_indices.clear();
    m_indices.reserve(size_t(m_rows - 1) * (c - 1) * 6);
    for (unsigned i = 0; i + 1 < m_rows; ++i)
        for (unsigned k = 0; k + 1 < c; ++k) {
            // The cell's two triangles share the diagonal from top + 1 to bottom. With 3 columns
            // the first cell has top 0 and bottom 3, giving 1, 3, 0 and 1, 4, 3.
            const unsigned top = i * c + k, bottom = (i + 1) * c + k;
            for (unsigned index : {top + 1, bottom, top, top + 1, bottom + 1, bottom})
                m_indices.push_back(static_cast<uint16_t>(index));
        }

    // The weights are all 0 still: the points' resting places.
    ComputePositions(widget->GetScene() ? widget->GetScene()->GetTime() : 0);
    for (size_t n = 0; n < count; ++n) {
        const irr::core::vector3df& p = m_vertices[n].Pos;
        // Tested once, in screen coordinates at attaching; the weights stay as they are if the
        // widget later moves or changes size.
        m_weights[n] = widget->InScreenArea(p.X, p.Y, true) ? 1.f : 0.f;
    }
}

void CDistortAnimator::ComputePositions(uint64_t now) {
    if (m_vertices.empty() || !m_widget)
        return;
    const float cellW = m_widget->GetWidth() / float(m_columns - 1);
    const float cellH = m_widget->GetHeight() / float(m_rows - 1);
    const TColor_t colour = m_widget->GetColor();
    const irr::video::SColor vertexColour(m_widget->GetAlpha(), colour.Red, colour.Green, colour.Blue);
    // Scene time, not time since the start, so the phase does not depend on when the animator was
    // attached.
    const float seconds = static_cast<float>(now) / 1000.f;
    for (unsigned i = 0; i < m_rows; ++i)
        for (unsigned j = 0; j < m_columns; ++j) {
            const size_t n = size_t(i) * m_columns + j;
            TVec2f p(j * cellW, i * cellH);
            for (const TEmitter& e : m_emitters) {
                // p already holds the pushes of earlier emitters, so the order of the emitters
                // affects the result.
                TVec2f d = p - e.position;
                const float dist = d.getLength();
                if (dist > 0.f)
                    d /= dist;
                // The wave lags by dist * waveNumber seconds: with frequency 6.28 and waveNumber
                // 0.1, a point 10 units out is 1 s, about one full period, behind the emitter.
                float a = e.amplitude * std::cos(e.frequency * (seconds - dist * e.waveNumber));
                // The floor of 1 stops the push from growing without limit near the emitter. With
                // attenuation 0.5 and waveNumber 0.1, the push is halved up to 10 units and is an
                // eighth at 40.
                if (std::fabs(e.attenuation - 1.f) > 0.000001f)
                    a = a * e.attenuation / std::max(dist * e.waveNumber, 1.f);
                if (e.decay != 0) {
                    const float f =
                        1.f - static_cast<float>(static_cast<int64_t>(now - starttime)) / static_cast<float>(e.decay);
                    // With decay 2000 the push is down to three quarters 500 ms after the start,
                    // and stays 0 from 2000 ms on instead of turning negative.
                    a = f > 0.f ? a * f : 0.f;
                }
                p += d * (a * m_weights[n]);
            }
            const TVec2f s = m_widget->PointLocalToScreenV(p);
            m_vertices[n].Pos.set(s.X, s.Y, 500.f);
            m_vertices[n].Color = vertexColour;
        }
}

bool CDistortAnimator::Update(uint64_t now) {
    if (m_widget && m_widget->GetVisible() && m_widget->GetAlpha() > 2 && HasMesh()) {
        ComputePositions(now);
        // The sprite is looked up on each draw, while the texture coordinates remain those taken
        // at attaching.
        if (ISprite* sprite = SpriteOf(m_widget))
            sprite->DrawPrimitives(m_vertices.data(), uint32_t(m_vertices.size()), m_indices.data(),
                                   uint32_t(m_indices.size() / 3));
    }
    return duration == 0;
}

} // namespace Orv
