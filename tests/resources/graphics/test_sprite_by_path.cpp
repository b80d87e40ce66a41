// Sprites made from the texture lists' path index.
#include "GraphicsTestSupport.h"

#include "data/GameData.h"
#include "resources/ImageLoader.h"
#include "resources/TextureInfo.h"

using namespace OrvGfxTest;

class SpriteByPathTest : public CGraphicsTest {};

TEST_F(SpriteByPathTest, LooksThePathUpIgnoringCase) {
    OpenDevice(64, 64);
    irr::video::IImage* img = MakeImage(16, 16, [](unsigned, unsigned) { return SColor(255, 0, 255, 0); });
    SaveImage(img, "data/locations/a/b/tex/rock.png");
    SaveImage(img, "data/locations/a/items/tex/key.png");
    img->drop();
    Orv::CGameData data;
    m_app.gameData = &data;

    Orv::TTextureInfoPtr rock(new Orv::CTextureInfo(Orv::TPathTemplate("data/locations/a/b/tex")));
    rock->file = "rock.png";
    // The picture is 16 wide but the texture info says 8, and the sprite's pixel width below
    // follows the info.
    rock->rawsz = Generated::TSize(8, 16);
    rock->uid.a = 1;
    data.m_sceneTextures.Set(rock->uid, rock);
    Orv::TTextureInfoPtr key(new Orv::CTextureInfo(Orv::TPathTemplate("data/locations/a/items/tex")));
    key->file = "key.png";
    key->uid.a = 2;
    data.m_itemTextures.Set(key->uid, key);

    // Folder and file name both differ in case from the registered ones. The index key is the
    // info's folder joined with its file.
    auto sprite = Orv::CreateSpriteByPath(data.m_sceneTextures, "DATA/Locations/A/b/tex/ROCK.png");
    ASSERT_TRUE(sprite);
    EXPECT_TRUE(sprite->IsValid());
    EXPECT_EQ(sprite->GetPixelWidth(), 8);
    EXPECT_FALSE(Orv::CreateSpriteByPath(data.m_sceneTextures, "data/locations/a/b/tex/other.png"));
    // The picture exists on disk and in the other list, but a lookup sees only the list it is
    // given.
    EXPECT_FALSE(Orv::CreateSpriteByPath(data.m_sceneTextures, "data/locations/a/items/tex/key.png"));  // not a scene texture
    EXPECT_TRUE(Orv::CreateSpriteByPath(data.m_itemTextures, "data/locations/a/items/tex/KEY.png"));
    sprite.reset();
    // The game data is a local of this test, so the application must let go of it before it is
    // destroyed.
    m_app.gameData = nullptr;
}
