/*
 * Keeps each 2D image twice: as pixels in CPU memory and as a GL texture. SetPixel, SetPixels32,
 * SetPixelData and ReadPixels change just the CPU copy, and Apply must follow before drawing sees
 * the result; filter and wrap changes reach GL at once. Images are stored bottom row first, so
 * FromPng flips what it decodes. Load shares textures through a cache that, like the white
 * texture, lasts until ClearCache.
 */
#include "engine/gfx/Texture.h"

#include "engine/core/Content.h"
#include "engine/gfx/Graphics.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_map>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace engine {

namespace {

struct GlFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};

// The format and type must match how the CPU copy is laid out, Color32 for RGBA8 and packed floats
// for the others, because Apply hands that memory straight to GL.
GlFormat GlFormatOf(TextureFormat f) {
    switch (f) {
    case TextureFormat::RGBA8:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::RFloat:
        return {GL_R32F, GL_RED, GL_FLOAT};
    case TextureFormat::RGFloat:
        return {GL_RG32F, GL_RG, GL_FLOAT};
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

std::unordered_map<std::string, std::shared_ptr<Texture2D>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Texture2D>> c;
    return c;
}

std::shared_ptr<Texture2D>& WhiteStorage() {
    static std::shared_ptr<Texture2D> white;
    return white;
}

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

// Packs (1/width, 1/height, width, height). The floor of 1 avoids a division by zero while no size
// is set.
glm::vec4 Texture::TexelSize() const {
    float w = static_cast<float>(std::max(_width, 1)), h = static_cast<float>(std::max(_height, 1));
    return {1.0f / w, 1.0f / h, w, h};
}

// Works on whatever is bound to GL_TEXTURE_2D, so callers bind this texture first. The minifying
// filter has to be set: GL's default one expects mipmaps, and Apply uploads level 0 only.
void Texture::ApplySampling() const {
    GLint filter = _filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint wrap = _wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void Texture::SetFilter(FilterMode f) {
    _filter = f;
    // Without a GL texture the setting is just remembered, and the next ApplySampling uses it.
    if (!_texture) return;
    glBindTexture(GL_TEXTURE_2D, Id());
    ApplySampling();
}

void Texture::SetWrap(WrapMode w) {
    _wrap = w;
    if (!_texture) return;
    glBindTexture(GL_TEXTURE_2D, Id());
    ApplySampling();
}

// Starts with every channel zero and uploads at once, so the GL texture has storage from the
// beginning. This needs a current GL context. Where asserts are compiled out, a size below 1
// becomes 1.
Texture2D::Texture2D(int width, int height, TextureFormat format, FilterMode filter, WrapMode wrap)
    : _format(format) {
    assert(width > 0 && height > 0 && "a texture is at least 1 x 1 pixels");
    _width = std::max(width, 1);
    _height = std::max(height, 1);
    _filter = filter;
    _wrap = wrap;
    size_t n = static_cast<size_t>(_width) * static_cast<size_t>(_height);
    if (format == TextureFormat::RGBA8)
        _pixels.assign(n, Color32{0, 0, 0, 0});
    else
        _floats.assign(n * static_cast<size_t>(Channels()), 0.0f);
    GLuint id = 0;
    glGenTextures(1, &id);
    _texture.Reset(id);
    Apply();
}

int Texture2D::Channels() const {
    switch (_format) {
    case TextureFormat::RGBA8:
        return 4;
    case TextureFormat::RFloat:
        return 1;
    case TextureFormat::RGFloat:
        return 2;
    }
    return 4;
}

// Decodes without touching GL. Rows stay in file order, top to bottom, unlike the flipped ones
// from FromPng. The last argument of 4 makes stb_image expand every image to RGBA, whatever
// channel count it reports in n.
bool Texture2D::DecodeFile(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height,
                           std::string& error) {
    std::optional<std::string> bytes = Content::ReadText(path, &error);
    if (!bytes) return false;
    int n = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                          static_cast<int>(bytes->size()), &width, &height, &n, 4);
    if (!data) {
        error = path + ": not an image (" + std::string(stbi_failure_reason()) + ")";
        return false;
    }
    rgba.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(data);
    return true;
}

std::shared_ptr<Texture2D> Texture2D::FromPng(std::span<const uint8_t> bytes, std::string* error) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        if (error) *error = std::string("not a PNG image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(w, h, TextureFormat::RGBA8);
    // PNG rows run top to bottom; ours bottom to top.
    const auto* px = reinterpret_cast<const Color32*>(data);
    // With h = 4, row 0 of the texture comes from decoded row 3 and row 3 from decoded row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(px + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w), w,
                    tex->_pixels.begin() + static_cast<std::ptrdiff_t>(y) * w);
    stbi_image_free(data);
    // The constructor uploaded zeros; this second upload sends the decoded pixels.
    tex->Apply();
    return tex;
}

