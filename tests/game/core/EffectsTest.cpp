/*
 * Builds small scenes in code, steps them frame by frame and checks how pooled effects and the
 * components that animate them behave. The fixture makes a root, a pool, an effect loader and a
 * level folder for each test, and points the content root at the test templates. Tests then set
 * fields or call the loader, let frames pass, and read transforms, active flags and particle
 * counts; an equal Transform pointer shows that the pool reused an instance. The content root and
 * the template cache outlive a test, so TearDown restores the one and clears the other.
 */
#include "GameFixture.h"
#include "engine/core/Content.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/gfx/ParticleSystem.h"
#include "game/core/EffectComponents.h"
#include "game/core/EffectLoaderM.h"
#include "game/core/MainCamM.h"
#include "game/core/ParticleFireflyLoader.h"
#include "game/core/PoolM.h"
#include "game/core/TwHelper.h"
#include "game/ground/DFolderM.h"

#include <string>

using namespace engine;

namespace {

// "Root" with the pool and the effect loader, the level folder at (2, 0, 0), templates from fixtures/effects.
struct Effects : GameFixture {
    std::string oldRoot;
    GameObject* root = nullptr;
    PoolM* pool = nullptr;
    EffectLoaderM* loader = nullptr;
    GameObject* folder = nullptr;
    const TemplateRef spark{"effects/Spark.json"}, ripple{"effects/Ripple.json"}, burst{"effects/Burst.json"};

    void SetUp() override {
        GameFixture::SetUp();
        oldRoot = Content::Root();
        Content::SetRoot(DRIPDALE_TEST_DIR "/fixtures");
        // The cache may still hold templates loaded under the former root, so it is cleared after
        // the root changes.
        Templates::ClearCache();
        root = GameObject::Create("Root");
        root->SetTag("Root");
        GameObject* mgrs = GameObject::Create("Managers", root);
        pool = mgrs->AddComponent<PoolM>();
        loader = mgrs->AddComponent<EffectLoaderM>();
        // Some slots share a template on purpose: BallDeadParticle and ItemAppearParticle are both
        // burst, so an instance returned by one can be handed out by the other.
        loader->SE_RippleForTap = ripple;
        loader->SE_GoalDiveRipple = spark;
        loader->BallDeadParticle = burst;
        loader->BallGoalParticle = spark;
        loader->ItemAppearParticle = burst;
        folder = GameObject::Create("Level", root);
        // The offset makes local and world positions differ: x 0.1 in the folder is 2.1 in the
        // world, so a mix-up of the two spaces shows.
        folder->transform()->SetPosition({2, 0, 0});
        folder->AddComponent<DFolderM>();
    }
    void TearDown() override {
        GameFixture::TearDown();
        Content::SetRoot(oldRoot);
        Templates::ClearCache();
    }
    static float Dist(glm::vec3 a, glm::vec3 b) { return glm::distance(a, b); }
};

} // namespace

// ---- the effect loader ------------------------------------------------------------------------------------

TEST_F(Effects, OverlayEffectsStandUnderTheLevelFolderAtThumbHeight) {
    // The height of 9 is there to be ignored: x and z are kept and y becomes 0.5.
    Transform* t = loader->MakeTapRipple({0.1f, 9.0f, -0.2f});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->gameObject()->Parent(), folder);
    EXPECT_LT(Dist(t->LocalPosition(), {0.1f, 0.5f, -0.2f}), 1e-5f);
    EXPECT_LT(Dist(t->Position(), {2.1f, 0.5f, -0.2f}), 1e-5f) << "sculpt space";
    Transform* big = loader->MakeRippleWithSize({0, 0, 0}, 3.0f);
    EXPECT_NE(big, t) << "the first is still active";
    EXPECT_LT(Dist(big->LocalScale(), glm::vec3(3.0f)), 1e-5f);
    Transform* dive = loader->MakeGoalDiveRipple({0.3f, 0, 0});
    EXPECT_EQ(dive->gameObject()->name, "Spark");
    EXPECT_LT(Dist(dive->LocalPosition(), {0.3f, 0.5f, 0}), 1e-5f) << "the template's own pose is overridden";
}

TEST_F(Effects, MakeObjPlacesInWorldSpaceAndUnsetTemplatesGiveNull) {
    Transform* a = loader->MakeObj(spark);
    EXPECT_LT(Dist(a->Position(), glm::vec3(0.0f)), 1e-5f);
    // The dot product of two unit quaternions is 1 when they are the same rotation, here the
    // identity.
    EXPECT_NEAR(glm::dot(a->Rotation(), glm::quat(1, 0, 0, 0)), 1.0f, 1e-5f);
    Transform* b = loader->MakeBallGoalParticle({0, 1, 0});
    EXPECT_EQ(b->gameObject()->Parent(), root);
    // The parent is the root and not the level folder, so the folder's offset of 2 must not appear
    // in x.
    EXPECT_LT(Dist(b->Position(), {0, 1, 0}), 1e-5f);
    // An unset template is an allowed setting and gives null, so callers have to expect a null
    // Transform.
    EXPECT_EQ(loader->MakeObj(TemplateRef{}), nullptr);
    loader->SE_RippleForTap = {};
    EXPECT_EQ(loader->MakeTapRipple({0, 0, 0}), nullptr);
}

