#pragma once
// Sprites: rectangular regions of a texture drawn as textured quads in the
// engine's logical screen space. CSpriteStandalone holds a texture of its own,
// CAtlasSprite shows a region of a texture atlas; both draw through CSpriteBase
// with the shared quad and the default 2D material.
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>
#include <irrlicht.h>

#include "platform/PathTemplate.h"

namespace Orv {

class CTextureAtlas;

// Blending of sprites and widgets (scripts see NORMAL, LIGHTEN and DARKEN).
enum EBlendingMode {
    NORMAL = 0,   // source alpha, one minus source alpha
    LIGHTEN = 1,  // source alpha, one (additive)
    DARKEN = 2,   // zero, source colour (multiplicative)
    BLEND_OPAQUE = 3,      // solid, no blending
    BLEND_ALPHA_TEST = 4,  // alpha test, reference 2/255
};

// The renderer's one-texture-blend parameter: alpha source in bits 12-15,
// modulation in bits 8-11, source factor in bits 4-7, destination in bits 0-3,
// carried in the bits of a float.
float PackBlendFunc(irr::video::E_BLEND_FACTOR src, irr::video::E_BLEND_FACTOR dst,
                    irr::video::E_MODULATE_FUNC modulate = irr::video::EMFN_MODULATE_1X,
                    uint32_t alphaSource = irr::video::EAS_VERTEX_COLOR | irr::video::EAS_TEXTURE);

// The material type and parameter of a blending mode.
void ApplyBlending(irr::video::SMaterial& material, int mode);

class ISprite;
typedef boost::shared_ptr<ISprite> TSpritePtr;

class ISprite {
public:
    virtual ~ISprite() = default;

    virtual irr::video::ITexture* GetTexture() = 0;
    virtual TSpritePtr CreateBlurred(int kernelSize) = 0;
    virtual uint32_t GetWidth() = 0;
    virtual uint32_t GetHeight() = 0;
    virtual bool IsValid() = 0;
    virtual void SetSourceRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void SetBilinearFilter(bool on) = 0;
    virtual void SetBlending(int mode) = 0;
    virtual void Draw(const irr::core::vector2df& pos, irr::video::SColor color,
                      const irr::core::vector2df& scale = irr::core::vector2df(1.f, 1.f)) = 0;
    virtual void DrawPrimitives(const irr::video::S3DVertex2TCoords* vertices, uint32_t vertexCount,
                                const uint16_t* indices, uint32_t triangleCount) = 0;
    // Corners clockwise from the top left.
    virtual void DrawQuad(irr::video::SColor color, const irr::core::vector3df& c0,
                          const irr::core::vector3df& c1, const irr::core::vector3df& c2,
                          const irr::core::vector3df& c3) = 0;
    virtual void DrawQuadUV(irr::video::SColor color, const irr::core::vector3df& c0,
                            const irr::core::vector3df& c1, const irr::core::vector3df& c2,
                            const irr::core::vector3df& c3, const irr::core::vector2df& uv0,
                            const irr::core::vector2df& uv1, const irr::core::vector2df& uv2,
                            const irr::core::vector2df& uv3) = 0;
    virtual bool SaveToFile(const std::string& path) = 0;
    virtual void SetUseMipMaps(bool on) = 0;
    virtual void BindTexture() = 0;

    const TPathTemplate& GetName() const { return m_name; }
    float GetU() const { return m_u; }
    float GetV() const { return m_v; }
    float GetUWidth() const { return m_uw; }
    float GetVHeight() const { return m_vh; }
    int32_t GetPixelX() const { return m_px; }
    int32_t GetPixelY() const { return m_py; }
    int32_t GetPixelWidth() const { return m_pw; }
    int32_t GetPixelHeight() const { return m_ph; }

protected:
    // Texture-coordinate rectangle (fractions of the texture size).
    float m_u = 0.f, m_v = 0.f, m_uw = 0.f, m_vh = 0.f;
    // Pixel rectangle (texture pixels).
    int32_t m_px = 0, m_py = 0, m_pw = 0, m_ph = 0;
    int32_t m_inset = 1;
    TPathTemplate m_name;
};

class CSpriteBase : public ISprite {
public:
    CSpriteBase();
    ~CSpriteBase() override;

