// The flush water effect on the real height chain: its timing from the old ground, its sounds, the sculpt
// camera's layer masks, the ways a run ends, the simulation's step count and the melted ground it writes.

#include "GroundGpuFixture.h"
#include "engine/core/World.h"
#include "engine/gfx/Graphics.h"
#include "engine/tween/Tween.h"
#include "game/core/GLevelM.h"
#include "game/core/TwHelper.h"
#include "game/ground/DTexWaterEffect.h"
#include "game/rendering/GShaderM.h"
#include "game/rendering/QualityM.h"
#include "game/services/SoundM.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace engine;
using Ruvo::Sound::SoundM;

namespace {
// One step of the two-channel 8-bit encoding, in height units.
constexpr float STEP = 1.0f / 65025.0f * 2.0f;
// The next level's ground height when there is no level catalogue.
constexpr float NEXT_GND_H = 0.015f;

// Records what the two callbacks deliver. The -1 values cannot come from a real run, so they show
// that the start callback has not been called.
struct Calls {
    int started = 0;
    float delay = -1.0f;
    float duration = -1.0f;
    int finished = 0;
    void OnStarted(float d, float dur) {
        ++started;
        delay = d;
        duration = dur;
    }
    void OnFinished() { ++finished; }
};

// Walks the whole log and keeps the last match, or null when the cue never played. The result
// points into the log, so read it before the log changes.
const SoundM::Played* LastPlayed(const std::string& name) {
    const SoundM::Played* found = nullptr;
    for (const SoundM::Played& p : SoundM::Log())
        if (p.name == name) found = &p;
    return found;
}
} // namespace

struct WaterEffect : GroundGpuFixture {
    Calls calls;
    QualityM* quality = nullptr;

    void SetUp() override {
        GroundGpuFixture::SetUp();
        // Scaled time runs at real time, so seconds of game time are frames times dt.
        TimeM::SetScaleFF(TimeM::REV_DEFAULT_SCALE);
        // The log is static and would otherwise still hold sounds from an earlier test, which
        // would break the exact counts.
        SoundM::ClearLog();
        GameObject::Create("Sound")->AddComponent<SoundM>(); // the shipped cue library
        quality = root->AddComponent<QualityM>();
        MakeRig();
    }
    void TearDown() override {
        // The override is static too. Clearing it here, and not at the end of the test that sets
        // it, also covers a test that stops at a failed ASSERT.
        GLevelM::s_orderOverride.clear();
        GroundGpuFixture::TearDown();
    }

    static DTexWaterEffect* Water() { return DTexWaterEffect::ST(); }
    static Camera* SculptCam() { return GenDTex::ST()->gameObject()->GetComponent<Camera>(); }
    static int ThumbMask() { return static_cast<int>(Layers::Bit(Layers::IndexOf("SculptThumb"))); }
    static int RigMask() { return static_cast<int>(Layers::Mask({"Sculpt", "SculptThumb"})); }

    // Starts a run whose callbacks write into calls. The counters are not reset, so a test that
    // starts several runs sees their sum.
    void Start() {
        Water()->StartEffect(HCallback<float, float>::Make(&calls, &Calls::OnStarted),
                             HCallback<>::Make(&calls, &Calls::OnFinished));
    }

    // The grid's y position is the ground height: after the height map is drawn, H reads h back to
    // within STEP.
    GameObject* FlatGround(float h) {
        return Sculpt("Set", MeshKind::Grid, {0, h, 0}, glm::vec3(1.0f), {1.3f, 1.0f, 1.3f});
    }