// The key is the resolved path, so different spellings that resolve alike share one texture.
// Callers get the same object, so a filter change or pixel edit by one holder shows for all of
// them.
std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path) {
    std::string key = Content::Resolve(path);
    auto it = Cache().find(key);
    if (it != Cache().end()) return it->second;
    std::string error;
    std::optional<std::string> bytes = Content::ReadText(path, &error);
    std::shared_ptr<Texture2D> tex;
    if (bytes) {
        tex = FromPng({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, &error);
        // FromPng's message starts with "not a PNG image", so the joined text reads as a sentence:
        // 'a.png' is not a PNG image (reason).
        if (!tex) error = "'" + path + "' is " + error;
    }
    if (!tex) {
        Graphics::ReportError("texture " + error);
        return nullptr; // not cached, so that a fixed file loads next time
    }
    Cache()[key] = tex;
    return tex;
}

// Drops only the references held here: a texture someone still holds lives on, but a later Load of
// its path makes a separate one.
void Texture2D::ClearCache() {
    Cache().clear();
    WhiteStorage().reset();
}

// Created on first use, so a GL context must be current by then. The returned reference is to the
// storage itself and reads null after ClearCache until the next call; copy the pointer to keep the
// texture.
const std::shared_ptr<Texture2D>& Texture2D::WhiteTexture() {
    std::shared_ptr<Texture2D>& white = WhiteStorage();
    if (!white) {
        white = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA8, FilterMode::Point);
        Color32 px{255, 255, 255, 255};
        white->SetPixels32({&px, 1});
        white->Apply();
    }
    return white;
}

void Texture2D::SetPixels32(std::span<const Color32> pixels) {
    assert(_format == TextureFormat::RGBA8 && "SetPixels32 is for RGBA8 textures");
    assert(pixels.size() == _pixels.size() && "SetPixels32 takes width * height pixels");
    // If the sizes differ where asserts are compiled out, surplus input is ignored and pixels not
    // covered keep their old values.
    std::copy_n(pixels.begin(), std::min(pixels.size(), _pixels.size()), _pixels.begin());
}

const std::vector<Color32>& Texture2D::GetPixels32() const {
    assert(_format == TextureFormat::RGBA8 && "GetPixels32 is for RGBA8 textures");
    return _pixels;
}

// Values are interleaved per pixel, bottom row first: an RGFloat image takes r, g, r, g and so on.
void Texture2D::SetPixelData(std::span<const float> values) {
    assert(_format != TextureFormat::RGBA8 && "SetPixelData is for float textures");
    assert(values.size() == _floats.size() && "SetPixelData takes width * height * channels values");
    std::copy_n(values.begin(), std::min(values.size(), _floats.size()), _floats.begin());
}

// Reads the CPU copy. Coordinates outside the image give the nearest edge pixel, and channels a
// float format lacks come back as 0, with alpha 1.
Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    size_t i = static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x);
    if (_format == TextureFormat::RGBA8) {
        const Color32& p = _pixels[i];
        return {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f};
    }
    // In an RGFloat image 4 wide, pixel (1, 2) has i = 9, so its values are at 18 and 19.
    size_t c = static_cast<size_t>(Channels());
    return {_floats[i * c], c > 1 ? _floats[i * c + 1] : 0.0f, 0.0f, 1.0f};
}

