#include "engine/ui/RectTransform.h"

#include "../core/RoundTrip.h"
#include "UiFixture.h"
#include "engine/core/Content.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::test;

namespace {

using RectTransformTest = UiFixture;

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-4f);
    EXPECT_NEAR(r.y, y, 1e-4f);
    EXPECT_NEAR(r.width, w, 1e-4f);
    EXPECT_NEAR(r.height, h, 1e-4f);
}

struct LayoutCase {
    const char* what;
    glm::vec2 parentPivot;
    glm::vec2 anchorMin, anchorMax, sizeDelta, pivot, anchoredPosition;
    Rect expected; // in the parent's space
};

// The parent is 400 x 200 canvas units.
const LayoutCase LAYOUT_CASES[] = {
    {"centred", {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0.5f, 0.5f}, {0, 0}, {150, 75, 100, 50}},
    {"centred in a centred parent",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {100, 50},
     {0.5f, 0.5f},
     {0, 0},
     {-50, -25, 100, 50}},
    {"stretched with insets", {0, 0}, {0, 0}, {1, 1}, {-20, -10}, {0.5f, 0.5f}, {0, 0}, {10, 5, 380, 190}},
    {"upper right corner, pivot on it",
     {0, 0},
     {1, 1},
     {1, 1},
     {50, 30},
     {1, 1},
     {-10, -5},
     {340, 165, 50, 30}},
    {"bottom strip", {0, 0}, {0, 0}, {1, 0}, {0, 40}, {0.5f, 0}, {0, 10}, {0, 10, 400, 40}},
    {"middle half, pivot on the left",
     {0, 0},
     {0.25f, 0.5f},
     {0.75f, 0.5f},
     {10, 20},
     {0, 0.5f},
     {5, 0},
     {105, 90, 210, 20}},
};

TEST_F(RectTransformTest, RectFollowsAnchorsPivotSizeDeltaAndAnchoredPosition) {
    for (const LayoutCase& c : LAYOUT_CASES) {
        SCOPED_TRACE(c.what);
        GameObject* parent = RectTransform::CreateObject("Parent");
        Rt(parent)->SetPivot(c.parentPivot);
        Rt(parent)->SetSizeDelta({400, 200});
        RectTransform* rt = Rt(RectTransform::CreateObject("Child", parent));
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(rt->Rect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        // The pivot is the local origin, and the local position is where the pivot sits in the parent.
        Rect local = rt->LocalRect();
        EXPECT_NEAR(local.x, -c.pivot.x * c.expected.width, 1e-4f);
        glm::vec3 p = rt->LocalPosition();
        EXPECT_NEAR(p.x, c.expected.x + c.pivot.x * c.expected.width, 1e-4f);
        EXPECT_NEAR(p.y, c.expected.y + c.pivot.y * c.expected.height, 1e-4f);
        World::DestroyImmediate(parent);
    }
}

TEST_F(RectTransformTest, NestedRectsFollowTheirParentsSizeAndWorldCornersFollowTheCanvas) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeRect("Panel", canvas, {100, 200}, {300, 400});
    RectTransform* fill = Rt(RectTransform::CreateObject("Fill", panel));
    fill->SetAnchorMin({0, 0});
    fill->SetAnchorMax({1, 1});
    fill->SetSizeDelta({-20, -20});
    RectTransform* badge = Rt(RectTransform::CreateObject("Badge", fill->gameObject()));
    badge->SetAnchorMin({1, 1});
    badge->SetAnchorMax({1, 1});
    badge->SetSizeDelta({10, 10});
    Canvas::UpdateLayouts();

    ExpectRect(fill->Rect(), 10, 10, 280, 380);
    auto corners = badge->WorldCorners();
    EXPECT_NEAR(corners[2].x, 100 + 290 + 5, 1e-3f); // upper right: the panel's origin + fill's corner + half
    EXPECT_NEAR(corners[2].y, 200 + 390 + 5, 1e-3f);

    // Growing the panel moves the badge with the fill's upper right corner, without another layout pass.
    Rt(panel)->SetSizeDelta({500, 400});
    EXPECT_NEAR(fill->Size().x, 480, 1e-4f);
    EXPECT_NEAR(badge->Position().x, 100 + 490, 1e-3f);

    // Scaling the canvas (a scaler would) scales the world corners about its origin.
    canvas->AddComponent<CanvasScaler>()->scaleFactor = 2.0f;
    Canvas::UpdateLayouts();
    EXPECT_NEAR(badge->WorldCorners()[2].x, 2 * (100 + 490 + 5), 1e-3f);
}

TEST_F(RectTransformTest, TransformMovesCarryIntoTheAnchoredPosition) {
    GameObject* canvas = MakeCanvas();
    GameObject* a = MakeRect("A", canvas, {100, 100}, {200, 200});
    GameObject* b = MakeRect("B", canvas, {400, 600}, {100, 100});
    RectTransform* item = Rt(RectTransform::CreateObject("Item", a));
    item->SetSizeDelta({20, 20});
    Canvas::UpdateLayouts();
    EXPECT_NEAR(item->Position().x, 200, 1e-3f); // centre of A

    item->SetPosition({250, 230, 0});
    EXPECT_NEAR(item->AnchoredPosition().x, 50, 1e-3f);
    EXPECT_NEAR(item->AnchoredPosition().y, 30, 1e-3f);
    Canvas::UpdateLayouts();
    EXPECT_NEAR(item->Position().x, 250, 1e-3f);

    // Reparenting with the world pose kept: the same place on screen, measured from the new anchors.
    item->SetParent(b->transform(), true);
    Canvas::UpdateLayouts();
    EXPECT_NEAR(item->Position().x, 250, 1e-3f);
    EXPECT_NEAR(item->Position().y, 230, 1e-3f);
    EXPECT_NEAR(item->AnchoredPosition().x, 250 - 450, 1e-3f);
    // Without it, the rect keeps its anchored position inside the new parent (from A's centre at x 200).
    item->SetParent(a->transform(), false);
    Canvas::UpdateLayouts();
    EXPECT_NEAR(item->Position().x, 200 - 200, 1e-3f);
    EXPECT_NEAR(item->Position().y, 200 - 420, 1e-3f);
}

