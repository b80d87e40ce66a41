#pragma once
// A synthetic font with exact metrics: every printable ASCII glyph is the
// same 8x12 white block at yoffset 2 with advance 10; space advances 5;
// 'V' has xoffset 1; the pair (A, V) kerns by -2. Size 20.
#include <string>

#include "GraphicsTestSupport.h"

namespace OrvGfxTest {

inline std::string BlockFontDef(const std::string& pageFile) {
    std::string d = "info face=\"Block\" size=20\ncommon lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n";
    if (!pageFile.empty())
        d += "page id=0 file=\"" + pageFile + "\"\n";
    d += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0\n";
    for (int c = 33; c < 127; ++c)
        d += "char id=" + std::to_string(c) + " x=0 y=0 width=8 height=12 xoffset=" + (c == 'V' ? "1" : "0") +
             " yoffset=2 xadvance=10 page=0\n";
    d += "kerning first=65 second=86 amount=-2\n";
    return d;
}

} // namespace OrvGfxTest
