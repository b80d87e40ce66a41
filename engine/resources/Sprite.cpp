#include "resources/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/DdsLoader.h"
#include "resources/ImageLoader.h"
#include "resources/TextureAtlas.h"

using namespace irr;

namespace Orv {

namespace Internal {
void ForgetAllAtlasTextures(video::IVideoDriver* driver);
}

namespace {

video::S3DVertex2TCoords s_vertices[4];
const u16 s_indices[6] = {0, 1, 2, 0, 2, 3};
video::IVideoDriver* s_driver = nullptr;
bool s_shuttingDown = false;
// Never destroyed, as the picture table below: a sprite held in static
// storage elsewhere (a message box's picture, a guide page's) may be freed
// by the end of the process after these would be, and reaches them then.
std::set<CSpriteStandalone*>& LiveSprites() {
    static auto* live = new std::set<CSpriteStandalone*>();
    return *live;
}
// The textures of pictures made from a path, one per path, with the number
// of sprites that show each: a picture several widgets show is decoded and
// held once.
struct TSharedPicture {
    video::IVideoDriver* driver = nullptr;
    video::ITexture* texture = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    unsigned users = 0;
    bool noPicture = false;
};
std::map<std::string, TSharedPicture>& SharedPictures() {
    static auto* pictures = new std::map<std::string, TSharedPicture>();
    return *pictures;
}
video::SMaterial& Material2D() {
    static video::SMaterial material;
    static bool made = false;
    if (!made) {
        CSpriteBase::InitMaterial2D(material);
        made = true;
    }
    return material;
}
unsigned s_unnamedCounter = 0;
// The paths whose picture decoded to another size than its header said.
std::set<std::string>& ReportedSizes() {
    static std::set<std::string> paths;
    return paths;
}

// Indices of kMaxQuadsPerDraw quads, two triangles each as for one quad (the
// most 16-bit indices can reach).
constexpr uint32_t kMaxQuadsPerDraw = 16384;
const u16* QuadIndices() {
    static const std::vector<u16> indices = [] {
        std::vector<u16> v(size_t(kMaxQuadsPerDraw) * 6);
        for (uint32_t q = 0; q < kMaxQuadsPerDraw; ++q)
            for (int i = 0; i < 6; ++i)
                v[size_t(q) * 6 + size_t(i)] = u16(q * 4 + s_indices[i]);
        return v;
    }();
    return indices.data();
}

} // namespace

float PackBlendFunc(video::E_BLEND_FACTOR src, video::E_BLEND_FACTOR dst, video::E_MODULATE_FUNC modulate,
                    uint32_t alphaSource) {
    return video::pack_textureBlendFunc(src, dst, modulate, alphaSource);
}

void ApplyBlending(video::SMaterial& material, int mode) {
    switch (mode) {
    case NORMAL:
        material.MaterialType = video::EMT_ONETEXTURE_BLEND;
        material.MaterialTypeParam = PackBlendFunc(video::EBF_SRC_ALPHA, video::EBF_ONE_MINUS_SRC_ALPHA);
        break;
    case LIGHTEN:
        material.MaterialType = video::EMT_ONETEXTURE_BLEND;
        material.MaterialTypeParam = PackBlendFunc(video::EBF_SRC_ALPHA, video::EBF_ONE);
        break;
    case DARKEN:
        material.MaterialType = video::EMT_ONETEXTURE_BLEND;
        material.MaterialTypeParam = PackBlendFunc(video::EBF_ZERO, video::EBF_SRC_COLOR);
        break;
    case BLEND_OPAQUE:
        material.MaterialType = video::EMT_SOLID;
        material.MaterialTypeParam = 0.f;
        break;
    case BLEND_ALPHA_TEST:
        material.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
        material.MaterialTypeParam = 0.007843138f;
        break;
    default:
        material.MaterialType = video::EMT_ONETEXTURE_BLEND;
        material.MaterialTypeParam = 0.f;
        break;
    }
}

const video::SMaterial& GetMaterial2D() { return Material2D(); }

void DrawPictureTriangles(video::IVideoDriver* driver, const video::S3DVertex2TCoords* vertices,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t triangleCount) {
    if (!driver || !vertices || !indices || vertexCount == 0 || triangleCount == 0)
        return;
    static std::vector<video::S3DVertex> oneCoordinate;
    if (oneCoordinate.size() < vertexCount)
        oneCoordinate.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        video::S3DVertex& v = oneCoordinate[i];
        v.Pos = vertices[i].Pos;
        v.Normal = vertices[i].Normal;
        v.Color = vertices[i].Color;
        v.TCoords = vertices[i].TCoords;
    }
    driver->drawVertexPrimitiveList(oneCoordinate.data(), vertexCount, indices, triangleCount, video::EVT_STANDARD,
                                    scene::EPT_TRIANGLES, video::EIT_16BIT);
}