TEST_F(RectTransformTest, ScreenPointsMapToLocalPointsThroughRotationAndScale) {
    GameObject* canvas = MakeCanvas();
    RectTransform* rt = Rt(MakeRect("R", canvas, {300, 500}, {100, 50}));
    rt->SetPivot({0.5f, 0.5f});
    rt->SetLocalEulerAngles({0, 0, 90});
    rt->SetLocalScale({2, 2, 1});
    glm::vec3 centre = rt->Position();
    glm::vec2 local;
    // Local +x points up on screen, at two pixels a unit.
    ASSERT_TRUE(rt->ScreenPointToLocalPoint(glm::vec2(centre) + glm::vec2(0, 40), local));
    EXPECT_NEAR(local.x, 20, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);
    EXPECT_TRUE(rt->ContainsScreenPoint(glm::vec2(centre) + glm::vec2(-40, 90))); // local (45, 20)
    EXPECT_FALSE(rt->ContainsScreenPoint(glm::vec2(centre) + glm::vec2(-60, 0))); // local (0, 30)
    // Edge-on to the screen, nothing maps.
    rt->SetLocalEulerAngles({0, 90, 0});
    EXPECT_FALSE(rt->ScreenPointToLocalPoint(glm::vec2(centre), local));
}

TEST_F(RectTransformTest, ReplacingATransformKeepsThePoseAndReachesTheChildren) {
    GameObject* g = GameObject::Create("G");
    GameObject* child = GameObject::Create("Child", g);
    g->transform()->SetLocalPosition({3, 4, 5});
    child->transform()->SetLocalPosition({1, 0, 0});
    EXPECT_NEAR(child->transform()->Position().x, 4, 1e-5f); // caches the child's world matrix
    Ref<Transform> old = g->transform();

    RectTransform* rt = RectTransform::Ensure(g);
    EXPECT_EQ(g->transform(), rt);
    EXPECT_EQ(g->GetComponent<Transform>(), rt);
    EXPECT_FALSE(old);
    EXPECT_EQ(RectTransform::Ensure(g), rt);
    // x and y now come from the anchors (no rect parent: the anchored position from the origin).
    EXPECT_EQ(rt->AnchoredPosition(), glm::vec2(0, 0));
    EXPECT_EQ(rt->LocalPosition(), glm::vec3(0, 0, 5));
    EXPECT_NEAR(child->transform()->Position().x, 1, 1e-5f);
    rt->SetAnchoredPosition({10, 4});
    EXPECT_NEAR(child->transform()->Position().x, 11, 1e-5f);
}

struct RectTemplate : UiFixture {
    void SetUp() override {
        UiFixture::SetUp();
        Content::SetRoot(std::string(DRIPDALE_TEST_DIR) + "/fixtures");
        Templates::ClearCache();
    }
};

TEST_F(RectTemplate, ARectTransformEntryBecomesTheTransformAndRoundTrips) {
    // The transform key comes first here and after the components below: both keep their z.
    const char* json = R"({"name": "Panel", "transform": {"pos": [999, 999, 7]},
        "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                        "sizeDelta": [200, 100], "anchoredPosition": [10, 20]}],
        "children": [{"name": "Label",
                      "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                      "sizeDelta": [-10, -10]}],
                      "transform": {"pos": [0, 0, 3]}}]})";
    LoadReport rep;
    GameObject* panel = Templates::InstantiateText(json, "panel", nullptr, &rep);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(rep.Ok()) << rep.Joined();
    auto* rt = dynamic_cast<RectTransform*>(panel->transform());
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(panel->Components().size(), 1u);
    EXPECT_EQ(rt->LocalPosition(), glm::vec3(10, 20, 7)); // x, y from the anchors, z from the template
    auto* label = dynamic_cast<RectTransform*>(panel->Find("Label")->transform());
    ASSERT_NE(label, nullptr);
    ExpectRect(label->Rect(), 5, 5, 190, 90);
    EXPECT_EQ(label->LocalPosition().z, 3);

    std::string saved = Templates::Save(panel);
    GameObject* again = Templates::InstantiateText(saved, "saved", nullptr, &rep);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(rep.Ok()) << rep.Joined();
    EXPECT_EQ(Templates::Save(again), saved);
    ExpectRect(static_cast<RectTransform*>(again->Find("Label")->transform())->Rect(), 5, 5, 190, 90);
}

TEST_F(RectTemplate, AnInstanceOverrideSetsFieldsOnTheInstancesOwnRectTransform) {
    LoadReport rep;
    GameObject* root = Templates::Instantiate("menu.json", nullptr, &rep);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(rep.Ok()) << rep.Joined();
    auto* button = dynamic_cast<RectTransform*>(root->Find("Play")->transform());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->SizeDelta(), glm::vec2(160, 48));       // from button.json
    EXPECT_EQ(button->AnchoredPosition(), glm::vec2(0, -80)); // the override
}

// Every registered type (the UI's among them) saves, loads and saves to the same JSON.
TEST_F(RectTemplate, EveryRegisteredTypeRoundTrips) {
    RoundTripEveryRegisteredType({.templatePath = "button.json", .skip = {}});
}

} // namespace
