// Matcap looks: the draw shader's values, drawing only on a change, and cross-fades.

#include "GroundGpuFixture.h"
#include "engine/tween/Tween.h"
#include "game/core/TwHelper.h"
#include "game/ground/GndMatcapM.h"
#include "game/ground/MatcapDrawM.h"
#include "game/ground/MatcapSetting.h"
#include "game/ground/SculptCtrlers.h"

#include <vector>

using namespace engine;

TEST(MatcapDraw, GammaAndLevelsFollowTheSetting) {
    MatcapSetting s;
    struct Case {
        float lvG, lvW, lvB, outW, outB;
        float gamma, mul, add;
    } cases[] = {
        {0.5f, 1, 0, 1, 0, 1.0f, 1.0f, 0.0f},
        {0.25f, 1, 0, 1, 0, 2.0f, 1.0f, 0.0f},
        {0.75f, 1, 0, 1, 0, 0.5f, 1.0f, 0.0f},
        {0.5f, 0.5f, 0.5f, 0.9f, 0.2f, 1.0f, 0.0f, 0.2f}, // equal input levels: a flat output at OutB
        {0.5f, 0.8f, 0.2f, 1.0f, 0.0f, 1.0f, 1.0f / 0.6f, -0.2f / 0.6f},
    };
    for (const Case& c : cases) {
        // One setting object serves all rows, so each row writes all five fields and nothing
        // carries over from the row before.
        s.LvG = c.lvG, s.LvW = c.lvW, s.LvB = c.lvB, s.OutW = c.outW, s.OutB = c.outB;
        MatcapDrawM::DrawParams p = MatcapDrawM::Params(s);
        EXPECT_FLOAT_EQ(p.gamma, c.gamma) << c.lvG;
        EXPECT_NEAR(p.levelMul, c.mul, 1e-6f);
        EXPECT_NEAR(p.levelAdd, c.add, 1e-6f);
    }
    // Rot is in degrees, so 90 gives sine 1 and cosine 0. A Hue of 1 is half a turn, pi in
    // radians.
    s.Rot = 90.0f;
    s.Flip = true;
    s.Hue = 1.0f;
    MatcapDrawM::DrawParams p = MatcapDrawM::Params(s);
    EXPECT_NEAR(p.rotSin, 1.0f, 1e-6f);
    EXPECT_NEAR(p.rotCos, 0.0f, 1e-6f);
    EXPECT_EQ(p.mulX, -1.0f);
    EXPECT_NEAR(p.hue, 3.1415927f, 1e-6f);
}

using GndMatcap = GroundGpuFixture;

TEST_F(GndMatcap, EqualSettingsDrawOnceAndAClearedTweenDrawsAgain) {
    MakeRig();
    Frames(1); // the rig's default look
    MatcapDrawM* draw = MatcapDrawM::ST();
    GndMatcapM* gnd = GndMatcapM::ST();
    // The count runs on from earlier draws, so the checks are relative to its value after the
    // default look.
    int before = draw->DrawCount();
    MatcapSetting sand;
    sand.Tex.path = "textures/matcap/sand.png";
    gnd->SetMatCap(sand);
    gnd->SetMatCap(sand);
    EXPECT_EQ(draw->DrawCount(), before + 1);
    // After the clear, the setting that is already showing counts as new, which is why the same
    // sand is drawn a second time.
    gnd->ForceClearTween();
    gnd->SetMatCap(sand);
    EXPECT_EQ(draw->DrawCount(), before + 2);

    // Without saturation the look is grey.
    MatcapSetting grey;
    grey.Tex.path = "textures/matcap/candy.png";
    grey.Sat = 0.0f;
    gnd->SetMatCap(grey);
    std::vector<uint8_t> px;
    gnd->GndMatcapRT->ReadPixels(px);
    // Byte offset of the centre texel in a target 128 texels wide with four bytes per texel.
    const size_t mid = static_cast<size_t>((64 * 128 + 64) * 4);
    // Grey means equal red, green and blue; two steps of slack allow for 8-bit rounding.
    EXPECT_NEAR(px[mid], px[mid + 1], 2);
    EXPECT_NEAR(px[mid + 1], px[mid + 2], 2);
}

