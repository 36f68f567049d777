#include "engine/ui/Text.h"

#include "UiFixture.h"
#include "engine/ui/Font.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::test;

namespace {

TEST(Utf8, DecodesLatinAndReplacesMalformedSequences) {
    struct Case {
        const char* text;
        std::vector<uint32_t> cps;
    };
    const Case cases[] = {
        {"Ab 1", {'A', 'b', ' ', '1'}},
        {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},   // été
        {"\xE2\x82\xAC", {0x20AC}},                 // euro sign
        {"\xF0\x9F\x98\x80", {0x1F600}},            // four bytes
        {"a\xFFz", {'a', 0xFFFD, 'z'}},             // never a lead byte
        {"\xC3", {0xFFFD}},                         // cut short at the end
        {"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}},    // bad continuation: resume at the next byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},             // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // a surrogate
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> out;
        DecodeUtf8(c.text, out);
        EXPECT_EQ(out, c.cps) << c.text;
    }
}

struct TextTest : UiFixture {
    Text* text = nullptr;
    UiMesh mesh;
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_NE(Font::Get(FontStyle::Normal), nullptr) << Font::LastError();
        GameObject* g = MakeRect("Label", MakeCanvas(), {0, 0}, {1000, 200});
        text = g->AddComponent<Text>();
        text->fontSize = 20;
        text->text = "Hello world again";
    }
    // Bounds of the glyph quads.
    Rect Ink(float pixelScale = 1.0f) {
        mesh.Clear();
        text->PopulateMesh(mesh, pixelScale);
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const UiVertex& v : mesh.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        return Rect::MinMax(lo, hi);
    }
};

TEST_F(TextTest, LinesWrapAtSpacesAndAlignInTheRect) {
    float oneLine = text->PreferredHeight();
    float width = text->PreferredWidth();
    EXPECT_GT(width, 100.0f);
    Rect ink = Ink();
    EXPECT_EQ(mesh.indices.size(), 15u * 6u); // a quad for every glyph but the spaces
    EXPECT_NEAR(ink.x, 0.0f, 3.0f);           // upper left
    EXPECT_NEAR(ink.Max().y, 200.0f, 6.0f);

    text->alignment = TextAnchor::LowerRight;
    ink = Ink();
    EXPECT_NEAR(ink.Max().x, 1000.0f, 3.0f);
    EXPECT_LT(ink.y, 10.0f);
    text->alignment = TextAnchor::MiddleCenter;
    ink = Ink();
    EXPECT_NEAR(ink.Center().x, 500.0f, 3.0f);
    EXPECT_NEAR(ink.Center().y, 100.0f, 6.0f);

    // Narrower than the line: "Hello world" and "again" (the break takes the space).
    Rt(text->gameObject())->SetSizeDelta({width * 0.7f, 200});
    float twoLines = text->PreferredHeight();
    EXPECT_GT(twoLines, oneLine * 1.8f);
    text->alignment = TextAnchor::UpperLeft;
    EXPECT_GT(Ink().height, oneLine);
    EXPECT_EQ(mesh.indices.size(), 15u * 6u);
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_NEAR(text->PreferredHeight(), oneLine, 1e-4f);
    EXPECT_GT(Ink().width, width * 0.7f);

    // Explicit line breaks; truncation keeps the lines that fit from the top.
    text->text = "one\ntwo\nthree";
    EXPECT_GT(text->PreferredHeight(), oneLine * 2.5f);
    Rt(text->gameObject())->SetSizeDelta({width, oneLine * 1.5f});
    text->verticalOverflow = VerticalWrapMode::Truncate;
    Ink();
    EXPECT_EQ(mesh.indices.size(), 3u * 6u);
}

TEST_F(TextTest, GlyphsAreRasterisedAtTheSizeTheyCoverOnScreen) {
    Rect ink1 = Ink(1.0f);
    float texels1 = mesh.vertices[2].uv.x - mesh.vertices[0].uv.x; // the first glyph's width in the atlas
    Rect ink2 = Ink(2.0f);
    float texels2 = mesh.vertices[2].uv.x - mesh.vertices[0].uv.x;
    Font* font = Font::Get(FontStyle::Normal);
    mesh.Clear();
    EXPECT_EQ(text->PopulateMesh(mesh, 2.0f), &font->Atlas(40).Texture());
    // The same place and size in canvas units, from twice the texels.
    EXPECT_NEAR(ink2.width, ink1.width, 1.5f);
    EXPECT_NEAR(ink2.height, ink1.height, 1.5f);
    EXPECT_NEAR(texels2, 2.0f * texels1, 2.0f);
    // A glyph's coverage is in the atlas where its texels say.
    const Glyph& h = font->Atlas(20).Get(font->GlyphIndex('H'));
    ASSERT_TRUE(h.inAtlas);
    const UiTexture& atlas = font->Atlas(20).Texture();
    int covered = 0;
    for (int y = h.ty; y < h.ty + (h.y1 - h.y0); ++y)
        for (int x = h.tx; x < h.tx + (h.x1 - h.x0); ++x) covered += atlas.Row(y)[x] > 128;
    EXPECT_GT(covered, 20);
}

TEST_F(TextTest, ChineseJapaneseAndKoreanTextsAreDrawnWholeByTheCjkFaceOfTheRegion) {
    Font* latin = Font::Get(FontStyle::Normal);
    EXPECT_EQ(Font::ForText(FontStyle::Normal, "Énergie, Qualität, ¿Te gusta?"), latin);
    for (const char* t : {"ゲームを終了しますか？", "땅을 눌러 공을 굴려요", "按压地面，让小球滚回家"}) {
        for (FontStyle st : {FontStyle::Normal, FontStyle::Bold}) {
            Font* f = Font::ForText(st, t);
            ASSERT_NE(f, nullptr) << Font::LastError();
            EXPECT_NE(f, Font::Get(st)) << t;
            EXPECT_TRUE(f->HasAll(t)) << t;
        }
    }
    // Every character gets a quad of real coverage, none the missing-glyph box.
    text->text = "ゲームを終了";
    Ink();
    EXPECT_EQ(mesh.vertices.size(), 6u * 4u);
    // Han characters follow the region: the Chinese face is another face of the same collection.
    Font* jp = Font::ForText(FontStyle::Normal, "終了");
    Font::SetCjkRegion(CjkRegion::ChineseSimplified);
    Font* sc = Font::ForText(FontStyle::Normal, "終了");
    Font::SetCjkRegion(CjkRegion::Japanese);
    EXPECT_NE(jp, sc);
    EXPECT_NE(jp->GlyphIndex(0x7D42), sc->GlyphIndex(0x7D42)) << "its own glyph of the character";
    // Without the collection a CJK text falls back to the own font and still draws (as boxes).
    Font::SetCjkFile(FontStyle::Normal, "/nonexistent/Cjk.ttc");
    EXPECT_EQ(Font::ForText(FontStyle::Normal, "終了"), latin);
    Font::SetCjkFile(FontStyle::Normal, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
}

TEST_F(TextTest, AMissingFontFileDrawsNothingAndSaysWhy) {
    Font::SetFile(FontStyle::Bold, "/nonexistent/Font.ttf");
    text->fontStyle = FontStyle::Bold;
    mesh.Clear();
    EXPECT_EQ(text->PopulateMesh(mesh, 1.0f), nullptr);
    EXPECT_TRUE(mesh.indices.empty());
    EXPECT_NE(Font::LastError().find("/nonexistent/Font.ttf"), std::string::npos);
    Font::SetFile(FontStyle::Bold, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    EXPECT_NE(text->PopulateMesh(mesh, 1.0f), nullptr);
}

} // namespace
