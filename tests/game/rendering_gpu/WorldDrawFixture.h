#pragma once
// The world camera with its drawing manager and both effects on a real GL context (headless EGL on Mesa),
// drawing a generated test picture onto a screen target of a chosen size. Content comes from the build's
// content folder (the generated tilt-shift mask lives there).

#include "../../engine/gfx/GlContext.h"
#include "../persistence/PersistFixture.h"
#include "engine/core/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "engine/platform/Application.h"
#include "game/core/GameLayers.h"
#include "game/rendering/FXAA_RUVO.h"
#include "game/rendering/GShaderM.h"
#include "game/rendering/ScSizeM.h"
#include "game/rendering/TiltShiftEffect.h"
#include "game/rendering/WorldDrawM.h"

#include <cmath>
#include <string>
#include <vector>

// The test picture, in screen pixels: mode 0 a hard, shallow edge (white below a line rising 1 pixel every
// 8), mode 1 a black and white checkerboard of 2-pixel cells, mode 2 a flat colour "Color_".
inline const char* TEST_PICTURE = R"(// shader TestPicture
// pass Main
// ztest Always
// zwrite off
// cull Off
// vertex
layout(location = 0) in vec3 aPos;
void main() { gl_Position = vec4(aPos.xz * 2.0, 0.5, 1.0); }
// fragment
out vec4 outColor;
uniform float Mode_;
uniform vec4 Color_;
uniform vec4 Screen_;
void main() {
    vec2 p = gl_FragCoord.xy / Screen_.xy * Screen_.zw;
    if (Mode_ < 0.5) {
        float line = 0.5 * Screen_.w + (p.x - 0.5 * Screen_.z) * 0.125;
        outColor = vec4(vec3(p.y < line ? 1.0 : 0.0), 1.0);
    } else if (Mode_ < 1.5) {
        vec2 c = floor(p / 2.0);
        outColor = vec4(vec3(mod(c.x + c.y, 2.0)), 1.0);
    } else {
        outColor = Color_;
    }
}
)";

struct WorldDrawFixture : PersistFixture {
    std::shared_ptr<engine::RenderTarget> screen;
    engine::Camera* cam = nullptr;
    WorldDrawM* draw = nullptr;
    FXAA_RUVO* fxaa = nullptr;
    TiltShiftEffect* tilt = nullptr;
    std::shared_ptr<engine::Material> picture;
    PrefsM* prefs = nullptr;
    std::string savedRoot;
    std::vector<std::string> errors; // shader, texture and material errors

    void SetUp() override {
        PersistFixture::SetUp();
        ASSERT_TRUE(engine::test::GlContext::Shared().Ok()) << engine::test::GlContext::Shared().Error();
        savedRoot = engine::Content::Root();
        engine::Content::SetRoot(DRIPDALE_BINARY_DIR "/content");
        GameLayers::Define();
        engine::Graphics::SetErrorHandler([this](const std::string& e) { errors.push_back(e); });
        prefs = Launch();
    }
    void TearDown() override {
        PersistFixture::TearDown();
        engine::Camera::SetScreen(0, 0, 0);
        engine::RenderTarget::ClearTemporaryPool(true);
        ScSizeM::ResetStatics();
        engine::Screen::SetSize(720, 1280);
        engine::Content::SetRoot(savedRoot);
        engine::Graphics::SetErrorHandler(nullptr);
    }

