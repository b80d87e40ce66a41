// The floor for start-up and memory: a program that does only what the game
// cannot do without, creating the Irrlicht OpenGL window the game creates and
// starting the embedded Python interpreter (configured as the game starts
// it: isolated, UTF-8, without `site`), then drawing black frames until
// its window is closed, when it finalises Python. tools/bench.sh runs it
// beside the game and compares the two.
//
// It prints "First frame drawn" once its first frame is on screen.
//
// With --textured every frame also draws one picture over the whole window,
// made into a texture with the game's texture settings: what any program
// pays to show a picture at all with the software rasteriser (the texture
// and the driver's copy of its pixels, the shader compiler's code and the
// compiled shaders). tools/bench.sh compares the game's memory with this
// floor. --size WIDTHxHEIGHT sets the window (default 1366x768, the game's
// window). --pointer also draws a 32x32 picture in the middle of the
// window: a texture whose sides are powers of two, for which the software
// rasteriser compiles programs of their own.
//
// --game-kinds draws, in place of those, the kinds of drawing the game's
// first frame holds, and nothing more, in the one material the game draws
// its pictures and its fade with (alpha tested and blended, clamped, no mip
// maps, vertices with one texture coordinate), in the game's logical
// 1366 x 768 units mapped onto the window:
//  - the interface panel, a 1366 x 96 picture (sides not powers of two)
//    along the bottom: texel for pixel, unfiltered, in a window of the
//    game's own size; scaled and filtered in any other;
//  - a 210 x 3 bar stretched, filtered at every size;
//  - the 32 x 32 pointer (sides powers of two), filtered as the panel;
//  - the fade's 256 x 1 ramp (powers of two) over the whole window,
//    filtered as the panel.
// The software rasteriser compiles a program for every kind (filtering,
// whether the sides are powers of two, blending, the vertex layout), so this
// floor compiles the programs the game's first frame compiles: what any
// program showing those pictures pays. The game's fresh start-up is judged
// against it.
//
// As the game does, the first frame is one the fade covers whole: it is
// drawn with the rasteriser's pixels left out (OpenGL's rasteriser discard,
// after the frame's clear), which still builds the programs of everything
// drawn, and shows the black of its clear. The frames after it show their
// pictures under the fade half way; the first of them prints "First frame
// shown".
//
// --logo PATH also decodes the picture file at PATH (with the renderer's own
// loader, as the game decodes its pictures), makes it a texture and draws it
// over the whole window in the same material, from the first frame on, before
// the fade: the floor of the game's first frame that draws its logo (under
// the fade whole) and, at "First frame shown", of the first in which the
// logo shows through the fade.
#include <Python.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <irrlicht.h>

namespace {
// Some servers' GLX refuses the swap interval; the window works without it
// (the game's device ignores the same error).
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The material the game draws its opaque pictures and its fade with: blended,
// with the texels of alpha 2 and less left out.
irr::video::SMaterial PictureMaterial() {
    irr::video::SMaterial m;
    m.MaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    m.MaterialTypeParam = 2.f / 255.f;
    for (irr::u32 i = 0; i < irr::video::MATERIAL_MAX_TEXTURES; ++i) {
        m.TextureLayer[i].TextureWrapU = irr::video::ETC_CLAMP_TO_EDGE;
        m.TextureLayer[i].TextureWrapV = irr::video::ETC_CLAMP_TO_EDGE;
        m.TextureLayer[i].BilinearFilter = true;
        m.TextureLayer[i].TrilinearFilter = false;
        m.TextureLayer[i].AnisotropicFilter = 0;
    }
    m.ZBuffer = irr::video::ECFN_ALWAYS;
    m.AntiAliasing = irr::video::EAAM_OFF;
    m.Lighting = false;
    m.BackfaceCulling = false;
    m.FrontfaceCulling = false;
    m.UseMipMaps = false;
    return m;
}

// One textured quad over the rectangle (x0, y0)-(x1, y1) in logical units,
// sampling the texture's rectangle (u0, v0)-(u1, v1).
void DrawQuad(irr::video::IVideoDriver* driver, irr::video::SMaterial& material, irr::video::ITexture* texture,
              bool filter, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              irr::video::SColor colour) {
    irr::video::S3DVertex vertices[4] = {
        irr::video::S3DVertex(x0, y0, 500.f, 0.f, 0.f, -1.f, colour, u0, v0),
        irr::video::S3DVertex(x1, y0, 500.f, 0.f, 0.f, -1.f, colour, u1, v0),
        irr::video::S3DVertex(x1, y1, 500.f, 0.f, 0.f, -1.f, colour, u1, v1),
        irr::video::S3DVertex(x0, y1, 500.f, 0.f, 0.f, -1.f, colour, u0, v1),
    };
    const irr::u16 indices[6] = {0, 1, 2, 0, 2, 3};
    material.setTexture(0, texture);
    material.TextureLayer[0].BilinearFilter = filter;
    driver->setMaterial(material);
    driver->drawVertexPrimitiveList(vertices, 4, indices, 2, irr::video::EVT_STANDARD, irr::scene::EPT_TRIANGLES,
                                    irr::video::EIT_16BIT);
}

// A texture of the picture made by colour(x, y).
template <class Colour>
irr::video::ITexture* MakeTexture(irr::video::IVideoDriver* driver, const char* name, irr::u32 width,
                                  irr::u32 height, Colour colour) {
    irr::video::IImage* picture =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(width, height));
    for (irr::u32 y = 0; y < height; ++y)
        for (irr::u32 x = 0; x < width; ++x)
            picture->setPixel(x, y, colour(x, y));
    irr::video::ITexture* texture = driver->addTexture(name, picture);
    picture->drop();
    return texture;
}

