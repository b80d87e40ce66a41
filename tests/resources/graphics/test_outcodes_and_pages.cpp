// Region codes against rectangles narrower than a pixel, and font page lines
// whose file name is nothing but the extension.
#include "GraphicsTestSupport.h"

#include <cmath>

#include "resources/DebugDraw.h"

using namespace OrvGfxTest;
using irr::core::rectf;
using irr::core::vector2df;

TEST(OutCode, BitsAreSetEachOnItsOwn) {
    // Right and bottom edges are exclusive: a rectangle half a pixel wide has
    // no column inside, so a point can be left of it and right of it at once.
    const rectf thin(0.f, 0.f, 0.5f, 20.f);
    const rectf flat(0.f, 0.f, 20.f, 0.5f);
    EXPECT_EQ(Orv::ComputeOutCode({-0.2f, 5.f}, thin), Orv::OUT_LEFT | Orv::OUT_RIGHT);
    EXPECT_EQ(Orv::ComputeOutCode({5.f, -0.2f}, flat), Orv::OUT_TOP | Orv::OUT_BOTTOM);
    EXPECT_EQ(Orv::ComputeOutCode({-0.2f, -0.2f}, rectf(0.f, 0.f, 0.5f, 0.5f)), 15);

    // Nothing of a segment across such a rectangle is inside.
    vector2df a(-5.f, 5.f), b(5.f, 5.f);
    EXPECT_EQ(Orv::ClipLine(thin, a, b), -1);
    EXPECT_FALSE(std::isnan(a.X) || std::isnan(a.Y) || std::isnan(b.X) || std::isnan(b.Y));
}

class FontPageLineTest : public CGraphicsTest {};

TEST_F(FontPageLineTest, PageNamedOnlyByItsExtensionFailsTheFont) {
    // The page is named (the file value is present), so it is looked up and,
    // not being found, fails the font like any other missing page.
    WriteBytes(m_dir / "data/fonts/blank.fnt",
               "info size=10\npage id=0 file=\".png\"\n"
               "char id=65 x=0 y=0 width=8 height=12 xoffset=0 yoffset=0 xadvance=10 page=0\n");
    Orv::CFontManager::LoadFont("blank");
    EXPECT_EQ(Orv::CFontManager::GetFont("blank"), nullptr);
    EXPECT_TRUE(LogHas(true, "CFontManager::LoadFont"));
    EXPECT_FALSE(LogHas(false, "not loaded."));
}