    // Heights of "DTexForData", 128 x 128, bottom row first.
    static std::vector<float> DataHeights() {
        const auto& rt = GenDTex::ST()->DTex1X();
        std::vector<uint8_t> px;
        rt->ReadPixels(px);
        // The channel count is the stride between texels, so the decoding works for any format
        // that keeps the height in its first two channels.
        const size_t ch = static_cast<size_t>(rt->Channels());
        std::vector<float> h(px.size() / ch);
        // The first byte counts in 1/255 and the second in 1/65025. Bytes 1 and 128 give 0.00392 +
        // 0.00197 = 0.00589, from which the offset H0_IN_HMAP is taken to get a height that may be
        // negative.
        for (size_t i = 0; i < h.size(); ++i)
            h[i] = px[i * ch] / 255.0f + px[i * ch + 1] / 255.0f / 255.0f - HMapM::H0_IN_HMAP;
        return h;
    }
    // The largest distance of any texel from the given height, so a small result proves that the
    // whole map is flat, not just its average.
    static float MaxDeviation(const std::vector<float>& h, float from) {
        float m = 0.0f;
        for (float v : h) m = std::max(m, std::fabs(v - from));
        return m;
    }
};

TEST(DTexWaterEffectTiming, DelayDurationAndVolumeFollowTheGroundAndStopAtTheirCaps) {
    struct Case {
        float spread, mean, g;
        float delay, duration, volume;
    } cases[] = {
        {0.0f, 0.015f, 0.015f, 0.2f, 1.2f, 0.2f},                           // flat at the next height
        {1.0f, 0.0f, 0.0f, 4.2f, 1.2f, 1.0f},                               // spread 1: longest wait
        {2.5f, 0.0f, 0.0f, 4.2f, 1.2f, 1.0f},                               // and no longer beyond
        {0.5f, 0.0f, 0.0f, 0.2f + 4.0f * std::pow(0.5f, 0.3f), 1.2f, 1.0f}, // full volume from 0.5
        {0.25f, 0.0f, 0.0f, 0.2f + 4.0f * std::pow(0.25f, 0.3f), 1.2f, 0.6f},
        {0.0f, 1.0f, 0.0f, 0.2f, 4.5f, 0.2f},               // |mean - g| 1: longest blend
        {0.0f, -0.3f, 1.2f, 0.2f, 4.5f, 0.2f},              // and no longer beyond
        {0.0f, 0.0f, 0.5f, 0.2f, 1.2f + 3.3f * 0.5f, 0.2f}, // a lower mean counts the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spread " << c.spread << " mean " << c.mean << " g " << c.g);
        DTexWaterEffect::Timing t = DTexWaterEffect::CalcTiming(c.spread, c.mean, c.g);
        EXPECT_NEAR(t.delay, c.delay, 1e-5f);
        EXPECT_NEAR(t.duration, c.duration, 1e-5f);
        EXPECT_NEAR(t.volume, c.volume, 1e-5f);
    }
}

TEST_F(WaterEffect, IsIdleUntilStartedAndUsesTheThumbsLayerOnly) {
    ASSERT_NE(Water(), nullptr);
    EXPECT_FALSE(Water()->EffectEnabled());
    EXPECT_EQ(Water()->CullingMaskPlayerThumb(), ThumbMask())
        << "the layer the thumb's figure is drawn on, as a one-bit mask";
    EXPECT_EQ(SculptCam()->cullingMask, RigMask());
}

