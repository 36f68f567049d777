/*
 * Renders small scenes into off-screen targets and reads the pixels back to check where, in what
 * order and with which shader a camera draws. Most tests use a camera looking down from a height
 * of 10 on an 8 by 8 metre area, so an expected pixel is (x + 4, z + 4) times the pixels per
 * metre. Changes to cameras, materials or lights show up in the pixels only after the next Render
 * or RenderAll. The later tests also check state shared by all cameras: the current camera, the
 * screen target, the GL bindings and the global light properties.
 */
#include "GfxTestSupport.h"
#include "engine/gfx/PointLight.h"

using namespace engine;
using namespace engine::test;

using CameraGpu = GfxTest;

namespace {

// Logs the camera hooks of its object, and what the target held after rendering.
struct HookLog : Component {
    std::vector<std::string> log;
    // The entry records whether this camera was already the current one when the hook ran.
    void OnBeforeCull(Component& camera) override {
        log.push_back(Camera::Current() == &camera ? "BeforeCull(current)" : "BeforeCull");
    }
    // Needs a camera with a target of at least 5 by 5 pixels. Green at (4, 4) comes from the
    // camera's clear colour in the test below, so "drawn" means the hook ran after the target was
    // written.
    void OnAfterRender(Component& camera) override {
        auto& cam = static_cast<Camera&>(camera);
        Color c = GfxTest::Pixel(*cam.targetTexture, 4, 4);
        log.push_back(c.g > 0.5f ? "AfterRender(drawn)" : "AfterRender(empty)");
    }
};

// Centre of the pixels that are not black (pixel centres at +0.5).
glm::vec2 LitCentre(const RenderTarget& rt) {
    // Only the red channel is compared with 0.5, so blue pixels count as dark. The perspective
    // test relies on this to find the white sphere in front of the blue one.
    std::vector<float> px;
    rt.ReadPixels(px);
    glm::vec2 sum(0.0f);
    float n = 0;
    for (int y = 0; y < rt.Height(); ++y)
        for (int x = 0; x < rt.Width(); ++x)
            if (px[(static_cast<size_t>(y) * static_cast<size_t>(rt.Width()) + static_cast<size_t>(x)) * 4] >
                0.5f) {
                sum += glm::vec2(x + 0.5f, y + 0.5f);
                ++n;
            }
    // With nothing lit the result is (-1, -1), a place no pixel has, and the division by zero is
    // avoided.
    return n > 0 ? sum / n : glm::vec2(-1.0f);
}

} // namespace

TEST_F(CameraGpu, OrthographicCameraPutsAWorldPointOnTheExpectedPixel) {
    auto rt = Target(64, 64, RenderFormat::RGBA8, 24);
    Camera* cam = TopCamera(rt); // 8 x 8 metres: 8 pixels a metre, +x right, +z up
    Renderer("Dot", Disc(0.3f), Unlit(Color::White()), {2, 0, -1});
    cam->Render();
    // x = (2 + 4) * 8, y = (-1 + 4) * 8; the mirrored spots stay dark.
    EXPECT_TRUE(Near(Pixel(*rt, 48, 24), Color::White()));
    // These are the spots a flipped axis would light: x = -2 gives (-2 + 4) * 8 = 16, z = 1 gives
    // (1 + 4) * 8 = 40. The last one is the centre.
    for (auto [x, y] : {std::pair{16, 24}, std::pair{48, 40}, std::pair{16, 40}, std::pair{32, 32}})
        EXPECT_TRUE(Near(Pixel(*rt, x, y), Color::Black())) << x << ", " << y;
    glm::vec2 centre = LitCentre(*rt);
    EXPECT_NEAR(centre.x, 48.0f, 0.5f);
    EXPECT_NEAR(centre.y, 24.0f, 0.5f);
    glm::vec3 s = cam->WorldToScreenPoint({2, 0, -1});
    EXPECT_NEAR(s.x, 48.0f, 1e-3f);
    EXPECT_NEAR(s.y, 24.0f, 1e-3f);
    // The screen point's z is the distance along the view: from height 10 down to 0.
    // ScreenToWorldPoint needs it to get back to the same point.
    EXPECT_NEAR(s.z, 10.0f, 1e-4f);
    glm::vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::distance(back, glm::vec3(2, 0, -1)), 0.0f, 1e-4f);
}

