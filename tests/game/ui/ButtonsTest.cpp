// Buttons through real touches: the press look's on/off rules, the looks' tweens, click actions (at once and
// delayed, with the trace line), the debug switch, and a card button handing its finger to its scroll view.

#include "TouchFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "game/persistence/PrefsSaveOnDeactivate.h"
#include "game/rendering/UIDebugInfo.h"
#include "game/ui/TouchAreaControls.h"
#include "game/ui/UIButtons.h"
#include "game/ui/UIHideAndAppear.h"
#include "game/ui/ValueControls.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// A look that counts its animations.
struct CountLook : UIButtonChangeFigureBase {
    // Counted apart, so a repeated or a missing animation shows up even when the on/off state ends
    // up right.
    int enters = 0, exits = 0;
    void enterAnimation() override { ++enters; }
    void exitAnimation() override { ++exits; }
};

struct Buttons : TouchFixture {
    // IN is the middle of the Play button, which covers 100 to 200 on both axes. OUT lies on the
    // background alone.
    static constexpr glm::vec2 IN{150, 150}, OUT{600, 900};
    GameObject* btn = nullptr;
    void SetUp() override {
        TouchFixture::SetUp();
        // Made before the button, so Play lies over it and a finger at OUT still hits something.
        MakeRect("Background", canvas, {0, 0}, {720, 1280});
        btn = MakeRect("Play", canvas, {100, 100}, {100, 100});
    }
};

} // namespace

// Each row sets the two flags and the path of the finger, and gives the number of animations and
// the final state. Leaving and releasing must not run the exit animation twice, which is why the
// counts are checked besides the state.
TEST_F(Buttons, PressLookFollowsTheFingerInAndOutAndTheKeepRule) {
    struct Case {
        bool keep, ignoreInOut, leaveBeforeUp;
        int enters, exits;
        bool onAtEnd;
    };
    const Case cases[] = {
        {false, false, false, 1, 1, false}, // plain tap: on, then off at release
        {true, false, false, 1, 0, true},   // released inside with keep: stays on
        {true, false, true, 1, 1, false},   // released outside with keep: goes
        {false, true, true, 1, 1, false},   // leaving is ignored, release still ends it
    };
    for (const Case& c : cases) {
        // A new look per row starts its counters at zero. The keep row also ends with the look
        // still on, and that state must not reach the next row.
        auto* look = btn->AddComponent<CountLook>();
        look->keepFigTchUpInside = c.keep;
        look->ignoreAreaInOut = c.ignoreInOut;
        Down(IN);
        Frames(1);
        EXPECT_TRUE(look->isEnterProc);
        if (c.leaveBeforeUp) {
            Move(OUT);
            Frames(1);
            // Outside the button the look stays on only when leaving is ignored; otherwise it is
            // already off before the finger lifts.
            EXPECT_EQ(look->isEnterProc, c.ignoreInOut);
        }
        Up(c.leaveBeforeUp ? OUT : IN);
        Frames(1);
        EXPECT_EQ(look->enters, c.enters) << c.keep << c.ignoreInOut << c.leaveBeforeUp;
        EXPECT_EQ(look->exits, c.exits) << c.keep << c.ignoreInOut << c.leaveBeforeUp;
        EXPECT_EQ(look->isEnterProc, c.onAtEnd);
        // Removed at once, so the next row's press does not reach two looks on one button.
        World::DestroyImmediate(look);
    }
}

TEST_F(Buttons, LeavingAndComingBackTurnsTheLookOffAndOnAgain) {
    auto* look = btn->AddComponent<CountLook>();
    Down(IN);
    Frames(1);
    Move(OUT);
    Frames(1);
    Move(IN);
    Frames(1);
    // The press and the return each run the enter animation, and the way out runs the one exit
    // between them.
    EXPECT_EQ(look->enters, 2);
    EXPECT_EQ(look->exits, 1);
    EXPECT_TRUE(look->isEnterProc);
}

