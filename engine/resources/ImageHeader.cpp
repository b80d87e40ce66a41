#include "resources/ImageHeader.h"

#include <cstring>

#include "resources/DdsLoader.h"

namespace Orv {

namespace {

// Larger pictures are left to the decoders, which refuse or shrink them.
constexpr uint32_t kMaxSide = irr::video::nativedds::DDS_MAX_SIDE;

uint32_t BigEndian16(const unsigned char* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t LittleEndian32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool Accept(uint32_t w, uint32_t h, uint32_t& width, uint32_t& height) {
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        return false;
    width = w;
    height = h;
    return true;
}

// Signature, then the first chunk: length 13, "IHDR", width, height.
bool ReadPng(const unsigned char* data, size_t length, uint32_t& width, uint32_t& height) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (length < 24 || std::memcmp(data, signature, 8) != 0 || BigEndian32(data + 8) != 13 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    return Accept(BigEndian32(data + 16), BigEndian32(data + 20), width, height);
}

// Segments from the start-of-image marker on, up to the first frame header
// (SOF0 to SOF15 but DHT, JPG and DAC, which share the range).
bool ReadJpeg(const unsigned char* data, size_t length, uint32_t& width, uint32_t& height) {
    if (length < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    size_t at = 2;
    while (at + 1 < length) {
        if (data[at] != 0xFF)
            return false;
        const unsigned char marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        at += 2;
        // Markers without a segment; the image data or its end before any
        // frame header means the file is broken.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || at + 2 > length)
            return false;
        const uint32_t segment = BigEndian16(data + at);
        if (segment < 2)
            return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Length, precision, height, width.
            if (segment < 8 || at + 7 > length)
                return false;
            return Accept(BigEndian16(data + at + 5), BigEndian16(data + at + 3), width, height);
        }
        at += segment;
    }
    return false;
}

// "DDS ", the header's size 124, its flags, then height and width.
bool ReadDds(const unsigned char* data, size_t length, uint32_t& width, uint32_t& height) {
    if (length < 20 || !irr::video::nativedds::IsDdsHeader(data, length))
        return false;
    return Accept(LittleEndian32(data + 16), LittleEndian32(data + 12), width, height);
}

} // namespace

bool ReadImageHeaderSize(const unsigned char* data, size_t length, uint32_t& width, uint32_t& height) {
    if (!data)
        return false;
    return ReadPng(data, length, width, height) || ReadJpeg(data, length, width, height) ||
           ReadDds(data, length, width, height);
}

} // namespace Orv
