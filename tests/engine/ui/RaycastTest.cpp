/*
 * Checks which graphics lie under a screen point and in what order, and how canvas groups change
 * that along with alpha and interaction. The fixture builds two overlapping canvases, and most
 * tests switch something on or off and then compare the list of names hit at one shared point.
 * Hits come topmost first, the reverse of drawing order. The last test reads group alpha from the
 * collected graphics instead of from raycasts.
 */
#include "UiFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiRaycast.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::test;

namespace {

// Back canvas: Panel with a Button inside it, then Overlay as Panel's later sibling. Front canvas (drawn
// after): Popup. All four cover the point (175, 175).
struct RaycastTest : UiFixture {
    GameObject *back = nullptr, *front = nullptr;
    Image *panel = nullptr, *button = nullptr, *overlay = nullptr, *popup = nullptr;
    // Kept as a member so a test can look at the full results after HitNames; they belong to the
    // latest call.
    std::vector<RaycastResult> hits;

    void SetUp() override {
        UiFixture::SetUp();
        // Front is created before Back although it draws later, so the expected order can come
        // only from the sorting order and not from creation.
        front = MakeCanvas("Front", 1);
        back = MakeCanvas("Back", 0);
        panel = MakeImage("Panel", back, {0, 0}, {400, 400});
        // Placed relative to Panel, whose corner is at the origin, so Button covers 100 to 200 on
        // both axes. Overlay covers 150 to 250 and Popup 0 to 200, which leaves 150 to 200 common
        // to all four.
        button = MakeImage("Button", panel->gameObject(), {100, 100}, {100, 100});
        overlay = MakeImage("Overlay", back, {150, 150}, {100, 100});
        popup = MakeImage("Popup", front, {0, 0}, {200, 200});
    }
    std::vector<std::string> HitNames(glm::vec2 at = {175, 175}) {
        // The vector is handed over uncleared, and later calls expect just their own hits, so
        // RaycastAll has to replace what is in it.
        UiRaycast::RaycastAll(at, hits);
        std::vector<std::string> names;
        for (auto& h : hits) names.push_back(h.gameObject ? h.gameObject->name : "?");
        return names;
    }
    using Names = std::vector<std::string>;
};

TEST_F(RaycastTest, WhatIsDrawnLastIsHitFirst) {
    EXPECT_EQ(HitNames(), (Names{"Popup", "Overlay", "Button", "Panel"}));
    EXPECT_EQ(hits[0].sortingOrder, 1);
    EXPECT_EQ(hits[0].canvas.Get(), front->GetComponent<Canvas>());
    EXPECT_EQ(hits[1].graphic.Get(), overlay);
    // Both are on the Back canvas, where depth decides: Overlay is drawn after Button and so has
    // the greater depth.
    EXPECT_GT(hits[1].depth, hits[2].depth);
    EXPECT_EQ(hits[3].screenPosition, glm::vec2(175, 175));

    EXPECT_EQ(HitNames({350, 350}), (Names{"Panel"}));
    EXPECT_EQ(HitNames({500, 500}), Names{});
    // A canvas moved up the order is hit first.
    back->GetComponent<Canvas>()->sortingOrder = 2;
    // Back's order of 2 now beats Front's 1, and its three graphics move ahead of Popup as a
    // block, keeping their order among themselves.
    EXPECT_EQ(HitNames(), (Names{"Overlay", "Button", "Panel", "Popup"}));
}

TEST_F(RaycastTest, OnlyRaycastTargetsOfEnabledGraphicsOnActiveObjectsAreHit) {
    overlay->raycastTarget = false;
    popup->gameObject()->SetActive(false);
    panel->SetEnabled(false);
    // Three different switches each remove one graphic. Disabling the Panel image does not affect
    // Button, its child, because the object itself stays active.
    EXPECT_EQ(HitNames(), (Names{"Button"}));
    back->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(HitNames(), Names{});
}

TEST_F(RaycastTest, CanvasGroupsThatDoNotBlockRaycastsLetThemThrough) {
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    // The group sits on Panel, so it takes out Panel and Button; Overlay is a sibling and is still
    // hit.
    EXPECT_EQ(HitNames(), (Names{"Popup", "Overlay"}));
    EXPECT_FALSE(CanvasGroup::RaycastsReach(button->gameObject()));
    // A group that ignores its parents decides for itself.
    auto* own = button->gameObject()->AddComponent<CanvasGroup>();
    own->ignoreParentGroups = true;
    // Only Button comes back, since Panel is still under its own group.
    EXPECT_EQ(HitNames(), (Names{"Popup", "Overlay", "Button"}));
    EXPECT_TRUE(CanvasGroup::RaycastsReach(button->gameObject()));
    // A disabled group counts for nothing.
    own->ignoreParentGroups = false;
    group->SetEnabled(false);
    EXPECT_EQ(HitNames(), (Names{"Popup", "Overlay", "Button", "Panel"}));
}

TEST_F(RaycastTest, CanvasGroupAlphaAndInteractionMultiplyDownTheTree) {
    auto* outer = panel->gameObject()->AddComponent<CanvasGroup>();
    auto* inner = button->gameObject()->AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    inner->alpha = 0.5f;
    outer->interactable = false;
    std::vector<CanvasGraphic> items;
    back->GetComponent<Canvas>()->CollectGraphics(items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].graphic, panel);
    EXPECT_FLOAT_EQ(items[0].alpha, 0.5f);
    // Button lies under both groups: 0.5 * 0.5 = 0.25. The items come in drawing order, Panel,
    // Button, Overlay.
    EXPECT_FLOAT_EQ(items[1].alpha, 0.25f);
    EXPECT_FLOAT_EQ(items[2].alpha, 1.0f); // Overlay is outside both groups
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(button->gameObject()), 0.25f);
    // The outer group's interactable = false reaches Button even though the inner group was left
    // at its default.
    EXPECT_FALSE(CanvasGroup::InteractionAllowed(button->gameObject()));
    EXPECT_TRUE(CanvasGroup::InteractionAllowed(overlay->gameObject()));

    inner->ignoreParentGroups = true;
    items.clear();
    back->GetComponent<Canvas>()->CollectGraphics(items);
    // Cut off from the outer group, Button keeps just its own 0.5, and interaction is allowed
    // again for the same reason.
    EXPECT_FLOAT_EQ(items[1].alpha, 0.5f);
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(button->gameObject()), 0.5f);
    EXPECT_TRUE(CanvasGroup::InteractionAllowed(button->gameObject()));
}

} // namespace