// Unlike GetPixel, coordinates outside the image are ignored rather than clamped. Float formats
// store values unclamped and drop the channels they lack.
void Texture2D::SetPixel(int x, int y, const Color& col) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    size_t i = static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x);
    if (_format == TextureFormat::RGBA8) {
        _pixels[i] = {ToByte(col.r), ToByte(col.g), ToByte(col.b), ToByte(col.a)};
        return;
    }
    size_t c = static_cast<size_t>(Channels());
    _floats[i * c] = col.r;
    if (c > 1) _floats[i * c + 1] = col.g;
}

// Copies pixels from the framebuffer bound for reading into the CPU copy, with y counted from the
// bottom on both sides, so no flip is needed. The GL texture stays as it was until Apply.
void Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    int sx = static_cast<int>(std::floor(source.x)), sy = static_cast<int>(std::floor(source.y));
    int w = static_cast<int>(std::lround(source.width)), h = static_cast<int>(std::lround(source.height));
    // Clip against the bound target (its viewport) and against this image.
    int x0 = std::max({sx, vp[0], sx - destX});
    // The third term in each bound is the image's own edge, expressed in source coordinates.
    int y0 = std::max({sy, vp[1], sy - destY});
    int x1 = std::min({sx + w, vp[0] + vp[2], sx + (_width - destX)});
    int y1 = std::min({sy + h, vp[1] + vp[3], sy + (_height - destY)});
    if (x1 <= x0 || y1 <= y0) return;
    int cw = x1 - x0, ch = y1 - y0;
    // Whatever was clipped off the low side moves the destination by as much: a source x of -2
    // with destX 0 and a viewport starting at 0 gives x0 = 0 and dx = 2.
    int dx = destX + (x0 - sx), dy = destY + (y0 - sy);
    // Rows must arrive without padding to fit the buffers below; an alignment of 8, for instance,
    // would pad RGBA8 rows of odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (_format == TextureFormat::RGBA8) {
        std::vector<Color32> rows(static_cast<size_t>(cw) * static_cast<size_t>(ch));
        glReadPixels(x0, y0, cw, ch, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        for (int y = 0; y < ch; ++y)
            std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(y) * cw, cw,
                        _pixels.begin() + static_cast<std::ptrdiff_t>(dy + y) * _width + dx);
        return;
    }
    // Float images: read RGBA (the combination every GL accepts) and keep the channels we have.
    std::vector<float> rows(static_cast<size_t>(cw) * static_cast<size_t>(ch) * 4);
    glReadPixels(x0, y0, cw, ch, GL_RGBA, GL_FLOAT, rows.data());
    size_t c = static_cast<size_t>(Channels());
    for (int y = 0; y < ch; ++y) {
        const float* from = &rows[static_cast<size_t>(y) * static_cast<size_t>(cw) * 4];
        float* to =
            &_floats[(static_cast<size_t>(dy + y) * static_cast<size_t>(_width) + static_cast<size_t>(dx)) *
                     c];
        // The source steps 4 floats per pixel and the destination c, so the unused channels are
        // skipped.
        for (int x = 0; x < cw; ++x, from += 4, to += c) std::copy_n(from, c, to);
    }
}

// Uploads the whole image and specifies the storage anew, however few pixels changed, so batch
// edits before calling it. It leaves this texture bound to GL_TEXTURE_2D.
void Texture2D::Apply() {
    GlFormat f = GlFormatOf(_format);
    glBindTexture(GL_TEXTURE_2D, Id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const void* data = _format == TextureFormat::RGBA8 ? static_cast<const void*>(_pixels.data())
                                                       : static_cast<const void*>(_floats.data());
    glTexImage2D(GL_TEXTURE_2D, 0, f.internal, _width, _height, 0, f.format, f.type, data);
    ApplySampling();
}

} // namespace engine