TEST_F(Effects, ForcedClearDeactivatesEveryPooledInstanceButTheExcludedOnes) {
    Transform* r1 = loader->MakeTapRipple({0, 0, 0});
    Transform* r2 = loader->MakeTapRipple({0, 0, 0});
    Transform* s = loader->MakeObj(spark, {0, 0, 0});
    loader->ClearAllTapRipple();
    EXPECT_FALSE(r1->gameObject()->ActiveSelf() || r2->gameObject()->ActiveSelf());
    EXPECT_TRUE(s->gameObject()->ActiveSelf());

    // Exclusion goes by template and not by instance: everything made from spark stays, while the
    // ripples are cleared.
    loader->ForceClearExclusionList = {spark};
    // Both ripples were put away above, so one has to be active again for the next clear to have
    // work to do.
    loader->MakeTapRipple({0, 0, 0});
    loader->ForceClearInstancesOnThisLV();
    EXPECT_FALSE(r1->gameObject()->ActiveSelf());
    EXPECT_TRUE(s->gameObject()->ActiveSelf());
    // With the list empty the same call takes the spark as well, so the list alone had kept it.
    loader->ForceClearExclusionList.clear();
    loader->ForceClearInstancesOnThisLV();
    EXPECT_FALSE(s->gameObject()->ActiveSelf());
}

// ---- the scene components ---------------------------------------------------------------------------------

TEST_F(Effects, AParticleEffectReturnsToThePoolWhenItsParticlesAreDoneAndPlaysAgainOnReuse) {
    Transform* t = loader->MakeBallDeadParticle({0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(t, nullptr);
    // The pointer stays usable after the effect ends, because the pool deactivates the object and
    // does not destroy it.
    auto* ps = t->gameObject()->GetComponent<ParticleSystem>();
    Frames(1);
    EXPECT_EQ(ps->ParticleCount(), 3);
    Frames(27); // 0.47 s: the particles (0.5 s) still live
    EXPECT_TRUE(t->gameObject()->ActiveSelf());
    // 32 frames have now passed, about 0.53 s, which is just beyond the particles' life of 0.5 s.
    Frames(4);
    EXPECT_FALSE(t->gameObject()->ActiveSelf());

    // A different loader call with the same template, so the pool gives back the instance that has
    // just finished.
    Transform* again = loader->MakeItemAppearParticle({1, 0, 0});
    EXPECT_EQ(again, t);
    Frames(1);
    // Three particles again show that the system restarted; a reused effect that stayed finished
    // would show none.
    EXPECT_EQ(ps->ParticleCount(), 3);
    EXPECT_TRUE(t->gameObject()->ActiveSelf());
}

TEST_F(Effects, AutoDeactiveParticleDeactivatesItsObjectWhenAParentIsDeactivated) {
    GameObject* holder = GameObject::Create("Holder");
    GameObject* fx = Templates::Instantiate(burst, holder);
    ASSERT_NE(fx, nullptr);
    holder->SetActive(false);
    // Deactivating a parent normally leaves the child's own flag set. ActiveSelf is read here
    // because the component must clear that flag itself.
    EXPECT_FALSE(fx->ActiveSelf());
    holder->SetActive(true);
    EXPECT_FALSE(fx->ActiveInHierarchy()) << "it stays in the pool after its parent comes back";
}

TEST_F(Effects, FollowTargetPosTakesTheTargetsWorldPositionAfterUpdates) {
    GameObject* target = GameObject::Create("Target");
    auto* f = GameObject::Create("Follower", GameObject::Create("Parent"))->AddComponent<FollowTargetPos>();
    // The parent's offset tells world from local: writing the target's (3, 4, 5) as a local
    // position would put the follower at (4, 4, 5).
    f->gameObject()->Parent()->transform()->SetPosition({1, 0, 0});
    Frames(1); // no target: stays put
    EXPECT_LT(Dist(f->transform()->Position(), {1, 0, 0}), 1e-5f);
    f->Target = target->transform();
    target->transform()->SetPosition({3, 4, 5});
    Frames(1);
    EXPECT_LT(Dist(f->transform()->Position(), {3, 4, 5}), 1e-5f);
}

TEST_F(Effects, BillboardTurnsToTheMainCameraEveryFrame) {
    GameObject* camGo = GameObject::Create("MainCam", root);
    auto* mc = camGo->AddComponent<MainCamM>();
    mc->CamTra = camGo->transform();
    camGo->transform()->SetPosition({0, 0, 10});
    auto* b = GameObject::Create("Board")->AddComponent<Billboard>();
    Frames(1);
    EXPECT_LT(Dist(b->transform()->Forward(), {0, 0, 1}), 1e-4f);
    // Moving the camera a quarter turn around the board shows that the direction is worked out
    // again and not kept from the first frame.
    camGo->transform()->SetPosition({10, 0, 0});
    Frames(1);
    EXPECT_LT(Dist(b->transform()->Forward(), {1, 0, 0}), 1e-4f);
}

TEST_F(Effects, AutoRotateSpinsAboutItsWorldAxisAtItsSpeed) {
    auto* r = GameObject::Create("Spinner")->AddComponent<AutoRotate>();
    // 90 degrees a second over 60 frames of 1/60 s make a quarter turn.
    r->speed = 90.0f;
    r->transform()->SetEulerAngles({90, 0, 0}); // tilted: the axis is still world up
    Frames(60);
    // The spin stands on the left of the product, which applies it about the world axis after the
    // tilt. On the right it would turn about the tilted local axis.
    glm::quat expected = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                         glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(r->transform()->Rotation(), expected)), 1.0f, 1e-4f);
}

