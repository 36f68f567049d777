/*
 * Feeds fingers and a mouse to the input module and compares the exact order of the pointer events
 * it raises. Positions go in through the Input::Push calls, one engine frame turns them into
 * events, and a recorder on each of two buttons writes them to one shared log. The step helper
 * empties that log, runs the frame and returns what was added, so each expectation covers one
 * frame. One pointer at a time can be the first touch and get the FirstTch events; the others get
 * the any-touch and engine events. Input, the module's statics and the log outlive a test, so the
 * fixture clears them before and after.
 */
#include "game/ui/HInputModule.h"

#include "../core/GameFixture.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/TchHandlers.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Input;
using engine::PointerEventData;

namespace {

using Log = std::vector<std::string>;

// One log for all recorders, so the order between events of different buttons is kept as well as
// the order on one button.
Log& Calls() {
    static Log calls;
    return calls;
}

// Takes every game and engine pointer event and logs it as "<label>.<event>#<pointer id>".
struct Rec : engine::Component,
             IFirstTchHandler,
             IFirstTchEnterExitHandler,
             IFirstTchUpInsideHandler,
             IFirstTchDragHandler,
             IFirstTchStayHandler,
             ITchStayHandler,
             ITchDragHandler,
             ITchResetForError,
             engine::IPointerDownHandler,
             engine::IPointerUpHandler,
             engine::IBeginDragHandler,
             engine::IDragHandler,
             engine::IEndDragHandler {
    std::string label;
    explicit Rec(std::string l = "rec") : label(std::move(l)) {}
    // Inside Rec this method hides the alias Log for the list type. The pointer id goes into each
    // entry, so events of two fingers on one button can be told apart.
    void Log(const std::string& what, const PointerEventData& p) {
        Calls().push_back(label + "." + what + "#" + std::to_string(p.pointerId));
    }
    // Marks the first drag event of a drag, which arrives through the same method as the later
    // ones and differs just in its flag.
    static std::string Begin(bool isBegin) { return isBegin ? "(begin)" : ""; }

    void OnFirstTchCancel(PointerEventData& p) override { Log("FirstTchCancel", p); }
    void OnFirstTchDown(PointerEventData& p) override { Log("FirstTchDown", p); }
    void OnFirstTchUp(PointerEventData& p) override { Log("FirstTchUp", p); }
    void OnFirstTchEnter(PointerEventData& p) override { Log("FirstTchEnter", p); }
    void OnFirstTchExit(PointerEventData& p) override { Log("FirstTchExit", p); }
    void OnFirstTchUpInside(PointerEventData& p) override { Log("FirstTchUpInside", p); }
    void OnFirstTchBeginDrag(PointerEventData& p) override { Log("FirstTchBeginDrag", p); }
    void OnFirstTchDrag(PointerEventData& p, bool isBegin) override {
        Log("FirstTchDrag" + Begin(isBegin), p);
    }
    void OnFirstTchEndDrag(PointerEventData& p) override { Log("FirstTchEndDrag", p); }
    void OnFirstTchCancelDrag(PointerEventData& p) override { Log("FirstTchCancelDrag", p); }
    void OnFirstTchStay(PointerEventData& p) override { Log("FirstTchStay", p); }
    void OnTchStay(PointerEventData& p) override { Log("TchStay", p); }
    void OnTchDrag(PointerEventData& p, bool isBegin) override { Log("TchDrag" + Begin(isBegin), p); }
    void OnTchReset(PointerEventData& p) override { Log("TchReset", p); }
    void OnPointerDown(PointerEventData& p) override { Log("PointerDown", p); }
    void OnPointerUp(PointerEventData& p) override { Log("PointerUp", p); }
    void OnBeginDrag(PointerEventData& p) override { Log("BeginDrag", p); }
    void OnDrag(PointerEventData& p) override { Log("Drag", p); }
    void OnEndDrag(PointerEventData& p) override { Log("EndDrag", p); }
};

// A 720 x 1280 screen: a plain background image over all of it (hit, but no handler), button A at screen
// pixels (0..100, 0..100) whose image is a child (so its target is found by walking up), and button B at
// (200..300, 0..100) with its image on itself. Frames are stepped by hand through the engine's frame.
struct HInputModuleTest : GameFixture {
    // AT_BG lies over the background alone, which is hit but has no handler, so a press there
    // raises no logged event and still counts as a pointer.
    static constexpr glm::vec2 AT_A{50, 50}, AT_B{250, 50}, AT_BG{500, 500};
    HInputModule* module = nullptr;
    engine::EventSystem* es = nullptr;
    GameObject *btnA = nullptr, *btnB = nullptr;