// Mesa fetches client vertex arrays in one layout until they have been
// respecified a few times and in another from then on, a vertex program for
// each. The game respecifies them around draws of no vertices before it
// draws anything, so that its first frame builds only the second; so does
// this floor, to build the same one.
void SettleClientArrays() {
    static const GLfloat nowhere[3] = {0.f, 0.f, 0.f};
    for (int i = 0; i < 6; ++i) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nowhere);
        glDrawArrays(GL_TRIANGLES, 0, 0);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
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

// The interpreter the game's scripts need, started as the game starts it:
// isolated from the user's environment, in UTF-8 mode, without `site`.
static void StartPython() {
    PyPreConfig preConfig;
    PyPreConfig_InitIsolatedConfig(&preConfig);
    preConfig.utf8_mode = 1;
    PyStatus status = Py_PreInitialize(&preConfig);
    if (!PyStatus_Exception(status)) {
        PyConfig config;
        PyConfig_InitIsolatedConfig(&config);
        config.site_import = 0;
        status = PyConfig_SetBytesString(&config, &config.home, ORV_PYTHON_HOME);
        if (!PyStatus_Exception(status))
            status = Py_InitializeFromConfig(&config);
        PyConfig_Clear(&config);
    }
    if (PyStatus_Exception(status)) {
        std::fprintf(stderr, "no Python: %s\n", status.err_msg ? status.err_msg : "unknown error");
        std::exit(1);
    }
}