TEST_F(Effects, RandamSizeFlickersAroundTheScaleItStartedWith) {
    GameObject* go = GameObject::Create("Flicker");
    go->transform()->SetLocalScale({2, 2, 2});
    auto* rs = go->AddComponent<RandamSize>();
    // The offsets are largest changes per axis around the starting scale of 2: x stays within 1.5
    // to 2.5, y does not move, and z moves half as far as x, so x 2.4 goes with z 2.2.
    rs->Randomize = {0.5f, 0.0f, 0.25f};
    // The starting values lie outside the possible range, so the first sample replaces both.
    float minX = 10, maxX = -10;
    for (int i = 0; i < 50; ++i) {
        Frames(1);
        glm::vec3 s = go->transform()->LocalScale();
        EXPECT_NEAR(s.y, 2.0f, 1e-6f);
        EXPECT_NEAR(s.z - 2.0f, (s.x - 2.0f) * 0.5f, 1e-5f) << "one r for every axis";
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
    }
    // Offsets that added up from frame to frame would leave this range in time, so the bounds show
    // that each one is taken from the first scale.
    EXPECT_GE(minX, 1.5f);
    EXPECT_LE(maxX, 2.5f);
    EXPECT_GT(maxX - minX, 0.5f) << "it never drifts from its first scale, yet varies";
}

TEST_F(Effects, ResetTraOnDeactivateRestoresEveryRecordedPoseAndCancelsItsTweens) {
    GameObject* fx = GameObject::Create("Fx");
    GameObject* child = GameObject::Create("Child", fx);
    GameObject* hidden = GameObject::Create("Hidden", child);
    // An inactive descendant must be recorded and restored as well.
    hidden->SetActive(false);
    child->transform()->SetLocalPosition({0, 1, 0});
    hidden->transform()->SetLocalScale({3, 3, 3});
    // The poses are recorded as the component is added, so everything set before this line is what
    // comes back and everything set after it is undone.
    fx->AddComponent<ResetTraOnDeactivate>();

    fx->transform()->SetLocalPosition({5, 5, 5});
    child->transform()->SetLocalEulerAngles({0, 30, 0});
    hidden->transform()->SetLocalScale({1, 1, 1});
    int ran = 0;
    // The delayed action is tied to the child's transform, so deactivating the parent has to
    // cancel it further down the tree.
    TwHelper::DelayActGT(
        1, 0.5f, [&] { ++ran; }, child->transform());
    fx->SetActive(false);
    EXPECT_LT(Dist(fx->transform()->LocalPosition(), glm::vec3(0.0f)), 1e-6f);
    EXPECT_LT(Dist(child->transform()->LocalEulerAngles(), glm::vec3(0.0f)), 1e-4f);
    EXPECT_LT(Dist(child->transform()->LocalPosition(), {0, 1, 0}), 1e-6f);
    EXPECT_LT(Dist(hidden->transform()->LocalScale(), {3, 3, 3}), 1e-6f);
    fx->SetActive(true);
    // The action was due after 0.5 s, or 30 frames. Waiting 40 shows that it was cancelled and not
    // merely paused while the object was inactive.
    Frames(40);
    EXPECT_EQ(ran, 0);
}

