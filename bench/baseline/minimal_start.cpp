// The floor for start-up and memory: a program that does only what the game
// cannot do without, creating the Irrlicht OpenGL window the game creates and
// starting the embedded Python interpreter, then drawing black frames until
// its window is closed, when it finalises Python. tools/bench.sh runs it
// beside the game and compares the two.
//
// It prints "First frame drawn" once its first frame is on screen.
//
// With --textured every frame also draws one picture over the whole window,
// made into a texture with the game's texture settings: what any program
// pays to show a picture at all with the software rasteriser (the texture
// and the driver's copy of its pixels, the shader compiler's code and the
// compiled shaders). tools/bench.sh compares the game's start-up and memory
// with this floor. --size WIDTHxHEIGHT sets the window (default 1366x768,
// the game's window). --pointer also draws a 32x32 picture in the middle of
// the window, as the game draws its pointer: a texture whose sides are
// powers of two, for which the software rasteriser compiles programs of
// their own. --game-kinds draws, in place of those, the kinds of picture
// the game's first frame draws, in the material the game draws them with
// (blended, clamped, bilinear filtering, no mip maps): the picture scaled
// over the window, the 32x32 pointer, and a 256x1 ramp stretched over the
// window with alpha test, as the game's fade draws it. On the software
// rasteriser each kind is a program of its own to compile, and this is the
// floor the game's fresh start-up is judged against.
#include <Python.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <X11/Xlib.h>
#include <irrlicht.h>

namespace {
// Some servers' GLX refuses the swap interval; the window works without it
// (the game's device ignores the same error).
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The material the game draws its pictures with.
irr::video::SMaterial PictureMaterial() {
    irr::video::SMaterial m;
    m.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    m.MaterialTypeParam = irr::video::pack_textureBlendFunc(
        irr::video::EBF_SRC_ALPHA, irr::video::EBF_ONE_MINUS_SRC_ALPHA, irr::video::EMFN_MODULATE_1X,
        irr::video::EAS_VERTEX_COLOR | irr::video::EAS_TEXTURE);
    m.TextureLayer[0].TextureWrapU = irr::video::ETC_CLAMP_TO_EDGE;
    m.TextureLayer[0].TextureWrapV = irr::video::ETC_CLAMP_TO_EDGE;
    m.TextureLayer[0].BilinearFilter = true;
    m.TextureLayer[0].TrilinearFilter = false;
    m.ZBuffer = irr::video::ECFN_ALWAYS;
    m.Lighting = false;
    m.BackfaceCulling = false;
    m.UseMipMaps = false;
    return m;
}

// One textured quad over the pixel rectangle, sampling the texture's
// rectangle (u0, v0)-(u1, v1), in the window's top-left pixel projection.
void DrawQuad(irr::video::IVideoDriver* driver, const irr::video::SMaterial& material,
              const irr::core::rect<irr::s32>& to, float u0, float v0, float u1, float v1,
              irr::video::SColor colour) {
    const float x0 = float(to.UpperLeftCorner.X), y0 = float(to.UpperLeftCorner.Y);
    const float x1 = float(to.LowerRightCorner.X), y1 = float(to.LowerRightCorner.Y);
    irr::video::S3DVertex vertices[4] = {
        irr::video::S3DVertex(x0, y0, 500.f, 0.f, 0.f, -1.f, colour, u0, v0),
        irr::video::S3DVertex(x1, y0, 500.f, 0.f, 0.f, -1.f, colour, u1, v0),
        irr::video::S3DVertex(x1, y1, 500.f, 0.f, 0.f, -1.f, colour, u1, v1),
        irr::video::S3DVertex(x0, y1, 500.f, 0.f, 0.f, -1.f, colour, u0, v1),
    };
    const irr::u16 indices[6] = {0, 1, 2, 0, 2, 3};
    driver->setMaterial(material);
    driver->drawVertexPrimitiveList(vertices, 4, indices, 2, irr::video::EVT_STANDARD, irr::scene::EPT_TRIANGLES,
                                    irr::video::EIT_16BIT);
}

void Begin2D(irr::video::IVideoDriver* driver, unsigned width, unsigned height) {
    irr::core::matrix4 proj;
    proj.makeIdentity();
    proj[0] = 2.f / float(width);
    proj[5] = -2.f / float(height);
    proj[10] = 1.f / 1000.f;
    proj[12] = -1.f;
    proj[13] = 1.f;
    driver->setTransform(irr::video::ETS_PROJECTION, proj);
    driver->setTransform(irr::video::ETS_VIEW, irr::core::IdentityMatrix);
    driver->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
}
} // namespace