bool MapsTexelsOntoPixels(video::IVideoDriver* driver, const core::dimension2d<u32>& textureSize,
                          const video::S3DVertex2TCoords* vertices, uint32_t count) {
    if (!driver || !vertices || count == 0 || textureSize.Width == 0 || textureSize.Height == 0)
        return false;
    // Far below the rasteriser's sub-pixel steps, far above float rounding
    // of window coordinates in the thousands.
    constexpr float kTolerance = 1e-3f;
    const core::rect<s32>& view = driver->getViewPort();
    const float halfWidth = 0.5f * float(view.getWidth());
    const float halfHeight = 0.5f * float(view.getHeight());
    const core::matrix4 toClip = driver->getTransform(video::ETS_PROJECTION) *
                                 driver->getTransform(video::ETS_VIEW) * driver->getTransform(video::ETS_WORLD);
    const float texW = float(textureSize.Width), texH = float(textureSize.Height);
    // Per axis and direction (texels running with or against the pixels), the
    // range of pixel position minus texel position over the vertices: one
    // whole number when the mapping is a shift by whole pixels.
    float low[4], high[4];
    float firstW = 0.f;
    for (uint32_t i = 0; i < count; ++i) {
        f32 clip[4];
        toClip.transformVect(clip, vertices[i].Pos);
        if (i == 0)
            firstW = clip[3];
        // Perspective (w varying over the vertices) bends the mapping.
        if (!(firstW > 0.f) || std::fabs(clip[3] - firstW) > 1e-6f * firstW)
            return false;
        const float x = (clip[0] / clip[3] + 1.f) * halfWidth;
        const float y = (clip[1] / clip[3] + 1.f) * halfHeight;
        const float u = vertices[i].TCoords.X * texW, v = vertices[i].TCoords.Y * texH;
        const float d[4] = {x - u, x + u, y - v, y + v};
        for (int k = 0; k < 4; ++k) {
            if (i == 0 || d[k] < low[k])
                low[k] = d[k];
            if (i == 0 || d[k] > high[k])
                high[k] = d[k];
        }
    }
    auto whole = [&](int k) {
        return high[k] - low[k] <= kTolerance && std::fabs(low[k] - std::round(low[k])) <= kTolerance;
    };
    return (whole(0) || whole(1)) && (whole(2) || whole(3));
}

video::IVideoDriver* GetSpriteDriver() {
    if (s_shuttingDown)
        return nullptr;
    if (s_driver)
        return s_driver;
    return g_Application ? g_Application->GetVideoDriver() : nullptr;
}

void SetTexturesShuttingDown(bool on) { s_shuttingDown = on; }
bool AreTexturesShuttingDown() { return s_shuttingDown; }

void ReleaseAllTextures() {
    video::IVideoDriver* driver = GetSpriteDriver();
    // Copy: ForgetTexture does not unregister, but stay safe against changes.
    std::vector<CSpriteStandalone*> sprites(LiveSprites().begin(), LiveSprites().end());
    for (CSpriteStandalone* s : sprites) {
        // A picture still to be made is not made now.
        video::ITexture* t = s->m_texture;
        if (t && driver)
            driver->removeTexture(t);
        s->ForgetTexture();
    }
    SharedPictures().clear();
    Internal::ForgetAllAtlasTextures(driver);
    s_shuttingDown = true;
    s_driver = nullptr;
}

