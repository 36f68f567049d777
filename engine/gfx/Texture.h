#pragma once
// Textures: a GL texture with its size and sampling, and Texture2D, an image kept on the CPU as well (read
// from PNG files or made from pixels), so that game code can read its pixels. Rows run bottom to top as
// in GL: pixel (0, 0) is the lower-left corner and uv (0, 0) samples it.

#include "engine/gfx/GlHandle.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class FilterMode { Point = 0, Bilinear = 1 };
enum class WrapMode { Clamp = 0, Repeat = 1 };

// An 8-bit RGBA pixel.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32&) const = default;
};

class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    GLuint Id() const { return _texture.Get(); }
    int Width() const { return _width; }
    int Height() const { return _height; }
    // (1/width, 1/height, width, height), as shaders read it from "<name>_TexelSize".
    glm::vec4 TexelSize() const;

    FilterMode Filter() const { return _filter; }
    void SetFilter(FilterMode f);
    WrapMode Wrap() const { return _wrap; }
    void SetWrap(WrapMode w);

protected:
    Texture() = default;
    // Applies filter and wrap to the GL texture (bound to GL_TEXTURE_2D by the caller).
    void ApplySampling() const;

    gl::Texture _texture;
    int _width = 0, _height = 0;
    FilterMode _filter = FilterMode::Bilinear;
    WrapMode _wrap = WrapMode::Clamp;
};

enum class TextureFormat { RGBA8 = 0, RFloat = 1, RGFloat = 2 };

class Texture2D : public Texture {
public:
    // An image of width x height pixels (1..GL's maximum), cleared to zero (RGBA8: transparent black).
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA8,
              FilterMode filter = FilterMode::Bilinear, WrapMode wrap = WrapMode::Clamp);

    // A PNG under content/, shared: read on first use. Null when the file is missing or not an image (the
    // reason goes to Graphics's error handler).
    static std::shared_ptr<Texture2D> Load(const std::string& path);
    // A PNG (or another stb-readable image) under content/ as RGBA8 pixels, top row first, without making a
    // GL texture (for code that keeps its own textures). False with a reason on failure.
    static bool DecodeFile(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height,
                           std::string& error);
    // A PNG from bytes in memory; null and a message in error when they are not an image.
    static std::shared_ptr<Texture2D> FromPng(std::span<const uint8_t> bytes, std::string* error = nullptr);
    static void ClearCache();
    // 1 x 1 opaque white: what an unset sampler reads.
    static const std::shared_ptr<Texture2D>& WhiteTexture();

    TextureFormat Format() const { return _format; }
    int Channels() const;

    // CPU pixels, width * height, bottom row first. They reach the GPU on Apply().
    // RGBA8 only.
    void SetPixels32(std::span<const Color32> pixels);
    const std::vector<Color32>& GetPixels32() const;
    // RFloat / RGFloat only: Channels() floats per pixel.
    void SetPixelData(std::span<const float> values);
    const std::vector<float>& GetPixelData() const { return _floats; }
    // Any format; missing channels read 0 (alpha 1). Outside the image: clamped to the edge.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);

    // Copies source (pixels of the render target bound for reading) into the CPU pixels with its lower-left
    // corner at (destX, destY). Parts outside either image are left out. Call Apply() to upload.
    void ReadPixels(const Rect& source, int destX, int destY);
    // Uploads the CPU pixels.
    void Apply();

private:
    TextureFormat _format;
    std::vector<Color32> _pixels; // RGBA8
    std::vector<float> _floats;   // RFloat, RGFloat
};

} // namespace engine