int main(int argc, char** argv) {
    bool textured = false, pointer = false, kinds = false;
    unsigned width = 1366, height = 768;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--textured") == 0)
            textured = true;
        else if (std::strcmp(argv[i], "--pointer") == 0)
            pointer = true;
        else if (std::strcmp(argv[i], "--game-kinds") == 0)
            kinds = true;
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
                 std::sscanf(argv[i + 1], "%ux%u", &width, &height) == 2 && width > 0 && height > 0)
            ++i;
        else {
            std::fprintf(stderr, "usage: %s [--textured] [--pointer] [--game-kinds] [--size WIDTHxHEIGHT]\n", argv[0]);
            return 2;
        }
    }
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_OPENGL;
    p.WindowSize = irr::core::dimension2d<irr::u32>(width, height);
    p.Bits = 32;
    p.ZBufferBits = 0;
    p.Vsync = true;
    p.Doublebuffer = true;
    p.LoggingLevel = irr::ELL_NONE;
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    irr::IrrlichtDevice* device = irr::createDeviceEx(p);
    if (device && device->getVideoDriver())
        XSync(static_cast<Display*>(device->getVideoDriver()->getExposedVideoData().OpenGLLinux.X11Display), False);
    XSetErrorHandler(previous);
    if (!device) {
        std::fprintf(stderr, "no OpenGL window\n");
        return 1;
    }
    device->setWindowCaption(L"Minimal");
    Py_Initialize();
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    // The game's texture settings.
    driver->setTextureCreationFlag(irr::video::ETCF_OPTIMIZED_FOR_QUALITY, true);
    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
    driver->setTextureCreationFlag(irr::video::ETCF_ALWAYS_16_BIT, false);
    driver->setTextureCreationFlag(irr::video::ETCF_ALWAYS_32_BIT, true);
    driver->setTextureCreationFlag(irr::video::ETCF_ALLOW_NON_POWER_2, false);
    irr::video::ITexture* texture = nullptr;
    if (textured) {
        irr::video::IImage* picture =
            driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(width, height));
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                picture->setPixel(x, y, irr::video::SColor(255, x & 255, y & 255, (x ^ y) & 255));
        texture = driver->addTexture("picture", picture);
        picture->drop();
    }
    irr::video::ITexture* arrow = nullptr;
    const irr::s32 side = 32;
    if (pointer) {
        // A white triangle with a soft edge on a transparent square.
        irr::video::IImage* picture =
            driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(side, side));
        for (irr::s32 y = 0; y < side; ++y)
            for (irr::s32 x = 0; x < side; ++x)
                picture->setPixel(x, y, irr::video::SColor(x <= y ? 255 : x == y + 1 ? 128 : 0, 255, 255, 255));
        arrow = driver->addTexture("pointer", picture);
        picture->drop();
    }
    // The game's kinds of picture: a picture made for the game's normal size
    // shown scaled over the window, the pointer, the fade's ramp.
    irr::video::ITexture* scaled = nullptr;
    irr::video::ITexture* pointerKind = nullptr;
    irr::video::ITexture* ramp = nullptr;
    if (kinds) {
        const irr::core::dimension2d<irr::u32> normal(1024, 768);
        irr::video::IImage* picture = driver->createImage(irr::video::ECF_A8R8G8B8, normal);
        for (unsigned y = 0; y < normal.Height; ++y)
            for (unsigned x = 0; x < normal.Width; ++x)
                picture->setPixel(x, y, irr::video::SColor(255, x & 255, y & 255, (x ^ y) & 255));
        scaled = driver->addTexture("scaled picture", picture);
        picture->drop();
        picture = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(32, 32));
        for (irr::u32 y = 0; y < 32; ++y)
            for (irr::u32 x = 0; x < 32; ++x)
                picture->setPixel(x, y, irr::video::SColor(x <= y ? 255 : x == y + 1 ? 128 : 0, 255, 255, 255));
        pointerKind = driver->addTexture("pointer kind", picture);
        picture->drop();
        picture = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(256, 1));
        for (irr::u32 i = 0; i < 256; ++i)
            picture->setPixel(i, 0, irr::video::SColor(i, 255, 255, 255));
        ramp = driver->addTexture("ramp", picture);
        picture->drop();
    }
    irr::video::SMaterial pictureMaterial = PictureMaterial();
    irr::video::SMaterial rampMaterial = PictureMaterial();
    rampMaterial.MaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    rampMaterial.MaterialTypeParam = 2.f / 255.f;
    rampMaterial.setTexture(0, ramp);
    const irr::core::rect<irr::s32> window(0, 0, irr::s32(width), irr::s32(height));
    const irr::core::rect<irr::s32> arrowFrom(0, 0, side, side);
    // Scaled as the game scales its pictures, made for a window 1366 wide.
    const irr::s32 drawn = irr::s32(side * width / 1366);
    const irr::core::rect<irr::s32> arrowTo(irr::s32(width / 2), irr::s32(height / 2), irr::s32(width / 2) + drawn,
                                            irr::s32(height / 2) + drawn);
    bool first = true;
    while (device->run()) {
        driver->beginScene(true, false, irr::video::SColor(0, 0, 0, 0));
        if (texture)
            driver->draw2DImage(texture, window, window, nullptr, nullptr, true);
        if (arrow)
            driver->draw2DImage(arrow, arrowTo, arrowFrom, nullptr, nullptr, true);
        if (kinds) {
            Begin2D(driver, width, height);
            pictureMaterial.TextureLayer[0].BilinearFilter = true;
            pictureMaterial.setTexture(0, scaled);
            DrawQuad(driver, pictureMaterial, window, 0.f, 0.f, 1.f, 1.f, irr::video::SColor(0xFFFFFFFFu));
            // The game samples a picture shown texel for pixel without filtering.
            pictureMaterial.TextureLayer[0].BilinearFilter = drawn != side;
            pictureMaterial.setTexture(0, pointerKind);
            DrawQuad(driver, pictureMaterial, arrowTo, 0.f, 0.f, 1.f, 1.f, irr::video::SColor(0xFFFFFFFFu));
            // A fade half way: the ramp's texel of alpha 128, in black.
            const float u = (128.f + 0.5f) / 256.f;
            DrawQuad(driver, rampMaterial, window, u, 0.5f, u, 0.5f, irr::video::SColor(0xFF000000u));
        }
        driver->endScene();
        if (first) {
            first = false;
            std::printf("First frame drawn\n");
            std::fflush(stdout);
        }
        const timespec pause{0, 5000000};
        nanosleep(&pause, nullptr);
    }
    Py_Finalize();
    device->drop();
    return 0;
}