TEST_F(CameraGpu, PerspectiveCameraDrawsWherePointsProjectAndDepthHidesTheFarther) {
    auto rt = Target(64, 32, RenderFormat::RGBA8, 24); // aspect 2 from the target
    GameObject* go = GameObject::Create("Camera");
    go->transform()->SetPosition({0, 1, -5});
    auto* cam = go->AddComponent<Camera>();
    cam->targetTexture = rt;
    cam->fieldOfView = 40.0f;
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
    glm::vec3 eye(0, 1, -5), p(1.5f, 1.5f, 3.0f);
    // A bigger blue sphere straight behind a white one, drawn after it: depth keeps the white in front.
    Renderer("Near", std::make_shared<Mesh>(Mesh::Sphere(0.5f, 16, 8)), Unlit(Color::White()), p);
    // The centre lies on the line from the eye through p, 1.5 times as far. Its radius of 1.5 at
    // that distance looks like 1.0 at p, twice the white sphere's 0.5, so a blue ring shows around
    // the white.
    Renderer("Far", std::make_shared<Mesh>(Mesh::Sphere(1.5f, 16, 8)), Unlit(Color::Blue()),
             eye + (p - eye) * 1.5f);
    cam->Render();
    glm::vec3 s = cam->WorldToScreenPoint(p);
    EXPECT_GT(s.x, 36.0f); // right of and above the middle
    EXPECT_GT(s.y, 17.0f);
    EXPECT_TRUE(Near(Pixel(*rt, static_cast<int>(s.x), static_cast<int>(s.y)), Color::White()));
    // The 40 degree field of view spans the 32 rows, so a metre at depth 8 covers about 16 /
    // tan(20°) / 8 = 5.5 pixels. The white radius is then about 2.7 pixels and the blue about 5.5,
    // and three pixels to the right is past the white but still on the blue.
    EXPECT_TRUE(Near(Pixel(*rt, static_cast<int>(s.x) + 3, static_cast<int>(s.y)), Color::Blue()));
    glm::vec2 centre = LitCentre(*rt);
    EXPECT_NEAR(centre.x, s.x, 0.75f);
    EXPECT_NEAR(centre.y, s.y, 0.75f);
}

TEST_F(CameraGpu, ReplacementShaderDrawsOnlyTaggedRenderersWithTheMatchingSubShader) {
    auto rt = Target(32, 32);
    Camera* cam = TopCamera(rt);
    auto tagged = std::make_shared<Material>(Shader::Load("shaders/Sculpt.shader"));
    tagged->SetFloat("_Strength", 0.75f);
    Renderer("Tagged", Disc(1.0f), tagged, {-2, 0, 0});
    Renderer("Plain", Disc(1.0f), Unlit(Color::Red()), {2, 0, 0});
    // 32 pixels over 8 metres is 4 per metre: (-2 + 4) * 4 = 8 and (2 + 4) * 4 = 24.
    glm::ivec2 left(8, 16), right(24, 16);

    cam->Render(); // without replacement both draw with their own shaders
    EXPECT_TRUE(Near(Pixel(*rt, left.x, left.y), Color::Blue()));
    EXPECT_TRUE(Near(Pixel(*rt, right.x, right.y), Color::Red()));

    cam->SetReplacementShader(Shader::Load("shaders/SculptReplace.shader"), "SculptTypeFloat");
    cam->Render();
    // SculptTypeFloat=Add picks the replacement's green sub-shader, fed the renderer's material values.
    EXPECT_TRUE(Near(Pixel(*rt, left.x, left.y), Color(0, 0.75f, 0, 1)));
    // The plain renderer's shader has no matching tag, so it is left out altogether instead of
    // falling back to its own shader.
    EXPECT_TRUE(Near(Pixel(*rt, right.x, right.y), Color::Black()));

    // A tag value the replacement lacks draws nothing either.
    cam->SetReplacementShader(Shader::Load("shaders/Unlit.shader"), "SculptTypeFloat");
    cam->Render();
    EXPECT_TRUE(Near(Pixel(*rt, left.x, left.y), Color::Black()));

    cam->ResetReplacementShader();
    cam->Render();
    EXPECT_TRUE(Near(Pixel(*rt, left.x, left.y), Color::Blue()));
}

TEST_F(CameraGpu, CullingMaskAndQueuesDecideWhatDrawsAndInWhichOrder) {
    auto rt = Target(16, 16);
    Camera* cam = TopCamera(rt);
    auto late = Unlit(Color::Green());
    auto early = Unlit(Color::Red());
    // Both discs cover the same spot, so the colour left there is that of the one drawn last.
    early->renderQueue = 1000;
    Renderer("Late", Disc(2.0f), late, {0, 0, 0});
    Renderer("Early", Disc(2.0f), early, {0, 0, 0}); // enabled last, but its lower queue draws it first
    Renderer("Hidden", Disc(1.0f), Unlit(Color::Blue()), {3, 0, 3}, 5);
    // All layers but 5, the layer given to Hidden. At 2 pixels per metre its disc at (3, 3) is
    // centred on pixel (14, 14).
    cam->cullingMask = ~(1 << 5);
    cam->Render();
    EXPECT_TRUE(Near(Pixel(*rt, 8, 8), Color::Green()));
    EXPECT_TRUE(Near(Pixel(*rt, 14, 14), Color::Black()));
    cam->cullingMask = 1 << 5;
    cam->Render();
    EXPECT_TRUE(Near(Pixel(*rt, 14, 14), Color::Blue()));
    EXPECT_TRUE(Near(Pixel(*rt, 8, 8), Color::Black()));
}

