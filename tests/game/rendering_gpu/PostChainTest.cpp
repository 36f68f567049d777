// The world drawing on Mesa: straight or through the reduced-size target, FXAA at each preset, tilt-shift's
// sharp centre and blurred bands, and power saving's every-other-frame drawing.

#include "WorldDrawFixture.h"
#include "engine/time/Time.h"
#include "game/core/TimeM.h"

using namespace engine;

namespace {

using PostChain = WorldDrawFixture;

// With both effects off and scale 1 nothing needs an intermediate picture. The pixel read at the
// end is column 32 of row 48, the middle of the 64 x 96 screen, which the flat white picture
// covers.
TEST_F(PostChain, WithoutEffectsAtFullScaleTheCameraDrawsStraightToTheScreen) {
    Make(64, 96, 0, 0, 1.0f, 2.0f);
    DrawFrames(2);
    EXPECT_TRUE(draw->LastWasDirect());
    EXPECT_EQ(draw->FirstRT(), nullptr) << "no off-screen target is made";
    EXPECT_GT(Grey()[32 + 48 * 64], 0.99f);
}

TEST_F(PostChain, TheReducedTargetHasTheSizeTheScaleGives) {
    struct Size {
        int w, h;
        float scale;
        bool tilt;
        glm::ivec2 size;
        glm::vec2 adjust;
    };
    // With tilt-shift on, each scaled side is cut to whole pixels and then raised to a multiple of
    // 4: 723 x 0.5 = 361.5 becomes 361, then 364. The adjust value is the raised size over the cut
    // one, here 364 / 361, and stays 1 where nothing was added, as for 540 x 960.
    const Size sizes[] = {
        {720, 1280, 1.0f, false, {720, 1280}, {1, 1}},
        {720, 1280, 0.25f, false, {180, 320}, {1, 1}},
        {1080, 1920, 0.3f, false, {324, 576}, {1, 1}},
        {1001, 1280, 1.0f, true, {1004, 1280}, {1004.0f / 1001.0f, 1}},
        {1080, 1920, 0.5f, true, {540, 960}, {1, 1}},
        {723, 1283, 0.5f, true, {364, 644}, {364.0f / 361.0f, 644.0f / 641.0f}},
    };
    for (const Size& s : sizes) {
        glm::vec2 adjust;
        EXPECT_EQ(WorldDrawM::FirstRTSize(s.w, s.h, s.scale, s.tilt, &adjust), s.size)
            << s.w << " x " << s.scale;
        EXPECT_FLOAT_EQ(adjust.x, s.adjust.x);
        EXPECT_FLOAT_EQ(adjust.y, s.adjust.y);
    }

    // Quarter scale without effects: drawn small, copied up with point filtering.
    Make(720, 1280, 0, 0, 0.25f, 1.0f);
    DrawFrames(1);
    EXPECT_FALSE(draw->LastWasDirect());
    ASSERT_NE(draw->FirstRT(), nullptr);
    EXPECT_EQ(draw->FirstRT()->Width(), 180);
    EXPECT_EQ(draw->FirstRT()->Height(), 320);
    EXPECT_EQ(draw->CalcDestStockSize(), glm::ivec2(180, 320));
    std::vector<float> g = Grey();
    // 720 / 180 = 4, so the first four screen pixels of the bottom row all come from one pixel of
    // the small target.
    for (float v : {g[0], g[1], g[2], g[3]})
        EXPECT_EQ(v, g[0]) << "a point-filtered copy keeps 4-pixel blocks";

    // The scale is held between 0.05 and 1, so 0.01 is raised to 0.05 and 3 is lowered to 1.
    draw->SetMulDrawSizeAndCheckFirstRTSize(0.01f);
    EXPECT_FLOAT_EQ(draw->MulDrawSize(), 0.05f);
    draw->SetMulDrawSizeAndCheckFirstRTSize(3.0f);
    EXPECT_FLOAT_EQ(draw->MulDrawSize(), 1.0f);
    tilt->Power(2);
    EXPECT_EQ(draw->CalcDestStockSize(), glm::ivec2(720, 1280))
        << "with an effect the destination is the screen's size";
}

TEST_F(PostChain, FxaaSmoothsAHardEdgeAtEveryPreset) {
    Make(256, 256, 0, 0, 1.0f, 0.0f);
    DrawFrames(1);
    // Measured before FXAA is switched on, as the reference: a step of 1 means white sits directly
    // on black, with no grey row between them.
    float hard = EdgeStep(Grey());
    EXPECT_GT(hard, 0.99f) << "the test edge is aliased";
    for (int p = 0; p <= 4; ++p) {
        // From the second round on the effect is already running, so the preset changes under an
        // enabled effect.
        fxaa->Preset = static_cast<FxaaPreset>(p);
        fxaa->SetEnabled(true);
        DrawFrames(1);
        EXPECT_FALSE(draw->LastWasDirect());
        float step = EdgeStep(Grey());
        EXPECT_LT(step, 0.8f) << "preset " << p;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(PostChain, QualityZeroOrAGles2DeviceTurnsFxaaOff) {
    Make(64, 64, 3, 0, 1.0f);
    EXPECT_TRUE(fxaa->Enabled());
    EXPECT_EQ(fxaa->Preset, FxaaPreset::B_Quality);
    fxaa->SetQuality(0);
    EXPECT_FALSE(fxaa->Enabled());
    GShaderM::ForceGLES2(true);
    fxaa->SetQuality(4);
    // Put back before the checks, because the flag is static and would reach later tests;
    // SetQuality has already made its choice by then.
    GShaderM::ForceGLES2(false);
    EXPECT_FALSE(fxaa->Enabled());
    EXPECT_EQ(fxaa->Preset, FxaaPreset::E_ExtremePerformance);
}

TEST_F(PostChain, TiltShiftBlursTheTopAndBottomAndKeepsTheCentreSharp) {
    Make(720, 1280, 0, 2, 1.0f, 1.0f);
    DrawFrames(1);
    EXPECT_EQ(tilt->LastLevels(), 2) << "shorter side 720: two blur levels";
    std::vector<float> g = Grey();
    // Grey starts at the bottom row, so 0.95 to 1.0 is the top of the picture, about 64 of the
    // 1280 rows, and 0.0 to 0.05 the bottom.
    float centre = Contrast(g, 0.47f, 0.53f), top = Contrast(g, 0.95f, 1.0f),
          bottom = Contrast(g, 0.0f, 0.05f);
    EXPECT_GT(centre, 0.45f) << "the checkerboard's own contrast is 0.5";
    EXPECT_LT(top, 0.1f);
    EXPECT_LT(bottom, 0.1f);

    tilt->Power(1);
    DrawFrames(1);
    EXPECT_EQ(tilt->LastLevels(), 1);
    g = Grey();
    EXPECT_GT(Contrast(g, 0.47f, 0.53f), 0.45f);
    // One blur level smooths less than two, hence a looser limit than the 0.1 above.
    EXPECT_LT(Contrast(g, 0.95f, 1.0f), 0.25f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PostChain, TheWholeChainAntiAliasesThenTiltShifts) {
    Make(1080, 1920, 3, 2, 1.0f, 0.0f);
    DrawFrames(1);
    EXPECT_EQ(tilt->LastLevels(), 2) << "shorter side 1080 >= 640";
    // EdgeStep looks at columns 270 to 809, where the edge runs from about row 926 to row 994 of
    // 1920, or 0.48 to 0.52 of the height. That is inside the band the tilt-shift keeps sharp, so
    // the softer step comes from FXAA and not from the blur.
    EXPECT_LT(EdgeStep(Grey()), 0.8f) << "the edge crosses the sharp centre band, anti-aliased";
    EXPECT_TRUE(errors.empty());
}

TEST_F(PostChain, SmallPicturesSkipTheBlurAndMediumOnesUseOneLevel) {
    Make(200, 400, 0, 2, 1.0f, 1.0f);
    DrawFrames(1);
    EXPECT_EQ(tilt->LastLevels(), 0);
    std::vector<float> g = Grey();
    EXPECT_NEAR(Contrast(g, 0.95f, 1.0f), 0.5f, 0.02f) << "a plain copy";
    // A second Make replaces the fixture's pointers, so draw and tilt now belong to the new
    // camera.
    Make(400, 700, 0, 2, 1.0f, 1.0f);
    DrawFrames(1);
    EXPECT_EQ(tilt->LastLevels(), 1);
}

TEST_F(PostChain, TheMaskIsPlacedSquareAndCentred) {
    // The first two numbers scale the coordinates and the last two shift them by (1 - scale) / 2,
    // which keeps the middle in place: 0.5 x 2 - 0.5 = 0.5. The longer side gets the larger scale,
    // so the mask stays square on the screen.
    EXPECT_EQ(TiltShiftEffect::MaskUvOffset(2.0f), glm::vec4(2, 1, -0.5f, 0));
    EXPECT_EQ(TiltShiftEffect::MaskUvOffset(1.0f), glm::vec4(1, 1, 0, 0));
    EXPECT_EQ(TiltShiftEffect::MaskUvOffset(0.5f), glm::vec4(1, 2, 0, -0.5f));
}

TEST_F(PostChain, TurningTheScreenResizesTheTargetAndReplacesTheMask) {
    Make(360, 640, 0, 1, 1.0f, 1.0f);
    DrawFrames(1);
    EXPECT_EQ(tilt->CurMaskUvOffset(), TiltShiftEffect::MaskUvOffset(360.0f / 640.0f));
    EXPECT_FLOAT_EQ(cam->Aspect(), 360.0f / 640.0f);
    // The screen turns: a new screen target, and the size check of the next frame tells the listeners.
    RenderTargetDesc d;
    d.width = 640;
    d.height = 360;
    screen = RenderTarget::Create(d);
    // Assigning screen drops the fixture's hold on the old target, so the camera is given the new
    // framebuffer before anything draws again.
    Camera::SetScreen(screen->Framebuffer(), 640, 360);
    Screen::SetSize(640, 360);
    // Called by hand so that the release can be seen here, before the next frame makes a target of
    // the new size.
    ScSizeM::CheckSize();
    EXPECT_EQ(draw->FirstRT(), nullptr) << "the old target is released";
    DrawFrames(1);
    ASSERT_NE(draw->FirstRT(), nullptr);
    EXPECT_EQ(draw->FirstRT()->Width(), 640);
    EXPECT_EQ(draw->FirstRT()->Height(), 360);
    EXPECT_FLOAT_EQ(cam->Aspect(), 640.0f / 360.0f);
    EXPECT_EQ(tilt->CurMaskUvOffset(), TiltShiftEffect::MaskUvOffset(640.0f / 360.0f));
}

TEST_F(PostChain, ARequestedRenderFillsItsTargetAndStoppedTimeStopsTheCamera) {
    Make(64, 96, 0, 0, 1.0f, 2.0f);
    SetPicture(2.0f, Color(0, 0, 1, 1));
    TimeM::SetScalePause(0.0f);
    EXPECT_FALSE(cam->Enabled()) << "no world drawing while time stands still";
    auto rt = RenderTarget::Create({});
    // A flat colour is used because it does not depend on the Screen_ values, which only
    // DrawFrames fits to the size of the target.
    draw->ForceRenderToRT(rt);
    std::vector<float> px;
    rt->ReadPixels(px);
    EXPECT_GT(px[2], 0.99f) << "drawn straight into the target, camera stopped or not";
    EXPECT_EQ(cam->targetTexture, nullptr) << "the camera draws to the screen again afterwards";
    // The time scale is static, so it has to return to 1 for later tests as well as for the check
    // below.
    TimeM::SetScalePause(1.0f);
    EXPECT_TRUE(cam->Enabled());
}

TEST_F(PostChain, PowerSavingDrawsTheWorldOnEvenFramesAndReshowsOnOdd) {
    Make(64, 96, 0, 0, 0.25f, 2.0f);
    prefs->Dat->dvc.PowSave = true;
    DrawFrames(2); // the target exists from the first drawn frame on
    int draws = draw->DrawCnt(), reshows = draw->ReshowCnt();
    for (int i = 0; i < 10; ++i) {
        bool odd = (Time::FrameCount() + 1) % 2 != 0; // the number the next frame will have
        // The colour is set before the frame runs. Red is offered only to odd frames, so any red
        // on the screen would mean that the world was drawn when it should have been reshown.
        SetPicture(2.0f, odd ? Color(1, 0, 0, 1) : Color(0, 1, 0, 1));
        DrawFrames(1);
        // Exactly one of the two counters rises in each frame, so ten consecutive frames add five
        // draws and five reshows.
        EXPECT_EQ(draw->DrawCnt(), draws + (odd ? 0 : 1));
        EXPECT_EQ(draw->ReshowCnt(), reshows + (odd ? 1 : 0));
        draws = draw->DrawCnt(), reshows = draw->ReshowCnt();
        std::vector<float> px;
        screen->ReadPixels(px);
        EXPECT_GT(px[1], 0.99f) << "frame " << Time::FrameCount() << ": an odd frame shows the last even one";
        EXPECT_LT(px[0], 0.01f);
    }
    // A requested render always draws, odd frame or not.
    RenderTargetDesc d;
    d.width = 16;
    d.height = 24;
    auto rt = RenderTarget::Create(d);
    SetPicture(2.0f, Color(0, 0, 1, 1));
    draw->ForceRenderToRT(rt);
    EXPECT_EQ(draw->DrawCnt(), draws + 1);
    EXPECT_EQ(draw->ReshowCnt(), reshows);
    // After drawing and reshowing in turn, the camera must still have all five world layers;
    // losing Items, for one, would make the test picture vanish.
    EXPECT_EQ(cam->cullingMask,
              static_cast<int>(Layers::Mask({"CamBG", "Ground", "PlayerBall", "Items", "Effects"})));
}

} // namespace
