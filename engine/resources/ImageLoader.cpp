/*
 * Turns a resource path into a decoded picture, and reports a picture's existence or size without
 * decoding it. One choice of stored variant feeds both decoding and the size peek, so they look at
 * the same file; the existence test spells out the same names itself and has to change along with
 * it. Decoding passes a resource stream to the video driver, and a JPEG pair takes that route
 * twice before its pictures are merged. Pack and driver are fetched on each call, and a missing
 * one gives an empty result.
 */
#include "resources/ImageLoader.h"

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ImageHeader.h"
#include "resources/MemoryStream.h"
#include "resources/ResourcePack.h"
#include "resources/Sprite.h"
#include "platform/Text.h"

using namespace irr;

namespace Orv {

namespace {


bool Exists(const TPathTemplate& path) {
    IResourcePack* pack = GetApplicationPack();
    return pack && pack->FileExists(path);
}

// The one file _LoadImage decodes for the path, in its order: the path
// itself with a ".dds" or ".png" extension (compared byte for byte), else
// path.dds, else path.png; false when it is the JPEG pair's turn.
bool SingleFileVariant(const TPathTemplate& path, TPathTemplate& file) {
    // An explicit extension is taken without asking the pack, so a missing file only shows when it
    // is opened.
    const std::string& text = path.GetString();
    if (EndsWith(text, ".dds") || EndsWith(text, ".png")) {
        file = path;
        return true;
    }
    // After a false return, file still holds the last name tried (path.png), so callers must not
    // use it then.
    for (const char* extension : {".dds", ".png"}) {
        file = path + extension;
        if (Exists(file))
            return true;
    }
    return false;
}

bool PeekFileSize(const TPathTemplate& path, uint32_t& width, uint32_t& height) {
    IResourcePack* pack = GetApplicationPack();
    if (!pack)
        return false;
    TResourceBuffer head;
    int32_t size = 0;
    pack->GetResourceHead(path, kImageHeaderBytes, head, size);
    // The sign of size is tested before the cast, as a negative count would turn into a huge
    // length.
    return head && size > 0 &&
           ReadImageHeaderSize(reinterpret_cast<const unsigned char*>(head.get()), size_t(size), width, height);
}

} // namespace

video::IImage* _LoadImageFile(const TPathTemplate& path) {
    Internal::CIrrcompatibleMemoryStream* stream = Internal::CIrrcompatibleMemoryStream::CreateFromResource(path);
    if (!stream) {
        GetAppLog().BeginError() << "_LoadImage: Can't open: " << path.GetString();
        return nullptr;
    }
    video::IVideoDriver* driver = GetSpriteDriver();
    video::IImage* image = driver ? driver->createImageFromFile(stream) : nullptr;
    if (!image)
        GetAppLog().BeginError() << "Font texture page found but not loaded: " << path.GetString();
    // Reached with or without an image, so the stream's reference is released on both paths.
    stream->drop();
    return image;
}

// Without a usable alpha picture (absent, undecodable, another size) or a merged image, the colour
// picture itself is returned; only a missing or undecodable colour picture gives null. Each way
// out drops the pictures it does not return.
video::IImage* _LoadImageJpegPair(const TPathTemplate& path) {
    const TPathTemplate colourPath = path + ".j";
    if (!Exists(colourPath)) {
        GetAppLog().BeginError() << "_LoadImage: PNG and JPG versions not found: " << path.GetString();
        return nullptr;
    }
    video::IImage* colour = _LoadImageFile(colourPath);
    if (!colour)
        return nullptr;
    const TPathTemplate alphaPath = path + ".aj";
    if (!Exists(alphaPath))
        return colour;
    video::IImage* alpha = _LoadImageFile(alphaPath);
    if (!alpha)
        return colour;
    const core::dimension2d<u32> size = colour->getDimension();
    if (alpha->getDimension() != size) {
        GetAppLog().BeginError() << "_LoadImage: alpha picture size differs, alpha ignored: " << alphaPath.GetString();
        alpha->drop();
        return colour;
    }
    video::IVideoDriver* driver = GetSpriteDriver();
    // A new 32-bit image is needed because the colour picture's own format may have no alpha bits
    // to set.
    video::IImage* merged = driver ? driver->createImage(video::ECF_A8R8G8B8, size) : nullptr;
    if (!merged) {
        alpha->drop();
        return colour;
    }
    // Colour from the colour picture, alpha from the green channel of the other.
    for (u32 y = 0; y < size.Height; ++y)
        for (u32 x = 0; x < size.Width; ++x) {
            video::SColor c = colour->getPixel(x, y);
            // Green 0 makes the pixel fully transparent, 255 fully opaque.
            c.setAlpha(alpha->getPixel(x, y).getGreen());
            merged->setPixel(x, y, c);
        }
    colour->drop();
    alpha->drop();
    return merged;
}

video::IImage* _LoadImage(const TPathTemplate& path) {
    TPathTemplate file;
    return SingleFileVariant(path, file) ? _LoadImageFile(file) : _LoadImageJpegPair(path);
}

bool PeekImageSize(const TPathTemplate& path, uint32_t& width, uint32_t& height) {
    TPathTemplate file;
    // The ".j" size is enough for a pair, since the merged image takes the colour picture's size.
    return PeekFileSize(SingleFileVariant(path, file) ? file : path + ".j", width, height);
}

// A 300x200 picture gives 300x200 when the driver supports such textures, else 512x256.
core::dimension2d<u32> TexturePixelSize(video::IImage* picture) {
    video::IVideoDriver* driver = GetSpriteDriver();
    if (!driver || !picture)
        return core::dimension2d<u32>();
    // The renderer's texture, with our creation flags, is its picture's size
    // or, without non-power-of-two textures, the powers of two at or above it.
    return picture->getDimension().getOptimalSize(!driver->queryFeature(video::EVDF_TEXTURE_NPOT));
}

video::IImage* CopyAsTexturePixels(video::IImage* picture) {
    video::IVideoDriver* driver = GetSpriteDriver();
    if (!driver || !picture)
        return nullptr;
    // The steps the renderer's texture takes (always 32 bit): a copy, or a
    // stretched copy.
    const core::dimension2d<u32> size = picture->getDimension();
    const core::dimension2d<u32> texture = TexturePixelSize(picture);
    video::IImage* pixels = driver->createImage(video::ECF_A8R8G8B8, texture);
    if (!pixels)
        return nullptr;
    // copyTo copies pixel for pixel and would leave part of a larger target unfilled, so differing
    // sizes go through the stretching copy.
    if (texture == size)
        picture->copyTo(pixels);
    else
        picture->copyToScaling(pixels);
    return pixels;
}

bool ImageExists(const TPathTemplate& path) {
    const std::string& text = path.GetString();
    if (EndsWith(text, ".dds") || EndsWith(text, ".png"))
        return Exists(path);
    // An alpha picture (".aj") alone does not count, because the pair cannot be decoded without
    // its colour half.
    return Exists(path + ".dds") || Exists(path + ".png") || Exists(path + ".j");
}

} // namespace Orv
