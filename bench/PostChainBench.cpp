// The world's post chain on this machine's GL (Mesa's software renderer when headless) at 720 x 1280: a frame
// of the main scene drawn straight to the screen, and the same frame through FXAA (best preset) and
// two-level tilt-shift at drawing scale 1. The counter chain_share is the chain's part of the full frame.

#include "../tests/engine/gfx/GlContext.h"
#include "engine/app/App.h"
#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "engine/gfx/AsyncReadback.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/platform/Application.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/GameLayers.h"
#include "game/core/StonBase.h"
#include "game/rendering/FXAA_RUVO.h"
#include "game/rendering/ScSizeM.h"
#include "game/rendering/TiltShiftEffect.h"
#include "game/rendering/WorldDrawM.h"

#include <benchmark/benchmark.h>
#include <chrono>

using namespace engine;

namespace {

void Reset() {
    World::Reset();
    Routines::Clear();
    Tweens::Clear();
    AsyncReadback::CancelAll();
    StonBase::deleteStonDic();
    RenderTarget::ClearTemporaryPool(true);
}

double TimedFrame() {
    auto t0 = std::chrono::steady_clock::now();
    Frame::Run(1.0 / 60.0, true);
    glFinish(); // the GPU's share of the frame counts too
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void SetChain(bool on) {
    FXAA_RUVO::ST()->SetQuality(on ? 3 : 0);
    TiltShiftEffect::ST()->Power(on ? 2 : 0);
    WorldDrawM::ST()->SetMulDrawSizeAndCheckFirstRTSize(1.0f);
}

void BM_PostChainShareOfFrame(benchmark::State& state) {
    if (!test::GlContext::Shared().Ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    Reset();
    Content::SetRoot(DRIPDALE_BINARY_DIR "/content");
    GameLayers::Define();
    RenderTargetDesc d;
    d.width = 720;
    d.height = 1280;
    d.depthBits = 24;
    auto screen = RenderTarget::Create(d);
    Camera::SetScreen(screen->Framebuffer(), 720, 1280);
    Screen::SetSize(720, 1280);
    ScSizeM::ResetStatics();
    ScSizeM::ResetScrnData();
    if (!World::LoadScene("scenes/Main.json", false) || !WorldDrawM::ST() || !FXAA_RUVO::ST() ||
        !TiltShiftEffect::ST()) {
        state.SkipWithError("main scene without its world drawing");
        return;
    }
    Time::SetTimeScale(0.9f);
    for (int i = 0; i < 120; ++i) Frame::Run(1.0 / 60.0, true); // the level forms
    double plain = 0, full = 0;
    int n = 0;
    for (auto _ : state) {
        SetChain(false);
        TimedFrame();
        plain += TimedFrame();
        SetChain(true);
        TimedFrame();
        full += TimedFrame();
        ++n;
    }
    state.counters["plain_ms"] = plain / n;
    state.counters["chain_ms"] = full / n;
    state.counters["chain_share"] = (full - plain) / full;
    Reset();
    Camera::SetScreen(0, 0, 0);
}
BENCHMARK(BM_PostChainShareOfFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