TEST_F(WaterEffect, AFlatGroundAtTheNextHeightStartsSoonAndSoftly) {
    FlatGround(NEXT_GND_H);
    // The timing is taken from the drawn height map, so the ground needs frames to reach it before
    // the run starts.
    Frames(2);
    // If the ground were not at the next height already, the minimum delay, duration and volume
    // below would not be the right expectations.
    ASSERT_NEAR(H(32, 32), NEXT_GND_H, STEP);

    Start();
    EXPECT_EQ(calls.started, 1) << "the start callback runs before StartEffect returns";
    EXPECT_NEAR(calls.delay, 0.2f, 1e-4f);
    EXPECT_NEAR(calls.duration, 1.2f, 1e-4f);
    EXPECT_TRUE(Water()->EffectEnabled());
    EXPECT_TRUE(quality->IsCancelled()) << "no quality measurement during the flush";
    EXPECT_EQ(SculptCam()->cullingMask, 0) << "the first frame draws nothing";
    const SoundM::Played* se = LastPlayed("SE_WaterEffect");
    ASSERT_NE(se, nullptr);
    EXPECT_EQ(SoundM::CountOf("SE_WaterEffect"), 1);
    EXPECT_EQ(se->typ, Ruvo::Sound::SEType::LV);
    EXPECT_NEAR(se->vol, 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(se->pit, 1.0f);
    EXPECT_FLOAT_EQ(se->delay, 0.0f);
    EXPECT_EQ(se->pos, glm::vec3(0.0f));
    EXPECT_EQ(SoundM::CountOf("SE_WaterEffect2"), 0);

    Frames(2);
    EXPECT_EQ(SculptCam()->cullingMask, ThumbMask()) << "from the second frame only the thumb is drawn";
}

TEST_F(WaterEffect, ATallPlateauWaitsLongerAndPlaysTheFirstSoundAtFullVolume) {
    FlatGround(0.0f);
    // Centred at 0.3 and 0.6 tall, the box stands from 0 to 0.6.
    Sculpt("Max", MeshKind::Box, {0.2f, 0.3f, 0.2f}, {0.3f, 0.6f, 0.3f});
    Frames(2);
    // Read before the start, so that these are the old ground's numbers and not those of ground
    // the water has begun to move.
    const glm::vec2 spreadMean = HMapM::DifferenceAndAverage();
    ASSERT_GE(spreadMean.x, 0.5f) << "the plateau stands 0.6 above the plain";
    Start();
    const DTexWaterEffect::Timing t = DTexWaterEffect::CalcTiming(spreadMean.x, spreadMean.y, NEXT_GND_H);
    EXPECT_NEAR(calls.delay, t.delay, 1e-5f);
    // The spread is at least 0.5, and 0.2 + 4 * 0.5^0.3 is about 3.45 s, so 3.4 is a floor that
    // does not depend on CalcTiming.
    EXPECT_GT(calls.delay, 3.4f);
    EXPECT_NEAR(calls.duration, t.duration, 1e-5f);
    const SoundM::Played* se = LastPlayed("SE_WaterEffect");
    ASSERT_NE(se, nullptr);
    EXPECT_FLOAT_EQ(se->vol, 1.0f);
}

// At 60 frames a second the second sound is due at frame 6 and the blend at frame 12. The checks
// at frames 5, 7 and 16 stay off those frames, so rounding in the summed time cannot tip them.
TEST_F(WaterEffect, TheSecondSoundPlaysAtHalfTheDelayBeforeTheBlendMoves) {
    FlatGround(NEXT_GND_H); // delay 0.2 s: the second sound at 0.1 s
    Frames(2);
    Start();
    Frames(5); // 0.083 s
    EXPECT_EQ(SoundM::CountOf("SE_WaterEffect2"), 0);
    Frames(2); // 0.117 s
    const SoundM::Played* se2 = LastPlayed("SE_WaterEffect2");
    ASSERT_NE(se2, nullptr);
    EXPECT_EQ(SoundM::CountOf("SE_WaterEffect2"), 1);
    EXPECT_EQ(se2->typ, Ruvo::Sound::SEType::LV);
    EXPECT_FLOAT_EQ(se2->vol, 1.0f);
    EXPECT_FLOAT_EQ(se2->pit, 1.0f);
    EXPECT_FLOAT_EQ(Water()->TwVal(), 0.0f) << "the blend waits for the whole delay";
    Frames(9); // 0.267 s
    EXPECT_GT(Water()->TwVal(), 0.0f);
}

TEST_F(WaterEffect, ForceClearEndsTheRunWithoutCallbackOrSecondSound) {
    FlatGround(NEXT_GND_H);
    Frames(2);
    Start();
    Frames(2);
    // Makes sure the run has changed the mask, since otherwise the check that it is restored would
    // pass without any restoring.
    ASSERT_EQ(SculptCam()->cullingMask, ThumbMask());
    Water()->ForceClearEffect();
    EXPECT_FALSE(Water()->EffectEnabled());
    EXPECT_EQ(SculptCam()->cullingMask, RigMask()) << "the mask from before the run";
    EXPECT_FALSE(quality->IsCancelled());
    EXPECT_FALSE(TwHelper::IsTweening(Water()->InstanceId()));
    // The sound was due at 0.1 s and the blend's end at 1.4 s. Anything still scheduled after the
    // clear would show up within these frames.
    Frames(120); // 2 s: well past the second sound and the blend's end
    EXPECT_EQ(calls.finished, 0);
    EXPECT_EQ(SoundM::CountOf("SE_WaterEffect2"), 0);
    EXPECT_EQ(SculptCam()->cullingMask, RigMask());
    // A second end must not touch the mask or call back, so callers may end a run without asking
    // whether one is active.
    Water()->ForceClearEffect();
    Water()->SkipEffect();
    EXPECT_EQ(calls.finished, 0) << "both do nothing while idle";
}

TEST_F(WaterEffect, SkipEndsTheRunAtOnceAndCallsTheFinishOnce) {
    FlatGround(NEXT_GND_H);
    Frames(2);
    Start();
    Frames(2);
    // Unlike ForceClearEffect, a skip reports the finish, and does so before it returns.
    Water()->SkipEffect();
    EXPECT_EQ(calls.finished, 1);
    EXPECT_FALSE(Water()->EffectEnabled());
    EXPECT_EQ(SculptCam()->cullingMask, RigMask());
    EXPECT_FALSE(quality->IsCancelled());
    // A tween left alive would reach its end at 1.4 s and raise the count to 2.
    Frames(120);
    EXPECT_EQ(calls.finished, 1) << "the blend tween was killed with the run";
    EXPECT_EQ(SoundM::CountOf("SE_WaterEffect2"), 0) << "skipped before it was due";
    Water()->SkipEffect();
    EXPECT_EQ(calls.finished, 1);
}

TEST_F(WaterEffect, TheBlendTweenFinishesTheRunAfterDelayAndDuration) {
    FlatGround(NEXT_GND_H); // 0.2 s + 1.2 s
    Frames(2);
    Start();
    // 80 frames are 1.33 s and 86 are 1.43 s, either side of the expected end at 1.4 s.
    Frames(80); // 1.33 s
    EXPECT_EQ(calls.finished, 0);
    EXPECT_TRUE(Water()->EffectEnabled());
    Frames(6); // 1.43 s
    EXPECT_EQ(calls.finished, 1);
    EXPECT_FALSE(Water()->EffectEnabled());
    // The tween value stays at its end value after the run and does not fall back to 0.
    EXPECT_FLOAT_EQ(Water()->TwVal(), 1.0f);
    EXPECT_EQ(SculptCam()->cullingMask, RigMask());
    EXPECT_FALSE(quality->IsCancelled());
}

TEST_F(WaterEffect, TheGroundsDropShadingFadesOutWhileItMeltsAndReturnsAfter) {
    FlatGround(NEXT_GND_H);
    Frames(2);
    Start();
    Frames(3);
    // A global shader value, so it outlives the run and has to be set back when the run ends.
    // Three frames are 0.05 s, which is still inside the fade.
    const float early = Shader::Globals().GetFloat("_GndMelt");
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 1.0f) << "faded in, not switched";
    // Now 0.72 s into a run of 1.4 s: the shading is gone well before the ground has finished
    // melting.
    Frames(40);
    EXPECT_FLOAT_EQ(Shader::Globals().GetFloat("_GndMelt"), 1.0f) << "low water is not shaded as a drop";
    Water()->SkipEffect();
    EXPECT_FLOAT_EQ(Shader::Globals().GetFloat("_GndMelt"), 0.0f) << "the next level's holes read as drops";
}

