#pragma once
// Writes small DDS files with known block colours for the tests.
#include <cstdint>
#include <string>
#include <vector>

namespace OrvGfxTest {

inline void PutU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// The 128-byte header: magic, header size 124, height, width, mip count, FourCC.
inline std::string DdsHeader(uint32_t width, uint32_t height, uint32_t mips, const char* fourCC,
                             uint32_t headerSize = 124) {
    std::string h(128, '\0');
    h.replace(0, 4, "DDS ");
    PutU32(h, 4, headerSize);
    PutU32(h, 8, 0x1007 | (mips > 1 ? 0x20000 : 0));  // caps, height, width, pixel format
    PutU32(h, 12, height);
    PutU32(h, 16, width);
    PutU32(h, 28, mips);
    PutU32(h, 76, 32);
    PutU32(h, 80, fourCC ? 4 : 0x40);
    if (fourCC)
        h.replace(84, 4, fourCC, 4);
    PutU32(h, 108, 0x1000);
    return h;
}

// A 4x4 colour block of one RGB565 colour (color0 > color1: four-colour mode).
inline std::string ColourBlock(uint16_t rgb565) {
    std::string b(8, '\0');
    const uint16_t c0 = rgb565 ? rgb565 : 1, c1 = rgb565 ? 0 : 0;
    b[0] = char(c0 & 0xFF);
    b[1] = char(c0 >> 8);
    b[2] = char(c1 & 0xFF);
    b[3] = char(c1 >> 8);
    // Every index 0: every pixel takes color0 (black when rgb565 is 0 and c0 is 1: near black).
    return b;
}

// DXT3 explicit alpha: 4 bits per pixel, all the same.
inline std::string Dxt3Alpha(uint8_t alpha4) {
    const uint8_t nib = alpha4 & 0xF;
    return std::string(8, char(nib | (nib << 4)));
}

// DXT5 interpolated alpha: alpha0 for every pixel.
inline std::string Dxt5Alpha(uint8_t alpha) {
    std::string b(8, '\0');
    b[0] = char(alpha);
    b[1] = char(alpha == 0 ? 1 : 0);
    return b;
}

// Level size in bytes of a DXT level (at least one block each way).
inline size_t BlockBytes(bool dxt1, uint32_t w, uint32_t h) {
    const size_t cols = (w + 3) / 4 ? (w + 3) / 4 : 1, rows = (h + 3) / 4 ? (h + 3) / 4 : 1;
    return cols * rows * (dxt1 ? 8 : 16);
}

} // namespace OrvGfxTest
