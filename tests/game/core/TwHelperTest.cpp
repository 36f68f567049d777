/*
 * Checks delayed actions, which are grouped by an id and may carry a target for pausing. The GT
 * form counts scaled time and the RT form real time.
 */
#include "game/core/TwHelper.h"

#include "GameFixture.h"
#include "game/ui/HInputModule.h"

using namespace engine;

using DelayedActions = GameFixture;

TEST_F(DelayedActions, ZeroDelayRunsInsideTheCallAndLeavesNothingToCancel) {
    int ran = 0;
    TwHelper::DelayActGT(5, 0.0f, [&] { ++ran; });
    // A negative delay counts as no delay.
    TwHelper::DelayActRT(5, -1.0f, [&] { ++ran; });
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(TwHelper::IsTweening(5));
    TwHelper::AllKillByID(5);
    TwHelper::AllKillByID(99); // nothing under this id
    EXPECT_EQ(ran, 2);
}

TEST_F(DelayedActions, ScaledActionsStandStillAtTimeScaleZeroAndRealOnesDoNot) {
    int gt = 0, rt = 0;
    TwHelper::DelayActGT(1, 0.5f, [&] { ++gt; });
    TwHelper::DelayActRT(1, 0.5f, [&] { ++rt; });
    Time::SetTimeScale(0.0f);
    // 40 frames at 60 a second are about 0.67 s, past the 0.5 s delay.
    Frames(40);
    EXPECT_EQ(gt, 0);
    EXPECT_EQ(rt, 1);
    EXPECT_TRUE(TwHelper::IsTweening(1));
    Time::SetTimeScale(1.0f);
    Frames(40);
    EXPECT_EQ(gt, 1);
    EXPECT_FALSE(TwHelper::IsTweening(1));
}

TEST_F(DelayedActions, CompleteAndKillRunsAPendingActionNowAndKillDropsIt) {
    int a = 0, b = 0;
    TwHelper::DelayActGT(1, 3.0f, [&] { ++a; });
    TwHelper::DelayActGT(2, 3.0f, [&] { ++b; });
    TwHelper::AllCompleteAndKill(1);
    TwHelper::AllKillByID(2);
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(TwHelper::IsTweening(1));
    // Well past the 3 s delay, so a second run of a or a late run of b would show.
    Frames(400);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(DelayedActions, TargetsPauseAndPlayAndTheTouchDisablingFormSetsTheFlagWhileWaiting) {
    int ran = 0, owner = 0;
    TwHelper::DelayActRT(
        3, 0.1f, [&] { ++ran; }, &owner);
    TwHelper::Pause(&owner);
    Frames(30);
    EXPECT_EQ(ran, 0);
    TwHelper::Play(&owner);
    Frames(30);
    EXPECT_EQ(ran, 1);

    TwHelper::DelayActRT(4, 0.1f, true, [&] { ++ran; });
    // No input hook clears the flag in this fixture, so it is cleared by hand before each step; a
    // set flag then comes from the frames just run.
    HInputModule::ClearDT();
    Frames(1);
    EXPECT_TRUE(HInputModule::IsDT());
    HInputModule::ClearDT();
    Frames(10);
    EXPECT_EQ(ran, 2);
    HInputModule::ClearDT();
    Frames(1);
    EXPECT_FALSE(HInputModule::IsDT());
}