// A scale of 1.4 still makes one step a frame and 2 makes two, so three frames give 3, 3 and 6.
// Whole steps let the water keep up with fast time without changing the size of a step.
TEST_F(WaterEffect, SimulationStepsPerFrameFollowTheTimeScale) {
    struct Case {
        float scale;
        int stepsIn3Frames;
    } cases[] = {{1.0f, 3}, {1.4f, 3}, {2.0f, 6}};
    FlatGround(NEXT_GND_H);
    Frames(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time scale " << c.scale);
        // REV_DEFAULT_SCALE alone gives real time, so this product makes the resulting time scale
        // equal to the row's value.
        TimeM::SetScaleFF(c.scale * TimeM::REV_DEFAULT_SCALE);
        // The step count begins again with each run. Three frames at double speed are only 0.1 s
        // of game time, so no row leaves the 0.2 s delay.
        Start();
        Frames(3);
        EXPECT_EQ(Water()->CalcCnt(), c.stepsIn3Frames);
        Water()->ForceClearEffect();
    }
}

TEST_F(WaterEffect, StoppedTimeHoldsTheWaterAfterItsFirstStep) {
    FlatGround(NEXT_GND_H);
    Frames(2);
    TimeM::SetScalePause(0.0f);
    ASSERT_FALSE(SculptCam()->Enabled()) << "a paused game does no height work";
    Start();
    // The pause has switched the sculpt camera off, so frames would not draw the heights. Each
    // forced renewal stands for one pass of the height chain.
    GenDTex::ST()->ForceRenewDTex();
    EXPECT_EQ(Water()->CalcCnt(), 1) << "the first step seeds the water even while time is stopped";
    GenDTex::ST()->ForceRenewDTex();
    GenDTex::ST()->ForceRenewDTex();
    EXPECT_EQ(Water()->CalcCnt(), 1);
    TimeM::SetScalePause(1.0f);
    Frames(1);
    // One frame adds one step to the held count. A run that started over would show 1 again.
    EXPECT_EQ(Water()->CalcCnt(), 2) << "resumes where it was";
}

