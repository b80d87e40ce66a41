/*
 * Packs pictures into shared textures and hands out sprites that point at the packed areas. Pixels
 * go to a CPU image first: opening an atlas reads its texture back into that image, AddImage finds
 * a place in the node tree and draws there, and FinalizeWriting copies the rows to the texture, so
 * nothing added shows on the texture before that last step. An atlas holds its own reference to
 * its texture beside the driver's and gives up both when it dies. Atlas sets own their atlases by
 * index and can put off decoding a picture until its atlas is asked for.
 */
#include "resources/TextureAtlas.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "platform/Log.h"
#include "resources/DdsLoader.h"
#include "resources/ImageLoader.h"
#include "resources/Sprite.h"

using namespace irr;

namespace Orv {

namespace {
// Never destroyed: an atlas held in static storage elsewhere (a font's
// page) may be freed by the end of the process after this set would be,
// and takes itself out of it then.
std::set<CTextureAtlas*>& LiveAtlases() {
    static auto* live = new std::set<CTextureAtlas*>();
    return *live;
}
} // namespace

namespace Internal {
// Takes the driver's reference away first, while the atlas's own reference still keeps the pointer
// valid; ForgetTexture then drops that one. The atlases stay alive and listed, only without
// pixels.
void ForgetAllAtlasTextures(video::IVideoDriver* driver) {
    std::vector<CTextureAtlas*> atlases(LiveAtlases().begin(), LiveAtlases().end());
    for (CTextureAtlas* a : atlases) {
        if (a->GetTexture() && driver)
            driver->removeTexture(a->GetTexture());
        a->ForgetTexture();
    }
}
} // namespace Internal

// Copies the highest set bit into every lower bit and adds one. The decrement first lets an exact
// power stay: 256 becomes 255 and comes back as 256, while 300 becomes 299, fills up to 511 and
// gives 512. Values above 2^31 wrap round to 0.
uint32_t RoundUpPowerOfTwo(uint32_t v) {
    if (v == 0)
        return 0;
    --v;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

// ------------------------------------------------------------------- Node_t

CTextureAtlas::Node_t::~Node_t() {
    // The sprite may outlive the atlas: it becomes invalid instead of dangling.
    if (occupant)
        occupant->SetAtlas(nullptr);
    occupant.reset();
    first.reset();
    second.reset();
}

// Depth-first search for a free leaf, where a leaf that is too large is cut until one piece fits
// exactly. Only leaves hold sprites: a node that has been split passes the request on to its
// children.
CTextureAtlas::Node_t* CTextureAtlas::Node_t::Insert(uint32_t w, uint32_t h, uint32_t newBorder) {
    if (first) {
        if (Node_t* found = first->Insert(w, h, newBorder))
            return found;
        return second ? second->Insert(w, h, newBorder) : nullptr;
    }
    if (occupant)
        return nullptr;
    if (width < w || height < h)
        return nullptr;
    // Only an exact fit is handed out, so a node's size is the size of the picture with its frame.
    if (width == w && height == h)
        return this;
    const uint32_t dw = width - w;
    const uint32_t dh = height - h;
    // The cut goes across the side with more room left, which keeps the larger leftover in one
    // piece. For 34x18 in an empty 256x256 node, 222 columns and 238 rows are spare, so the first
    // cut makes a strip of 256x18 above 256x238. The recursive call then cuts the strip into 34x18
    // and 222x18. An exact fit has already returned, so neither piece is ever empty.
    if (dh < dw) {
        first.reset(new Node_t(x, y, w, height, newBorder));
        second.reset(new Node_t(x + int32_t(w), y, width - w, height, newBorder));
    } else {
        first.reset(new Node_t(x, y, width, h, newBorder));
        second.reset(new Node_t(x, y + int32_t(h), width, height - h, newBorder));
    }
    return first->Insert(w, h, newBorder);
}

// ------------------------------------------------------------ CTextureAtlas

CTextureAtlas::CTextureAtlas(const std::string& name, uint32_t width, uint32_t height, int32_t flag)
    : m_name(name), m_flag(flag), m_width(RoundUpPowerOfTwo(width)), m_height(RoundUpPowerOfTwo(height)) {
    // Listed even when no texture gets made, so that ForgetAllAtlasTextures reaches each living
    // atlas.
    LiveAtlases().insert(this);
    m_root.reset(new Node_t(0, 0, m_width, m_height, 0));
    video::IVideoDriver* driver = GetSpriteDriver();
    // A zero size makes no texture at all, which CreateFromPicture relies on to supply its own.
    if (driver && m_width > 0 && m_height > 0) {
        m_texture = driver->addTexture(core::dimension2d<u32>(m_width, m_height), io::path(m_name.c_str()),
                                       video::ECF_A8R8G8B8);
        if (m_texture)
            m_texture->grab();
    }
}

// The driver's reference goes before the atlas's own, since the pointer must still be valid for
// removeTexture. Freeing the node tree at the end detaches the sprites through the node
// destructors.
CTextureAtlas::~CTextureAtlas() {
    LiveAtlases().erase(this);
    if (m_texture) {
        if (video::IVideoDriver* driver = GetSpriteDriver())
            driver->removeTexture(m_texture);
        m_texture->drop();
        m_texture = nullptr;
    }
    if (m_image)
        m_image->drop();
    m_image = nullptr;
    m_root.reset();
}

// Pixels drawn since the last FinalizeWriting are lost. The node tree and the sizes stay, but with
// no texture OpenForWrite can't open the atlas, so AddImage gives an empty sprite from then on.
void CTextureAtlas::ForgetTexture() {
    if (m_texture)
        m_texture->drop();
    m_texture = nullptr;
    if (m_image)
        m_image->drop();
    m_image = nullptr;
    m_open = false;
}

// Does nothing on an open atlas, which keeps the pixels still waiting there. Failure is silent:
// callers look at m_image to learn whether they can draw.
void CTextureAtlas::OpenForWrite() {
    if (m_open)
        return;
    if (m_image)
        m_image->drop();
    m_image = nullptr;
    video::IVideoDriver* driver = GetSpriteDriver();
    if (!driver || !m_texture)
        return;
    // The image starts as a copy of the texture, because FinalizeWriting writes whole rows back
    // and would otherwise wipe the pictures packed earlier.
    m_image = driver->createImage(m_texture, core::position2d<s32>(0, 0), m_texture->getSize());
    if (!m_image)
        return;
    GetAppLog() << "TEX-DEBUG: Atlas.OpenForWrite " << m_name;
    m_open = true;
}

void CTextureAtlas::FinalizeWriting() {
    if (!m_open)
        return;
    GetAppLog() << "TEX-DEBUG: Atlas.FinalizeWriting " << m_name;
    if (m_image && m_texture) {
        const u8* src = static_cast<const u8*>(m_image->lock());
        u8* dst = static_cast<u8*>(m_texture->lock(video::ETLM_WRITE_ONLY, 0));
        if (src && dst) {
            // Copied row by row because image and texture may pad their rows differently. The byte
            // count is the smallest of the pixel data and both pitches: a row of 256 pixels at 4
            // bytes copies 1024 bytes even where the pitch is larger.
            const u32 rows = std::min(m_height, m_texture->getSize().Height);
            const size_t bytes = std::min<size_t>(size_t(m_image->getBytesPerPixel()) * m_width,
                                                  m_texture->getPitch());
            const size_t srcBytes = std::min<size_t>(bytes, m_image->getPitch());
            for (u32 y = 0; y < rows && y < m_image->getDimension().Height; ++y)
                std::memcpy(dst + size_t(y) * m_texture->getPitch(), src + size_t(y) * m_image->getPitch(),
                            srcBytes);
        }
        if (dst)
            m_texture->unlock();
        m_image->unlock();
    }
    if (m_image)
        m_image->drop();
    m_image = nullptr;
    m_open = false;
}

// The larger of picture and minimum is rounded up on each side: a 300x100 picture with a 256x256
// minimum gives 512x256. The picture takes no node in the tree, so a later AddImage may be placed
// over it. The pixels reach the texture only with FinalizeWriting.
CTextureAtlas* CTextureAtlas::CreateFromImage(const std::string& name, video::IImage* image, uint32_t minWidth,
                                              uint32_t minHeight, int32_t flag) {
    if (!image)
        return nullptr;
    const core::dimension2d<u32> d = image->getDimension();
    CTextureAtlas* atlas = new CTextureAtlas(name, std::max(d.Width, minWidth), std::max(d.Height, minHeight), flag);
    atlas->m_picture = video::nativedds::HasPicture(image);
    atlas->OpenForWrite();
    if (atlas->m_image)
        image->copyTo(atlas->m_image, core::position2d<s32>(0, 0));
    return atlas;
}

CTextureAtlas* CTextureAtlas::CreateFromPicture(const std::string& name, video::IImage* image, uint32_t minWidth,
                                                uint32_t minHeight, int32_t flag) {
    if (!image)
        return nullptr;
    // Made without a texture of its own; the picture's comes next.
    std::unique_ptr<CTextureAtlas> atlas(new CTextureAtlas(name, 0, 0, flag));
    atlas->m_picture = video::nativedds::HasPicture(image);
    const core::dimension2d<u32> d = image->getDimension();
    atlas->m_width = RoundUpPowerOfTwo(std::max(d.Width, minWidth));
    atlas->m_height = RoundUpPowerOfTwo(std::max(d.Height, minHeight));
    // The constructor built a root of size 0 by 0, so the tree is made again at the real size.
    atlas->m_root.reset(new Node_t(0, 0, atlas->m_width, atlas->m_height, 0));
    video::IVideoDriver* driver = GetSpriteDriver();
    if (!driver || atlas->m_width == 0 || atlas->m_height == 0)
        return atlas.release();
    // A picture of another size goes into the corner of one of the atlas's:
    // the driver would scale it to its power-of-two texture otherwise.
    video::IImage* whole = image;
    if (d.Width == atlas->m_width && d.Height == atlas->m_height) {
        // The extra reference balances the drop after addTexture, which serves both branches;
        // without it the caller's own reference would be used up.
        whole->grab();
    } else {
        whole = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(atlas->m_width, atlas->m_height));
        if (!whole)
            return atlas.release();
        whole->fill(video::SColor(0));
        image->copyTo(whole, core::position2d<s32>(0, 0));
    }
    atlas->m_texture = driver->addTexture(io::path(name.c_str()), whole);
    whole->drop();
    // The atlas's own reference, as in the constructor, which the destructor and ForgetTexture
    // give back.
    if (atlas->m_texture)
        atlas->m_texture->grab();
    return atlas.release();
}

// Leaves the atlas open, so several pictures can be added for one upload; the caller has to finish
// with FinalizeWriting.
boost::shared_ptr<CAtlasSprite> CTextureAtlas::AddImage(video::IImage* image) {
    if (!image)
        return boost::shared_ptr<CAtlasSprite>();
    OpenForWrite();
    if (!m_image)
        return boost::shared_ptr<CAtlasSprite>();
    const core::dimension2d<u32> d = image->getDimension();
    // Two more on each side make the one-pixel frame: a 32x16 picture asks for 34x18 and is drawn
    // one pixel in from the node's corner.
    Node_t* node = m_root->Insert(d.Width + 2, d.Height + 2, 1);
    if (!node)
        return boost::shared_ptr<CAtlasSprite>();
    // The space always includes the one-pixel frame, even when the picture
    // takes the whole (borderless) root.
    const uint32_t n = std::max<uint32_t>(node->border, 1);
    const int32_t x = node->x, y = node->y;
    const int32_t w = int32_t(node->width), h = int32_t(node->height);
    image->copyTo(m_image, core::position2d<s32>(x + int32_t(n), y + int32_t(n)));

    // Frame the picture with copies of its own edge pixels.
    for (int32_t c = x; c < x + w; ++c) {
        const video::SColor top = m_image->getPixel(u32(c), u32(y + int32_t(n)));
        const video::SColor bottom = m_image->getPixel(u32(c), u32(y + h - int32_t(n) - 1));
        for (uint32_t i = 0; i < n; ++i) {
            m_image->setPixel(u32(c), u32(y) + i, top);
            m_image->setPixel(u32(c), u32(y + h) - 1 - i, bottom);
        }
    }
    // Has to run after the rows: it covers the full height, frame rows included, and so gives each
    // corner the picture's own corner pixel.
    for (int32_t r = y; r < y + h; ++r) {
        const video::SColor left = m_image->getPixel(u32(x + int32_t(n)), u32(r));
        const video::SColor right = m_image->getPixel(u32(x + w - int32_t(n) - 1), u32(r));
        for (uint32_t i = 0; i < n; ++i) {
            m_image->setPixel(u32(x) + i, u32(r), left);
            m_image->setPixel(u32(x + w) - 1 - i, u32(r), right);
        }
    }
    boost::shared_ptr<CAtlasSprite> sprite(new CAtlasSprite(this, x, y, w, h, int32_t(n)));
    // The node shares ownership, so the space stays taken even after the caller lets its sprite
    // go.
    node->occupant = sprite;
    return sprite;
}

// --------------------------------------------------------- CTextureAtlasSet

CTextureAtlasSet::CTextureAtlasSet(const std::string& name, uint32_t defaultWidth, uint32_t defaultHeight,
                                   int32_t flag)
    : m_defaultWidth(defaultWidth), m_defaultHeight(defaultHeight), m_flag(flag), m_name(name) {}

CTextureAtlasSet::~CTextureAtlasSet() {
    for (auto& a : m_atlases)
        a.reset();
    m_atlases.clear();
}

// Takes ownership of the atlas, which is null for an entry still waiting. Both lists must grow
// together, as they share one index.
int CTextureAtlasSet::Append(CTextureAtlas* atlas, const TPathTemplate& waiting) {
    m_atlases.push_back(boost::shared_ptr<CTextureAtlas>(atlas));
    m_waiting.push_back(waiting);
    return int(m_atlases.size()) - 1;
}

int CTextureAtlasSet::AddAtlasFromFile(const TPathTemplate& path) {
    video::IImage* image = _LoadImage(path);
    if (!image)
        return -1;
    CTextureAtlas* atlas = CTextureAtlas::CreateFromImage(m_name, image, m_defaultWidth, m_defaultHeight, m_flag);
    image->drop();
    if (!atlas)
        return -1;
    return Append(atlas, TPathTemplate());
}

int CTextureAtlasSet::AddAtlasFromFileOnFirstUse(const TPathTemplate& path) {
    // Without a renderer, or without the picture, the immediate load fails
    // the same way (and logs the same lines) as it always did.
    if (!GetSpriteDriver() || path.GetString().empty() || !ImageExists(path))
        return AddAtlasFromFile(path);
    return Append(nullptr, path);
}

int CTextureAtlasSet::AddAtlasFromImage(video::IImage* image) {
    if (!image)
        return -1;
    // The count before appending equals the index the new atlas is about to get.
    const std::string name = m_name + "." + std::to_string(m_atlases.size());
    CTextureAtlas* atlas = CTextureAtlas::CreateFromImage(name, image, m_defaultWidth, m_defaultHeight, m_flag);
    if (!atlas)
        return -1;
    return Append(atlas, TPathTemplate());
}

CTextureAtlas* CTextureAtlasSet::GetAtlas(size_t index) {
    if (index >= m_atlases.size())
        return nullptr;
    // Without a driver the entry keeps its path, so a later call can still load it.
    if (!m_atlases[index] && IsWaitingForFirstUse(index) && GetSpriteDriver()) {
        // One attempt: a picture that does not decode is not read again every frame.
        const TPathTemplate path = m_waiting[index];
        // Cleared before the load, which is why the path was copied out first.
        m_waiting[index] = TPathTemplate();
        if (video::IImage* image = _LoadImage(path)) {
            m_atlases[index].reset(
                CTextureAtlas::CreateFromPicture(m_name, image, m_defaultWidth, m_defaultHeight, m_flag));
            image->drop();
        }
    }
    return m_atlases[index].get();
}

// Waiting entries are passed over and not loaded; atlases that are already closed return at once.
void CTextureAtlasSet::FinalizeAll() {
    for (auto& a : m_atlases)
        if (a)
            a->FinalizeWriting();
}

void CTextureAtlasSet::BindSprite(CAtlasSprite& sprite, int index) {
    // The sign is tested before the cast, so the -1 of a failed add leaves the sprite without an
    // atlas. Binding to a waiting entry loads its picture here.
    sprite.SetAtlas(index >= 0 ? GetAtlas(size_t(index)) : nullptr);
}

} // namespace Orv
