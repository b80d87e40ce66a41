#pragma once
// The picture of every clip that tools/make-video writes, so the tests and
// the sample game can tell which colour a decoded pixel must have.
//
// Every frame but the last: four upright colour bands over the top three
// quarters of the picture and, in the bottom quarter, a white bar one
// sixteenth of the width wide on black, moving right one step a frame. The
// last frame is a single colour of its own.
#include <cstdint>

namespace ClipPattern {

struct TRgb {
    uint8_t r, g, b;
};

constexpr TRgb kBands[4] = {{200, 40, 40}, {40, 180, 60}, {40, 60, 200}, {220, 200, 40}};
constexpr TRgb kBarColour = {235, 235, 235};
constexpr TRgb kBarGround = {16, 16, 16};
constexpr TRgb kLastFrame = {150, 60, 170};

// Colour at picture pixel (x, y) of frame index (0 .. count - 1).
inline TRgb At(unsigned frame, unsigned count, unsigned x, unsigned y, unsigned width, unsigned height) {
    if (frame + 1 >= count)
        return kLastFrame;
    if (y < height * 3 / 4)
        return kBands[x * 4 / width];
    const unsigned barWidth = width / 16 ? width / 16 : 1;
    const unsigned barX = (frame * 4) % width;
    return x >= barX && x < barX + barWidth ? kBarColour : kBarGround;
}

// The middle of band i (0 .. 3), in picture pixels.
inline unsigned BandCentreX(unsigned band, unsigned width) { return width * (2 * band + 1) / 8; }
inline unsigned BandCentreY(unsigned height) { return height * 3 / 8; }

// Studio-range BT.601 YCbCr of an RGB colour (integer, rounded).
inline void ToYuv(TRgb c, uint8_t& y, uint8_t& u, uint8_t& v) {
    y = uint8_t(((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8) + 16);
    u = uint8_t(((-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8) + 128);
    v = uint8_t(((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8) + 128);
}

} // namespace ClipPattern
