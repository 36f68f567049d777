// Field of view from the screen's shape.

#include "game/gameplay/CamFovM.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(CamFov, PortraitKeepsTheHorizontalViewAndLandscapeWidensALittle) {
    struct Case {
        float w, h, expected;
    } cases[] = {
        // 720 x 1280 portrait: 35 degrees across, about 58.6 up the screen, times 0.9125.
        {720, 1280,
         2.0f * std::atan(std::tan(17.5f * 3.14159265f / 180.0f) / 0.5625f) * 180.0f / 3.14159265f * 0.9125f},
        {1280, 720, 35.0f * ((720.0f / 1280.0f - 1.0f) * 0.2f + 1.0f)}, // a little narrower up the screen
        {1000, 1000, 35.0f},
    };
    for (const Case& c : cases) {
        bool landscape = c.w > c.h;
        EXPECT_NEAR(FovForScreen(35.0f, landscape, c.w / c.h, c.h / c.w, 0.2f), c.expected, 1e-3f)
            << c.w << "x" << c.h;
    }
    EXPECT_NEAR(FovForScreen(35.0f, false, 0.5625f, 1.0f / 0.5625f, 0.2f), 53.4f, 0.1f)
        << "the main camera's field of view on the default window";
}
