// The world's post chain on this machine's GL (Mesa's software renderer when headless) at 720 x 1280: a frame
// of the main scene drawn straight to the screen, and the same frame through FXAA (best preset) and
// two-level tilt-shift at drawing scale 1. The counter chain_share is the chain's part of the full frame in
// wall time, chain_cpu_share in CPU time of all threads.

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
#include <ctime>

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

// Wall time and the process's CPU time (every thread, the software rasteriser's included) of one frame, in
// ms. CPU time is what a software rasteriser spends; it holds steady on a machine busy with other work.
struct FrameTime {
    double wall = 0, cpu = 0;
};

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

FrameTime TimedFrame() {
    auto t0 = std::chrono::steady_clock::now();
    double c0 = CpuMs();
    Frame::Run(1.0 / 60.0, true);
    glFinish(); // the GPU's share of the frame counts too
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
            CpuMs() - c0};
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
    FrameTime plain, full;
    int n = 0;
    for (auto _ : state) {
        SetChain(false);
        TimedFrame();
        FrameTime p = TimedFrame();
        SetChain(true);
        TimedFrame();
        FrameTime f = TimedFrame();
        plain.wall += p.wall, plain.cpu += p.cpu, full.wall += f.wall, full.cpu += f.cpu;
        ++n;
    }
    state.counters["plain_ms"] = plain.wall / n;
    state.counters["chain_ms"] = full.wall / n;
    state.counters["chain_share"] = (full.wall - plain.wall) / full.wall;
    state.counters["chain_cpu_share"] = (full.cpu - plain.cpu) / full.cpu;
    Reset();
    Camera::SetScreen(0, 0, 0);
}
BENCHMARK(BM_PostChainShareOfFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
