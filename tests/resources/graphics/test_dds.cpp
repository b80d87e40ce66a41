// DDS decoding: known block colours, the level size table, refused files,
// ImageMagick's own DDS output, and the loader inside the video driver.
#include "GraphicsTestSupport.h"
#include "DdsWriter.h"

#include "resources/DdsLoader.h"
#include "resources/ImageLoader.h"
#include "resources/MemoryStream.h"
#include "resources/Sprite.h"

using namespace OrvGfxTest;
using namespace irr::video::nativedds;

namespace {

const uint16_t RED = 0xF800, GREEN = 0x07E0, BLUE = 0x001F, WHITE = 0xFFFF;

// 8x8 with four blocks: red, green (top), blue, white (bottom).
std::string FourBlockDds(const char* fourCC, const std::string& alphaBlock) {
    std::string f = DdsHeader(8, 8, 1, fourCC);
    for (uint16_t c : {RED, GREEN, BLUE, WHITE})
        f += alphaBlock + ColourBlock(c);
    return f;
}

uint32_t At(const std::vector<uint32_t>& px, uint32_t w, uint32_t x, uint32_t y) { return px[y * w + x]; }

bool Decode(const std::string& f, uint32_t& w, uint32_t& h, std::vector<uint32_t>& px, std::string& err) {
    return DecodeDDS(reinterpret_cast<const uint8_t*>(f.data()), f.size(), w, h, px, err);
}

} // namespace

