#pragma once
// The quad renderer: every particle of a group as one textured quad in the
// engine's 2D space (logical pixels, depth 500), all of a group's quads in
// one draw call of Irrlicht's drawVertexPrimitiveList. A quad is size × scale
// wide and high, turned by the angle parameter (radians) and coloured by the
// colour and alpha parameters.
//
// Alpha test: a quad whose alpha is at or below the threshold is not drawn;
// the pixels of the drawn ones go through the renderer's own alpha test of
// the blending material (texels without alpha are skipped).
#include <cstdint>
#include <vector>

#include <irrlicht.h>

#include "Scenery/particles/Group.h"

namespace Orv {
namespace Particles {

enum EBlending : int32_t {
    BLENDING_NONE = 0,
    BLENDING_ADD = 1,
    BLENDING_ALPHA = 2,
};

enum ETexturingMode : int32_t {
    TEXTURE_NONE = 0,
    TEXTURE_2D = 1,
};

class CQuadRenderer : public IRenderer {
public:
    explicit CQuadRenderer(irr::video::IVideoDriver* driver, float scaleX = 1.f, float scaleY = 1.f);
    ~CQuadRenderer() override;
    CQuadRenderer(const CQuadRenderer&) = delete;
    CQuadRenderer& operator=(const CQuadRenderer&) = delete;

    // The renderer holds a reference to the texture.
    void SetTexture(irr::video::ITexture* texture);
    irr::video::ITexture* GetTexture() const { return m_texture; }
    void SetTexturingMode(ETexturingMode mode) { m_texturing = mode; }
    ETexturingMode GetTexturingMode() const { return m_texturing; }
    void SetScale(float x, float y) {
        m_scaleX = x;
        m_scaleY = y;
    }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }
    void SetBlending(EBlending blending) { m_blending = blending; }
    EBlending GetBlending() const { return m_blending; }
    void EnableAlphaTest(bool on) { m_alphaTest = on; }
    bool IsAlphaTestEnabled() const { return m_alphaTest; }
    void SetAlphaTestThreshold(float t) { m_threshold = t; }
    float GetAlphaTestThreshold() const { return m_threshold; }
    void EnableDepthTest(bool on) { m_depthTest = on; }
    bool IsDepthTestEnabled() const { return m_depthTest; }
    void EnableDepthWrite(bool on) { m_depthWrite = on; }
    bool IsDepthWriteEnabled() const { return m_depthWrite; }

    void Render(const CGroup& group) override;
    // Fills the vertex list with the group's quads (four vertices each);
    // answers how many quads.
    uint32_t BuildQuads(const CGroup& group);
    const std::vector<irr::video::S3DVertex>& GetVertices() const { return m_vertices; }
    // The material a draw uses.
    irr::video::SMaterial MakeMaterial() const;

    // Two triangles per quad over four vertices each, for count quads.
    static const std::vector<uint16_t>& QuadIndices(uint32_t count);
    // Quads per draw call: the 16-bit indices reach this far.
    static constexpr uint32_t kMaxQuadsPerCall = 16384;

private:
    irr::video::IVideoDriver* m_driver;
    irr::video::ITexture* m_texture = nullptr;
    ETexturingMode m_texturing = TEXTURE_NONE;
    float m_scaleX;
    float m_scaleY;
    EBlending m_blending = BLENDING_NONE;
    bool m_alphaTest = false;
    float m_threshold = 0.f;
    bool m_depthTest = false;
    bool m_depthWrite = false;
    std::vector<irr::video::S3DVertex> m_vertices;
    // Per particle place: the angle last turned by, with its cosine and sine.
    struct TTurn {
        float angle = 0.f;
        float c = 1.f;
        float s = 0.f;
    };
    std::vector<TTurn> m_turns;
};

} // namespace Particles
} // namespace Orv
