/*
 * Keeps UI pixels in CPU memory and brings a GL texture up to date with them on demand. Writers
 * fill rows and call Touch, which widens one pending row range; GlName later uploads that range,
 * or the whole image when the height differs from the GL storage, and clears it. Textures list
 * themselves while they live, which is how ReleaseAllGpu finds them. Sprite::Load puts a cache by
 * path on top and relies on the decoder set beforehand.
 */
#include "engine/ui/UiTexture.h"

#include "engine/gfx/GlHandle.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <epoxy/gl.h>
#include <map>

namespace engine {

namespace {

// Never freed: textures held by other statics leave it at exit.
std::vector<UiTexture*>& Live() {
    static auto* live = new std::vector<UiTexture*>();
    return *live;
}

// Failures are stored as well, with a null sprite and their message, so a bad path is not decoded
// again until ClearCache.
struct CachedSprite {
    std::shared_ptr<Sprite> sprite;
    std::string error;
};

struct SpriteStore {
    Sprite::Decoder decoder;
    std::map<std::string, CachedSprite> cache;
};

SpriteStore& Store() {
    static SpriteStore s;
    return s;
}

} // namespace

UiTexture::UiTexture(int width, int height, UiTextureFormat format)
    : _width(width), _height(height), _format(format) {
    assert(width > 0 && height > 0 && "a UI texture has at least one texel");
    _pixels.assign(RowBytes() * static_cast<size_t>(height), 0);
    Live().push_back(this);
}

UiTexture::~UiTexture() {
    ReleaseGpu();
    std::erase(Live(), this);
}

std::shared_ptr<UiTexture> UiTexture::FromRgba(const uint8_t* rgba, int width, int height) {
    auto t = std::make_shared<UiTexture>(width, height, UiTextureFormat::Rgba8);
    size_t row = static_cast<size_t>(width) * 4;
    // Flips the picture: with height 3, source row 0 (top) lands in row 2. No Touch is needed,
    // since the first GlName uploads everything.
    for (int y = 0; y < height; ++y) std::memcpy(t->Row(height - 1 - y), rgba + row * y, row);
    return t;
}

void UiTexture::Touch(int y0, int y1) {
    y0 = std::clamp(y0, 0, _height);
    y1 = std::clamp(y1, 0, _height);
    if (y1 <= y0) return;
    // An empty range is replaced, not merged, or its zeros would pull the start down to row 0.
    // Otherwise the union is kept: [2, 5) and [8, 10) become [2, 10), so rows 5 to 7 are uploaded
    // again too.
    if (_dirtyHi <= _dirtyLo) {
        _dirtyLo = y0;
        _dirtyHi = y1;
    } else {
        _dirtyLo = std::min(_dirtyLo, y0);
        _dirtyHi = std::max(_dirtyHi, y1);
    }
}

// The width stays, so row offsets do too. The resize may move the pixels: pointers taken from Row
// before it must not be used afterwards. GlName notices the new height by itself.
void UiTexture::GrowHeight(int height) {
    if (height <= _height) return;
    _height = height;
    _pixels.resize(RowBytes() * static_cast<size_t>(height), 0);
}

struct UiTexture::Gl {
    gl::Texture tex;
};

unsigned UiTexture::GlName() const {
    bool rgba = _format == UiTextureFormat::Rgba8;
    GLenum internal = rgba ? GL_RGBA8 : GL_R8;
    GLenum format = rgba ? GL_RGBA : GL_RED;
    if (!_gl) {
        GLuint id = 0;
        glGenTextures(1, &id);
        _gl = std::make_unique<Gl>();
        _gl->tex.Reset(id);
        glBindTexture(GL_TEXTURE_2D, id);
        // Only level 0 is ever uploaded, and GL's default minifying filter would need mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (!rgba) {
            // Coverage reads as white with that alpha, so one shader serves sprites and glyphs.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        }
        _glHeight = 0;
    } else {
        glBindTexture(GL_TEXTURE_2D, _gl->tex.Get());
    }
    if (_glHeight == _height && _dirtyHi <= _dirtyLo) return _gl->tex.Get();
    GLint align = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
    // Rows are tightly packed: an Alpha8 row of width 5 takes 5 bytes, where an alignment of 4
    // would make GL step 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (_glHeight != _height) {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), _width, _height, 0, format,
                     GL_UNSIGNED_BYTE, _pixels.data());
        _glHeight = _height;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, _dirtyLo, _width, _dirtyHi - _dirtyLo, format, GL_UNSIGNED_BYTE,
                        Row(_dirtyLo));
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, align);
    _dirtyLo = _dirtyHi = 0;
    return _gl->tex.Get();
}

void UiTexture::ReleaseGpu() {
    _gl.reset();
    _glHeight = 0;
}

void UiTexture::ReleaseAllGpu() {
    for (UiTexture* t : Live()) t->ReleaseGpu();
}

// ---- sprites ---------------------------------------------------------------------------------------------

std::shared_ptr<Sprite> Sprite::FromRgba(const uint8_t* rgba, int width, int height) {
    auto s = std::make_shared<Sprite>();
    s->texture = UiTexture::FromRgba(rgba, width, height);
    s->rect = Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    return s;
}

void Sprite::SetDecoder(Decoder decoder) {
    Store().decoder = std::move(decoder);
}

// The error is written on cache hits too, so a repeated failure gives the same message.
std::shared_ptr<Sprite> Sprite::Load(const std::string& path, std::string* error) {
    SpriteStore& s = Store();
    auto it = s.cache.find(path);
    if (it == s.cache.end()) {
        CachedSprite c;
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!s.decoder) {
            c.error = "no image decoder is installed";
        } else if (!s.decoder(path, rgba, w, h, c.error)) {
            if (c.error.empty()) c.error = "cannot decode the image";
        } else if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
            // The copy in FromRgba reads w * h * 4 bytes, so a shorter buffer is refused here: 2 x
            // 3 texels need 24.
            c.error = "the decoded image has no pixels";
        } else {
            c.sprite = FromRgba(rgba.data(), w, h);
        }
        if (!c.error.empty()) c.error = "sprite '" + path + "': " + c.error;
        it = s.cache.emplace(path, std::move(c)).first;
    }
    if (error) *error = it->second.error;
    return it->second.sprite;
}

void Sprite::ClearCache() {
    Store().cache.clear();
}

} // namespace engine
