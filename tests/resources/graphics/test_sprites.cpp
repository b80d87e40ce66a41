// Sprites drawn into real frames: position and scale, source rectangles, the
// five blending modes over a known background, blur, shared textures.
#include "GraphicsTestSupport.h"

#include <algorithm>
#include <cmath>

#include "resources/ImageLoader.h"

using namespace OrvGfxTest;
using Orv::CSpriteStandalone;
using irr::core::vector2df;
using irr::core::vector3df;

class SpriteTest : public CGraphicsTest {};

TEST_F(SpriteTest, DrawCoversPositionTimesScale) {
    OpenDevice();
    CSpriteStandalone sprite("data/red", MakeImage(128, 64, [](unsigned, unsigned) { return SColor(255, 255, 0, 0); }));
    ASSERT_TRUE(sprite.IsValid());
    // The source rectangle also sets the drawn size: 100 by 40 at scale 2 by 0.5 is 200 by 20, so
    // the sprite covers columns 10 to 209 and rows 20 to 39. The position itself is not scaled.
    sprite.SetSourceRect(0, 0, 100, 40);
    BeginFrame(SColor(255, 0, 0, 0));
    sprite.Draw(vector2df(10.f, 20.f), SColor(0xFFFFFFFF), vector2df(2.f, 0.5f));
    EndFrame();
    // The four corner pixels that must still be covered, and one inside.
    for (auto [x, y] : {std::pair{10, 20}, {209, 20}, {10, 39}, {209, 39}, {100, 30}})
        EXPECT_TRUE(Near(Pixel(x, y), SColor(255, 255, 0, 0))) << x << "," << y;
    // One pixel beyond each of the four edges, where the cleared frame must show.
    for (auto [x, y] : {std::pair{9, 20}, {210, 20}, {100, 19}, {100, 40}})
        EXPECT_TRUE(Near(Pixel(x, y), SColor(255, 0, 0, 0))) << x << "," << y;
}

TEST_F(SpriteTest, SourceRectSelectsTheRightHalf) {
    OpenDevice();
    CSpriteStandalone sprite("data/halves", MakeImage(256, 128, [](unsigned x, unsigned) {
                                 return x < 128 ? SColor(255, 255, 0, 0) : SColor(255, 0, 255, 0);
                             }));
    // Texture coordinates are the rectangle divided by the picture's size: 128 / 256 gives 0.5 for
    // both start and width, and 128 / 128 gives the full height.
    sprite.SetSourceRect(128, 0, 128, 128);
    EXPECT_FLOAT_EQ(sprite.GetU(), 0.5f);
    EXPECT_FLOAT_EQ(sprite.GetV(), 0.f);
    EXPECT_FLOAT_EQ(sprite.GetUWidth(), 0.5f);
    EXPECT_FLOAT_EQ(sprite.GetVHeight(), 1.f);
    BeginFrame(SColor(255, 0, 0, 0));
    sprite.Draw(vector2df(0.f, 0.f), SColor(0xFFFFFFFF));
    EndFrame();
    EXPECT_TRUE(Near(Pixel(2, 2), SColor(255, 0, 255, 0)));
    EXPECT_TRUE(Near(Pixel(125, 125), SColor(255, 0, 255, 0)));
    // The region is drawn 128 wide, not at the picture's 256, so column 130 is already background.
    EXPECT_TRUE(Near(Pixel(130, 10), SColor(255, 0, 0, 0)));
}

