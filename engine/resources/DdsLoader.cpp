#include "resources/DdsLoader.h"

#include <algorithm>
#include <cstring>

#include <squish.h>

#include "platform/Log.h"

namespace irr {
namespace video {
namespace nativedds {

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

std::string NarrowName(const io::path& name) {
    std::string out;
    for (u32 i = 0; i < name.size(); ++i)
        out += static_cast<char>(name[i]);
    return out;
}

} // namespace

int FormatFromFourCC(uint32_t fourCC) {
    switch (fourCC) {
    case 0: return DDS_FORMAT_NONE;
    case MakeFourCC('D', 'X', 'T', '1'): return DDS_FORMAT_DXT1;
    case MakeFourCC('D', 'X', 'T', '2'): return DDS_FORMAT_DXT2;
    case MakeFourCC('D', 'X', 'T', '3'): return DDS_FORMAT_DXT3;
    case MakeFourCC('D', 'X', 'T', '4'): return DDS_FORMAT_DXT4;
    case MakeFourCC('D', 'X', 'T', '5'): return DDS_FORMAT_DXT5;
    default: return DDS_FORMAT_OTHER;
    }
}

uint64_t GetLevelSize(int format, uint32_t w, uint32_t h) {
    uint64_t blockBytes;
    if (format == DDS_FORMAT_DXT1)
        blockBytes = 8;
    else if (format >= DDS_FORMAT_DXT2 && format <= DDS_FORMAT_DXT5)
        blockBytes = 16;
    else
        return 0;
    uint64_t cols = (uint64_t(w) + 3) / 4;
    uint64_t rows = (uint64_t(h) + 3) / 4;
    if (cols < 1)
        cols = 1;
    if (rows < 1)
        rows = 1;
    return cols * blockBytes * rows;
}

namespace {

// Formats by their numbers: DXGI formats of a DX10 header, in runs of
// formats that store alike.
struct TFormatRun {
    uint32_t first, last;
    TDdsLayout layout;
};

constexpr TFormatRun kDxgiFormats[] = {
    {1, 4, {1, 1, 16}},     // R32G32B32A32
    {5, 8, {1, 1, 12}},     // R32G32B32
    {9, 22, {1, 1, 8}},     // R16G16B16A16, R32G32, R32G8X24 and its views
    {23, 47, {1, 1, 4}},    // R10G10B10A2, R11G11B10, R8G8B8A8, R16G16, R32, R24G8 and its views
    {48, 59, {1, 1, 2}},    // R8G8, R16
    {60, 65, {1, 1, 1}},    // R8, A8
    {66, 66, {8, 1, 1}},    // R1_UNORM: a bit a pixel, rows of whole bytes
    {67, 67, {1, 1, 4}},    // R9G9B9E5_SHAREDEXP
    {68, 69, {2, 1, 4}},    // R8G8_B8G8, G8R8_G8B8
    {70, 72, {4, 4, 8}},    // BC1
    {73, 78, {4, 4, 16}},   // BC2, BC3
    {79, 81, {4, 4, 8}},    // BC4
    {82, 84, {4, 4, 16}},   // BC5
    {85, 86, {1, 1, 2}},    // B5G6R5, B5G5R5A1
    {87, 93, {1, 1, 4}},    // B8G8R8A8, B8G8R8X8, R10G10B10_XR_BIAS_A2
    {94, 99, {4, 4, 16}},   // BC6H, BC7
    {100, 101, {1, 1, 4}},  // AYUV, Y410
    {102, 102, {1, 1, 8}},  // Y416
    {103, 103, {1, 1, 1}},  // NV12 (its luma plane)
    {104, 105, {1, 1, 2}},  // P010, P016 (their luma planes)
    {106, 106, {1, 1, 1}},  // 420_OPAQUE (its luma plane)
    {107, 107, {2, 1, 4}},  // YUY2
    {108, 109, {2, 1, 8}},  // Y210, Y216
    {110, 110, {1, 1, 1}},  // NV11 (its luma plane)
    {111, 113, {1, 1, 1}},  // AI44, IA44, P8
    {114, 115, {1, 1, 2}},  // A8P8, B4G4R4A4
    {130, 132, {1, 1, 1}},  // P208, V208, V408 (their luma planes)
    // ASTC: 16 bytes a block whatever its size; each size has three
    // numbers (typeless, UNORM, UNORM_SRGB) and one left free.
    {133, 135, {4, 4, 16}},
    {137, 139, {5, 4, 16}},
    {141, 143, {5, 5, 16}},
    {145, 147, {6, 5, 16}},
    {149, 151, {6, 6, 16}},
    {153, 155, {8, 5, 16}},
    {157, 159, {8, 6, 16}},
    {161, 163, {8, 8, 16}},
    {165, 167, {10, 5, 16}},
    {169, 171, {10, 6, 16}},
    {173, 175, {10, 8, 16}},
    {177, 179, {10, 10, 16}},
    {181, 183, {12, 10, 16}},
    {185, 187, {12, 12, 16}},
    {191, 191, {1, 1, 2}},  // A4B4G4R4
};

struct TFourCCLayout {
    uint32_t fourCC;
    TDdsLayout layout;
};

constexpr TFourCCLayout kFourCCFormats[] = {
    {MakeFourCC('D', 'X', 'T', '1'), {4, 4, 8}},
    {MakeFourCC('D', 'X', 'T', '2'), {4, 4, 16}},
    {MakeFourCC('D', 'X', 'T', '3'), {4, 4, 16}},
    {MakeFourCC('D', 'X', 'T', '4'), {4, 4, 16}},
    {MakeFourCC('D', 'X', 'T', '5'), {4, 4, 16}},
    {MakeFourCC('A', 'T', 'I', '1'), {4, 4, 8}},
    {MakeFourCC('B', 'C', '4', 'U'), {4, 4, 8}},
    {MakeFourCC('B', 'C', '4', 'S'), {4, 4, 8}},
    {MakeFourCC('A', 'T', 'I', '2'), {4, 4, 16}},
    {MakeFourCC('B', 'C', '5', 'U'), {4, 4, 16}},
    {MakeFourCC('B', 'C', '5', 'S'), {4, 4, 16}},
    {MakeFourCC('R', 'G', 'B', 'G'), {2, 1, 4}},
    {MakeFourCC('G', 'R', 'G', 'B'), {2, 1, 4}},
    {MakeFourCC('U', 'Y', 'V', 'Y'), {2, 1, 4}},
    {MakeFourCC('Y', 'U', 'Y', '2'), {2, 1, 4}},
    // Direct3D 9 format numbers written where the FourCC goes.
    {36, {1, 1, 8}},    // A16B16G16R16
    {110, {1, 1, 8}},   // Q16W16V16U16
    {111, {1, 1, 2}},   // R16F
    {112, {1, 1, 4}},   // G16R16F
    {113, {1, 1, 8}},   // A16B16G16R16F
    {114, {1, 1, 4}},   // R32F
    {115, {1, 1, 8}},   // G32R32F
    {116, {1, 1, 16}},  // A32B32G32R32F
    {117, {1, 1, 2}},   // CxV8U8
};

} // namespace

bool GetDdsLayout(const TDdsHeader& header, TDdsLayout& layout) {
    if (header.dataOffset != DDS_DATA_OFFSET) {
        for (const TFormatRun& run : kDxgiFormats)
            if (header.dxgiFormat >= run.first && header.dxgiFormat <= run.last) {
                layout = run.layout;
                return true;
            }
        return false;
    }
    for (const TFourCCLayout& format : kFourCCFormats)
        if (header.fourCC == format.fourCC) {
            layout = format.layout;
            return true;
        }
    return false;
}

uint64_t GetLevelSize(const TDdsLayout& layout, uint32_t w, uint32_t h) {
    if (layout.blockWidth == 0 || layout.blockHeight == 0)
        return 0;
    // Sides are at most DDS_MAX_SIDE, blocks at most 16 bytes: no overflow.
    const uint64_t cols = std::max<uint64_t>(1, (uint64_t(w) + layout.blockWidth - 1) / layout.blockWidth);
    const uint64_t rows = std::max<uint64_t>(1, (uint64_t(h) + layout.blockHeight - 1) / layout.blockHeight);
    return cols * rows * layout.blockBytes;
}

bool IsDdsHeader(const uint8_t* data, size_t size) {
    return data && size >= 8 && std::memcmp(data, "DDS ", 4) == 0 && ReadU32(data + 4) == DDS_HEADER_SIZE;
}

namespace {

// The FourCC as text when it is four printable letters, else its number.
std::string FourCCText(uint32_t fourCC) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((fourCC >> (8 * i)) & 0xFF);
        if (c < 0x20 || c > 0x7E)
            return std::to_string(fourCC);
        text += c;
    }
    return text;
}

} // namespace

