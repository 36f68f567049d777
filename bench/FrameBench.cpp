// CPU cost of the frame's engine phases: component hooks, routines and tweens, without drawing.

#include "engine/app/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

struct Spinner : Component {
    float angle = 0.0f;
    void Update() override { transform()->SetLocalEulerAngles({0.0f, angle += 1.0f, 0.0f}); }
};

void Reset() {
    World::Reset();
    Routines::Clear();
    Tweens::Clear();
    Time::Reset();
}

// A frame of a scene with N updating objects, each with a child and a running routine, plus N tweens.
void BM_FrameOfComponentsRoutinesAndTweens(benchmark::State& state) {
    Reset();
    const int n = static_cast<int>(state.range(0));
    static float sink = 0.0f;
    for (int i = 0; i < n; ++i) {
        GameObject* g = GameObject::Create("Spinner");
        GameObject::Create("Child", g);
        auto* s = g->AddComponent<Spinner>();
        s->StartRoutine([](Spinner* self) -> Routine {
            while (true) {
                self->angle += 0.5f;
                co_await WaitSeconds(0.1);
            }
        }(s));
        Tweens::To([] { return sink; }, [](float v) { sink = v; }, 1.0f, 1000.0f);
    }
    for (auto _ : state) Frame::Run(1.0 / 60.0, false);
    state.SetItemsProcessed(state.iterations() * n);
    Reset();
}
BENCHMARK(BM_FrameOfComponentsRoutinesAndTweens)->Arg(50)->Arg(150)->Arg(500);

} // namespace
