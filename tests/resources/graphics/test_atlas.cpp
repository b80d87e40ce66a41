// Atlases: power-of-two sizes, the split-tree packer, the replicated border,
// finalising, and sprites that outlive their atlas.
#include "GraphicsTestSupport.h"

#include "resources/TextureAtlas.h"

using namespace OrvGfxTest;
using Orv::CTextureAtlas;

TEST(AtlasPacker, PowerOfTwoRounding) {
    // Zero stays zero, an exact power is kept, and one more than a power goes to the next: 512
    // stays 512, 513 gives 1024.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {200, 256},
                                                   {300, 512}, {512, 512}, {513, 1024}};
    for (auto [in, out] : cases)
        EXPECT_EQ(Orv::RoundUpPowerOfTwo(in), out) << in;
}

TEST(AtlasPacker, SplitsTopLeftFirst) {
    CTextureAtlas::Node_t root(0, 0, 256, 256, 0);
    // 100x50 with its frame needs 102x52: leftover height 204 is not smaller
    // than leftover width 154, so the root splits one above the other.
    CTextureAtlas::Node_t* n = root.Insert(102, 52, 1);
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(root.first && root.second);
    EXPECT_EQ(root.first->width, 256u);
    EXPECT_EQ(root.first->height, 52u);
    // The two halves must cover the root without a gap: 52 + 204 = 256 in height here, 102 + 154 =
    // 256 in width below.
    EXPECT_EQ(root.second->y, 52);
    EXPECT_EQ(root.second->height, 204u);
    // The top strip then splits side by side.
    ASSERT_TRUE(root.first->first);
    EXPECT_EQ(root.first->first.get(), n);
    EXPECT_EQ(root.first->second->x, 102);
    EXPECT_EQ(root.first->second->width, 154u);
    EXPECT_EQ(n->x, 0);
    EXPECT_EQ(n->y, 0);
    EXPECT_EQ(n->width, 102u);
    EXPECT_EQ(n->height, 52u);
    EXPECT_EQ(n->border, 1u);
    // Occupied leaves are skipped; the next picture goes beside the first.
    n->occupant.reset(new Orv::CAtlasSprite(nullptr, 0, 0, 102, 52, 1));
    // The rest of the top strip is 154x52, so a 50x52 request fits its height exactly and lands at
    // x = 102 instead of in the lower part.
    CTextureAtlas::Node_t* m = root.Insert(50, 52, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->x, 102);
    EXPECT_EQ(m->y, 0);
    // Too large either way.
    EXPECT_EQ(root.Insert(257, 10, 1), nullptr);
    EXPECT_EQ(root.Insert(10, 257, 1), nullptr);
}

class AtlasTest : public CGraphicsTest {};

TEST_F(AtlasTest, SizesAndPictureFromImage) {
    OpenDevice();
    // Both sides are rounded up separately: 300 to 512 and 200 to 256.
    CTextureAtlas a("a", 300, 200, 0);
    EXPECT_EQ(a.GetWidth(), 512u);
    EXPECT_EQ(a.GetHeight(), 256u);
    irr::video::IImage* page = MakeImage(256, 256, [](unsigned, unsigned) { return SColor(0xFFFFFFFF); });
    // The size passed in acts as a minimum: the 256x256 page still gets a 512 wide atlas, while
    // the 1024x512 image below widens its atlas to 1024.
    std::unique_ptr<CTextureAtlas> b(CTextureAtlas::CreateFromImage("$font", page, 512, 512, 0));
    page->drop();
    EXPECT_EQ(b->GetWidth(), 512u);
    EXPECT_TRUE(b->IsOpen());
    irr::video::IImage* wide = MakeImage(1024, 512, [](unsigned, unsigned) { return SColor(0xFFFFFFFF); });
    std::unique_ptr<CTextureAtlas> c(CTextureAtlas::CreateFromImage("$font", wide, 512, 512, 0));
    wide->drop();
    EXPECT_EQ(c->GetWidth(), 1024u);
    EXPECT_EQ(c->GetHeight(), 512u);
    b->FinalizeWriting();
    // A repeated call must have no further effect; the single log line expected below shows that
    // the second one did no work.
    b->FinalizeWriting();
    EXPECT_EQ(LogCount(false, "TEX-DEBUG: Atlas.FinalizeWriting $font"), 1u);
    EXPECT_TRUE(LogHas(false, "TEX-DEBUG: Atlas.OpenForWrite $font"));
}