bool ReadDdsHeader(const uint8_t* data, size_t size, TDdsHeader& header, std::string& error) {
    if (!data || size < DDS_DATA_OFFSET) {
        error = "file too short for a DDS header";
        return false;
    }
    if (std::memcmp(data, "DDS ", 4) != 0) {
        error = "no DDS magic";
        return false;
    }
    header.height = ReadU32(data + 12);
    header.width = ReadU32(data + 16);
    header.mipCount = ReadU32(data + 28);
    header.fourCC = ReadU32(data + 84);
    header.format = FormatFromFourCC(header.fourCC);
    header.dxgiFormat = 0;
    header.dataOffset = DDS_DATA_OFFSET;
    if (header.width == 0 || header.height == 0 || header.width > DDS_MAX_SIDE ||
        header.height > DDS_MAX_SIDE) {
        error = "bad size " + std::to_string(header.width) + "x" + std::to_string(header.height);
        return false;
    }
    if (header.fourCC == MakeFourCC('D', 'X', '1', '0')) {
        if (size < uint64_t(DDS_DATA_OFFSET) + DDS_DX10_HEADER_SIZE) {
            error = "file too short for its DX10 header";
            return false;
        }
        header.dxgiFormat = ReadU32(data + DDS_DATA_OFFSET);
        header.dataOffset = DDS_DATA_OFFSET + DDS_DX10_HEADER_SIZE;
    }
    // The pixels of a format that is not decoded are never read, but they
    // bound the size of the image made for the file as block data bounds a
    // DXT file's: each format by its own layout, a format outside the table
    // by half a byte a pixel.
    TDdsLayout layout;
    if (header.format == DDS_FORMAT_NONE) {
        const uint32_t bits = ReadU32(data + DDS_BIT_COUNT_OFFSET);
        if (bits == 0 || bits > 32 || bits % 8 != 0) {
            error = "uncompressed with " + std::to_string(bits) + " bits per pixel";
            return false;
        }
        layout.blockBytes = bits / 8;
    }
    const bool known = header.format == DDS_FORMAT_NONE || GetDdsLayout(header, layout);
    auto levelBytes = [&](uint32_t w, uint32_t h) -> uint64_t {
        if (known)
            return GetLevelSize(layout, w, h);
        return (uint64_t(w) * h + 1) / 2;
    };
    // Every level the header announces must lie inside the file.
    const uint64_t available = uint64_t(size) - header.dataOffset;
    const uint32_t levels = header.mipCount > 1 ? header.mipCount : 1;
    uint64_t total = 0;
    uint32_t w = header.width, h = header.height;
    for (uint32_t i = 0; i < levels; ++i) {
        total += levelBytes(w, h);
        if (total > available) {
            error = "level " + std::to_string(i) + " of " + std::to_string(levels) +
                    " runs past the end of the file";
            return false;
        }
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return true;
}

std::string NoPictureReason(const TDdsHeader& header) {
    if (header.format == DDS_FORMAT_NONE)
        return "uncompressed";
    if (header.format != DDS_FORMAT_OTHER)
        return std::string();
    std::string reason = "format " + FourCCText(header.fourCC);
    if (header.dataOffset != DDS_DATA_OFFSET)
        reason += " (DXGI " + std::to_string(header.dxgiFormat) + ")";
    return reason;
}

namespace {

int SquishFlags(int format) {
    switch (format) {
    case DDS_FORMAT_DXT1: return squish::kDxt1;
    case DDS_FORMAT_DXT2:
    case DDS_FORMAT_DXT3: return squish::kDxt3;
    default: return squish::kDxt5;
    }
}

// One level's blocks into A8R8G8B8 pixels appended to argb.
void DecodeLevel(const uint8_t* blocks, int format, uint32_t w, uint32_t h, std::vector<uint32_t>& argb) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    squish::DecompressImage(rgba.data(), int(w), int(h), blocks, SquishFlags(format));
    const size_t start = argb.size();
    argb.resize(start + size_t(w) * h);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        const uint8_t* p = &rgba[i * 4];
        argb[start + i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
}

// The level below one of w by h pixels starting at argb[from]: each pixel the
// average of the (up to) 2x2 pixels above it.
void AppendHalvedLevel(std::vector<uint32_t>& argb, size_t from, uint32_t w, uint32_t h) {
    const uint32_t nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
    const size_t start = argb.size();
    argb.resize(start + size_t(nw) * nh);
    for (uint32_t y = 0; y < nh; ++y)
        for (uint32_t x = 0; x < nw; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            uint32_t n = 0;
            for (uint32_t dy = 0; dy < 2 && y * 2 + dy < h; ++dy)
                for (uint32_t dx = 0; dx < 2 && x * 2 + dx < w; ++dx) {
                    const uint32_t p = argb[from + size_t(y * 2 + dy) * w + (x * 2 + dx)];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xFF;
                    ++n;
                }
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c)
                out |= ((sum[c] + n / 2) / n) << (8 * c);
            argb[start + size_t(y) * nw + x] = out;
        }
}

bool IsPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// What the loader made last: the image (one reference held) and its levels.
struct TPendingMipMaps {
    IImage* image = nullptr;
    std::vector<uint32_t> data;
    bool picture = true;
    void Set(IImage* i, std::vector<uint32_t> d, bool hasPicture = true) {
        if (image)
            image->drop();
        image = i;
        if (image)
            image->grab();
        data = std::move(d);
        picture = hasPicture;
    }
};
TPendingMipMaps& Pending() {
    static TPendingMipMaps pending;
    return pending;
}

} // namespace

