// Hand-over of a dragging finger: tap guards to the whole-screen area, buttons to their scroll view.

#include "../core/GameFixture.h"
#include "game/rendering/ScSizeM.h"
#include "game/ui/TouchAreaControls.h"
#include "game/ui/UIWholeTouchArea.h"

using namespace engine;

namespace {

// A scroll view stand-in that records what reaches it.
struct Catcher : Component, ITchDragEventPassCatcher {
    // Read through CanReceivePassTch, so a test can close and open the view in the middle of a
    // drag.
    bool canReceive = true;
    int downs = 0, drags = 0;
    GameObject* GameObj() const override { return gameObject(); }
    bool CanReceivePassTch() const override { return canReceive; }
    void OnFirstTchDown(PointerEventData&) override { ++downs; }
    void OnFirstTchUp(PointerEventData&) override {}
    void OnFirstTchCancel(PointerEventData&) override {}
    void OnFirstTchBeginDrag(PointerEventData&) override {}
    void OnFirstTchDrag(PointerEventData&, bool) override { ++drags; }
    void OnFirstTchEndDrag(PointerEventData&) override {}
    void OnFirstTchCancelDrag(PointerEventData&) override {}
};

// The button's own look, which a pass cancels.
struct Look : Component, IFirstTchHandler, IFirstTchDragHandler {
    // Both counts stay at zero until the finger is handed over, and then each rises by exactly
    // one.
    int cancels = 0, cancelDrags = 0;
    void OnFirstTchDown(PointerEventData&) override {}
    void OnFirstTchUp(PointerEventData&) override {}
    void OnFirstTchCancel(PointerEventData&) override { ++cancels; }
    void OnFirstTchBeginDrag(PointerEventData&) override {}
    void OnFirstTchDrag(PointerEventData&, bool) override {}
    void OnFirstTchEndDrag(PointerEventData&) override {}
    void OnFirstTchCancelDrag(PointerEventData&) override { ++cancelDrags; }
};

struct TouchArea : GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        ScSizeM::ResetScrnData(); // the short side is the screen's 720 pixels
    }
    // Builds one event as if the finger had gone down at (100, 100) and travelled the given share
    // of the screen's short side: 0.025 gives 0.025 * 720 = 18 pixels. pointerPress and
    // pointerDrag are left unset, so whatever a test finds in them was written by the handler it
    // called.
    static PointerEventData Drag(glm::vec2 travelShortSides) {
        PointerEventData p;
        p.pressPosition = {100, 100};
        p.position = p.pressPosition + travelShortSides * ScSizeM::ScrnShort();
        return p;
    }
};

} // namespace

// The handlers are called directly, without an event system. Guard and area are separate objects
// that the test never links, so the guard has to find the area by itself. The two drags enclose
// its threshold: 0.015 is 10.8 pixels and must stay with the guard, 0.025 is 18 pixels and must go
// over.
TEST_F(TouchArea, ATapGuardHandsOnlyARealDragToTheWholeScreenArea) {
    GameObject* areaObj = GameObject::Create("Area");
    auto* area = areaObj->AddComponent<UIWholeTouchArea>();
    auto* guard = GameObject::Create("Guard")->AddComponent<UITapGuard>();
    PointerEventData small = Drag({0.015f, 0.0f});
    guard->OnFirstTchDrag(small, false);
    EXPECT_FALSE(area->IsFocused());
    PointerEventData big = Drag({0.025f, 0.0f});
    guard->OnFirstTchDrag(big, false);
    EXPECT_TRUE(area->IsFocused());
    // Both targets in the event have to change, since the drag and the press are tracked
    // separately there.
    EXPECT_EQ(big.pointerDrag.Get(), areaObj);
    EXPECT_EQ(big.pointerPress.Get(), areaObj);
}

// The card is a child of the view, and Look sits beside UIPassTchDragEvent on the card. Travels of
// 0.1 (72 pixels) and 0.2 (144 pixels) of the short side enclose the threshold.
TEST_F(TouchArea, ADragAlongTheAxisPastTheThresholdPassesTheFingerAndCancelsTheButtonsLook) {
    GameObject* view = GameObject::Create("ScrollView");
    auto* catcher = view->AddComponent<Catcher>();
    GameObject* button = GameObject::Create("Card", view);
    auto* look = button->AddComponent<Look>();
    auto* pass = button->AddComponent<UIPassTchDragEvent>();

    PointerEventData p = Drag({0.1f, 0.0f});
    // The press goes through the pass component first, as a real touch would, and the catcher's
    // count shows that it was forwarded.
    pass->OnFirstTchDown(p);
    pass->OnFirstTchDrag(p, true);
    EXPECT_EQ(catcher->downs, 1) << "calls reach the catcher found among the ancestors";
    EXPECT_EQ(look->cancels, 0) << "a short drag passes nothing";
    EXPECT_TRUE(pass->IsTouching());

    // 0.3 is longer than the 0.2 that passes below, so only the direction can be what holds this
    // drag back.
    PointerEventData across = Drag({0.0f, 0.3f}); // along the other axis
    pass->OnFirstTchDrag(across, false);
    EXPECT_EQ(look->cancels, 0);

    PointerEventData far = Drag({0.2f, 0.0f});
    catcher->canReceive = false;
    pass->OnFirstTchDrag(far, false);
    EXPECT_EQ(look->cancels, 0) << "a view that cannot scroll takes nothing";
    catcher->canReceive = true;
    // The very event that was refused is sent again and now passes: the catcher is asked again
    // during the drag, so one refusal does not settle the whole touch.
    pass->OnFirstTchDrag(far, false);
    EXPECT_EQ(far.pointerDrag.Get(), view);
    EXPECT_EQ(far.pointerPress.Get(), view);
    EXPECT_EQ(look->cancels, 1);
    EXPECT_EQ(look->cancelDrags, 1);
}
