/*
 * Smooths the frame rate into static state that can be read without an instance. Update passes
 * each frame's unscaled time to Sample, which uses up the frames set by Ignore before it measures
 * again.
 */
#include "game/rendering/FpsM.h"

#include "engine/platform/Application.h"
#include "engine/time/Time.h"
#include "game/rendering/ScSizeM.h"

#include <glm/glm.hpp>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<FpsM>("FpsM");
}

float FpsM::FPS01() {
    return _fps / static_cast<float>(Application::TargetFrameRate());
}

void FpsM::Ignore(int frames) {
    _ignoreCnt = frames;
    _fps = static_cast<float>(Application::TargetFrameRate());
}

void FpsM::ResetStatics() {
    _fps = 60.0f;
    _ignoreCnt = 0;
}

void FpsM::Sample(float dt) {
    if (_ignoreCnt > 0) {
        --_ignoreCnt;
        return;
    }
    // Written as a negated range so that NaN is refused too; zero must not reach the division.
    if (!(dt > 0.0f && dt < 0.1f)) return;
    float rate = 1.0f / dt;
    // From 60, a frame at 120 lifts the rate to 90, while one at 30 lowers it only to about 58.
    _fps = glm::mix(_fps, rate, _fps < rate ? 0.5f : REV_SAMPLE_CNT);
}

void FpsM::OnCreate() {
    Ignore(SAMPLE_CNT);
}

void FpsM::OnEnable() {
    ScSizeM::AddEventSizeChanged1(ScSizeM::Evt::Make(this, &FpsM::OnScreenSizeChanged));
}

void FpsM::OnDisable() {
    ScSizeM::RemEventSizeChanged1(ScSizeM::Evt::Make(this, &FpsM::OnScreenSizeChanged));
}

void FpsM::Update() {
    Sample(Time::UnscaledDeltaTime());
}

void FpsM::OnAppPause(bool paused) {
    if (!paused) Ignore(SAMPLE_CNT);
}
