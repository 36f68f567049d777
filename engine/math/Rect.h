#pragma once
// Axis-aligned rectangle in a 2D space whose y grows upward (screen and canvas space).

#include <glm/vec2.hpp>

namespace engine {

// (x, y) is the lower-left corner. A rect with a negative width or height contains nothing.
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float left, float bottom, float w, float h) : x(left), y(bottom), width(w), height(h) {}
    constexpr Rect(glm::vec2 position, glm::vec2 size) : Rect(position.x, position.y, size.x, size.y) {}
    static constexpr Rect MinMax(glm::vec2 min, glm::vec2 max) { return Rect(min, max - min); }

    constexpr glm::vec2 Min() const { return {x, y}; }
    constexpr glm::vec2 Max() const { return {x + width, y + height}; }
    constexpr glm::vec2 Size() const { return {width, height}; }
    constexpr glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Min edges inside, max edges outside, so that rects tiling a plane never share a point.
    constexpr bool Contains(glm::vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }

    bool operator==(const Rect&) const = default;
};

} // namespace engine