TEST(DdsLevels, SizesFollowTheBlockGrid) {
    const uint64_t dxt1[] = {32768, 8192, 2048, 512, 128, 32, 8, 8, 8};
    uint32_t w = 256, h = 256;
    for (uint64_t want : dxt1) {
        EXPECT_EQ(GetLevelSize(DDS_FORMAT_DXT1, w, h), want) << w << "x" << h;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    EXPECT_EQ(GetLevelSize(DDS_FORMAT_DXT5, 256, 256), 65536u);
    EXPECT_EQ(GetLevelSize(DDS_FORMAT_DXT5, 6, 6), 64u);  // level 1 of 12x12
    EXPECT_EQ(GetLevelSize(DDS_FORMAT_DXT3, 1, 1), 16u);
    EXPECT_EQ(GetLevelSize(DDS_FORMAT_NONE, 4, 4), 0u);
}

TEST(DdsDecode, FourCCsGiveFormatCodes) {
    const struct {
        const char* fourCC;
        int code;
    } cases[] = {{"DXT1", 1}, {"DXT2", 2}, {"DXT3", 3}, {"DXT4", 4}, {"DXT5", 5}, {"ATI2", 6}};
    for (const auto& c : cases) {
        uint32_t v;
        std::memcpy(&v, c.fourCC, 4);
        EXPECT_EQ(FormatFromFourCC(v), c.code) << c.fourCC;
    }
    EXPECT_EQ(FormatFromFourCC(0), 0);
}

TEST(DdsDecode, BlocksDecodeToTheirColoursAndAlpha) {
    const struct {
        const char* fourCC;
        std::string alphaBlock;
        uint32_t alpha;
    } cases[] = {
        {"DXT1", "", 0xFF},
        {"DXT2", Dxt3Alpha(8), 0x88},  // decoded like DXT3
        {"DXT3", Dxt3Alpha(8), 0x88},
        {"DXT4", Dxt5Alpha(200), 200},  // decoded like DXT5
        {"DXT5", Dxt5Alpha(200), 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fourCC);
        uint32_t w = 0, h = 0;
        std::vector<uint32_t> px;
        std::string err;
        ASSERT_TRUE(Decode(FourBlockDds(c.fourCC, c.alphaBlock), w, h, px, err)) << err;
        ASSERT_EQ(w, 8u);
        ASSERT_EQ(h, 8u);
        const uint32_t a = c.alpha << 24;
        EXPECT_EQ(At(px, w, 0, 0), a | 0xFF0000u);
        EXPECT_EQ(At(px, w, 7, 3), a | 0x00FF00u);
        EXPECT_EQ(At(px, w, 3, 4), a | 0x0000FFu);
        EXPECT_EQ(At(px, w, 7, 7), a | 0xFFFFFFu);
    }
}

TEST(DdsDecode, OddSizesAndMipChainsDecodeLevelZero) {
    // 6x5 DXT1: 2x2 blocks; three levels (6x5, 3x2, 1x1) present.
    std::string f = DdsHeader(6, 5, 3, "DXT1");
    for (int i = 0; i < 4; ++i)
        f += ColourBlock(GREEN);
    f += ColourBlock(RED) + ColourBlock(RED);
    uint32_t w, h;
    std::vector<uint32_t> px;
    std::string err;
    ASSERT_TRUE(Decode(f, w, h, px, err)) << err;
    EXPECT_EQ(w, 6u);
    EXPECT_EQ(h, 5u);
    EXPECT_EQ(At(px, w, 5, 4), 0xFF00FF00u);
}

TEST(DdsDecode, BadFilesAreRefusedWithAReason) {
    const std::string good = FourBlockDds("DXT1", "");
    std::string noMagic = good;
    noMagic[0] = 'X';
    std::string zeroWidth = good;
    PutU32(zeroWidth, 16, 0);
    std::string hugeSide = good;
    PutU32(hugeSide, 12, 0x7FFFFFFF);
    std::string bigButShort = good;  // claims 4096x4096: far more data than the file has
    PutU32(bigButShort, 12, 4096);
    PutU32(bigButShort, 16, 4096);
    std::string missingMips = good;  // claims 4 levels, holds one
    PutU32(missingMips, 28, 4);
    std::string manyMips = good;     // absurd count
    PutU32(manyMips, 28, 0xFFFFFFFF);
    const std::string cases[] = {
        std::string(),
        good.substr(0, 100),              // header cut
        good.substr(0, good.size() - 1),  // last block cut
        noMagic,
        zeroWidth,
        hugeSide,
        bigButShort,
        missingMips,
        manyMips,
        DdsHeader(8, 8, 1, "ATI2") + std::string(64, '\0'),
        DdsHeader(8, 8, 1, nullptr) + std::string(256, '\0'),  // uncompressed
    };
    int i = 0;
    for (const auto& f : cases) {
        uint32_t w, h;
        std::vector<uint32_t> px;
        std::string err;
        EXPECT_FALSE(Decode(f, w, h, px, err)) << "case " << i;
        EXPECT_FALSE(err.empty()) << "case " << i;
        ++i;
    }
}

TEST(DdsDecode, ImageMagickFilesDecodeToTheirColours) {
    const fs::path dir = fs::temp_directory_path() / ("orv-dds-im-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const struct {
        const char* compression;
        const char* colour;
        SColor want;
    } cases[] = {
        {"dxt1", "#FF0000", SColor(255, 255, 0, 0)},
        {"dxt5", "rgba(0,0,255,0.5)", SColor(128, 0, 0, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compression);
        const fs::path out = dir / (std::string(c.compression) + ".dds");
        ASSERT_EQ(RunProgram({"convert", "-size", "16x16", std::string("xc:") + c.colour, "-define",
                              std::string("dds:compression=") + c.compression, out.string()}),
                  0);
        const std::string f = ReadBytes(out);
        uint32_t w, h;
        std::vector<uint32_t> px;
        std::string err;
        ASSERT_TRUE(Decode(f, w, h, px, err)) << err;
        ASSERT_EQ(w, 16u);
        const SColor p(At(px, w, 9, 9));
        EXPECT_TRUE(Near(p, c.want, 8));
        EXPECT_NEAR(int(p.getAlpha()), int(c.want.getAlpha()), 8);
    }
    fs::remove_all(dir);
}

// Inside the renderer: the loader picks .dds by extension (any case) or by
// content, and logs refused files by name.
class DdsLoaderTest : public CGraphicsTest {};

TEST_F(DdsLoaderTest, DriverDecodesThroughTheRegisteredLoader) {
    OpenDevice(64, 64);
    WriteBytes(m_dir / "data/pic.DDS", FourBlockDds("DXT5", Dxt5Alpha(255)));
    irr::video::IImage* img = Orv::_LoadImage("data/pic.DDS");  // named with its extension in upper case
    // ".DDS" is not recognised as an extension by _LoadImage: it looks for pic.DDS.dds and so on.
    EXPECT_EQ(img, nullptr);
    img = Orv::_LoadImageFile("data/pic.DDS");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getColorFormat(), irr::video::ECF_A8R8G8B8);
    EXPECT_EQ(img->getPixel(0, 0).color, 0xFFFF0000u);
    EXPECT_EQ(img->getPixel(7, 7).color, 0xFFFFFFFFu);
    img->drop();

    // Content test: no extension at all.
    const std::string bytes = FourBlockDds("DXT1", "");
    auto* stream = Orv::Internal::CIrrcompatibleMemoryStream::CreateFromData(bytes.data(), int32_t(bytes.size()));
    img = driver()->createImageFromFile(stream);
    stream->drop();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getPixel(0, 4).color, 0xFF0000FFu);
    img->drop();

    // A header size other than 124 is not recognised by content, only by name.
    std::string odd = bytes;
    PutU32(odd, 4, 125);
    stream = Orv::Internal::CIrrcompatibleMemoryStream::CreateFromData(odd.data(), int32_t(odd.size()));
    EXPECT_EQ(driver()->createImageFromFile(stream), nullptr);
    stream->drop();
    WriteBytes(m_dir / "data/odd.dds", odd);
    img = Orv::_LoadImage("data/odd.dds");
    ASSERT_NE(img, nullptr);
    img->drop();
}

