/*
 * Checks how a canvas turns screen pixels into canvas units, and how several canvases are ordered
 * and collected for drawing. A table drives the scale calculation on a bare scaler, with no scene
 * behind it. The fixture tests then build real canvases, where a layout pass has to run before
 * scale, size or corners reflect the current screen. The last test covers sorting order and a
 * canvas parented under another one, whose graphics are gathered through its root.
 */
#include "engine/ui/Canvas.h"

#include "UiFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::test;

namespace {

using Mode = CanvasScaler::ScaleMode;
using Match = CanvasScaler::ScreenMatchMode;

// One row of the table: the screen and scaler settings to apply, and the scale they should give
// against the 720 x 1280 reference set in the loop.
struct ScalerCase {
    glm::vec2 screen;
    Mode mode;
    Match match;
    float matchWidthOrHeight;
    float expected;
};

// A 720 x 1280 design on a portrait screen of the same shape, and on a landscape one.
const ScalerCase SCALER_CASES[] = {
    {{1080, 1920}, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.0f, 1.5f},
    {{1080, 1920}, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f, 1.5f},
    {{1080, 1920}, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1.0f, 1.5f},
    {{1920, 1080}, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.0f, 1920.0f / 720.0f},
    {{1920, 1080}, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f, 1.5f},
    {{1920, 1080}, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1.0f, 1080.0f / 1280.0f},
    {{1920, 1080}, Mode::ScaleWithScreenSize, Match::Expand, 0.0f, 1080.0f / 1280.0f},
    {{1920, 1080}, Mode::ScaleWithScreenSize, Match::Shrink, 0.0f, 1920.0f / 720.0f},
    {{1920, 1080}, Mode::ConstantPixelSize, Match::MatchWidthOrHeight, 0.0f, 2.0f},
};

TEST(CanvasScaler, ScaleFactorForTheReferenceResolution) {
    for (const ScalerCase& c : SCALER_CASES) {
        CanvasScaler s;
        s.uiScaleMode = c.mode;
        // Shows up only in the ConstantPixelSize row; the other rows expect ratios without this
        // factor, so they also prove it is ignored there.
        s.scaleFactor = 2.0f;
        s.referenceResolution = {720, 1280};
        s.screenMatchMode = c.match;
        s.matchWidthOrHeight = c.matchWidthOrHeight;
        // A match of 0.5 blends the two ratios geometrically: 1920/720 is 2.667 and 1080/1280 is
        // 0.844, whose product is 2.25 and square root 1.5. A plain average would give about 1.755
        // and fail.
        EXPECT_NEAR(s.ScaleFactorFor(c.screen), c.expected, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.matchWidthOrHeight;
    }
}

using CanvasTest = UiFixture;

TEST_F(CanvasTest, RootCanvasCoversTheScreenInCanvasUnits) {
    Screen::SetSize(1920, 1080);
    GameObject* canvas = MakeCanvas();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = Mode::ScaleWithScreenSize;
    scaler->referenceResolution = {720, 1280};
    // Matching on height alone makes the scale 1080/1280 = 0.84375, so the canvas stays 1280 units
    // high and its width becomes 1920/0.84375, about 2275.6 units.
    scaler->matchWidthOrHeight = 1.0f;
    RectTransform* full = Rt(RectTransform::CreateObject("Full", canvas));
    full->SetAnchorMin({0, 0});
    full->SetAnchorMax({1, 1});
    full->SetSizeDelta({0, 0});
    Canvas::UpdateLayouts();

    EXPECT_NEAR(canvas->GetComponent<Canvas>()->ScaleFactor(), 0.84375f, 1e-6f);
    EXPECT_NEAR(Rt(canvas)->Size().y, 1280.0f, 1e-3f);
    EXPECT_NEAR(Rt(canvas)->Size().x, 1920.0f / 0.84375f, 1e-3f);
    // Index 0 is the lower left corner and 2 the upper right. They come out in screen pixels,
    // while Size() above is in canvas units.
    auto corners = full->WorldCorners();
    EXPECT_NEAR(corners[0].x, 0.0f, 1e-3f);
    EXPECT_NEAR(corners[0].y, 0.0f, 1e-3f);
    EXPECT_NEAR(corners[2].x, 1920.0f, 1e-2f);
    EXPECT_NEAR(corners[2].y, 1080.0f, 1e-2f);

    // A resized screen is picked up by the next layout pass.
    Screen::SetSize(1080, 1920);
    // The scale is now 1920/1280 = 1.5, and 1280 units times 1.5 reach the new top edge at 1920.
    Canvas::UpdateLayouts();
    EXPECT_NEAR(full->WorldCorners()[2].y, 1920.0f, 1e-2f);
}

TEST_F(CanvasTest, RootCanvasesDrawInSortingOrderAndNestedOnesJoinTheirRoot) {
    GameObject* top = MakeCanvas("Top", 5);
    GameObject* a = MakeCanvas("A", 0);
    GameObject* b = MakeCanvas("B", 0);
    GameObject* nested = MakeCanvas("Nested", 9);
    // Once parented, Nested drops out of the root list, so its order of 9 does not place it after
    // Top.
    nested->SetParent(a, false);
    MakeImage("InNested", nested, {0, 0}, {10, 10});

    std::vector<Canvas*> roots;
    Canvas::RootCanvases(roots);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->gameObject(), a); // equal orders: the order they were enabled
    EXPECT_EQ(roots[1]->gameObject(), b);
    EXPECT_EQ(roots[2]->gameObject(), top);
    EXPECT_EQ(nested->GetComponent<Canvas>()->RootCanvas()->gameObject(), a);
    std::vector<CanvasGraphic> items;
    a->GetComponent<Canvas>()->CollectGraphics(items);
    EXPECT_EQ(items.size(), 1u);
    // A disabled canvas inside another hides its tree.
    nested->GetComponent<Canvas>()->SetEnabled(false);
    items.clear();
    a->GetComponent<Canvas>()->CollectGraphics(items);
    EXPECT_TRUE(items.empty());
}

} // namespace