    void SetBilinearFilter(bool on) override;
    void SetBlending(int mode) override;
    void Draw(const irr::core::vector2df& pos, irr::video::SColor color,
              const irr::core::vector2df& scale = irr::core::vector2df(1.f, 1.f)) override;
    void DrawPrimitives(const irr::video::S3DVertex2TCoords* vertices, uint32_t vertexCount,
                        const uint16_t* indices, uint32_t triangleCount) override;
    void DrawQuad(irr::video::SColor color, const irr::core::vector3df& c0, const irr::core::vector3df& c1,
                  const irr::core::vector3df& c2, const irr::core::vector3df& c3) override;
    void DrawQuadUV(irr::video::SColor color, const irr::core::vector3df& c0, const irr::core::vector3df& c1,
                    const irr::core::vector3df& c2, const irr::core::vector3df& c3,
                    const irr::core::vector2df& uv0, const irr::core::vector2df& uv1,
                    const irr::core::vector2df& uv2, const irr::core::vector2df& uv3) override;
    bool SaveToFile(const std::string& path) override;
    void SetUseMipMaps(bool on) override;
    void BindTexture() override;

    irr::video::SMaterial& GetMaterial() { return m_material; }

    // Draws quads of four vertices each (corners clockwise from the top left,
    // laid out as DrawQuadUV lays them out) with the sprite's material, in
    // order: each quad gives the pixels DrawQuadUV would give it, for one
    // material change and one draw call per run of quads that filter alike
    // instead of one each.
    void DrawQuads(const irr::video::S3DVertex2TCoords* vertices, uint32_t quadCount);

    // The shared quad and the default 2D material; also registers the DDS
    // loader with the driver. Called once the device exists (null: the
    // application's driver).
    static void InitStatics(irr::video::IVideoDriver* driver = nullptr);
    static void InitMaterial2D(irr::video::SMaterial& material);

protected:
    // Hands the material to the driver for drawing these vertices.
    void SetMaterialFor(irr::video::IVideoDriver* driver, const irr::video::S3DVertex2TCoords* vertices,
                        uint32_t count);
    // Whether the material's bilinear filtering may give way to nearest
    // sampling for these vertices (see SetMaterialFor).
    bool SamplesTexelForPixel(irr::video::IVideoDriver* driver, const irr::video::S3DVertex2TCoords* vertices,
                              uint32_t count);
    // The driver's material for a draw, nearest sampling in place of bilinear
    // when nearest is set; the sprite's own material keeps its setting.
    void SetMaterialSampling(irr::video::IVideoDriver* driver, bool nearest);

    irr::video::SMaterial m_material;
};

// A sprite over a texture (one reference held). Sprites made from the same
// picture path share one texture, which leaves the driver with the last of
// them; the other constructors make or take a texture of their own.
class CSpriteStandalone : public CSpriteBase {
public:
    // Takes the driver's texture of that name, or adds an empty A8R8G8B8 one.
    CSpriteStandalone(const std::string& label, const std::string& name, uint32_t width, uint32_t height);
    // Shares the other sprite's texture, rectangles and size.
    CSpriteStandalone(const std::string& label, ISprite& other);
    // The texture of the picture when another live sprite of this path holds
    // it. Otherwise the picture is made when it is first drawn (or its
    // texture asked for): until then its size comes from the file's header,
    // so a picture never drawn is never decoded or uploaded. A file whose
    // header does not tell its size is decoded here (_LoadImage); the
    // sprite is invalid when the picture does not decode.
    CSpriteStandalone(const std::string& label, const TPathTemplate& path);
    // With now set, the picture is made here (no header read first): a
    // picture that shows at once.
    CSpriteStandalone(const std::string& label, const TPathTemplate& path, bool now);
    // Makes the texture from the image under the name; the image is released.
    CSpriteStandalone(const TPathTemplate& name, irr::video::IImage* image);
    ~CSpriteStandalone() override;

    CSpriteStandalone(const CSpriteStandalone&) = delete;
    CSpriteStandalone& operator=(const CSpriteStandalone&) = delete;

    // Makes the picture when it is still to be made.
    irr::video::ITexture* GetTexture() override;
    TSpritePtr CreateBlurred(int kernelSize) override;
    uint32_t GetWidth() override;
    uint32_t GetHeight() override;
    // A picture still to be made counts as valid: its header told its size.
    bool IsValid() override { return m_texture != nullptr || m_pending; }
    void SetSourceRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void BindTexture() override;

    // Adds a texture made from the image under the name (releases the image).
    void SetImage(const std::string& name, irr::video::IImage* image);