int main(int argc, char** argv) {
    bool textured = false, pointer = false, kinds = false;
    unsigned width = 1366, height = 768;
    const char* logoPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--textured") == 0)
            textured = true;
        else if (std::strcmp(argv[i], "--pointer") == 0)
            pointer = true;
        else if (std::strcmp(argv[i], "--game-kinds") == 0)
            kinds = true;
        else if (std::strcmp(argv[i], "--logo") == 0 && i + 1 < argc)
            logoPath = argv[++i];
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
                 std::sscanf(argv[i + 1], "%ux%u", &width, &height) == 2 && width > 0 && height > 0)
            ++i;
        else {
            std::fprintf(stderr, "usage: %s [--textured] [--pointer] [--game-kinds] [--logo PATH] [--size WIDTHxHEIGHT]\n", argv[0]);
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
    if (kinds)
        SettleClientArrays();
    StartPython();
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    // The game's texture settings.
    driver->setTextureCreationFlag(irr::video::ETCF_OPTIMIZED_FOR_QUALITY, true);
    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
    driver->setTextureCreationFlag(irr::video::ETCF_ALWAYS_16_BIT, false);
    driver->setTextureCreationFlag(irr::video::ETCF_ALWAYS_32_BIT, true);
    driver->setTextureCreationFlag(irr::video::ETCF_ALLOW_NON_POWER_2, false);
    irr::video::ITexture* texture = nullptr;
    if (textured)
        texture = MakeTexture(driver, "picture", width, height, [](irr::u32 x, irr::u32 y) {
            return irr::video::SColor(255, x & 255, y & 255, (x ^ y) & 255);
        });
    // A white triangle with a soft edge on a transparent square.
    const irr::s32 side = 32;
    auto arrowPixel = [](irr::u32 x, irr::u32 y) {
        return irr::video::SColor(x <= y ? 255 : x == y + 1 ? 128 : 0, 255, 255, 255);
    };
    irr::video::ITexture* arrow = pointer ? MakeTexture(driver, "pointer", side, side, arrowPixel) : nullptr;
    // The game's kinds of drawing (see the top of the file).
    const float logicalWidth = 1366.f, logicalHeight = 768.f;
    const bool scaled = width != 1366 || height != 768;
    irr::video::ITexture* panel = nullptr;
    irr::video::ITexture* bar = nullptr;
    irr::video::ITexture* pointerKind = nullptr;
    irr::video::ITexture* ramp = nullptr;
    if (kinds) {
        panel = MakeTexture(driver, "panel", 1366, 96, [](irr::u32 x, irr::u32 y) {
            return irr::video::SColor(255, x & 255, y & 255, (x ^ y) & 255);
        });
        bar = MakeTexture(driver, "bar", 210, 3,
                          [](irr::u32 x, irr::u32) { return irr::video::SColor(255, 200, x & 255, 40); });
        pointerKind = MakeTexture(driver, "pointer kind", side, side, arrowPixel);
        ramp = MakeTexture(driver, "ramp", 256, 1, [](irr::u32 x, irr::u32) { return irr::video::SColor(x, 255, 255, 255); });
    }
    irr::video::ITexture* logo = nullptr;
    if (logoPath) {
        irr::video::IImage* picture = driver->createImageFromFile(logoPath);
        if (!picture) {
            std::fprintf(stderr, "can't decode %s\n", logoPath);
            return 1;
        }
        logo = driver->addTexture("logo", picture);
        picture->drop();
    }
    irr::video::SMaterial material = PictureMaterial();
    const irr::core::rect<irr::s32> window(0, 0, irr::s32(width), irr::s32(height));
    const irr::core::rect<irr::s32> arrowFrom(0, 0, side, side);
    // Scaled as the game scales its pictures, made for a window 1366 wide.
    const irr::s32 drawn = irr::s32(side * width / 1366);
    const irr::core::rect<irr::s32> arrowTo(irr::s32(width / 2), irr::s32(height / 2), irr::s32(width / 2) + drawn,
                                            irr::s32(height / 2) + drawn);
    // Frames drawn: the first under the whole fade, the others under a fade
    // half way.
    unsigned frames = 0;
    while (device->run()) {
        driver->beginScene(true, false, irr::video::SColor(0, 0, 0, 0));
        const bool covered = kinds && frames == 0;
        if (covered)
            glEnable(GL_RASTERIZER_DISCARD);
        if (texture)
            driver->draw2DImage(texture, window, window, nullptr, nullptr, true);
        if (arrow)
            driver->draw2DImage(arrow, arrowTo, arrowFrom, nullptr, nullptr, true);
        if (kinds || logo)
            Begin2D(driver, unsigned(logicalWidth), unsigned(logicalHeight));
        if (logo)
            DrawQuad(driver, material, logo, scaled, 0.f, 0.f, logicalWidth, logicalHeight, 0.f, 0.f, 1.f, 1.f,
                     irr::video::SColor(0xFFFFFFFFu));
        if (kinds) {
            const irr::video::SColor white(0xFFFFFFFFu);
            DrawQuad(driver, material, panel, scaled, 0.f, logicalHeight - 96.f, logicalWidth, logicalHeight, 0.f, 0.f,
                     1.f, 1.f, white);
            DrawQuad(driver, material, bar, true, 23.f, 629.f, 128.f, 632.f, 0.f, 0.f, 1.f, 1.f, white);
            const float px = logicalWidth / 2.f, py = logicalHeight / 2.f;
            DrawQuad(driver, material, pointerKind, scaled, px, py, px + float(side), py + float(side), 0.f, 0.f, 1.f,
                     1.f, white);
            // The fade, in black: whole in the first frame, half way after
            // it (every corner samples the ramp's texel of alpha 255, then 128).
            const float u = ((covered ? 255.f : 128.f) + 0.5f) / 256.f;
            DrawQuad(driver, material, ramp, scaled, 0.f, 0.f, logicalWidth, logicalHeight, u, 0.5f, u, 0.5f,
                     irr::video::SColor(0xFF000000u));
        }
        if (covered)
            glDisable(GL_RASTERIZER_DISCARD);
        driver->endScene();
        ++frames;
        if (frames == 1)
            std::printf("First frame drawn\n");
        if (frames == (kinds ? 2u : 1u))
            std::printf("First frame shown\n");
        if (frames <= 2)
            std::fflush(stdout);
        // The frame after the covered one follows at once, as the game's do.
        const timespec pause{0, 5000000};
        if (!covered)
            nanosleep(&pause, nullptr);
    }
    Py_Finalize();
    device->drop();
    return 0;
}
