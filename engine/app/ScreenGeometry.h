#pragma once
// Screen geometry of the application: the logical screen (1366 by 768) laid
// onto a window of that size or onto a full-screen display mode, with side
// margins on wider screens and top and bottom margins on portrait displays.
// Pure arithmetic; Orv::CApplication feeds it from the OS and the settings.
#include <cstdint>
#include <utility>

namespace Orv {

struct TScreenGeometry {
    int32_t logicalWidth = 0, logicalHeight = 0;
    int32_t normalWidth = 0, normalHeight = 0;
    int32_t desktopWidth = 0, desktopHeight = 0;
    int32_t backBufferWidth = 0, backBufferHeight = 0;
    int32_t deviceWidth = 0, deviceHeight = 0;
    bool portrait = false;
    bool scaled = false;
    int32_t marginH = 0, marginV = 0;

    // Whether the configured mode can be used. A window that the desktop
    // cannot hold (landscape: 1366 by 864 at least) sets windowImpossible,
    // switches fullscreen on and answers false.
    bool CanUseFullScreen(bool& fullscreen, bool& windowImpossible) const;

    // Full screen: the current display mode, scaled when it differs from the
    // logical size. Window: the logical size.
    void UpdateBackBufferSize(bool fullscreen, std::pair<unsigned, unsigned> currentMode);

    // Recomputes the margins; answers whether they are to be logged (full screen).
    // Portrait: the picture keeps its proportions and is centred vertically.
    bool ComputeMargins(bool fullscreen);

    // Device pixels to logical coordinates.
    std::pair<float, float> ScreenToLogical(bool fullscreen, float x, float y) const;

    // The view translation (x, y) and the orthographic projection's width and
    // (negative) height.
    std::pair<float, float> ViewTranslation(bool fullscreen) const;
    std::pair<float, float> ProjectionSize(bool fullscreen) const;
};

} // namespace Orv