    // Drops the texture without touching the driver (device shut-down).
    void ForgetTexture();

private:
    friend void ReleaseAllTextures();
    void Register();
    // Decodes the picture of the path and makes its texture, shared with
    // later sprites of the path; the sprite is invalid when it does not decode.
    void LoadPicture(const TPathTemplate& path);
    // Makes the picture a sprite of a path left for its first draw; the
    // region chosen meanwhile stays.
    void MakePendingPicture();
    // Takes the texture of the picture a live sprite made from that path
    // holds; false when none does.
    bool JoinPicture(const std::string& path);
    // Lets go of the shared picture; true while other sprites still use it.
    bool LeavePicture();
    irr::video::ITexture* m_texture = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::string m_picture;  // the path whose shared texture this is; empty when not shared
    bool m_noPicture = false;  // the texture has no picture (an uncompressed DDS file)
    bool m_pending = false;  // the picture of m_name is still to be made
};

// A region of a texture atlas. The atlas is not owned; the atlas's packing tree
// clears the pointer when it goes, so the sprite becomes invalid.
class CAtlasSprite : public CSpriteBase {
public:
    CAtlasSprite(CTextureAtlas* atlas, int32_t x, int32_t y, int32_t width, int32_t height, int32_t border);

    irr::video::ITexture* GetTexture() override;
    TSpritePtr CreateBlurred(int) override { return TSpritePtr(); }
    uint32_t GetWidth() override { return m_pw > 0 ? uint32_t(m_pw) : 0; }
    uint32_t GetHeight() override { return m_ph > 0 ? uint32_t(m_ph) : 0; }
    bool IsValid() override;
    void SetSourceRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    // Writes back the atlas's pending pixels before every draw (Draw and
    // DrawQuad come through here).
    void DrawQuads(const irr::video::S3DVertex2TCoords* vertices, uint32_t quadCount);
    void DrawQuadUV(irr::video::SColor color, const irr::core::vector3df& c0, const irr::core::vector3df& c1,
                    const irr::core::vector3df& c2, const irr::core::vector3df& c3,
                    const irr::core::vector2df& uv0, const irr::core::vector2df& uv1,
                    const irr::core::vector2df& uv2, const irr::core::vector2df& uv3) override;

    CTextureAtlas* GetAtlas() const { return m_atlas; }
    void SetAtlas(CTextureAtlas* atlas) { m_atlas = atlas; }

private:
    bool PrepareDraw();
    CTextureAtlas* m_atlas;
};

// Separable Gaussian blur of 8-bit channels (four-byte pixels); output may be
// null for in-place. False (pixels untouched) on bad arguments.
bool GaussianBlur(uint8_t* pixels, uint8_t* output, uint32_t width, uint32_t height,
                  uint32_t bytesPerPixel, uint32_t kernelSize);
// 2h + 1 normalised weights spanning three standard deviations each side.
void BuildGaussianKernel(uint32_t h, double* weights);

// True when the vertices, drawn with the driver's current transforms and
// viewport, put a texture of that size on screen one texel to one pixel with
// every pixel centre on a texel centre: no scale, no rotation (mirroring
// allowed), whole-pixel offset. Each pixel then sees exactly one texel, so
// bilinear and nearest sampling give the same pixels.
bool MapsTexelsOntoPixels(irr::video::IVideoDriver* driver, const irr::core::dimension2d<irr::u32>& textureSize,
                          const irr::video::S3DVertex2TCoords* vertices, uint32_t count);

// The shared default 2D material.
const irr::video::SMaterial& GetMaterial2D();

// Draws an indexed triangle list of picture vertices in the material set on
// the driver, handing the driver their one texture coordinate alone: no 2D
// material reads the second, and a layout that carries it costs every draw
// a second coordinate array set up, fetched and copied by the driver.
void DrawPictureTriangles(irr::video::IVideoDriver* driver, const irr::video::S3DVertex2TCoords* vertices,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t triangleCount);

// The driver that sprites, atlases and debug drawing use: the one given to
// InitStatics, else the application's.
irr::video::IVideoDriver* GetSpriteDriver();

// Before the device closes: every live standalone sprite and atlas lets go of
// its texture and image, and later destructors leave the driver alone.
void ReleaseAllTextures();
// The shut-down flag: while set, dying sprites do not remove their textures
// from the driver. ReleaseAllTextures sets it; InitStatics clears it.
void SetTexturesShuttingDown(bool on);
bool AreTexturesShuttingDown();

} // namespace Orv
