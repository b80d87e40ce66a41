// Picture variants: .dds before .png before the JPEG pair, the alpha merge of
// .j and .aj files made by ImageMagick, and the error entries.
#include "GraphicsTestSupport.h"
#include "DdsWriter.h"

#include "resources/ImageLoader.h"

using namespace OrvGfxTest;

class ImageLoadingTest : public CGraphicsTest {
protected:
    // A JPEG of w by h in one colour, written by ImageMagick.
    void Jpeg(const std::string& relative, int w, int h, const std::string& colour) {
        const fs::path out = m_dir / relative;
        fs::create_directories(out.parent_path());
        ASSERT_EQ(RunProgram({"convert", "-size", std::to_string(w) + "x" + std::to_string(h), "xc:" + colour,
                              "-quality", "100", "jpg:" + out.string()}),
                  0);
    }
};

TEST_F(ImageLoadingTest, DdsIsPreferredOverPng) {
    OpenDevice(64, 64);
    std::string dds = DdsHeader(4, 4, 1, "DXT1") + ColourBlock(0x07E0);
    WriteBytes(m_dir / "data/ui/button.dds", dds);
    irr::video::IImage* png = MakeImage(4, 4, [](unsigned, unsigned) { return SColor(255, 255, 0, 0); });
    SaveImage(png, "data/ui/button.png");
    SaveImage(png, "data/ui/only.png");
    png->drop();
    irr::video::IImage* img = Orv::_LoadImage("data/ui/button");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getPixel(1, 1).color, 0xFF00FF00u);
    img->drop();
    img = Orv::_LoadImage("data/ui/button.png");  // named with its extension
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getPixel(1, 1).color, 0xFFFF0000u);
    img->drop();
    img = Orv::_LoadImage("data/ui/only");
    ASSERT_NE(img, nullptr);
    img->drop();
    EXPECT_EQ(Orv::_LoadImageFile("data/ui/none.png"), nullptr);
    EXPECT_TRUE(LogHas(true, "_LoadImage: Can't open: data/ui/none.png"));
    WriteBytes(m_dir / "data/ui/junk.png", "not a picture");
    EXPECT_EQ(Orv::_LoadImage("data/ui/junk"), nullptr);
    EXPECT_TRUE(LogHas(true, "Font texture page found but not loaded: data/ui/junk.png"));
}

TEST_F(ImageLoadingTest, JpegPairMergesAlphaFromGreen) {
    OpenDevice(64, 64);
    Jpeg("data/bg/sky.j", 16, 8, "#2040C0");
    Jpeg("data/bg/sky.aj", 16, 8, "#008000");
    irr::video::IImage* img = Orv::_LoadImage("data/bg/sky");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getColorFormat(), irr::video::ECF_A8R8G8B8);
    const SColor p = img->getPixel(5, 5);
    EXPECT_TRUE(Near(p, SColor(255, 0x20, 0x40, 0xC0), 4));
    EXPECT_NEAR(int(p.getAlpha()), 0x80, 3);
    img->drop();

    // No alpha picture: the colour picture as decoded (24 bits).
    Jpeg("data/bg/flat.j", 8, 8, "#FF0000");
    img = Orv::_LoadImage("data/bg/flat");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getColorFormat(), irr::video::ECF_R8G8B8);
    img->drop();

    // An alpha picture of another size is logged and left out.
    Jpeg("data/bg/odd.j", 8, 8, "#FF0000");
    Jpeg("data/bg/odd.aj", 4, 4, "#00FF00");
    img = Orv::_LoadImage("data/bg/odd");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getColorFormat(), irr::video::ECF_R8G8B8);
    img->drop();
    EXPECT_TRUE(LogHas(true, "data/bg/odd.aj"));

    EXPECT_EQ(Orv::_LoadImage("data/bg/none"), nullptr);
    EXPECT_TRUE(LogHas(true, "_LoadImage: PNG and JPG versions not found: data/bg/none"));
}

// A picture copied as a texture would hold it: the same size, format and bytes
// as the texture a sprite makes of the file, with and without
// non-power-of-two textures.
TEST_F(ImageLoadingTest, CopyAsTexturePixelsMatchesTheTexture) {
    OpenDevice(64, 64);
    irr::video::IImage* rgba = MakeImage(16, 12, [](unsigned x, unsigned y) { return SColor(x * 16, y * 20, 7, 200); });
    SaveImage(rgba, "data/rgba.png");
    rgba->drop();
    ASSERT_EQ(RunProgram({"convert", "-size", "30x20", "gradient:red-blue", "png24:" + (m_dir / "data/rgb.png").string()}),
              0);
    for (bool npot : {true, false}) {
        driver()->disableFeature(irr::video::EVDF_TEXTURE_NPOT, !npot);
        for (const char* name : {"data/rgb.png", "data/rgba.png"}) {
            SCOPED_TRACE(std::string(name) + (npot ? " npot" : " pot"));
            Orv::CSpriteStandalone sprite("", Orv::TPathTemplate(name));
            irr::video::ITexture* texture = sprite.GetTexture();
            ASSERT_NE(texture, nullptr);
            irr::video::IImage* picture = Orv::_LoadImage(name);
            ASSERT_NE(picture, nullptr);
            irr::video::IImage* copy = Orv::CopyAsTexturePixels(picture);
            picture->drop();
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->getDimension(), texture->getSize());
            EXPECT_EQ(copy->getColorFormat(), texture->getColorFormat());
            const void* pixels = texture->lock(irr::video::ETLM_READ_ONLY);
            ASSERT_NE(pixels, nullptr);
            EXPECT_EQ(0, std::memcmp(copy->lock(), pixels, copy->getImageDataSizeInBytes()));
            texture->unlock();
            copy->unlock();
            copy->drop();
        }
    }
    driver()->disableFeature(irr::video::EVDF_TEXTURE_NPOT, false);
}