// ---------------------------------------------------------------- CSpriteBase

CSpriteBase::CSpriteBase() { InitMaterial2D(m_material); }

CSpriteBase::~CSpriteBase() = default;

void CSpriteBase::InitMaterial2D(video::SMaterial& m) {
    m.MaterialType = video::EMT_ONETEXTURE_BLEND;
    m.MaterialTypeParam = PackBlendFunc(video::EBF_SRC_ALPHA, video::EBF_ONE_MINUS_SRC_ALPHA);
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        m.TextureLayer[i].TextureWrapU = video::ETC_CLAMP_TO_EDGE;
        m.TextureLayer[i].TextureWrapV = video::ETC_CLAMP_TO_EDGE;
        m.TextureLayer[i].BilinearFilter = true;
        m.TextureLayer[i].TrilinearFilter = false;
        m.TextureLayer[i].AnisotropicFilter = 0;
    }
    m.ZBuffer = video::ECFN_ALWAYS;
    m.AntiAliasing = video::EAAM_OFF;
    m.Wireframe = false;
    m.Lighting = false;
    m.BackfaceCulling = false;
    m.FrontfaceCulling = false;
    m.UseMipMaps = false;
}

void CSpriteBase::InitStatics(video::IVideoDriver* driver) {
    s_shuttingDown = false;
    s_driver = driver;
    InitMaterial2D(Material2D());
    video::nativedds::RegisterNativeDDSLoader(GetSpriteDriver());
}

bool CSpriteBase::SamplesTexelForPixel(video::IVideoDriver* driver, const video::S3DVertex2TCoords* vertices,
                                       uint32_t count) {
    // Bilinear filtering of a picture shown texel for pixel reads four texels
    // per pixel and weighs all but one with zero. Nearest sampling gives the
    // same pixels for a quarter of the reads (much of a frame's cost in a
    // software rasteriser), so such a draw gets it.
    const video::SMaterialLayer& layer = m_material.TextureLayer[0];
    video::ITexture* texture = layer.Texture;
    return layer.BilinearFilter && !layer.TrilinearFilter && layer.AnisotropicFilter == 0 && texture &&
           !(m_material.UseMipMaps && texture->hasMipMaps()) && m_material.AntiAliasing == video::EAAM_OFF &&
           layer.getTextureMatrix().isIdentity() &&
           MapsTexelsOntoPixels(driver, texture->getSize(), vertices, count);
}

void CSpriteBase::SetMaterialSampling(video::IVideoDriver* driver, bool nearest) {
    video::SMaterialLayer& layer = m_material.TextureLayer[0];
    if (!nearest) {
        driver->setMaterial(m_material);
        return;
    }
    layer.BilinearFilter = false;
    driver->setMaterial(m_material);
    layer.BilinearFilter = true;
}

void CSpriteBase::SetMaterialFor(video::IVideoDriver* driver, const video::S3DVertex2TCoords* vertices,
                                 uint32_t count) {
    // A picture left for its first draw is made now.
    GetTexture();
    SetMaterialSampling(driver, SamplesTexelForPixel(driver, vertices, count));
}

