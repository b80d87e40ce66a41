#pragma once
// Texture atlases: one power-of-two texture plus, while being written, a CPU
// image of the same size, with a split-tree packer that places pictures in a
// one-pixel frame of their own edge pixels. Atlas sets are named lists of
// atlases sharing a default size (one per font page, "$PARTICLES").
#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <irrlicht.h>

#include "platform/PathTemplate.h"

namespace Orv {

class CAtlasSprite;

// The next power of two (a power of two stays, 0 stays 0).
uint32_t RoundUpPowerOfTwo(uint32_t v);

class CTextureAtlas {
public:
    struct Node_t {
        Node_t(int32_t x, int32_t y, uint32_t w, uint32_t h, uint32_t border)
            : x(x), y(y), width(w), height(h), border(border) {}
        virtual ~Node_t();

        // A node for a width by height picture (borders included), splitting
        // leaves as needed; null when none fits.
        Node_t* Insert(uint32_t w, uint32_t h, uint32_t newBorder);

        boost::shared_ptr<Node_t> first, second;
        int32_t x, y;
        uint32_t width, height;
        boost::shared_ptr<CAtlasSprite> occupant;
        uint32_t border;
    };

    CTextureAtlas(const std::string& name, uint32_t width, uint32_t height, int32_t flag);
    virtual ~CTextureAtlas();

    CTextureAtlas(const CTextureAtlas&) = delete;
    CTextureAtlas& operator=(const CTextureAtlas&) = delete;

    void OpenForWrite();
    void FinalizeWriting();

    // A new atlas (owned by the caller) of at least the minimum size holding
    // the image at (0, 0), left open. The caller keeps its image reference.
    static CTextureAtlas* CreateFromImage(const std::string& name, irr::video::IImage* image,
                                          uint32_t minWidth, uint32_t minHeight, int32_t flag);

    // A new closed atlas (owned by the caller) of at least the minimum size
    // whose texture is made from the picture at (0, 0) itself: no write image
    // and one upload, for an atlas nothing is packed into afterwards (a font
    // page). The rest of a larger atlas is transparent black. The caller
    // keeps its image reference.
    static CTextureAtlas* CreateFromPicture(const std::string& name, irr::video::IImage* image,
                                            uint32_t minWidth, uint32_t minHeight, int32_t flag);

    // Packs the image with a one-pixel border; empty when it does not fit.
    boost::shared_ptr<CAtlasSprite> AddImage(irr::video::IImage* image);

    const std::string& GetName() const { return m_name; }
    irr::video::ITexture* GetTexture() const { return m_texture; }
    // False for an atlas made from an image that has no picture (a DDS file
    // of a format the loader does not decode): its sprites draw their quads
    // untextured, in their vertex colours, as a sprite of that file does.
    bool HasPicture() const { return m_picture; }
    irr::video::IImage* GetImage() const { return m_image; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    int32_t GetFlag() const { return m_flag; }
    bool IsOpen() const { return m_open; }
    Node_t* GetRoot() { return m_root.get(); }

    // Lets go of texture and image without touching the driver (shut-down).
    void ForgetTexture();

private:
    std::string m_name;
    irr::video::ITexture* m_texture = nullptr;
    irr::video::IImage* m_image = nullptr;
    int32_t m_flag;
    boost::shared_ptr<Node_t> m_root;
    uint32_t m_width;
    uint32_t m_height;
    bool m_open = false;
    bool m_picture = true;
};

class CTextureAtlasSet {
public:
    CTextureAtlasSet(const std::string& name, uint32_t defaultWidth, uint32_t defaultHeight, int32_t flag);
    virtual ~CTextureAtlasSet();

    // Decodes the picture (_LoadImage) into a new atlas; its index, or -1.
    int AddAtlasFromFile(const TPathTemplate& path);
    // The same, except that a picture that exists is decoded and uploaded only
    // when a sprite is first bound to its atlas (or the atlas is asked for):
    // a font's pages cost nothing until text is drawn on them. The picture
    // then becomes the atlas's texture directly (CreateFromPicture). A
    // picture that turns out not to decode then is logged once and its atlas
    // stays empty.
    int AddAtlasFromFileOnFirstUse(const TPathTemplate& path);
    // The same for an image the caller holds; the atlas is named "<set>.<index>".
    int AddAtlasFromImage(irr::video::IImage* image);
    void FinalizeAll();
    // Aims the sprite at the atlas with that index (no atlas when out of range).
    void BindSprite(CAtlasSprite& sprite, int index);

    size_t GetCount() const { return m_atlases.size(); }
    // The atlas with that index (decoded now if it waited for its first use).
    CTextureAtlas* GetAtlas(size_t index);
    // Whether the atlas with that index still waits for its first use.
    bool IsWaitingForFirstUse(size_t index) const {
        return index < m_waiting.size() && !m_waiting[index].GetString().empty();
    }
    const std::string& GetName() const { return m_name; }

private:
    int Append(CTextureAtlas* atlas, const TPathTemplate& waiting);

    // Parallel lists: an atlas waiting for its first use has no atlas yet and
    // its picture's path; every other entry has an empty path.
    std::vector<boost::shared_ptr<CTextureAtlas>> m_atlases;
    std::vector<TPathTemplate> m_waiting;
    uint32_t m_defaultWidth;
    uint32_t m_defaultHeight;
    int32_t m_flag;
    std::string m_name;
};

} // namespace Orv
