// CPU cost per call of the ground height queries that gameplay makes every frame.

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/core/StonBase.h"
#include "game/ground/HMapM.h"
#include "game/ground/HMapReader.h"
#include "game/ground/HMapReaderM.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace engine;

namespace {

// A reader over a fixed rolling relief (no GPU: the queries' own cost is what is measured).
struct ReliefReader : HMapReader {
    std::array<float, C_WIDE * C_WIDE> h{};
    ReliefReader() {
        for (int y = 0; y < C_WIDE; ++y)
            for (int x = 0; x < C_WIDE; ++x)
                h[static_cast<size_t>(x + C_WIDE * y)] = 0.02f * std::sin(x * 0.3f) * std::cos(y * 0.2f);
    }
    bool Setup() override { return true; }
    void ReadHMap() override {}
    float GetHeight(int x, int y) const override { return h[static_cast<size_t>(x + C_WIDE * y)]; }
    void FillBuffers() override {}
};

struct Ground {
    Ground() {
        World::Reset();
        StonBase::deleteStonDic();
        GameObject* g = GameObject::Create("HMap");
        g->SetActive(false);
        auto* r = g->AddComponent<ReliefReader>();
        g->AddComponent<HMapReaderM>()->ReaderReadPixel = r;
        g->SetActive(true);
    }
    ~Ground() { World::Reset(); }
};

// Points spread over the patch so that every call lands in a different cell.
glm::vec3 P(int i) {
    return {std::fmod(i * 0.137f, 0.98f) - 0.49f, 0.02f, std::fmod(i * 0.291f, 0.98f) - 0.49f};
}

void BM_GetHLinearPos(benchmark::State& state) {
    Ground g;
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(HMapM::GetHLinearPos(P(i++)));
}
BENCHMARK(BM_GetHLinearPos);

void BM_GetNormal(benchmark::State& state) {
    Ground g;
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(HMapM::GetNormal(P(i++)));
}
BENCHMARK(BM_GetNormal);

void BM_GetNormAndH_Lite(benchmark::State& state) {
    Ground g;
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(HMapM::GetNormAndH_Lite(P(i++)));
}
BENCHMARK(BM_GetNormAndH_Lite);

// From a target on the patch to a camera 1.56 m away behind and above it, as the focusing camera asks.
void BM_GetPeekAngleRate(benchmark::State& state) {
    Ground g;
    int i = 0;
    for (auto _ : state) {
        glm::vec3 t = P(i++);
        benchmark::DoNotOptimize(HMapM::GetPeekAngleRate(t, t + glm::vec3(0.0f, 1.3f, -0.86f)));
    }
}
BENCHMARK(BM_GetPeekAngleRate);

} // namespace