void CSpriteBase::DrawQuads(const video::S3DVertex2TCoords* vertices, uint32_t quadCount) {
    video::IVideoDriver* driver = GetSpriteDriver();
    if (!driver || !vertices || quadCount == 0)
        return;
    GetTexture();
    // The sampling choice is made quad by quad, as single draws make it (two
    // glyphs side by side are each texel for pixel, yet not with one offset
    // between them); a run ends where it changes.
    const u16* indices = QuadIndices();
    uint32_t first = 0;
    bool nearest = SamplesTexelForPixel(driver, vertices, 4);
    for (uint32_t q = 1; q <= quadCount; ++q) {
        const bool next = q < quadCount && SamplesTexelForPixel(driver, vertices + 4 * q, 4);
        if (q < quadCount && next == nearest && q - first < kMaxQuadsPerDraw)
            continue;
        SetMaterialSampling(driver, nearest);
        DrawPictureTriangles(driver, vertices + 4 * first, 4 * (q - first), indices, 2 * (q - first));
        first = q;
        nearest = next;
    }
}

void CSpriteBase::SetBilinearFilter(bool on) { m_material.TextureLayer[0].BilinearFilter = on; }

void CSpriteBase::SetBlending(int mode) { ApplyBlending(m_material, mode); }

void CSpriteBase::SetUseMipMaps(bool on) { m_material.UseMipMaps = on; }

void CSpriteBase::BindTexture() {}

void CSpriteBase::Draw(const core::vector2df& pos, video::SColor color, const core::vector2df& scale) {
    const float w = float(m_pw) * scale.X;
    const float h = float(m_ph) * scale.Y;
    const float z = 500.f;
    DrawQuad(color, core::vector3df(pos.X, pos.Y, z), core::vector3df(pos.X + w, pos.Y, z),
             core::vector3df(pos.X + w, pos.Y + h, z), core::vector3df(pos.X, pos.Y + h, z));
}

void CSpriteBase::DrawQuad(video::SColor color, const core::vector3df& c0, const core::vector3df& c1,
                           const core::vector3df& c2, const core::vector3df& c3) {
    DrawQuadUV(color, c0, c1, c2, c3, core::vector2df(m_u, m_v), core::vector2df(m_u + m_uw, m_v),
               core::vector2df(m_u + m_uw, m_v + m_vh), core::vector2df(m_u, m_v + m_vh));
}

void CSpriteBase::DrawQuadUV(video::SColor color, const core::vector3df& c0, const core::vector3df& c1,
                             const core::vector3df& c2, const core::vector3df& c3, const core::vector2df& uv0,
                             const core::vector2df& uv1, const core::vector2df& uv2,
                             const core::vector2df& uv3) {
    video::IVideoDriver* driver = GetSpriteDriver();
    // A sprite whose picture did not load still draws its quad, untextured
    // (an atlas sprite without its atlas has stopped before this).
    if (!driver)
        return;
    const core::vector3df* corners[4] = {&c0, &c1, &c2, &c3};
    const core::vector2df* uvs[4] = {&uv0, &uv1, &uv2, &uv3};
    for (int i = 0; i < 4; ++i) {
        s_vertices[i].Pos = *corners[i];
        s_vertices[i].Normal.set(0.f, 0.f, -1.f);
        s_vertices[i].Color = color;
        s_vertices[i].TCoords = *uvs[i];
        s_vertices[i].TCoords2.set(0.f, 0.f);
    }
    SetMaterialFor(driver, s_vertices, 4);
    DrawPictureTriangles(driver, s_vertices, 4, s_indices, 2);
}

void CSpriteBase::DrawPrimitives(const video::S3DVertex2TCoords* vertices, uint32_t vertexCount,
                                 const uint16_t* indices, uint32_t triangleCount) {
    video::IVideoDriver* driver = GetSpriteDriver();
    if (!driver || !GetTexture() || !vertices || !indices || !vertexCount || !triangleCount)
        return;
    SetMaterialFor(driver, vertices, vertexCount);
    DrawPictureTriangles(driver, vertices, vertexCount, indices, triangleCount);
}

