/*
 * Draws a group's particles as coloured, turned quads in batches. Render has BuildQuads write the
 * visible particles' corners into one vertex list, sets a material made from the current settings,
 * then sends the list in runs that 16-bit indices can address. The vertex list and the cached
 * turns belong to the renderer and are reused from call to call, so the vertices describe only the
 * group built last. The index list is shared by the renderers.
 */
#include "Scenery/particles/QuadRenderer.h"

#include <algorithm>
#include <cmath>

namespace Orv {
namespace Particles {

using namespace irr;

namespace {
const float kDepth = 500.f;

u32 Channel(float v) {
    // Written so that a NaN also ends up as 0 and never reaches the integer conversion.
    if (!(v > 0.f))
        return 0;
    if (v >= 1.f)
        return 255;
    // Rounds to the nearest step, so 0.5 becomes 128.
    return u32(v * 255.f + 0.5f);
}
} // namespace

CQuadRenderer::CQuadRenderer(video::IVideoDriver* driver, float scaleX, float scaleY)
    : m_driver(driver), m_scaleX(scaleX), m_scaleY(scaleY) {}

CQuadRenderer::~CQuadRenderer() { SetTexture(nullptr); }

void CQuadRenderer::SetTexture(video::ITexture* texture) {
    // The new texture is grabbed before the old one is dropped, so setting the same texture again
    // cannot free it in between.
    if (texture)
        texture->grab();
    if (m_texture)
        m_texture->drop();
    m_texture = texture;
}

const std::vector<uint16_t>& CQuadRenderer::QuadIndices(uint32_t count) {
    static std::vector<uint16_t> indices;
    // 16384 quads use 65536 vertices, and the last index, 65535, is the highest that 16 bits hold.
    count = std::min(count, kMaxQuadsPerCall);
    const size_t have = indices.size() / 6;
    // Only missing quads are appended, quad 1 being 4, 5, 6, 4, 6, 7. The list never shrinks and
    // may be longer than asked for, so a caller must pass its own count to the draw.
    for (size_t q = have; q < count; ++q) {
        const uint16_t v = uint16_t(q * 4);
        const uint16_t quad[6] = {v, uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3)};
        indices.insert(indices.end(), quad, quad + 6);
    }
    return indices;
}

uint32_t CQuadRenderer::BuildQuads(const CGroup& group) {
    const uint32_t n = group.GetNbParticles();
    // Sized for the full group first, because out points into this storage and must not move
    // during the loop. The unused end is cut off afterwards.
    m_vertices.resize(size_t(n) * 4);
    if (m_turns.size() < n)
        m_turns.resize(n);
    video::S3DVertex* out = m_vertices.data();
    uint32_t quads = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const TParticle& p = group.GetParticle(i);
        const float alpha = p.params[PARAM_ALPHA];
        // out does not advance for a skipped particle, so the quads stay without gaps. The turn
        // cache still goes by the particle's place, i.
        if (m_alphaTest && alpha <= m_threshold)
            continue;
        const video::SColor colour(Channel(alpha), Channel(p.params[PARAM_RED]), Channel(p.params[PARAM_GREEN]),
                                   Channel(p.params[PARAM_BLUE]));
        const float size = p.params[PARAM_SIZE];
        const float hx = 0.5f * size * m_scaleX;
        const float hy = 0.5f * size * m_scaleY;
        // Most groups keep a particle's angle from frame to frame (or never
        // turn them): the cosine and sine are computed again only when the
        // angle at this place differs from the one they were made for.
        const float angle = p.params[PARAM_ANGLE];
        TTurn& turn = m_turns[i];
        if (!(turn.angle == angle)) {
            turn.angle = angle;
            turn.c = std::cos(angle);
            turn.s = std::sin(angle);
        }
        const float c = turn.c;
        const float s = turn.s;
        // The half-diagonals of the turned quad.
        const float ax = c * hx - s * hy, ay = s * hx + c * hy;
        const float bx = c * hx + s * hy, by = s * hx - c * hy;
        const float x = p.position.X, y = p.position.Y;
        // At angle 0 the corners run (-hx, -hy), (+hx, -hy), (+hx, +hy), (-hx, +hy) around the
        // centre, matching the texture corners beside them.
        out[0] = video::S3DVertex(x - ax, y - ay, kDepth, 0.f, 0.f, -1.f, colour, 0.f, 0.f);
        out[1] = video::S3DVertex(x + bx, y + by, kDepth, 0.f, 0.f, -1.f, colour, 1.f, 0.f);
        out[2] = video::S3DVertex(x + ax, y + ay, kDepth, 0.f, 0.f, -1.f, colour, 1.f, 1.f);
        out[3] = video::S3DVertex(x - bx, y - by, kDepth, 0.f, 0.f, -1.f, colour, 0.f, 1.f);
        out += 4;
        ++quads;
    }
    m_vertices.resize(size_t(quads) * 4);
    return quads;
}

