#include "engine/app/FramePacer.h"

#include <gtest/gtest.h>
#include <vector>

using namespace engine;

namespace {

// Microsecond ticks stepped by hand: frame work advances them in the test, sleeps advance them by the
// milliseconds asked for.
struct ManualClock {
    uint64_t now = 1'000'000;
    std::vector<uint32_t> sleeps;

    PacerClock Make() {
        PacerClock c;
        c.now = [this] { return now; };
        c.ticksPerSecond = 1'000'000;
        c.sleepMs = [this](uint32_t ms) {
            sleeps.push_back(ms);
            now += uint64_t(ms) * 1000;
        };
        return c;
    }
    void Work(uint64_t micros) { now += micros; }
};

class FramePacerTest : public ::testing::Test {
protected:
    ManualClock _clock;
    FramePacer _pacer{60.0, _clock.Make()};
};

} // namespace

TEST_F(FramePacerTest, HoldsSixtyFramesPerSecondWithoutDriftFromMillisecondSleeps) {
    _pacer.EndFrame(); // starts the schedule
    uint64_t start = _clock.now;
    const int frames = 600;
    for (int i = 0; i < frames; ++i) {
        _clock.Work(4000);
        _pacer.EndFrame();
    }
    // Ten seconds of frames end within a millisecond of their due time (sleeps wake up to 1 ms early).
    double elapsed = double(_clock.now - start);
    EXPECT_NEAR(elapsed, frames * 16667.0, 1000.0);
    ASSERT_EQ(_clock.sleeps.size(), size_t(frames));
    for (uint32_t ms : _clock.sleeps) {
        EXPECT_GE(ms, 11u);
        EXPECT_LE(ms, 13u);
    }
}

TEST_F(FramePacerTest, FirstFrameOnlyStartsTheSchedule) {
    _clock.Work(3000);
    _pacer.EndFrame();
    EXPECT_TRUE(_clock.sleeps.empty());
    _clock.Work(3000);
    _pacer.EndFrame();
    ASSERT_EQ(_clock.sleeps.size(), 1u);
    EXPECT_EQ(_clock.sleeps[0], 13u); // 16.667 - 3 ms, rounded down
}

TEST_F(FramePacerTest, SlightlyLateFrameKeepsTheScheduleSoTheNextOneIsShorter) {
    _pacer.EndFrame();
    _clock.Work(21000); // 4.3 ms late
    _pacer.EndFrame();
    EXPECT_TRUE(_clock.sleeps.empty());
    _clock.Work(4000);
    _pacer.EndFrame();
    ASSERT_EQ(_clock.sleeps.size(), 1u);
    EXPECT_EQ(_clock.sleeps[0], 8u); // due at 33.333 ms, now at 25 ms
}

TEST_F(FramePacerTest, HitchLongerThanAFrameRestartsTheScheduleInsteadOfRushing) {
    _pacer.EndFrame();
    _clock.Work(100000);
    _pacer.EndFrame();
    EXPECT_TRUE(_clock.sleeps.empty());
    for (int i = 0; i < 3; ++i) {
        _clock.Work(4000);
        _pacer.EndFrame();
    }
    ASSERT_EQ(_clock.sleeps.size(), 3u);
    for (uint32_t ms : _clock.sleeps) EXPECT_GE(ms, 11u) << "frames after the hitch still get paced";
}

TEST_F(FramePacerTest, NeverSleepsWhenSwitchedOffOrUnlimited) {
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode == 0 ? "sleeping off" : "target 0 fps");
        if (mode == 0) {
            _pacer.SetSleeping(false);
        } else {
            _pacer.SetSleeping(true);
            _pacer.SetTargetFps(0.0);
        }
        for (int i = 0; i < 5; ++i) {
            _clock.Work(1000);
            _pacer.EndFrame();
        }
        EXPECT_TRUE(_clock.sleeps.empty());
    }
}

TEST_F(FramePacerTest, ChangingTheRateTakesEffectFromTheNextFrame) {
    _pacer.SetTargetFps(30.0);
    _pacer.EndFrame();
    _clock.Work(3000);
    _pacer.EndFrame();
    ASSERT_EQ(_clock.sleeps.size(), 1u);
    EXPECT_EQ(_clock.sleeps[0], 30u); // 33.333 - 3 ms
}

TEST_F(FramePacerTest, SettingTheSameRateEveryFrameKeepsPacing) {
    // The main loop hands the application's target rate over every frame, before EndFrame.
    _pacer.SetTargetFps(60.0);
    _pacer.EndFrame();
    uint64_t start = _clock.now;
    const int frames = 120;
    for (int i = 0; i < frames; ++i) {
        _clock.Work(2000);
        _pacer.SetTargetFps(60.0);
        _pacer.EndFrame();
    }
    EXPECT_EQ(_clock.sleeps.size(), size_t(frames));
    EXPECT_NEAR(double(_clock.now - start), frames * 16667.0, 1000.0) << "held at 60 frames per second";
}

TEST_F(FramePacerTest, RateChangedMidRunMovesTheFrameInProgress) {
    _pacer.EndFrame();
    _clock.Work(3000);
    _pacer.EndFrame(); // sleeps 13 ms; the frame now in progress is due at 33.333 ms
    _clock.Work(3000);
    _pacer.SetTargetFps(30.0); // due one 30 fps period after its start instead
    _pacer.EndFrame();
    ASSERT_EQ(_clock.sleeps.size(), 2u);
    EXPECT_EQ(_clock.sleeps[1], 31u); // due at 50 ms, now at 19 ms
    _clock.Work(3000);
    _pacer.SetTargetFps(30.0);
    _pacer.EndFrame();
    ASSERT_EQ(_clock.sleeps.size(), 3u);
    EXPECT_EQ(_clock.sleeps[2], 30u);
}

TEST(FramePacer, OnlyHeadlessFixedStepRunsGoUnpaced) {
    struct Case {
        bool headless;
        double fixedDt;
        bool sleeps;
    };
    const Case cases[] = {{false, 0.0, true}, {false, 0.02, true}, {true, 0.0, true}, {true, 0.02, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(FramePacer::ShouldSleep(c.headless, c.fixedDt), c.sleeps)
            << "headless " << c.headless << " fixed dt " << c.fixedDt;
    }
}
