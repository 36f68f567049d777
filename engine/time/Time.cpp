/*
 * Advance moves the clocks once per frame, and TakeFixedSteps turns the scaled time gathered there
 * into a number of fixed steps. Advance has to come first for the current frame's time to be
 * included.
 */
#include "engine/time/Time.h"

#include <algorithm>
#include <cassert>

namespace engine {

void Time::SetTimeScale(float scale) {
    assert(scale >= 0.0f && "the time scale cannot be negative");
    s_timeScale = std::max(0.0f, scale);
}

void Time::SetFixedDeltaTime(float seconds) {
    assert(seconds > 0.0f && "the fixed step must be positive");
    if (seconds > 0.0f) s_fixedDeltaTime = seconds;
}

void Time::Advance(double realSeconds) {
    realSeconds = std::max(0.0, realSeconds);
    ++s_frameCount;
    s_realtime += realSeconds;
    s_unscaledDeltaTime = static_cast<float>(realSeconds);
    // Cap and scale shape game time only: with the default cap, 1 s at scale 0.5 gives a delta of
    // 1/6 s, while the real clock gains the full second.
    const double capped = std::min<double>(realSeconds, s_maximumDeltaTime);
    s_deltaTime = static_cast<float>(capped * s_timeScale);
    s_gameTime += s_deltaTime;
    s_fixedAccumulator += s_deltaTime;
}

int Time::TakeFixedSteps() {
    constexpr int MAX_STEPS = 8;
    int steps = 0;
    // A small tolerance keeps a frame time equal to the step from alternating between 0 and 2 steps.
    const double tolerance = s_fixedDeltaTime * 1e-4;
    while (s_fixedAccumulator + tolerance >= s_fixedDeltaTime && steps < MAX_STEPS) {
        s_fixedAccumulator -= s_fixedDeltaTime;
        ++steps;
    }
    // Drops a backlog beyond one step: 1/3 s at 1/60 is about 20 steps, of which 8 run and the
    // other 12 shrink to 1.
    if (steps == MAX_STEPS) s_fixedAccumulator = std::min<double>(s_fixedAccumulator, s_fixedDeltaTime);
    if (s_fixedAccumulator < 0.0) s_fixedAccumulator = 0.0;
    return steps;
}

void Time::Reset() {
    s_deltaTime = 0.0f;
    s_unscaledDeltaTime = 0.0f;
    s_gameTime = 0.0;
    s_realtime = 0.0;
    s_frameCount = 0;
    s_timeScale = 1.0f;
    s_fixedDeltaTime = 1.0f / 60.0f;
    s_maximumDeltaTime = 1.0f / 3.0f;
    s_fixedAccumulator = 0.0;
    s_inFixedStep = false;
}

} // namespace engine
