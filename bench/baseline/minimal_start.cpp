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
// their own.
#include <Python.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include <X11/Xlib.h>
#include <irrlicht.h>

namespace {
// Some servers' GLX refuses the swap interval; the window works without it
// (the game's device ignores the same error).
int IgnoreXError(Display*, XErrorEvent*) { return 0; }
} // namespace

int main(int argc, char** argv) {
    bool textured = false, pointer = false;
    unsigned width = 1366, height = 768;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--textured") == 0)
            textured = true;
        else if (std::strcmp(argv[i], "--pointer") == 0)
            pointer = true;
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
                 std::sscanf(argv[i + 1], "%ux%u", &width, &height) == 2 && width > 0 && height > 0)
            ++i;
        else {
            std::fprintf(stderr, "usage: %s [--textured] [--pointer] [--size WIDTHxHEIGHT]\n", argv[0]);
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
