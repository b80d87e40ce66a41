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
// the game's window).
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
    bool textured = false;
    unsigned width = 1366, height = 768;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--textured") == 0)
            textured = true;
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
                 std::sscanf(argv[i + 1], "%ux%u", &width, &height) == 2 && width > 0 && height > 0)
            ++i;
        else {
            std::fprintf(stderr, "usage: %s [--textured] [--size WIDTHxHEIGHT]\n", argv[0]);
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
    irr::video::ITexture* texture = nullptr;
    if (textured) {
        // The game's texture settings.
        driver->setTextureCreationFlag(irr::video::ETCF_OPTIMIZED_FOR_QUALITY, true);
        driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
        driver->setTextureCreationFlag(irr::video::ETCF_ALWAYS_16_BIT, false);
        driver->setTextureCreationFlag(irr::video::ETCF_ALWAYS_32_BIT, true);
        driver->setTextureCreationFlag(irr::video::ETCF_ALLOW_NON_POWER_2, false);
        irr::video::IImage* picture =
            driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(width, height));
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                picture->setPixel(x, y, irr::video::SColor(255, x & 255, y & 255, (x ^ y) & 255));
        texture = driver->addTexture("picture", picture);
        picture->drop();
    }
    const irr::core::rect<irr::s32> window(0, 0, irr::s32(width), irr::s32(height));
    bool first = true;
    while (device->run()) {
        driver->beginScene(true, false, irr::video::SColor(0, 0, 0, 0));
        if (texture)
            driver->draw2DImage(texture, window, window, nullptr, nullptr, true);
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
