#pragma once
// Textures of the UI: sprites (RGBA8) and glyph atlases (one coverage byte a texel). The pixels stay on the
// CPU side; the GL texture is made on first use with a current context and re-made after ReleaseGpu (which
// the shell calls before its context goes away). Rows are stored bottom row first, as GL reads them.

#include "engine/math/Rect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class UiTextureFormat {
    Rgba8,  // straight alpha
    Alpha8, // coverage: drawn as white with this alpha
};

class UiTexture {
public:
    UiTexture(int width, int height, UiTextureFormat format); // every texel zero
    ~UiTexture();
    UiTexture(const UiTexture&) = delete;
    UiTexture& operator=(const UiTexture&) = delete;

    // rgba holds width * height * 4 bytes, top row first (as decoded image files are).
    static std::shared_ptr<UiTexture> FromRgba(const uint8_t* rgba, int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }
    UiTextureFormat Format() const { return _format; }
    int BytesPerTexel() const { return _format == UiTextureFormat::Rgba8 ? 4 : 1; }

    // Row y (0 = bottom) for writing; call Touch for the rows written.
    uint8_t* Row(int y) { return _pixels.data() + static_cast<size_t>(y) * RowBytes(); }
    const uint8_t* Row(int y) const { return _pixels.data() + static_cast<size_t>(y) * RowBytes(); }
    void Touch(int y0, int y1);
    // Grows to a new height, keeping the rows there are (texel coordinates stay valid).
    void GrowHeight(int height);

    // The GL texture name, uploaded as needed. Needs a current GL context.
    unsigned GlName() const;
    // Drops the GL texture (the pixels stay; the next GlName makes it again).
    void ReleaseGpu();
    // Every live UI texture's GL texture.
    static void ReleaseAllGpu();

private:
    size_t RowBytes() const { return static_cast<size_t>(_width) * BytesPerTexel(); }

    int _width, _height;
    UiTextureFormat _format;
    std::vector<uint8_t> _pixels;
    struct Gl; // the GL texture, a self-freeing handle of the graphics layer
    mutable std::unique_ptr<Gl> _gl;
    mutable int _glHeight = 0;              // height of the GL texture's storage
    mutable int _dirtyLo = 0, _dirtyHi = 0; // rows to upload, [lo, hi)
};

// A picture for images: a texture and the texels of it that are the picture.
struct Sprite {
    std::shared_ptr<UiTexture> texture;
    Rect rect; // texels, origin lower left

    glm::vec2 Size() const { return rect.Size(); }

    // A sprite of a whole decoded picture (rgba: width * height * 4 bytes, top row first).
    static std::shared_ptr<Sprite> FromRgba(const uint8_t* rgba, int width, int height);

    // Turns an image file under content/ into RGBA8 pixels, top row first; false and a reason on failure.
    // Installed by the shell (the image codec lives with the graphics layer).
    using Decoder = std::function<bool(const std::string& path, std::vector<uint8_t>& rgba, int& width,
                                       int& height, std::string& error)>;
    static void SetDecoder(Decoder decoder);
    // The sprite of an image file, cached by path. Null when the file cannot be decoded; error says why.
    static std::shared_ptr<Sprite> Load(const std::string& path, std::string* error = nullptr);
    static void ClearCache();
};

} // namespace engine