TEST_F(CameraGpu, RenderAllGoesByDepthAndRestoresTheCallersTargetWithHooksAround) {
    // All three cameras clear the same target, so its final colour tells which one rendered last.
    // They are created out of depth order, and the disabled one has the highest depth: blue would
    // mean it had run.
    auto rt = Target(8, 8);
    Camera* second = TopCamera(rt);
    second->depth = 1.0f;
    second->backgroundColor = Color::Green();
    auto* hooks = second->gameObject()->AddComponent<HookLog>();
    Camera* first = TopCamera(rt);
    first->depth = -1.0f;
    first->backgroundColor = Color::Red();
    Camera* off = TopCamera(rt);
    off->depth = 5.0f;
    off->backgroundColor = Color::Blue();
    off->SetEnabled(false);

    auto screen = Target(4, 4);
    Clear(*screen, Color::White());
    // Set after the clear, so that the bound framebuffer and this 2 by 2 viewport are the state
    // RenderAll has to put back.
    glViewport(0, 0, 2, 2);
    Camera::RenderAll();
    EXPECT_TRUE(Near(Pixel(*rt, 4, 4), Color::Green()));
    EXPECT_EQ(hooks->log, (std::vector<std::string>{"BeforeCull(current)", "AfterRender(drawn)"}));
    EXPECT_EQ(Camera::Current(), nullptr);
    GLint fbo = 0, vp[4];
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(static_cast<GLuint>(fbo), screen->Framebuffer());
    EXPECT_EQ(vp[2], 2);

    // Without a target a camera draws into the screen: the bound framebuffer and viewport, or SetScreen's.
    first->targetTexture = nullptr;
    first->Render();
    EXPECT_TRUE(Near(Pixel(*screen, 1, 1), Color::Red()));
    EXPECT_TRUE(Near(Pixel(*screen, 3, 3), Color::White())); // outside the viewport
    EXPECT_FLOAT_EQ(first->Aspect(), 1.0f);
    auto other = Target(6, 3);
    Camera::SetScreen(other->Framebuffer(), 6, 3);
    EXPECT_FLOAT_EQ(first->Aspect(), 2.0f);
    first->Render();
    EXPECT_TRUE(Near(Pixel(*other, 5, 2), Color::Red()));
    // The screen is static state; without this reset the 6 by 3 target would carry over into later
    // tests.
    Camera::SetScreen(0, 0, 0);
}

TEST_F(CameraGpu, TheFourNearestLightsArePublishedToEveryDraw) {
    auto rt = Target(8, 8);
    Camera* cam = TopCamera(rt); // at (0, 10, 0)
    auto light = [](const char* name, glm::vec3 pos, Color c, float intensity) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* l = go->AddComponent<PointLight>();
        l->color = c;
        l->intensity = intensity;
        l->range = 3.0f;
        return l;
    };
    // Distances from the camera at height 10 are 30, 1, 3, 5 and 10. The farthest is created
    // first, so taking lights in order of creation would fail.
    light("Farthest", {0, -20, 0}, Color::White(), 1.0f);
    light("Near", {0, 9, 0}, Color::Red(), 1.0f);
    light("Second", {0, 7, 0}, Color(0.25f, 0.5f, 0.125f), 2.0f);
    light("Third", {0, 5, 0}, Color::Blue(), 1.0f);
    PointLight* fourth = light("Fourth", {0, 0, 0}, Color::Green(), 1.0f);
    cam->Render();

    const PropertyValue* pos = Shader::Globals().Find(Shader::PropertyToID("_LightPos"));
    ASSERT_TRUE(pos);
    ASSERT_EQ(pos->array.size(), 4u);
    EXPECT_EQ(pos->array[0], glm::vec4(0, 9, 0, 1));
    EXPECT_EQ(pos->array[3], glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(Shader::Globals().GetFloat("_LightCount"), 4.0f);

    Material m(Shader::Load("shaders/Lights.shader"));
    Graphics::Blit(nullptr, rt.get(), &m);
    // This is the second nearest light's colour, (0.25, 0.5, 0.125), times its intensity of 2.
    EXPECT_TRUE(Near(Pixel(*rt, 1, 1), Color(0.5f, 1.0f, 0.25f, 1.0f))); // colour * intensity, 4 lights

    // With the fourth gone, the light at distance 30 takes its slot although its range is 3: range
    // does not keep a light out of the choice.
    fourth->gameObject()->SetActive(false);
    cam->Render();
    Graphics::Blit(nullptr, rt.get(), &m);
    EXPECT_TRUE(Near(Pixel(*rt, 1, 1), Color(0.5f, 1.0f, 0.25f, 1.0f)));
    EXPECT_EQ(Shader::Globals().GetFloat("_LightCount"), 4.0f); // the farthest moves up
    EXPECT_EQ(Shader::Globals().Find(Shader::PropertyToID("_LightPos"))->array[3], glm::vec4(0, -20, 0, 1));
}
