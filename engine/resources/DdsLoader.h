#pragma once
// DirectDraw Surface pictures (DXT1 to DXT5). The loader is registered with
// the video driver like the renderer's own loaders; it decodes level 0 of the
// block-compressed data on the CPU into an A8R8G8B8 image. A file of any
// other format (uncompressed, no FourCC; another FourCC, a DX10 header with
// its DXGI format) gives an image of its size without a picture, with one
// log line saying why. Every size and offset read from the file is checked
// against its length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <irrlicht.h>

namespace irr {
namespace video {
namespace nativedds {

// Format codes derived from the pixel-format FourCC.
enum EDdsFormat {
    DDS_FORMAT_NONE = 0,  // no FourCC (uncompressed)
    DDS_FORMAT_DXT1 = 1,
    DDS_FORMAT_DXT2 = 2,
    DDS_FORMAT_DXT3 = 3,
    DDS_FORMAT_DXT4 = 4,
    DDS_FORMAT_DXT5 = 5,
    DDS_FORMAT_OTHER = 6,
};

constexpr uint32_t DDS_HEADER_SIZE = 124;
// Where level 0 starts after the plain header.
constexpr uint32_t DDS_DATA_OFFSET = 128;
// The extended header that follows the plain one when the FourCC is "DX10":
// the DXGI format, the resource dimension, two flag words and the array
// size, five words in all; level 0 starts after it.
constexpr uint32_t DDS_DX10_HEADER_SIZE = 20;
// The pixel format's bits per pixel, read for uncompressed files.
constexpr uint32_t DDS_BIT_COUNT_OFFSET = 88;
// Largest side accepted; larger headers are treated as crafted.
constexpr uint32_t DDS_MAX_SIDE = 16384;

// The fields of the header this loader reads.
struct TDdsHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipCount = 0;
    uint32_t fourCC = 0;
    int format = DDS_FORMAT_NONE;
    // The DXGI format of a DX10 header (0 without one).
    uint32_t dxgiFormat = 0;
    // Where level 0 starts in the file.
    uint32_t dataOffset = DDS_DATA_OFFSET;
};

// The format code of a FourCC word (little-endian "DXT1" and so on).
int FormatFromFourCC(uint32_t fourCC);

// Bytes of one level of w by h pixels: rows of 4x4 blocks, at least one block
// each way; 8 bytes per block for DXT1, 16 for DXT2 to DXT5; 0 for other formats.
uint64_t GetLevelSize(int format, uint32_t w, uint32_t h);

// How a format lays out a level: blocks of blockWidth by blockHeight
// pixels, blockBytes each, in rows, a block begun at the right and bottom
// edges stored whole. Plain pixel formats have blocks of one pixel;
// R1_UNORM stores eight pixels of a row in a byte (8x1 blocks of one byte);
// the packed 4:2:2 formats two pixels in one block (2x1).
struct TDdsLayout {
    uint32_t blockWidth = 1;
    uint32_t blockHeight = 1;
    uint32_t blockBytes = 0;
};

// The layout of the header's format: a DXGI format of a DX10 header, a
// FourCC (the DXT ones, the BC4 and BC5 ones, the 4:2:2 ones, the Direct3D 9
// format numbers of float and 16-bit formats) or, without a FourCC, the
// pixel format's bit count (a whole number of bytes). False for a format
// not in the table. The planar video formats (NV12, P010, ...) are bounded
// by their first plane alone.
bool GetDdsLayout(const TDdsHeader& header, TDdsLayout& layout);

// Bytes of one level of w by h pixels in the layout (at least one block).
uint64_t GetLevelSize(const TDdsLayout& layout, uint32_t w, uint32_t h);

// True when the data starts with "DDS " and the header size word is 124.
bool IsDdsHeader(const uint8_t* data, size_t size);

// Reads and checks the header and the level table against the data length:
// every level the header announces, in its format's layout (GetDdsLayout),
// must lie in the file, so that the image made for a file of a format that
// is not decoded stays within what the file can hold. A format outside the
// table is taken at half a byte a pixel, as the common block formats store.
// A DX10 header must lie whole in the file. On failure returns false with a
// reason in error.
bool ReadDdsHeader(const uint8_t* data, size_t size, TDdsHeader& header, std::string& error);

// Decodes level 0 into A8R8G8B8 pixels (one 32-bit value per pixel, row by
// row). DXT2 and DXT4 decode like DXT3 and DXT5. False with a reason on any
// bad header, unsupported format or short data.
bool DecodeDDS(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
               std::vector<uint32_t>& argb, std::string& error);

// Decodes the levels below level 0 that a texture of the picture needs, as
// one run of A8R8G8B8 pixels from level 1 down to 1x1 (the layout the
// renderer's addTexture takes as mip-map data). Levels the file stores are
// decoded; levels it lacks are averaged from the level above. Empty when the
// file stores level 0 only. The header must have been checked.
std::vector<uint32_t> DecodeDDSMipChain(const uint8_t* data, size_t size);

// The mip-map data of the DDS picture the loader made last, handed over
// once: the texture made from image takes the file's own levels instead of
// levels the renderer would compute from level 0. Empty for any other image,
// or when the texture could not use them (a side that is not a power of
// two, which the renderer may rescale; 16-bit textures). The texture is to
// be made with mip-maps whatever the driver's setting, as the file has them.
std::vector<uint32_t> TakeMipMapData(IVideoDriver* driver, IImage* image);

// Why a file whose header was read gives no picture ("uncompressed", "format
// DX10 (DXGI 71)", ...); empty for the DXT formats, which are decoded.
std::string NoPictureReason(const TDdsHeader& header);

// False for the image the loader made last when it came from a file of a
// format it does not decode (see NoPictureReason): a texture made from it is
// to show no picture, its quads drawn untextured. True for every other image.
bool HasPicture(IImage* image);

// The renderer-side loader. It creates its images through the driver it was
// made for (not grabbed: the driver owns the loader).
class CImageLoaderNativeDDS : public IImageLoader {
public:
    explicit CImageLoaderNativeDDS(IVideoDriver* driver) : m_driver(driver) {}

    // The extension "dds" in any letter case.
    bool isALoadableFileExtension(const io::path& filename) const override;
    // "DDS " followed by the header size 124.
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    // Reads the whole file from the current position and decodes it; a bad
    // file gives an error line naming it and null; a file of a format that
    // is not decoded an image without a picture and a line naming it.
    IImage* loadImage(io::IReadFile* file) const override;

private:
    IVideoDriver* m_driver;
};

// A new loader, owned by the caller (hand it to addExternalImageLoader and drop it).
IImageLoader* createImageLoaderNativeDDS(IVideoDriver* driver);

// Registers one DDS loader with the driver (a second call for the same driver
// does nothing).
void RegisterNativeDDSLoader(IVideoDriver* driver);

} // namespace nativedds
} // namespace video
} // namespace irr