TEST_F(WaterEffect, TheOldGroundRipplesThenMeltsFlatToTheNextHeight) {
    // The old level: a plain above the next height with a dome on it.
    GameObject* oldPlain = FlatGround(0.04f);
    // Centred at height 0 and 0.16 tall, the sphere tops out at 0.08, which is 0.04 above the
    // plain.
    GameObject* oldDome = Sculpt("Add", MeshKind::Sphere, {0.1f, 0.0f, -0.1f}, {0.3f, 0.16f, 0.3f});
    Frames(2);
    const std::vector<float> before = DataHeights();
    const float peakBefore = *std::max_element(before.begin(), before.end());
    ASSERT_GT(peakBefore, 0.07f) << "a dome of about 4 cm on the plain, softened by the blurs";

    // At the end the level flow swaps in the next level: here a plain at the next height.
    Water()->StartEffect(HCallback<float, float>::Make(&calls, &Calls::OnStarted),
                         HCallback<>::Make(&calls, 0, [&] {
                             ++calls.finished;
                             // Deactivated before being destroyed, so the old ground takes no part
                             // in the height map even if it still exists for the rest of the
                             // frame. The new plain is made in the same callback, leaving no frame
                             // without ground.
                             oldPlain->SetActive(false);
                             oldDome->SetActive(false);
                             World::Destroy(oldPlain);
                             World::Destroy(oldDome);
                             FlatGround(NEXT_GND_H);
                         }));
    // Guarantees enough waiting time for ripples without the blend. The next block checks after
    // its 0.67 s that the blend has indeed not moved.
    ASSERT_GT(calls.delay, 0.5f);

    // While the blend waits, the simulation alone moves the ground: the dome spreads out as waves.
    Frames(20, 1.0 / 30.0);
    ASSERT_FLOAT_EQ(Water()->TwVal(), 0.0f);
    const std::vector<float> rippling = DataHeights();
    const float peakRippling = *std::max_element(rippling.begin(), rippling.end());
    EXPECT_LT(peakRippling, peakBefore - 0.01f) << "the dome's top has flowed away";
    // The largest change at any single texel. The peak check alone would not show that the water
    // moved anywhere else.
    float changed = 0.0f;
    for (size_t i = 0; i < before.size(); ++i)
        changed = std::max(changed, std::fabs(rippling[i] - before[i]));
    EXPECT_GT(changed, 0.01f);

    std::vector<float> midway, lastMerged;
    // 400 frames are 13.3 s, more than the longest possible run of 4.2 + 4.5 s, so a run that
    // never ends fails the check below instead of hanging.
    for (int frame = 0; frame < 400 && calls.finished == 0; ++frame) {
        Frames(1, 1.0 / 30.0);
        // Leaves before the heights are read, so lastMerged stays the last frame with the effect
        // on and not the next level's plain.
        if (!Water()->EffectEnabled()) break;
        lastMerged = DataHeights();
        // Keeps the first frame at or past half of the blend; later frames do not overwrite it.
        if (midway.empty() && Water()->TwVal() >= 0.5f) midway = lastMerged;
    }
    ASSERT_EQ(calls.finished, 1);
    ASSERT_FALSE(midway.empty());
    EXPECT_GT(MaxDeviation(midway, NEXT_GND_H), 0.004f) << "half-way the old ground still shows";
    EXPECT_LT(MaxDeviation(midway, NEXT_GND_H), MaxDeviation(rippling, NEXT_GND_H));
    EXPECT_LT(MaxDeviation(lastMerged, NEXT_GND_H), 0.001f) << "the last merged frame is all but flat";

    // No frame is run between the finish and this read, so it covers the very frame in which the
    // levels are swapped, where a jump would be visible.
    const std::vector<float> after = DataHeights();
    EXPECT_LT(MaxDeviation(after, NEXT_GND_H), STEP)
        << "the next level starts from the ground the player saw";
    Frames(2);
    EXPECT_NEAR(H(32, 32), NEXT_GND_H, STEP);
    EXPECT_NEAR(H(40, 25), NEXT_GND_H, STEP);
}