TEST_F(DdsLoaderTest, TruncatedFileIsLoggedAndPngIsNotTried) {
    OpenDevice(64, 64);
    const std::string f = FourBlockDds("DXT1", "");
    WriteBytes(m_dir / "data/x.dds", f.substr(0, f.size() - 5));
    irr::video::IImage* png = MakeImage(4, 4, [](unsigned, unsigned) { return SColor(255, 1, 2, 3); });
    SaveImage(png, "data/x.png");
    png->drop();
    EXPECT_EQ(Orv::_LoadImage("data/x"), nullptr);
    EXPECT_TRUE(LogHas(true, "DDS: data/x.dds: "));
    EXPECT_TRUE(LogHas(true, "Font texture page found but not loaded: data/x.dds"));
}

// A texture made from a DDS picture keeps the levels the file stores (here
// red, green, blue); the level the file lacks (1x1) is averaged from the
// one above it.
TEST_F(DdsLoaderTest, TexturesKeepTheStoredLevelsOfTheFile) {
    OpenDevice(64, 64);
    std::string f = DdsHeader(8, 8, 3, "DXT1");
    for (int i = 0; i < 4; ++i)
        f += ColourBlock(RED);
    f += ColourBlock(GREEN) + ColourBlock(BLUE);
    WriteBytes(m_dir / "data/mips.dds", f);
    Orv::CSpriteStandalone sprite("CreateStandalone_Spr", Orv::TPathTemplate("data/mips"));
    ASSERT_TRUE(sprite.IsValid());
    irr::video::ITexture* texture = sprite.GetTexture();
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->hasMipMaps());
    const struct {
        uint32_t level;
        uint32_t argb;
    } levels[] = {{1, 0xFF00FF00u}, {2, 0xFF0000FFu}, {3, 0xFF0000FFu}};
    for (const auto& l : levels) {
        const auto* texels = static_cast<const uint32_t*>(texture->lock(irr::video::ETLM_READ_ONLY, l.level));
        ASSERT_NE(texels, nullptr) << "level " << l.level;
        EXPECT_EQ(texels[0], l.argb) << "level " << l.level;
        texture->unlock();
    }
}

