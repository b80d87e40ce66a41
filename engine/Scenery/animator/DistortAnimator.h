#pragma once
// The distort animator: draws a widget's picture as a grid mesh whose points
// are pushed back and forth by circular waves from emitter points (ripples
// on water, heat shimmer). A render animator made by scripts with
// scenery.AddDistortAnimator; waves come with AddEmitter.
//
//   Orv::CDistortAnimator* d = new Orv::CDistortAnimator(16, 16);
//   widget->AddRenderAnimator(TAnimatorPtr(d));   // the mesh over the sprite
//   d->AddEmitter(60, 40, 6.28f, 5, 1, 0, 0.1f);  // a crest every 10 units
//
// Point (i, j) is row i (0 at the top), column j (0 at the left), vertex
// i × columns + j. Only points inside the widget's hit area move (their
// weight is 1); the others hold the picture's edge in place.
#include <cstdint>
#include <vector>

#include <irrlicht.h>

#include "Scenery/animator/AnimatorBase.h"
#include "Scenery/core/Geometry.h"

namespace Orv {

class CDistortAnimator : public CAnimatorBase {
public:
    struct TEmitter {
        TVec2f position;        // local coordinates (depth 500)
        float frequency = 0.f;  // radians per second
        float amplitude = 0.f;  // local units
        float attenuation = 1.f;  // 1: no fall-off with distance
        float waveNumber = 0.f;   // phase per local unit
        uint64_t decay = 0;       // ms after the start to fade to nothing; 0: none
    };

    explicit CDistortAnimator(unsigned rows = 0, unsigned columns = 0);

    // Texture coordinates, indices and weights (fewer than 2 rows or
    // columns, or a widget without a picture: no mesh).
    void SetWidget(IWidget* widget) override;
    // Draws the mesh while the widget shows; runs until removed when its
    // duration is 0.
    bool Update(uint64_t now) override;
    int GetAnimatorType() override { return 4; }

    void AddEmitter(float x, float y, float frequency, float amplitude, float attenuation, uint64_t decay,
                    float waveNumber);
    // Moves every point for scene time now (screen positions in the vertices).
    void ComputePositions(uint64_t now);

    bool HasMesh() const { return !m_vertices.empty(); }
    const std::vector<irr::video::S3DVertex2TCoords>& GetVertices() const { return m_vertices; }
    const std::vector<uint16_t>& GetIndices() const { return m_indices; }
    const std::vector<float>& GetWeights() const { return m_weights; }
    unsigned GetRows() const { return m_rows; }
    unsigned GetColumns() const { return m_columns; }
    const std::vector<TEmitter>& GetEmitters() const { return m_emitters; }

private:
    unsigned m_rows;
    unsigned m_columns;
    std::vector<irr::video::S3DVertex2TCoords> m_vertices;
    std::vector<uint16_t> m_indices;
    std::vector<float> m_weights;
    std::vector<TEmitter> m_emitters;
};

} // namespace Orv
