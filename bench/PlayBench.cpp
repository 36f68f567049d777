// CPU cost of a frame of play without drawing: the level flow, the ball rolling on its ground contact over
// a tilted height map, the goal item pulling it in, effects and tweens; and of loading a level.

#include "../tests/game/ground/CpuHMapReader.h"
#include "engine/app/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/EffectLoaderM.h"
#include "game/core/GLevelM.h"
#include "game/core/GmStateM.h"
#include "game/core/LevelM.h"
#include "game/core/PoolM.h"
#include "game/core/StonBase.h"
#include "game/gameplay/PlayerBallM.h"
#include "game/ground/DFolderM.h"
#include "game/ground/GndColliderForParent.h"
#include "game/ground/HMapReaderM.h"
#include "game/persistence/LifeM.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

void Reset() {
    World::Reset();
    Routines::Clear();
    Tweens::Clear();
    Time::Reset();
    Physics::Reset();
    StonBase::deleteStonDic();
    GmStateM::ResetStatics();
    GLevelM::s_orderOverride.clear();
}

// A level whose ball starts high on a gentle slope and rolls down it for the whole benchmark.
std::string WriteLevel() {
    auto dir = std::filesystem::temp_directory_path() / "dd-play-bench";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "lv.json") << R"({"name": "Lv", "components": [{"type": "LevelM", "_guid": "bench",
        "TimeDuringMakeLevel": 0.1, "markerPlayerBall": {"path": "Ball", "type": "MarkerRef"}}],
        "children": [{"name": "Ball", "transform": {"pos": [0, 0.3, 0]}, "components": [{"type": "MarkerRef"}]}]})";
    std::ofstream(dir / "order.json") << R"({"LvDataList": [{"Tpl": "lv.json"}]})";
    return (dir / "order.json").string();
}

GameObject* MakeWorld(const std::string& order) {
    GameObject* hm = GameObject::Create("HMap");
    hm->SetActive(false);
    auto* grid = hm->AddComponent<CpuHMapReader>();
    for (int y = 0; y < HMapReader::C_WIDE; ++y)
        for (int x = 0; x < HMapReader::C_WIDE; ++x) grid->At(x, y) = 0.15f - 0.0002f * static_cast<float>(y);
    hm->AddComponent<HMapReaderM>()->ReaderReadPixel = grid;
    hm->SetActive(true);

    GLevelM::s_orderOverride = order;
    GameObject* root = GameObject::Create("Root");
    root->SetTag("Root");
    root->AddComponent<LifeM>();
    root->AddComponent<PoolM>();
    root->AddComponent<EffectLoaderM>();
    GameObject* folder = GameObject::Create("LvFolder", root);
    folder->transform()->SetPosition({2.0f, 0.0f, 0.0f});
    folder->AddComponent<DFolderM>();
    GameObject* b = GameObject::Create("PlayerBall", root);
    b->SetActive(false);
    auto* rig = b->AddComponent<Rigidbody>();
    rig->mass = 0.05f;
    auto* col = b->AddComponent<SphereCollider>();
    col->radius = 0.02f;
    auto* ball = b->AddComponent<PlayerBallM>();
    ball->Rigid = rig;
    ball->Col = col;
    GameObject* plate = GameObject::Create("GndCollider", b);
    plate->AddComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.002f};
    plate->AddComponent<GndColliderForParent>();
    b->SetActive(true);
    GameObject::Create("Catalogue", root)->AddComponent<GLevelM>();
    Physics::SetGravity({0.0f, -5.0f, 0.0f});
    return root;
}

// One frame (one physics step) with the ball rolling in play.
void BM_PlayFrameWithRollingBall(benchmark::State& state) {
    Reset();
    MakeWorld(WriteLevel());
    for (int i = 0; i < 600 && GmStateM::Cur() != GmState::Play; ++i) Frame::Run(1.0 / 60.0, false);
    if (GmStateM::Cur() != GmState::Play) {
        state.SkipWithError(GmStateName(GmStateM::Cur()));
        return;
    }
    for (auto _ : state) Frame::Run(1.0 / 60.0, false);
    Reset();
}
BENCHMARK(BM_PlayFrameWithRollingBall)->Unit(benchmark::kMicrosecond);

// Loading the next level: destroying the current level object and building the new one from its template.
void BM_LevelLoad(benchmark::State& state) {
    Reset();
    MakeWorld(WriteLevel());
    Frame::Run(1.0 / 60.0, false);
    GLevelM* cat = GLevelM::ST();
    for (auto _ : state) {
        cat->LoadLv(0);
        Frame::Run(1.0 / 60.0, false);
    }
    Reset();
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMicrosecond);

// The same with the shipped levels 4 to 12 in turn: the main thread's share of the frame a level is built.
void BM_ShippedLevelLoad(benchmark::State& state) {
    Reset();
    MakeWorld("levels/order.json");
    Frame::Run(1.0 / 60.0, false);
    GLevelM* cat = GLevelM::ST();
    int lv = 4;
    for (auto _ : state) {
        cat->LoadLv(lv);
        Frame::Run(1.0 / 60.0, false);
        lv = lv == 12 ? 4 : lv + 1;
    }
    Reset();
}
BENCHMARK(BM_ShippedLevelLoad)->Unit(benchmark::kMicrosecond);

} // namespace
