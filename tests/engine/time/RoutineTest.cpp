/*
 * Drives coroutines frame by frame and checks when each one resumes: after a frame, after scaled
 * or real seconds, after a condition holds or after a child routine ends. Starting a routine runs
 * it up to its first wait; from then on each frame advances the clock and updates the routines.
 * Routines are grouped by the address of an owner, through which they are counted and stopped.
 * Clock and routine list are global, so the fixture clears them around its tests.
 */
#include "engine/time/Routine.h"

#include "engine/time/Time.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

struct RoutineFixture : ::testing::Test {
    void SetUp() override {
        Routines::Clear();
        Time::Reset();
    }
    void TearDown() override { Routines::Clear(); }
    // The clock has to move first, because the update that follows decides from it which waits are
    // over.
    static void Frame(double dt) {
        Time::Advance(dt);
        Routines::Update();
    }
};

// The coroutine keeps only a reference to the log, so the vector must outlive the routine.
Routine Child(std::vector<std::string>& log) {
    log.push_back("child start");
    co_await WaitFrame();
    log.push_back("child end");
}

Routine Parent(std::vector<std::string>& log) {
    log.push_back("parent start");
    co_await Child(log);
    log.push_back("parent after child");
    co_await WaitSeconds(1.0);
    log.push_back("parent after 1s");
}

} // namespace

TEST_F(RoutineFixture, ScaledWaitStandsStillAtTimeScaleZeroAndRealWaitDoesNot) {
    int scaled = 0, real = 0;
    auto waitScaled = [](int& n) -> Routine {
        co_await WaitSeconds(0.5);
        n = 1;
    };
    auto waitReal = [](int& n) -> Routine {
        co_await WaitRealSeconds(0.5);
        n = 1;
    };
    int owner = 0;
    Routines::Start(waitScaled(scaled), &owner);
    Routines::Start(waitReal(real), &owner);
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 10; ++i) Frame(0.1);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1.0f);
    // Four frames make 0.4 s of scaled time, still short of 0.5; the ten frames at scale zero
    // added nothing.
    for (int i = 0; i < 4; ++i) Frame(0.1);
    EXPECT_EQ(scaled, 0);
    Frame(0.1);
    EXPECT_EQ(scaled, 1) << "five frames of 0.1 s make the half second";
    EXPECT_EQ(Routines::CountFor(&owner), 0);
}

TEST_F(RoutineFixture, ChildRoutinesRunInlineAndTheParentContinuesAfterThem) {
    std::vector<std::string> log;
    int owner = 0;
    Routines::Start(Parent(log), &owner);
    // Both entries exist before any frame: Start runs the parent at once, and awaiting the child
    // runs it inline up to its own wait.
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    Frame(0.25);
    EXPECT_EQ(log.back(), "parent after child");
    // The first frame ended the child and began the one-second wait. Three more frames make 0.75
    // s, so the log still has its four entries; the next frame reaches exactly 1.0.
    for (int i = 0; i < 3; ++i) Frame(0.25);
    EXPECT_EQ(log.size(), 4u);
    Frame(0.25);
    EXPECT_EQ(log.back(), "parent after 1s");
}

TEST_F(RoutineFixture, WaitUntilChecksOnceAFrameAndStopAllEndsSuspendedRoutines) {
    bool flag = false;
    int done = 0;
    int owner = 0;
    auto r = [](bool& f, int& d) -> Routine {
        co_await WaitUntil([&f] { return f; });
        ++d;
    };
    Routines::Start(r(flag, done), &owner);
    Frame(0.1);
    EXPECT_EQ(done, 0);
    flag = true;
    Frame(0.1);
    EXPECT_EQ(done, 1);

    // The assignment yields flag itself, so this resets it and passes it by reference in one go.
    RoutineId id = Routines::Start(r(flag = false, done), &owner);
    EXPECT_TRUE(Routines::IsRunning(id));
    Routines::StopAll(&owner);
    flag = true;
    Frame(0.1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Routines::IsRunning(id));
}

TEST_F(RoutineFixture, ARoutineMayStopItselfAndStartOthersWhileRunning) {
    int owner = 0, other = 0, ran = 0;
    auto self = [](int* o, int* ranCount) -> Routine {
        co_await WaitFrame();
        // The counter is passed as a parameter, which is copied into the coroutine's frame; a
        // capture would live in the temporary lambda, which is gone after this statement.
        Routines::Start(
            [](int* r) -> Routine {
                ++*r;
                co_return;
            }(ranCount),
            o);
        Routines::StopAll(o); // stops this very routine: it is freed once it has suspended
        co_await WaitFrame();
        *ranCount += 100;
    };
    Routines::Start(self(&owner, &ran), &owner);
    Routines::Start(self(&other, &ran), &other);
    Frame(0.1);
    Frame(0.1);
    // Each of the two routines adds 1 through the routine it starts. A result of 100 or more would
    // mean that one of them resumed after stopping itself.
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(Routines::Count(), 0);
}

TEST(Time, FixedStepsFollowScaledTimeAndFixedFrameTimeIsExact) {
    Time::Reset();
    Time::SetFixedDeltaTime(0.02f);
    Time::Advance(0.05);
    // 0.05 s holds two steps of 0.02 and leaves 0.01 over.
    EXPECT_EQ(Time::TakeFixedSteps(), 2);
    Time::Advance(0.05);
    EXPECT_EQ(Time::TakeFixedSteps(), 3); // the carried 0.01 completes a third step
    Time::SetTimeScale(0.0f);
    Time::Advance(0.05);
    EXPECT_EQ(Time::TakeFixedSteps(), 0);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.05f);
    // Real time counts all three advances of 0.05, including the one at scale zero.
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 0.15, 1e-9);
    EXPECT_EQ(Time::FrameCount(), 3);
    // This test doesn't use the fixture, so it has to undo the zero time scale itself.
    Time::Reset();
}