// An uncompressed file (no FourCC), as ImageMagick writes one, loads as an
// image of its size with four bytes per pixel that reads as transparent
// black and gives a texture without a picture.
TEST_F(DdsLoaderTest, UncompressedFileLoadsAsAnImageWithoutAPicture) {
    OpenDevice(64, 64);
    fs::create_directories(m_dir / "data");
    ASSERT_EQ(RunProgram({"convert", "-size", "16x8", "xc:blue", "-define", "dds:compression=none",
                          (m_dir / "data/plain.dds").string()}),
              0);
    const std::string bytes = ReadBytes(m_dir / "data/plain.dds");
    ASSERT_GT(bytes.size(), 88u + 4u);
    uint32_t fourCC;
    std::memcpy(&fourCC, bytes.data() + 84, 4);
    ASSERT_EQ(fourCC, 0u) << "ImageMagick wrote a FourCC";

    irr::video::IImage* img = Orv::_LoadImage("data/plain");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getDimension(), irr::core::dimension2d<irr::u32>(16, 8));
    EXPECT_EQ(img->getBytesPerPixel(), 4u);
    EXPECT_EQ(img->getPixel(0, 0).color, 0u);
    EXPECT_EQ(img->getPixel(15, 7).color, 0u);
    EXPECT_FALSE(HasPicture(img));
    img->drop();
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(LogCount(false, "DDS: data/plain.dds: uncompressed, not decoded"), 1u);

    // A picture of its own size that draws untextured: its quad in the colour given.
    Orv::CSpriteStandalone sprite("CreateStandalone_Spr", Orv::TPathTemplate("data/plain"));
    ASSERT_TRUE(sprite.IsValid());
    EXPECT_EQ(sprite.GetWidth(), 16u);
    EXPECT_EQ(sprite.GetHeight(), 8u);
    BeginFrame(SColor(255, 0, 0, 0));
    sprite.Draw(irr::core::vector2df(10.f, 20.f), SColor(255, 255, 128, 0));
    EndFrame();
    EXPECT_TRUE(Near(Pixel(10, 20), SColor(255, 255, 128, 0)));
    EXPECT_TRUE(Near(Pixel(25, 27), SColor(255, 255, 128, 0)));
    EXPECT_TRUE(Near(Pixel(26, 27), SColor(255, 0, 0, 0)));
    EXPECT_TRUE(Near(Pixel(25, 28), SColor(255, 0, 0, 0)));

    // Its pixels still bound what is made for it: a header claiming more than
    // the file holds is refused.
    std::string big = bytes;
    PutU32(big, 12, 4096);
    PutU32(big, 16, 4096);
    WriteBytes(m_dir / "data/big.dds", big);
    EXPECT_EQ(Orv::_LoadImageFile("data/big.dds"), nullptr);
    EXPECT_EQ(LogCount(true, "DDS: data/big.dds: level 0 of 5 runs past the end of the file"), 1u);
}