TEST_F(WaterEffect, TheMergeAddsTheThumbAtZeroAndIsExactlyTheNextHeightAtOne) {
    FlatGround(0.04f);
    Sculpt("Add", MeshKind::Sphere, {0.1f, 0.0f, -0.1f}, {0.3f, 0.16f, 0.3f});
    Frames(2);
    const auto& data = GenDTex::ST()->DTex1X();
    const std::vector<float> ground = DataHeights();
    std::shared_ptr<Material> merge = GShaderM::MakeMat("shaders/ground/WaterMerge.shader");
    ASSERT_NE(merge, nullptr);
    // The output copies the description of the height map, so both hold the same encoding. It is a
    // separate target because the second blit needs the source unchanged.
    RenderTargetDesc d = data->Desc();
    d.name = "MergeOut";
    auto out = RenderTarget::Create(d);
    // Far from the 0.04 plain and its dome, so a flat 0.3 can only come from the next height
    // passed in.
    const float g = 0.3f;
    // The ground stands for the water and, as "_SubTex", for a drawing whose dent is the ground itself.
    merge->SetTexture("_SubTex", data);
    // The shader works on encoded heights, so the offset that DataHeights takes away has to be
    // added here.
    merge->SetFloat("_NextGndH", g + HMapM::H0_IN_HMAP);

    merge->SetFloat("_TwVal", 0.0f);
    Graphics::Blit(data, out.get(), merge.get(), 0);
    std::vector<uint8_t> px;
    out->ReadPixels(px);
    const size_t ch = static_cast<size_t>(out->Channels());
    // 97 shares no factor with the width of 128, so the samples move through the columns instead
    // of staying in a few. About 169 texels are checked.
    for (size_t i = 0; i < ground.size(); i += 97) {
        float h = px[i * ch] / 255.0f + px[i * ch + 1] / 65025.0f - HMapM::H0_IN_HMAP;
        // At 0 the result is water plus drawing, here the ground twice: the 0.04 plain must read
        // 0.08. Two steps are allowed because doubling also doubles the rounding error.
        ASSERT_NEAR(h, ground[i] * 2.0f, 2 * STEP) << "texel " << i << ": the water plus the drawing";
    }

    merge->SetFloat("_TwVal", 1.0f);
    Graphics::Blit(data, out.get(), merge.get(), 0);
    out->ReadPixels(px);
    const uint8_t r = px[0], gr = px[1];
    EXPECT_NEAR(r / 255.0f + gr / 65025.0f - HMapM::H0_IN_HMAP, g, STEP);
    // The bytes must match the first texel exactly. A tolerance would let through a one-step
    // pattern, which is not a flat ground.
    for (size_t i = 0; i < ground.size(); ++i) {
        ASSERT_EQ(px[i * ch], r) << "texel " << i << " is not flat";
        ASSERT_EQ(px[i * ch + 1], gr) << "texel " << i << " is not flat";
    }
}