    void SetUp() override {
        GameFixture::SetUp();
        // Done before the module is created, so records left by an earlier test do not meet new
        // objects.
        ResetInput();
        engine::Screen::SetSize(720, 1280);
        // Must be the same height as in Win, because Input uses it to turn window coordinates back
        // into screen ones.
        Input::SetScreenHeight(1280);
        GameObject* esObj = GameObject::Create("EventSystem");
        es = esObj->AddComponent<engine::EventSystem>();
        module = esObj->AddComponent<HInputModule>();
        GameObject* canvas = engine::RectTransform::CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        // Made first, so it lies under both buttons and does not take their touches.
        MakeRect("Background", canvas, {0, 0}, {720, 1280})->AddComponent<engine::Image>();
        btnA = MakeRect("A", canvas, {0, 0}, {100, 100});
        btnA->AddComponent<Rec>("A");
        // The child has the image and the parent the recorder, so a hit on the face must be
        // carried up to A.
        MakeRect("FaceA", btnA, {0, 0}, {100, 100})->AddComponent<engine::Image>();
        btnB = MakeRect("B", canvas, {200, 0}, {100, 100});
        btnB->AddComponent<Rec>("B");
        btnB->AddComponent<engine::Image>();
    }
    void TearDown() override {
        // Runs before the base fixture removes the objects, so no pointer record is left pointing
        // at them.
        ResetInput();
        GameFixture::TearDown();
    }
    static void ResetInput() {
        Input::Reset();
        HInputModule::ResetStatics();
        Calls().clear();
    }
    static GameObject* MakeRect(const std::string& name, GameObject* parent, glm::vec2 lo, glm::vec2 size) {
        GameObject* g = engine::RectTransform::CreateObject(name, parent);
        auto* rt = static_cast<engine::RectTransform*>(g->transform());
        // Anchors and pivot all sit at the lower left, so the position is the lower left corner in
        // pixels from the parent's own.
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(lo);
        return g;
    }

