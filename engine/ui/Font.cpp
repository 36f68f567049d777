/*
 * Loads fonts on demand, decodes UTF-8 and rasterises glyphs into one atlas per pixel size. A
 * process-wide store holds a slot per style, and for CJK one per style and region; Get and ForText
 * both load through FontAccess::Load, which remembers failure as well as success. GlyphIndex maps
 * a code point to a glyph number, which GlyphAtlas::Get turns into a cached place in a texture.
 * Setting a new file destroys the old font with its atlases, so pointers and references taken from
 * it before must not be used afterwards.
 */
#include "engine/ui/Font.h"

#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine {

namespace {

constexpr int ATLAS_WIDTH = 512;
constexpr int ATLAS_START_HEIGHT = 128;
constexpr int ATLAS_MAX_HEIGHT = 4096;
constexpr int PAD = 1; // empty texels around each glyph, so that filtering never reaches a neighbour

// With font null and failed false the file has not been tried yet; Load moves the slot to one of
// the other two states.
struct FontSlot {
    std::string path;
    std::unique_ptr<Font> font;
    bool failed = false;
};

constexpr int CJK_REGIONS = 4; // the faces at the start of a Noto Sans CJK collection: JP, KR, SC, TC

struct FontStore {
    std::array<FontSlot, 2> slots{
        FontSlot{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {}, false},
        FontSlot{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", {}, false}};
    // Per style, one slot per region's face of the same collection file.
    std::array<std::string, 2> cjkPaths{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                        "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"};
    // The path inside these slots stays empty; Load is given the entry of cjkPaths instead.
    std::array<std::array<FontSlot, CJK_REGIONS>, 2> cjk;
    // The collections' bytes, read once per file and shared by its faces.
    std::map<std::string, std::shared_ptr<const std::vector<unsigned char>>> files;
    CjkRegion region = CjkRegion::Japanese;
    std::string lastError;
};

// Never freed: the atlases' GL textures must not be deleted after the context is gone at exit.
FontStore& Store() {
    static auto* s = new FontStore();
    return *s;
}

} // namespace

void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out) {
    constexpr uint32_t BAD = 0xFFFD;
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many bytes follow; -1 marks a stray continuation byte
        // or an impossible lead.
        int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // A sequence cut off by the end is malformed: if E2 82 is the whole text, 0 + 2 >= 2
        // rejects the lead, then 82 fails as a stray byte, giving two U+FFFD.
        if (more < 0 || i + static_cast<size_t>(more) >= text.size()) {
            out.push_back(BAD);
            ++i;
            continue;
        }
        // The mask keeps at least the lead's payload bits, and each further byte adds six: E2 82
        // AC goes from 0x2 to 0x82 to 0x20AC.
        uint32_t cp = more == 0 ? c : c & (0x3Fu >> more);
        bool ok = true;
        for (int k = 1; k <= more && ok; ++k) {
            auto n = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            ok = (n & 0xC0) == 0x80;
            cp = (cp << 6) | (n & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr uint32_t MIN[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < MIN[more] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            out.push_back(BAD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(more) + 1;
    }
}

struct Font::Impl {
    // stb_truetype keeps a pointer into these bytes instead of copying them, so they must live as
    // long as info is used.
    std::shared_ptr<const std::vector<unsigned char>> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0; // font units
    // Mutable because the const GlyphIndex fills it as a cache.
    mutable std::unordered_map<uint32_t, int> glyphs;
    std::map<int, std::unique_ptr<GlyphAtlas>> atlases;

    float Scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }
};

Font::Font() : _impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

namespace {

std::shared_ptr<const std::vector<unsigned char>> ReadFile(FontStore& s, const std::string& path) {
    // A missing entry is created as null and filled once. An unreadable file yields an empty
    // vector, which Load takes as failure and erases, so a later attempt reads the disk again.
    auto& d = s.files[path];
    if (!d) {
        auto bytes = std::make_shared<std::vector<unsigned char>>();
        std::ifstream in(path, std::ios::binary);
        bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        d = std::move(bytes);
    }
    return d;
}

} // namespace

// Loads face `face` of the font file into slot on first use.
struct FontAccess {
    static Font* Load(FontSlot& slot, const std::string& path, int face);
};

// A friend of Font, since the constructor and Impl it needs are private. A new font reaches the
// slot only after it has initialised fully; on failure the unique_ptr discards it.
Font* FontAccess::Load(FontSlot& slot, const std::string& path, int face) {
    if (slot.font) return slot.font.get();
    if (slot.failed) return nullptr;
    FontStore& s = Store();
    std::unique_ptr<Font> f(new Font());
    f->_impl->data = ReadFile(s, path);
    const auto& d = *f->_impl->data;
    // stb_truetype also returns -1 for a face index that the file does not have. Empty data is
    // kept away from it.
    int offset = d.empty() ? -1 : stbtt_GetFontOffsetForIndex(d.data(), face);
    if (d.empty()) {
        s.lastError = "font '" + path + "': cannot read the file";
        s.files.erase(path);
    } else if (offset < 0 || !stbtt_InitFont(&f->_impl->info, d.data(), offset)) {
        s.lastError =
            "font '" + path + "': not a TrueType font" + (face ? " with face " + std::to_string(face) : "");
    } else {
        stbtt_GetFontVMetrics(&f->_impl->info, &f->_impl->ascent, &f->_impl->descent, &f->_impl->lineGap);
        slot.font = std::move(f);
        return slot.font.get();
    }
    // Both failures end here. Later calls return null at once, without reading the file, until
    // SetFile or SetCjkFile clears the flag.
    slot.failed = true;
    return nullptr;
}

Font* Font::Get(FontStyle style) {
    FontSlot& slot = Store().slots[style == FontStyle::Bold ? 1 : 0];
    return FontAccess::Load(slot, slot.path, 0);
}

void Font::SetFile(FontStyle style, std::string path) {
    FontSlot& slot = Store().slots[style == FontStyle::Bold ? 1 : 0];
    slot.path = std::move(path);
    slot.font.reset();
    slot.failed = false;
}

bool Font::HasAll(std::string_view text) const {
    std::vector<uint32_t> cps;
    DecodeUtf8(text, cps);
    // Spaces and control characters are let through, because a font may lack glyphs for them
    // without anything visible going missing.
    for (uint32_t cp : cps)
        if (cp > ' ' && GlyphIndex(cp) == 0) return false;
    return true;
}

Font* Font::ForText(FontStyle style, std::string_view text) {
    Font* own = Get(style);
    if (!own || own->HasAll(text)) return own;
    // Only texts the own font cannot draw pay for the CJK face (a large file, read on first need).
    FontStore& s = Store();
    const int st = style == FontStyle::Bold ? 1 : 0;
    // The region's value serves both as slot index and as face index in the collection, so the
    // order of CjkRegion must match the order of the faces.
    const int region = static_cast<int>(s.region);
    Font* cjk = FontAccess::Load(s.cjk[st][region], s.cjkPaths[st], region);
    return cjk && cjk->HasAll(text) ? cjk : own;
}

void Font::SetCjkFile(FontStyle style, std::string path) {
    FontStore& s = Store();
    const int st = style == FontStyle::Bold ? 1 : 0;
    s.cjkPaths[st] = std::move(path);
    // The regions of a style share one file, so all their slots must be reset, not just the
    // current region's.
    for (FontSlot& slot : s.cjk[st]) {
        slot.font.reset();
        slot.failed = false;
    }
}

void Font::SetCjkRegion(CjkRegion region) {
    // No font needs resetting: each region has its own slot, and going back to an earlier one
    // finds it still loaded.
    Store().region = region;
}

CjkRegion Font::GetCjkRegion() {
    return Store().region;
}

const std::string& Font::LastError() {
    return Store().lastError;
}

float Font::Ascent(float size) const {
    return static_cast<float>(_impl->ascent) * _impl->Scale(size);
}
float Font::Descent(float size) const {
    return static_cast<float>(_impl->descent) * _impl->Scale(size);
}
float Font::LineGap(float size) const {
    return static_cast<float>(_impl->lineGap) * _impl->Scale(size);
}

int Font::GlyphIndex(uint32_t codePoint) const {
    auto it = _impl->glyphs.find(codePoint);
    if (it != _impl->glyphs.end()) return it->second;
    int g = stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codePoint));
    // A result of 0 is cached too, so characters the font lacks are looked up just once.
    _impl->glyphs.emplace(codePoint, g);
    return g;
}

float Font::Advance(int glyph, float size) const {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&_impl->info, glyph, &advance, &bearing);
    return static_cast<float>(advance) * _impl->Scale(size);
}