    // The screen, the world camera and its components (power 0 / preset 0 switch an effect off), and the
    // picture on a layer the world camera draws.
    void Make(int w, int h, int aa, int ts, float scale, float mode = 0.0f) {
        engine::RenderTargetDesc d;
        d.width = w;
        d.height = h;
        d.filter = engine::FilterMode::Point;
        d.name = "TestScreen";
        screen = engine::RenderTarget::Create(d);
        engine::Camera::SetScreen(screen->Framebuffer(), w, h);
        engine::Screen::SetSize(w, h);
        ScSizeM::ResetStatics();
        ScSizeM::ResetScrnData();

        engine::GameObject* root = engine::GameObject::Create("Root");
        root->SetTag("Root");
        engine::GameObject* go = engine::GameObject::Create("Main Camera", root);
        go->SetActive(false);
        go->transform()->SetPosition({0, 10, 0});
        go->transform()->SetEulerAngles({90, 0, 0});
        cam = go->AddComponent<engine::Camera>();
        cam->orthographic = true;
        cam->backgroundColor = engine::Color::Black();
        fxaa = go->AddComponent<FXAA_RUVO>();
        fxaa->FxaaShader.path = "shaders/rendering/Fxaa.shader";
        tilt = go->AddComponent<TiltShiftEffect>();
        tilt->MultiSampleShader.path = "shaders/rendering/MultiSample.shader";
        tilt->TiltShiftMergeShader.path = "shaders/rendering/TiltShiftMerge.shader";
        tilt->BlurAmountTex.path = "textures/TiltShiftMask.png";
        draw = go->AddComponent<WorldDrawM>();
        draw->Cam = cam;
        draw->Fxaa = fxaa;
        draw->TiltShift = tilt;
        go->SetActive(true);
        fxaa->SetQuality(aa);
        tilt->Power(ts);
        draw->SetMulDrawSizeAndCheckFirstRTSize(scale);

        auto shader = engine::Shader::FromSource(TEST_PICTURE, "TestPicture");
        picture = std::make_shared<engine::Material>(shader);
        SetPicture(mode);
        engine::GameObject* p = engine::GameObject::Create("Picture", root);
        p->SetLayer(engine::Layers::IndexOf("Items"));
        auto* r = p->AddComponent<engine::MeshRenderer>();
        engine::MeshShape grid;
        grid.kind = engine::MeshKind::Grid;
        r->SetMesh(engine::Mesh::Shared(grid));
        r->SetMaterial(picture);
    }
    // Picture mode, laid out in screen pixels of w x h whatever the drawing target's size.
    void SetPicture(float mode, engine::Color c = engine::Color::White()) {
        picture->SetFloat("Mode_", mode);
        picture->SetColor("Color_", c);
        float w = static_cast<float>(screen->Width()), h = static_cast<float>(screen->Height());
        picture->SetVector("Screen_", {w, h, w, h});
    }
    // Screen_.xy: the size of the target drawn into, set before each draw.
    void DrawFrames(int n) {
        for (int i = 0; i < n; ++i) {
            engine::RenderTarget* t = draw->FirstRT().get();
            bool direct = !fxaa->Enabled() && !tilt->Enabled() && draw->MulDrawSize() == 1.0f;
            glm::ivec2 size = direct || !t
                                  ? glm::ivec2(screen->Width(), screen->Height())
                                  : WorldDrawM::FirstRTSize(screen->Width(), screen->Height(),
                                                            draw->MulDrawSize(), tilt->Enabled(), nullptr);
            picture->SetVector("Screen_",
                               {static_cast<float>(size.x), static_cast<float>(size.y),
                                static_cast<float>(screen->Width()), static_cast<float>(screen->Height())});
            engine::Frame::Run(1.0 / 60.0, true);
        }
    }

    // Grey levels 0..1 of the screen, row by row from the bottom.
    std::vector<float> Grey() const {
        std::vector<float> px;
        screen->ReadPixels(px);
        std::vector<float> g(static_cast<size_t>(screen->Width() * screen->Height()));
        for (size_t i = 0; i < g.size(); ++i) g[i] = px[i * 4 + 1];
        return g;
    }
    // Mean absolute difference between horizontal neighbours over rows y0..y1 (fractions of the height).
    float Contrast(const std::vector<float>& g, float y0, float y1) const {
        int w = screen->Width(), h = screen->Height();
        double sum = 0;
        int n = 0;
        for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
            for (int x = 1; x < w; ++x, ++n)
                sum += std::fabs(g[static_cast<size_t>(y * w + x)] - g[static_cast<size_t>(y * w + x - 1)]);
        return n ? static_cast<float>(sum / n) : 0.0f;
    }
    // The largest step between vertical neighbours across the edge, averaged over the columns of the middle
    // half: 1 for a hard edge, less where the edge is smoothed.
    float EdgeStep(const std::vector<float>& g) const {
        int w = screen->Width(), h = screen->Height();
        double sum = 0;
        int n = 0;
        for (int x = w / 4; x < 3 * w / 4; ++x, ++n) {
            float best = 0;
            for (int y = 1; y < h; ++y)
                best = std::max(best, std::fabs(g[static_cast<size_t>(y * w + x)] -
                                                g[static_cast<size_t>((y - 1) * w + x)]));
            sum += best;
        }
        return static_cast<float>(sum / n);
    }
};
