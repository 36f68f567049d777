// The ground's height chain per frame on this machine's GL (Mesa's software renderer when headless): the
// sculpt camera's drawing, the halving and four blurs, the up-sampling, the 64 x 64 reduction and the
// read-back into the CPU map, with either reader. skip:0 runs the whole chain every frame; skip:1 keeps the
// outputs of a frame whose inputs did not change; moving:1 moves the thumb every frame, so nothing is kept.

#include "../tests/engine/gfx/GlContext.h"
#include "engine/app/App.h"
#include "engine/app/RasterThreads.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/gfx/AsyncReadback.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Capabilities.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/GameLayers.h"
#include "game/core/StonBase.h"
#include "game/ground/GenDTex.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// The benchmarks run with the rasteriser threads the game would choose.
const bool s_threads = (ApplyRasterThreads(), true);

GameObject* AddSculpt(GameObject* parent, const char* kind, MeshKind mesh, glm::vec3 pos, glm::vec3 scale,
                      glm::vec3 size) {
    GameObject* g = GameObject::Create(kind, parent);
    g->SetLayer(Layers::IndexOf("Sculpt"));
    g->transform()->SetLocalPosition(pos);
    g->transform()->SetLocalScale(scale);
    auto* r = g->AddComponent<MeshRenderer>();
    MeshShape s;
    s.kind = mesh;
    s.size = size;
    r->SetMesh(Mesh::Shared(s));
    r->SetMaterial(Material::Load(std::string("materials/sculpt/") + kind + ".mat"));
    return g;
}

void BM_GroundChainFrame(benchmark::State& state) {
    if (!test::GlContext::Shared().Ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    World::Reset();
    StonBase::deleteStonDic();
    GameLayers::Define();
    Capabilities::ForceNoCompute(state.range(0) == 0);
    RenderTargetDesc d;
    d.width = d.height = 16;
    auto screen = RenderTarget::Create(d);
    Camera::SetScreen(screen->Framebuffer(), 16, 16);
    GameObject* root = GameObject::Create("Root");
    root->SetTag("Root");
    Templates::Instantiate("templates/ground/GroundRig.json", root);
    GameObject* sculpt = GameObject::Create("Sculpt");
    sculpt->transform()->SetPosition({2, 0, 0});
    AddSculpt(sculpt, "Set", MeshKind::Grid, {0, 0.015f, 0}, glm::vec3(1), {1.3f, 1, 1.3f});
    AddSculpt(sculpt, "Add", MeshKind::Sphere, {-0.2f, 0, 0.15f}, {0.25f, 0.1f, 0.25f}, glm::vec3(1));
    AddSculpt(sculpt, "Max", MeshKind::Box, {0, 0.03f, -0.1f}, glm::vec3(1), {0.6f, 0.06f, 0.05f});
    AddSculpt(sculpt, "Min", MeshKind::Cylinder, {0.25f, -0.1f, -0.25f}, {0.15f, 0.02f, 0.15f}, glm::vec3(1));
    GameObject* thumb =
        AddSculpt(sculpt, "Thumb", MeshKind::Disc, {0.05f, 0.05f, 0}, {0.24f, 1, 0.24f}, glm::vec3(1));
    GenDTex::ST()->SetSkipUnchanged(state.range(1) != 0);
    const bool moving = state.range(2) != 0;
    for (int i = 0; i < 8; ++i) Frame::Run(1.0 / 60.0, true);
    int frame = 0;
    for (auto _ : state) {
        if (moving) thumb->transform()->SetLocalPosition({0.05f + 0.001f * float(++frame % 50), 0.05f, 0});
        Frame::Run(1.0 / 60.0, true);
        glFinish(); // the GPU's share of the frame counts too
    }
    World::Reset();
    AsyncReadback::CancelAll();
    Capabilities::ForceNoCompute(false);
    Camera::SetScreen(0, 0, 0);
}
BENCHMARK(BM_GroundChainFrame)
    ->ArgsProduct({{1, 0}, {0, 1}, {0, 1}})
    ->ArgNames({"compute", "skip", "moving"})
    ->Unit(benchmark::kMillisecond);

} // namespace
