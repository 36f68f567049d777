/*
 * Pins down Color's arithmetic, its hex text form, interpolation and the conversion between sRGB
 * and linear values. Channels are floats that may leave the range 0 to 1 during arithmetic and are
 * clamped only when written as hex. Parsing and formatting must undo each other for every byte
 * value. The gamma functions are checked in both directions and leave alpha alone.
 */
#include "engine/math/Color.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <optional>

using namespace engine;

TEST(Color, DefaultsToOpaqueWhiteAndConvertsToAndFromVec4) {
    EXPECT_EQ(Color(), Color::White());
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f), Color(0.1f, 0.2f, 0.3f, 1.0f));
    Color c(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(c.ToVec4(), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(Color(c.ToVec4()), c);
    EXPECT_EQ(Color(0.5f, 1, 0, 1) * Color(0.5f, 0.5f, 1, 0.5f), Color(0.25f, 0.5f, 0, 0.5f));
    // Scaling includes alpha and does not clamp, so 1 * 2 stays 2.
    EXPECT_EQ(Color(0.5f, 1, 0, 1) * 2.0f, Color(1, 2, 0, 2));
    EXPECT_EQ(Color(0.5f, 1, 0, 1) + Color(0.25f, 0, 1, 0) - Color(0, 0.5f, 0.5f, 0.5f),
              Color(0.75f, 0.5f, 0.5f, 0.5f));
}

TEST(Color, ParseHexAcceptsOnlyRgbAndRgbaForms) {
    // A form is valid only as '#' followed by exactly 6 or 8 hex digits; nullopt marks text that
    // must be refused. Six digits leave alpha at 1.
    struct Case {
        const char* text;
        std::optional<Color> expected;
    } cases[] = {
        {"#FF0000", Color::Red()},
        {"#00ff0080", Color(0, 1, 0, 128.0f / 255.0f)},
        {"#000000", Color::Black()},
        {"#00000000", Color::Clear()},
        {"#336699", Color(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f)},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"FF0000", std::nullopt},   // no '#'
        {"#F00", std::nullopt},     // short forms are not accepted
        {"#FF00000", std::nullopt}, // 7 digits
        {"#GG0000", std::nullopt},
        {"#FF00 00", std::nullopt},
        {" #FF0000", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Color::ParseHex(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Color, HexFormatRoundsClampsAndRoundTripsEveryByte) {
    // 0.5 * 255 = 127.5 rounds up to 128, which is 80 in hex; cutting off would give 7F.
    EXPECT_EQ(Color(1, 0.5f, 0).ToHexRGB(), "#FF8000");
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 0.8f).ToHexRGBA(), "#336699CC");
    // Clamping comes before formatting, so each channel keeps two digits: 2 becomes FF and -1
    // becomes 00.
    EXPECT_EQ(Color(2, -1, 1.001f, 5).ToHexRGBA(), "#FF00FFFF");
    EXPECT_EQ(Color::Clear().ToHexRGB(), "#000000");
    for (int v = 0; v < 256; ++v) {
        // Room for '#', eight digits and the terminating zero.
        char text[10];
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", v, 255 - v, v / 2, v);
        std::optional<Color> c = Color::ParseHex(text);
        ASSERT_TRUE(c.has_value()) << text;
        // Parsing divides by 255, which is rarely exact in float, so formatting has to round back
        // to the same byte.
        EXPECT_EQ(c->ToHexRGBA(), text);
    }
}

TEST(Color, LerpClampsAndApproximatelyUsesTolerance) {
    Color from(0, 0, 0, 0), to(1, 0.5f, 0.25f, 1);
    EXPECT_EQ(Lerp(from, to, 0.5f), Color(0.5f, 0.25f, 0.125f, 0.5f));
    EXPECT_EQ(Lerp(from, to, 2.0f), to);
    EXPECT_EQ(Lerp(from, to, -1.0f), from);
    EXPECT_EQ(LerpUnclamped(from, to, 2.0f), Color(2, 1, 0.5f, 2));
    EXPECT_TRUE(Approximately(Color(0.5f, 0.5f, 0.5f, 1), Color(0.50005f, 0.49995f, 0.5f, 1)));
    // A gap of 0.00005 is within the default tolerance and 0.01 is not; alpha counts like the
    // other channels.
    EXPECT_FALSE(Approximately(Color(0.5f, 0.5f, 0.5f, 1), Color(0.5f, 0.5f, 0.5f, 0.99f)));
    EXPECT_TRUE(Approximately(Color(0.5f, 0.5f, 0.5f, 1), Color(0.5f, 0.5f, 0.5f, 0.99f), 0.02f));
}

TEST(Color, SrgbConversionMatchesKnownValuesAndRoundTrips) {
    // Each row is tested both ways. The curve is a straight line up to 0.04045, so 0.02 is just
    // divided by 12.92; above that it is a power curve: ((0.5 + 0.055) / 1.055)^2.4 = 0.21404.
    struct Case {
        float gamma, linear;
    } cases[] = {{0, 0},
                 {1, 1},
                 {0.5f, 0.214041f},
                 {0.735357f, 0.5f},
                 {0.04045f, 0.00313080f},
                 {0.02f, 0.02f / 12.92f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(GammaToLinearSpace(c.gamma), c.linear, 1e-5f) << c.gamma;
        EXPECT_NEAR(LinearToGammaSpace(c.linear), c.gamma, 1e-5f) << c.linear;
    }
    Color c(0.2f, 0.5f, 0.9f, 0.3f);
    Color linear = c.Linear();
    EXPECT_NEAR(linear.g, 0.214041f, 1e-5f);
    EXPECT_EQ(linear.a, 0.3f); // alpha is not encoded
    EXPECT_TRUE(Approximately(linear.Gamma(), c, 1e-5f));
}
