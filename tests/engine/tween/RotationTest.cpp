// Rotation tweens: each RotateMode, Euler order, relative ends, incremental loops and quaternion ends.
#include "TweenTestSupport.h"

#include <glm/gtc/quaternion.hpp>

using namespace engine;
using tween_test::SameRotation;

namespace {

const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

// angleAxis takes radians; the tests state their angles in degrees.
glm::quat About(glm::vec3 axis, float deg) {
    return glm::angleAxis(glm::radians(deg), axis);
}

// Degrees applied about z, then x, then y.
glm::quat Euler(float x, float y, float z) {
    // A quaternion product applies its right-hand factor first, so z stands last.
    return About(Y, y) * About(X, x) * About(Z, z);
}

class RotationTest : public tween_test::TweenFixture {
protected:
    // The constructor takes w first, so this is the identity rotation.
    glm::quat rot{1, 0, 0, 0};

    // The getter and setter work on rot through this, so a tween left running keeps writing rot.
    // Tests kill such tweens before setting a new start.
    TweenHandle Rotate(glm::vec3 end, RotateMode mode, float duration = 1) {
        return Tweens::Rotate([this] { return rot; }, [this](glm::quat q) { rot = q; }, end, duration, mode);
    }
};

} // namespace

TEST_F(RotationTest, FastTakesTheShortestPath) {
    Rotate({0, 270, 0}, RotateMode::Fast);
    Step(0.5f);
    EXPECT_TRUE(SameRotation(rot, About(Y, -45))); // -90 is shorter than +270
    Step(0.5f);
    EXPECT_TRUE(SameRotation(rot, About(Y, 270)));
}

TEST_F(RotationTest, EulerEndsApplyZThenXThenY) {
    Rotate({30, 40, 50}, RotateMode::Fast);
    Step(1);
    EXPECT_TRUE(SameRotation(rot, Euler(30, 40, 50)));
    // Shows that these angles tell the two orders apart; otherwise the check above would prove
    // little.
    EXPECT_FALSE(SameRotation(rot, About(X, 30) * About(Y, 40) * About(Z, 50)));
}

TEST_F(RotationTest, FastBeyond360TurnsTheAnglesAsNumbers) {
    Rotate({0, 720, 0}, RotateMode::FastBeyond360);
    // An eighth of 720 degrees is 90. Small steps are needed because the end is the same
    // orientation as the start, so the end alone would not show the turns.
    Step(0.125f);
    EXPECT_TRUE(SameRotation(rot, About(Y, 90)));
    Step(0.125f);
    EXPECT_TRUE(SameRotation(rot, About(Y, 180)));
    Tweens::KillAll();

    // The start angles are read back in 0..360, so -90 about y starts at 270.
    rot = About(Y, -90);
    Rotate({0, 360, 0}, RotateMode::FastBeyond360);
    Step(0.5f);
    // Halfway from 270 to 360 is 315. A start read as -90 would give 135 instead.
    EXPECT_TRUE(SameRotation(rot, About(Y, 315)));
    Tweens::KillAll();

    rot = Euler(10, 20, 30);
    // Only z differs, by a full turn from 30 to 390, so the middle lies at 210. A shortest-path
    // tween would see no difference and stand still.
    Rotate({10, 20, 390}, RotateMode::FastBeyond360);
    Step(0.5f);
    EXPECT_TRUE(SameRotation(rot, Euler(10, 20, 210)));
}

