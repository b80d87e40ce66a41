/*
 * Turns colour text into four bytes and back. Stream extraction and ParseColor differ only in how
 * they isolate the first word; both hand it to ParseToken, and stream output goes through
 * ColorToString.
 */
#include "records/Color.h"

#include <string>

#include "platform/Text.h"
#include "records/Generated.h"

namespace Orv {

namespace {

void ParseToken(const std::string& token, TColor_t& color) {
    std::string clean;
    for (char ch : token) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b == 0xE2)
            clean += ';';
        else if (b != 0x80 && b != 0x96)
            clean += ch;
    }
    uint8_t* parts[4] = {&color.Red, &color.Green, &color.Blue, &color.Alpha};
    size_t start = 0;
    for (int n = 0; n < 4; ++n) {
        size_t sep = clean.find_first_of("; ", start);
        // A separator at the very end leaves start equal to the size, where substr still gives an
        // empty part. Empty parts read as 0, so "1;;3" sets green to 0, while the mask wraps 256
        // to 0 and -1 to 255.
        const std::string part =
            clean.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
        *parts[n] = static_cast<uint8_t>(Generated::StringToInt(part) & 0xFF);
        if (sep == std::string::npos)
            break;
        start = sep + 1;
    }
}

} // namespace

std::istream& operator>>(std::istream& is, TColor_t& color) {
    std::string token;
    if (is >> token)
        ParseToken(token, color);
    return is;
}

std::ostream& operator<<(std::ostream& os, const TColor_t& color) {
    os << ColorToString(color);
    return os;
}

TColor_t ParseColor(const std::string& text) {
    // Every widget has a colour: the token is found here rather than by a stream.
    TColor_t c;
    const std::string_view word = FirstWord(text);
    if (!word.empty())
        ParseToken(std::string(word), c);
    return c;
}

std::string ColorToString(const TColor_t& color) {
    // to_string promotes each byte to int, so 65 is written as "65" and not as the character "A".
    return std::to_string(color.Red) + ";" + std::to_string(color.Green) + ";" +
           std::to_string(color.Blue) + ";" + std::to_string(color.Alpha);
}

} // namespace Orv