    // Screen pixels (origin bottom left) to the window coordinates Input is fed with.
    static glm::vec2 Win(glm::vec2 screen) { return {screen.x, 1280.0f - screen.y}; }
    static void Down(int id, glm::vec2 at) { Input::PushTouchDown(id, Win(at)); }
    static void Move(int id, glm::vec2 at) { Input::PushTouchMove(id, Win(at)); }
    static void Up(int id, glm::vec2 at) { Input::PushTouchUp(id, Win(at)); }
    // Runs one frame and returns the events it raised.
    static Log Step() {
        // Cleared first, so events of frames run outside this helper do not slip in. The result is
        // a copy and stays valid after the next call.
        Calls().clear();
        Frames(1);
        return Calls();
    }
    // Gives -1 when there is no first touch, so the tests can compare ids without a null check.
    static int ValidId() { return HInputModule::GetValidP() ? HInputModule::GetValidP()->pointerId : -1; }
};

// In each phase the engine's event and the any-touch event come before the first-touch one. The
// release differs: there the engine's PointerUp comes last.
TEST_F(HInputModuleTest, OneFingerGetsFirstTouchEventsInOrderThroughPressDragStayAndRelease) {
    Down(0, AT_A);
    EXPECT_EQ(Step(), (Log{"A.PointerDown#0", "A.FirstTchDown#0"}));
    EXPECT_EQ(ValidId(), 0);

    // Five pixels are enough to begin a drag. The begin events and the first drag events all come
    // in the same frame.
    Move(0, AT_A + glm::vec2(5, 0));
    EXPECT_EQ(Step(), (Log{"A.BeginDrag#0", "A.FirstTchBeginDrag#0", "A.Drag#0", "A.TchDrag(begin)#0",
                           "A.FirstTchDrag(begin)#0"}));
    EXPECT_EQ(Step(), (Log{"A.TchStay#0", "A.FirstTchStay#0"})); // still mid-drag: stay, not drag
    Move(0, AT_A + glm::vec2(10, 0));
    EXPECT_EQ(Step(), (Log{"A.Drag#0", "A.TchDrag#0", "A.FirstTchDrag#0"}));

    Up(0, AT_A);
    // The drag ends before the release is told, and the release before the release inside. A
    // handler that finishes a drag can rely on this order.
    EXPECT_EQ(Step(), (Log{"A.EndDrag#0", "A.FirstTchEndDrag#0", "A.FirstTchUp#0", "A.FirstTchUpInside#0",
                           "A.PointerUp#0"}));
    EXPECT_EQ(HInputModule::GetValidP(), nullptr);
    EXPECT_EQ(module->TchPCnt(), 0);
}

TEST_F(HInputModuleTest, ASecondFingerGetsOnlyAnyTouchAndEngineEvents) {
    Down(0, AT_A);
    Step();
    Down(1, AT_B);
    // The finger already down is handled before the new one, and the new one gets no FirstTch
    // event.
    EXPECT_EQ(Step(), (Log{"A.TchStay#0", "A.FirstTchStay#0", "B.PointerDown#1"}));
    EXPECT_EQ(ValidId(), 0);
    EXPECT_EQ(module->TchPCnt(), 2);

    Move(1, AT_B + glm::vec2(0, 5));
    EXPECT_EQ(Step(),
              (Log{"A.TchStay#0", "A.FirstTchStay#0", "B.BeginDrag#1", "B.Drag#1", "B.TchDrag(begin)#1"}));
    // Moved and lifted in one frame: no Drag is raised for the last move, and the drag goes
    // straight to its end.
    Move(1, AT_B + glm::vec2(0, 10));
    Up(1, AT_B);
    EXPECT_EQ(Step(), (Log{"A.TchStay#0", "A.FirstTchStay#0", "B.EndDrag#1", "B.PointerUp#1"}));
    EXPECT_EQ(ValidId(), 0);
}

TEST_F(HInputModuleTest, NoTouchIsFirstAfterTheFirstLiftsUntilTheScreenIsEmpty) {
    Down(0, AT_A);
    Step();
    Down(1, AT_B);
    Step();
    // The second finger is still down and is not promoted, so from here on there is no first
    // touch.
    Up(0, AT_A);
    Step();
    EXPECT_EQ(HInputModule::GetValidP(), nullptr);

    Down(2, AT_A); // the second finger is still down
    EXPECT_EQ(Step(), (Log{"B.TchStay#1", "A.PointerDown#2"}));
    EXPECT_EQ(HInputModule::GetValidP(), nullptr);
    // Both lift in one frame and end in the order of their ids. Only now is the screen empty, so
    // the next press can be first again.
    Up(1, AT_B);
    Up(2, AT_A);
    EXPECT_EQ(Step(), (Log{"B.PointerUp#1", "A.PointerUp#2"}));

    Down(3, AT_B);
    EXPECT_EQ(Step(), (Log{"B.PointerDown#3", "B.FirstTchDown#3"}));
    EXPECT_EQ(ValidId(), 3);
}

TEST_F(HInputModuleTest, OfTwoTouchesBeganInOneFrameTheOneListedFirstIsFirst) {
    // Finger 5 is listed before finger 2, though the record table orders by id.
    Down(5, AT_B);
    Down(2, AT_A);
    EXPECT_EQ(Step(), (Log{"B.PointerDown#5", "B.FirstTchDown#5", "A.PointerDown#2"}));
    EXPECT_EQ(ValidId(), 5);
    // Both presses count in this frame, although just one of them becomes the first touch.
    EXPECT_EQ(HInputModule::BeganCnt(), 2);
}

TEST_F(HInputModuleTest, PressAndReleaseInOneFrameGivesDownUpUpInsideAndNoDrag) {
    Down(0, AT_A);
    // A move of 20 pixels would begin a drag in a frame of its own. Press and release falling into
    // the same frame leave none.
    Move(0, AT_A + glm::vec2(20, 0));
    Up(0, AT_A + glm::vec2(20, 0));
    EXPECT_EQ(Step(), (Log{"A.PointerDown#0", "A.FirstTchDown#0", "A.FirstTchUp#0", "A.FirstTchUpInside#0",
                           "A.PointerUp#0"}));
    // A touch that begins and ends in one frame is counted once by each of the three counters, yet
    // its record is gone after the frame.
    EXPECT_EQ(HInputModule::WholeTchCnt(), 1);
    EXPECT_EQ(HInputModule::BeganCnt(), 1);
    EXPECT_EQ(HInputModule::EndCnt(), 1);
    EXPECT_EQ(HInputModule::GetValidP(), nullptr);
    EXPECT_EQ(module->TchPCnt(), 0);
}

TEST_F(HInputModuleTest, APressWhileTouchDisabledHasNoTargetForItsLifeButCountsAndBlocksFirstTouch) {
    // Disables touches for the coming pass, which clears the setting itself. A press during that
    // pass is tracked without a target.
    HInputModule::SetDT();
    Down(0, AT_A);
    EXPECT_EQ(Step(), Log{});
    EXPECT_FALSE(HInputModule::IsDT()); // cleared by the pass
    EXPECT_EQ(HInputModule::BeganCnt(), 1);
    // The press with no target still takes the first touch, so a finger put down during a blocked
    // moment keeps later fingers from becoming first.
    EXPECT_EQ(ValidId(), 0);

    Down(1, AT_B); // touches are enabled again, but finger 0 still holds the first touch
    // The finger moves over A, which now accepts touches, and still raises nothing, since the
    // target is fixed at the press.
    Move(0, AT_A + glm::vec2(5, 5));
    EXPECT_EQ(Step(), (Log{"B.PointerDown#1"}));
    Up(0, AT_A);
    EXPECT_EQ(Step(), (Log{"B.TchStay#1"}));
    EXPECT_EQ(HInputModule::EndCnt(), 1);
    // The finger lifted in this frame is still counted as one of the whole, together with the one
    // that stays.
    EXPECT_EQ(HInputModule::WholeTchCnt(), 2);
}

TEST_F(HInputModuleTest, ReleaseAwayFromThePressTargetIsUpButNotUpInside) {
    struct Case {
        const char* name;
        bool cancelByPlatform;
        Log atRelease;
    };
    // The first row moves away and so has a drag to end. The cancelled touch did not move and has
    // none, which is why its list is shorter. Neither gets a release inside.
    const Case cases[] = {
        {"moved off to the background",
         false,
         {"A.EndDrag#0", "A.FirstTchEndDrag#0", "A.FirstTchUp#0", "A.PointerUp#0"}},
        // A cancelled touch is over nothing, even while it lies over A.
        {"cancelled over A", true, {"A.FirstTchUp#0", "A.PointerUp#0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with an empty screen and log, as the first one does, so touch id 0 can
        // be used again.
        ResetInput();
        Down(0, AT_A);
        Step();
        if (c.cancelByPlatform) {
            Input::PushTouchCancelAll();
        } else {
            Move(0, AT_BG);
            // The exit is told before the drag begins, though one and the same move causes both.
            EXPECT_EQ(Step(), (Log{"A.FirstTchExit#0", "A.BeginDrag#0", "A.FirstTchBeginDrag#0", "A.Drag#0",
                                   "A.TchDrag(begin)#0", "A.FirstTchDrag(begin)#0"}));
            Up(0, AT_BG);
        }
        EXPECT_EQ(Step(), c.atRelease);
        EXPECT_EQ(module->TchPCnt(), 0);
        EXPECT_EQ(HInputModule::GetValidP(), nullptr);
    }
}

TEST_F(HInputModuleTest, LeavingAndComingBackOverThePressTargetTellsExitAndEnter) {
    Down(0, AT_A);
    Step();
    // B gets no enter event, because entering and leaving are told to the press target alone.
    Move(0, AT_B); // over another target: exit
    // Just the front entry is checked, since the drag events of the same move follow it.
    Log away = Step();
    ASSERT_FALSE(away.empty());
    EXPECT_EQ(away.front(), "A.FirstTchExit#0");
    Move(0, AT_A + glm::vec2(1, 1)); // FaceA again: its target is A
    Log back = Step();
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back.front(), "A.FirstTchEnter#0");
    // Moving within the target raises drags and neither enter nor exit, as those mark a change
    // between over and away.
    Move(0, AT_A + glm::vec2(2, 2)); // still over A: neither
    EXPECT_EQ(Step(), (Log{"A.Drag#0", "A.TchDrag#0", "A.FirstTchDrag#0"}));
}

TEST_F(HInputModuleTest, TouchesThatVanishAreCancelledResetAndDropped) {
    Down(0, AT_A);
    Step();
    // Puts the first finger into a drag, so its loss has a drag to cancel as well.
    Move(0, AT_A + glm::vec2(5, 0));
    Down(1, AT_B);
    Step();
    Input::Reset(); // the system took every touch without an end

    // The first touch gets a cancel for the press, one for the drag, and then the reset. The
    // second finger gets the reset alone, with no up or end event for either.
    EXPECT_EQ(Step(), (Log{"A.FirstTchCancel#0", "A.FirstTchCancelDrag#0", "A.TchReset#0", "B.TchReset#1"}));
    EXPECT_EQ(module->TchPCnt(), 0);
    EXPECT_EQ(HInputModule::GetValidP(), nullptr);
    // The records were dropped with the reset, so it is not repeated in the next frame.
    EXPECT_EQ(Step(), Log{});

    Down(2, AT_B); // a clean start again
    EXPECT_EQ(Step(), (Log{"B.PointerDown#2", "B.FirstTchDown#2"}));
}

TEST_F(HInputModuleTest, TheMouseIsPointer100OnlyInFramesWithoutTouches) {
    Input::PushMouseDown(Win(AT_A));
    EXPECT_EQ(Step(), (Log{"A.PointerDown#100", "A.FirstTchDown#100"}));
    EXPECT_EQ(ValidId(), HInputModule::MOUSE_POINTER_ID);
    Input::PushMouseMove(Win(AT_A + glm::vec2(5, 0)));
    EXPECT_EQ(Step(), (Log{"A.BeginDrag#100", "A.FirstTchBeginDrag#100", "A.Drag#100", "A.TchDrag(begin)#100",
                           "A.FirstTchDrag(begin)#100"}));

    // Frames with a touch ignore the mouse, and the touch is not first while the mouse is tracked.
    Input::PushMouseMove(Win(AT_BG));
    // The mouse button is still held, and its tracked record keeps the new finger from being the
    // first touch.
    Down(0, AT_B);
    EXPECT_EQ(Step(), (Log{"B.PointerDown#0"}));
    // The counter covers the pointers handled in this frame, which is the touch alone, while the
    // table also keeps the mouse record.
    EXPECT_EQ(HInputModule::WholeTchCnt(), 1);
    EXPECT_EQ(module->TchPCnt(), 2);
    Up(0, AT_B);
    EXPECT_EQ(Step(), (Log{"B.PointerUp#0"}));

    // The move to the background fell into frames with touches and raised no exit. The release is
    // judged by its own position, over A, so it counts as inside and ends the drag still open.
    Input::PushMouseUp(Win(AT_A + glm::vec2(5, 5)));
    EXPECT_EQ(Step(), (Log{"A.EndDrag#100", "A.FirstTchEndDrag#100", "A.FirstTchUp#100",
                           "A.FirstTchUpInside#100", "A.PointerUp#100"}));
    EXPECT_EQ(module->TchPCnt(), 0);
    EXPECT_EQ(Step(), Log{}); // no button, no record: nothing to do

    // A click within one frame gives the same events as a finger pressed and lifted in one frame.
    Input::PushMouseDown(Win(AT_B));
    Input::PushMouseUp(Win(AT_B));
    EXPECT_EQ(Step(), (Log{"B.PointerDown#100", "B.FirstTchDown#100", "B.FirstTchUp#100",
                           "B.FirstTchUpInside#100", "B.PointerUp#100"}));
}

TEST_F(HInputModuleTest, CountersCountThisFramesHeldPressedAndReleasedPointers) {
    Down(0, AT_A);
    Down(1, AT_B);
    Step();
    Up(0, AT_A);
    Down(2, AT_BG);
    Step();
    // One finger held, one lifted and one pressed make three, so a pointer still counts in the
    // frame in which it ends.
    EXPECT_EQ(HInputModule::WholeTchCnt(), 3);
    EXPECT_EQ(HInputModule::BeganCnt(), 1);
    EXPECT_EQ(HInputModule::EndCnt(), 1);
    Up(1, AT_B);
    Up(2, AT_BG);
    Step();
    EXPECT_EQ(HInputModule::EndCnt(), 2);
    // With no pointer left the counters go back to zero by the next frame, instead of keeping the
    // last values.
    Step();
    EXPECT_EQ(HInputModule::WholeTchCnt(), 0);
    EXPECT_EQ(HInputModule::BeganCnt(), 0);
    EXPECT_EQ(HInputModule::EndCnt(), 0);
}

TEST_F(HInputModuleTest, GetOldTwoTchGivesTableOrderForTwoAndTheEarliestPressesForMore) {
    PointerEventData *p0 = nullptr, *p1 = nullptr;
    Down(9, AT_BG);
    Step();
    // With fewer than two touches both pointers come back null along with the false result.
    EXPECT_FALSE(module->GetOldTwoTch(p0, p1));
    EXPECT_EQ(p0, nullptr);
    EXPECT_EQ(p1, nullptr);

    Down(1, AT_BG);
    Step();
    ASSERT_TRUE(module->GetOldTwoTch(p0, p1)); // exactly two: id order, unsorted
    EXPECT_EQ(p0->pointerId, 1);
    EXPECT_EQ(p1->pointerId, 9);

    // With three touches the press time decides: 9 came first and 1 second, so 5 is left out.
    // Order by id would have given 1 and 5.
    Down(5, AT_BG);
    Step();
    ASSERT_TRUE(module->GetOldTwoTch(p0, p1));
    EXPECT_EQ(p0->pointerId, 9);
    EXPECT_EQ(p1->pointerId, 1);
    EXPECT_LT(p0->clickTime, p1->clickTime);
}

TEST_F(HInputModuleTest, TheFirstModuleStaysSTAndAPressClearsAnotherSelection) {
    GameObject* other = GameObject::Create("Other");
    // A second module must not replace the first one as the shared instance.
    other->AddComponent<HInputModule>();
    EXPECT_EQ(HInputModule::ST(), module);

    es->SetSelectedGameObject(btnB);
    Down(0, AT_A);
    Step();
    // B was selected and the press landed on A, so the selection is cleared even though A is not
    // selected in its place.
    EXPECT_EQ(es->CurrentSelectedGameObject(), nullptr);
    EXPECT_NE(module->ToString().find("<pointer 0>"), std::string::npos);

    es->SetSelectedGameObject(btnB);
    // Disabling the module clears the selection too, without a press.
    module->SetEnabled(false); // the event system lets it go
    Step();
    EXPECT_EQ(es->CurrentSelectedGameObject(), nullptr);
}

} // namespace
