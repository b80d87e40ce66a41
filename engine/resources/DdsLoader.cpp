#include "resources/DdsLoader.h"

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

bool IsDdsHeader(const uint8_t* data, size_t size) {
    return data && size >= 8 && std::memcmp(data, "DDS ", 4) == 0 && ReadU32(data + 4) == DDS_HEADER_SIZE;
}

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
    if (header.width == 0 || header.height == 0 || header.width > DDS_MAX_SIDE ||
        header.height > DDS_MAX_SIDE) {
        error = "bad size " + std::to_string(header.width) + "x" + std::to_string(header.height);
        return false;
    }
    if (header.format < DDS_FORMAT_DXT1 || header.format > DDS_FORMAT_DXT5) {
        error = "unsupported pixel format (only DXT1 to DXT5)";
        return false;
    }
    // Every level the header announces must lie inside the file.
    const uint64_t available = uint64_t(size) - DDS_DATA_OFFSET;
    const uint32_t levels = header.mipCount > 1 ? header.mipCount : 1;
    uint64_t total = 0;
    uint32_t w = header.width, h = header.height;
    for (uint32_t i = 0; i < levels; ++i) {
        total += GetLevelSize(header.format, w, h);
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

bool DecodeDDS(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
               std::vector<uint32_t>& argb, std::string& error) {
    TDdsHeader header;
    if (!ReadDdsHeader(data, size, header, error))
        return false;
    int flags;
    switch (header.format) {
    case DDS_FORMAT_DXT1: flags = squish::kDxt1; break;
    case DDS_FORMAT_DXT2:
    case DDS_FORMAT_DXT3: flags = squish::kDxt3; break;
    default: flags = squish::kDxt5; break;
    }
    width = header.width;
    height = header.height;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    squish::DecompressImage(rgba.data(), int(width), int(height), data + DDS_DATA_OFFSET, flags);
    argb.resize(size_t(width) * height);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint8_t* p = &rgba[i * 4];
        argb[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    return true;
}

bool CImageLoaderNativeDDS::isALoadableFileExtension(const io::path& filename) const {
    return core::hasFileExtension(filename, "dds");
}

bool CImageLoaderNativeDDS::isALoadableFileFormat(io::IReadFile* file) const {
    if (!file)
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

    uint32_t w = 0, h = 0;
    std::vector<uint32_t> argb;
    std::string error;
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
