/*
 * Reads the bound framebuffer's pixels, turns them top row first and can store them as a PNG.
 * SavePng gets its pixels from ReadRgba, so both see the same image, and it touches the disk only
 * after encoding has succeeded.
 */
#include "engine/gfx/Screenshot.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <epoxy/gl.h>
#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

std::vector<std::uint8_t> Screenshot::ReadRgba(int width, int height) {
    assert(width > 0 && height > 0 && "a screenshot needs a positive width and height");
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<size_t>(height));
    GLint oldPack = 0, oldAlign = 4;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &oldPack);
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldAlign);
    // With a pack buffer bound, glReadPixels would take the pointer as an offset into that buffer,
    // so none may be bound here.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, oldAlign);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(oldPack));
    // Swaps rows from both ends towards the middle: of 5 rows, 0 and 4 change places, then 1 and
    // 3, and row 2 stays.
    for (size_t top = 0, bottom = static_cast<size_t>(height) - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>(bottom * row));
    return pixels;
}

bool Screenshot::SavePng(const std::string& path, int width, int height, std::string* error) {
    const std::vector<std::uint8_t> pixels = ReadRgba(width, height);
    // Encoded in memory and written here, so that a failure can say why.
    std::vector<char> png;
    // The encoder may deliver the PNG in several pieces, so each is added at the end.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<char>*>(context);
        out->insert(out->end(), static_cast<const char*>(data), static_cast<const char*>(data) + size);
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, pixels.data(), width * 4)) {
        if (error)
            *error = "cannot encode a " + std::to_string(width) + "x" + std::to_string(height) + " PNG";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // Closing flushes the buffered bytes, so a failure in that last write still shows in the test
    // below.
    if (out) out.close();
    if (!out) {
        if (error) *error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace engine
