// Small UI graphics and animators: touch areas that draw nothing (a rect, a circle), an image that is never
// hit, a flip-book, a group fading with its targets, and the loading screen's safe-area form.

#include "TouchFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiRaycast.h"
#include "game/ui/LayoutHelpers.h"
#include "game/ui/UIDecor.h"

using namespace engine;

namespace {
// Adds a hit test at a screen point to the touch fixture, so shapes can be checked without going
// through touch events.
struct Decor : TouchFixture {
    static GameObject* HitAt(glm::vec2 p) {
        std::vector<RaycastResult> hits;
        UiRaycast::RaycastAll(p, hits);
        // Hits come with the topmost first, so the front one is the object a touch would go to.
        return hits.empty() ? nullptr : hits.front().gameObject.Get();
    }
    void TearDown() override {
        // The insets are static and would shift the layout of later tests.
        Screen::SetSafeInsets(0, 0, 0, 0);
        TouchFixture::TearDown();
    }
};
} // namespace

TEST_F(Decor, InvisibleAreasCatchTouchesByTheirShapeAndSimpleImagesNever) {
    GameObject* under = MakeRect("Under", canvas, {0, 0}, {720, 1280});
    // The last argument leaves out the image MakeRect otherwise adds, so only the component under
    // test can make the object hit.
    GameObject* square = MakeRect("Square", canvas, {100, 100}, {200, 200}, false);
    square->AddComponent<UIDummyTouchArea>();
    GameObject* round = MakeRect("Round", canvas, {400, 100}, {200, 200}, false);
    // Pivot and position both move to the middle, 400 + 100 and 100 + 100, so the rect still
    // covers 400 to 600 by 100 to 300.
    Rect(round)->SetPivot({0.5f, 0.5f});
    Rect(round)->SetAnchoredPosition({500, 200});
    round->AddComponent<UIDummyTouchAreaCircle>();
    GameObject* label = MakeRect("Label", canvas, {100, 600}, {200, 200}, false);
    label->AddComponent<UIImageSimple>();

    EXPECT_EQ(HitAt({105, 105}), square) << "a rect's corner";
    EXPECT_EQ(HitAt({500, 200}), round);
    EXPECT_EQ(HitAt({580, 200}), round);
    // The point is 90 off the centre on both axes, about 127 away, which is beyond the radius of
    // 100. The one at 580 is just 80 away and hits.
    EXPECT_EQ(HitAt({590, 290}), under) << "inside the rect, outside the circle";
    EXPECT_EQ(HitAt({200, 700}), under) << "the simple image lets it through";
    UiMesh mesh;
    square->GetComponent<UIDummyTouchArea>()->PopulateMesh(mesh, 1.0f);
    EXPECT_TRUE(mesh.indices.empty());
}

TEST_F(Decor, AFlipBookStepsEveryRateFramesAndAFollowerFadesWithItsTargets) {
    GameObject* book = MakeRect("Book", canvas, {0, 0}, {10, 10});
    // Inactive until the sprites and the rate are set, so the animation does not start on an empty
    // list.
    book->SetActive(false);
    auto* anim = book->AddComponent<UIParaParaAnim>();
    anim->Sprites = {{"ui/a.png"}, {"ui/b.png"}, {"ui/c.png"}};
    anim->Rate = 2;
    book->SetActive(true);
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        seen.push_back(book->GetComponent<Image>()->sprite.path);
    }
    for (const AssetRef& sprite : anim->Sprites) // six frames at two a sprite: each shown twice
        EXPECT_EQ(std::count(seen.begin(), seen.end(), sprite.path), 2) << sprite.path;
    // Two frames apart at a rate of 2 is a step, whichever frame the first change falls on.
    EXPECT_NE(seen[0], seen[2]);

    GameObject* a = MakeRect("A", canvas, {0, 0}, {10, 10});
    a->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* b = MakeRect("B", canvas, {0, 0}, {10, 10}); // no group: counts as 1
    GameObject* follower = MakeRect("Follower", canvas, {0, 0}, {10, 10});
    follower->SetActive(false);
    follower->AddComponent<UIFadeOutWithTarget>()->Targets = {a, b};
    follower->SetActive(true);
    // B counts as 1, so A's alpha decides. It is already applied on activation, before a frame has
    // run.
    EXPECT_FLOAT_EQ(follower->GetComponent<CanvasGroup>()->alpha, 0.5f);
    a->GetComponent<CanvasGroup>()->alpha = 0.2f;
    Frames(1);
    EXPECT_FLOAT_EQ(follower->GetComponent<CanvasGroup>()->alpha, 0.2f);
    // One inactive target is enough to switch the follower off, although A is still active.
    b->SetActive(false);
    Frames(1);
    EXPECT_FALSE(follower->ActiveSelf());
}