TEST_F(WaterEffect, TheNextLevelsGroundHeightComesFromTheCatalogue) {
    // A two-level catalogue whose second level lies 0.285 above the flat old ground.
    const std::string dir = testing::TempDir() + "water-effect-levels/";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "order.json") << R"({"LvDataList": [{"Tpl": "a.json"}, {"Tpl": "b.json"}]})";
    std::ofstream(dir + "a.json") << R"({"name": "A", "components": [{"type": "LevelM"}]})";
    std::ofstream(dir + "b.json")
        << R"({"name": "B", "components": [{"type": "LevelM", "GroundHeight": 0.3}]})";
    GLevelM::s_orderOverride = dir + "order.json";
    GameObject* holder = GameObject::Create("Catalogue", root);
    holder->SetActive(false); // its start-up routine would load a level
    holder->AddComponent<GLevelM>();
    ASSERT_NE(GLevelM::ST(), nullptr);
    // The index counts from zero, so 1 selects b.json, the level with GroundHeight 0.3.
    GLevelM::ST()->SetNextLvIdx(1);
    ASSERT_NE(GLevelM::ST()->NextLvMTpl(), nullptr);

    FlatGround(NEXT_GND_H);
    Frames(2);
    Start();
    EXPECT_NEAR(calls.delay, 0.2f, 1e-4f);
    // The old ground is flat, so the delay stays at its minimum and only the duration reacts: 1.2
    // + 3.3 * 0.285 = 2.14 s.
    EXPECT_NEAR(calls.duration, 1.2f + 3.3f * (0.3f - NEXT_GND_H), 1e-3f);
}

TEST_F(WaterEffect, TheMeanFoundOnceGivesTheSameGroundAsTheMeanInEveryTexel) {
    std::vector<std::vector<float>> runs[2];
    for (int once = 0; once < 2; ++once) {
        if (once) {
            // The fixture is rebuilt by hand so that both runs start from the same state. The test
            // framework tears down the second one.
            TearDown();
            SetUp();
        }
        // Set after the rebuild and before the start, because the rebuild replaces the effect
        // object and a choice made earlier would be lost.
        Water()->SetMeanOnce(once == 1);
        FlatGround(0.04f);
        Sculpt("Add", MeshKind::Sphere, {0.1f, 0.0f, -0.1f}, {0.3f, 0.16f, 0.3f});
        Frames(2);
        Start();
        // The ripples while the blend waits, and the melt once it moves.
        for (int f = 0; f < 60 && Water()->EffectEnabled(); ++f) {
            Frames(1, 1.0 / 30.0);
            runs[once].push_back(DataHeights());
        }
    }
    // Equal lengths come first, because the loop below indexes both runs by the frames of the
    // first.
    ASSERT_EQ(runs[0].size(), runs[1].size());
    ASSERT_GE(runs[0].size(), 40u);
    // One step of the second byte is about 1.5e-5, so a tolerance of 1e-6 in effect asks for
    // identical bytes.
    for (size_t f = 0; f < runs[0].size(); ++f)
        for (size_t i = 0; i < runs[0][f].size(); ++i)
            ASSERT_NEAR(runs[0][f][i], runs[1][f][i], 1e-6f) << "frame " << f << " texel " << i;
    // Two runs that were both flat would also agree, so this confirms that the comparison was made
    // on moving ground.
    EXPECT_GT(MaxDeviation(runs[0].front(), NEXT_GND_H), 0.01f) << "the water still holds the old dome";
}
