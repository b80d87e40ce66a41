/*
 * Works out how the logical screen lies on a window or a full-screen mode and turns device
 * positions into logical ones. The methods share the struct's fields: UpdateBackBufferSize sets
 * the back buffer that ComputeMargins reads for landscape, and ScreenToLogical and ProjectionSize
 * read the margins, so a change of mode needs them in that order. Portrait margins come from the
 * device size instead.
 */
#include "app/ScreenGeometry.h"

namespace Orv {

// Both arguments can be changed. A landscape desktop of 1366 by 768 fails on its height (768 <
// 864); fullscreen is then on, so a second call with the same flag answers true.
bool TScreenGeometry::CanUseFullScreen(bool& fullscreen, bool& windowImpossible) const {
    if (fullscreen)
        return true;
    // A desktop of unknown size (0 by 0) keeps the window that was asked for.
    if (desktopWidth <= 0 || desktopHeight <= 0)
        return true;
    bool fits;
    if (!portrait)
        fits = !(desktopWidth < 1366 || desktopHeight < 864);
    else
        fits = !(desktopWidth < 864 || desktopHeight < 1366);
    if (!fits) {
        windowImpossible = true;
        fullscreen = true;
        return false;
    }
    return true;
}

void TScreenGeometry::UpdateBackBufferSize(bool fullscreen, std::pair<unsigned, unsigned> mode) {
    if (fullscreen) {
        backBufferWidth = static_cast<int32_t>(mode.first);
        backBufferHeight = static_cast<int32_t>(mode.second);
        scaled = backBufferWidth != logicalWidth || backBufferHeight != logicalHeight;
    } else {
        backBufferWidth = logicalWidth;
        backBufferHeight = logicalHeight;
    }
}

bool TScreenGeometry::ComputeMargins(bool fullscreen) {
    if (!fullscreen) {
        marginH = 0;
        marginV = 0;
        return false;
    }
    if (portrait) {
        // Logical units per device pixel, the same both ways; the logical
        // screen sits in the middle of the taller picture.
        marginH = 0;
        // For a logical 1366 by 768 on a 1080 by 1920 device, s is about 1.265, the whole picture
        // is 2428 units tall and marginV becomes 830.
        if (deviceWidth > 0) {
            float s = static_cast<float>(logicalWidth) / static_cast<float>(deviceWidth);
            marginV = static_cast<int32_t>((static_cast<float>(deviceHeight) * s - logicalHeight) * 0.5f);
        } else {
            marginV = 0;
        }
    } else {
        float a = backBufferHeight > 0
                      ? static_cast<float>(backBufferWidth) / static_cast<float>(backBufferHeight)
                      : 0.f;
        // With a logical 1366 by 768, a 2560 by 1080 mode gives a = 2.37 and marginH 227. At 1920
        // by 1080 the result is -0.33, which the cast cuts to 0.
        marginH = static_cast<int32_t>((static_cast<float>(logicalHeight) * a - logicalWidth) * 0.5f);
        marginV = 0;
    }
    return true;
}

std::pair<float, float> TScreenGeometry::ScreenToLogical(bool fullscreen, float x, float y) const {
    if (!fullscreen || deviceWidth <= 0 || deviceHeight <= 0)
        return {x, y};
    if (portrait) {
        return {static_cast<float>(logicalWidth) * x / deviceWidth,
                static_cast<float>(logicalHeight + 2 * marginV) * y / deviceHeight - marginV};
    }
    // The device width spans the logical width plus both margins. With marginH 227 on a 2560 wide
    // device, x 1280 gives 1820 * 0.5 - 227 = 683, the logical middle, and x 0 gives -227, in the
    // left margin.
    return {static_cast<float>(logicalWidth + 2 * marginH) * x / deviceWidth - marginH,
            static_cast<float>(logicalHeight + 2 * marginV) * y / deviceHeight - marginV};
}

std::pair<float, float> TScreenGeometry::ViewTranslation(bool fullscreen) const {
    float tx = logicalWidth * -0.5f;
    float ty;
    if (!fullscreen)
        ty = deviceHeight * -0.5f;
    else
        ty = logicalHeight * -0.5f;   // portrait too: the picture is centred
    return {tx, ty};
}

// The full-screen sizes must include the same margins as ScreenToLogical, or the pointer would
// drift from the picture. The negative height turns the y axis over, so y grows downwards.
std::pair<float, float> TScreenGeometry::ProjectionSize(bool fullscreen) const {
    if (!fullscreen)
        return {static_cast<float>(logicalWidth), static_cast<float>(-logicalHeight)};
    if (portrait)
        return {static_cast<float>(logicalWidth), static_cast<float>(-(logicalHeight + 2 * marginV))};
    return {static_cast<float>(logicalWidth + 2 * marginH), static_cast<float>(-logicalHeight)};
}

} // namespace Orv
