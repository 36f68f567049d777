// CPU cost per frame of a level's scripting: 50 phases and 30 region switches (ten gates that open and close
// as a target crosses their regions, twenty copies while a region is on, four looping groups of tweens and
// waits); every region is computed every frame. The frame runs
// without drawing, so what is measured is the scripting with the tweens and delayed calls it makes.

#include "engine/app/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/GmStateM.h"
#include "game/core/StonBase.h"
#include "game/gameplay/ITarget.h"
#include "game/scripting/Phase.h"
#include "game/scripting/Switch.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <string>

using namespace engine;

namespace {

class BenchTarget : public Component, public ITarget {
public:
    glm::vec3 pos{0.0f};
    bool CanUseAsTar() const override { return true; }
    glm::vec3 GmSpcPos() const override { return pos; }
};

std::string LevelText() {
    std::string s = R"({"name": "Lv", "children": [)";
    for (int i = 0; i < 30; ++i) {
        const std::string n = "G" + std::to_string(i);
        const std::string sw = R"({"path": ")" + n + R"(", "type": "SWCube"})";
        // A region that moves with its gimmick (not static). The first ten carry a gate's three phases
        // (wait for the ball, open, wait for it to leave, close in reverse); the others a copy while on.
        std::string comps = R"({"type": "SWCube"})";
        if (i < 10)
            comps += R"(, {"type": "PHCheckSW", "_forRev": true, "_sw": )" + sw +
                     R"(}, {"type": "PHWait", "_phIdx": 1, "_forRev": true, "_delay": 0.1},
                        {"type": "PHDivide", "_phIdx": 2, "_onAct": 0, "_offAct": 1, "_sw": )" +
                     sw + "}";
        else
            comps += R"(, {"type": "MimicWhileSwOn", "Target": ")" + n + R"(/Copy", "Template": ")" + n +
                     R"(", "startSwitch": )" + sw + "}";
        s += (i ? ", " : "") + (R"({"name": ")" + n + R"(", "transform": {"pos": [)" +
                                std::to_string(2.0f - 0.45f + 0.03f * static_cast<float>(i)) +
                                R"(, 0.1, 0], "scale": [0.03, 0.2, 0.2]}, "components": [)" + comps +
                                R"(], "children": [{"name": "Copy"}]})");
    }
    for (int i = 0; i < 4; ++i) {
        const std::string n = "L" + std::to_string(i);
        s += R"(, {"name": ")" + n + R"(", "components": [
             {"type": "PHTween", "_tarTra": ")" +
             n + R"(", "_dur": 0.5, "_useMov": true, "_useMY": true, "_my": 0.05},
             {"type": "PHWait", "_phIdx": 1, "_delay": 0.25},
             {"type": "PHTween", "_phIdx": 2, "_tarTra": ")" +
             n + R"(", "_dur": 0.5, "_useRot": true, "_useRY": true, "_ry": 90},
             {"type": "PHWait", "_phIdx": 3, "_delay": 0.25},
             {"type": "PHJump", "_phIdx": 4, "_jmpPh": {"path": ")" +
             n + R"(", "type": "PHTween", "index": 0}}]})";
    }
    return s + "]}";
}

void BM_ScriptingFrame(benchmark::State& state) {
    World::Reset();
    Tweens::Clear();
    Time::Reset();
    StonBase::deleteStonDic();
    GmStateM::ResetStatics();
    auto* tar = GameObject::Create("Ball")->AddComponent<BenchTarget>();
    GameObject* lv = Templates::InstantiateText(LevelText(), "bench");
    std::vector<GOAP::SWRegionBase*> regions;
    lv->GetComponentsInChildren(regions, true);
    for (auto* r : regions) r->SetTar(tar);
    int frame = 0;
    for (auto _ : state) {
        // The ball sweeps across the row of regions and back every 4 s; the checks it passes flow on.
        tar->pos = {0.5f * std::sin(static_cast<float>(frame++) * 0.026f), 0.1f, 0.0f};
        Frame::Run(1.0 / 60.0, false);
    }
    std::vector<GOAP::Phase*> phases;
    lv->GetComponentsInChildren(phases, true);
    state.counters["phases"] = static_cast<double>(phases.size());
    state.counters["switches"] = static_cast<double>(regions.size());
    double checks = 0;
    for (auto* r : regions) checks += r->Computations();
    state.counters["checks/frame"] = checks / static_cast<double>(frame > 0 ? frame : 1);
    World::Reset();
    Tweens::Clear();
}
BENCHMARK(BM_ScriptingFrame)->Unit(benchmark::kMicrosecond);

// The same frame with nothing in it: the engine's own share of the figure above.
void BM_EmptyFrame(benchmark::State& state) {
    World::Reset();
    Tweens::Clear();
    Time::Reset();
    for (auto _ : state) Frame::Run(1.0 / 60.0, false);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

} // namespace
