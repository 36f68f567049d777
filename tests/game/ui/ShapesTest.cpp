// Procedural sprites of the UI's look: coverage inside and outside each shape, soft shadows, and the slicing
// a rounded panel gets so that its corners keep their size.

#include "TouchFixture.h"
#include "engine/ui/UiTexture.h"
#include "game/ui/UIShapes.h"

using namespace engine;

namespace {
// Row(y) is read as four bytes a pixel with alpha last, so pixel x has its alpha at byte x * 4 +
// 3. Nothing checks the range here: the caller keeps x and y inside the sprite's Size().
int AlphaAt(const Sprite& s, int x, int y) {
    return s.texture->Row(y)[x * 4 + 3];
}
// A suite name of its own, because googletest does not let TEST and TEST_F share one and "Shapes"
// is used by TEST.
struct ShapesOnCanvas : TouchFixture {};
} // namespace

TEST(Shapes, CoverageIsFullInsideEmptyOutsideAndSoftOnlyForShadows) {
    auto rr = UIShape::MakeSprite(UIShape::ShapeKind::RoundRect, 20, 0, 0);
    const int n = static_cast<int>(rr->Size().x);
    EXPECT_EQ(rr->Size().y, static_cast<float>(n));
    EXPECT_EQ(AlphaAt(*rr, n / 2, n / 2), 255);
    EXPECT_EQ(AlphaAt(*rr, 0, 0), 0) << "the corner is rounded off";
    // Row 2, not row 0: the outermost two rows stay unchecked, which leaves room for a thin margin
    // around the shape.
    EXPECT_EQ(AlphaAt(*rr, n / 2, 2), 255) << "the flat edge reaches the border";
    // This compares the handles, not the pixels: asking again with equal arguments must give the
    // same sprite object.
    EXPECT_EQ(rr, UIShape::MakeSprite(UIShape::ShapeKind::RoundRect, 20, 0, 0)) << "shared";

    auto ring = UIShape::MakeSprite(UIShape::ShapeKind::Ring, 40, 0, 0.25f);
    const int m = static_cast<int>(ring->Size().x);
    EXPECT_EQ(AlphaAt(*ring, m / 2, m / 2), 0) << "a ring's middle is empty";
    // 35 pixels above or below the centre is still inside the outer radius of 40.
    EXPECT_EQ(AlphaAt(*ring, m / 2, m / 2 + 35), 255) << "its band is full";

    auto shadow = UIShape::MakeSprite(UIShape::ShapeKind::RoundRect, 20, 16, 0);
    const int k = static_cast<int>(shadow->Size().x);
    int soft = 0;
    // Walks the middle row from the left border to the centre, so just one edge is counted. A hard
    // edge would give a pixel or two between 10 and 245; a softness of 16 must give at least nine.
    for (int x = 0; x < k / 2; ++x)
        soft += AlphaAt(*shadow, x, k / 2) > 10 && AlphaAt(*shadow, x, k / 2) < 245;
    EXPECT_GT(soft, 8) << "a shadow fades over its softness";
}

TEST_F(ShapesOnCanvas, ARoundedPanelIsSlicedAndAFittedBarKeepsItsFill) {
    GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {400, 300});
    panel->SetActive(false);
    // The panel is inactive while Radius is set, so the shape first becomes active with its final
    // radius. The border expected below is that radius plus one pixel: 32 + 1 = 33.
    panel->AddComponent<UIShape>()->Radius = 32;
    panel->SetActive(true);
    auto* img = panel->GetComponent<Image>();
    EXPECT_EQ(img->type, ImageType::Sliced);
    EXPECT_EQ(img->border, glm::vec4(33.0f));
    ASSERT_NE(img->CurrentSprite(), nullptr);

    GameObject* bar = MakeRect("Bar", canvas, {0, 0}, {560, 28});
    auto* fill = bar->GetComponent<Image>();
    fill->type = ImageType::Filled;
    bar->SetActive(false); // created with its fields set, as a template builds it
    auto* shape = bar->AddComponent<UIShape>();
    // 14 is half the bar's height of 28, so the ends are full half circles. With FitRect the
    // sprite gets the rect's own size, needs no slicing, and the Image can stay Filled.
    shape->Radius = 14;
    shape->FitRect = true;
    bar->SetActive(true);
    EXPECT_EQ(fill->type, ImageType::Filled);
    EXPECT_EQ(fill->CurrentSprite()->Size(), glm::vec2(560, 28));
}