TEST_F(GndMatcap, AForcedLookEndsARunningCrossFadeAtOnce) {
    MakeRig();
    Frames(1);
    GndMatcapM* gnd = GndMatcapM::ST();
    MatcapSetting ice, jelly;
    ice.Tex.path = "textures/matcap/ice.png";
    jelly.Tex.path = "textures/matcap/jelly.png";
    gnd->SetMatCapWithTween(ice, 1.5f, 0.3f);
    EXPECT_TRUE(TwHelper::IsTweening(gnd->InstanceId()));
    // TarStg gives the goal of the fade as soon as it is requested, not the blend on screen.
    EXPECT_EQ(gnd->TarStg()->Tex.path, "textures/matcap/ice.png") << "the look asked for, while fading";
    gnd->SetMatCapWithTween(ice, 1.5f, 0.3f); // the same again: nothing new
    Frames(30);
    gnd->SetMatCapForce(jelly);
    EXPECT_FALSE(TwHelper::IsTweening(gnd->InstanceId()));
    EXPECT_EQ(gnd->TarStg()->Tex.path, "textures/matcap/jelly.png");
}

TEST(SculptCtrlers, HandlePosesBecomeTheValuesTheShadersRead) {
    glm::mat4 m =
        Sculpt_DeformCtrler::DeformMatrix({0.1f, 0.2f, 0.3f}, glm::quat(1, 0, 0, 0), glm::vec3(1), true);
    EXPECT_NEAR(m[3].x, 0.1f, 1e-6f);
    EXPECT_NEAR(m[3].y, 0.2f, 1e-6f);
    EXPECT_NEAR(m[3].z, -0.3f, 1e-6f) << "mirrored z";
    Sculpt_RotateYCtrler r;
    // The angle is pi * (value * Mul + Add). With the defaults 0.5 gives pi / 2; with Mul 2 and
    // Add 0.25 it gives 1.25 pi.
    EXPECT_NEAR(r.RotationFor(0.5f), 1.5707964f, 1e-6f);
    r.Mul = 2.0f;
    r.Add = 0.25f;
    EXPECT_NEAR(r.RotationFor(0.5f), 1.25f * 3.1415927f, 1e-5f);
}

using SculptCtrlerFrames = GroundGpuFixture;

TEST_F(SculptCtrlerFrames, TheRotateControllerWritesOnlyWhenTheHandleMovesAndMorphOnlyOnChange) {
    GameObject* g = GameObject::Create("Gimmick");
    GameObject* handle = GameObject::Create("Handle", g);
    // The object stays inactive until the handle is assigned, so the controller does not start
    // with a null handle.
    g->SetActive(false);
    auto* r = g->AddComponent<MeshRenderer>();
    auto* c = g->AddComponent<Sculpt_RotateYCtrler>();
    c->deformHandle = handle->transform();
    auto* morph = g->AddComponent<MeshMorphCtrler>();
    g->SetActive(true);
    Frames(1);
    MaterialPropertyBlock b;
    r->GetPropertyBlock(b);
    EXPECT_NEAR(b.GetFloat("_DefRotY"), 0.0f, 1e-6f) << "the first frame always writes";
    // The handle's local y is the controller's input: 0.5 gives the same pi / 2 as
    // RotationFor(0.5).
    handle->transform()->SetLocalPosition({0, 0.5f, 0});
    Frames(1);
    r->GetPropertyBlock(b);
    EXPECT_NEAR(b.GetFloat("_DefRotY"), 1.5707964f, 1e-6f);
    EXPECT_EQ(b.GetFloat("_DeformID"), static_cast<float>(c->InstanceId()));

    morph->SetMorphAmount(0.4f);
    morph->SetMorphAmount(0.4f);
    // The second call passes the value already set, so it must not add a write.
    EXPECT_EQ(morph->Writes(), 1);
    r->GetPropertyBlock(b);
    EXPECT_NEAR(b.GetFloat("_Morph"), 0.4f, 1e-6f);
}