float Font::Kerning(int glyph, int nextGlyph, float size) const {
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&_impl->info, glyph, nextGlyph)) * _impl->Scale(size);
}

GlyphAtlas& Font::Atlas(int pixelSize) {
    assert(pixelSize >= 1 && pixelSize <= 512 && "glyph atlases are made for 1 to 512 pixels per em");
    // The assert vanishes in builds with NDEBUG; the clamp then keeps the size in range.
    pixelSize = std::clamp(pixelSize, 1, 512);
    // The map owns atlases through pointers, so a returned reference stays valid while other sizes
    // are added.
    auto& slot = _impl->atlases[pixelSize];
    if (!slot) slot = std::make_unique<GlyphAtlas>(*this, pixelSize);
    return *slot;
}

// ---- atlas -----------------------------------------------------------------------------------------------

struct GlyphAtlas::Impl {
    std::unordered_map<int, Glyph> glyphs;
    int penX = PAD, penY = PAD, rowHeight = 0; // the row being filled, texels
    std::vector<unsigned char> scratch;
};

// The texture is four ems wide but at least 512 texels: size 32 gets 512, size 512 gets 2048. The
// atlas refers to its font without owning it, so the font must outlive it.
GlyphAtlas::GlyphAtlas(const Font& font, int pixelSize)
    : _font(font), _pixelSize(pixelSize),
      _texture(std::make_unique<UiTexture>(std::max(ATLAS_WIDTH, pixelSize * 4), ATLAS_START_HEIGHT,
                                           UiTextureFormat::Alpha8)),
      _impl(std::make_unique<Impl>()) {}

