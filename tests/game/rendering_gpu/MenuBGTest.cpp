// The menu background on Mesa: the sharp capture of a known picture and its 64 x 64 blurred, darkened copy,
// both published to the shaders; and the UI background camera's anti-aliasing on request only.

#include "WorldDrawFixture.h"
#include "game/rendering/MenuBGTexMaker.h"
#include "game/rendering/UICamBG_FXAA.h"
#include "game/rendering/UIMainCamCapture.h"

using namespace engine;

namespace {

// Builds a test world with the shared fixture, adds the component under test and judges its result
// from pixels read back from the targets. Make has to run first, since it creates the screen and
// the picture that SetPicture changes; maker stays null until MakeMaker. Means are compared with
// values worked out by hand from the flat picture colour. Shader keywords and the UICamBG_FXAA
// settings are static, so the tests that change them reset them before ending.
struct MenuBG : WorldDrawFixture {
    MenuBGTexMaker* maker = nullptr;
    void MakeMaker() {
        GameObject* g = GameObject::Create("MenuBG", StonBase::FindRoot());
        maker = g->AddComponent<MenuBGTexMaker>();
        maker->blurShader.path = "shaders/rendering/MenuBGBlur.shader";
    }
    // Pixels come as four floats each, and alpha is skipped. The sum is kept in double because a
    // 360 x 640 target adds 230,400 values per channel, where float rounding could eat into the
    // 0.01 tolerances. The target must not be empty, as the pixel count is the divisor.
    static glm::vec3 Mean(const RenderTarget& rt) {
        std::vector<float> px;
        rt.ReadPixels(px);
        glm::dvec3 s(0);
        for (size_t i = 0; i < px.size(); i += 4) s += glm::dvec3(px[i], px[i + 1], px[i + 2]);
        return glm::vec3(s / static_cast<double>(px.size() / 4));
    }
    // Reads the red channel only, which is enough for grey pictures, and uses the target's own
    // size, so it also fits the 64 x 64 copy. It hides the fixture's Contrast of the same name.
    // The target must be at least 2 pixels wide, or n stays 0.
    static float Contrast(const RenderTarget& rt) {
        std::vector<float> px;
        rt.ReadPixels(px);
        double s = 0;
        int w = rt.Width(), n = 0;
        for (int y = 0; y < rt.Height(); ++y)
            for (int x = 1; x < w; ++x, ++n) s += std::fabs(px[(y * w + x) * 4] - px[(y * w + x - 1) * 4]);
        return static_cast<float>(s / n);
    }
};

TEST_F(MenuBG, CaptureHasTheSceneColourAndTheBlurredCopyIsSmallDarkerAndSmoother) {
    Make(360, 640, 3, 2, 1.0f, 2.0f);
    MakeMaker();
    SetPicture(2.0f, Color(0.8f, 0.6f, 0.4f, 1.0f));
    maker->DrawRTs();
    ASSERT_NE(maker->NonBlurRT(), nullptr);
    ASSERT_NE(maker->BlurRT(), nullptr);
    EXPECT_EQ(maker->NonBlurRT()->Width(), 360) << "with effects on, the screen's size";
    EXPECT_EQ(maker->NonBlurRT()->Height(), 640);
    glm::vec3 sharp = Mean(*maker->NonBlurRT());
    EXPECT_NEAR(sharp.r, 0.8f, 0.01f);
    EXPECT_NEAR(sharp.g, 0.6f, 0.01f);
    EXPECT_NEAR(sharp.b, 0.4f, 0.01f);
    EXPECT_EQ(maker->BlurRT()->Width(), 64);
    EXPECT_EQ(maker->BlurRT()->Height(), 64);
    EXPECT_EQ(maker->LastBlurSizes(), (std::vector<int>{128, 64, 32, 32, 32, 64}));
    glm::vec3 blur = Mean(*maker->BlurRT());
    // The copy is scaled by 1.15 and lowered by 0.3: red 0.8 gives 0.62 and blue 0.4 gives 0.16.
    EXPECT_NEAR(blur.r, 0.8f * 1.15f - 0.3f, 0.01f);
    EXPECT_NEAR(blur.b, 0.4f * 1.15f - 0.3f, 0.01f);
    EXPECT_EQ(Shader::Globals().GetTexture("_MenuBGNonBlur"), maker->NonBlurRT());
    EXPECT_EQ(Shader::Globals().GetTexture("_MenuBGBlur"), maker->BlurRT());

    fxaa->SetQuality(0); // the raw checkerboard, so that only the blur smooths it
    tilt->Power(0);
    SetPicture(1.0f);
    maker->DrawRTs();
    float sharpContrast = Contrast(*maker->NonBlurRT());
    // With 2-pixel cells every second neighbour pair differs by 1, so 179 of the 359 pairs in a
    // row give about 0.499.
    EXPECT_GT(sharpContrast, 0.45f);
    EXPECT_LT(Contrast(*maker->BlurRT()), sharpContrast * 0.1f);
    EXPECT_LT(Mean(*maker->BlurRT()).r, Mean(*maker->NonBlurRT()).r);

    maker->ReleaseNonBlurRT();
    EXPECT_EQ(maker->NonBlurRT(), nullptr);
    maker->ForceRedrawNonBlurRT();
    ASSERT_NE(maker->NonBlurRT(), nullptr) << "made again on next use";
    EXPECT_TRUE(errors.empty());
}

TEST_F(MenuBG, TheMenuBackgroundShowsTheBlurOrBlendsFromTheSharpPictureByKeyword) {
    Make(128, 128, 0, 0, 1.0f, 2.0f);
    MakeMaker();
    SetPicture(2.0f, Color(0.8f, 0.8f, 0.8f, 1.0f));
    maker->DrawRTs();
    auto shipped = Material::Load("materials/ui/MenuBG.mat");
    ASSERT_NE(shipped, nullptr);
    auto mat = std::make_shared<Material>(*shipped); // the cached one stays as shipped
    auto out = RenderTarget::Create({});
    MeshShape grid;
    grid.kind = MeshKind::Grid;
    auto mesh = Mesh::Shared(grid);
    auto drawn = [&] {
        out->Bind();
        // Black matters for the last check: 0.62 at a quarter opacity over black gives 0.155, and
        // another clear colour would add to it.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Graphics::DrawMesh(*mesh, glm::mat4(1.0f), *mat);
        return Mean(*out).r;
    };
    const float blurred = 0.8f * 1.15f - 0.3f;
    EXPECT_NEAR(drawn(), blurred, 0.02f) << "without the mix keyword: the blurred picture";
    Shader::EnableKeyword("USE_BLUR_BG_MIX");
    mat->SetFloat("_BlurBGMixCoef", 0.0f);
    EXPECT_NEAR(drawn(), 0.8f, 0.02f) << "mixed all the way to the sharp picture";
    mat->SetFloat("_BlurBGMixCoef", 0.5f);
    EXPECT_NEAR(drawn(), (0.8f + blurred) * 0.5f, 0.02f);
    // This keyword is global, unlike the next one, which is set on the material copy; left on, it
    // would mix the sharp picture into the next check and into later tests.
    Shader::DisableKeyword("USE_BLUR_BG_MIX");
    mat->EnableKeyword("USE_MIX_BG");
    mat->SetFloat("_MixCoef", 0.25f);
    EXPECT_NEAR(drawn(), blurred * 0.25f, 0.02f) << "laid over black at a quarter opacity";
    EXPECT_TRUE(errors.empty());
}

TEST_F(MenuBG, TheWorldCaptureFollowsTheDrawingSize) {
    Make(200, 300, 0, 0, 0.5f, 2.0f);
    GameObject* g = GameObject::Create("Capture", StonBase::FindRoot());
    g->AddComponent<UIMainCamCapture>();
    ASSERT_NE(UIMainCamCapture::s_capRT, nullptr);
    EXPECT_EQ(UIMainCamCapture::s_capRT->Width(), 100);
    EXPECT_EQ(Shader::Globals().GetTexture("_CapCamTex"), UIMainCamCapture::s_capRT);
    EXPECT_GT(Mean(*UIMainCamCapture::s_capRT).g, 0.99f);
    g->SetActive(false);
    EXPECT_EQ(UIMainCamCapture::s_capRT, nullptr);
}

TEST_F(MenuBG, TheUiBackgroundCameraAntiAliasesOnlyWhenAskedAndAllowed) {
    Make(128, 128, 3, 0, 1.0f, 0.0f);
    GameObject* g = GameObject::Create("UICamBG", StonBase::FindRoot());
    auto* c = g->AddComponent<Camera>();
    c->depth = 1;
    // The fixture's picture lies on the Items layer, so this camera draws the same hard edge as
    // the world camera.
    c->cullingMask = static_cast<int>(Layers::Mask({"Items"}));
    auto* aa = g->AddComponent<UICamBG_FXAA>();
    aa->Cam = c;
    UICamBG_FXAA::ResetStatics();
    DrawFrames(1);
    EXPECT_FALSE(aa->UsedAA()) << "no control asked";
    GameObject* asker = GameObject::Create("Asker", StonBase::FindRoot());
    asker->AddComponent<UICamBG_RequestAA>();
    DrawFrames(1);
    EXPECT_TRUE(aa->UsedAA());
    EXPECT_LT(EdgeStep(Grey()), 0.8f);
    // The asker is still active, so only this switch can explain the missing anti-aliasing in the
    // next frame.
    UICamBG_FXAA::SetCanAA(false);
    DrawFrames(1);
    EXPECT_FALSE(aa->UsedAA()) << "the quality set has no anti-aliasing";
    UICamBG_FXAA::ResetStatics();
}

} // namespace