bool CSpriteBase::SaveToFile(const std::string& path) {
    video::IVideoDriver* driver = GetSpriteDriver();
    if (!driver)
        return false;
    video::IImage* picture = _LoadImage(m_name);
    if (!picture) {
        GetAppLog().BeginError() << "Sprite::SaveToFile: no picture to save for " << path;
        return false;
    }
    video::IImage* rgb = driver->createImage(video::ECF_R8G8B8, picture->getDimension());
    bool ok = false;
    if (rgb) {
        picture->copyTo(rgb);
        ok = driver->writeImageToFile(rgb, io::path(path.c_str()), 0);
        rgb->drop();
    }
    picture->drop();
    if (!ok)
        GetAppLog().BeginError() << "Sprite::SaveToFile: can't write " << path;
    return ok;
}

// ---------------------------------------------------------- CSpriteStandalone

void CSpriteStandalone::Register() { LiveSprites().insert(this); }

CSpriteStandalone::CSpriteStandalone(const std::string&, const std::string& name, uint32_t width,
                                     uint32_t height) {
    Register();
    video::IVideoDriver* driver = GetSpriteDriver();
    if (!driver)
        return;
    video::ITexture* t = driver->findTexture(io::path(name.c_str()));
    if (!t)
        t = driver->addTexture(core::dimension2d<u32>(width, height), io::path(name.c_str()),
                               video::ECF_A8R8G8B8);
    if (!t)
        return;
    t->grab();
    m_texture = t;
    // Texture coordinates are fractions of the texture as made (a driver
    // without non-power-of-two textures makes it larger than asked).
    m_width = t->getSize().Width;
    m_height = t->getSize().Height;
    BindTexture();
}

CSpriteStandalone::CSpriteStandalone(const std::string&, ISprite& other) {
    Register();
    auto* standalone = dynamic_cast<CSpriteStandalone*>(&other);
    // A copy of a picture still to be made is one more sprite of its path,
    // made at its own first draw.
    if (standalone && standalone->m_pending) {
        m_pending = true;
        m_name = standalone->m_name;
        m_width = standalone->m_width;
        m_height = standalone->m_height;
        SetSourceRect(other.GetPixelX(), other.GetPixelY(), other.GetPixelWidth(), other.GetPixelHeight());
        return;
    }
    m_texture = other.GetTexture();
    if (m_texture)
        m_texture->grab();
    // A copy of a sprite of a shared picture is one more user of it.
    if (standalone) {
        m_noPicture = standalone->m_noPicture;
        auto it = SharedPictures().find(standalone->m_picture);
        if (m_texture && it != SharedPictures().end() && it->second.texture == m_texture) {
            ++it->second.users;
            m_picture = standalone->m_picture;
        }
    }
    m_u = other.GetU();
    m_v = other.GetV();
    m_uw = other.GetUWidth();
    m_vh = other.GetVHeight();
    m_px = other.GetPixelX();
    m_py = other.GetPixelY();
    m_pw = other.GetPixelWidth();
    m_ph = other.GetPixelHeight();
    m_width = other.GetWidth();
    m_height = other.GetHeight();
    BindTexture();
}

CSpriteStandalone::CSpriteStandalone(const std::string& label, const TPathTemplate& path)
    : CSpriteStandalone(label, path, false) {}

CSpriteStandalone::CSpriteStandalone(const std::string&, const TPathTemplate& path, bool now) {
    Register();
    if (JoinPicture(path.GetString())) {
        m_name = path;
        return;
    }
    if (now) {
        LoadPicture(path);
        return;
    }
    uint32_t width = 0, height = 0;
    if (GetSpriteDriver() && PeekImageSize(path, width, height)) {
        m_pending = true;
        m_name = path;
        m_width = width;
        m_height = height;
        SetSourceRect(0, 0, int32_t(width), int32_t(height));
        return;
    }
    LoadPicture(path);
}

video::ITexture* CSpriteStandalone::GetTexture() {
    if (m_pending)
        MakePendingPicture();
    return m_texture;
}

