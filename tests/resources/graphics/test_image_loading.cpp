// Picture variants: .dds before .png before the JPEG pair, the alpha merge of
// .j and .aj files made by ImageMagick, and the error entries.
#include "GraphicsTestSupport.h"
#include "DdsWriter.h"

#include "resources/ImageHeader.h"
#include "resources/ImageLoader.h"
#include "support/CountingPack.h"

#include <memory>
#include <vector>

using namespace OrvGfxTest;
using Orv::CSpriteStandalone;
using irr::core::vector2df;
using irr::core::vector3df;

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

namespace {

std::string BigEndian(uint32_t v, int bytes) {
    std::string s;
    for (int i = bytes - 1; i >= 0; --i)
        s += char((v >> (8 * i)) & 0xFF);
    return s;
}
std::string PngHead(uint32_t w, uint32_t h) {
    return std::string("\x89PNG\r\n\x1A\n", 8) + BigEndian(13, 4) + "IHDR" + BigEndian(w, 4) + BigEndian(h, 4) +
           std::string("\x08\x06\0\0\0", 5);
}
// Start of image, a JFIF segment, a comment, then the frame header.
std::string JpegHead(uint32_t w, uint32_t h, unsigned char frame = 0xC0) {
    return std::string("\xFF\xD8\xFF\xE0", 4) + BigEndian(16, 2) + std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14) +
           std::string("\xFF\xFE", 2) + BigEndian(6, 2) + "note" + "\xFF" + char(frame) + BigEndian(17, 2) + "\x08" +
           BigEndian(h, 2) + BigEndian(w, 2) + std::string(10, '\1');
}

} // namespace

