#pragma once
// Fonts for texts: TrueType files read with stb_truetype, and glyph atlases rasterised lazily, one per font
// and pixel size, as glyphs are first asked for. Sizes are pixels per em.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UiTexture;

enum class FontStyle { Normal = 0, Bold = 1 };

// Which glyph forms the CJK face draws: the same Han character is written differently per region.
enum class CjkRegion { Japanese = 0, Korean = 1, ChineseSimplified = 2, ChineseTraditional = 3 };

// Appends the code points of UTF-8 text; a malformed sequence becomes one U+FFFD and decoding goes on at
// the next byte.
void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out);

struct Glyph {
    // The glyph's bitmap from the pen on the baseline, raster pixels, y up; empty for blank glyphs.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int tx = 0, ty = 0;   // its lower left texel in the atlas
    bool inAtlas = false; // false for blank glyphs and for those the atlas had no room left for
};

class Font;

// Glyphs of one font at one pixel size, packed in rows into a coverage texture that grows in height.
class GlyphAtlas {
public:
    GlyphAtlas(const Font& font, int pixelSize);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    int PixelSize() const { return _pixelSize; }
    // Rasterises the glyph on first use.
    const Glyph& Get(int glyphIndex);
    const UiTexture& Texture() const { return *_texture; }

private:
    struct Impl;
    const Font& _font;
    int _pixelSize;
    std::unique_ptr<UiTexture> _texture;
    std::unique_ptr<Impl> _impl;
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The font of a style, loaded on first use; null when its file cannot be used (LastError says why, and
    // the file is not tried again until SetFile).
    static Font* Get(FontStyle style);
    // DejaVu Sans and DejaVu Sans Bold by default.
    static void SetFile(FontStyle style, std::string path);
    static const std::string& LastError();

    // The font that draws text in a style: the style's own when it has every character of text, else the
    // CJK face of the current region when that has them all (Chinese, Japanese and Korean texts), else the
    // style's own (what it lacks shows as its box). Null when the style's own font is unusable.
    static Font* ForText(FontStyle style, std::string_view text);
    // Noto Sans CJK and Noto Sans CJK Bold (collections with the regions' faces) by default.
    static void SetCjkFile(FontStyle style, std::string path);
    // Japanese forms until set.
    static void SetCjkRegion(CjkRegion region);
    static CjkRegion GetCjkRegion();

    // Vertical metrics at a size: ascent above the baseline, descent below it (negative), line gap.
    float Ascent(float size) const;
    float Descent(float size) const;
    float LineGap(float size) const;

    // 0 (the missing-glyph box) for code points the font lacks.
    int GlyphIndex(uint32_t codePoint) const;
    // Whether the font has a glyph for every character of UTF-8 text but spaces and controls.
    bool HasAll(std::string_view text) const;
    float Advance(int glyph, float size) const;
    float Kerning(int glyph, int nextGlyph, float size) const;

    // The atlas for a pixel size (1..512), made on first use.
    GlyphAtlas& Atlas(int pixelSize);

private:
    friend class GlyphAtlas;
    friend struct FontAccess;
    struct Impl;
    Font();
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