void CSpriteStandalone::MakePendingPicture() {
    m_pending = false;
    const TPathTemplate path = m_name;
    m_name = TPathTemplate();
    const int32_t x = m_px, y = m_py, w = m_pw, h = m_ph;
    const uint32_t headerWidth = m_width, headerHeight = m_height;
    if (JoinPicture(path.GetString()))
        m_name = path;
    else
        LoadPicture(path);
    if (!m_texture)
        return;
    // The size the widgets were laid out with came from the header: a file
    // that decodes to another is said once.
    if ((m_width != headerWidth || m_height != headerHeight) && ReportedSizes().insert(path.GetString()).second)
        GetAppLog().BeginError() << "Picture " << path.GetString() << " decodes to " << m_width << "x" << m_height
                                 << " pixels, its header says " << headerWidth << "x" << headerHeight;
    SetSourceRect(x, y, w, h);
}

void CSpriteStandalone::LoadPicture(const TPathTemplate& path) {
    video::IImage* image = _LoadImage(path);
    if (!image) {
        m_width = m_height = 0;
        return;
    }
    SetImage(path.GetString(), image);
    if (m_texture) {
        m_texture->grab();
        m_name = path;
        if (!path.GetString().empty()) {
            TSharedPicture& shared = SharedPictures()[path.GetString()];
            shared.driver = GetSpriteDriver();
            shared.texture = m_texture;
            shared.width = m_width;
            shared.height = m_height;
            shared.users = 1;
            shared.noPicture = m_noPicture;
            m_picture = path.GetString();
        }
    }
}

bool CSpriteStandalone::JoinPicture(const std::string& path) {
    auto it = SharedPictures().find(path);
    if (it == SharedPictures().end())
        return false;
    const TSharedPicture& shared = it->second;
    if (!shared.texture || shared.users == 0 || shared.driver != GetSpriteDriver())
        return false;
    m_texture = shared.texture;
    m_texture->grab();
    ++it->second.users;
    m_picture = path;
    m_width = shared.width;
    m_height = shared.height;
    m_noPicture = shared.noPicture;
    SetSourceRect(0, 0, int32_t(m_width), int32_t(m_height));
    BindTexture();
    return true;
}

bool CSpriteStandalone::LeavePicture() {
    if (m_picture.empty())
        return false;
    auto it = SharedPictures().find(m_picture);
    m_picture.clear();
    // A picture made anew since (another device) is not this one.
    if (it == SharedPictures().end() || it->second.texture != m_texture)
        return false;
    if (--it->second.users > 0)
        return true;
    SharedPictures().erase(it);
    return false;
}

CSpriteStandalone::CSpriteStandalone(const TPathTemplate& name, video::IImage* image) {
    Register();
    SetImage(name.GetString(), image);
    if (m_texture) {
        m_texture->grab();
        m_name = name;
    }
}

CSpriteStandalone::~CSpriteStandalone() {
    LiveSprites().erase(this);
    if (!m_texture)
        return;
    // Out of the driver's list first (while our reference keeps it alive),
    // unless other sprites still show the picture; then our own reference goes.
    video::IVideoDriver* driver = GetSpriteDriver();
    if (!LeavePicture() && driver)
        driver->removeTexture(m_texture);
    m_texture->drop();
    m_texture = nullptr;
}

void CSpriteStandalone::ForgetTexture() {
    m_pending = false;
    if (m_texture)
        m_texture->drop();
    m_texture = nullptr;
    m_picture.clear();
    m_noPicture = false;
    m_material.setTexture(0, nullptr);
}

void CSpriteStandalone::SetImage(const std::string& name, video::IImage* image) {
    video::IVideoDriver* driver = GetSpriteDriver();
    if (!image || !driver) {
        if (image)
            image->drop();
        m_texture = nullptr;
        m_width = m_height = 0;
        m_material.setTexture(0, nullptr);
        return;
    }
    // The renderer refuses nameless textures.
    std::string texName = name.empty() ? "$sprite." + std::to_string(++s_unnamedCounter) : name;
    m_noPicture = !video::nativedds::HasPicture(image);
    // A DDS picture brings its own lower levels, which its texture keeps
    // whether or not the driver makes mip-maps for other pictures.
    std::vector<uint32_t> mipMaps = video::nativedds::TakeMipMapData(driver, image);
    const bool mipMapsWere = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
    if (!mipMaps.empty())
        driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
    m_texture = driver->addTexture(io::path(texName.c_str()), image, mipMaps.empty() ? nullptr : mipMaps.data());
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMapsWere);
    if (m_texture) {
        m_width = image->getDimension().Width;
        m_height = image->getDimension().Height;
        SetSourceRect(0, 0, int32_t(m_width), int32_t(m_height));
        BindTexture();
    } else {
        m_width = m_height = 0;
        m_material.setTexture(0, nullptr);
    }
    image->drop();
}

