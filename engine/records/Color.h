#pragma once
// A colour of four bytes (red, green, blue, alpha) and its text form in data
// files: four decimal numbers joined by ";".
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace Orv {

struct TColor_t {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    uint8_t Alpha = 0;

    TColor_t() = default;
    TColor_t(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : Red(r), Green(g), Blue(b), Alpha(a) {}

    bool operator==(const TColor_t& o) const {
        return Red == o.Red && Green == o.Green && Blue == o.Blue && Alpha == o.Alpha;
    }
    bool operator!=(const TColor_t& o) const { return !(*this == o); }
};

// Reads the first white-space delimited token. The byte E2 counts as ";" and
// the bytes 80 and 96 are dropped (so an en dash separates like ";"); the
// parts split at ";" or blank give red, green, blue and alpha (low 8 bits of
// each integer). Parts that are missing leave their byte unchanged, so parse
// into a zero colour. No token: the colour is untouched and the stream fails.
std::istream& operator>>(std::istream& is, TColor_t& color);

// "R;G;B;A", decimal.
std::ostream& operator<<(std::ostream& os, const TColor_t& color);

// The colour of a text, starting from four zero bytes.
TColor_t ParseColor(const std::string& text);
std::string ColorToString(const TColor_t& color);

} // namespace Orv
