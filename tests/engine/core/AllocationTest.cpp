// The frame's component phases allocate nothing in steady state.

#include "Recorder.h"
#include "engine/core/Transform.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {
// Atomic because the replaced operator new below serves every thread in the process.
std::atomic<long> g_allocations{0};
}

// Replaces the global allocator for the whole test program, so allocations made inside the engine
// and the standard library are counted too. A request for zero bytes asks malloc for one, since
// malloc(0) may return null and would look like a failure.
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace engine;
using namespace engine::test;

namespace {
struct Spinner : Component {
    float angle = 0.0f;
    void Update() override { transform()->SetLocalEulerAngles({0.0f, angle += 1.0f, 0.0f}); }
    void LateUpdate() override { angle = transform()->LocalEulerAngles().y; }
    void FixedUpdate() override { transform()->Translate({0.0f, 0.0f, 0.001f}); }
};
} // namespace

using FrameAllocation = EngineFixture;

TEST_F(FrameAllocation, SteadyFramesOfUpdatesRoutinesAndFixedStepsAllocateNothing) {
    for (int i = 0; i < 100; ++i) {
        GameObject* g = GameObject::Create("Spinner");
        GameObject::Create("Child", g);
        auto* s = g->AddComponent<Spinner>();
        // The component is passed as a parameter, not captured: parameters are copied into the
        // coroutine's own frame, while this temporary lambda is gone after the statement.
        s->StartRoutine([](Spinner* self) -> Routine {
            while (true) {
                self->angle += 0.5f;
                co_await WaitSeconds(0.1);
            }
        }(s));
    }
    for (int i = 0; i < 5; ++i) Frame(1.0 / 60.0); // starts run, lists settle
    long before = g_allocations.load();
    // 200 frames of 1/60 s cover about 3.3 s, so the 0.1 s waits expire many times inside the
    // measured span.
    for (int i = 0; i < 200; ++i) Frame(1.0 / 60.0);
    EXPECT_EQ(g_allocations.load() - before, 0);
}