TEST_F(Decor, TheLoadingFormKeepsOnlyTheVerticalInsets) {
    Screen::SetSafeInsets(30, 88, 30, 68);
    GameObject* g = MakeRect("Safe", canvas, {0, 0}, {0, 0}, false);
    g->AddComponent<UIScrnSafeAreaForLoadingScene>();
    Frames(1);
    // The bottom inset of 68 gives the lower anchor and the top inset of 88 the upper one, as
    // shares of the height of 1280. The side insets of 30 are dropped, so x runs from 0 to 1.
    EXPECT_EQ(Rect(g)->AnchorMin(), glm::vec2(0.0f, 68.0f / 1280.0f));
    EXPECT_EQ(Rect(g)->AnchorMax(), glm::vec2(1.0f, (1280.0f - 88.0f) / 1280.0f));
}

TEST_F(Decor, ARingImageDrawsItsFillInSegmentsEitherWayAndTheSpinnerBreathes) {
    GameObject* g = MakeRect("Ring", canvas, {100, 100}, {200, 200}, false);
    g->SetActive(false);
    auto* ring = g->AddComponent<UIImageCircle>();
    g->SetActive(true);
    ring->fillAmount = 0.25f;
    // Half of the outer radius of 100, so the ring runs from 50 to 100.
    ring->m_thickness = 0.5f;
    UiMesh mesh;
    ring->PopulateMesh(mesh, 1.0f);
    EXPECT_EQ(mesh.indices.size(), 8u * 6u) << "a quarter turn in thirty-seconds";
    const float full = 3.14159265f * (100.0f * 100.0f - 50.0f * 50.0f);
    // The allowed 1 percent covers the straight edges: 32 segments to a turn give an area about
    // 0.6 percent below the true ring.
    EXPECT_NEAR(mesh.Area(), full * 0.25f, full * 0.25f * 0.01f);
    EXPECT_GT(mesh.vertices[1].position.y, 100.0f) << "counter-clockwise from the right";
    mesh.Clear();
    ring->SetFlip(true);
    // Reversing the angle draws the rest of the turn, 1 - 0.25 = 0.75, which is 24 of the 32
    // segments.
    ring->m_revAngle = true; // three quarters now
    ring->PopulateMesh(mesh, 1.0f);
    EXPECT_EQ(mesh.indices.size(), 24u * 6u);
    EXPECT_LT(mesh.vertices[1].position.y, 100.0f) << "clockwise";

    ring->m_revAngle = false;
    // The spinner drives the fill, direction and offset of the ring on the same object, so the
    // reversed angle is switched off first.
    auto* spin = g->AddComponent<UIGuruGuru>();
    Frames(30); // half a second of two
    // A quarter of the two-second turn has passed, and the sine ease makes that a fill of about
    // 0.15.
    EXPECT_NEAR(ring->fillAmount, EaseValue(Ease::InOutSine, 0.25f), 0.02f);
    EXPECT_TRUE(ring->Flip());
    EXPECT_NEAR(ring->AngleOffset(), 0.75f, 0.02f);
    Frames(120); // into the second turn: shrinking, the other way
    // Now 150 frames, or 2.5 seconds, have run. The second turn is a quarter done and shrinks from
    // full, which leaves the ease at 0.75, about 0.85.
    EXPECT_NEAR(ring->fillAmount, EaseValue(Ease::InOutSine, 0.75f), 0.02f);
    EXPECT_FALSE(ring->Flip());
    (void)spin;
}

TEST_F(Decor, ATextIsPreDrawnForOneFrameThreeFramesAfterStart) {
    GameObject* title = MakeRect("Title", canvas, {0, 0}, {100, 40}, false);
    GameObject* g = MakeRect("Loader", canvas, {0, 0}, {1, 1}, false);
    g->SetActive(false);
    // The text to draw has to be known before the loader becomes active, since its frame count
    // runs from its start.
    g->AddComponent<UIFontPreDrawForLoad>()->PreDrawText = title;
    g->SetActive(true);
    std::vector<bool> shown;
    for (int i = 0; i < 7; ++i) {
        Frames(1);
        shown.push_back(title->ActiveSelf());
    }
    // Shown for exactly one of the seven frames, and hidden again by the end.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), true), 1);
    EXPECT_FALSE(shown[0] || shown[1]) << "not before the third frame after start";
    EXPECT_FALSE(title->ActiveSelf());
}

// Templates create components by these names, so a renamed or unregistered type would be missing
// from every template that uses it.
TEST(DecorTypes, EveryOneIsKnownByNameToTemplates) {
    for (const char* name : {"UIImageSimple", "UIDummyTouchArea", "UIDummyTouchAreaCircle", "UIParaParaAnim",
                             "UIFadeOutWithTarget", "UIImageCircle", "UIGuruGuru", "UIFontPreDrawForLoad"})
        EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;
}