TEST_F(Buttons, ColourAndSizeLooksTweenToThePressedLookAndBackOnRealTime) {
    auto* img = btn->GetComponent<Image>();
    img->color = Color(1, 1, 1, 1);
    auto* tint = btn->AddComponent<UIButtonChangeImageColor>();
    tint->m_GraphicList = {img};
    auto* size = btn->AddComponent<UIButtonChangeImageSize>();
    size->m_TargetList = {btn->transform()};
    // Recorded at creation: set the lists, then record again as a template load would.
    tint->OnCreate();
    // The creation step records the normal look of what is in the lists. It already ran inside
    // AddComponent while they were empty, so without this second call there would be nothing to
    // tween from or back to.
    size->OnCreate();
    TimeM::ResetStatics();
    Time::SetTimeScale(0.0f); // the game is paused: UI still animates
    Down(IN);
    // Thirty frames are half a second at the 60 frames a second used here, long enough for the
    // tween to reach its end.
    Frames(30);
    // The pressed tint takes blue from 1 to 233/255, about 0.914, while the size grows to 1.2
    // times.
    EXPECT_NEAR(img->color.b, 233 / 255.0f, 1e-3);
    EXPECT_NEAR(btn->transform()->LocalScale().x, 1.2f, 1e-3);
    Up(IN);
    Frames(30);
    EXPECT_NEAR(img->color.b, 1.0f, 1e-3);
    EXPECT_NEAR(btn->transform()->LocalScale().x, 1.0f, 1e-3);
    // The time scale is static, so it is put back for the tests that follow.
    Time::SetTimeScale(1.0f);
}

TEST_F(Buttons, ImageSwapShowsThePressedImageAndHidesTheFadedOne) {
    GameObject* normal = MakeRect("Normal", btn, {0, 0}, {100, 100});
    GameObject* pressed = MakeRect("Pressed", btn, {0, 0}, {100, 100});
    auto* swap = btn->AddComponent<UIButtonChangeImage>();
    swap->ImageDefault = Rect(normal);
    swap->ImageEnter = Rect(pressed);
    swap->OnCreate();
    // Both steps already ran when the component was added, before the images were known. They are
    // run again by hand so the swap starts from its released state, with the pressed image hidden.
    swap->OnEnable();
    EXPECT_FALSE(pressed->ActiveSelf());
    Down(IN);
    Frames(20);
    EXPECT_TRUE(pressed->ActiveSelf());
    // The image that has faded out is also deactivated, not merely left at zero alpha, so the
    // release has to activate it again.
    EXPECT_FALSE(normal->ActiveSelf());
    EXPECT_NEAR(pressed->GetComponent<CanvasGroup>()->alpha, 1.0f, 1e-3);
    Up(IN);
    Frames(30);
    EXPECT_TRUE(normal->ActiveSelf());
    EXPECT_FALSE(pressed->ActiveSelf());
}

TEST_F(Buttons, ClickActionsRunOnReleaseInsideAtOnceOrAfterTheirDelayAndTraceTheClick) {
    std::string trace;
    // The trace writes into a local string, so the sink is taken away again before the test
    // returns.
    Trace::SetSink(&trace);
    Trace::SetEnabled(true);
    GameObject* panel = GameObject::Create("Panel");
    auto* click = btn->AddComponent<UIButtonOnClickAction>();
    // An action is a target, a method name and an argument as text, the form in which a template
    // can store it.
    click->OnClickActions = {{panel->transform(), "SetActive", "false"}};
    // A tap on the background must not reach the button, which the panel staying active shows.
    Tap(OUT);
    EXPECT_TRUE(panel->ActiveSelf());
    Tap(IN);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_NE(trace.find("ui click Canvas/Play\n"), std::string::npos) << trace;

    // Half a second is 30 frames, so the panel is still hidden right after the tap and shown once
    // 30 more frames have run.
    click->delayTime = 0.5f;
    click->OnClickActions = {{panel->transform(), "ToggleActive", ""}};
    Tap(IN);
    EXPECT_FALSE(panel->ActiveSelf());
    Frames(30);
    EXPECT_TRUE(panel->ActiveSelf());
    // Pressed inside, released outside: no click.
    Down(IN);
    Frames(1);
    Move(OUT);
    Frames(1);
    Up(OUT);
    // Longer than the 30-frame delay, so a click wrongly scheduled by this release would have
    // toggled the panel by now.
    Frames(40);
    EXPECT_TRUE(panel->ActiveSelf());
    Trace::SetSink(nullptr);
}