uint32_t CSpriteStandalone::GetWidth() { return IsValid() ? m_width : 0; }
uint32_t CSpriteStandalone::GetHeight() { return IsValid() ? m_height : 0; }

void CSpriteStandalone::SetSourceRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_px = x;
    m_py = y;
    m_pw = width;
    m_ph = height;
    const float W = float(GetWidth());
    const float H = float(GetHeight());
    if (W <= 0.f || H <= 0.f) {
        m_u = m_v = m_uw = m_vh = 0.f;
        return;
    }
    m_u = float(x) / W;
    m_v = float(y) / H;
    m_uw = float(width) / W;
    m_vh = float(height) / H;
}

// A texture without a picture has its size but binds nothing: its quads
// draw in their vertex colours.
void CSpriteStandalone::BindTexture() { m_material.setTexture(0, m_noPicture ? nullptr : m_texture); }

TSpritePtr CSpriteStandalone::CreateBlurred(int kernelSize) {
    video::IVideoDriver* driver = GetSpriteDriver();
    if (!driver || !GetTexture() || kernelSize <= 0)
        return TSpritePtr();
    // Without a picture there is nothing to blur: the copy draws the same.
    if (m_noPicture)
        return TSpritePtr(new CSpriteStandalone("CreateBlurred_Spr", *this));
    video::IImage* image =
        driver->createImage(m_texture, core::position2d<s32>(0, 0), m_texture->getSize());
    if (!image)
        return TSpritePtr();
    // The blur works on four-byte pixels only.
    bool ok = false;
    if (image->getColorFormat() == video::ECF_A8R8G8B8 && image->getPitch() == image->getDimension().Width * 4) {
        u8* pixels = static_cast<u8*>(image->lock());
        ok = GaussianBlur(pixels, nullptr, image->getDimension().Width, image->getDimension().Height, 4,
                          uint32_t(kernelSize));
        image->unlock();
    }
    if (!ok) {
        image->drop();
        return TSpritePtr();
    }
    CSpriteStandalone* blurred = new CSpriteStandalone(m_name, image);
    return TSpritePtr(blurred);
}

// --------------------------------------------------------------- CAtlasSprite

CAtlasSprite::CAtlasSprite(CTextureAtlas* atlas, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t border)
    : m_atlas(atlas) {
    SetSourceRect(x + border, y + border, width - 2 * border, height - 2 * border);
}

video::ITexture* CAtlasSprite::GetTexture() { return m_atlas ? m_atlas->GetTexture() : nullptr; }

bool CAtlasSprite::IsValid() { return m_atlas && m_pw > 0 && m_ph > 0; }

void CAtlasSprite::SetSourceRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_px = x + m_inset;
    m_py = y + m_inset;
    m_pw = width;
    m_ph = height;
    if (!m_atlas || m_atlas->GetWidth() == 0 || m_atlas->GetHeight() == 0)
        return;
    const float AW = float(m_atlas->GetWidth());
    const float AH = float(m_atlas->GetHeight());
    m_u = float(x) / AW;
    m_v = float(y) / AH;
    m_uw = float(width) / AW;
    m_vh = float(height) / AH;
}

