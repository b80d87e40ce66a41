// The floor for start-up and memory: a program that does only what the game
// cannot do without, creating the Irrlicht OpenGL window the game creates and
// starting the embedded Python interpreter, then drawing black frames until
// its window is closed, when it finalises Python. tools/bench.sh runs it
// beside the game and compares the two.
//
// It prints "First frame drawn" once its first frame is on screen.
//
// With --textured every frame also draws one 256x256 texture: the memory a
// program pays for drawing any texture at all with the software rasteriser
// (its shader compiler's code and the compiled shaders), shown beside the
// game's memory by tools/bench.sh.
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
    const bool textured = argc > 1 && std::strcmp(argv[1], "--textured") == 0;
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_OPENGL;
    p.WindowSize = irr::core::dimension2d<irr::u32>(1366, 768);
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
    irr::video::ITexture* texture =
        textured ? driver->addTexture(irr::core::dimension2d<irr::u32>(256, 256), "quad") : nullptr;
    bool first = true;
    while (device->run()) {
        driver->beginScene(true, false, irr::video::SColor(0, 0, 0, 0));
        if (texture)
            driver->draw2DImage(texture, irr::core::position2d<irr::s32>(0, 0),
                                irr::core::rect<irr::s32>(0, 0, 256, 256), nullptr,
                                irr::video::SColor(255, 255, 255, 255), true);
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
