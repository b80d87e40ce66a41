/*
 * Checks the arithmetic that places a 1366 by 768 logical picture on a desktop, in a window or in
 * full screen. Every test starts from Logical() and then sets the desktop, device or back buffer
 * sizes its calls need. ComputeMargins stores margins that ScreenToLogical and ProjectionSize then
 * work with, so the full-screen tests call it first. Margins are in logical units: a negative one
 * crops the picture, a positive one adds space around it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/ScreenGeometry.h"

using Orv::TScreenGeometry;

namespace {

TScreenGeometry Logical() {
    TScreenGeometry g;
    g.logicalWidth = 1366;
    g.logicalHeight = 768;
    g.normalWidth = 1024;
    g.normalHeight = 768;
    return g;
}

} // namespace

// The cases pin the smallest landscape desktop at 1366 by 864, inclusive; portrait swaps the two
// limits. A window that does not fit returns false, switches the request to full screen and sets
// the impossible flag.
TEST(ScreenGeometry, WindowMustFitTheDesktop) {
    struct Case {
        int w, h;
        bool portrait, fullscreen;
        bool result, fullscreenAfter, impossible;
    } cases[] = {
        {1366, 864, false, false, true, false, false},
        {1366, 863, false, false, false, true, true},
        {1365, 1000, false, false, false, true, true},
        {1280, 800, false, false, false, true, true},
        {1920, 1080, false, false, true, false, false},
        {1280, 800, false, true, true, true, false},  // full screen asked: always usable
        {864, 1366, true, false, true, false, false},
        {863, 1366, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        TScreenGeometry g = Logical();
        g.desktopWidth = c.w;
        g.desktopHeight = c.h;
        g.portrait = c.portrait;
        // Both variables are passed in and read back after the call, so each case needs fresh
        // ones.
        bool fullscreen = c.fullscreen, impossible = false;
        EXPECT_EQ(g.CanUseFullScreen(fullscreen, impossible), c.result) << c.w << "x" << c.h;
        EXPECT_EQ(fullscreen, c.fullscreenAfter) << c.w << "x" << c.h;
        EXPECT_EQ(impossible, c.impossible) << c.w << "x" << c.h;
    }
}

TEST(ScreenGeometry, BackBufferFollowsTheModeInFullScreen) {
    TScreenGeometry g = Logical();
    g.UpdateBackBufferSize(true, {1920, 1080});
    EXPECT_EQ(g.backBufferWidth, 1920);
    EXPECT_EQ(g.backBufferHeight, 1080);
    EXPECT_TRUE(g.scaled);
    // In window mode the back buffer takes the logical size and the mode passed in is ignored.
    g.UpdateBackBufferSize(false, {1920, 1080});
    EXPECT_EQ(g.backBufferWidth, 1366);
    EXPECT_EQ(g.backBufferHeight, 768);
    EXPECT_TRUE(g.scaled);  // a window keeps the flag
    // A fresh geometry is needed here, as g already carries the scaled flag.
    TScreenGeometry h = Logical();
    h.UpdateBackBufferSize(true, {1366, 768});
    EXPECT_FALSE(h.scaled);
}

// The margin is half the difference between the visible logical width and 1366, with the fraction
// dropped. For 1280x1024, 768 * 1280 / 1024 = 960 and (960 - 1366) / 2 = -203; for 2560x1080,
// about 1820.4 gives 227.
TEST(ScreenGeometry, LandscapeMarginsFromTheBackBuffer) {
    struct Case {
        int w, h, margin;
    } cases[] = {{1920, 1080, 0}, {1280, 1024, -203}, {1024, 768, -171}, {1366, 768, 0},
                 {2560, 1080, 227}};
    for (const Case& c : cases) {
        TScreenGeometry g = Logical();
        g.backBufferWidth = c.w;
        g.backBufferHeight = c.h;
        g.deviceWidth = c.w;
        g.deviceHeight = c.h;
        EXPECT_TRUE(g.ComputeMargins(true));
        EXPECT_EQ(g.marginH, c.margin) << c.w << "x" << c.h;
        EXPECT_EQ(g.marginV, 0);
    }
}

TEST(ScreenGeometry, WindowHasNoMarginsAndPassesPointsThrough) {
    TScreenGeometry g = Logical();
    g.deviceWidth = 1366;
    g.deviceHeight = 768;
    // A leftover margin, to show that window mode clears it.
    g.marginH = 55;
    EXPECT_FALSE(g.ComputeMargins(false));
    EXPECT_EQ(g.marginH, 0);
    EXPECT_EQ(g.marginV, 0);
    auto p = g.ScreenToLogical(false, 12.5f, 700.f);
    EXPECT_FLOAT_EQ(p.first, 12.5f);
    EXPECT_FLOAT_EQ(p.second, 700.f);
    EXPECT_EQ(g.ProjectionSize(false), std::make_pair(1366.f, -768.f));
    EXPECT_EQ(g.ViewTranslation(false), std::make_pair(-683.f, -384.f));
}

TEST(ScreenGeometry, LandscapeFullScreenMapsPointsAcrossTheMargins) {
    TScreenGeometry g = Logical();
    g.backBufferWidth = g.deviceWidth = 1280;
    g.backBufferHeight = g.deviceHeight = 1024;
    g.ComputeMargins(true);  // -203: the projected width shrinks to 960
    struct Case {
        // x starts at 203 and spans 960 units: 640 of 1280 pixels gives 203 + 480 = 683.
        float x, y, lx, ly;
    } cases[] = {{0, 0, 203, 0}, {1280, 1024, 1163, 768}, {640, 512, 683, 384}};
    for (const Case& c : cases) {
        auto p = g.ScreenToLogical(true, c.x, c.y);
        EXPECT_NEAR(p.first, c.lx, 1e-3) << c.x;
        EXPECT_NEAR(p.second, c.ly, 1e-3) << c.y;
    }
    EXPECT_EQ(g.ProjectionSize(true), std::make_pair(960.f, -768.f));
    EXPECT_EQ(g.ViewTranslation(true), std::make_pair(-683.f, -384.f));
}

TEST(ScreenGeometry, PortraitKeepsProportionsAndCentresThePicture) {
    TScreenGeometry g = Logical();
    g.portrait = true;
    g.deviceWidth = g.backBufferWidth = 768;
    g.deviceHeight = g.backBufferHeight = 1366;
    g.ComputeMargins(true);
    EXPECT_EQ(g.marginH, 0);
    // 1366 units across 768 pixels make 1366 pixels of height about 2429.7 units; (2429.7 - 768) /
    // 2 gives 830.
    EXPECT_EQ(g.marginV, 830);

    // The same logical units per pixel both ways.
    auto wh = g.ProjectionSize(true);
    float sx = wh.first / g.deviceWidth;
    // ProjectionSize returns a negative height, hence the sign.
    float sy = -wh.second / g.deviceHeight;
    // The tolerance covers the margin's dropped fraction.
    EXPECT_NEAR(sx / sy, 1.f, 0.005f);

    // The display's centre is the logical screen's centre; the top of the
    // logical screen lies the margin's worth of pixels below the display's top.
    auto c = g.ScreenToLogical(true, 384, 683);
    EXPECT_NEAR(c.first, 683, 0.5);
    EXPECT_NEAR(c.second, 384, 0.5);
    auto top = g.ScreenToLogical(true, 0, 0);
    EXPECT_NEAR(top.first, 0, 1e-3);
    EXPECT_NEAR(top.second, -830, 1e-3);
    EXPECT_EQ(g.ViewTranslation(true), std::make_pair(-683.f, -384.f));
}