TEST_F(SpriteTest, BlendingModesOverAKnownBackground) {
    OpenDevice();
    // Left half alpha 128, right half alpha 1 (below the alpha-test reference).
    auto texel = [](unsigned x, unsigned) { return SColor(x < 32 ? 128 : 1, 200, 50, 0); };
    const SColor bg(255, 100, 100, 100);
    // Expected results over a background of 100. NORMAL mixes by alpha: 200 and 100 at one half
    // give 150. LIGHTEN adds the source times its alpha: 100 + 100 = 200, and at alpha 1 it still
    // adds about 1. DARKEN multiplies the two colours and ignores alpha: 100 * 200 / 255 = 78 in
    // both halves. BLEND_OPAQUE copies the source. NORMAL and BLEND_ALPHA_TEST drop the right
    // half, so the background stays.
    const struct {
        int mode;
        SColor left;
        SColor right;
    } cases[] = {
        {Orv::NORMAL, SColor(255, 150, 75, 50), bg},
        {Orv::LIGHTEN, SColor(255, 200, 125, 100), SColor(255, 101, 100, 100)},
        {Orv::DARKEN, SColor(255, 78, 20, 0), SColor(255, 78, 20, 0)},
        {Orv::BLEND_OPAQUE, SColor(255, 200, 50, 0), SColor(255, 200, 50, 0)},
        {Orv::BLEND_ALPHA_TEST, SColor(255, 150, 75, 50), bg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CSpriteStandalone sprite("data/blend", MakeImage(64, 64, texel));
        sprite.SetBlending(c.mode);
        sprite.SetBilinearFilter(false);
        BeginFrame(bg);
        sprite.Draw(vector2df(0.f, 0.f), SColor(0xFFFFFFFF));
        EndFrame();
        // The tolerance of 4 leaves room for rounding in the blend, yet is far smaller than the
        // differences between the modes in the left half, apart from NORMAL and BLEND_ALPHA_TEST,
        // which look the same here.
        EXPECT_TRUE(Near(Pixel(10, 10), c.left, 4));
        EXPECT_TRUE(Near(Pixel(50, 10), c.right, 4));
    }
    CSpriteStandalone probe("data/probe", MakeImage(4, 4, texel));
    probe.SetBlending(Orv::BLEND_ALPHA_TEST);
    EXPECT_EQ(probe.GetMaterial().MaterialType, irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    // The reference lies just above an alpha of 1 / 255, which is why the right half vanished in
    // this mode.
    EXPECT_FLOAT_EQ(probe.GetMaterial().MaterialTypeParam, 2.f / 255.f);
    probe.SetBlending(Orv::NORMAL);
    uint32_t bits;
    // In these modes the float parameter carries packed bits, not a number. Copying the bytes
    // keeps the pattern, where a conversion to an integer would destroy it. The three patterns
    // differ only in their low byte.
    std::memcpy(&bits, &probe.GetMaterial().MaterialTypeParam, 4);
    EXPECT_EQ(bits, 0x3167u);
    probe.SetBlending(Orv::LIGHTEN);
    std::memcpy(&bits, &probe.GetMaterial().MaterialTypeParam, 4);
    EXPECT_EQ(bits, 0x3161u);
    probe.SetBlending(Orv::DARKEN);
    std::memcpy(&bits, &probe.GetMaterial().MaterialTypeParam, 4);
    EXPECT_EQ(bits, 0x3104u);
}

TEST(GaussianKernel, WeightsSpanThreeDeviations) {
    double w[5];
    // A radius of 2 gives five weights, with the outermost at three standard deviations. One step
    // is therefore 1.5 deviations, and the weights are divided by their sum: about 0.598 in the
    // middle, 0.194 beside it and 0.007 at the ends.
    Orv::BuildGaussianKernel(2, w);
    const double e = std::exp(-0.5 * 1.5 * 1.5), f = std::exp(-0.5 * 9.0), sum = 1.0 + 2 * e + 2 * f;
    EXPECT_NEAR(w[2], 1.0 / sum, 1e-12);
    EXPECT_NEAR(w[1], e / sum, 1e-12);
    EXPECT_NEAR(w[0], f / sum, 1e-12);
    EXPECT_DOUBLE_EQ(w[0], w[4]);
    // Kernel too wide for the picture, or nothing to blur.
    uint8_t px[4 * 4 * 4] = {};
    EXPECT_FALSE(Orv::GaussianBlur(px, nullptr, 4, 4, 4, 9));
    EXPECT_FALSE(Orv::GaussianBlur(nullptr, nullptr, 4, 4, 4, 3));
    EXPECT_FALSE(Orv::GaussianBlur(px, nullptr, 0, 4, 4, 3));
}

TEST_F(SpriteTest, BlurredSpriteSpreadsAStripe) {
    OpenDevice();
    // The stripe is one column wide and the same in every row, so blurring down the columns
    // changes nothing and each output column shows one kernel weight.
    CSpriteStandalone sprite("data/stripe", MakeImage(32, 32, [](unsigned x, unsigned) {
                                 return x == 16 ? SColor(255, 255, 255, 255) : SColor(255, 0, 0, 0);
                             }));
    Orv::TSpritePtr blurred = sprite.CreateBlurred(4);  // raised to 5 weights
    ASSERT_TRUE(blurred);
    ASSERT_TRUE(blurred->IsValid());
    EXPECT_EQ(blurred->GetWidth(), 32u);
    blurred->SetBlending(Orv::BLEND_OPAQUE);
    blurred->SetBilinearFilter(false);
    // The frame is blue, so that a blurred sprite that was not drawn cannot pass for its own black
    // parts.
    BeginFrame(SColor(255, 0, 0, 255));
    blurred->Draw(vector2df(0.f, 0.f), SColor(0xFFFFFFFF));
    EndFrame();
    // The middle weight times 255 is 153; the columns beside the stripe get 50 and the next ones
    // 2.
    EXPECT_TRUE(Near(Pixel(16, 10), SColor(255, 153, 153, 153), 2));
    EXPECT_TRUE(Near(Pixel(15, 10), SColor(255, 50, 50, 50), 2));
    EXPECT_TRUE(Near(Pixel(17, 20), SColor(255, 50, 50, 50), 2));
    EXPECT_TRUE(Near(Pixel(14, 10), SColor(255, 2, 2, 2), 2));
    EXPECT_TRUE(Near(Pixel(5, 5), SColor(255, 0, 0, 0), 1));

    CSpriteStandalone narrow("data/narrow", MakeImage(4, 4, [](unsigned, unsigned) { return SColor(0xFFFFFFFF); }));
    // Nine weights do not fit across a picture of 4 by 4, so no sprite comes back.
    EXPECT_FALSE(narrow.CreateBlurred(9));
}

TEST_F(SpriteTest, SpritesOfOneNameShareATexture) {
    OpenDevice();
    // On the heap, so that it can be deleted while the second sprite still uses the texture both
    // found under the one name.
    auto* first = new CSpriteStandalone("VideoPlayer_Frame", "frame", 64, 64);
    CSpriteStandalone second("VideoPlayer_Frame", "frame", 64, 64);
    ASSERT_TRUE(first->IsValid());
    EXPECT_EQ(first->GetTexture(), second.GetTexture());
    EXPECT_EQ(second.GetWidth(), 64u);
    auto* texels = static_cast<uint32_t*>(second.GetTexture()->lock());
    ASSERT_NE(texels, nullptr);
    // Writes the texture as one run of 32-bit texels, which holds only while a row has no padding
    // behind its 64 texels.
    for (int i = 0; i < 64 * 64; ++i)
        texels[i] = 0xFF00FF00u;
    second.GetTexture()->unlock();
    // The texture must outlive this sprite, together with the texels written through the other
    // one.
    delete first;
    second.SetSourceRect(0, 0, 64, 64);
    BeginFrame(SColor(255, 0, 0, 0));
    second.Draw(vector2df(8.f, 8.f), SColor(0xFFFFFFFF));
    EndFrame();
    EXPECT_TRUE(Near(Pixel(40, 40), SColor(255, 0, 255, 0)));
}

TEST_F(SpriteTest, InvalidSpriteDrawsItsQuadWithoutATexture) {
    OpenDevice();
    // The path has no extension, so the loader looks for a PNG and a JPG before it gives up and
    // logs the error checked at the end.
    CSpriteStandalone sprite("CreateStandalone_Spr", Orv::TPathTemplate("data/missing"));
    EXPECT_FALSE(sprite.IsValid());
    EXPECT_EQ(sprite.GetWidth(), 0u);
    sprite.SetSourceRect(0, 0, 20, 20);
    // With no picture the size is 0, and setting a rectangle must give a width of 0 in texture
    // space, not the result of a division by zero.
    EXPECT_FLOAT_EQ(sprite.GetUWidth(), 0.f);
    EXPECT_FALSE(sprite.CreateBlurred(3));
    BeginFrame(SColor(255, 10, 20, 30));
    // The depth of 500 has to lie within the projection's near and far planes, or the quad would
    // be clipped away.
    sprite.DrawQuad(SColor(255, 200, 100, 50), vector3df(0.f, 0.f, 500.f), vector3df(20.f, 0.f, 500.f),
                    vector3df(20.f, 20.f, 500.f), vector3df(0.f, 20.f, 500.f));
    EndFrame();
    // The quad in its vertex colour; outside it the cleared frame.
    EXPECT_TRUE(Near(Pixel(5, 5), SColor(255, 200, 100, 50), 2));
    EXPECT_TRUE(Near(Pixel(30, 30), SColor(255, 10, 20, 30), 1));
    EXPECT_TRUE(LogHas(true, "_LoadImage: PNG and JPG versions not found: data/missing"));
}

TEST_F(SpriteTest, PathSpriteSavesItsPicture) {
    OpenDevice();
    SaveHalves("data/pic.png");
    CSpriteStandalone sprite("CreateStandalone_Spr", Orv::TPathTemplate("data/pic"));
    ASSERT_TRUE(sprite.IsValid());
    // The sprite's name is the picture path, not the first constructor argument.
    EXPECT_EQ(sprite.GetName().GetString(), "data/pic");
    EXPECT_EQ(sprite.GetWidth(), 16u);
    EXPECT_EQ(sprite.GetHeight(), 8u);
    const fs::path out = m_dir / "saved.bmp";
    ASSERT_TRUE(sprite.SaveToFile(out.string()));
    irr::video::IImage* back = driver()->createImageFromFile(irr::io::path(out.c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(Near(back->getPixel(1, 1), SColor(255, 255, 0, 0)));
    EXPECT_TRUE(Near(back->getPixel(12, 6), SColor(255, 0, 0, 255)));
    // The image read back belongs to this test and has to be dropped here.
    back->drop();
}

// A picture shown texel for pixel draws exactly the pixels of bilinear
// sampling; scaled, rotated, sub-pixel and stretched pictures are sampled
// bilinearly, which there gives other pixels than nearest sampling would.
class TexelForPixelTest : public SpriteTest {
protected:
    // Corners run from the top left to the top right, bottom right and bottom left. Texture
    // coordinates and triangle indices in this fixture count on that order.
    struct TQuad {
        vector3df corners[4];
    };
    // The sprite's picture at (x, y), scaled by s and turned by degrees
    // about its top-left corner, as the sprite's own Draw lays it out.
    static TQuad Place(float x, float y, float w, float h, float s, float degrees) {
        const float r = degrees * 3.14159265f / 180.f, c = std::cos(r), n = std::sin(r);
        // Offsets from the top-left corner before turning. Since the first offset is 0, the
        // rotation leaves that corner at (x, y). A picture of 64 by 32 at scale 1.5 and 0 degrees
        // reaches 96 to the right and 48 down.
        const float px[4] = {0.f, w * s, w * s, 0.f}, py[4] = {0.f, 0.f, h * s, h * s};
        TQuad q;
        for (int i = 0; i < 4; ++i)
            q.corners[i] = vector3df(x + px[i] * c - py[i] * n, y + px[i] * n + py[i] * c, 500.f);
        return q;
    }
    // The quad drawn straight through the driver with the sprite's material
    // and the given sampling.
    void DrawRaw(CSpriteStandalone& sprite, const TQuad& q, bool bilinear) {
        irr::video::S3DVertex2TCoords v[4];
        // One pair per corner in the order of TQuad, taken from the sprite's source rectangle, so
        // a region is sampled as a region.
        const vector2df uv[4] = {{sprite.GetU(), sprite.GetV()},
                                 {sprite.GetU() + sprite.GetUWidth(), sprite.GetV()},
                                 {sprite.GetU() + sprite.GetUWidth(), sprite.GetV() + sprite.GetVHeight()},
                                 {sprite.GetU(), sprite.GetV() + sprite.GetVHeight()}};
        for (int i = 0; i < 4; ++i) {
            v[i].Pos = q.corners[i];
            v[i].Color = SColor(0xFFFFFFFF);
            v[i].TCoords = uv[i];
        }
        // A copy, so the forced sampling never reaches the sprite's own material.
        irr::video::SMaterial m = sprite.GetMaterial();
        m.TextureLayer[0].BilinearFilter = bilinear;
        driver()->setMaterial(m);
        // The quad as two triangles that share the diagonal from top left to bottom right.
        const irr::u16 indices[6] = {0, 1, 2, 0, 2, 3};
        driver()->drawIndexedTriangleList(v, 4, indices, 2);
    }
    // Starts a frame with the test projection, or with the game's: a centred
    // orthographic projection with y down and the view moved by half a screen.
    void Begin(bool gameProjection) {
        // Comes first because the transforms set below have to replace those the frame starts
        // with.
        BeginFrame(SColor(255, 0, 0, 0));
        if (!gameProjection)
            return;
        const irr::core::dimension2d<irr::u32> s = driver()->getScreenSize();
        irr::core::matrix4 proj, view;
        // The negative height turns y downwards. With the view shift, on a screen of 300 by 200,
        // pixel (37, 21) becomes (-113, -79), which projects to about (-0.75, 0.79), near the top
        // left.
        proj.buildProjectionMatrixOrthoLH(float(s.Width), -float(s.Height), 0.1f, 1000.f);
        view.setTranslation(vector3df(-0.5f * float(s.Width), -0.5f * float(s.Height), 0.f));
        driver()->setTransform(irr::video::ETS_PROJECTION, proj);
        driver()->setTransform(irr::video::ETS_VIEW, view);
    }
    // Closes the frame and returns a copy of its pixels, so the next frame does not overwrite what
    // is to be compared.
    std::vector<uint8_t> Frame() {
        EndFrame();
        return m_frame.rgba;
    }
};

TEST_F(TexelForPixelTest, OnlyTexelForPixelDrawsSkipBilinearAndThePixelsStayTheSame) {
    OpenDevice(300, 200);  // sizes whose projections do not divide exactly
    // A fixed seed gives the same pictures on each run. Noise makes neighbouring texels differ,
    // without which nearest and bilinear sampling could agree even where the texels are not on the
    // pixels.
    uint32_t seed = 12345;
    auto noise = [&seed](unsigned, unsigned) {
        seed = seed * 1664525u + 1013904223u;
        return SColor(255, (seed >> 8) & 255, (seed >> 16) & 255, (seed >> 24) & 255);
    };
    CSpriteStandalone square("data/noise", MakeImage(64, 32, noise));
    // Without non-power-of-two textures the picture is stretched into 128x64.
    CSpriteStandalone odd("data/odd", MakeImage(100, 60, noise));
    // Whether the driver kept the odd size decides the expectation of the last case: a stretched
    // picture no longer has one texel for each pixel.
    const bool oddAsItIs = odd.GetTexture()->getSize() == irr::core::dimension2d<irr::u32>(100, 60);
    CSpriteStandalone region("data/region", MakeImage(64, 64, noise));
    region.SetSourceRect(16, 8, 40, 48);

    // The first four cases sit on whole pixels at scale 1 without rotation, whatever region or
    // screen edge is involved. Each of the next five breaks one of these conditions.
    const struct {
        const char* what;
        CSpriteStandalone* sprite;
        float x, y, scale, degrees;
        bool texelForPixel;
    } cases[] = {
        {"whole pixels", &square, 37.f, 21.f, 1.f, 0.f, true},
        {"at the origin", &square, 0.f, 0.f, 1.f, 0.f, true},
        {"a region of the texture", &region, 201.f, 133.f, 1.f, 0.f, true},
        {"partly off screen", &square, -20.f, 180.f, 1.f, 0.f, true},
        {"quarter-pixel position", &square, 37.25f, 21.f, 1.f, 0.f, false},
        {"half-pixel position", &square, 37.f, 21.5f, 1.f, 0.f, false},
        {"scaled", &square, 37.f, 21.f, 1.5f, 0.f, false},
        {"shrunk", &square, 37.f, 21.f, 0.75f, 0.f, false},
        {"rotated", &square, 60.f, 21.f, 1.f, 10.f, false},
        {"picture of odd size", &odd, 37.f, 21.f, 1.f, 0.f, oddAsItIs},
    };
    Begin(false);
    // A frame with nothing drawn, to tell later that a sprite did leave pixels.
    const std::vector<uint8_t> blank = Frame();
    for (bool game : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (game ? ", game projection" : ", test projection"));
            CSpriteStandalone& sprite = *c.sprite;
            const TQuad q = Place(c.x, c.y, float(sprite.GetPixelWidth()), float(sprite.GetPixelHeight()),
                                  c.scale, c.degrees);

            Begin(game);
            // Only positions and texture coordinates are filled in; these and the texture's size
            // are what the answer depends on, under the transforms Begin has just set.
            irr::video::S3DVertex2TCoords v[4];
            for (int i = 0; i < 4; ++i) {
                v[i].Pos = q.corners[i];
                v[i].TCoords = vector2df(i == 1 || i == 2 ? sprite.GetU() + sprite.GetUWidth() : sprite.GetU(),
                                         i >= 2 ? sprite.GetV() + sprite.GetVHeight() : sprite.GetV());
            }
            EXPECT_EQ(Orv::MapsTexelsOntoPixels(driver(), sprite.GetTexture()->getSize(), v, 4), c.texelForPixel);
            sprite.SetBilinearFilter(true);
            sprite.DrawQuad(SColor(0xFFFFFFFF), q.corners[0], q.corners[1], q.corners[2], q.corners[3]);
            const std::vector<uint8_t> drawn = Frame();
            EXPECT_TRUE(sprite.GetMaterial().TextureLayer[0].BilinearFilter);  // the sprite's setting stays

            // The same quad is drawn twice more, each time in a frame begun the same way, so that
            // the sampling is the only difference between the three pictures.
            Begin(game);
            DrawRaw(sprite, q, true);
            const std::vector<uint8_t> bilinear = Frame();
            Begin(game);
            DrawRaw(sprite, q, false);
            const std::vector<uint8_t> nearest = Frame();

            // Compared as a plain truth value, so a failure prints this message and not two lists
            // of 240000 bytes.
            EXPECT_TRUE(drawn == bilinear) << "the sprite's pixels differ from bilinear sampling";
            // Something was drawn, and only where nearest sampling agrees is
            // the texel-for-pixel answer allowed.
            EXPECT_TRUE(drawn != blank);
            // Checks both directions: the samplings must agree where the answer is yes and must
            // really differ where it is no, or a case would prove nothing.
            EXPECT_EQ(bilinear == nearest, c.texelForPixel);
        }
    }
}

// Sprites of one picture path hold one texture; a copy of such a sprite (the
// taken object's flight) is one more holder, and a blurred sprite, though it
// carries the picture's name, has a texture of its own. The texture leaves
// the driver with its last holder, whichever that is.
TEST_F(SpriteTest, SpritesOfOnePicturePathShareOneTexture) {
    OpenDevice(64, 64);
    SaveHalves("data/pic/halves.png");
    const Orv::TPathTemplate path("data/pic/halves.png");
    // Counts the driver's textures that carry the picture's path as their name. The blurred
    // sprite's texture is counted too, as it has the same name.
    auto named = [&] {
        int n = 0;
        for (irr::u32 i = 0; i < driver()->getTextureCount(); ++i)
            if (path.GetString() == driver()->getTextureByIndex(i)->getName().getPath().c_str())
                ++n;
        return n;
    };
    auto first = std::make_unique<CSpriteStandalone>("first", path);
    ASSERT_TRUE(first->IsValid());
    // The region belongs to the sprite and not to the shared texture; the second sprite below must
    // not see it.
    first->SetSourceRect(8, 0, 8, 8);
    auto second = std::make_unique<CSpriteStandalone>("second", path);
    ASSERT_TRUE(second->IsValid());
    EXPECT_EQ(second->GetTexture(), first->GetTexture());
    EXPECT_EQ(second->GetName().GetString(), path.GetString());
    // Its own region: the whole picture, whatever the other sprite chose.
    EXPECT_EQ(second->GetWidth(), 16u);
    EXPECT_EQ(second->GetPixelWidth(), 16);
    EXPECT_FLOAT_EQ(second->GetUWidth(), 1.f);
    EXPECT_EQ(named(), 1);

    Orv::TSpritePtr blurred = first->CreateBlurred(3);
    ASSERT_TRUE(blurred);
    // Asking for the blurred sprite's texture comes before the count, so the texture is there to
    // be counted.
    EXPECT_NE(blurred->GetTexture(), first->GetTexture());
    EXPECT_EQ(named(), 2);
    blurred.reset();
    EXPECT_EQ(named(), 1);

    // Copied from the second sprite, which has the whole picture as its region; both halves are
    // checked in the drawing below.
    auto copy = std::make_unique<CSpriteStandalone>("copy", *second);
    first.reset();
    second.reset();
    EXPECT_EQ(named(), 1);
    copy->SetBilinearFilter(false);
    BeginFrame(SColor(255, 0, 0, 0));
    copy->Draw(vector2df(0.f, 0.f), SColor(0xFFFFFFFF));
    EndFrame();
    EXPECT_TRUE(Near(Pixel(2, 2), SColor(255, 255, 0, 0)));
    EXPECT_TRUE(Near(Pixel(12, 2), SColor(255, 0, 0, 255)));
    copy.reset();
    // The copy was the last holder, so the driver has no texture of this name left.
    EXPECT_EQ(named(), 0);

    // Made again once none is left: decoded anew, for its first draw.
    CSpriteStandalone again("again", path);
    EXPECT_TRUE(again.IsValid());
    // A sprite is valid before its texture exists. The first request for the texture creates it,
    // and the count goes from 0 to 1.
    EXPECT_EQ(named(), 0);
    EXPECT_NE(again.GetTexture(), nullptr);
    EXPECT_EQ(named(), 1);
}