bool CAtlasSprite::PrepareDraw() {
    if (!m_atlas)
        return false;
    m_atlas->FinalizeWriting();
    video::ITexture* t = m_atlas->GetTexture();
    if (!t)
        return false;
    // An atlas without a picture binds nothing: the quads draw in their
    // vertex colours.
    m_material.setTexture(0, m_atlas->HasPicture() ? t : nullptr);
    return true;
}

void CAtlasSprite::DrawQuads(const video::S3DVertex2TCoords* vertices, uint32_t quadCount) {
    if (!PrepareDraw())
        return;
    CSpriteBase::DrawQuads(vertices, quadCount);
}

void CAtlasSprite::DrawQuadUV(video::SColor color, const core::vector3df& c0, const core::vector3df& c1,
                              const core::vector3df& c2, const core::vector3df& c3, const core::vector2df& uv0,
                              const core::vector2df& uv1, const core::vector2df& uv2,
                              const core::vector2df& uv3) {
    if (!PrepareDraw())
        return;
    CSpriteBase::DrawQuadUV(color, c0, c1, c2, c3, uv0, uv1, uv2, uv3);
}

// ---------------------------------------------------------------- Gaussian blur

void BuildGaussianKernel(uint32_t h, double* weights) {
    weights[h] = 1.0;
    for (uint32_t i = 1; i <= h; ++i) {
        const double t = 3.0 * double(i) / double(h);
        const double w = std::exp(-0.5 * t * t);
        weights[h - i] = w;
        weights[h + i] = w;
    }
    double sum = 0.0;
    for (uint32_t i = 0; i < 2 * h + 1; ++i)
        sum += weights[i];
    for (uint32_t i = 0; i < 2 * h + 1; ++i)
        weights[i] /= sum;
}

namespace {

// Convolves count items (each bpp bytes, stride apart) with the kernel.
// line holds the items with h mirrored items of margin on each side.
void ConvolveLine(uint8_t* line, const uint8_t* src, uint8_t* dst, uint32_t count, size_t stride,
                  uint32_t bpp, uint32_t h, const double* kernel) {
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(line + size_t(h + i) * bpp, src + i * stride, bpp);
    for (uint32_t j = 0; j < h; ++j) {
        std::memcpy(line + size_t(h - 1 - j) * bpp, src + j * stride, bpp);
        std::memcpy(line + size_t(h + count + j) * bpp, src + (count - 1 - j) * stride, bpp);
    }
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t c = 0; c < bpp; ++c) {
            double sum = 0.5;
            for (uint32_t k = 0; k <= 2 * h; ++k)
                sum += kernel[k] * line[size_t(i + k) * bpp + c];
            dst[i * stride + c] = static_cast<uint8_t>(sum > 255.0 ? 255.0 : sum);
        }
}

} // namespace

bool GaussianBlur(uint8_t* pixels, uint8_t* output, uint32_t width, uint32_t height, uint32_t bytesPerPixel,
                  uint32_t kernelSize) {
    if (!pixels || width == 0 || height == 0 || bytesPerPixel == 0 || kernelSize == 0)
        return false;
    if (kernelSize % 2 == 0)
        kernelSize += 1;
    const uint32_t h = kernelSize / 2;
    if (h >= width || h >= height)
        return false;
    std::vector<double> kernel(2 * h + 1);
    BuildGaussianKernel(h, kernel.data());
    uint8_t* out = output ? output : pixels;
    const size_t rowBytes = size_t(width) * bytesPerPixel;
    std::vector<uint8_t> line((size_t(std::max(width, height)) + 2 * h) * bytesPerPixel);
    // Rows: pixels of bpp bytes.
    for (uint32_t y = 0; y < height; ++y)
        ConvolveLine(line.data(), pixels + y * rowBytes, out + y * rowBytes, width, bytesPerPixel,
                     bytesPerPixel, h, kernel.data());
    // Columns: each byte column on its own.
    for (size_t x = 0; x < rowBytes; ++x)
        ConvolveLine(line.data(), out + x, out + x, height, rowBytes, 1, h, kernel.data());
    return true;
}

} // namespace Orv