TEST_F(Buttons, FiveTapsWithinOneAndAHalfSecondsToggleTheDebugInfo) {
    GameObject* info = GameObject::Create("DebugInfo");
    auto* dbg = btn->AddComponent<UIActivateDebugInfo>();
    dbg->debugInfo = info;
    // Ten frames in all, about 0.17 seconds, so the five taps fall well within the limit and
    // switch the info off.
    for (int i = 0; i < 5; ++i) Tap(IN); // two frames each
    EXPECT_FALSE(info->ActiveSelf());
    // From the first of these taps to the last there are 4 x 32 = 128 frames, about 2.1 seconds.
    // That is over the limit, so the fifth tap does not toggle and the info stays hidden.
    for (int i = 0; i < 4; ++i) {
        Tap(IN);
        Frames(30); // slow taps
    }
    Tap(IN);
    EXPECT_FALSE(info->ActiveSelf());
}

TEST_F(Buttons, ACardButtonHiddenUnderAFingerHandsTheFingerToItsScrollView) {
    // The smallest catcher a passed finger can go to: it accepts every touch and counts just the
    // drags, since a drag arriving is the proof that the hand-over worked.
    struct View : Component, ITchDragEventPassCatcher {
        int drags = 0;
        GameObject* GameObj() const override { return gameObject(); }
        bool CanReceivePassTch() const override { return true; }
        void OnFirstTchDown(PointerEventData&) override {}
        void OnFirstTchUp(PointerEventData&) override {}
        void OnFirstTchCancel(PointerEventData&) override {}
        void OnFirstTchBeginDrag(PointerEventData&) override {}
        void OnFirstTchDrag(PointerEventData&, bool) override { ++drags; }
        void OnFirstTchEndDrag(PointerEventData&) override {}
        void OnFirstTchCancelDrag(PointerEventData&) override {}
    };
    GameObject* viewObj = MakeRect("View", canvas, {0, 0}, {720, 400});
    auto* view = viewObj->AddComponent<View>();
    // The card is a child of the view, and the finger is handed up to that parent.
    GameObject* card = MakeRect("Card", viewObj, {100, 100}, {100, 100});
    auto* look = card->AddComponent<CountLook>();
    card->AddComponent<UIPassTchDragEvent>();
    Down(IN);
    Frames(1);
    // Hidden while the finger is down. The checks that follow run without another frame, so the
    // hand-over and the end of the press look must happen during the deactivation itself.
    card->SetActive(false);
    EXPECT_EQ(HInputModule::GetValidP()->pointerPress.Get(), viewObj);
    EXPECT_EQ(look->exits, 1); // its press look is cancelled
    Move(IN + glm::vec2(30, 0));
    Frames(1);
    EXPECT_EQ(view->drags, 1);
}

