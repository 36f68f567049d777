#pragma once
// RGBA colour of floats, as materials, UI and tweens use it.

#include <glm/vec4.hpp>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Channels are nominally 0..1 but are not clamped (HDR tints and tween overshoot go past 1). Whether a
// colour is linear or gamma-encoded (sRGB) is up to its user; Linear() and Gamma() convert.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}
    explicit constexpr Color(const glm::vec4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}

    constexpr glm::vec4 ToVec4() const { return {r, g, b, a}; }

    // "#RRGGBB" (opaque) or "#RRGGBBAA", hex digits in either case; nothing else is accepted.
    static std::optional<Color> ParseHex(std::string_view text);
    // Upper-case "#RRGGBB" / "#RRGGBBAA"; channels are clamped to 0..1 and rounded to the nearest byte.
    std::string ToHexRGB() const;
    std::string ToHexRGBA() const;

    // sRGB transfer on r, g, b; alpha is unchanged.
    Color Linear() const; // gamma-encoded to linear
    Color Gamma() const;  // linear to gamma-encoded

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }

    // Exact; Approximately compares with a tolerance.
    bool operator==(const Color&) const = default;
};

constexpr Color operator+(const Color& x, const Color& y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(const Color& x, const Color& y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
// Channel by channel: tinting.
constexpr Color operator*(const Color& x, const Color& y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
constexpr Color operator*(const Color& c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
constexpr Color operator*(float s, const Color& c) {
    return c * s;
}

// All four channels, exact at both ends; Lerp clamps t to 0..1.
Color LerpUnclamped(const Color& x, const Color& y, float t);
Color Lerp(const Color& x, const Color& y, float t);

// Every channel within tolerance.
bool Approximately(const Color& x, const Color& y, float tolerance = 1e-4f);

// The sRGB transfer function for one channel.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

// "Color(r, g, b, a)", for test failures and logs.
std::ostream& operator<<(std::ostream& os, const Color& c);

} // namespace engine
