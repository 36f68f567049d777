/*
 * Checks how Input turns raw events into per-frame state, and how InputScript replays timed steps
 * through it. Push calls queue events, BeginFrame applies them, and the getters then describe that
 * frame until the next BeginFrame. Positions are pushed with y growing downwards and read with y
 * growing upwards. A script is parsed from text first; Feed then pushes the steps whose time has
 * come, scaling their 0 to 1 coordinates by the given screen size.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
struct InputFixture : ::testing::Test {
    void SetUp() override {
        // Input is static, so touches left by another test would still be there without this.
        Input::Reset();
        // Fixes the flip at 100 - y: a touch pushed at y = 20 reads as 80.
        Input::SetScreenHeight(100.0f);
    }
    void TearDown() override { Input::Reset(); }
};
} // namespace

TEST_F(InputFixture, TouchesGoThroughTheirPhasesWithDeltasInScreenPixels) {
    Input::PushTouchDown(3, {10, 20});
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(10, 80)) << "origin at the bottom left";
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0));

    Input::PushTouchMove(3, {15, 20});
    Input::PushTouchMove(3, {16, 18});
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // Measured from the last frame's position: x goes 10 to 16, and y goes 80 to 82 after the
    // flip, giving (6, 2).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(6, 2)) << "moves of one frame add up";

    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::PushTouchUp(3, {16, 18});
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch stays readable for exactly one frame; this BeginFrame removes it.
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputFixture, APressAndReleaseInOneFrameIsSeenOnceAsEndedAndCancelEndsEverything) {
    Input::PushTouchDown(1, {0, 0});
    Input::PushTouchUp(1, {0, 0});
    Input::PushTouchDown(2, {5, 5});
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 2);
    // Down and up in the same frame collapse into Ended, so code that waits for Began alone does
    // not see such a tap.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    Input::PushTouchCancelAll();
    Input::BeginFrame();
    // Finger 1 had already ended and is dropped, so finger 2 moves to index 0. An index is a place
    // in this frame's list, not a finger id.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputFixture, MouseButtonReportsDownHeldAndUpSeparatelyFromTouches) {
    Input::PushMouseDown({30, 40});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::MousePosition(), glm::vec2(30, 60));
    Input::PushMouseMove({31, 40});
    Input::BeginFrame();
    // Down holds only for the frame of the press, while the held state lasts until the release.
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::PushMouseUp({31, 40});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // In the frame of the release the button already counts as not held.
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST(InputScript, ParsesStepsAndRejectsBadLinesWithTheirNumber) {
    InputScript s;
    std::string err;
    ASSERT_TRUE(s.Parse(
        "# steer right\n0.5 down 0 0.5 0.5\n\n0.6 move 0 0.75 0.5\n0.7 up 0 0.75 0.5\n0.8 back\n", &err))
        << err;
    // Six lines give four steps, since the comment and the blank line are skipped.
    ASSERT_EQ(s.Steps().size(), 4u);
    EXPECT_EQ(s.Steps()[1].kind, InputScript::Step::Move);
    EXPECT_EQ(s.Steps()[3].kind, InputScript::Step::Back);
    // At 0.75 the three touch steps are due but back is not. Feed returns true only when a back
    // step comes due, and a step is due at exactly its own time.
    EXPECT_FALSE(s.Feed(0.75, {200, 100}));
    EXPECT_TRUE(s.Feed(0.8, {200, 100})) << "the back key's step";

    // Each text is paired with a fragment of the message it must produce, including the line
    // number.
    const std::pair<const char*, const char*> bad[] = {
        {"0.5 press 0 0.5 0.5", "line 1: 'press' is not down, move or up"},
        {"0.5 down 0 0.5", "line 1: expected"},
        {"0.5 down 0 1.5 0.5", "line 1: seconds >= 0"},
        {"1 down 0 0 0\n0.5 up 0 0 0", "line 2: times must not go backwards"},
        {"0.5 down 0 0.5 0.5 extra", "line 1: expected"},
        {"0.5 back 1", "line 1: expected"},
        {"1 back\n0.5 back", "line 2: seconds >= 0, not going backwards"},
    };
    for (auto [text, says] : bad) {
        EXPECT_FALSE(s.Parse(text, &err)) << text;
        EXPECT_NE(err.find(says), std::string::npos) << text << " -> " << err;
    }
}

TEST_F(InputFixture, AScriptFeedsItsStepsWhenTheirTimeComes) {
    InputScript s;
    ASSERT_TRUE(s.Parse("0.1 down 0 0.5 0.25\n0.2 up 0 0.5 0.25\n", nullptr));
    s.Feed(0.05, {200, 100});
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
    s.Feed(0.1, {200, 100});
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 1);
    // x is 0.5 * 200 = 100. y is 0.25 * 100 = 25 from the top, read as 100 - 25 = 75.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100, 75));
    // The up step was due at 0.2; a late Feed still delivers it.
    s.Feed(0.3, {200, 100});
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(s.Finished());
}
