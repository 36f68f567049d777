// Layout and visibility helpers: the safe-area margins, the two-group swap, the fade's respect for groups
// another component owns, and a closed screen returning to its authored layout.

#include "game/ui/LayoutHelpers.h"

#include "TouchFixture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/UIHideAndAppear.h"

using namespace engine;

namespace {
// Builds rects on a test canvas, lets the layout and visibility components act on them, and checks
// the positions, sizes, alphas and active flags they leave behind. Components that take their
// settings on activation are added to an inactive object, filled in and then enabled. Where a
// check follows without running a frame, the work has to happen inside the call itself; elsewhere
// frames are run so that fades, tweens and per-frame copying can take effect.
struct Layout : TouchFixture {
    void TearDown() override {
        // The insets are static Screen state and would carry over into the next test.
        Screen::SetSafeInsets(0, 0, 0, 0);
        TouchFixture::TearDown();
    }
};
} // namespace

TEST_F(Layout, SafeAreaMarginsAreTenUnitsWithoutAnInsetAndTheInsetLessFiveWithOne) {
    // 720 pixels are 1000 UI units: 10 units are 7.2 pixels, 5 units 3.6.
    struct Case {
        int l, t, r, b;
        engine::Rect want; // pixels
    };
    // Rows give insets as left, top, right, bottom. In the second, a top inset of 44 leaves a
    // margin of 44 - 3.6 = 40.4 while the other sides keep 7.2. The rect's y is the bottom margin,
    // so a top inset only shortens the height, whereas the bottom inset of 68 in the third row
    // moves y to 64.4.
    const Case cases[] = {
        {0, 0, 0, 0, engine::Rect(7.2f, 7.2f, 720 - 14.4f, 1280 - 14.4f)},
        {0, 44, 0, 0, engine::Rect(7.2f, 7.2f, 720 - 14.4f, 1280 - 7.2f - 40.4f)},
        {0, 88, 0, 68, engine::Rect(7.2f, 64.4f, 720 - 14.4f, 1280 - 64.4f - 84.4f)},
        {132, 0, 132, 63, engine::Rect(128.4f, 59.4f, 720 - 256.8f, 1280 - 59.4f - 7.2f)},
    };
    GameObject* g = MakeRect("Safe", canvas, {0, 0}, {0, 0}, false);
    // Stays inactive during the loop, which exercises only the static calculation; the later
    // activation applies the insets left by the last row.
    g->SetActive(false);
    auto* safe = g->AddComponent<UIScrnSafeArea>();
    for (const Case& c : cases) {
        Screen::SetSafeInsets(c.l, c.t, c.r, c.b);
        engine::Rect r = UIScrnSafeArea::SafeRect(Screen::SafeArea(), {720, 1280});
        EXPECT_NEAR(r.x, c.want.x, 1e-3) << c.l << c.t << c.r << c.b;
        EXPECT_NEAR(r.y, c.want.y, 1e-3);
        EXPECT_NEAR(r.width, c.want.width, 1e-3);
        EXPECT_NEAR(r.height, c.want.height, 1e-3);
    }
    // Applied as anchors when enabled: the rect then covers exactly that part of the screen.
    g->SetActive(true);
    (void)safe;
    // The corners are read without running a frame, so the layout is brought up to date by hand.
    Canvas::UpdateLayouts();
    auto corners = Rect(g)->WorldCorners();
    // Expected values follow from the last row: 132 - 3.6 = 128.4 at both sides, 63 - 3.6 = 59.4
    // below and 7.2 at the top. Corner 0 is the bottom left, corner 2 the top right.
    EXPECT_NEAR(corners[0].x, 128.4f, 1e-2);
    EXPECT_NEAR(corners[0].y, 59.4f, 1e-2);
    EXPECT_NEAR(corners[2].x, 720 - 128.4f, 1e-2);
    EXPECT_NEAR(corners[2].y, 1280 - 7.2f, 1e-2);
}