bool DecodeDDS(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
               std::vector<uint32_t>& argb, std::string& error) {
    TDdsHeader header;
    if (!ReadDdsHeader(data, size, header, error))
        return false;
    const std::string other = NoPictureReason(header);
    if (!other.empty()) {
        error = other + ": no blocks to decode";
        return false;
    }
    width = header.width;
    height = header.height;
    argb.clear();
    DecodeLevel(data + DDS_DATA_OFFSET, header.format, width, height, argb);
    return true;
}

std::vector<uint32_t> DecodeDDSMipChain(const uint8_t* data, size_t size) {
    std::vector<uint32_t> chain;
    TDdsHeader header;
    std::string error;
    if (!ReadDdsHeader(data, size, header, error) || header.mipCount <= 1 || !NoPictureReason(header).empty())
        return chain;
    uint32_t w = header.width, h = header.height;
    uint64_t offset = DDS_DATA_OFFSET + GetLevelSize(header.format, w, h);
    // Level 1 is stored (the count is above 1); each later level is stored
    // or averaged from the one above it.
    size_t previous = 0;
    for (uint32_t level = 1; w > 1 || h > 1; ++level) {
        const uint32_t nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
        const size_t start = chain.size();
        if (level < header.mipCount) {
            // ReadDdsHeader has checked that every announced level lies in the file.
            DecodeLevel(data + offset, header.format, nw, nh, chain);
            offset += GetLevelSize(header.format, nw, nh);
        } else {
            AppendHalvedLevel(chain, previous, w, h);
        }
        previous = start;
        w = nw;
        h = nh;
    }
    return chain;
}

