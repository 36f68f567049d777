#include "engine/ui/Layout.h"

#include "UiFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::test;

namespace {

struct LayoutTest : UiFixture {
    void ExpectRect(GameObject* g, float x, float y, float w, float h) {
        SCOPED_TRACE(g->name);
        Rect r = Rt(g)->Rect();
        EXPECT_NEAR(r.x, x, 1e-3f);
        EXPECT_NEAR(r.y, y, 1e-3f);
        EXPECT_NEAR(r.width, w, 1e-3f);
        EXPECT_NEAR(r.height, h, 1e-3f);
    }
    static LayoutElement* Element(GameObject* g, float minH, float prefH) {
        auto* le = g->AddComponent<LayoutElement>();
        le->minHeight = minH;
        le->preferredHeight = prefH;
        return le;
    }
};

TEST_F(LayoutTest, HorizontalGroupPlacesChildrenWithPaddingSpacingAndAlignment) {
    GameObject* canvas = MakeCanvas();
    GameObject* row = MakeRect("Row", canvas, {0, 0}, {400, 100});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->padding = {10, 20, 5, 15};
    group->spacing = 8;
    group->childAlignment = TextAnchor::MiddleCenter;
    group->childForceExpandWidth = false;
    group->childForceExpandHeight = false;
    GameObject* a = MakeRect("A", row, {300, 300}, {50, 20});
    GameObject* b = MakeRect("B", row, {0, 0}, {70, 30});
    Canvas::UpdateLayouts();
    // Inside 370 x 80 after padding, the 128-wide block is centred; each child is centred across.
    ExpectRect(a, 131, 45, 50, 20);
    ExpectRect(b, 189, 40, 70, 30);

    group->childAlignment = TextAnchor::LowerRight;
    Canvas::UpdateLayouts();
    ExpectRect(a, 252, 15, 50, 20);
    ExpectRect(b, 310, 15, 70, 30);

    // Controlled heights: the preferred size up to the room there is.
    group->childControlHeight = true;
    Element(a, -1, 30);
    Element(b, -1, 200);
    Canvas::UpdateLayouts();
    EXPECT_NEAR(Rt(a)->Size().y, 30, 1e-3f);
    EXPECT_NEAR(Rt(b)->Size().y, 80, 1e-3f);
    // The group asks for its children's sizes, padding and spacing included.
    EXPECT_NEAR(LayoutUtility::PreferredSize(Rt(row), 0), 10 + 50 + 8 + 70 + 20, 1e-3f);
    EXPECT_NEAR(LayoutUtility::PreferredSize(Rt(row), 1), 5 + 200 + 15, 1e-3f);
}

TEST_F(LayoutTest, VerticalGroupShrinksTowardMinSizesAndSharesSpareRoom) {
    GameObject* canvas = MakeCanvas();
    GameObject* column = MakeRect("Column", canvas, {0, 0}, {200, 300});
    auto* group = column->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->childControlWidth = true;
    group->childControlHeight = true;
    group->childForceExpandHeight = false;
    GameObject* a = MakeRect("A", column, {0, 0}, {5, 5});
    GameObject* b = MakeRect("B", column, {0, 0}, {5, 5});
    GameObject* free = MakeRect("Free", column, {20, 30}, {40, 40});
    GameObject* off = MakeRect("Off", column, {0, 0}, {5, 5});
    Element(a, 50, 100);
    Element(b, 20, 250);
    Element(free, -1, -1)->ignoreLayout = true;
    off->SetActive(false);
    Canvas::UpdateLayouts();
    // 350 preferred + 10 spacing does not fit in 300: both move 220/280 of the way from min to preferred.
    float t = 220.0f / 280.0f;
    ExpectRect(a, 0, 300 - (50 + 50 * t), 200, 50 + 50 * t);
    ExpectRect(b, 0, 0, 200, 20 + 230 * t);
    ExpectRect(free, 20, 30, 40, 40);
    ExpectRect(off, 0, 0, 5, 5);

    // With room to spare the preferred sizes stand, from the top; force expand shares out the rest.
    Rt(column)->SetSizeDelta({200, 500});
    Canvas::UpdateLayouts();
    ExpectRect(a, 0, 400, 200, 100);
    ExpectRect(b, 0, 140, 200, 250);
    group->childForceExpandHeight = true;
    Canvas::UpdateLayouts();
    ExpectRect(a, 0, 330, 200, 170);
    ExpectRect(b, 0, 0, 200, 320);
}

} // namespace
