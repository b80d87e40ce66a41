/*
 * Turns four 32-bit words into the dashed hexadecimal text of an identifier and back. Both parsing
 * entry points end in ParseToken, which cuts the token at its dashes and passes the pieces to
 * ReadGroup. No failure is reported: a token without exactly five groups leaves all four words
 * zero.
 */
#include "records/Guid.h"

#include <cstdio>

#include "platform/Text.h"

namespace Orv {
namespace GuidDetail {

void Format(std::ostream& os, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    char buf[40];
    // The low half of c opens the last group, so its twelve digits are four from c and eight from
    // d.
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%04x%08x", static_cast<unsigned>(a),
                  static_cast<unsigned>(b >> 16), static_cast<unsigned>(b & 0xFFFFu),
                  static_cast<unsigned>(c >> 16), static_cast<unsigned>(c & 0xFFFFu),
                  static_cast<unsigned>(d));
    os.write(buf, 36);
}

namespace {

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// One group: optional "+", optional "0x"/"0X", hexadecimal digits up to the
// first other character. A value wider than `bits` reads as 0.
uint64_t ReadGroup(const char* s, size_t n, unsigned bits) {
    size_t i = 0;
    if (i < n && s[i] == '+')
        ++i;
    // The prefix is skipped only when a digit follows it; otherwise the "0" is read and the "x"
    // ends the number.
    if (i + 2 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && HexDigit(s[i + 2]) >= 0)
        i += 2;
    const uint64_t limit = bits >= 64 ? ~uint64_t(0) : ((uint64_t(1) << bits) - 1);
    uint64_t v = 0;
    bool overflow = false;
    for (; i < n; ++i) {
        int dgt = HexDigit(s[i]);
        if (dgt < 0)
            break;
        if (!overflow) {
            // Tested before multiplying, so v cannot wrap. With 32 bits, 0xFFFFFFF still takes a
            // final f, while 0x10000000 takes no further digit.
            if (v > (limit - static_cast<uint64_t>(dgt)) / 16)
                overflow = true;
            else
                v = v * 16 + static_cast<uint64_t>(dgt);
        }
    }
    return overflow ? 0 : v;
}

void ParseToken(const char* token, size_t length, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
    a = b = c = d = 0;
    // Parsed where it stands: a scene's widgets and textures each hold a few.
    size_t start[5], size[5];
    size_t groups = 0, from = 0;
    // Runs one step past the last character so that the end of the token closes the final group.
    for (size_t i = 0; i <= length; ++i) {
        if (i < length && token[i] != '-')
            continue;
        if (groups == 5)
            return;
        start[groups] = from;
        size[groups++] = i - from;
        from = i + 1;
    }
    if (groups != 5)
        return;
    const uint64_t g1 = ReadGroup(token + start[0], size[0], 32);
    const uint64_t g2 = ReadGroup(token + start[1], size[1], 32);
    const uint64_t g3 = ReadGroup(token + start[2], size[2], 32);
    const uint64_t g4 = ReadGroup(token + start[3], size[3], 32);
    const uint64_t g5 = ReadGroup(token + start[4], size[4], 64);
    a = static_cast<uint32_t>(g1);
    // Wider groups keep their low 16 bits: "12345" counts as 2345.
    b = static_cast<uint32_t>(((g2 & 0xFFFFu) << 16) | (g3 & 0xFFFFu));
    c = static_cast<uint32_t>(((g4 & 0xFFFFu) << 16) | ((g5 >> 32) & 0xFFFFu));
    d = static_cast<uint32_t>(g5 & 0xFFFFFFFFu);
}

} // namespace

void Parse(const std::string& token, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
    ParseToken(token.data(), token.size(), a, b, c, d);
}

void ParseFirstToken(const char* text, size_t length, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
    // An empty word makes a single group, hence four zeros.
    const std::string_view word = FirstWord(std::string_view(text, length));
    ParseToken(word.data(), word.size(), a, b, c, d);
}

} // namespace GuidDetail
} // namespace Orv
