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
    // Where code points the main face lacks are looked up (Japanese, Chinese, Korean): Noto Sans CJK
    // Regular and Bold by default; "" for none. A file that cannot be used leaves those code points missing.
    static void SetFallbackFile(FontStyle style, std::string path);
    static const std::string& LastError();

    // Vertical metrics at a size: ascent above the baseline, descent below it (negative), line gap.
    float Ascent(float size) const;
    float Descent(float size) const;
    float LineGap(float size) const;

    // 0 (the missing-glyph box) for code points neither the font nor its fallback has. Glyphs of the
    // fallback face are numbered apart (IsFallbackGlyph); every call below takes either kind.
    int GlyphIndex(uint32_t codePoint) const;
    static bool IsFallbackGlyph(int glyph);
    float Advance(int glyph, float size) const;
    float Kerning(int glyph, int nextGlyph, float size) const;

    // The atlas for a pixel size (1..512), made on first use.
    GlyphAtlas& Atlas(int pixelSize);

private:
    friend class GlyphAtlas;
    struct Impl;
    Font();
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