// The driver asks the loader by name and then by content; a refused file is
// still logged once, with its reason.
TEST_F(DdsLoaderTest, RefusedFileIsLoggedOnce) {
    OpenDevice(64, 64);
    ASSERT_EQ(RunProgram({"python3", std::string(ORV_SOURCE_DIR) + "/tests/resources/graphics/dds/make_dx10_dds.py",
                          (m_dir / "data").string()}),
              0);
    const std::string good = FourBlockDds("DXT1", "");
    std::string uncompressed24 = DdsHeader(8, 8, 1, nullptr);
    PutU32(uncompressed24, 88, 24);
    const struct {
        const char* file;
        std::string bytes;  // empty: made by make_dx10_dds.py
        const char* reason;
    } cases[] = {
        {"data/cut.dds", good.substr(0, good.size() - 5), "level 0 of 1 runs past the end of the file"},
        {"data/short.dds", uncompressed24 + std::string(8 * 8 * 3 - 1, '\0'),
         "level 0 of 1 runs past the end of the file"},
        // A DX10 file cut inside its extended header; one whose BC1 blocks
        // cannot lie in the file.
        {"data/dx10_cut.dds", std::string(), "file too short for its DX10 header"},
        {"data/dx10_short.dds", std::string(), "level 0 of 1 runs past the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.bytes.empty())
            WriteBytes(m_dir / c.file, c.bytes);
        EXPECT_EQ(Orv::_LoadImageFile(c.file), nullptr);
        EXPECT_EQ(LogCount(true, std::string("DDS: ") + c.file + ": "), 1u);
        EXPECT_EQ(LogCount(true, std::string("DDS: ") + c.file + ": " + c.reason), 1u);
    }
}

// Files of other formats, as texture tools write them (a DX10 header with
// BC1, sRGB BC1 or 32-bit BGRA pixels; a FourCC of another compression),
// load as the uncompressed one does: an image of the header's size without
// a picture, one line saying why, and a quad drawn untextured.
TEST_F(DdsLoaderTest, OtherFormatsLoadAsImagesWithoutAPicture) {
    OpenDevice(64, 64);
    ASSERT_EQ(RunProgram({"python3", std::string(ORV_SOURCE_DIR) + "/tests/resources/graphics/dds/make_dx10_dds.py",
                          (m_dir / "data").string()}),
              0);
    WriteBytes(m_dir / "data/ati2.dds", DdsHeader(16, 8, 1, "ATI2") + std::string(128, '\0'));
    const struct {
        const char* name;
        const char* line;
        SColor colour;
    } cases[] = {
        {"dx10_bc1", "DDS: data/dx10_bc1.dds: format DX10 (DXGI 71), not decoded", SColor(255, 255, 128, 0)},
        {"dx10_bc1_srgb", "DDS: data/dx10_bc1_srgb.dds: format DX10 (DXGI 72), not decoded",
         SColor(255, 0, 128, 255)},
        {"dx10_argb32", "DDS: data/dx10_argb32.dds: format DX10 (DXGI 87), not decoded", SColor(255, 128, 255, 0)},
        {"ati2", "DDS: data/ati2.dds: format ATI2, not decoded", SColor(255, 255, 0, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("data/") + c.name;
        irr::video::IImage* img = Orv::_LoadImage(path);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->getDimension(), irr::core::dimension2d<irr::u32>(16, 8));
        EXPECT_EQ(img->getPixel(0, 0).color, 0u);
        EXPECT_FALSE(HasPicture(img));
        img->drop();
        EXPECT_EQ(LogCount(false, c.line), 1u);

        // Drawn in the window: its quad of its own size in the colour given.
        Orv::CSpriteStandalone sprite("CreateStandalone_Spr", Orv::TPathTemplate(path));
        ASSERT_TRUE(sprite.IsValid());
        EXPECT_EQ(sprite.GetWidth(), 16u);
        EXPECT_EQ(sprite.GetHeight(), 8u);
        BeginFrame(SColor(255, 0, 0, 0));
        sprite.Draw(irr::core::vector2df(10.f, 20.f), c.colour);
        EndFrame();
        EXPECT_TRUE(Near(Pixel(10, 20), c.colour));
        EXPECT_TRUE(Near(Pixel(25, 27), c.colour));
        EXPECT_TRUE(Near(Pixel(26, 27), SColor(255, 0, 0, 0)));
        EXPECT_TRUE(Near(Pixel(25, 28), SColor(255, 0, 0, 0)));
    }
    EXPECT_TRUE(Errors().empty());
}

// Complete files of formats that store less than half a byte a pixel (ASTC
// blocks from 6x6 up, R1_UNORM's bit a pixel) or far more (four floats a
// pixel), with all eight levels of 200x120 pixels, made by make_dx10_dds.py:
// each loads as an image of its size without a picture. Each format is
// bounded by its own blocks: the same file short of its last byte, or
// claiming more pixels than it holds, is refused.
TEST_F(DdsLoaderTest, EachFormatIsBoundByItsOwnBlocks) {
    OpenDevice(64, 64);
    ASSERT_EQ(RunProgram({"python3", std::string(ORV_SOURCE_DIR) + "/tests/resources/graphics/dds/make_dx10_dds.py",
                          (m_dir / "made").string()}),
              0);
    const char* astc[] = {"4x4", "5x4", "5x5", "6x5",  "6x6",   "8x5",   "8x6",
                          "8x8", "10x5", "10x6", "10x8", "10x10", "12x10", "12x12"};
    struct TCase {
        std::string name;
        std::string format;
    };
    std::vector<TCase> cases;
    for (int i = 0; i < 14; ++i)
        cases.push_back({std::string("astc_") + astc[i], "DX10 (DXGI " + std::to_string(134 + 4 * i) + ")"});
    cases.push_back({"r1", "DX10 (DXGI 66)"});
    cases.push_back({"rgba32f", "116"});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = ReadBytes(m_dir / "made" / (c.name + ".dds"));
        ASSERT_GT(whole.size(), 148u);
        std::string big = whole;  // claims twice the width it holds
        PutU32(big, 16, 400);
        WriteBytes(m_dir / "data" / (c.name + ".dds"), whole);
        WriteBytes(m_dir / "data" / (c.name + "_cut.dds"), whole.substr(0, whole.size() - 1));
        WriteBytes(m_dir / "data" / (c.name + "_big.dds"), big);

        const std::string path = "data/" + c.name;
        irr::video::IImage* img = Orv::_LoadImage(path);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->getDimension(), irr::core::dimension2d<irr::u32>(200, 120));
        EXPECT_FALSE(HasPicture(img));
        img->drop();
        EXPECT_EQ(LogCount(false, "DDS: " + path + ".dds: format " + c.format + ", not decoded"), 1u);

        EXPECT_EQ(Orv::_LoadImageFile(path + "_cut.dds"), nullptr);
        EXPECT_EQ(LogCount(true, "DDS: " + path + "_cut.dds: level 7 of 8 runs past the end of the file"), 1u);
        EXPECT_EQ(Orv::_LoadImageFile(path + "_big.dds"), nullptr);
        EXPECT_EQ(LogCount(true, "DDS: " + path + "_big.dds: level 0 of 8 runs past the end of the file"), 1u);
    }
}
