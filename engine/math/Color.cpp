/*
 * Converts colours to and from hex text and between gamma-encoded and linear values, and blends,
 * compares and prints them. The hex methods share helpers that map a pair of digits to 0..1 and a
 * channel back to a byte, so text that is parsed and written again keeps its byte values.
 */
#include "engine/math/Color.h"

#include "engine/math/Math.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace engine {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two hex digits at text[i] as 0..1, or a negative value when either is not a hex digit.
float HexByte(std::string_view text, size_t i) {
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return -1.0f;
    return static_cast<float>(hi * 16 + lo) / 255.0f;
}

// Clamping first keeps the result within 0..255, so %02X prints exactly two digits and the text
// fits the fixed buffers below. 0.5 gives 127.5, which rounds to 128, or 80 in hex.
unsigned ToByte(float v) {
    return static_cast<unsigned>(std::lround(Clamp01(v) * 255.0f));
}

} // namespace

std::optional<Color> Color::ParseHex(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    float ch[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Runs three times for 7 characters and four times for 9, so alpha keeps its preset 1 in the
    // short form.
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        ch[i] = HexByte(text, 1 + i * 2);
        if (ch[i] < 0.0f) return std::nullopt;
    }
    return Color(ch[0], ch[1], ch[2], ch[3]);
}

std::string Color::ToHexRGB() const {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", ToByte(r), ToByte(g), ToByte(b));
    return buf;
}

std::string Color::ToHexRGBA() const {
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", ToByte(r), ToByte(g), ToByte(b), ToByte(a));
    return buf;
}

float GammaToLinearSpace(float value) {
    if (value <= 0.04045f) return value / 12.92f;
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float LinearToGammaSpace(float value) {
    // Negative values take this straight part too, so pow never gets a negative base.
    if (value <= 0.0031308f) return value * 12.92f;
    return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

Color Color::Linear() const {
    return {GammaToLinearSpace(r), GammaToLinearSpace(g), GammaToLinearSpace(b), a};
}

Color Color::Gamma() const {
    return {LinearToGammaSpace(r), LinearToGammaSpace(g), LinearToGammaSpace(b), a};
}

Color LerpUnclamped(const Color& x, const Color& y, float t) {
    return {LerpUnclamped(x.r, y.r, t), LerpUnclamped(x.g, y.g, t), LerpUnclamped(x.b, y.b, t),
            LerpUnclamped(x.a, y.a, t)};
}

Color Lerp(const Color& x, const Color& y, float t) {
    return LerpUnclamped(x, y, Clamp01(t));
}

// A difference equal to the tolerance still passes; a NaN in any channel makes the result false.
bool Approximately(const Color& x, const Color& y, float tolerance) {
    return std::abs(x.r - y.r) <= tolerance && std::abs(x.g - y.g) <= tolerance &&
           std::abs(x.b - y.b) <= tolerance && std::abs(x.a - y.a) <= tolerance;
}

std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << "Color(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

} // namespace engine