TEST_F(RotationTest, AxisAddModesTurnAboutTheLocalOrTheWorldAxes) {
    const glm::quat start = Euler(0, 90, 0);
    struct Case {
        RotateMode mode;
        glm::quat atHalf, atEnd;
    };
    // A local turn multiplies the start on the right, a world turn on the left. The start is
    // turned 90 degrees about y, so x means a different direction in each case.
    const Case cases[] = {
        {RotateMode::LocalAxisAdd, start * Euler(45, 0, 0), start * Euler(90, 0, 0)},
        {RotateMode::WorldAxisAdd, Euler(45, 0, 0) * start, Euler(90, 0, 0) * start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        rot = start;
        Rotate({90, 0, 0}, c.mode);
        Step(0.5f);
        EXPECT_TRUE(SameRotation(rot, c.atHalf));
        Step(0.5f);
        EXPECT_TRUE(SameRotation(rot, c.atEnd));
    }
    // Makes sure the two expected ends differ, so that neither mode could pass with the other's
    // result.
    EXPECT_FALSE(SameRotation(cases[0].atEnd, cases[1].atEnd));

    // A whole turn is a delta like any other, not the shortest way to where it started.
    rot = start;
    Rotate({0, 0, 360}, RotateMode::LocalAxisAdd);
    Step(0.5f);
    EXPECT_TRUE(SameRotation(rot, start * About(Z, 180)));
}

TEST_F(RotationTest, RelativeAndFromEndsStartFromTheCurrentRotation) {
    rot = About(Y, 30);
    // The relative end adds to the start: 30 + 60 = 90 about y.
    Rotate({0, 60, 0}, RotateMode::Fast).SetRelative();
    Step(1);
    EXPECT_TRUE(SameRotation(rot, About(Y, 90)));
    Tweens::KillAll();

    // From swaps the direction: the tween starts at the given zero angles and plays back to the 90
    // degrees rot had, which puts it at 45 halfway.
    Rotate({0, 0, 0}, RotateMode::Fast).From();
    EXPECT_TRUE(SameRotation(rot, glm::quat(1, 0, 0, 0))); // shown at once
    Step(0.5f);
    EXPECT_TRUE(SameRotation(rot, About(Y, 45)));
}

TEST_F(RotationTest, IncrementalLoopsKeepTurning) {
    const glm::quat start = About(X, 20);
    rot = start;
    Rotate({0, 90, 0}, RotateMode::LocalAxisAdd).SetLoops(3, LoopType::Incremental);
    // One whole loop of 90 degrees plus half of the next gives 135. Restarting loops would show 45
    // here.
    Step(1.5f);
    EXPECT_TRUE(SameRotation(rot, start * About(Y, 135)));
    Step(1.5f);
    EXPECT_TRUE(SameRotation(rot, start * About(Y, 270)));
    Tweens::KillAll();

    // Fast: each loop repeats the whole turn from where the last one ended.
    rot = start;
    Rotate({0, 90, 0}, RotateMode::Fast).SetLoops(3, LoopType::Incremental);
    // The turn that takes start to the end, as seen from the world, so it multiplies on the left.
    // Start is tilted about x, so this is not simply 90 degrees about y.
    const glm::quat turn = About(Y, 90) * glm::inverse(start);
    // A single update crosses all three loops, so the turns must add up without the steps in
    // between.
    Step(3);
    EXPECT_TRUE(SameRotation(rot, turn * turn * turn * start));
}

TEST_F(RotationTest, QuaternionEndsTakeTheShortestPathAndRelativeOnesApplyAfterTheStart) {
    rot = About(Z, 90);
    // The relative end multiplies the start on the right, so it turns about the axes already
    // rotated by the start. Left multiplication would give another orientation.
    Tweens::To<glm::quat>([this] { return rot; }, [this](glm::quat q) { rot = q; }, About(Y, 90), 1)
        .SetRelative();
    Step(0.5f);
    EXPECT_TRUE(SameRotation(rot, About(Z, 90) * About(Y, 45)));
    Step(0.5f);
    EXPECT_TRUE(SameRotation(rot, About(Z, 90) * About(Y, 90)));
    Tweens::KillAll();

    rot = glm::quat(1, 0, 0, 0);
    Tweens::To<glm::quat>([this] { return rot; }, [this](glm::quat q) { rot = q; }, -About(Y, 90), 1);
    Step(0.5f);
    EXPECT_TRUE(SameRotation(rot, About(Y, 45))); // -q is the same end: no detour through 315
}
