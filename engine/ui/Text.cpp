/*
 * Shapes a UTF-8 string into lines of glyphs and turns those into textured quads, or into sizes
 * for layout. Drawing and both preferred-size queries go through the same Shape step, so measured
 * and drawn line breaks agree when given the same width. Shape decodes the text, splits it at
 * newlines and wraps each paragraph greedily; PopulateMesh then drops lines that do not fit,
 * aligns the block and emits a quad per visible glyph. Nothing is cached between calls: every call
 * shapes the text again.
 */
#include "engine/ui/Text.h"

#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

const bool s_registered = RegisterComponent<Text, Graphic>("Text");
// Content writes these by name.
const bool s_enumNames =
    RegisterEnum<FontStyle>({{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}}) &&
    RegisterEnum<HorizontalWrapMode>(
        {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}}) &&
    RegisterEnum<VerticalWrapMode>(
        {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});

struct Line {
    // A wrapped line leaves out the space it broke at, and a newline belongs to no line.
    size_t begin, end; // code points [begin, end)
    float width;       // without trailing spaces
};

// A text's code points and glyphs, broken into lines.
struct Shaped {
    // Parallel to glyphs: index i means the same character in both, and Line ranges index either
    // one.
    std::vector<uint32_t> cps;
    std::vector<int> glyphs;
    std::vector<Line> lines;
};

// Kerning is added only between glyphs inside the range, so a line's first glyph is not kerned
// against the character before the break.
float Measure(const Font& f, float size, const std::vector<int>& g, size_t b, size_t e) {
    float w = 0.0f;
    for (size_t i = b; i < e; ++i) {
        if (i > b) w += f.Kerning(g[i - 1], g[i], size);
        w += f.Advance(g[i], size);
    }
    return w;
}

// Trailing spaces stay in the range but not in the width, so they do not shift centred or
// right-aligned text.
void PushLine(const Font& f, float size, Shaped& s, size_t b, size_t e) {
    size_t trimmed = e;
    while (trimmed > b && s.cps[trimmed - 1] == ' ') --trimmed;
    s.lines.push_back({b, e, Measure(f, size, s.glyphs, b, trimmed)});
}

void Shape(const Font& f, float size, const std::string& text, float maxWidth, Shaped& s) {
    DecodeUtf8(text, s.cps);
    s.glyphs.reserve(s.cps.size());
    // A newline gets glyph 0 as a placeholder to keep the arrays in step; no line range includes
    // it, so it is not drawn.
    for (uint32_t cp : s.cps) s.glyphs.push_back(cp == '\n' ? 0 : f.GlyphIndex(cp));
    size_t n = s.cps.size();
    if (n == 0) return;
    // The bound is inclusive so that text ending in a newline still yields a last, empty line:
    // "a\n" gives the ranges [0,1) and [2,2).
    for (size_t ps = 0; ps <= n;) {
        size_t pe = ps;
        while (pe < n && s.cps[pe] != '\n') ++pe;
        size_t b = ps;
        for (;;) {
            // The longest run from b that fits, broken after its last space if it has one.
            float pen = 0.0f;
            size_t i = b, lastSpace = std::numeric_limits<size_t>::max();
            // Spaces may run past the width; only a visible glyph forces a break. The i > b test
            // keeps at least one glyph per line, without which a very narrow rect would loop
            // forever.
            for (; i < pe; ++i) {
                float a = f.Advance(s.glyphs[i], size) +
                          (i > b ? f.Kerning(s.glyphs[i - 1], s.glyphs[i], size) : 0);
                if (s.cps[i] == ' ')
                    lastSpace = i;
                else if (i > b && pen + a > maxWidth)
                    break;
                pen += a;
            }
            if (i >= pe) {
                PushLine(f, size, s, b, pe);
                break;
            }
            // With advances of 10, no kerning and width 35, "aa bb" overflows at index 3, breaks
            // at the space at 2 and resumes at 3. A word too long for the line is cut before the
            // glyph that overflowed.
            if (lastSpace != std::numeric_limits<size_t>::max() && lastSpace > b) {
                PushLine(f, size, s, b, lastSpace);
                b = lastSpace + 1;
            } else {
                PushLine(f, size, s, b, i);
                b = i;
            }
            while (b < pe && s.cps[b] == ' ') ++b;
            if (b >= pe) break;
        }
        ps = pe + 1;
    }
}

float WrapWidth(const Text& t, float rectWidth) {
    return t.horizontalOverflow == HorizontalWrapMode::Wrap ? rectWidth
                                                            : std::numeric_limits<float>::infinity();
}

// Descent lies below the baseline and is negative, so subtracting it adds to the height.
float LineHeight(const Font& f, float size, float spacing) {
    return (f.Ascent(size) - f.Descent(size) + f.LineGap(size)) * spacing;
}

// Spacing applies between lines, not after the last: with a line height of 18 and ascent minus
// descent of 15, three lines take 2 * 18 + 15 = 51.
float BlockHeight(const Font& f, float size, float spacing, size_t lines) {
    if (lines == 0) return 0.0f;
    return static_cast<float>(lines - 1) * LineHeight(f, size, spacing) + f.Ascent(size) - f.Descent(size);
}

} // namespace