TEST_F(Effects, TraConvertWritesOnlyWhenItsSourceChanges) {
    GameObject* src = GameObject::Create("Src");
    GameObject* dst = GameObject::Create("Dst");
    dst->transform()->SetLocalScale({1, 1, 1});
    GameObject* conv = GameObject::Create("Conv");
    conv->SetActive(false); // fields are set before it is enabled, as a template does
    auto* tc = conv->AddComponent<TraConvert>();
    tc->Src = src->transform();
    tc->SrcTyp = TraConvert::Typ::LRot;
    tc->SrcAxis = TraConvert::Axis::Y;
    tc->Dst = dst->transform();
    tc->DstTyp = TraConvert::Typ::Scale;
    tc->DstAxis = TraConvert::Axis::Z;
    // The value written is source * Mul + Add: 20 degrees give 20 * 0.1 + 1 = 3, and 40 degrees
    // give 5.
    tc->Mul = 0.1f;
    tc->Add = 1.0f;
    conv->SetActive(true);
    src->transform()->SetLocalEulerAngles({0, 20, 0});
    Frames(1);
    EXPECT_LT(Dist(dst->transform()->LocalScale(), {1, 1, 3}), 1e-4f);

    dst->transform()->SetLocalScale({2, 2, 2}); // moved by other code: left alone while the source rests
    Frames(3);
    EXPECT_LT(Dist(dst->transform()->LocalScale(), {2, 2, 2}), 1e-6f);
    // Only z is written, so x and y keep the 2 that other code gave them.
    src->transform()->SetLocalEulerAngles({0, 40, 0});
    Frames(1);
    EXPECT_LT(Dist(dst->transform()->LocalScale(), {2, 2, 5}), 1e-4f) << "only the chosen axis";
}

TEST_F(Effects, TraConvertWithoutBothTransformsDisablesItself) {
    GameObject* holder = GameObject::Create("Holder");
    // Kept inactive while it is built, so the component first looks at its fields when the holder
    // is activated, with Src set and Dst still empty.
    holder->SetActive(false);
    auto* tc = holder->AddComponent<TraConvert>();
    tc->Src = GameObject::Create("Src")->transform();
    holder->SetActive(true);
    EXPECT_FALSE(tc->Enabled());
}

TEST_F(Effects, FireflyLoaderMakesItsParticlesOnItsFirstFrameAndShowsThemAsAsked) {
    // The holder sits two levels below the root, which shows that the fireflies go under the root
    // itself and not beside or under their loader.
    GameObject* holder = GameObject::Create("Env", GameObject::Create("Inner", root));
    auto* ff = holder->AddComponent<ParticleFireflyLoader>();
    ff->FireflyParticle = spark;
    // The request is remembered until the first frame creates the particles, which then start
    // inactive.
    ff->OnOffParticle(false); // before they exist: decides how they start
    EXPECT_EQ(ff->Fireflies(), nullptr);
    Frames(1);
    ASSERT_NE(ff->Fireflies(), nullptr);
    EXPECT_EQ(ff->Fireflies()->Parent(), root);
    EXPECT_FALSE(ff->Fireflies()->ActiveSelf());
    ff->OnOffParticle(true);
    EXPECT_TRUE(ff->Fireflies()->ActiveSelf());
    // A second frame gives the loader a chance to create the particles again, which the child
    // count below would reveal.
    Frames(1);
    EXPECT_EQ(root->ChildCount(), 4) << "made once: Managers, Level, Inner and the fireflies";
}

TEST_F(Effects, EveryShippedOneShotEffectLoadsPlaysAndReturnsToThePool) {
    // The fixture's slots still name test templates, so this test passes each shipped template to
    // MakeObj directly. TearDown puts the former root back.
    Content::SetRoot(DRIPDALE_SOURCE_CONTENT_DIR);
    Templates::ClearCache();
    for (const char* name :
         {"TapRipple", "GoalDiveRipple", "BallDeadParticle", "BallGoalParticle", "ItemAppearParticle"}) {
        TemplateRef ref{std::string("templates/effects/") + name + ".json"};
        LoadReport report;
        // Checking the template first gives its load errors as text, where a failed MakeObj would
        // give only null.
        ASSERT_TRUE(Templates::Check(ref.path, report)) << report.Joined();
        Transform* t = loader->MakeObj(ref);
        ASSERT_NE(t, nullptr) << name;
        Frames(1);
        // The tap ripple is a swell of the ground, not particles.
        if (auto* ps = t->gameObject()->GetComponent<ParticleSystem>()) {
            EXPECT_GT(ps->ParticleCount(), 0) << name;
        }
        Frames(120); // 2 s: longer than any of their lives
        EXPECT_FALSE(t->gameObject()->ActiveSelf()) << name;
        // The same pointer shows that the effect went back to the pool ready for use, and not just
        // out of sight.
        EXPECT_EQ(loader->MakeObj(ref), t) << name << " is reused";
    }
}