TEST_F(Layout, SwappingBackWithinTheFadeEndsInTheLastStateAsked) {
    GameObject* a = MakeRect("A", canvas, {0, 0}, {100, 100});
    GameObject* b = MakeRect("B", canvas, {0, 0}, {100, 100});
    canvas->SetActive(false);
    auto* swap = canvas->AddComponent<UISwapCanvasGroupWithSize>();
    swap->ObjA = Rect(a);
    swap->ObjB = Rect(b);
    swap->DefaultVal = UISwapCanvasGroup::DefaultState::A;
    canvas->SetActive(true);
    swap->OnCreate(); // with its fields set, as a template load runs it
    EXPECT_FALSE(b->ActiveSelf());
    EXPECT_EQ(a->GetComponent<CanvasGroup>()->alpha, 1.0f);

    // Each swap interrupts the one before it after six frames. The final thirty let the last fade
    // finish; an ending left over from the SetA fade would switch B off and fail the checks below.
    swap->SetB(true);
    Frames(6);
    EXPECT_TRUE(a->ActiveSelf() && b->ActiveSelf()) << "both shown while fading";
    swap->SetA(true);
    Frames(6);
    swap->SetB(true);
    Frames(30);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_FLOAT_EQ(b->GetComponent<CanvasGroup>()->alpha, 1.0f);
    EXPECT_TRUE(b->GetComponent<CanvasGroup>()->blocksRaycasts);
    // The test sets no scale itself, so 1.2 is the size the swap component gives the group it
    // shows.
    EXPECT_NEAR(b->transform()->LocalScale().x, 1.2f, 1e-4);
}

TEST_F(Layout, AFadeLeavesTheDefaultOfAGroupAnotherComponentOwns) {
    GameObject* owned = MakeRect("Owned", canvas, {0, 0}, {100, 100});
    // 0.3 differs from both the hidden alpha of 0.1 and the shown alpha of 1, so a default written
    // by the fade could not go unnoticed.
    owned->AddComponent<UISetOpaqueOnAncestorDisable>()->Group()->alpha = 0.3f;
    owned->SetActive(false);
    // Added while the object is inactive, so that its default state would be applied at the
    // activation below, when DefaultVal is already set.
    auto* fade = owned->AddComponent<UIHideAndAppear>();
    fade->DefaultVal = UIHideAndAppear::DefaultState::Hide;
    owned->SetActive(true);
    EXPECT_FLOAT_EQ(owned->GetComponent<CanvasGroup>()->alpha, 0.3f);
    fade->Hide(false); // asked for, it still works
    EXPECT_FLOAT_EQ(owned->GetComponent<CanvasGroup>()->alpha, 0.1f);
}

TEST_F(Layout, AClosedScreenReturnsToItsAuthoredLayoutExceptIgnoredRects) {
    GameObject* screen = MakeRect("Screen", canvas, {0, 0}, {720, 1280}, false);
    GameObject* panel = MakeRect("Panel", screen, {100, 200}, {300, 300});
    GameObject* free = MakeRect("Free", screen, {0, 0}, {50, 50});
    free->AddComponent<UIIgnoreResetOnAncestorDisable>();
    GameObject* shown = MakeRect("Shown", screen, {0, 0}, {50, 50});
    shown->AddComponent<UISetOpaqueOnAncestorDisable>();
    GameObject* hidden = MakeRect("Hidden", screen, {0, 0}, {50, 50});
    hidden->AddComponent<UISetInvisibleOnAncestorDisable>();
    // Comes after all children are built and before the reset component, because adding the latter
    // already runs one reset and that needs the authored values.
    screen->AddComponent<UIStoreDefaultTransform>();
    screen->AddComponent<UIResetRectTraOnDeactivate>();
    EXPECT_FALSE(hidden->ActiveSelf()) << "the first reset already hides it";

    // The screen is used: things move, fade and a tween is left running.
    Rect(panel)->SetAnchoredPosition({400, 900});
    Rect(panel)->SetLocalScale({0.5f, 0.5f, 1});
    Rect(free)->SetAnchoredPosition({600, 600});
    shown->GetComponent<CanvasGroup>()->alpha = 0.2f;
    hidden->SetActive(true);
    // The lambdas are called on later frames, so they hold the rect through a Ref copy. SetTarget
    // ties the tween to that same rect.
    Ref<RectTransform> rt = Rect(panel);
    Tweens::To<glm::vec2>([rt] { return rt->SizeDelta(); }, [rt](glm::vec2 v) { rt->SetSizeDelta(v); },
                          glm::vec2(10, 10), 1.0f)
        .SetTarget(rt.Get());
    Frames(5);

    screen->SetActive(false);
    // No frame has run since the deactivation, so the reset must be complete when SetActive
    // returns.
    EXPECT_EQ(Rect(panel)->AnchoredPosition(), glm::vec2(100, 200));
    EXPECT_EQ(Rect(panel)->LocalScale(), glm::vec3(1.0f));
    EXPECT_EQ(Rect(free)->AnchoredPosition(), glm::vec2(600, 600));
    EXPECT_FLOAT_EQ(shown->GetComponent<CanvasGroup>()->alpha, 1.0f);
    EXPECT_FALSE(hidden->ActiveSelf());
    EXPECT_FALSE(screen->ActiveSelf()) << "the screen's own object stays closed";
    screen->SetActive(true);
    // Outlasts the 1 s tween: had it survived the closing, the size would now be (10, 10).
    Frames(70);
    EXPECT_EQ(Rect(panel)->SizeDelta(), glm::vec2(300, 300)) << "the tween was killed";
}