GlyphAtlas::~GlyphAtlas() = default;

// Every outcome is cached, including blank glyphs and those without room, so a glyph is tried
// once. References into an unordered_map survive later insertions.
const Glyph& GlyphAtlas::Get(int glyphIndex) {
    auto it = _impl->glyphs.find(glyphIndex);
    if (it != _impl->glyphs.end()) return it->second;
    Glyph g;
    const stbtt_fontinfo& info = _font._impl->info;
    float scale = _font._impl->Scale(static_cast<float>(_pixelSize));
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0; // y down from the baseline
    stbtt_GetGlyphBitmapBox(&info, glyphIndex, scale, scale, &ix0, &iy0, &ix1, &iy1);
    int w = ix1 - ix0, h = iy1 - iy0;
    g.x0 = ix0;
    g.x1 = ix1;
    // stb_truetype counts y downwards, so the edges swap and change sign: iy0 = -10 and iy1 = 2
    // become y0 = -2 and y1 = 10.
    g.y0 = -iy1;
    g.y1 = -iy0;
    UiTexture& tex = *_texture;
    if (w > 0 && h > 0 && w + 2 * PAD <= tex.Width()) {
        Impl& a = *_impl;
        // Starts a new row above the tallest glyph of the current one when the width, with its
        // padding, no longer fits.
        if (a.penX + w + PAD > tex.Width()) {
            a.penX = PAD;
            a.penY += a.rowHeight + PAD;
            a.rowHeight = 0;
        }
        int needed = a.penY + h + PAD;
        // Doubling from 128 reaches 4096 exactly, after five steps. A glyph that would need more
        // is left out of the atlas, and the texture does not grow for it.
        int height = tex.Height();
        while (height < needed && height < ATLAS_MAX_HEIGHT) height *= 2;
        if (needed <= height) {
            tex.GrowHeight(height);
            a.scratch.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
            stbtt_MakeGlyphBitmap(&info, a.scratch.data(), w, h, w, scale, scale, glyphIndex);
            // The bitmap's rows run top down; the atlas's bottom up.
            for (int r = 0; r < h; ++r)
                std::copy_n(a.scratch.data() + static_cast<size_t>(r) * w, w,
                            tex.Row(a.penY + h - 1 - r) + a.penX);
            tex.Touch(a.penY, a.penY + h);
            g.tx = a.penX;
            g.ty = a.penY;
            g.inAtlas = true;
            // The padding is added after the glyph, so the next one starts one empty texel further
            // on.
            a.penX += w + PAD;
            a.rowHeight = std::max(a.rowHeight, h);
        }
    }
    return _impl->glyphs.emplace(glyphIndex, g).first->second;
}

} // namespace engine