TEST_F(AtlasTest, AddedPictureSitsInAFrameOfItsEdges) {
    OpenDevice();
    CTextureAtlas atlas("pack", 256, 256, 0);
    // 100x50: left half red, right half green, last row blue.
    irr::video::IImage* img = MakeImage(100, 50, [](unsigned x, unsigned y) {
        // The row test comes first, so the blue last row runs under both halves, and the frame
        // below the picture must be blue over its full width.
        return y == 49 ? SColor(255, 0, 0, 255) : x < 50 ? SColor(255, 255, 0, 0) : SColor(255, 0, 255, 0);
    });
    auto sprite = atlas.AddImage(img);
    img->drop();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->GetPixelWidth(), 100);
    EXPECT_EQ(sprite->GetPixelHeight(), 50);
    // The sprite's place leaves out the frame: the block starts at (0, 0), the picture one pixel
    // further in, hence 1/256. Its pixel size likewise stays 100x50, not 102x52.
    EXPECT_FLOAT_EQ(sprite->GetU(), 1.f / 256.f);
    EXPECT_FLOAT_EQ(sprite->GetV(), 1.f / 256.f);
    irr::video::IImage* pixels = atlas.GetImage();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->getPixel(0, 0).color, 0xFFFF0000u);    // corner: top-left pixel
    EXPECT_EQ(pixels->getPixel(101, 0).color, 0xFF00FF00u);  // corner: top-right pixel
    // The picture fills rows 1 to 50, so row 51 is the frame and repeats picture row 49. In the
    // same way column 101 repeats column 99.
    EXPECT_EQ(pixels->getPixel(30, 51).color, 0xFF0000FFu);  // bottom frame: last row
    EXPECT_EQ(pixels->getPixel(0, 20).color, 0xFFFF0000u);   // left frame
    EXPECT_EQ(pixels->getPixel(101, 20).color, 0xFF00FF00u); // right frame
    EXPECT_EQ(pixels->getPixel(1, 1).color, 0xFFFF0000u);    // the picture itself at (1, 1)

    // Drawn at 2x with bilinear filtering, the edges never pick up a neighbour.
    irr::video::IImage* other = MakeImage(20, 20, [](unsigned, unsigned) { return SColor(255, 255, 255, 0); });
    auto beside = atlas.AddImage(other);
    other->drop();
    ASSERT_TRUE(beside);
    EXPECT_TRUE(atlas.IsOpen());
    BeginFrame(SColor(255, 0, 0, 0));
    sprite->Draw(irr::core::vector2df(0.f, 0.f), SColor(0xFFFFFFFF), irr::core::vector2df(2.f, 2.f));
    EndFrame();
    // Drawing closed the atlas, which was still open after the second AddImage.
    EXPECT_FALSE(atlas.IsOpen());
    EXPECT_TRUE(Near(Pixel(1, 1), SColor(255, 255, 0, 0)));
    EXPECT_TRUE(Near(Pixel(198, 1), SColor(255, 0, 255, 0)));
    EXPECT_TRUE(Near(Pixel(198, 50), SColor(255, 0, 255, 0)));
    // At 2x the picture covers 200x100 pixels. Row 99 samples at 49.75, between the last picture
    // row and the frame below it; both are blue, so the blend stays blue. Column 201 lies outside
    // and keeps the background.
    EXPECT_TRUE(Near(Pixel(60, 99), SColor(255, 0, 0, 255), 6));
    EXPECT_TRUE(Near(Pixel(201, 50), SColor(255, 0, 0, 0)));

    // A picture larger than the atlas minus its frame does not fit.
    irr::video::IImage* big = MakeImage(255, 10, [](unsigned, unsigned) { return SColor(0xFFFFFFFF); });
    // With one frame pixel on each side the width is 255 + 2 = 257, one more than the atlas has.
    EXPECT_FALSE(atlas.AddImage(big));
    big->drop();
}

TEST_F(AtlasTest, SpritesOutliveTheirAtlasAsInvalid) {
    OpenDevice();
    // Declared outside the block so that this reference keeps the sprite alive after the atlas is
    // destroyed at the closing brace.
    boost::shared_ptr<Orv::CAtlasSprite> sprite;
    {
        CTextureAtlas atlas("gone", 64, 64, 0);
        irr::video::IImage* img = MakeImage(8, 8, [](unsigned, unsigned) { return SColor(0xFFFFFFFF); });
        sprite = atlas.AddImage(img);
        img->drop();
        ASSERT_TRUE(sprite && sprite->IsValid());
    }
    EXPECT_FALSE(sprite->IsValid());
    EXPECT_EQ(sprite->GetTexture(), nullptr);
    BeginFrame(SColor(255, 0, 0, 0));
    // Drawing an invalid sprite must be harmless and leave the frame as it was cleared.
    sprite->Draw(irr::core::vector2df(0.f, 0.f), SColor(0xFFFFFFFF));
    EndFrame();
    EXPECT_TRUE(Near(Pixel(2, 2), SColor(255, 0, 0, 0)));
}

TEST_F(AtlasTest, SetAddsPagesAndBindsSprites) {
    OpenDevice();
    irr::video::IImage* img = MakeImage(32, 32, [](unsigned, unsigned) { return SColor(255, 0, 0, 255); });
    SaveImage(img, "data/fonts/page_0.png");
    img->drop();
    Orv::CTextureAtlasSet set("$PARTICLES", 1024, 512, 0);
    // The name has no extension, yet the saved PNG is found. The result is the index of the new
    // page; a missing file gives -1 and adds no page, so the count stays 1.
    EXPECT_EQ(set.AddAtlasFromFile("data/fonts/page_0"), 0);
    EXPECT_EQ(set.AddAtlasFromFile("data/fonts/absent"), -1);
    EXPECT_EQ(set.GetCount(), 1u);
    EXPECT_EQ(set.GetAtlas(0)->GetWidth(), 1024u);
    set.FinalizeAll();
    // The glyph starts without an atlas and with an empty rectangle; it needs both the binding and
    // the source rectangle before it can be drawn.
    Orv::CAtlasSprite glyph(nullptr, 0, 0, 0, 0, 0);
    set.BindSprite(glyph, 0);
    glyph.SetSourceRect(0, 0, 32, 32);
    ASSERT_TRUE(glyph.IsValid());
    BeginFrame(SColor(255, 0, 0, 0));
    glyph.Draw(irr::core::vector2df(4.f, 4.f), SColor(0xFFFFFFFF));
    EndFrame();
    EXPECT_TRUE(Near(Pixel(20, 20), SColor(255, 0, 0, 255)));
    // The set holds only page 0, so index 3 has to detach the glyph rather than leave it on its
    // former page.
    set.BindSprite(glyph, 3);
    EXPECT_FALSE(glyph.IsValid());
}