TEST_F(Layout, AnOrientationElementGivesTheSizesOfTheScreensOrientation) {
    GameObject* g = MakeRect("Cell", canvas, {0, 0}, {10, 10});
    auto* e = g->AddComponent<LayoutElementWidthDivHorizonVertical>();
    e->m_PreferredWidthH = 300;
    e->m_PreferredWidthV = 120;
    e->m_MinHeightH = 40;
    e->m_MinHeightV = 80;
    // The fields are plain assignments, so the element needs a frame to choose between its H and V
    // values.
    Frames(1);
    EXPECT_EQ(e->preferredWidth, 120.0f) << "portrait";
    EXPECT_EQ(e->minHeight, 80.0f);
    Screen::SetSize(1280, 720);
    ScSizeM::ResetScrnData();
    Frames(1);
    EXPECT_EQ(e->preferredWidth, 300.0f) << "landscape";
    EXPECT_EQ(e->minHeight, 40.0f);
    // No minimum width was given for either orientation, so -1, meaning no value, has to come
    // through as it is.
    EXPECT_EQ(e->minWidth, -1.0f);
}

TEST_F(Layout, AMimicMatchesItsTargetOnScreenUnderAScaledAncestor) {
    GameObject* target = MakeRect("Target", canvas, {100, 200}, {300, 120});
    GameObject* holder = MakeRect("Holder", canvas, {400, 400}, {200, 200}, false);
    // The two axes are scaled differently, so one common correction factor could not pass.
    holder->transform()->SetLocalScale({0.5f, 2.0f, 1.0f});
    GameObject* mimic = RectTransform::CreateObject("Mimic", holder);
    mimic->SetActive(false);
    mimic->AddComponent<UIAvoidAncestorScale>()->m_MimicTarget = Rect(target);
    mimic->SetActive(true);
    Frames(2);
    auto want = Rect(target)->WorldCorners(), got = Rect(mimic)->WorldCorners();
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[static_cast<size_t>(i)].x, want[static_cast<size_t>(i)].x, 0.05f) << i;
        EXPECT_NEAR(got[static_cast<size_t>(i)].y, want[static_cast<size_t>(i)].y, 0.05f) << i;
    }
    // Matching corners alone would not prove this: a 600 x 60 rect still squeezed by the holder
    // would also cover 300 x 120. A world scale of 1 shows that the ancestor's scale itself is
    // cancelled.
    EXPECT_NEAR(mimic->transform()->LossyScale().x, 1.0f, 1e-5);
}

TEST_F(Layout, AReceiverFollowsItsRemoteOnTheChosenAxesOnly) {
    GameObject* remoteObj = MakeRect("Remote", canvas, {100, 200}, {300, 120}, false);
    auto* remote = remoteObj->AddComponent<LayoutElementRemote>();
    GameObject* other = MakeRect("Other", canvas, {0, 0}, {50, 50}, false);
    other->SetActive(false);
    auto* rcv = other->AddComponent<LayoutElementRemoteReceiver>();
    rcv->m_Remote = remote;
    // Both directions are linked before the receiver is enabled, since enabling copies the values
    // at once.
    remote->m_Receiver = rcv;
    other->SetActive(true); // m_Axis X: only the horizontal values are copied
    // Width 300 and x 100 come from the remote; height 50 and y 0 are the receiver's own.
    EXPECT_EQ(Rect(other)->SizeDelta(), glm::vec2(300, 50));
    EXPECT_EQ(Rect(other)->AnchoredPosition(), glm::vec2(100, 0));
    Rect(remoteObj)->SetSizeDelta({500, 120}); // the layout resized it
    Frames(1);
    EXPECT_EQ(Rect(other)->SizeDelta().x, 500.0f);
    other->SetActive(false); // released
    // Shrinking the remote must no longer reach the inactive receiver, which keeps its last width
    // of 500.
    Rect(remoteObj)->SetSizeDelta({20, 120});
    Frames(1);
    EXPECT_EQ(Rect(other)->SizeDelta().x, 500.0f);
}
