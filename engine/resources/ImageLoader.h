#pragma once
// Picture loading: a resource path with or without an extension becomes a
// decoded renderer image. Without an extension the stored variants are tried
// in the order name.dds, name.png, then the JPEG pair name.j (colour) plus
// name.aj (alpha in its green channel). Returned images carry one reference
// for the caller. Failures are logged; nothing is thrown.
#include <boost/shared_ptr.hpp>
#include <irrlicht.h>

#include "platform/PathTemplate.h"

namespace Orv {

class CTextureStorageBase;

class ISprite;

irr::video::IImage* _LoadImage(const TPathTemplate& path);
// A copy of the picture as a texture made from it would hold it (32-bit
// pixels, stretched to powers of two where the renderer needs them), for
// pictures only read on the CPU: no upload and no read-back. The caller keeps
// its picture and drops the copy; null without a renderer.
irr::video::IImage* CopyAsTexturePixels(irr::video::IImage* picture);
// The size of that copy (0 x 0 without a renderer or picture).
irr::core::dimension2d<irr::u32> TexturePixelSize(irr::video::IImage* picture);
// The size of the picture _LoadImage would decode from the path, read from
// the header of the stored variant it would pick (the colour picture of a
// JPEG pair) without decoding it; false when there is no such variant or
// its header does not tell (then only decoding tells).
bool PeekImageSize(const TPathTemplate& path, uint32_t& width, uint32_t& height);
// Whether _LoadImage finds a stored variant to decode (nothing is decoded).
bool ImageExists(const TPathTemplate& path);
// Decodes exactly the named resource.
irr::video::IImage* _LoadImageFile(const TPathTemplate& path);
// path + ".j" with the optional alpha picture path + ".aj".
irr::video::IImage* _LoadImageJpegPair(const TPathTemplate& path);

// A standalone sprite for the texture the list holds under the path,
// looked up lower-cased in the list's path index; empty when unlisted.
boost::shared_ptr<ISprite> CreateSpriteByPath(const CTextureStorageBase& list, const TPathTemplate& path);

} // namespace Orv
