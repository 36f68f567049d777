/*
 * Brackets each GPU test with a clean state and offers the steps of a typical one. Target makes an
 * image, TopCamera looks down on the scene and draws into it, Renderer places a mesh with a
 * material such as Unlit, and Pixel with Near checks the result. The engine state being reset is
 * global, so these tests cannot share a process in parallel threads.
 */
#pragma once
// Shared set-up of the GPU tests: the headless context, content read from fixtures/, errors collected
// instead of printed, and every engine table reset between tests. Helpers for targets and objects.

#include "GlContext.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace engine::test {

struct GfxTest : ::testing::Test {
    std::vector<std::string> errors;

    void SetUp() override {
        GlContext& ctx = GlContext::Shared();
        ASSERT_TRUE(ctx.Ok()) << ctx.Error();
        // GL may hold several error flags and returns one per call, so this loops until none is
        // left. Otherwise TearDown would blame this test for an older error.
        while (glGetError() != GL_NO_ERROR) {
        } // left by other tests of this executable
        Content::SetRoot(DRIPDALE_TEST_DIR "/fixtures");
        // The lambda captures this, so TearDown has to remove it before the fixture object is
        // gone.
        Graphics::SetErrorHandler([this](const std::string& e) { errors.push_back(e); });
        Reset();
    }
    void TearDown() override {
        // Checked before Reset, so that errors raised by the clean-up do not count against the
        // test.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a GL call of this test was refused";
        Reset();
        Graphics::SetErrorHandler(nullptr);
    }
    static void Reset() {
        // The world goes first because its cameras and renderers share ownership of targets,
        // meshes and materials; clearing the caches can then release the last references.
        World::Reset();
        Time::Reset();
        Shader::ResetGlobals();
        Shader::ClearCache();
        Material::ClearCache();
        Texture2D::ClearCache();
        Mesh::ClearCache();
        RenderTarget::ClearTemporaryPool(true);
        Camera::SetScreen(0, 0, 0);
    }

    static std::shared_ptr<RenderTarget> Target(int w, int h, RenderFormat f = RenderFormat::RGBA8,
                                                int depth = 0) {
        RenderTargetDesc d;
        d.width = w;
        d.height = h;
        d.format = f;
        d.depthBits = depth;
        d.filter = FilterMode::Point;
        d.name = "test";
        return RenderTarget::Create(d);
    }
    static void Clear(RenderTarget& rt, const Color& c) {
        // The target stays bound afterwards.
        rt.Bind();
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // RGBA of pixel (x, y) of an RGBA8 target, 0..1.
    static Color Pixel(const RenderTarget& rt, int x, int y) {
        // Reads the whole image back for one pixel, which suits the small targets used here.
        std::vector<float> px;
        rt.ReadPixels(px);
        size_t c = static_cast<size_t>(rt.Channels());
        // Rows of Width pixels with Channels floats each: in a 16-wide RGBA target, pixel (3, 12)
        // starts at (12 * 16 + 3) * 4 = 780. x and y are not checked against the size.
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(rt.Width()) + static_cast<size_t>(x)) * c;
        // Channels the format lacks read as 0, and alpha as 1, as in GL.
        return {px[i], c > 1 ? px[i + 1] : 0.0f, c > 2 ? px[i + 2] : 0.0f, c > 3 ? px[i + 3] : 1.0f};
    }

    // An orthographic camera at (0, 10, 0) looking straight down: +x right, +z up on the image.
    static Camera* TopCamera(std::shared_ptr<RenderTarget> target, float halfHeight = 4.0f) {
        GameObject* go = GameObject::Create("Camera");
        go->transform()->SetPosition({0, 10, 0});
        go->transform()->SetEulerAngles({90, 0, 0});
        auto* cam = go->AddComponent<Camera>();
        cam->orthographic = true;
        // The image is 2 * halfHeight metres high and its width follows the target's aspect. With
        // the default 4 on a 16x16 target that is 2 pixels per metre, so world (2, 2) in x and z
        // lands at 8 + 2 * 2 = pixel (12, 12).
        cam->orthographicSize = halfHeight;
        cam->nearClip = 0.1f;
        cam->farClip = 100.0f;
        cam->backgroundColor = Color::Black();
        cam->targetTexture = std::move(target);
        return cam;
    }
    // A renderer of mesh at pos with material.
    static MeshRenderer* Renderer(const std::string& name, std::shared_ptr<Mesh> mesh,
                                  std::shared_ptr<Material> material, glm::vec3 pos, int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition(pos);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetMesh(std::move(mesh));
        r->SetMaterial(std::move(material));
        return r;
    }
    static std::shared_ptr<Mesh> Disc(float radius) { return std::make_shared<Mesh>(Mesh::Disc(radius, 24)); }
    static std::shared_ptr<Material> Unlit(const Color& c) {
        // Each call makes a new material over the shader, so a colour set on one does not show on
        // another.
        auto m = std::make_shared<Material>(Shader::Load("shaders/Unlit.shader"));
        m->SetColor("_Color", c);
        return m;
    }
};

// Channels within a byte of each other.
inline ::testing::AssertionResult Near(const Color& a, const Color& b, float tol = 1.5f / 255.0f) {
    // The default tolerance of 1.5 / 255 absorbs 8-bit rounding: 0.5 is stored as 128 / 255, about
    // 0.502, and still passes.
    if (Approximately(a, b, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " is not " << b;
}

} // namespace engine::test