// The size in a picture file's header, read without decoding: PNG, JPEG
// (the first frame header, behind other segments, of any coding), DDS;
// bytes that end early, another format and sides of 0 or beyond any texture
// tell nothing.
TEST(ImageHeader, TheSizeComesFromACheckedHeader) {
    const std::string dds = DdsHeader(8, 12, 1, "DXT1");
    struct TCase {
        const char* what;
        std::string bytes;
        bool known;
        uint32_t w, h;
    } cases[] = {
        {"png", PngHead(37, 21), true, 37, 21},
        {"jpeg, baseline", JpegHead(40, 17), true, 40, 17},
        {"jpeg, progressive", JpegHead(3, 5, 0xC2), true, 3, 5},
        {"dds", dds, true, 8, 12},
        {"png cut in its header", PngHead(37, 21).substr(0, 22), false, 0, 0},
        {"png of width 0", PngHead(0, 21), false, 0, 0},
        {"png wider than any texture", PngHead(70000, 2), false, 0, 0},
        {"png whose first chunk is not IHDR", PngHead(4, 4).replace(12, 4, "IDAT"), false, 0, 0},
        {"jpeg cut in its frame header", JpegHead(40, 17).substr(0, 32), false, 0, 0},
        {"jpeg with image data before a frame header",
         std::string("\xFF\xD8\xFF\xDA", 4) + BigEndian(8, 2) + std::string(20, '\0'), false, 0, 0},
        {"jpeg whose segment runs past the end", std::string("\xFF\xD8\xFF\xE1\xFF\xF0", 6) + "Exif", false, 0, 0},
        {"jpeg of height 0 (set later)", JpegHead(40, 0), false, 0, 0},
        {"dds with another header size", DdsHeader(8, 12, 1, "DXT1", 100), false, 0, 0},
        {"dds cut before its width", dds.substr(0, 18), false, 0, 0},
        {"dds of a side beyond any texture", DdsHeader(8, 20000, 1, "DXT1"), false, 0, 0},
        {"text", "not a picture at all", false, 0, 0},
        {"nothing", "", false, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t w = 0, h = 0;
        EXPECT_EQ(c.known, Orv::ReadImageHeaderSize(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                                    c.bytes.size(), w, h));
        if (c.known) {
            EXPECT_EQ(c.w, w);
            EXPECT_EQ(c.h, h);
        }
    }
}

// A sprite of a picture path knows its size from the file's header, read
// from the loose file or from the archive's entry, and reads the whole file
// only for its first draw: a picture never drawn is never decoded. A region
// chosen before that draw is the one drawn.
TEST_F(ImageLoadingTest, PathSpritesReadOnlyTheHeaderUntilTheirFirstDraw) {
    OpenDevice(64, 64);
    SaveHalves("src/pic/halves.png");
    Jpeg("src/pic/photo.j", 24, 10, "#00FF00");
    std::string dds = DdsHeader(8, 12, 1, "DXT1");
    for (int i = 0; i < 6; ++i)
        dds += ColourBlock(0x07E0);
    WriteBytes(m_dir / "src/pic/tex.dds", dds);
    fs::copy(m_dir / "src", m_dir / "data", fs::copy_options::recursive);
    fs::create_directories(m_dir / "arc");
    ASSERT_EQ(0, RunProgram({std::string(ORV_SOURCE_DIR) + "/tools/pack-resources", (m_dir / "src").string(),
                             (m_dir / "arc/resources.bin").string()}));
    fs::create_directories(m_dir / "empty");
    Orv::Internal::CSmartResourcePack archived((m_dir / "empty").string(), (m_dir / "arc/resources.bin").string());

    struct TPicture {
        const char* path;
        const char* file;
        uint32_t w, h;
    } const pictures[] = {
        {"data/pic/halves", "data/pic/halves.png", 16, 8},
        {"data/pic/photo", "data/pic/photo.j", 24, 10},
        {"data/pic/tex", "data/pic/tex.dds", 8, 12},
    };
    for (Orv::IResourcePack* inner : {m_app.GetResourcePack(), static_cast<Orv::IResourcePack*>(&archived)}) {
        SCOPED_TRACE(inner == &archived ? "archive" : "loose files");
        OrvTest::CCountingPack pack(inner);
        m_app.SetResourcePack(&pack);
        {
            std::vector<std::unique_ptr<CSpriteStandalone>> sprites;
            for (const TPicture& p : pictures) {
                SCOPED_TRACE(p.path);
                sprites.emplace_back(new CSpriteStandalone("CreateStandalone_Spr", Orv::TPathTemplate(p.path)));
                EXPECT_TRUE(sprites.back()->IsValid());
                EXPECT_EQ(p.w, sprites.back()->GetWidth());
                EXPECT_EQ(p.h, sprites.back()->GetHeight());
                EXPECT_EQ(1, pack.HeadReads(p.file));
                EXPECT_EQ(0, pack.WholeReads(p.file));
            }
            CSpriteStandalone& halves = *sprites[0];
            halves.SetSourceRect(8, 0, 8, 8);
            EXPECT_FLOAT_EQ(halves.GetUWidth(), 0.5f);
            halves.SetBilinearFilter(false);
            for (int frame = 0; frame < 2; ++frame) {
                BeginFrame(SColor(255, 0, 0, 0));
                halves.Draw(vector2df(0.f, 0.f), SColor(0xFFFFFFFF));
                EndFrame();
                EXPECT_TRUE(Near(Pixel(2, 2), SColor(255, 0, 0, 255))) << frame;
                EXPECT_TRUE(Near(Pixel(10, 2), SColor(255, 0, 0, 0))) << frame;
            }
            EXPECT_EQ(1, pack.WholeReads("data/pic/halves.png"));
            // Another sprite of the drawn picture shares it.
            CSpriteStandalone again("CreateStandalone_Spr", Orv::TPathTemplate("data/pic/halves"));
            EXPECT_EQ(halves.GetTexture(), again.GetTexture());
            EXPECT_EQ(1, pack.WholeReads("data/pic/halves.png"));
        }
        EXPECT_EQ(0, pack.WholeReads("data/pic/photo.j"));
        EXPECT_EQ(0, pack.WholeReads("data/pic/tex.dds"));
        m_app.SetResourcePack(nullptr);
    }
}

// A file whose header is sound but whose picture does not decode gives a
// valid sprite of the header's size until its first draw, which logs the
// file and leaves the sprite invalid, its quad drawn untextured.
TEST_F(ImageLoadingTest, APictureThatDoesNotDecodeIsInvalidFromItsFirstDraw) {
    OpenDevice(64, 64);
    irr::video::IImage* png = MakeImage(16, 8, [](unsigned, unsigned) { return SColor(255, 0, 0, 255); });
    SaveImage(png, "data/pic/whole.png");
    png->drop();
    WriteBytes(m_dir / "data/pic/cut.png", ReadBytes(m_dir / "data/pic/whole.png").substr(0, 40));
    CSpriteStandalone sprite("CreateStandalone_Spr", Orv::TPathTemplate("data/pic/cut"));
    EXPECT_TRUE(sprite.IsValid());
    EXPECT_EQ(16u, sprite.GetWidth());
    EXPECT_FALSE(LogHas(true, "data/pic/cut.png"));
    BeginFrame(SColor(255, 10, 20, 30));
    sprite.DrawQuad(SColor(255, 200, 100, 50), vector3df(0.f, 0.f, 500.f), vector3df(20.f, 0.f, 500.f),
                    vector3df(20.f, 20.f, 500.f), vector3df(0.f, 20.f, 500.f));
    EndFrame();
    EXPECT_TRUE(LogHas(true, "Font texture page found but not loaded: data/pic/cut.png"));
    EXPECT_FALSE(sprite.IsValid());
    EXPECT_EQ(0u, sprite.GetWidth());
    EXPECT_TRUE(Near(Pixel(5, 5), SColor(255, 200, 100, 50), 2));
}

// The size a picture was laid out with comes from its file's header; a file
// that decodes to another size (here: written anew between the two reads)
// is said once, naming the file and both sizes, however often the path is
// made again; the picture keeps the size it decoded to.
TEST_F(ImageLoadingTest, ADecodedSizeOtherThanTheHeadersIsLoggedOnce) {
    OpenDevice(64, 64);
    irr::video::IImage* small = MakeImage(16, 8, [](unsigned, unsigned) { return SColor(255, 0, 0, 255); });
    irr::video::IImage* large = MakeImage(20, 10, [](unsigned, unsigned) { return SColor(255, 0, 255, 0); });
    SaveImage(small, "data/pic/grown.png");
    const char* const line = "Picture data/pic/grown.png decodes to 20x10 pixels, its header says 16x8";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SaveImage(small, "data/pic/grown.png");
        CSpriteStandalone sprite("CreateStandalone_Spr", Orv::TPathTemplate("data/pic/grown.png"));
        EXPECT_EQ(16u, sprite.GetWidth());
        SaveImage(large, "data/pic/grown.png");
        ASSERT_NE(nullptr, sprite.GetTexture());
        EXPECT_EQ(20u, sprite.GetWidth());
        EXPECT_EQ(10u, sprite.GetHeight());
        EXPECT_EQ(1u, LogCount(true, line));
    }
    // A file whose header tells the truth says nothing.
    CSpriteStandalone same("CreateStandalone_Spr", Orv::TPathTemplate("data/pic/grown.png"));
    ASSERT_NE(nullptr, same.GetTexture());
    EXPECT_EQ(1u, LogCount(true, "decodes to"));
    small->drop();
    large->drop();
}
