/*
 * Tests the device that sits between Irrlicht and the game: how it turns raw input into click
 * series and user events, makes thumbnail bitmaps, answers close requests and leaves pixels out of
 * a frame. The click, focus and thumbnail tests need no window and feed events and images in
 * directly. The window tests create a small OpenGL window and skip when none can be made; two of
 * them start an X server of their own and point DISPLAY at it first. Each device is given a
 * pointer to a Recorder, which is declared before it and so outlives it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <X11/Xlib.h>
#include <unistd.h>
#include <vector>

#include "app/Device.h"
#include "resources/ImageLoader.h"
#include "resources/Sprite.h"
#include "support/EnvGuard.h"
#include "support/FrameCapture.h"
#include "support/Process.h"
#include "support/VirtualDisplay.h"

using Orv::CDevice;
using Orv::CMultiClick;

// The cases pin the limits down. A gap equal to the interval of 500 already breaks a series, and a
// fourth click counts as 1 again. Distance is judged per axis: (13, 7) is 4.2 px from (10, 10) in
// a straight line and still counts, being 3 px off on each axis, while (14, 10) does not.
TEST(MultiClick, SeriesRule) {
    struct Press {
        int x, y;
        uint32_t kind, t, expected;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
    } cases[] = {
        {"double", {{10, 10, 0, 1000, 1}, {10, 10, 0, 1400, 2}}},
        {"triple then a fourth starts anew",
         {{10, 10, 0, 1000, 1}, {10, 10, 0, 1400, 2}, {10, 10, 0, 1800, 3}, {10, 10, 0, 2200, 1}}},
        {"too slow", {{10, 10, 0, 1000, 1}, {10, 10, 0, 1500, 1}}},
        {"other button", {{10, 10, 0, 1000, 1}, {10, 10, 1, 1100, 1}, {10, 10, 1, 1200, 2}}},
        {"4 px away", {{10, 10, 0, 1000, 1}, {14, 10, 0, 1100, 1}}},
        {"3 px away", {{10, 10, 0, 1000, 1}, {13, 7, 0, 1100, 2}}},
    };
    for (const Case& c : cases) {
        CMultiClick m;
        m.interval = 500;
        for (const Press& p : c.presses)
            EXPECT_EQ(m.Count(p.x, p.y, p.kind, p.t), p.expected) << c.name << " at " << p.t;
    }
}

namespace {

struct Recorder : irr::IEventReceiver {
    bool OnEvent(const irr::SEvent& e) override {
        if (e.EventType == irr::EET_MOUSE_INPUT_EVENT)
            mouse.push_back(e.MouseInput.Event);
        else if (e.EventType == irr::EET_USER_EVENT)
            user.push_back(e.UserEvent.UserData1);
        return false;
    }
    std::vector<int> mouse;
    std::vector<int> user;
};

irr::SEvent Mouse(irr::EMOUSE_INPUT_EVENT kind, int x, int y) {
    irr::SEvent e{};
    e.EventType = irr::EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = kind;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    return e;
}

// The null driver draws nothing but still creates and fills images, which is all the thumbnail
// tests need. The device is given the address of r, so r must live longer.
std::unique_ptr<CDevice> NullDevice(Recorder& r) {
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_NULL;
    p.LoggingLevel = irr::ELL_NONE;
    return std::unique_ptr<CDevice>(CDevice::Create(p, &r));
}

// A 64 x 48 OpenGL window on the current display; null when none can be made.
std::unique_ptr<CDevice> SmallGlDevice(Recorder& r) {
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_OPENGL;
    p.WindowSize = irr::core::dimension2d<irr::u32>(64, 48);
    p.LoggingLevel = irr::ELL_NONE;
    return std::unique_ptr<CDevice>(CDevice::Create(p, &r));
}

} // namespace

// The numbers are Irrlicht's mouse event values: 0 left press, 3 left release, 8 left double
// click, 11 left triple click, 1 right press. The presses at 5000, 5400 and 5500 form a series,
// giving 0, then 0 and 8, then 0 and 11. The one at 5600 starts anew and the right press at 5700
// is another button, so neither adds a click event.
TEST(Device, PostsDoubleAndTripleClicksAfterThePress) {
    Recorder r;
    auto dev = NullDevice(r);
    ASSERT_TRUE(dev);
    uint32_t now = 5000;
    dev->SetClickClock([&] { return now; });
    EXPECT_EQ(dev->getMultiClickInterval(), 500u);

    dev->OnEvent(Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 50, 50));
    dev->OnEvent(Mouse(irr::EMIE_LMOUSE_LEFT_UP, 50, 50));
    now += 400;
    dev->OnEvent(Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 50, 50));
    // The library's own double click is not passed on: ours is.
    dev->OnEvent(Mouse(irr::EMIE_LMOUSE_DOUBLE_CLICK, 50, 50));
    now += 100;
    dev->OnEvent(Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 51, 49));
    now += 100;
    dev->OnEvent(Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 51, 49));
    now += 100;
    dev->OnEvent(Mouse(irr::EMIE_RMOUSE_PRESSED_DOWN, 51, 49));
    std::vector<int> expected = {0, 3, 0, 8, 0, 11, 0, 1};
    EXPECT_EQ(r.mouse, expected);

    // The next right press comes 60 after the last, beyond the new interval of 50, so it stays a
    // single press and no double click follows it.
    dev->setMultiClickInterval(50);
    now += 60;
    dev->OnEvent(Mouse(irr::EMIE_RMOUSE_PRESSED_DOWN, 51, 49));
    EXPECT_EQ(r.mouse.back(), 1);
}

TEST(Device, FocusChangesReachTheReceiverAsUserEvents) {
    Recorder r;
    auto dev = NullDevice(r);
    ASSERT_TRUE(dev);
    dev->OnFocusState(false);
    dev->OnFocusState(true);
    // Losing focus arrives as 1 and gaining it as 0, the reverse of the flag passed to
    // OnFocusState.
    EXPECT_EQ(r.user, (std::vector<int>{1, 0}));
}

TEST(Thumbnail, StretchedOpaqueBitmapFromTheSource) {
    Recorder r;
    auto dev = NullDevice(r);
    ASSERT_TRUE(dev);
    irr::video::IVideoDriver* driver = dev->GetIrrDevice()->getVideoDriver();
    ASSERT_NE(driver, nullptr);

    Orv::TThumbnailBitmap none;
    EXPECT_FALSE(dev->createThumbnailBitmap(200, 120, none));  // no source yet

    // Left half red, right half half-transparent blue.
    irr::video::IImage* src =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(1024, 768));
    // The right half has alpha 0, so the checks below also show that alpha does not weight the
    // colour: its blue has to come out at 255, and the bitmap's alpha at 255 throughout.
    for (irr::u32 y = 0; y < 768; ++y)
        for (irr::u32 x = 0; x < 1024; ++x)
            src->setPixel(x, y, x < 512 ? irr::video::SColor(255, 255, 0, 0)
                                        : irr::video::SColor(0, 0, 0, 255));
    dev->setThumbnailSource(src);
    src->drop();
    EXPECT_EQ(dev->getThumbnailSource(), src);

    Orv::TThumbnailBitmap b;
    ASSERT_TRUE(dev->createThumbnailBitmap(200, 120, b));
    ASSERT_EQ(b.width, 200u);
    ASSERT_EQ(b.height, 120u);
    ASSERT_EQ(b.pixels.size(), 200u * 120u * 4u);
    // Rows are packed without padding, four bytes to a pixel in the order blue, green, red, alpha.
    // Pixel (190, 60) starts at (60 * 200 + 190) * 4 = 48760.
    auto px = [&](int x, int y) { return &b.pixels[(static_cast<size_t>(y) * 200 + x) * 4]; };
    EXPECT_EQ(px(10, 60)[0], 0);    // blue
    EXPECT_EQ(px(10, 60)[2], 255);  // red
    EXPECT_EQ(px(190, 60)[0], 255);
    EXPECT_EQ(px(190, 60)[2], 0);
    for (size_t i = 3; i < b.pixels.size(); i += 4)
        ASSERT_EQ(b.pixels[i], 255) << "pixel " << i / 4;

    // The source's own size uses the source as it is.
    Orv::TThumbnailBitmap full;
    ASSERT_TRUE(dev->createThumbnailBitmap(1024, 768, full));
    EXPECT_EQ(full.pixels[(767 * 1024 + 1023) * 4 + 0], 255);
    EXPECT_EQ(full.pixels[(767 * 1024 + 1023) * 4 + 3], 255);
}

// The device keeps a decoded picture that stands for its copy at the size of
// its texture: every bitmap is the one that copy itself gives.
TEST(Thumbnail, APictureStandingForItsTextureCopyGivesTheSameBitmaps) {
    Recorder r;
    auto dev = NullDevice(r);
    ASSERT_TRUE(dev);
    irr::video::IVideoDriver* driver = dev->GetIrrDevice()->getVideoDriver();
    ASSERT_NE(driver, nullptr);
    Orv::CSpriteBase::InitStatics(driver);  // the renderer whose texture size counts

    uint32_t seed = 777;
    auto picture = [&](irr::video::ECOLOR_FORMAT format, irr::u32 w, irr::u32 h) {
        irr::video::IImage* img = driver->createImage(format, irr::core::dimension2d<irr::u32>(w, h));
        for (irr::u32 y = 0; y < h; ++y)
            for (irr::u32 x = 0; x < w; ++x) {
                seed = seed * 1664525u + 1013904223u;
                img->setPixel(x, y, irr::video::SColor(seed & 255, (seed >> 8) & 255, (seed >> 16) & 255,
                                                       (seed >> 24) & 255));
            }
        return img;
    };
    const struct {
        const char* what;
        irr::video::ECOLOR_FORMAT format;
        irr::u32 w, h;
    } pictures[] = {
        {"24-bit, not a power of two", irr::video::ECF_R8G8B8, 300, 170},
        {"32-bit, not a power of two", irr::video::ECF_A8R8G8B8, 1366, 768},
        {"24-bit, powers of two", irr::video::ECF_R8G8B8, 256, 128},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.what);
        irr::video::IImage* decoded = picture(p.format, p.w, p.h);
        irr::video::IImage* copy = Orv::CopyAsTexturePixels(decoded);
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(Orv::TexturePixelSize(decoded), copy->getDimension());
        // A small thumbnail, the exact sizes of the copy and of the decoded picture, a
        // screen-sized one and a strip one pixel high, so shrinking, stretching and unscaled reads
        // are covered.
        const irr::core::dimension2d<irr::u32> sizes[] = {
            {200, 120}, copy->getDimension(), decoded->getDimension(), {1024, 768}, {37, 1}};

        // The bitmaps made from the real copy are kept first as the reference. The decoded picture
        // then has to give the same bytes when it is passed with the size it stands for.
        dev->setThumbnailSource(copy);
        std::vector<std::vector<uint8_t>> before;
        for (const auto& s : sizes) {
            Orv::TThumbnailBitmap b;
            ASSERT_TRUE(dev->createThumbnailBitmap(s.Width, s.Height, b));
            before.push_back(b.pixels);
        }
        dev->setThumbnailSource(decoded, Orv::TexturePixelSize(decoded));
        EXPECT_EQ(dev->getThumbnailSource(), decoded);
        // Both local references go before the second round, so from here on the decoded picture
        // lives by the device's reference alone.
        copy->drop();
        decoded->drop();
        for (size_t i = 0; i < before.size(); ++i) {
            Orv::TThumbnailBitmap b;
            ASSERT_TRUE(dev->createThumbnailBitmap(sizes[i].Width, sizes[i].Height, b));
            EXPECT_EQ(b.width, sizes[i].Width);
            EXPECT_EQ(b.height, sizes[i].Height);
            EXPECT_TRUE(b.pixels == before[i]) << sizes[i].Width << "x" << sizes[i].Height;
        }
    }
    // Clears state that could outlast this test: the textures are released, and the shutting-down
    // flag is set back to false so that later tests in the process do not inherit it.
    dev->setThumbnailSource(nullptr);
    Orv::ReleaseAllTextures();
    Orv::SetTexturesShuttingDown(false);
}

// A source handed over as its maker is made only when first asked for, once,
// and then gives the bitmaps the picture itself gives; a maker that makes
// nothing leaves the device without a source.
TEST(Thumbnail, AMakerRunsOnlyWhenASourceIsAskedFor) {
    Recorder r;
    auto dev = NullDevice(r);
    ASSERT_TRUE(dev);
    irr::video::IVideoDriver* driver = dev->GetIrrDevice()->getVideoDriver();
    ASSERT_NE(driver, nullptr);
    irr::video::IImage* picture =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(64, 32));
    for (irr::u32 y = 0; y < 32; ++y)
        for (irr::u32 x = 0; x < 64; ++x)
            picture->setPixel(x, y, irr::video::SColor(255, x * 4, y * 8, 77));
    const irr::core::dimension2d<irr::u32> standsFor(128, 32);
    dev->setThumbnailSource(picture, standsFor);
    Orv::TThumbnailBitmap direct;
    ASSERT_TRUE(dev->createThumbnailBitmap(40, 30, direct));

    int made = 0;
    dev->setThumbnailSource([&](irr::core::dimension2d<irr::u32>& size) {
        ++made;
        size = standsFor;
        // The reference returned by a maker passes to the device. This grab adds one for it, so
        // the test's own reference is still there for the drop at the end.
        picture->grab();
        return picture;
    });
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(dev->hasThumbnailMaker());
    Orv::TThumbnailBitmap lazy;
    ASSERT_TRUE(dev->createThumbnailBitmap(40, 30, lazy));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(lazy.pixels == direct.pixels);
    EXPECT_EQ(dev->getThumbnailSource(), picture);
    ASSERT_TRUE(dev->createThumbnailBitmap(40, 30, lazy));
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(dev->hasThumbnailMaker());

    int failed = 0;
    dev->setThumbnailSource([&](irr::core::dimension2d<irr::u32>&) -> irr::video::IImage* {
        ++failed;
        return nullptr;
    });
    EXPECT_EQ(dev->getThumbnailSource(), nullptr);  // the old source went with the new maker
    Orv::TThumbnailBitmap none;
    EXPECT_FALSE(dev->createThumbnailBitmap(40, 30, none));
    EXPECT_EQ(failed, 1);
    picture->drop();
}

// On a server where no client has named WM_DELETE_WINDOW yet, the window
// still offers it, so a window manager can ask the game to close.
TEST(Device, TheWindowOffersWmDeleteWindowOnABareServer) {
    OrvTest::CVirtualDisplay server("640x480x24");
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    OrvTest::CEnvGuard env;
    // DISPLAY has to be set before the device is made, as that is when Irrlicht opens its
    // connection. Locals are destroyed in reverse order, so the device goes before the server
    // does.
    env.Set("DISPLAY", server.Name());
    Recorder r;
    std::unique_ptr<CDevice> dev = SmallGlDevice(r);
    if (!dev)
        GTEST_SKIP() << "no OpenGL window could be made";
    const unsigned long window =
        dev->GetIrrDevice()->getVideoDriver()->getExposedVideoData().OpenGLLinux.X11Window;
    // Requests on this connection are buffered. XSync sends them and waits until the server has
    // handled them, so the script, on a connection of its own, cannot read the window too early.
    // False keeps the events that have arrived.
    XSync(static_cast<Display*>(dev->GetIrrDevice()->getVideoDriver()->getExposedVideoData().OpenGLLinux.X11Display),
          False);
    // Prints the names of the atoms in WM_PROTOCOLS. An atom of 0 is printed as 0 and a missing
    // property as an empty line, so both fail the comparison with a readable message.
    const std::string script =
        "import sys\n"
        "from Xlib import X, display\n"
        "d = display.Display()\n"
        "w = d.create_resource_object('window', int(sys.argv[1]))\n"
        "p = w.get_full_property(d.intern_atom('WM_PROTOCOLS'), X.AnyPropertyType)\n"
        "print(' '.join(d.get_atom_name(a) if a else '0' for a in (p.value if p else [])))\n";
    std::string out;
    EXPECT_EQ(OrvTest::RunProgram({"/usr/bin/python3", "-c", script, std::to_string(window)}, &out), 0) << out;
    EXPECT_EQ(out, "WM_DELETE_WINDOW\n");
}

// A close request is found among the events that have arrived without a
// pump, so work that runs long between two pumps can stop for it; the events
// before it are not handled, and the pump answers false from then on.
TEST(Device, ACloseRequestIsSeenBetweenPumpsAndStays) {
    OrvTest::CVirtualDisplay server("640x480x24");
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    OrvTest::CEnvGuard env;
    env.Set("DISPLAY", server.Name());
    Recorder r;
    std::unique_ptr<CDevice> dev = SmallGlDevice(r);
    if (!dev)
        GTEST_SKIP() << "no OpenGL window could be made";
    const unsigned long window =
        dev->GetIrrDevice()->getVideoDriver()->getExposedVideoData().OpenGLLinux.X11Window;
    EXPECT_FALSE(dev->CloseRequested());
    r.user.clear();
    // A message of another kind first (the device hands those on as user
    // events), then the window manager's close request.
    std::string out;
    ASSERT_EQ(OrvTest::SendCloseRequest(window, true, &out), 0) << out;
    // The request comes from outside this connection and arrives at no fixed moment, so it is
    // waited for. run is not called yet, as it would pump the events and hide what is being
    // tested.
    EXPECT_TRUE(OrvTest::WaitForDelivery([&] { return dev->CloseRequested(); }));
    EXPECT_TRUE(r.user.empty()) << "a message before the request was handled";
    EXPECT_TRUE(dev->CloseRequested());
    EXPECT_FALSE(dev->run());
    EXPECT_TRUE(dev->CloseRequested());
}

// A frame drawn with its pixels left out keeps the pixels of its clear, the
// pictures made in it are there to draw later, and once the switch is off
// drawing (and the next frame's clear) touches the pixels again.
TEST(Device, DrawsWithThePixelsLeftOutTouchNoPixelButMakeTheirPictures) {
    Recorder r;
    std::unique_ptr<CDevice> dev = SmallGlDevice(r);
    if (!dev)
        GTEST_SKIP() << "no OpenGL window could be made (run under xvfb-run)";
    using irr::video::SColor;
    irr::video::IVideoDriver* d = dev->GetIrrDevice()->getVideoDriver();
    const SColor blue(255, 0, 0, 255), red(255, 255, 0, 0), green(255, 0, 255, 0), yellow(255, 255, 255, 0);
    const irr::core::rect<irr::s32> all(0, 0, 64, 48);

    OrvTest::Begin2DFrame(d, blue);
    // From here to the switch-off nothing drawn may show, but the texture made in between has to
    // be complete, as the next frame draws it.
    dev->setPixelsDiscarded(true);
    d->draw2DRectangle(red, all);
    irr::video::IImage* image = d->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(8, 8));
    image->fill(yellow);
    irr::video::ITexture* picture = d->addTexture("made in a hidden frame", image);
    image->drop();
    ASSERT_NE(nullptr, picture);
    d->draw2DImage(picture, irr::core::position2d<irr::s32>(0, 0));
    const OrvTest::TFrame hidden = OrvTest::ReadBackBuffer(d);
    dev->setPixelsDiscarded(false);
    EXPECT_TRUE(OrvTest::Near(hidden.Pixel(2, 2), blue));
    EXPECT_TRUE(OrvTest::Near(hidden.Pixel(40, 30), blue));
    // Only the right half is drawn, so (40, 30) turns red while (2, 2) still shows the blue clear.
    // That also shows the hidden draws were not merely postponed.
    d->draw2DRectangle(red, irr::core::rect<irr::s32>(32, 0, 64, 48));
    const OrvTest::TFrame shown = OrvTest::ReadBackBuffer(d);
    EXPECT_TRUE(OrvTest::Near(shown.Pixel(40, 30), red));
    EXPECT_TRUE(OrvTest::Near(shown.Pixel(2, 2), blue));
    d->endScene();

    OrvTest::Begin2DFrame(d, green);
    // The picture covers 8 x 8 pixels at the corner, so (2, 2) is yellow from the texture made in
    // the hidden frame and (40, 30) is green from the new clear.
    d->draw2DImage(picture, irr::core::position2d<irr::s32>(0, 0));
    const OrvTest::TFrame next = OrvTest::ReadBackBuffer(d);
    d->endScene();
    EXPECT_TRUE(OrvTest::Near(next.Pixel(2, 2), yellow));
    EXPECT_TRUE(OrvTest::Near(next.Pixel(40, 30), green));
    d->removeTexture(picture);
}