TEST_F(Buttons, TheWeakTintKeepsColoursAtLaunchAndRestoresOnlyWhatIsNotSeen) {
    auto* img = btn->GetComponent<Image>();
    img->color = Color(0.2f, 0.4f, 0.6f, 1.0f);
    // Records the colour of this moment. The change to red afterwards makes the recorded colour
    // and the current one tell apart which of them is used.
    btn->AddComponent<UIStoreGraphicDefaultColor>(); // the colour at launch
    img->color = Color(1, 0, 0, 1);                  // changed since
    // Inactive while the tint is added, so its list is filled before it is enabled.
    btn->SetActive(false);
    auto* weak = btn->AddComponent<UIButtonChangeImageColorWeak>();
    weak->m_GraphicList = {img};
    btn->SetActive(true);
    weak->OnCreate();
    weak->OnEnable();
    EXPECT_EQ(img->color, Color(1, 0, 0, 1)) << "shown and opaque: left as it is";
    auto* cg = canvas->AddComponent<CanvasGroup>();
    // The group sits on the canvas, so the tint has to take the alpha of parents into account to
    // see that the button is faint.
    cg->alpha = 0.05f;
    weak->OnEnable();
    EXPECT_NEAR(img->color.b, 0.6f, 1e-5) << "faint: back to the colour at launch";

    // Size and colour: pressed grows the graphic and adds the tint, released returns both.
    cg->alpha = 1.0f;
    btn->SetActive(false);
    auto* both = btn->AddComponent<UIButtonChangeImageSizeAndColor>();
    both->m_GraphicList = {img};
    both->tintColor = Color(0.75f, 0.75f, 0.75f, 1.0f); // 2 x tint - white darkens by half a step
    // Removed before the button is active again, so two tints do not drive the same image.
    World::DestroyImmediate(weak);
    btn->SetActive(true);
    both->OnCreate();
    // The colour is set again and recorded by the second OnCreate, so this, and not the colour
    // left by the weak tint, is what the release returns to.
    img->color = Color(0.2f, 0.4f, 0.6f, 1.0f);
    both->OnCreate();
    Down(IN);
    Frames(20);
    // The added part is 2 x 0.75 - 1 = 0.5, so blue goes from 0.6 to 1.1. The value passes 1 and
    // must not be clamped.
    EXPECT_NEAR(img->color.b, 0.6f + 0.5f, 1e-3);
    EXPECT_NEAR(btn->transform()->LocalScale().x, 1.2f, 1e-3);
    Up(IN);
    Frames(30);
    EXPECT_NEAR(img->color.b, 0.6f, 1e-3);
    EXPECT_NEAR(btn->transform()->LocalScale().x, 1.0f, 1e-3);
}

TEST_F(Buttons, ActionsReachFadesAndResetsAndSkipWhatTheyCannotDo) {
    // Holds the value the slider works on. It starts at 3, away from the middle value, so a reset
    // is visible.
    struct Owner : Component, ISliderCtrlValue {
        float v = 3.0f;
        float GetSliderVal(int) override { return v; }
        void SetSliderVal(int, float x) override { v = x; }
    };
    GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {100, 100});
    panel->AddComponent<UIHideAndAppear>();
    auto* owner = panel->AddComponent<Owner>();
    GameObject* bar = MakeRect("Bar", panel, {0, 0}, {100, 10});
    // Inactive until the slider has its image and target, so it is not enabled with either
    // missing.
    bar->SetActive(false);
    auto* slider = bar->AddComponent<UISlider>();
    slider->SliderImg = bar->GetComponent<Image>();
    slider->Target = owner;
    bar->SetActive(true);

    ::testing::internal::CaptureStderr();
    // One list holds two actions that work, a method name nobody knows, and a known method the
    // panel has no component for. The failing ones must not stop the others.
    UIActions::Run({{panel->transform(), "Hide", ""},
                    {bar->transform(), "ResetToDefault", ""},
                    {bar->transform(), "NoSuchMethod", ""},
                    {panel->transform(), "SwapToA", ""}});
    // The same unknown name once more, to show that a second run does not report it again.
    UIActions::Run({{bar->transform(), "NoSuchMethod", ""}});
    const std::string err = ::testing::internal::GetCapturedStderr();
    Frames(30);
    // Hide fades the panel to an alpha of 0.1 and not to zero.
    EXPECT_NEAR(panel->GetComponent<CanvasGroup>()->alpha, 0.1f, 1e-4);
    EXPECT_FLOAT_EQ(owner->v, 1.0f) << "the slider's middle value";
    EXPECT_NEAR(slider->SliderImg->fillAmount, 0.5f, 1e-4);
    EXPECT_NE(err.find("ui action 'NoSuchMethod': unknown method"), std::string::npos) << err;
    EXPECT_NE(err.find("ui action 'SwapToA': target cannot do it"), std::string::npos) << err;
    // The first and the last place of the name are the same, so it was printed a single time over
    // both runs.
    EXPECT_EQ(err.find("NoSuchMethod"), err.rfind("NoSuchMethod")) << "reported once";
    UIActions::Run({{panel->transform(), "Show", ""}});
    Frames(30);
    EXPECT_NEAR(panel->GetComponent<CanvasGroup>()->alpha, 1.0f, 1e-4);
}
