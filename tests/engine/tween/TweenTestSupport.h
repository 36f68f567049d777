#pragma once
// Shared by the tween tests: a fixture that gives every test fresh pools, and small helpers that tween plain
// variables. Time is stepped by hand; the step sizes are binary fractions so sums are exact.

#include "engine/tween/Tween.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tween_test {

class TweenFixture : public ::testing::Test {
protected:
    void SetUp() override { engine::Tweens::Setup(engine::TweenSettings{}); }
    void TearDown() override { engine::Tweens::Setup(engine::TweenSettings{}); }

    // frames updates of dt seconds, scaled and unscaled alike.
    static void Step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Tweens::Update(dt, dt);
    }
};

inline engine::TweenHandle FloatTo(float& v, float end, float duration) {
    return engine::Tweens::To<float>([&v] { return v; }, [&v](float x) { v = x; }, end, duration);
}

// Same orientation (q and -q are the same rotation).
inline ::testing::AssertionResult SameRotation(const glm::quat& a, const glm::quat& b) {
    const float d = std::abs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z);
    if (d > 1.0f - 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.w << ", " << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.w << ", " << b.x
           << ", " << b.y << ", " << b.z << ")";
}

} // namespace tween_test
