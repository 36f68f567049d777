#pragma once
// Resets the engine and the game's static state between tests, and steps frames on a manual clock.

#include "engine/app/App.h"
#include "engine/app/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/GmStateM.h"
#include "game/core/StonBase.h"
#include "game/core/TimeM.h"
#include "game/rendering/QualityM.h"
#include "game/services/HapticM.h"

#include <gtest/gtest.h>

// A device that vibrates: tests see every haptic the game gives in HapticM::Log.
struct TestHaptics : engine::Haptics {
    bool IsSupported() override { return true; }
    void Notification(int) override {}
    void Impact(int) override {}
    void Selection() override {}
};

struct GameFixture : ::testing::Test {
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        engine::World::Reset();
        engine::Routines::Clear();
        engine::Tweens::Clear();
        engine::Time::Reset();
        engine::Trace::SetEnabled(false);
        StonBase::deleteStonDic();
        GmStateM::ResetStatics();
        TimeM::ResetStatics();
        static TestHaptics haptics;
        engine::Haptics::Install(&haptics);
        HapticM::ResetStatics();
        QualityM::ResetStatics();
    }
    // Frames without drawing, each lasting dt seconds of real time.
    static void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine::Frame::Run(dt, false);
    }
};
