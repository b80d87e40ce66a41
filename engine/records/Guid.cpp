#include "records/Guid.h"

#include <cstdio>
#include <vector>

namespace Orv {
namespace GuidDetail {

void Format(std::ostream& os, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    char buf[40];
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
uint64_t ReadGroup(const std::string& s, unsigned bits) {
    size_t i = 0;
    if (i < s.size() && s[i] == '+')
        ++i;
    if (i + 2 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
        HexDigit(s[i + 2]) >= 0)
        i += 2;
    const uint64_t limit = bits >= 64 ? ~uint64_t(0) : ((uint64_t(1) << bits) - 1);
    uint64_t v = 0;
    bool overflow = false;
    for (; i < s.size(); ++i) {
        int dgt = HexDigit(s[i]);
        if (dgt < 0)
            break;
        if (!overflow) {
            if (v > (limit - static_cast<uint64_t>(dgt)) / 16)
                overflow = true;
            else
                v = v * 16 + static_cast<uint64_t>(dgt);
        }
    }
    return overflow ? 0 : v;
}

} // namespace

void Parse(const std::string& token, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
    a = b = c = d = 0;
    std::vector<std::string> groups;
    size_t start = 0;
    for (;;) {
        size_t dash = token.find('-', start);
        if (dash == std::string::npos) {
            groups.push_back(token.substr(start));
            break;
        }
        groups.push_back(token.substr(start, dash - start));
        start = dash + 1;
    }
    if (groups.size() != 5)
        return;
    const uint64_t g1 = ReadGroup(groups[0], 32);
    const uint64_t g2 = ReadGroup(groups[1], 32);
    const uint64_t g3 = ReadGroup(groups[2], 32);
    const uint64_t g4 = ReadGroup(groups[3], 32);
    const uint64_t g5 = ReadGroup(groups[4], 64);
    a = static_cast<uint32_t>(g1);
    b = static_cast<uint32_t>(((g2 & 0xFFFFu) << 16) | (g3 & 0xFFFFu));
    c = static_cast<uint32_t>(((g4 & 0xFFFFu) << 16) | ((g5 >> 32) & 0xFFFFu));
    d = static_cast<uint32_t>(g5 & 0xFFFFFFFFu);
}

} // namespace GuidDetail
} // namespace Orv
