#pragma once
// The ground rig on a real GL context (headless EGL on Mesa): the sculpt camera, the height chain and the
// readers, with sculpt objects placed by the tests. Frames run the whole engine frame, drawing included.

#include "../../engine/gfx/GlContext.h"
#include "../core/GameFixture.h"
#include "engine/core/Layers.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/gfx/AsyncReadback.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Capabilities.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "game/core/GameLayers.h"
#include "game/ground/GenDTex.h"
#include "game/ground/HMapM.h"
#include "game/ground/HMapReaderM.h"

#include <string>

struct GroundGpuFixture : GameFixture {
    engine::GameObject* root = nullptr;
    engine::GameObject* rig = nullptr;
    engine::GameObject* sculpt = nullptr; // at sculpt-space origin (world (2, 0, 0))
    std::shared_ptr<engine::RenderTarget> screen;

    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(engine::test::GlContext::Shared().Ok()) << engine::test::GlContext::Shared().Error();
        engine::AsyncReadback::CancelAll();
        GameLayers::Define();
        engine::RenderTargetDesc d;
        d.width = d.height = 16;
        screen = engine::RenderTarget::Create(d);
        engine::Camera::SetScreen(screen->Framebuffer(), 16, 16);
        root = engine::GameObject::Create("Root");
        root->SetTag("Root");
        sculpt = engine::GameObject::Create("Sculpt");
        sculpt->transform()->SetPosition({2, 0, 0});
    }
    void TearDown() override {
        GameFixture::TearDown();
        engine::AsyncReadback::CancelAll();
        engine::Capabilities::ForceNoCompute(false);
        engine::Camera::SetScreen(0, 0, 0);
    }

    // Builds the rig; with pixelReaderOnly the compute reader is left out of the choice.
    void MakeRig(bool pixelReaderOnly = false) {
        engine::Capabilities::ForceNoCompute(pixelReaderOnly);
        engine::LoadReport rep;
        rig = engine::Templates::Instantiate("templates/ground/GroundRig.json", root, &rep);
        ASSERT_NE(rig, nullptr) << rep.Joined();
        ASSERT_TRUE(rep.Ok()) << rep.Joined();
        // The patch itself is drawn by a world camera these tests do not have.
    }

    // A sculpt object of a kind ("Set", "Add", "Max", ...) with a generated mesh, at a sculpt-space pose.
    engine::GameObject* Sculpt(const std::string& kind, engine::MeshKind mesh, glm::vec3 localPos,
                               glm::vec3 scale = glm::vec3(1.0f), glm::vec3 size = glm::vec3(1.0f)) {
        engine::GameObject* g = engine::GameObject::Create(kind, sculpt);
        g->SetLayer(engine::Layers::IndexOf("Sculpt"));
        g->transform()->SetLocalPosition(localPos);
        g->transform()->SetLocalScale(scale);
        auto* r = g->AddComponent<engine::MeshRenderer>();
        engine::MeshShape shape;
        shape.kind = mesh;
        shape.size = size;
        r->SetMesh(engine::Mesh::Shared(shape));
        r->SetMaterial(engine::Material::Load("materials/sculpt/" + kind + ".mat"));
        return g;
    }

    static float H(int x, int y) { return HMapM::GetH(x, y); }

    // Frames with drawing: the cameras render and the read-backs are delivered.
    static void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine::Frame::Run(dt, true);
    }
};
