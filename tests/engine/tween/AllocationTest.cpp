// Steady-state Update must not allocate. This file replaces the global operator new for the whole test
// program and counts calls; only the counts taken around Update matter.
#include "TweenTestSupport.h"
#include "engine/core/Object.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace {
long s_news = 0;
}

void* operator new(std::size_t n) {
    ++s_news;
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace engine;
using tween_test::FloatTo;

namespace {

class TweenAllocation : public tween_test::TweenFixture {};

} // namespace

TEST_F(TweenAllocation, SteadyStateUpdateDoesNotAllocate) {
    // A bit of everything, some finishing (and going back to the pools) while allocations are counted.
    Object owner;
    std::vector<float> f(8, 0.0f);
    int i = 0, calls = 0;
    glm::vec3 v(0);
    glm::vec4 colour(1);
    glm::quat q(1, 0, 0, 0);
    auto getQ = [&] { return q; };
    auto setQ = [&](glm::quat r) { q = r; };
    FloatTo(f[0], 1, 10).SetEase(Ease::OutElastic).SetLoops(-1, LoopType::Yoyo).SetLink(owner.Handle());
    FloatTo(f[1], 1, 0.5f).SetDelay(0.25f).OnUpdate([&] { ++calls; });
    FloatTo(f[2], 1, 3).SetRelative().SetLoops(4, LoopType::Incremental).SetUpdate(true);
    Tweens::To<int>([&] { return i; }, [&](int x) { i = x; }, 100, 2);
    Tweens::To<glm::vec3>([&] { return v; }, [&](glm::vec3 x) { v = x; }, glm::vec3(1, 2, 3), 2);
    Tweens::To<glm::vec4>([&] { return colour; }, [&](glm::vec4 x) { colour = x; }, glm::vec4(0), 2).From();
    Tweens::Rotate(getQ, setQ, {0, 720, 0}, 4, RotateMode::FastBeyond360);
    Tweens::Rotate(getQ, setQ, {0, 90, 0}, 1, RotateMode::LocalAxisAdd).SetLoops(-1, LoopType::Incremental);
    Tweens::Rotate(getQ, setQ, {30, 0, 0}, 1, RotateMode::WorldAxisAdd).SetLoops(5, LoopType::Yoyo);
    Tweens::DelayedCall(1, [&] { ++calls; }).OnUpdate([&] { ++calls; });
    SequenceHandle inner = Tweens::Sequence().Append(FloatTo(f[3], 1, 0.5f)).AppendCallback([&] { ++calls; });
    Tweens::Sequence()
        .Append(FloatTo(f[4], 1, 0.5f))
        .Join(FloatTo(f[5], 1, 0.25f))
        .Append(inner)
        .InsertCallback(0.3f, [&] { ++calls; })
        .SetLoops(-1, LoopType::Yoyo);

    Step(1.0f / 64); // first updates read start values
    const long before = s_news;
    Step(1.0f / 64, 300);
    EXPECT_EQ(s_news - before, 0);
    EXPECT_GT(calls, 0);
    EXPECT_LT(Tweens::ActiveCount(), 12); // some finished meanwhile
}