video::SMaterial CQuadRenderer::MakeMaterial() const {
    video::SMaterial m;
    m.Lighting = false;
    // With culling off on both sides, a negative scale that reverses the winding still draws.
    m.BackfaceCulling = false;
    m.FrontfaceCulling = false;
    m.ZBuffer = m_depthTest ? video::ECFN_LESSEQUAL : video::ECFN_ALWAYS;
    m.ZWriteEnable = m_depthWrite;
    m.UseMipMaps = false;
    if (m_texturing == TEXTURE_2D && m_texture)
        m.setTexture(0, m_texture);
    // Clamping keeps the bilinear filter from mixing in texels from the opposite edge.
    m.TextureLayer[0].TextureWrapU = video::ETC_CLAMP_TO_EDGE;
    m.TextureLayer[0].TextureWrapV = video::ETC_CLAMP_TO_EDGE;
    m.TextureLayer[0].BilinearFilter = true;
    // The texture's alpha takes part only when a texture is bound; otherwise the vertex colour
    // alone supplies it.
    const u32 alphaSource = video::EAS_VERTEX_COLOR | (m.getTexture(0) ? video::EAS_TEXTURE : 0);
    switch (m_blending) {
    case BLENDING_ADD:
        m.MaterialType = video::EMT_ONETEXTURE_BLEND;
        m.MaterialTypeParam = video::pack_textureBlendFunc(video::EBF_SRC_ALPHA, video::EBF_ONE,
                                                           video::EMFN_MODULATE_1X, alphaSource);
        break;
    case BLENDING_ALPHA:
        m.MaterialType = video::EMT_ONETEXTURE_BLEND;
        m.MaterialTypeParam = video::pack_textureBlendFunc(video::EBF_SRC_ALPHA, video::EBF_ONE_MINUS_SRC_ALPHA,
                                                           video::EMFN_MODULATE_1X, alphaSource);
        break;
    default:
        // Only unblended, textured quads get the alpha-reference material. In the blended modes
        // the threshold acts solely through the quads BuildQuads leaves out.
        m.MaterialType = m_alphaTest && m.getTexture(0) ? video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF
                                                         : video::EMT_SOLID;
        break;
    }
    return m;
}

void CQuadRenderer::Render(const CGroup& group) {
    if (!m_driver)
        return;
    const uint32_t quads = BuildQuads(group);
    if (!quads)
        return;
    m_driver->setMaterial(MakeMaterial());
    const std::vector<uint16_t>& indices = QuadIndices(quads);
    // Each run starts at its own first vertex, so the same indices from 0 serve them all. 20000
    // quads go out as 16384 and then 3616.
    for (uint32_t first = 0; first < quads; first += kMaxQuadsPerCall) {
        const uint32_t count = std::min(kMaxQuadsPerCall, quads - first);
        m_driver->drawVertexPrimitiveList(&m_vertices[size_t(first) * 4], count * 4, indices.data(), count * 2,
                                          video::EVT_STANDARD, scene::EPT_TRIANGLES, video::EIT_16BIT);
    }
}

} // namespace Particles
} // namespace Orv
