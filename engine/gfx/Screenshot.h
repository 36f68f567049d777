#pragma once
// Screenshots: the RGBA8 pixels of the bound read framebuffer, from its bottom-left corner, turned top row
// first (GL keeps rows from the bottom), and written as PNG files.
// Layering: engine/gfx includes engine/core and engine/math; never game/.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Screenshot {
public:
    // width x height x 4 bytes, top row first. Waits for the GPU.
    static std::vector<std::uint8_t> ReadRgba(int width, int height);
    // False, with the reason in error, when the file cannot be written.
    static bool SavePng(const std::string& path, int width, int height, std::string* error = nullptr);
};

} // namespace engine
