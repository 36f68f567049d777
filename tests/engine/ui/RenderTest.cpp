/*
 * Renders small canvases through the real GL path and reads single pixels back to check colour,
 * batching, blending, sprite orientation and mask clipping. The fixture gives each test an empty
 * world and a cleared offscreen framebuffer that stays bound, so both the UI drawing and the pixel
 * reads use it. Screen, texture and viewport share one size and the canvases are unscaled, so a
 * rect's canvas coordinates are also the pixel coordinates to probe, counted from the lower left.
 */
#include "../gfx/GlContext.h"
#include "UiFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRaycast.h"
#include "engine/ui/UiRenderer.h"

#include <array>
#include <gtest/gtest.h>

using namespace engine;
using namespace engine::test;

namespace {

constexpr int W = 256, H = 128;

// Draws into an RGBA8 framebuffer of the screen's size, cleared to blue.
struct RenderTest : UiFixture {
    GLuint fbo = 0, tex = 0;

    void SetUp() override {
        UiFixture::SetUp();
        GlContext& ctx = GlContext::Shared();
        ASSERT_TRUE(ctx.Ok()) << ctx.Error();
        ctx.MakeCurrent();
        // Must follow the base SetUp, which sets the screen to 720 x 1280.
        Screen::SetSize(W, H);
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        UiRenderer::ReleaseGpu();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &tex);
        UiFixture::TearDown();
    }
    // Reads from the framebuffer currently bound, with y counted upwards. The bytes are widened to
    // int so that they can be compared with a tolerance.
    static std::array<int, 4> Pixel(int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }
    using Rgba = std::array<int, 4>;
    static void ExpectPixel(int x, int y, Rgba want, int tolerance = 2) {
        Rgba got = Pixel(x, y);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[static_cast<size_t>(i)], want[static_cast<size_t>(i)], tolerance)
                << "at " << x << ", " << y << " channel " << i;
    }
};

TEST_F(RenderTest, DrawsAColouredImageAndATextOverTheBoundFramebuffer) {
    GameObject* canvas = MakeCanvas();
    MakeImage("Red", canvas, {10, 10}, {80, 60}, Color::Red());
    MakeImage("Green", canvas, {10, 80}, {30, 30}, Color::Green());
    Text* text = MakeRect("Label", canvas, {100, 10}, {150, 60})->AddComponent<Text>();
    text->text = "Dripdale";
    text->fontSize = 28;
    text->alignment = TextAnchor::MiddleLeft;

    Canvas::RenderAll();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The second call is the text, which samples the font's atlas.
    EXPECT_EQ(UiRenderer::Get().DrawCalls(), 2) << "the two plain images share one batch";
    ExpectPixel(50, 40, {255, 0, 0, 255});
    ExpectPixel(25, 95, {0, 255, 0, 255});
    ExpectPixel(95, 40, {0, 0, 255, 255}); // between them
    ExpectPixel(200, 120, {0, 0, 255, 255});
    int lit = 0;
    // Scans the label's 150 x 60 rect. The blue background has no red, so a red value above 128
    // means a pixel at least about half covered by a glyph. The upper bound of 4500 rules out
    // solid boxes.
    for (int y = 10; y < 70; ++y)
        for (int x = 100; x < 250; ++x) lit += Pixel(x, y)[0] > 128;
    EXPECT_GT(lit, 200) << "white glyph pixels where the text is";
    EXPECT_LT(lit, 150 * 60 / 2);
    // The state it changed is back.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Starts at -1 so that a query that writes nothing cannot pass for program 0.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
}

TEST_F(RenderTest, GroupAlphaBlendsOverWhatIsThereAndSpritesKeepTheirRowsUpright) {
    GameObject* canvas = MakeCanvas();
    Image* faded = MakeImage("Faded", canvas, {0, 0}, {50, 50}, Color::Red());
    faded->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    // Rows top first: red, green over blue, white.
    const uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // Each texel covers 50 x 50 pixels, with centres at x 125 and 175, y 25 and 75. The first row,
    // red and green, must land at the higher y.
    MakeImage("Picture", canvas, {100, 0}, {100, 100})->SetSprite(Sprite::FromRgba(rgba, 2, 2));

    Canvas::RenderAll();
    // Half of 255 in red and in blue. Alpha must stay 255: blending it like the colours would give
    // 0.5 * 0.5 + 0.5 = 0.75, about 191.
    ExpectPixel(25, 25, {128, 0, 128, 255});
    // Pixels whose centres fall inside each texel's own half, so that filtering mixes in nothing.
    ExpectPixel(124, 75, {255, 0, 0, 255});
    ExpectPixel(175, 75, {0, 255, 0, 255});
    ExpectPixel(124, 24, {0, 0, 255, 255});
    ExpectPixel(175, 24, {255, 255, 255, 255});

    // The textures are made again after the GL objects were released.
    UiRenderer::ReleaseGpu();
    // Without this clear the first picture would still be there and the check below would pass
    // even if nothing was drawn.
    glClear(GL_COLOR_BUFFER_BIT);
    Canvas::RenderAll();
    ExpectPixel(175, 75, {0, 255, 0, 255});
}

} // namespace

TEST_F(RenderTest, MasksClipDrawingAndHitsToTheirRectAndNest) {
    GameObject* canvas = MakeCanvas();
    GameObject* view = MakeRect("View", canvas, {20, 20}, {100, 60});
    view->AddComponent<RectMask2D>();
    Image* content = MakeImage("Content", view, {-20, -20}, {200, 100}, Color::Red());
    // On screen the view spans x 20 to 120, y 20 to 80, and this rect x 70 to 170, y 20 to 50.
    // Their overlap, x 70 to 120, y 20 to 50, is all that may show of Deep.
    GameObject* inner = MakeRect("Inner", view, {50, 0}, {100, 30});
    inner->AddComponent<RectMask2D>();
    MakeImage("Deep", inner, {0, 0}, {100, 100}, Color::Green());
    MakeImage("Outside", canvas, {200, 20}, {30, 30}, Color::White());

    Canvas::RenderAll();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ExpectPixel(30, 30, {255, 0, 0, 255});  // inside the view
    ExpectPixel(10, 30, {0, 0, 255, 255});  // the content beyond its left edge
    // This point is also inside the inner mask and Deep, so green here would mean the inner mask
    // had replaced the view's clip instead of narrowing it.
    ExpectPixel(130, 30, {0, 0, 255, 255}); // and beyond its right edge
    ExpectPixel(100, 35, {0, 255, 0, 255}); // inside both masks
    ExpectPixel(100, 60, {255, 0, 0, 255}); // above the inner mask: only the content
    ExpectPixel(210, 30, {255, 255, 255, 255});
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the state it changed is back";

    std::vector<RaycastResult> hits;
    UiRaycast::RaycastAll({30, 30}, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].graphic.Get(), content);
    // The vector still holds the previous hit, so the empty result also requires RaycastAll to
    // discard old contents.
    UiRaycast::RaycastAll({10, 30}, hits);
    EXPECT_TRUE(hits.empty()) << "a clipped part is not hit";
    // Deep's own rect reaches up to y 120 and contains this point; only the inner mask's top edge
    // at y 50 keeps it from being hit.
    UiRaycast::RaycastAll({100, 60}, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].graphic.Get(), content);
}
