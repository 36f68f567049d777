/*
 * Runs one table of cases through MathH's two linear range maps, which agree inside the input
 * range and part outside it.
 */
#include "game/core/MathH.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(MathH, LerpWithCropClampsAndLerpNonCropExtrapolates) {
    // For -5 in [0, 10] the fraction is -0.5, so the uncropped map gives 50 and the cropped one
    // stops at 100. A backwards range works alike: 2.5 in [10, 0] gives (2.5 - 10) / (0 - 10) =
    // 0.75.
    struct Case {
        float value, inMin, inMax, outMin, outMax, crop, nonCrop;
    } cases[] = {
        {5, 0, 10, 100, 200, 150, 150},
        {0, 0, 10, 100, 200, 100, 100},
        {10, 0, 10, 100, 200, 200, 200},
        {-5, 0, 10, 100, 200, 100, 50},
        {20, 0, 10, 100, 200, 200, 300},
        {2.5f, 10, 0, 0, 1, 0.75f, 0.75f}, // input range backwards
        {15, 10, 0, 0, 1, 0, -0.5f},
        {3, 2, 4, 1, -1, 0, 0}, // output range backwards
        // Empty input range: a step at inMin, never NaN.
        {1, 3, 3, 10, 20, 10, 10},
        {3, 3, 3, 10, 20, 20, 20},
        {5, 3, 3, 10, 20, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in [" << c.inMin << ", " << c.inMax << "] -> ["
                                        << c.outMin << ", " << c.outMax << "]");
        EXPECT_FLOAT_EQ(MathH::LerpWithCrop(c.value, c.inMin, c.inMax, c.outMin, c.outMax), c.crop);
        EXPECT_FLOAT_EQ(MathH::LerpNonCrop(c.value, c.inMin, c.inMax, c.outMin, c.outMax), c.nonCrop);
    }
}