std::vector<uint32_t> TakeMipMapData(IVideoDriver* driver, IImage* image) {
    TPendingMipMaps& pending = Pending();
    std::vector<uint32_t> data;
    if (!image || pending.image != image)
        return data;
    const core::dimension2d<u32> size = image->getDimension();
    if (driver && !driver->getTextureCreationFlag(ETCF_ALWAYS_16_BIT) && IsPowerOfTwo(size.Width) &&
        IsPowerOfTwo(size.Height))
        data.swap(pending.data);
    pending.Set(nullptr, {});
    return data;
}

bool HasPicture(IImage* image) {
    const TPendingMipMaps& pending = Pending();
    return !image || pending.image != image || pending.picture;
}

bool CImageLoaderNativeDDS::isALoadableFileExtension(const io::path& filename) const {
    return core::hasFileExtension(filename, "dds");
}

bool CImageLoaderNativeDDS::isALoadableFileFormat(io::IReadFile* file) const {
    // The driver asks by name first: a file named .dds has had its answer,
    // and a refused one would otherwise be refused (and logged) twice.
    if (!file || isALoadableFileExtension(file->getFileName()))
        return false;
    uint8_t head[8];
    if (file->read(head, sizeof(head)) != static_cast<s32>(sizeof(head)))
        return false;
    return IsDdsHeader(head, sizeof(head));
}