void Text::Reflect(TypeBuilder<Text>& b) {
    b.Field("text", &Text::text);
    b.Field("fontSize", &Text::fontSize);
    b.Field("fontStyle", &Text::fontStyle);
    b.Field("alignment", &Text::alignment);
    b.Field("horizontalOverflow", &Text::horizontalOverflow);
    b.Field("verticalOverflow", &Text::verticalOverflow);
    b.Field("lineSpacing", &Text::lineSpacing);
}

const UiTexture* Text::PopulateMesh(UiMesh& mesh, float pixelScale) {
    RectTransform* rt = rectTransform();
    Font* font = Font::ForText(fontStyle, text);
    if (!rt || !font || text.empty() || fontSize <= 0) return nullptr;
    Rect r = rt->LocalRect();
    auto size = static_cast<float>(fontSize);
    Shaped s;
    Shape(*font, size, text, WrapWidth(*this, r.width), s);

    float ascent = font->Ascent(size), descent = font->Descent(size);
    float lineHeight = LineHeight(*font, size, lineSpacing);
    // The inverse of BlockHeight: a rect 40 high with the 18 and 15 above fits 1 + floor(25 / 18)
    // = 2 lines. The lower bound on the divisor guards against a zero line spacing.
    if (verticalOverflow == VerticalWrapMode::Truncate) {
        size_t fit = 0;
        if (r.height >= ascent - descent)
            fit = 1 + static_cast<size_t>(
                          std::floor((r.height - (ascent - descent)) / std::max(lineHeight, 1e-3f)));
        if (s.lines.size() > fit) s.lines.resize(fit);
    }
    if (s.lines.empty()) return nullptr;

    // Font size 14 at scale 1.5 rasterises at 21 pixels, and toCanvas = 14 / 21 brings the glyph
    // boxes back to canvas units.
    int pixels = std::clamp(static_cast<int>(std::lround(size * pixelScale)), 1, 512);
    GlyphAtlas& atlas = font->Atlas(pixels);
    float toCanvas = size / static_cast<float>(pixels); // canvas units per raster pixel
    glm::vec2 at = AnchorFraction(alignment);
    float blockHeight = BlockHeight(*font, size, lineSpacing, s.lines.size());
    // Free height is shared out by the anchor: none above the block for upper, half for middle,
    // all for lower. A block taller than the rect makes it negative and overflows on the opposite
    // side.
    float top = r.y + r.height - (r.height - blockHeight) * (1.0f - at.y);
    for (size_t l = 0; l < s.lines.size(); ++l) {
        const Line& line = s.lines[l];
        float baseline = top - ascent - static_cast<float>(l) * lineHeight;
        float pen = r.x + (r.width - line.width) * at.x;
        for (size_t i = line.begin; i < line.end; ++i) {
            int g = s.glyphs[i];
            if (i > line.begin) pen += font->Kerning(s.glyphs[i - 1], g, size);
            const Glyph& gl = atlas.Get(g);
            if (gl.inAtlas) {
                glm::vec2 lo(pen + static_cast<float>(gl.x0) * toCanvas,
                             baseline + static_cast<float>(gl.y0) * toCanvas);
                glm::vec2 hi(pen + static_cast<float>(gl.x1) * toCanvas,
                             baseline + static_cast<float>(gl.y1) * toCanvas);
                // Texture coordinates are in texels; the UI shader divides them by the texture
                // size.
                glm::vec2 uvLo(static_cast<float>(gl.tx), static_cast<float>(gl.ty));
                glm::vec2 uvHi =
                    uvLo + glm::vec2(static_cast<float>(gl.x1 - gl.x0), static_cast<float>(gl.y1 - gl.y0));
                mesh.AddQuad(lo, hi, uvLo, uvHi, color);
            }
            // Advances use the canvas font size, not the raster size, so rounding to whole pixels
            // does not move line breaks.
            pen += font->Advance(g, size);
        }
    }
    return &atlas.Texture();
}

float Text::PreferredWidth() {
    Font* font = Font::ForText(fontStyle, text);
    if (!font || fontSize <= 0) return 0.0f;
    Shaped s;
    Shape(*font, static_cast<float>(fontSize), text, std::numeric_limits<float>::infinity(), s);
    float w = 0.0f;
    for (const Line& l : s.lines) w = std::max(w, l.width);
    return w;
}

// Depends on the rect's current width, so the width must be settled before the height is asked
// for. Truncation is not applied.
float Text::PreferredHeight() {
    Font* font = Font::ForText(fontStyle, text);
    RectTransform* rt = rectTransform();
    if (!font || fontSize <= 0) return 0.0f;
    Shaped s;
    auto size = static_cast<float>(fontSize);
    Shape(*font, size, text, WrapWidth(*this, rt ? rt->Size().x : 0.0f), s);
    return BlockHeight(*font, size, lineSpacing, s.lines.size());
}

} // namespace engine