IImage* CImageLoaderNativeDDS::loadImage(io::IReadFile* file) const {
    if (!file || !m_driver)
        return nullptr;
    const std::string name = NarrowName(file->getFileName());
    const long total = file->getSize();
    const long pos = file->getPos();
    if (total <= 0 || pos < 0 || pos >= total) {
        Orv::GetAppLog().BeginError() << "DDS: " << name << ": empty file";
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(total - pos));
    const s32 got = file->read(bytes.data(), static_cast<u32>(bytes.size()));
    if (got < 0) {
        Orv::GetAppLog().BeginError() << "DDS: " << name << ": read failed";
        return nullptr;
    }
    bytes.resize(static_cast<size_t>(got));

    TDdsHeader header;
    std::string error;
    if (ReadDdsHeader(bytes.data(), bytes.size(), header, error) && !NoPictureReason(header).empty()) {
        // A format that is not decoded: an image of four bytes per pixel
        // that reads as transparent black and whose texture shows no
        // picture; its quads draw untextured.
        IImage* image = m_driver->createImage(ECF_A8R8G8B8, core::dimension2d<u32>(header.width, header.height));
        if (!image)
            return nullptr;
        image->fill(SColor(0));
        Pending().Set(image, {}, false);
        Orv::GetAppLog() << "DDS: " << name << ": " << NoPictureReason(header)
                         << ", not decoded (only DXT1 to DXT5 are): drawn without a picture";
        return image;
    }
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> argb;
    if (!DecodeDDS(bytes.data(), bytes.size(), w, h, argb, error)) {
        Orv::GetAppLog().BeginError() << "DDS: " << name << ": " << error;
        return nullptr;
    }
    IImage* image = m_driver->createImage(ECF_A8R8G8B8, core::dimension2d<u32>(w, h));
    if (!image)
        return nullptr;
    u8* target = static_cast<u8*>(image->lock());
    const u32 pitch = image->getPitch();
    for (u32 y = 0; y < h; ++y)
        std::memcpy(target + size_t(y) * pitch, &argb[size_t(y) * w], size_t(w) * 4);
    image->unlock();
    Pending().Set(image, DecodeDDSMipChain(bytes.data(), bytes.size()));
    return image;
}

IImageLoader* createImageLoaderNativeDDS(IVideoDriver* driver) {
    return new CImageLoaderNativeDDS(driver);
}

void RegisterNativeDDSLoader(IVideoDriver* driver) {
    if (!driver)
        return;
    for (u32 i = 0; i < driver->getImageLoaderCount(); ++i)
        if (dynamic_cast<CImageLoaderNativeDDS*>(driver->getImageLoader(i)))
            return;
    IImageLoader* loader = createImageLoaderNativeDDS(driver);
    driver->addExternalImageLoader(loader);
    loader->drop();
}

} // namespace nativedds
} // namespace video
} // namespace irr
